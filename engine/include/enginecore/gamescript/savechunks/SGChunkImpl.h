#pragma once
// CSGChunk: one open save chunk, for saving or for loading. A root owns its
// output, staging and input streams; children share them. Failures of a tree
// (a write that did not fit) are kept by its root, which then produces no
// output.
#include "enginecore/Export.h"
#include "enginecore/gamescript/savechunks/SGChunk.h"

class CSGChunkStreamMem;

class ENGINE_API CSGChunk : public ISGChunk {
public:
    /// Size of a root's staging stream unless its creator gives another.
    static constexpr int32_t DEFAULT_STAGING_SIZE = 0x40000;

    /// A root for saving into `output` (owned). Writes the root header when active.
    static CSGChunk* CreateSaveRoot(CSGChunkStreamMem* output, bool copyThrough, int32_t stagingSize);
    /// A root reading `size` bytes of compressed data; null when they do not open.
    static CSGChunk* CreateLoadRoot(const void* data, int32_t size, bool compressed = true);
    /// A child for saving under `parent`.
    static CSGChunk* OpenForSave(CSGChunk* parent, int32_t id);
    /// The next child of `parent` for loading, or null (nothing left behind)
    /// when no valid header follows.
    static CSGChunk* OpenForLoad(CSGChunk* parent);

    ~CSGChunk() override;
    CSGChunk(const CSGChunk&) = delete;
    CSGChunk& operator=(const CSGChunk&) = delete;

    void SaveInt(int32_t value) override;
    void SaveShort(int16_t value) override;
    void SaveChar(char value) override;
    void SaveBool(bool value) override;
    void SaveInt64(int64_t value) override;
    void SaveFloat(float value) override;
    void SaveVec2(const vec2& value) override;
    void SaveVec3(const vec3& value) override;
    void SaveVec4(const vec4& value) override;
    void SaveWString(const char16_t* text) override;
    void SaveString(const char* text) override;
    void SaveStringScrambled(const char* text) override;
    void SaveData(const void* data, int32_t size) override;
    int32_t LoadInt() override;
    int16_t LoadShort() override;
    char LoadChar() override;
    bool LoadBool() override;
    int64_t LoadInt64() override;
    float LoadFloat() override;
    vec2& LoadVec2(vec2& out) override;
    vec3& LoadVec3(vec3& out) override;
    vec4& LoadVec4(vec4& out) override;
    ksl::string_base<char> LoadString() override;
    ksl::string_base<char16_t> LoadWString() override;
    ksl::string_base<char> LoadStringScrambled() override;
    void LoadData(void* data, int32_t size) override;
    void SetActive(bool active) override;
    int32_t GetBytesLeft() override;
    int32_t GetSavedSize() override;
    void SetMark() override;
    int32_t GetId() override { return m_Id; }
    quat LoadQuat() override;
    void SaveQuat(const quat& value) override;

    static bool IsActive();
    static void SetActiveFlag(bool active);

    bool IsRoot() const { return m_Parent == nullptr; }
    bool IsLoading() const { return m_LoadMode; }
    bool IsEndReached() const { return m_EndReached; }
    bool IsMarked() const { return m_Mark; }
    /// The tree lost data (a write did not fit); its root writes nothing out.
    bool IsFailed() const;
    /// A root's output stream (saving) or input stream (loading).
    CSGChunkStreamMem* GetRootStream() const;
    CSGChunkStreamMem* GetStaging() const { return m_Staging; }
    /// Copies the staged top-level chunks to the root's output and rewinds
    /// the staging stream (roots without copy-through).
    void FlushStaging();
    /// Rewinds a saving root's output to empty and writes its header again.
    bool ResetRootStream();
    /// Loading: the bytes a reader may still take, from this chunk (a child)
    /// or from the data (a root; -1 when the data's size is unknown).
    int64_t GetPayloadLeft();
    /// Raw bytes at the current stream (saving: output, loading: input).
    void WriteRaw(const void* data, int32_t size);

private:
    CSGChunk() = default;
    CSGChunk* Root();
    const CSGChunk* Root() const;
    bool CanSave();
    void Put(const void* data, uint32_t size);
    // Reads up to size bytes; the count read (0 at the end of the data).
    uint32_t Get(void* data, uint32_t size);
    void WriteHeader();
    bool ReadHeader();
    void CloseSave();
    void CloseLoad();
    void PutString(const char* text, uint32_t n);
    ksl::string_base<char> GetString(bool scrambled);
    // Payload bytes the chunk still holds; -1 when unbounded (a root).
    int64_t Remaining();

    int32_t m_Id = -1;
    int32_t m_Locked = 0;
    bool m_Mark = false;
    fs::ifile* m_Input = nullptr;
    fs::ifile* m_Output = nullptr;
    CSGChunkStreamMem* m_Staging = nullptr;
    CSGChunkStreamMem* m_OwnedOutput = nullptr;
    CSGChunkStreamMem* m_OwnedInput = nullptr;
    bool m_LoadMode = false;
    int32_t m_LengthPos = -1;
    bool m_CopyThrough = true;
    bool m_EndReached = false;
    int32_t m_Length = 0;
    int32_t m_StreamLength = 0;
    bool m_Failed = false;
    CSGChunk* m_Parent = nullptr;
};
