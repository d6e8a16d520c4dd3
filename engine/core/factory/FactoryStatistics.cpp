// The object statistics text of the factory.
#include "enginecore/factory/Factory.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTI.h"

#include "vfsys/fs/File.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {
struct SCount {
    int32_t m_Objects = 0;
    int32_t m_Active = 0;
};

void Append(ksl::string& out, const char* format, ...) __attribute__((format(__printf__, 2, 3)));
void Append(ksl::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0)
        out += line;
}

const char* NameOf(const CRTTI* cls)
{
    const char* name = cls != nullptr ? cls->GetClassNameA() : nullptr;
    return name != nullptr ? name : "";
}
} // namespace

ksl::string CFactory::BuildStatisticsText() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    ksl::string out;
    Append(out, "Objects number: %d\n", m_ObjectsCount);
    if (m_Objects == nullptr)
        return out;
    // Byte order of the names, as the tables are read by tools that diff them.
    std::map<std::string, SCount> byEngine;
    std::map<std::pair<std::string, std::string>, SCount> byClass;
    for (const CGSObject* object = m_Objects; object != nullptr; object = object->m_FactoryNext) {
        const std::string engineName = NameOf(object->GetEngineRTTI());
        const std::string className = NameOf(object->GetRTTI());
        const bool active = object->TestFlags(FGSObject::ACTIVE_ON_MODULE);
        SCount& e = byEngine[engineName];
        SCount& c = byClass[{engineName, className}];
        ++e.m_Objects;
        ++c.m_Objects;
        e.m_Active += active ? 1 : 0;
        c.m_Active += active ? 1 : 0;
    }
    Append(out, "\n%-25sQuantity: Active:\n\n", "ENGINE CLASS:");
    for (const auto& [name, count] : byEngine)
        Append(out, "%-25s%6d %7d\n", name.c_str(), count.m_Objects, count.m_Active);
    Append(out, "\n%-25s%-32sQuantity: Active:\n\n", "ENGINE CLASS:", "SCRIPT CLASS:");
    for (const auto& [names, count] : byClass)
        Append(out, "%-25s%-35s%6d %7d\n", names.first.c_str(), names.second.c_str(), count.m_Objects, count.m_Active);
    // The per-object information texts (meshes of model objects, kinds of
    // lights) join here once those classes exist; all others have none.
    return out;
}

void CFactory::DumpObjectStatistics(const char* path)
{
    if (path == nullptr)
        return;
    fs::file file;
    if (!file.open(path, EFSMode::WRITE, FFSOpenFlags::NONE))
        return;
    const ksl::string text = BuildStatisticsText();
    file.write(text.c_str(), text.size());
    file.close();
}
