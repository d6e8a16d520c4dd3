#pragma once
// Logging of the file system: category "FileSystem", the level tested before
// any formatting, and the qualified function name in square brackets at the
// head of every message.
#include "vfsys/Log.h"

#define FS_LOG_CATEGORY "FileSystem"

#define FS_LOG_ERRR(func, ...) LOG_FUNC(::Log::ELevel::ERRR, FS_LOG_CATEGORY, func, __VA_ARGS__)
#define FS_LOG_WARN(func, ...) LOG_FUNC(::Log::ELevel::WARN, FS_LOG_CATEGORY, func, __VA_ARGS__)
#define FS_LOG_INFO(func, ...) LOG_FUNC(::Log::ELevel::INFO, FS_LOG_CATEGORY, func, __VA_ARGS__)
#define FS_LOG_DEBG(func, ...) LOG_FUNC(::Log::ELevel::DEBG, FS_LOG_CATEGORY, func, __VA_ARGS__)
