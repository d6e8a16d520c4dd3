// Buffer forms of the bound dynamic text field.
#include "enginecore/dynfields/DynamicFieldBound.h"

#include <cstring>

int CDynamicRTTIFieldBoundString::ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    const IDynamicRTTIObject* store = Store(object);
    ksl::string text;
    if (store == nullptr || buffer == nullptr || !store->GetDynamicValue(GetName(), GetType(), &text))
        return 0;
    const int needed = static_cast<int>(text.size()) + 1;
    if (capacity < needed)
        return 0;
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

int CDynamicRTTIFieldBoundString::FromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // The source may lack a terminator: never read past `size` bytes.
    const char* text = static_cast<const char*>(buffer);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    const size_t length =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : static_cast<size_t>(size);
    Set(object, ksl::string(text, static_cast<uint32_t>(length)));
    return static_cast<int>(length) + 1;
}

int CDynamicRTTIFieldBoundString::GetBufferDataSize(const CRTTIObject* object) const
{
    const IDynamicRTTIObject* store = object != nullptr ? Store(object) : nullptr;
    ksl::string text;
    if (store == nullptr || !store->GetDynamicValue(GetName(), GetType(), &text))
        return 1;
    return static_cast<int>(text.size()) + 1;
}
