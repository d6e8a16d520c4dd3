// Reading the start-up configuration file.
#include "enginecore/gameini/GameIniParser.h"

#include "enginecore/expr/Node.h"
#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"

#include "vfsys/Log.h"
#include "vfsys/fs/Open.h"

#include <cstdlib>
#include <cstring>

namespace {

ksl::string FoldKey(const char* name)
{
    ksl::string key(name);
    for (uint32_t i = 0; i < key.length(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = char(key[i] - 'A' + 'a');
    return key;
}

/// Reads the first argument of the iterator's current call, silently: a
/// wrong kind is no error here.
void Enter(CGameIniParser::EntryMap& map, parser::call_iterator& it)
{
    CGameIniParser::SEntry entry;
    parser::param_iterator p(it, 0);
    if (p.m_Cur != nullptr && p.m_Cur->m_Node != nullptr) {
        entry.m_HasArgument = true;
        parser::node* node = p.m_Cur->m_Node;
        if (auto* i = dynamic_cast<parser::node_expr<int>*>(node); i != nullptr) {
            entry.m_IsInt = true;
            i->eval(nullptr, &entry.m_Int, p.m_Frame, it.m_User);
        }
        else if (auto* t = dynamic_cast<parser::node_expr<ksl::string>*>(node); t != nullptr) {
            entry.m_IsText = true;
            t->eval(nullptr, &entry.m_Text, p.m_Frame, it.m_User);
        }
    }
    map[FoldKey(it.m_Current->m_FuncName.c_str())] = entry;
}

uint32_t HexToU32(const char* text)
{
    const unsigned long long value = std::strtoull(text, nullptr, 16);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
}

void ReadFlag(const CGameIniParser::EntryMap& entries, const char* key, SGameIniValue<bool>& out)
{
    if (CGameIniParser::HasKey(entries, key)) {
        out.m_Value = true;
        out.m_Present = true;
    }
}

void ReadInt(const CGameIniParser::EntryMap& entries, const char* key, SGameIniValue<int32_t>& out)
{
    if (CGameIniParser::GetInt(entries, key, out.m_Value))
        out.m_Present = true;
}

bool ReadText(const CGameIniParser::EntryMap& entries, const char* key, SGameIniValue<ksl::string>& out)
{
    if (!CGameIniParser::GetText(entries, key, out.m_Value))
        return false;
    out.m_Present = true;
    return true;
}

} // namespace

CGameIniParser::CGameIniParser(const char* path, const char* skuName)
{
    if (!Read(path))
        return;
    Apply(m_Entries);
    if (skuName != nullptr)
        if (const EntryMap* block = m_SkuOverrides.find_value(ksl::string(skuName)); block != nullptr)
            Apply(*block);
}

CGameIniParser::~CGameIniParser()
{
    if (m_Main != nullptr)
        m_Main->release();
}

bool CGameIniParser::Read(const char* path)
{
    if (path == nullptr || !fs::exists(path))
        return false;
    parser::unit* unit = ParseUnit(path, nullptr, nullptr, true, nullptr);
    m_Main = unit != nullptr ? unit->find_function("main") : nullptr;
    if (unit != nullptr)
        unit->release();
    if (m_Main == nullptr) {
        LOG_LINE(Log::ELevel::FATL, "EXIT",
                 "game.ini file cannot be parsed: make sure game.ini file uses <new_parser> format!\n");
        return false;
    }
    parser::call_iterator it;
    it.start(m_Main);
    for (it.next(); it.m_Current != nullptr; it.advance()) {
        if (std::strcmp(it.m_Current->m_FuncName.c_str(), "SkuOverride") == 0) {
            parser::param_iterator p(it, 0);
            EntryMap& block = m_SkuOverrides[p.get_string()];
            parser::call_iterator nested;
            nested.start_nested(it);
            for (nested.next(); nested.m_Current != nullptr; nested.advance())
                Enter(block, nested);
        }
        Enter(m_Entries, it);
    }
    return true;
}

void CGameIniParser::Apply(const EntryMap& entries)
{
    ReadFlag(entries, "FreeResourceLoading", m_FreeResourceLoading);
    ReadFlag(entries, "LowViolence", m_LowViolence);
    ReadFlag(entries, "FastInitializePDB", m_FastInitializePDB);
    // The "_pc" streaming budgets override the plain keys; the memory budgets
    // fall back to theirs only when the plain key gives nothing.
    ReadInt(entries, "TextureStreamMem", m_TextureStreamMem);
    ReadInt(entries, "TextureStreamMem_pc", m_TextureStreamMem);
    ReadInt(entries, "GeometryStreamMem", m_GeometryStreamMem);
    ReadInt(entries, "GeometryStreamMem_pc", m_GeometryStreamMem);
    if (GetInt(entries, "GPUMem", m_GPUMem.m_Value) || GetInt(entries, "GPUMem_pc", m_GPUMem.m_Value))
        m_GPUMem.m_Present = true;
    if (GetInt(entries, "VirtualMem", m_VirtualMem.m_Value) || GetInt(entries, "VirtualMem_pc", m_VirtualMem.m_Value))
        m_VirtualMem.m_Present = true;
    ReadText(entries, "GameName", m_GameName);
    ksl::string titleId;
    if (GetText(entries, "TitleId", titleId)) {
        m_TitleId.m_Value = HexToU32(titleId.c_str());
        m_TitleId.m_Present = true;
    }
    ReadInt(entries, "AppId", m_AppId);
    ReadText(entries, "GameExeCoreName", m_GameExeCoreName);
    ReadText(entries, "Locale", m_Locale);
    ReadText(entries, "Region", m_Region);
    ReadFlag(entries, "LoadAllAnimFilesOnRequest", m_LoadAllAnimFilesOnRequest);
    ReadText(entries, "GameClassName", m_GameClassName);
    ReadText(entries, "LevelClassName", m_LevelClassName);
    int32_t messageBox = 0;
    if (GetInt(entries, "CrashCanShowMessageBox", messageBox)) {
        m_CrashCanShowMessageBox.m_Value = messageBox != 0;
        m_CrashCanShowMessageBox.m_Present = true;
    }
    ReadText(entries, "GameDLL", m_GameDLL);
    ReadText(entries, "Map", m_Map);
}

bool CGameIniParser::HasKey(const EntryMap& entries, const char* key)
{
    return entries.find_value(FoldKey(key)) != nullptr;
}

bool CGameIniParser::GetText(const EntryMap& entries, const char* key, ksl::string& out)
{
    const SEntry* entry = entries.find_value(FoldKey(key));
    if (entry == nullptr || !entry->m_IsText)
        return false;
    out = entry->m_Text;
    return true;
}

bool CGameIniParser::GetInt(const EntryMap& entries, const char* key, int32_t& out)
{
    const SEntry* entry = entries.find_value(FoldKey(key));
    if (entry == nullptr || !entry->m_IsInt)
        return false;
    out = entry->m_Int;
    return true;
}
