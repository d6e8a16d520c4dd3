// The reflection value fields' stored forms: the input's first byte picks a
// field (every native value type, an enumeration, a string enumeration) and
// a form; the rest is loaded through the field's file form, buffer form or
// text form into an object, which is then saved back and shown as text.
#include "FuzzSupport.h"

#include "ReflectionFields.h"

#include <string>
#include <vector>

using namespace rttitest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    static const std::vector<std::unique_ptr<CRTTIField>> s_Fields = fuzz::MakeFields();
    if (size == 0)
        return 0;
    const CRTTIField& field = *s_Fields[data[0] % s_Fields.size()];
    const uint32_t form = (data[0] / s_Fields.size()) % 3;
    const std::vector<uint8_t> rest(data + 1, data + size);
    CValues o;
    switch (form) {
    case 0: LoadBytes(field, o, rest); break;
    case 1: field.FromBuffer(&o, rest.data(), int(rest.size())); break;
    default: {
        const std::string text(rest.begin(), rest.end());
        field.FromString(&o, text.c_str());
        break;
    }
    }
    field.ToString(&o);
    SaveBytes(field, o);
    uint8_t buffer[256];
    field.ToBuffer(&o, buffer, sizeof(buffer));
    field.GetBufferDataSize(&o);
    return 0;
}
