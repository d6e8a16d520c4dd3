#pragma once
// The material manager as texture registration sees it: a per-texture
// quality (0 = none given). Materials fill the table when they load.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class ENGINE_API CMaterialMgr {
public:
    static CMaterialMgr& Get();
    /// Quality of the texture name, 0 when no material gives one.
    int32_t GetTextureQuality(const char* textureName);
    void SetTextureQuality(const char* textureName, int32_t quality);
    void Clear();

private:
    std::mutex m_Lock;
    std::unordered_map<std::string, int32_t> m_Quality;
};
