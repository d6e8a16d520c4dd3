#pragma once
// fs::vectorfile: an fs::ifile over a caller's growable byte vector, plain or
// in the gzip format (see ZippedBufferFile.h). The vector is not owned; its
// element count is the file size. Writing past the end grows it (new bytes
// zero); the vector's 32-bit count limits the file to 4 GiB - 1 bytes.
#include <cstdint>

#include "ksl/vector.h"
#include "vfsys/fs/ZippedBufferFile.h"

namespace fs {

class VFSYS_API vectorfile : public izipped_buffer_file {
public:
    vectorfile() = default;
    vectorfile(vectorfile&& other) noexcept;
    vectorfile& operator=(vectorfile&& other) noexcept;
    ~vectorfile() override;

    /// Binds the vector (its contents stay: writing overwrites from the
    /// start); a previous stream is finished first. The result is that of
    /// init(mode, zip).
    virtual bool open_from_memory(EFSMode::TYPE mode, ksl::vector<uint8_t>& vector, bool zip);

protected:
    uint64_t write_data(const void* data, uint64_t size) override;
    uint64_t read_data(void* data, uint64_t size) override;
    uint64_t get_size() override { return m_Vector != nullptr ? m_Vector->size() : 0; }
    bool set_size(uint64_t size) override;
    uint64_t get_current_pos() override { return m_Pos; }
    bool set_current_pos(int64_t pos) override;

private:
    ksl::vector<uint8_t>* m_Vector = nullptr;
    uint64_t m_Pos = 0;
};

} // namespace fs
