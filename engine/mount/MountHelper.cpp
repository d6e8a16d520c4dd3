// The mount helper of the shipped game: the prefix and "_temp" roots are not
// used, the content root is served by the lobby storage (none exists yet, so
// its requests fail), and the game ships Data0.pak to Data3.pak.
#include "enginecore/mount/MountHelper.h"

#include "enginecore/mount/DataAuthentication.h"
#include "vfsys/Log.h"
#include "vfsys/fs/WholeFile.h"

#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Source.h"

#include <cstdio>
#include <string>

namespace Mount {
namespace {
constexpr uint32_t NUMBERED_PACKS = 4;

class CMountHelperSteam final : public IMountHelper {
public:
    CMountHelperSteam(const char* root, const char* game, const char* prefix)
        : m_Root(root != nullptr ? root : ""), m_Game(game != nullptr ? game : ""),
          m_Prefix(prefix != nullptr ? prefix : "")
    {
    }

    bool MountContent(uint32_t roots, uint32_t kinds, const char* language, uint32_t flags, bool reverse) override
    {
        bool result = true;
        for (int i = 0; i < 6; ++i) {
            const uint32_t root = 1u << (reverse ? 5 - i : i);
            if ((roots & root) == 0)
                continue;
            for (uint32_t kind = 1; kind <= 128; kind <<= 1)
                if ((kinds & kind) != 0 && (RootKinds(root) & kind) != 0)
                    result = Visit(root, kind, language, flags, true) && result;
        }
        return result;
    }

    bool Unmount(uint32_t roots, uint32_t kinds, const char* language) override
    {
        bool result = true;
        for (uint32_t root = 1; root <= 32; root <<= 1) {
            if ((roots & root) == 0)
                continue;
            for (uint32_t kind = 1; kind <= 128; kind <<= 1)
                if ((kinds & kind) != 0 && (RootKinds(root) & kind) != 0)
                    result = Visit(root, kind, language, 0, false) && result;
        }
        return result;
    }

    bool IsLocaleAvailable(const char* language) override { return IsAvailable("Data", language); }
    bool IsSpeechAvailable(const char* language) override { return IsAvailable("Speech", language); }

    bool AuthenticateData(SDataAuthentication& result) override;

    IMountHelper* Clone() const override
    {
        return new CMountHelperSteam(m_Root.c_str(), m_Game.c_str(), m_Prefix.c_str());
    }
    ksl::string GetRootFolder() const override { return m_Root.c_str(); }
    ksl::string GetGameFolder() const override { return (m_Root + m_Game + "/").c_str(); }

private:
    static uint32_t RootKinds(uint32_t root)
    {
        switch (root) {
        case EMountRoot::ENGINE: return 15;
        case EMountRoot::GAME:
        case EMountRoot::CONTENT: return 255;
        default: return 0;
        }
    }

    std::string RootFolder(uint32_t root) const
    {
        if (m_Root.empty())
            return {};
        std::string sub;
        switch (root) {
        case EMountRoot::ENGINE: sub = "Engine"; break;
        case EMountRoot::PREFIX: sub = m_Prefix; break;
        case EMountRoot::GAME: sub = m_Game; break;
        case EMountRoot::GAME_TEMP: sub = m_Game.empty() ? std::string() : m_Game + "_temp"; break;
        default: break;
        }
        return sub.empty() ? std::string() : m_Root + sub + "/";
    }

    static uint32_t KindFlags(uint32_t kind)
    {
        switch (kind) {
        case EMountKind::ROOT: return 0x100;
        case EMountKind::DATA: return 0x10D;
        case EMountKind::TEXT_FOLDER:
        case EMountKind::SPEECH_FOLDER: return 0x109;
        case EMountKind::MPAKS: return 0x29;
        default: return 0x9;
        }
    }

    static bool Apply(const std::string& path, uint32_t flags, bool add)
    {
        return add ? fs::add_source(path.c_str(), flags) : fs::rem_source(path.c_str());
    }

    bool Visit(uint32_t root, uint32_t kind, const char* language, uint32_t flags, bool add) const
    {
        // The content root belongs to the lobby storage, which does not exist
        // yet: its requests fail as they do without one.
        if (root == EMountRoot::CONTENT)
            return !add;
        if (root == EMountRoot::RESERVED)
            return true;
        const std::string r = RootFolder(root);
        if (r.empty())
            return true;
        const std::string lang = language != nullptr ? language : "";
        const uint32_t all = KindFlags(kind) | flags;
        switch (kind) {
        case EMountKind::PACKS: {
            bool result = true;
            for (uint32_t n = 0; n < NUMBERED_PACKS; ++n)
                result = Apply(r + "Data" + std::to_string(n) + ".pak", all, add) && result;
            return result;
        }
        case EMountKind::MPAKS: return true; // the shipped game has no numbered mpaks
        case EMountKind::ROOT: return Apply(r, all, add);
        case EMountKind::DATA: return Apply(r + "Data", all, add);
        case EMountKind::TEXT_FOLDER: return Apply(r + "Data" + lang, all, add);
        case EMountKind::TEXT_PACK: return Apply(r + "Data" + lang + ".pak", all, add);
        case EMountKind::SPEECH_FOLDER: return Apply(r + "Speech" + lang, all, add);
        case EMountKind::SPEECH_PACK: return Apply(r + "Speech" + lang + ".pak", all, add);
        default: return true;
        }
    }

    bool IsAvailable(const char* kind, const char* language) const
    {
        if (language == nullptr || language[0] == '\0')
            return false;
        for (const uint32_t root : {uint32_t(EMountRoot::GAME), uint32_t(EMountRoot::PREFIX)}) {
            const std::string r = RootFolder(root);
            if (r.empty())
                continue;
            const std::string base = r + kind + language;
            if (fs::native_does_file_exist((base + ".pak").c_str()) || fs::does_dir_exist(base.c_str()))
                return true;
        }
        return false;
    }

    std::string m_Root;
    std::string m_Game;
    std::string m_Prefix;
};

/// Appends one entry and tests its file at once.
void CheckFile(SDataAuthentication& result, const std::string& folder, const char* name, bool required,
               int32_t consequence)
{
    SDataCheckEntry entry;
    entry.m_Path = (folder + name).c_str();
    entry.m_Consequence = consequence;
    entry.m_Expected.m_Exists = required;
    entry.m_Expected.m_ChecksumValid = true;
    if (const SShippedFile* shipped = FindShippedFile(name)) {
        entry.m_Expected.m_Checksum = shipped->m_Checksum;
        entry.m_Expected.m_Size = shipped->m_Size;
    }
    entry.m_Found.m_Exists = fs::native_does_file_exist(entry.m_Path.c_str());
    if (entry.m_Found.m_Exists) {
        fs::CrcCalcArgs args;
        args.m_Name = entry.m_Path.c_str();
        args.m_ArchiveTail = true;
        if (fs::calc_file_crc(args)) {
            entry.m_Found.m_Checksum = args.m_Result;
            entry.m_Found.m_Size = args.m_Length;
            entry.m_Found.m_ChecksumValid = true;
        }
    }
    result.m_Entries.push_back(std::move(entry));
}

bool CMountHelperSteam::AuthenticateData(SDataAuthentication& result)
{
    result.m_Entries.clear();
    result.m_JapaneseEdition = false;
    result.m_Done = false;
    result.m_JapaneseEdition = IsLocaleAvailable("Jp");
    result.m_Done = true;
    const uint32_t edition = result.m_JapaneseEdition ? 1u : 2u;
    const std::string game = RootFolder(EMountRoot::GAME);
    const int32_t multiplayer = EDataCheckConsequence::NO_MULTIPLAYER;
    for (uint32_t n = 0; n < NUMBERED_PACKS; ++n)
        CheckFile(result, game, ("Data" + std::to_string(n) + ".pak").c_str(), true, multiplayer);
    static const struct {
        const char* m_Code;
        uint32_t m_Editions;
    } TEXT_PACKS[] = {{"Br", 2}, {"De", 2}, {"El", 2}, {"En", 3}, {"Es", 2}, {"Fr", 2},
                      {"It", 2}, {"Nl", 2}, {"Pl", 2}, {"Ru", 2}, {"Jp", 1}},
      SPEECH_PACKS[] = {{"Br", 2}, {"De", 2}, {"El", 2}, {"En", 3}, {"Es", 2}, {"Fr", 2}, {"It", 2}, {"Pl", 2}};
    for (const auto& pack : TEXT_PACKS)
        if ((pack.m_Editions & edition) != 0)
            CheckFile(result, game, (std::string("Data") + pack.m_Code + ".pak").c_str(), true, multiplayer);
    for (const auto& pack : SPEECH_PACKS)
        if ((pack.m_Editions & edition) != 0)
            CheckFile(result, game, (std::string("Speech") + pack.m_Code + ".pak").c_str(), true, multiplayer);
    for (const char* dlc : {"QN_DLC1/DataDLC1_0.pak", "QN_DLC1/DataDLC1_1.pak", "QN_DLC1/DataDLC1_2.pak",
                            "QN_DLC16/DataDLC16_0.pak", "QN_DLC16/DataDLC16_1.pak", "QN_DLC16/DataDLC16_2.pak"})
        CheckFile(result, m_Root, dlc, false, multiplayer);
    if (!result.m_JapaneseEdition)
        CheckFile(result, game, "Data/common_meshes_PC.rpack", true, EDataCheckConsequence::GAME_CANNOT_START);
    result.Evaluate();
    return result.m_GameAllowed;
}
} // namespace

void SDataAuthentication::Evaluate()
{
    m_GameAllowed = true;
    m_MultiplayerAllowed = true;
    for (const SDataCheckEntry& e : m_Entries) {
        bool match = false;
        if (e.m_Found.m_Exists && e.m_Found.m_ChecksumValid)
            match = e.m_Found.m_Checksum == e.m_Expected.m_Checksum && e.m_Found.m_Size == e.m_Expected.m_Size;
        else if (e.m_Found.m_Exists)
            match = !e.m_Expected.m_ChecksumValid;
        else
            match = !e.m_Expected.m_Exists;
        if (match)
            continue;
        if (e.m_Consequence == EDataCheckConsequence::GAME_CANNOT_START)
            m_GameAllowed = m_MultiplayerAllowed = false;
        else if (e.m_Consequence == EDataCheckConsequence::NO_MULTIPLAYER)
            m_MultiplayerAllowed = false;
        else
            continue;
        m_MultiplayerFilesCrc += e.m_Found.m_Checksum;
        if (!m_GameAllowed)
            break;
    }
    if (!m_GameAllowed)
        LOG_LINE(Log::ELevel::ERRR, "ERRR", "Your game data appear to be corrupted. The game can't start.\n");
    else if (!m_MultiplayerAllowed)
        LOG_LINE(Log::ELevel::INFO, "INFO",
                 "Your game data appear to be corrupted. Multiplayer mode will be disabled.\n");
}

IMountHelper::~IMountHelper() = default;

IMountHelper* CreateMountHelper(const char* rootFolder, const char* gameName, const char* prefix)
{
    return new CMountHelperSteam(rootFolder, gameName, prefix);
}

void DestroyMountHelper(IMountHelper* helper) { delete helper; }

} // namespace Mount
