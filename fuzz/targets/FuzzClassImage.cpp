// Saved class-writer images (packed as fuzz::CImageInput says): the reader
// loads them and resolves the pointers, with a callback that knows most
// class ids and looks at what every object points at, as a loader's
// callbacks do.
#include "ExprSupport.h"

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
    const fuzz::CImageInput image(data, size);
    ClassReader reader;
    if (image.Load(reader))
        reader.Resolve(&Construct, nullptr);
    return 0;
}
