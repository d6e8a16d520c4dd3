#pragma once
// The list of services-table operations still waiting for their service.
#include "enginecore/Export.h"

#include <cstdint>

struct SToolsPendingRow {
    const char* m_Operation;
    const char* m_Service;
};

ENGINE_API const SToolsPendingRow* GetToolsPendingRows(uint32_t& count);
