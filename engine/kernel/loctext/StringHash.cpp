// The localised text table (see enginecore/kernel/StringHash.h).
//
// 256 buckets, each a doubly linked list of entries (new ones at the end);
// the bucket of a name is an 8-bit hash of its upper-cased bytes. Entries come
// from a pool of 256-entry blocks with a free list, so filling the table with
// tens of thousands of texts costs a few hundred allocations for the entries.
#include "enginecore/kernel/StringHash.h"

#include "vfsys/StringUtil.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* LOG_CATEGORY = "Texts";
constexpr uint32_t BUCKET_COUNT = 256;
constexpr uint32_t BLOCK_ENTRIES = 256;
constexpr int MAX_DEPTH = 16;

struct SBlock {
    SBlock* m_NextBlock;
    SSubstEntry m_Entries[BLOCK_ENTRIES];
};

struct SBucket {
    SSubstEntry* m_First = nullptr;
    SSubstEntry* m_Last = nullptr;
    uint32_t m_Count = 0;
};

// Entry storage: blocks of 256 entries chained through a free list. When the
// last entry is given back, every block but the first is freed, so an emptied
// table keeps one block.
class CEntryPool {
public:
    ~CEntryPool()
    {
        while (m_Blocks != nullptr) {
            SBlock* next = m_Blocks->m_NextBlock;
            std::free(m_Blocks);
            m_Blocks = next;
        }
    }

    SSubstEntry* Take()
    {
        if (m_Free == nullptr && !AddBlock())
            return nullptr;
        SSubstEntry* entry = m_Free;
        m_Free = entry->m_Next;
        ++m_Used;
        std::memset(entry, 0, sizeof(*entry));
        return entry;
    }

    void Give(SSubstEntry* entry)
    {
        entry->m_Next = m_Free;
        m_Free = entry;
        if (--m_Used == 0)
            Shrink();
    }

    uint32_t BlockCount() const { return m_BlockCount; }

private:
    bool AddBlock()
    {
        SBlock* block = static_cast<SBlock*>(std::malloc(sizeof(SBlock)));
        if (block == nullptr)
            return false;
        block->m_NextBlock = m_Blocks;
        m_Blocks = block;
        ++m_BlockCount;
        ChainFree(block);
        return true;
    }

    void ChainFree(SBlock* block)
    {
        for (uint32_t i = 0; i < BLOCK_ENTRIES; ++i)
            block->m_Entries[i].m_Next = i + 1 < BLOCK_ENTRIES ? &block->m_Entries[i + 1] : m_Free;
        m_Free = &block->m_Entries[0];
    }

    void Shrink()
    {
        if (m_Blocks == nullptr)
            return;
        SBlock* rest = m_Blocks->m_NextBlock;
        while (rest != nullptr) {
            SBlock* next = rest->m_NextBlock;
            std::free(rest);
            rest = next;
        }
        m_Blocks->m_NextBlock = nullptr;
        m_BlockCount = 1;
        m_Free = nullptr;
        ChainFree(m_Blocks);
    }

    SBlock* m_Blocks = nullptr;
    SSubstEntry* m_Free = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_BlockCount = 0;
};

struct STable {
    SBucket m_Buckets[BUCKET_COUNT];
    uint32_t m_Total = 0;
    CEntryPool m_Pool;

    ~STable() { Clear(); }

    void Free(SBucket& bucket, SSubstEntry* entry)
    {
        if (entry->m_Prev != nullptr)
            entry->m_Prev->m_Next = entry->m_Next;
        else
            bucket.m_First = entry->m_Next;
        if (entry->m_Next != nullptr)
            entry->m_Next->m_Prev = entry->m_Prev;
        else
            bucket.m_Last = entry->m_Prev;
        --bucket.m_Count;
        --m_Total;
        std::free(entry->m_Name);
        std::free(entry->m_Text);
        m_Pool.Give(entry);
    }

    void Clear()
    {
        for (SBucket& bucket : m_Buckets)
            while (bucket.m_Last != nullptr)
                Free(bucket, bucket.m_Last);
        m_Total = 0;
    }
};

// Built on first use and destroyed at exit.
STable& Table()
{
    static STable s_Table;
    return s_Table;
}

uint32_t BucketOf(const char* name)
{
    uint32_t h = 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        uint32_t c = *p;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        h = (h * 33u) ^ c;
    }
    return h & 0xFFu;
}

uint32_t WideLength(const char16_t* text)
{
    uint32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

char* DupName(const char* name)
{
    const size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr)
        std::memcpy(copy, name, n);
    return copy;
}

char16_t* DupText(const char16_t* text)
{
    const size_t n = static_cast<size_t>(WideLength(text)) + 1;
    char16_t* copy = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
    if (copy != nullptr)
        std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

} // namespace

// ---- entries ------------------------------------------------------------------

SSubstEntry* Subst_Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    SBucket& bucket = Table().m_Buckets[BucketOf(name)];
    for (SSubstEntry* e = bucket.m_First; e != nullptr; e = e->m_Next)
        if (strcasecmp(e->m_Name, name) == 0)
            return e;
    return nullptr;
}

void Subst_Add(const char* name, const char16_t* text, bool replace)
{
    if (text == nullptr || name == nullptr || name[0] == '\0')
        return;
    SSubstEntry* existing = Subst_Find(name);
    if (existing != nullptr) {
        if (!replace)
            return;
        char* newName = DupName(name);
        char16_t* newText = DupText(text);
        if (newName == nullptr || newText == nullptr) {
            std::free(newName);
            std::free(newText);
            return;
        }
        std::free(existing->m_Name);
        std::free(existing->m_Text);
        existing->m_Name = newName;
        existing->m_Text = newText;
        return;
    }
    STable& table = Table();
    SSubstEntry* entry = table.m_Pool.Take();
    if (entry == nullptr)
        return;
    entry->m_Name = DupName(name);
    entry->m_Text = DupText(text);
    SBucket& bucket = table.m_Buckets[BucketOf(name)];
    if (entry->m_Name == nullptr || entry->m_Text == nullptr) {
        std::free(entry->m_Name);
        std::free(entry->m_Text);
        table.m_Pool.Give(entry);
        return;
    }
    entry->m_Prev = bucket.m_Last;
    entry->m_Next = nullptr;
    if (bucket.m_Last != nullptr)
        bucket.m_Last->m_Next = entry;
    else
        bucket.m_First = entry;
    bucket.m_Last = entry;
    ++bucket.m_Count;
    ++table.m_Total;
}

const char16_t* Subst_Lookup(const char* name)
{
    const SSubstEntry* entry = Subst_Find(name);
    return entry != nullptr ? entry->m_Text : u" ";
}

bool Subst_Remove(const char* name)
{
    SSubstEntry* entry = Subst_Find(name);
    if (entry == nullptr)
        return false;
    STable& table = Table();
    table.Free(table.m_Buckets[BucketOf(name)], entry);
    return true;
}

void Subst_Clear() { Table().Clear(); }

uint32_t Subst_GetCount() { return Table().m_Total; }

uint32_t Subst_GetBlockCount() { return Table().m_Pool.BlockCount(); }

// ---- texts file ---------------------------------------------------------------

namespace {

// Reads the texts file and hands every entry to `onEntry` (name, text). The
// reader never stores more than the format's limits; an entry beyond them
// is skipped whole with a warning, and a short read ends the reading with an
// error.
template <class OnEntry>
bool ReadTextsFile(const char* path, const char* function, OnEntry onEntry)
{
    if (path == nullptr)
        return false;
    fs::file file;
    if (!file.open(path, EFSMode::READ, FFSOpenFlags::NONE))
        return false;
    auto readBytes = [&](void* out, size_t size) { return file.read(out, size) == size; };
    auto readU16 = [&](uint32_t& value) {
        unsigned char b[2];
        if (!readBytes(b, 2))
            return false;
        value = static_cast<uint32_t>(b[0] | (b[1] << 8));
        return true;
    };
    auto readU32 = [&](uint32_t& value) {
        unsigned char b[4];
        if (!readBytes(b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
                (static_cast<uint32_t>(b[3]) << 24);
        return true;
    };

    uint32_t version = 0;
    if (!readU32(version) || version != 1)
        return false;
    uint32_t rawCount = 0;
    bool ok = readU32(rawCount);
    const int32_t count = static_cast<int32_t>(rawCount);
    char name[SUBST_MAX_NAME + 1];
    unsigned char textBytes[2 * SUBST_MAX_TEXT];
    char16_t text[SUBST_MAX_TEXT + 1];
    for (int32_t i = 0; ok && i < count; ++i) {
        uint32_t nameLength = 0;
        uint32_t textLength = 0;
        if (!readU16(nameLength)) {
            ok = false;
            break;
        }
        const bool nameFits = nameLength <= SUBST_MAX_NAME;
        if (nameFits)
            ok = readBytes(name, nameLength);
        else
            ok = file.seek(nameLength, EFSSeek::CURRENT);
        ok = ok && readU16(textLength);
        const bool textFits = textLength <= SUBST_MAX_TEXT;
        if (ok && textFits)
            ok = readBytes(textBytes, 2 * static_cast<size_t>(textLength));
        else if (ok)
            ok = file.seek(2 * int64_t(textLength), EFSSeek::CURRENT);
        if (!ok)
            break;
        if (!nameFits || !textFits) {
            LOG_FUNC(Log::ELevel::WARN, LOG_CATEGORY, function,
                     "entry %d of '%s' is longer than the format allows; skipped\n", i, path);
            continue;
        }
        name[nameLength] = '\0';
        for (uint32_t k = 0; k < textLength; ++k)
            text[k] = static_cast<char16_t>(textBytes[2 * k] | (textBytes[2 * k + 1] << 8));
        text[textLength] = 0;
        onEntry(name, text);
    }
    if (!ok)
        LOG_FUNC(Log::ELevel::ERRR, LOG_CATEGORY, function, "texts file '%s' is truncated or damaged\n", path);
    return ok;
}

} // namespace

bool Subst_Load(const char* path, bool clear)
{
    if (clear)
        Subst_Clear();
    return ReadTextsFile(path, "Subst_Load",
                         [clear](const char* name, const char16_t* text) { Subst_Add(name, text, !clear); });
}

bool Subst_RemoveListed(const char* path)
{
    return ReadTextsFile(path, "Subst_RemoveListed", [](const char* name, const char16_t*) { Subst_Remove(name); });
}

bool Subst_Save(const char* path)
{
    if (path == nullptr)
        return false;
    STable& table = Table();
    // Entries the format cannot hold are refused before anything is written,
    // so a saved file always loads back whole.
    uint32_t count = 0;
    bool allFit = true;
    for (const SBucket& bucket : table.m_Buckets) {
        for (const SSubstEntry* e = bucket.m_First; e != nullptr; e = e->m_Next) {
            if (std::strlen(e->m_Name) > SUBST_MAX_NAME || WideLength(e->m_Text) > SUBST_MAX_TEXT) {
                LOG_FUNC(Log::ELevel::ERRR, LOG_CATEGORY, "Subst_Save",
                         "text '%.64s' does not fit the texts file (name %u bytes, text %u characters at most); "
                         "not saved\n",
                         e->m_Name, SUBST_MAX_NAME, SUBST_MAX_TEXT);
                allFit = false;
            }
            else {
                ++count;
            }
        }
    }
    fs::file file;
    if (!file.open(path, EFSMode::WRITE, FFSOpenFlags::CREATE))
        return false;
    bool ok = true;
    auto writeBytes = [&](const void* data, size_t size) {
        if (ok && size != 0 && file.write(data, size) != size)
            ok = false;
    };
    auto writeU16 = [&](uint32_t value) {
        const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
        writeBytes(b, 2);
    };
    auto writeU32 = [&](uint32_t value) {
        const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        writeBytes(b, 4);
    };
    writeU32(1);
    writeU32(count);
    unsigned char textBytes[2 * SUBST_MAX_TEXT];
    for (const SBucket& bucket : table.m_Buckets) {
        for (const SSubstEntry* e = bucket.m_First; e != nullptr; e = e->m_Next) {
            const uint32_t nameLength = static_cast<uint32_t>(std::strlen(e->m_Name));
            const uint32_t textLength = WideLength(e->m_Text);
            if (nameLength > SUBST_MAX_NAME || textLength > SUBST_MAX_TEXT)
                continue;
            writeU16(nameLength);
            writeBytes(e->m_Name, nameLength);
            writeU16(textLength);
            for (uint32_t k = 0; k < textLength; ++k) {
                textBytes[2 * k] = static_cast<unsigned char>(e->m_Text[k]);
                textBytes[2 * k + 1] = static_cast<unsigned char>(e->m_Text[k] >> 8);
            }
            writeBytes(textBytes, 2 * static_cast<size_t>(textLength));
        }
    }
    file.close();
    if (!ok)
        LOG_FUNC(Log::ELevel::ERRR, LOG_CATEGORY, "Subst_Save", "cannot write texts file '%s'\n", path);
    return ok && allFit;
}

// ---- search and translation ---------------------------------------------------

void Subst_Collect(ksl::vector<ksl::pair<ksl::string, ksl::wstring>>& out, const char* words)
{
    ksl::vector<ksl::string> wanted;
    if (words != nullptr) {
        const char* p = words;
        while (*p != '\0') {
            while (*p == ' ')
                ++p;
            const char* start = p;
            while (*p != '\0' && *p != ' ')
                ++p;
            if (p > start) {
                ksl::string word(start, static_cast<uint32_t>(p - start));
                for (uint32_t i = 0; i < word.length(); ++i)
                    if (word[i] >= 'A' && word[i] <= 'Z')
                        word.data()[i] = static_cast<char>(word[i] - 'A' + 'a');
                wanted.push_back(word);
            }
        }
    }
    for (const SBucket& bucket : Table().m_Buckets) {
        for (const SSubstEntry* e = bucket.m_First; e != nullptr; e = e->m_Next) {
            ksl::string lowered(e->m_Name);
            for (uint32_t i = 0; i < lowered.length(); ++i)
                if (lowered[i] >= 'A' && lowered[i] <= 'Z')
                    lowered.data()[i] = static_cast<char>(lowered[i] - 'A' + 'a');
            bool match = true;
            for (uint32_t w = 0; match && w < wanted.size(); ++w)
                match = std::strstr(lowered.c_str(), wanted[w].c_str()) != nullptr;
            if (match)
                out.push_back(ksl::pair<ksl::string, ksl::wstring>(ksl::string(e->m_Name), ksl::wstring(e->m_Text)));
        }
    }
}

namespace {

// One translation shares a budget of output characters and of key
// expansions: texts that refer to each other many times per level would
// otherwise grow (and take time) exponentially across the 16 levels.
struct STranslation {
    ksl::vector<char16_t> m_Out; // grows geometrically, unlike a string
    uint32_t m_Budget = SUBST_MAX_TRANSLATION;

    bool Append(const char16_t* text, uint32_t count)
    {
        if (count > m_Budget)
            count = m_Budget;
        for (uint32_t i = 0; i < count; ++i)
            m_Out.push_back(text[i]);
        m_Budget -= count;
        return m_Budget != 0;
    }

    bool Spend()
    {
        if (m_Budget == 0)
            return false;
        --m_Budget;
        return true;
    }

    void Translate(const char16_t* text, int depth)
    {
        if (text == nullptr || text[0] == 0 || depth > MAX_DEPTH)
            return;
        const char16_t* pos = text;
        const char16_t* keyStart = nullptr;
        for (;;) {
            const char16_t* amp = pos;
            while (*amp != 0 && *amp != u'&')
                ++amp;
            if (*amp == 0)
                break;
            if (keyStart == nullptr) {
                if (!Append(pos, static_cast<uint32_t>(amp - pos)))
                    return;
                keyStart = amp + 1;
            }
            else if (amp == keyStart) {
                if (!Append(u"&", 1))
                    return;
                keyStart = amp + 1;
            }
            else {
                if (!Spend())
                    return;
                const ksl::string key = ksl::to_narrow(keyStart, static_cast<uint32_t>(amp - keyStart));
                Translate(Subst_Lookup(key.c_str()), depth + 1);
                if (m_Budget == 0)
                    return;
                keyStart = nullptr;
            }
            pos = amp + 1;
        }
        if (keyStart != nullptr && !Append(u"&", 1))
            return;
        Append(pos, WideLength(pos));
    }
};

} // namespace

ksl::wstring Subst_Translate(const char16_t* text, int depth)
{
    STranslation translation;
    translation.Translate(text, depth);
    return ksl::wstring(translation.m_Out.data(), translation.m_Out.size());
}

char* Subst_TranslateText(char* text)
{
    if (text == nullptr)
        return nullptr;
    const ksl::wstring wide = ksl::to_wide(text);
    delete[] text;
    const ksl::wstring translated = Subst_Translate(wide.c_str(), 0);
    const ksl::string narrow = ksl::to_narrow(translated);
    char* out = new char[narrow.length() + 1];
    std::memcpy(out, narrow.c_str(), narrow.length() + 1);
    return out;
}

void DumpLeakedParsers()
{
    if (Log::IsEnabled(Log::ELevel::DEBG, "CTCParse")) {
        Log::Write(Log::ELevel::DEBG, "CTCParse", "engine\\kernel\\ctcparse", __LINE__,
                   "LEAK PARSERS MECHANISM IS DISABLED.\n");
        Log::Write(Log::ELevel::DEBG, "CTCParse", "engine\\kernel\\ctcparse", __LINE__,
                   "StringHash table of subst : %d\n", static_cast<int>(Subst_GetCount()));
    }
}
