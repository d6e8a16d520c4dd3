// Reading "techniques.ini" and the per-technique histogram values.
#include "enginecore/render/shaderconst/TechniquesIni.h"

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/queue/RenderQueue.h"

#include "vfsys/Log.h"

#include <cstring>
#include <strings.h>

CHistogramVar::CHistogramVar(const char* techniqueName, int32_t techniqueId)
    : m_Name("Histogram_"), m_TechniqueId(techniqueId)
{
    m_Name += techniqueName;
}

void CHistogramVar::evaluate(void* target, int* out, int32_t, void*)
{
    if (target == nullptr || out == nullptr)
        return;
    IHLRenderQueue* queue = static_cast<IHLRenderContext*>(target)->GetExecutingQueue();
    if (queue != nullptr)
        *out = int(queue->GetListItemCount(uint8_t(m_TechniqueId)));
}

CTechniquesIni::~CTechniquesIni()
{
    for (uint32_t i = m_HistogramVars.size(); i > 0; --i)
        delete m_HistogramVars[i - 1];
}

bool CTechniquesIni::Create()
{
    if (m_Names.size() > 0)
        return true;
    if (parser::unit* unit = ParseUnit(FILE_NAME, nullptr, nullptr, true, nullptr)) {
        parser::subtree* main = unit->find_function("main");
        unit->release();
        if (main != nullptr) {
            parser::call_iterator it;
            it.start(main);
            for (it.next(); it.m_Current != nullptr; it.advance()) {
                if (strcasecmp(it.m_Current->m_FuncName.c_str(), "tech") != 0)
                    continue;
                const ksl::string name = parser::param_iterator(it, 0).get_string();
                m_Names.push_back(name);
                m_HistogramVars.push_back(new CHistogramVar(name.c_str(), int32_t(m_HistogramVars.size())));
            }
            main->release();
        }
    }
    if (m_Names.size() > MAX_TECHNIQUES) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Too many techniques in techniques.ini, max is %i\n", int(MAX_TECHNIQUES));
        return false;
    }
    LOG_LINE(Log::ELevel::INFO, "MatMgr", "Number of supported techniques: %d\n", int(m_Names.size()));
    return true;
}

uint8_t CTechniquesIni::GetTechniqueID(const char* name) const
{
    if (name != nullptr)
        for (uint32_t i = 0; i < m_Names.size(); ++i)
            if (std::strcmp(m_Names[i].c_str(), name) == 0)
                return uint8_t(i);
    LOG_LINE(Log::ELevel::ERRR, "MatMgr", "[%s] unknown technique '%s'\n", "CTechniquesIni::GetTechniqueID",
             name != nullptr ? name : "");
    return UNKNOWN_TECHNIQUE;
}

CHistogramVar* CTechniquesIni::FindHistogramVar(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (CHistogramVar* var : m_HistogramVars)
        if (std::strcmp(var->m_Name.c_str(), name) == 0)
            return var;
    return nullptr;
}
