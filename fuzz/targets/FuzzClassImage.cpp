// Saved class-writer images: the input is a header stream's length (32 bits,
// little-endian), the header stream and the data stream. The reader loads
// them and resolves the pointers, with a callback that knows a few class ids
// and looks at what every object points at, as a loader's callbacks do.
#include "FuzzSupport.h"

#include "enginecore/kernel/ClassReader.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Construct(void* object, uint32_t classId, uint32_t count, void*)
{
    const ClassReader* reader = ClassReader::Resolving();
    if (reader == nullptr)
        return false;
    if (const ClassReader::SObjectEntry* entry = reader->FindObject(object)) {
        const uint32_t extent = reader->ObjectExtent(*entry);
        // A known object reads its first pointer-sized field when it has one.
        if (extent >= sizeof(void*)) {
            void* first;
            std::memcpy(&first, object, sizeof(first));
            if (first != nullptr)
                reader->FindObject(first);
        }
    }
    // Ids with 0xF in their second nibble stand for classes the loader
    // does not know.
    return (classId & 0x0F000000u) != 0x0F000000u || count == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    const uint32_t headerSize = fuzz::ReadU32(data, size);
    if (size < 4 || headerSize > size - 4)
        return 0;
    const uint8_t* header = data + 4;
    const size_t dataSize = size - 4 - headerSize;
    // The loading code keeps the data stream in 16-byte aligned memory.
    unsigned char* block = static_cast<unsigned char*>(std::aligned_alloc(16, (dataSize + 16) / 16 * 16));
    std::memcpy(block, header + headerSize, dataSize);
    ClassReader reader;
    if (reader.Load(header, headerSize, block, dataSize))
        reader.Resolve(&Construct, nullptr);
    std::free(block);
    return 0;
}
