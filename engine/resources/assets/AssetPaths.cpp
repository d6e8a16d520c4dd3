// Object and source paths of loose assets, and the name checksum.
#include "AssetPaths.h"

#include "enginecore/kernel/checksum/Crc.h"
#include "enginecore/resources/LooseAssets.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace assets {

std::string ObjectPath(int32_t platform, bool temporaryFolder, const char* source)
{
    const char* name = GetAssetPlatformName(platform);
    std::string path = std::string("Assets_") + (name != nullptr ? name : "") + (temporaryFolder ? "_temp" : "") + "/";
    const char* rest = source != nullptr ? source : "";
    if (::strncasecmp(rest, "Data/", 5) == 0)
        rest += 5;
    return path + rest + "_obj";
}

std::string SourcePath(const char* objectPath)
{
    std::string rest = objectPath != nullptr ? objectPath : "";
    if (::strncasecmp(rest.c_str(), "Assets_", 7) == 0) {
        const size_t slash = rest.find('/');
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    else if (rest.find('/') != std::string::npos) {
        std::string lower = rest;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find("assets_");
        if (at != std::string::npos) {
            const size_t slash = rest.find('/', at);
            if (slash != std::string::npos)
                rest = rest.substr(slash + 1);
        }
    }
    const size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        const size_t underscore = rest.find('_', dot);
        if (underscore != std::string::npos)
            rest.resize(underscore);
    }
    return "Data/" + rest;
}

uint64_t NameChecksum(const void* data, size_t size, uint64_t seed) { return checksum::crc64_update(seed, data, size); }

} // namespace assets
