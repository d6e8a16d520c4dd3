// Save chunks: opening, closing, typed values; see SGChunkImpl.h.
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"

#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"

#include "vfsys/Log.h"

#include <atomic>
#include <cstring>
#include <new>

static_assert(sizeof(vec2) == 8 && sizeof(vec3) == 12 && sizeof(vec4) == 16 && sizeof(quat) == 16,
              "chunk values are saved as their packed floats");

namespace {

// Switched by any chunk, read by every chunk; saves may run on another
// thread than the one that switches it.
std::atomic<bool> g_Active{true};

constexpr uint32_t MAX_STRING = 0xFFFF;

// Offsets of the scrambled string form: the i-th character moves by
// SCRAMBLE[i % 7]; loading subtracts the same amount.
constexpr uint8_t SCRAMBLE[] = {0x1D, 0x4B, 0x07, 0x62, 0x35, 0x11, 0x58};
constexpr uint32_t SCRAMBLE_PERIOD = sizeof(SCRAMBLE);

void Scramble(uint8_t* text, uint32_t n, bool undo)
{
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t d = SCRAMBLE[i % SCRAMBLE_PERIOD];
        text[i] = undo ? uint8_t(text[i] - d) : uint8_t(text[i] + d);
    }
}

uint32_t WideLength(const char16_t* text)
{
    uint32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0 && n <= MAX_STRING)
            ++n;
    return n;
}

uint32_t NarrowLength(const char* text)
{
    if (text == nullptr)
        return 0;
    const void* end = std::memchr(text, 0, MAX_STRING + 1);
    return end != nullptr ? uint32_t(static_cast<const char*>(end) - text) : MAX_STRING + 1;
}

} // namespace

bool CSGChunk::IsActive() { return g_Active.load(std::memory_order_relaxed); }
void CSGChunk::SetActiveFlag(bool active) { g_Active.store(active, std::memory_order_relaxed); }
void CSGChunk::SetActive(bool active) { SetActiveFlag(active); }

CSGChunk* CSGChunk::Root()
{
    CSGChunk* c = this;
    while (c->m_Parent != nullptr)
        c = c->m_Parent;
    return c;
}

const CSGChunk* CSGChunk::Root() const { return const_cast<CSGChunk*>(this)->Root(); }

bool CSGChunk::IsFailed() const
{
    const CSGChunk* root = Root();
    return root->m_Failed || (root->m_OwnedOutput != nullptr && root->m_OwnedOutput->IsFailed());
}

CSGChunkStreamMem* CSGChunk::GetRootStream() const
{
    const CSGChunk* root = Root();
    return root->m_LoadMode ? root->m_OwnedInput : root->m_OwnedOutput;
}

// ---- creation ----------------------------------------------------------------

CSGChunk* CSGChunk::CreateSaveRoot(CSGChunkStreamMem* output, bool copyThrough, int32_t stagingSize)
{
    if (output == nullptr)
        return nullptr;
    CSGChunk* root = new (std::nothrow) CSGChunk;
    CSGChunkStreamMem* staging = new (std::nothrow) CSGChunkStreamMem(stagingSize, false);
    if (root == nullptr || staging == nullptr) {
        delete root;
        delete staging;
        delete output;
        return nullptr;
    }
    root->m_Id = -1;
    root->m_CopyThrough = copyThrough;
    root->m_OwnedOutput = output;
    root->m_Output = output;
    root->m_Staging = staging;
    if (IsActive())
        root->WriteHeader();
    return root;
}

CSGChunk* CSGChunk::CreateLoadRoot(const void* data, int32_t size, bool compressed)
{
    if (data == nullptr || size < 0)
        return nullptr;
    CSGChunkStreamMem* input = new (std::nothrow) CSGChunkStreamMem(const_cast<void*>(data), size, false, compressed);
    if (input == nullptr)
        return nullptr;
    if (!input->IsOpened()) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::CreateLoadRoot", "The saved data does not open (%d bytes)\n",
                 size);
        delete input;
        return nullptr;
    }
    CSGChunk* root = new (std::nothrow) CSGChunk;
    if (root == nullptr) {
        delete input;
        return nullptr;
    }
    root->m_LoadMode = true;
    root->m_Locked = 1;
    root->m_OwnedInput = input;
    root->m_Input = input;
    root->m_StreamLength = int32_t(input->GetReadSize() < INT32_MAX ? input->GetReadSize() : INT32_MAX);
    root->ReadHeader();
    return root;
}

CSGChunk* CSGChunk::OpenForSave(CSGChunk* parent, int32_t id)
{
    if (parent == nullptr)
        return nullptr;
    CSGChunk* c = new (std::nothrow) CSGChunk;
    if (c == nullptr)
        return nullptr;
    c->m_Id = id;
    c->m_Parent = parent;
    c->m_Staging = parent->m_Staging;
    if (parent->IsRoot() && parent->m_CopyThrough && c->m_Staging != nullptr)
        c->m_Staging->Rewind(); // each top-level chunk is assembled from offset 0
    c->m_Output = c->m_Staging;
    if (IsActive())
        c->WriteHeader();
    return c;
}

CSGChunk* CSGChunk::OpenForLoad(CSGChunk* parent)
{
    if (parent == nullptr || !parent->m_LoadMode || parent->m_EndReached)
        return nullptr;
    // A parent whose payload has no room for another header has no more children;
    // nothing past its end is read.
    if (!parent->IsRoot() && parent->Remaining() < 8)
        return nullptr;
    CSGChunk* c = new (std::nothrow) CSGChunk;
    if (c == nullptr)
        return nullptr;
    c->m_Parent = parent;
    c->m_LoadMode = true;
    c->m_Locked = 1;
    c->m_Input = parent->m_Input;
    if (!c->ReadHeader()) {
        delete c; // end reached: closing moves nothing
        return nullptr;
    }
    return c;
}

void CSGChunk::WriteHeader()
{
    if (m_Output == nullptr)
        return;
    const int32_t zero = 0;
    Put(&m_Id, 4);
    const uint64_t pos = m_Output->tell();
    m_LengthPos = pos == fs::INVALID_SIZE ? 0 : int32_t(pos);
    Put(&zero, 4);
}

int64_t CSGChunk::Remaining()
{
    if (IsRoot() || m_Input == nullptr)
        return -1;
    const uint64_t pos = m_Input->tell();
    if (pos == fs::INVALID_SIZE)
        return 0;
    return int64_t(m_LengthPos) + 4 + m_Length - int64_t(pos);
}

bool CSGChunk::ReadHeader()
{
    m_LengthPos = 0;
    m_Length = 0;
    int32_t id = 0;
    if (m_Input == nullptr || Get(&id, 4) < 4) {
        m_EndReached = true;
        return false;
    }
    m_Id = id;
    const uint64_t pos = m_Input->tell();
    m_LengthPos = int32_t(pos);
    int32_t length = 0;
    if (Get(&length, 4) < 4) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::ReadHeader", "Chunk %d is cut off inside its header\n", id);
        m_EndReached = true;
        return false;
    }
    if (length < 0) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::ReadHeader", "Chunk %d has a negative length %d\n", id, length);
        m_EndReached = true;
        return false;
    }
    if (m_Parent != nullptr) {
        // A child never claims more than its parent still holds, nor more than the data.
        const int64_t parentLeft = m_Parent->Remaining();
        const int64_t dataLeft = Root()->m_StreamLength - int64_t(pos) - 4;
        if ((parentLeft >= 0 && length > parentLeft) || length > dataLeft) {
            LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::ReadHeader",
                     "Chunk %d claims %d bytes, more than its parent or the data holds\n", id, length);
            m_EndReached = true;
            return false;
        }
    }
    m_Length = length;
    return true;
}

// ---- closing -------------------------------------------------------------------

CSGChunk::~CSGChunk()
{
    if (m_LoadMode)
        CloseLoad();
    else
        CloseSave();
    if (IsRoot()) {
        delete m_Staging;
        delete m_OwnedOutput;
        delete m_OwnedInput;
    }
}

void CSGChunk::CloseLoad()
{
    if (m_Parent != nullptr && !m_EndReached && m_Input != nullptr)
        m_Input->seek(int64_t(m_LengthPos) + 4 + m_Length, EFSSeek::BEGIN);
}

void CSGChunk::CloseSave()
{
    if (!IsActive())
        return;
    if (m_LengthPos == -1) {
        LOG_FUNC(Log::ELevel::DEBG, "CLOG", "CSGChunk::SaveEnd",
                 "Chunk %d has been created in inactive mode but is being released in active mode!\n", m_Id);
        LOG_FUNC(Log::ELevel::DEBG, "CLOG", "CSGChunk::SaveEnd", "CRITICAL ERROR!\n");
        return;
    }
    if (IsRoot()) {
        if (IsFailed())
            LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::SaveEnd",
                     "The saved data did not fit its buffers; the save is dropped\n");
        return;
    }
    if (m_Output == nullptr)
        return;
    const uint64_t p = m_Output->tell();
    const int32_t length = int32_t(int64_t(p) - m_LengthPos - 4);
    m_Output->seek(m_LengthPos, EFSSeek::BEGIN);
    m_Output->write(&length, 4);
    m_Output->seek(int64_t(p), EFSSeek::BEGIN);
    if (m_Staging != nullptr && m_Staging->IsFailed())
        Root()->m_Failed = true;
    if (m_Parent->IsRoot() && m_Parent->m_CopyThrough)
        m_Parent->FlushStaging();
}

void CSGChunk::FlushStaging()
{
    if (!IsRoot() || m_Staging == nullptr || m_OwnedOutput == nullptr)
        return;
    if (m_Failed || m_Staging->IsFailed()) {
        // A cut top-level chunk would corrupt every later reader: keep nothing.
        m_Failed = true;
        m_OwnedOutput->MarkFailed();
    }
    else {
        const uint64_t n = m_Staging->length();
        if (m_Staging->WriteTo(m_OwnedOutput) != n)
            m_Failed = true;
    }
    m_Staging->Restart();
}

bool CSGChunk::ResetRootStream()
{
    if (!IsRoot() || m_LoadMode || m_OwnedOutput == nullptr)
        return false;
    m_OwnedOutput->Restart();
    if (m_Staging != nullptr)
        m_Staging->Restart();
    m_Failed = false;
    m_LengthPos = -1;
    if (IsActive())
        WriteHeader();
    return true;
}

// ---- values ------------------------------------------------------------------

bool CSGChunk::CanSave()
{
    if (!IsActive())
        return false;
    if (m_Locked != 0) {
        LOG_FUNC(Log::ELevel::DEBG, "CLOG", "CSGChunk", "Trial of save on locked chunk <%d>\n", m_Id);
        return false;
    }
    return m_Output != nullptr;
}

void CSGChunk::Put(const void* data, uint32_t size)
{
    if (m_Output == nullptr || size == 0)
        return;
    if (m_Output->write(data, size) != size)
        Root()->m_Failed = true;
}

uint32_t CSGChunk::Get(void* data, uint32_t size)
{
    if (m_Input == nullptr || size == 0)
        return 0;
    const uint64_t n = m_Input->read(data, size);
    return n == fs::INVALID_SIZE ? 0 : uint32_t(n);
}

void CSGChunk::WriteRaw(const void* data, int32_t size)
{
    if (IsActive() && data != nullptr && size > 0)
        Put(data, uint32_t(size));
}

#define SGCHUNK_SAVE(Name, Type)                                                                                       \
    void CSGChunk::Name(Type value)                                                                                    \
    {                                                                                                                  \
        if (CanSave())                                                                                                 \
            Put(&value, sizeof(value));                                                                                \
    }
SGCHUNK_SAVE(SaveInt, int32_t)
SGCHUNK_SAVE(SaveShort, int16_t)
SGCHUNK_SAVE(SaveChar, char)
SGCHUNK_SAVE(SaveInt64, int64_t)
SGCHUNK_SAVE(SaveFloat, float)
#undef SGCHUNK_SAVE

void CSGChunk::SaveBool(bool value)
{
    const uint8_t b = value ? 1 : 0;
    if (CanSave())
        Put(&b, 1);
}

void CSGChunk::SaveVec2(const vec2& value)
{
    if (CanSave())
        Put(&value, sizeof(value));
}

void CSGChunk::SaveVec3(const vec3& value)
{
    if (CanSave())
        Put(&value, sizeof(value));
}

void CSGChunk::SaveVec4(const vec4& value)
{
    if (CanSave())
        Put(&value, sizeof(value));
}

void CSGChunk::SaveQuat(const quat& value)
{
    if (CanSave())
        Put(&value, sizeof(value));
}

void CSGChunk::SaveData(const void* data, int32_t size)
{
    if (CanSave() && data != nullptr && size > 0)
        Put(data, uint32_t(size));
}

void CSGChunk::PutString(const char* text, uint32_t n)
{
    if (n > MAX_STRING) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::SaveString",
                 "A text of %u bytes or more does not fit a saved string; saved empty in chunk %d\n", n, m_Id);
        n = 0;
    }
    const uint16_t count = uint16_t(n);
    Put(&count, 2);
    Put(text, n);
}

void CSGChunk::SaveString(const char* text)
{
    if (CanSave())
        PutString(text, NarrowLength(text));
}

void CSGChunk::SaveStringScrambled(const char* text)
{
    if (!CanSave())
        return;
    const uint32_t n = NarrowLength(text);
    if (n > MAX_STRING) {
        PutString(text, n);
        return;
    }
    ksl::string_base<char> copy;
    copy.resize(n);
    if (n > 0) {
        std::memcpy(copy.data(), text, n);
        Scramble(reinterpret_cast<uint8_t*>(copy.data()), n, false);
    }
    PutString(copy.c_str(), n);
}

void CSGChunk::SaveWString(const char16_t* text)
{
    if (!CanSave())
        return;
    uint32_t n = WideLength(text);
    if (n > MAX_STRING) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunk::SaveWString",
                 "A wide text of %u units or more does not fit a saved string; saved empty in chunk %d\n", n, m_Id);
        n = 0;
    }
    const uint16_t count = uint16_t(n);
    Put(&count, 2);
    Put(text, n * 2);
}

#define SGCHUNK_LOAD(Name, Type)                                                                                       \
    Type CSGChunk::Name()                                                                                              \
    {                                                                                                                  \
        Type value{};                                                                                                  \
        if (Get(&value, sizeof(value)) < sizeof(value))                                                                \
            return Type{};                                                                                             \
        return value;                                                                                                  \
    }
SGCHUNK_LOAD(LoadInt, int32_t)
SGCHUNK_LOAD(LoadShort, int16_t)
SGCHUNK_LOAD(LoadChar, char)
SGCHUNK_LOAD(LoadInt64, int64_t)
SGCHUNK_LOAD(LoadFloat, float)
#undef SGCHUNK_LOAD

bool CSGChunk::LoadBool() { return LoadChar() != 0; }

namespace {
// Reads into a copy and keeps the caller's bytes where the data ended.
template <class T>
T& LoadOver(CSGChunk& c, T& out, uint32_t (CSGChunk::*get)(void*, uint32_t))
{
    uint8_t bytes[sizeof(T)];
    const uint32_t n = (c.*get)(bytes, sizeof(T));
    std::memcpy(&out, bytes, n);
    return out;
}
} // namespace

vec2& CSGChunk::LoadVec2(vec2& out) { return LoadOver(*this, out, &CSGChunk::Get); }
vec3& CSGChunk::LoadVec3(vec3& out) { return LoadOver(*this, out, &CSGChunk::Get); }
vec4& CSGChunk::LoadVec4(vec4& out) { return LoadOver(*this, out, &CSGChunk::Get); }

quat CSGChunk::LoadQuat()
{
    quat q(0.0f, 0.0f, 0.0f, 1.0f);
    return LoadOver(*this, q, &CSGChunk::Get);
}

void CSGChunk::LoadData(void* data, int32_t size)
{
    if (data != nullptr && size > 0)
        Get(data, uint32_t(size));
}

ksl::string_base<char> CSGChunk::GetString(bool scrambled)
{
    ksl::string_base<char> text;
    uint16_t count = 0;
    if (Get(&count, 2) < 2 || count == 0)
        return text;
    text.resize(count);
    const uint32_t n = Get(text.data(), count);
    if (n < count) {
        LOG_FUNC(Log::ELevel::DEBG, "CLOG", "CSGChunk::LoadString", "String of %u bytes cut to %u by the data's end\n",
                 unsigned(count), n);
        text.resize(n);
    }
    if (scrambled && n > 0)
        Scramble(reinterpret_cast<uint8_t*>(text.data()), n, true);
    return text;
}

ksl::string_base<char> CSGChunk::LoadString() { return GetString(false); }
ksl::string_base<char> CSGChunk::LoadStringScrambled() { return GetString(true); }

ksl::string_base<char16_t> CSGChunk::LoadWString()
{
    ksl::string_base<char16_t> text;
    uint16_t count = 0;
    if (Get(&count, 2) < 2 || count == 0)
        return text;
    text.resize(count);
    const uint32_t n = Get(text.data(), uint32_t(count) * 2) / 2;
    if (n < count)
        text.resize(n);
    return text;
}

// ---- queries -----------------------------------------------------------------

int32_t CSGChunk::GetBytesLeft()
{
    if (m_EndReached)
        return 0;
    if (IsRoot())
        return 1;
    const int64_t left = Remaining();
    return left < 0 ? 0 : int32_t(left);
}

int32_t CSGChunk::GetSavedSize()
{
    if (!IsActive() || IsRoot() || m_Output == nullptr || m_LoadMode || m_LengthPos < 0)
        return 0;
    const uint64_t pos = m_Output->tell();
    return pos == fs::INVALID_SIZE ? 0 : int32_t(int64_t(pos) - m_LengthPos - 4);
}

int64_t CSGChunk::GetPayloadLeft()
{
    if (!m_LoadMode || m_EndReached || m_Input == nullptr)
        return 0;
    if (!IsRoot()) {
        const int64_t left = Remaining();
        return left < 0 ? 0 : left;
    }
    const int64_t size = Root()->m_StreamLength;
    const uint64_t pos = m_Input->tell();
    if (size < 0 || pos == fs::INVALID_SIZE)
        return -1;
    return size > int64_t(pos) ? size - int64_t(pos) : 0;
}

void CSGChunk::SetMark() { m_Mark = true; }
