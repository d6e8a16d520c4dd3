#pragma once
// fs::memfile: an fs::ifile over a caller's fixed memory block, plain or in the
// gzip format (see ZippedBufferFile.h). The block is not owned and never
// grows: writes stop at its capacity and report how much was stored.
#include <cstdint>

#include "vfsys/fs/ZippedBufferFile.h"

namespace fs {

class VFSYS_API memfile : public izipped_buffer_file {
public:
    memfile() = default;
    memfile(memfile&& other) noexcept;
    memfile& operator=(memfile&& other) noexcept;
    ~memfile() override;

    /// Binds the block: READ sees size bytes of data, WRITE starts empty with
    /// size bytes of room. A previous stream is finished first. The result is
    /// that of init(mode, zip).
    virtual bool open_from_memory(EFSMode::TYPE mode, void* buffer, uint64_t size, bool zip);

    const uint8_t* data() const { return m_Buffer; }

protected:
    uint64_t write_data(const void* data, uint64_t size) override;
    uint64_t read_data(void* data, uint64_t size) override;
    uint64_t get_size() override { return m_Size; }
    bool set_size(uint64_t size) override;
    uint64_t get_current_pos() override { return m_Pos; }
    bool set_current_pos(int64_t pos) override;
    /// The block does not move while it is bound: compressed reads inflate from it.
    const uint8_t* lend_data(uint64_t size, uint64_t& lent) override;

private:
    uint8_t* m_Buffer = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    uint64_t m_Pos = 0;
};

} // namespace fs
