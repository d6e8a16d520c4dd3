#pragma once
// The start-up configuration file ("game.ini" unless the command line names
// another): what game to start (its classes, library, title and ids), how
// much memory it may use, its first text locale and a few on/off settings.
//
// The file is a unit of the expression language. Its function "main" holds
// one call statement per entry: the call's name is the key (letter case
// ignored), its first argument the value. "SkuOverride(name) { ... }" blocks
// hold entries that replace the main ones for one product variant. Entries
// are taken in the order of the statement walk (subtree calls walked in
// place, only the chosen branch of an `if`); the last one of a key wins.
//
// The executable reads the file before the engine starts, the engine's game
// initialisation again with its product variant. One reader per read, on
// the caller's stack; any thread.
#include "enginecore/Export.h"

#include "ksl/map.h"
#include "ksl/string.h"

#include <cstdint>

namespace parser {
struct subtree;
}

/// A value read from the file; m_Present says that the key gave a value of
/// the right kind.
template <class T>
struct SGameIniValue {
    T m_Value{};
    bool m_Present = false;
};

class ENGINE_API CGameIniParser {
public:
    /// What one entry's first argument is, read once during the walk.
    struct SEntry {
        bool m_HasArgument = false;
        bool m_IsInt = false;
        int32_t m_Int = 0;
        bool m_IsText = false;
        ksl::string m_Text;
    };
    /// Keys are stored lower case.
    typedef ksl::map<ksl::string, SEntry> EntryMap;

    /// Reads `path` and applies its entries. Without the file nothing is set.
    /// A file the expression parser rejects, or one without a "main"
    /// function, is fatal (FATL "EXIT"). `skuName` null: no override block; otherwise the block of
    /// exactly that name, when there is one. The executable passes "" (the
    /// block named ""), the engine the text of "sku_id" or null without it.
    CGameIniParser(const char* path, const char* skuName);
    ~CGameIniParser();
    CGameIniParser(const CGameIniParser&) = delete;
    CGameIniParser& operator=(const CGameIniParser&) = delete;

    /// The key is present in `entries`.
    static bool HasKey(const EntryMap& entries, const char* key);
    /// The first argument of `key` as text; false when missing or not text.
    static bool GetText(const EntryMap& entries, const char* key, ksl::string& out);
    /// The first argument of `key` as an integer; false when missing or not one.
    static bool GetInt(const EntryMap& entries, const char* key, int32_t& out);

    const EntryMap& GetEntries() const { return m_Entries; }
    const ksl::map<ksl::string, EntryMap>& GetSkuOverrides() const { return m_SkuOverrides; }

    SGameIniValue<bool> m_FreeResourceLoading;
    SGameIniValue<bool> m_LowViolence;
    SGameIniValue<bool> m_FastInitializePDB;
    SGameIniValue<int32_t> m_TextureStreamMem;  ///< megabytes
    SGameIniValue<int32_t> m_GeometryStreamMem; ///< megabytes
    SGameIniValue<int32_t> m_GPUMem;            ///< megabytes
    SGameIniValue<int32_t> m_VirtualMem;        ///< megabytes
    SGameIniValue<ksl::string> m_GameName;
    SGameIniValue<uint32_t> m_TitleId;
    SGameIniValue<int32_t> m_AppId;
    SGameIniValue<ksl::string> m_GameExeCoreName;
    SGameIniValue<ksl::string> m_Locale;
    SGameIniValue<ksl::string> m_Region;
    SGameIniValue<bool> m_LoadAllAnimFilesOnRequest;
    SGameIniValue<ksl::string> m_GameClassName;
    SGameIniValue<ksl::string> m_LevelClassName;
    SGameIniValue<bool> m_CrashCanShowMessageBox;
    SGameIniValue<ksl::string> m_GameDLL;
    SGameIniValue<ksl::string> m_Map;

private:
    bool Read(const char* path);
    void Apply(const EntryMap& entries);

    EntryMap m_Entries;
    ksl::map<ksl::string, EntryMap> m_SkuOverrides;
    parser::subtree* m_Main = nullptr;
};
