#pragma once
// The resource type table: every typed part of a resource pack with its tag,
// display name and the format version its entries must carry.
#include "enginecore/Export.h"

#include <cstdint>

struct SResourceType {
    const char* m_InternalName;
    const char* m_Tag; ///< exactly 8 characters, blank-padded
    const char* m_DisplayName;
    uint32_t m_TypeId; ///< pack entries carry the low 8 bits
    uint16_t m_Number;
    uint16_t m_Version;            ///< expected on every platform but 4 and 5
    uint16_t m_VersionCafeDurango; ///< expected on platforms 4 and 5
};

inline constexpr int RESOURCE_TYPE_COUNT = 31;

ENGINE_API extern const SResourceType g_ResourceTypeTable[RESOURCE_TYPE_COUNT];

/// Internal name of the first entry with the type id; "_UNKNOWN_TYPE_" when none.
ENGINE_API const char* GetResourceTypeName(uint32_t typeId);
/// Display name of the first entry with the type id; "Invalid" when none.
ENGINE_API const char* GetResourceTypeDisplayName(uint32_t typeId);
/// Expected format version for the platform; 0 for an unknown type id.
ENGINE_API uint16_t GetResourceTypeVersion(uint32_t typeId, int32_t platform);
