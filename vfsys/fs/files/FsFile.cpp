#include "vfsys/fs/FsFile.h"

#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/Source.h"

// The derived handle has closed its file by now; only then may the source go.
SFsFile::~SFsFile()
{
    if (m_SourceRef != nullptr)
        m_SourceRef->ReleaseRef();
}

bool SFsFile::ReadAt(void*, uint64_t, uint64_t, SFsAsyncRequest*, int32_t) { return false; }
bool SFsFile::WriteAt(const void*, uint64_t, uint64_t, SFsAsyncRequest*, int32_t) { return false; }
bool SFsFile::SetEof() { return false; }
void SFsFile::CancelRequest(SFsAsyncRequest*) {}
bool SFsFile::CancelAll() { return false; }

int32_t SFsFile::ReadOverlapped(void*, uint64_t, uint64_t* count, SFsOverlapped*)
{
    if (count != nullptr)
        *count = 0;
    return EFSOverlappedResult::FAILED;
}

int32_t SFsFile::WriteOverlapped(const void*, uint64_t, uint64_t* count, SFsOverlapped*)
{
    if (count != nullptr)
        *count = 0;
    return EFSOverlappedResult::FAILED;
}

namespace fs {

void close(SFsFile* handle) { delete handle; }

uint64_t read(SFsFile* handle, void* buffer, uint64_t size)
{
    return handle != nullptr ? handle->Read(buffer, size) : INVALID_SIZE;
}

uint64_t write(SFsFile* handle, const void* buffer, uint64_t size)
{
    return handle != nullptr ? handle->Write(buffer, size) : INVALID_SIZE;
}

uint64_t length(SFsFile* handle) { return handle != nullptr ? handle->Length() : INVALID_SIZE; }
uint64_t tell(SFsFile* handle) { return handle != nullptr ? handle->Tell() : INVALID_SIZE; }

bool seek(SFsFile* handle, int64_t offset, EFSSeek::TYPE origin)
{
    return handle != nullptr && handle->Seek(offset, origin);
}

bool set_eof(SFsFile* handle) { return handle != nullptr && handle->SetEof(); }

const char* file_name(SFsFile* handle) { return handle != nullptr ? handle->m_Name.c_str() : nullptr; }

} // namespace fs
