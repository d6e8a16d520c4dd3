#pragma once
// Object chunks: a 16-bit id, a signed 32-bit length of the data that
// follows, then the data (which may hold further chunks), little-endian.
// Writers nest chunks through one process-wide stack of open chunks (one
// writing thread at a time); ChunkSaveEnd closes the innermost one.
// The string helpers read and write the two string forms of object
// records: zero-terminated, and a 16-bit length followed by the characters.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace fs {
class ifile;
}

ENGINE_API void ChunkSaveStart(fs::ifile* file, uint16_t id);
ENGINE_API void ChunkSaveEnd(fs::ifile* file, uint16_t id);
/// Reads the id into `id` and returns the length; -1 (id 0) on a short read.
ENGINE_API int32_t ChunkLoadHeader(fs::ifile* file, uint16_t* id);
/// Chunks left open by an unfinished save (normally 0).
ENGINE_API uint32_t ChunkOpenCount();
/// Forgets every open chunk.
ENGINE_API void ChunkResetStack();

ENGINE_API uint64_t fwritestring(fs::ifile* file, const char* text);
ENGINE_API uint64_t fwritestringstl(fs::ifile* file, const ksl::string& text);
/// Stops after a zero byte, at the end of the file or after `limit` bytes.
ENGINE_API bool freadstring(fs::ifile* file, char* buffer, int32_t limit);
ENGINE_API bool freadstringstl(fs::ifile* file, ksl::string& text);
/// 16-bit length form into a buffer of `size` bytes: what fits, always
/// terminated; the rest is skipped. A negative length reads nothing more.
ENGINE_API bool freadstring2(fs::ifile* file, char* buffer, int32_t size);
/// 16-bit length form into a new malloc'd, terminated buffer (the caller
/// frees it); null and false for a negative length or a short read.
ENGINE_API bool freadstring2alloc(fs::ifile* file, char** text);
/// 16-bit length form; a length of zero or less leaves the string alone.
ENGINE_API bool freadstringstl2(fs::ifile* file, ksl::string& text);
