// Stored zip entries: local headers with their data, the central directory
// and its end record; every time field holds 1980-01-01 00:00.
#include "StoredZip.h"

#include <cstdint>
#include <zlib.h>

namespace sampledata {
namespace {
constexpr uint16_t DOS_DATE_1980_01_01 = (0 << 9) | (1 << 5) | 1;

void Put16(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}
} // namespace

std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string body;
    std::string central;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const uint32_t offset = uint32_t(body.size());
        Put32(body, 0x04034b50);
        Put16(body, 10); // version needed
        Put16(body, 0);  // flags
        Put16(body, 0);  // stored
        Put16(body, 0);  // time
        Put16(body, DOS_DATE_1980_01_01);
        Put32(body, crc);
        Put32(body, uint32_t(data.size()));
        Put32(body, uint32_t(data.size()));
        Put16(body, uint16_t(name.size()));
        Put16(body, 0);
        body += name;
        body += data;

        Put32(central, 0x02014b50);
        Put16(central, 20); // made by
        Put16(central, 10); // needed
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, DOS_DATE_1980_01_01);
        Put32(central, crc);
        Put32(central, uint32_t(data.size()));
        Put32(central, uint32_t(data.size()));
        Put16(central, uint16_t(name.size()));
        Put16(central, 0); // extra
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, 0); // external attributes
        Put32(central, offset);
        central += name;
    }
    std::string zip = body + central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, uint16_t(entries.size()));
    Put16(zip, uint16_t(entries.size()));
    Put32(zip, uint32_t(central.size()));
    Put32(zip, uint32_t(body.size()));
    Put16(zip, 0);
    return zip;
}

} // namespace sampledata
