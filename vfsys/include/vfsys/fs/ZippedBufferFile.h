#pragma once
// fs::izipped_buffer_file: an fs::ifile over a byte store (a memory block, a
// byte vector) whose contents may pass through the gzip format (RFC 1952) on
// the way in or out: raw deflate between a 10-byte header and a trailer of
// CRC-32 and length. The stores derive from it and supply six store
// operations; this class does the rest.
//
// A file stays plain until init() succeeds with the zip flag. A reading stream
// is created at once, so a bad header is reported by init(); a writing stream
// writes its header when created. A stream has one direction for its life.
// Writing ends with finish() (close() and the stores' destructors call it).
// After the stream is destroyed the file is plain again.
//
// Reads report a detected corruption (CRC mismatch, truncated data or
// trailer) as a failed read (INVALID_SIZE), never as good bytes; from then on
// compressed reads give 0 and seeks fail.
//
// Move-only: a compression stream has exactly one owner.
#include <cstdint>

#include "vfsys/Export.h"
#include "vfsys/fs/File.h"

namespace fs {

class VFSYS_API izipped_buffer_file : public ifile {
public:
    /// The two magic bytes of the gzip format.
    static const uint8_t gz_magic[2];

    izipped_buffer_file() = default;
    izipped_buffer_file(izipped_buffer_file&& other) noexcept;
    izipped_buffer_file& operator=(izipped_buffer_file&& other) noexcept;
    izipped_buffer_file(const izipped_buffer_file&) = delete;
    izipped_buffer_file& operator=(const izipped_buffer_file&) = delete;
    /// Frees a stream that is still there without writing anything: a store
    /// finishes its stream in its own destructor, while it still exists.
    ~izipped_buffer_file() override;

    /// Always false: a buffer file is opened over memory by its store.
    bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) override;
    /// Finishes and ends a compression stream; the store stays bound.
    void close() override;
    uint64_t length() override;
    uint64_t tell() override;
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    void set_eof() override;
    const char* name() override { return nullptr; }

    /// Mode READ or WRITE; zip asks for the gzip format. False for another
    /// mode, or when the stream cannot start (a read store without a valid
    /// gzip header): the file then stays plain at position 0.
    virtual bool init(EFSMode::TYPE mode, bool zip);
    /// Writes the trailer of a writing stream once. False when the file is
    /// not compressed or the trailer could not be written.
    virtual bool finish();
    /// Compressed bytes passed so far (plain: the length).
    virtual uint64_t length_zipped();
    virtual bool is_zipped() const { return m_Compressed; }
    /// Ends the compressed data of a writing stream (the trailer follows at finish).
    virtual void flush();
    /// Reads a reading stream to its end and back: true when it ends with a
    /// matching CRC. The position is unchanged.
    virtual bool check_zip_crc();

    /// The zlib code of the stream's last error (0 without a stream).
    int zip_error() const;

protected:
    virtual bool check_header();
    virtual int64_t zip_rewind();
    virtual int64_t seek_zipped(int64_t offset, EFSSeek::TYPE origin);
    virtual int64_t tell_zipped();
    virtual bool flush_zip_stream();
    virtual int get_byte();
    virtual uint32_t get_long();
    virtual bool put_long(uint32_t value);
    virtual void use_zip(bool zip) { m_Compressed = zip; }
    virtual bool init_zip_stream(EFSMode::TYPE mode);
    virtual bool destroy_zip_stream();
    virtual bool has_to_delete_buffer() { return false; }
    virtual void delete_buffer() {}

    // ---- the store ----
    virtual uint64_t write_data(const void* data, uint64_t size) = 0;
    virtual uint64_t read_data(void* data, uint64_t size) = 0;
    virtual uint64_t get_size() = 0;
    virtual bool set_size(uint64_t size) = 0;
    virtual uint64_t get_current_pos() = 0;
    virtual bool set_current_pos(int64_t pos) = 0;
    /// Lends up to size stored bytes from the position on, in place, and
    /// moves the position past them: a reading stream inflates straight from
    /// the store. Null (nothing moved) when the store does not lend; the
    /// stream then copies through its input buffer. Base: null.
    virtual const uint8_t* lend_data(uint64_t size, uint64_t& lent);

    uint64_t read_limit() override;

private:
    struct SZipStream;

    uint64_t read_zipped(void* buffer, uint64_t size);
    uint64_t write_zipped(const void* buffer, uint64_t size);
    bool refill_input();

    bool m_Compressed = false;
    bool m_Finished = false;
    SZipStream* m_Stream = nullptr;
};

} // namespace fs
