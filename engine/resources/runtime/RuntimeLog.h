#pragma once
// Log lines of the resource loading runtime (category "ResPack").
#include "vfsys/Log.h"

#define RLR_ERRR(...) LOG_LINE(Log::ELevel::ERRR, "ResPack", __VA_ARGS__)
#define RLR_WARN(...) LOG_LINE(Log::ELevel::WARN, "ResPack", __VA_ARGS__)
#define RLR_INFO(...) LOG_LINE(Log::ELevel::INFO, "ResPack", __VA_ARGS__)
#define RLR_DEBG(...) LOG_LINE(Log::ELevel::DEBG, "ResPack", __VA_ARGS__)
