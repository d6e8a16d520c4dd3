// Screenshot file names and TGA writing through the image library.
#include "enginecore/capture/Screenshots.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

// A missing folder of a screenshot name is made, so the image is not lost.
void make_parent_folder(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
}

} // namespace

bool WriteScreenshotTga(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height, bool scaled,
                        float scaledWidth, float scaledHeight)
{
    CILImage* image = IL_CreateImageFromBufferBPP(width, height, 24, pixels);
    if (!image) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "Screenshot %s: no image of %ux%u\n", path.c_str(), width, height);
        return false;
    }
    make_parent_folder(path);
    bool ok;
    if (scaled) {
        // Truncated to whole pixels; a negative or NaN size makes no image.
        const uint32_t w = scaledWidth >= 1.0f && scaledWidth < 65536.0f ? static_cast<uint32_t>(scaledWidth) : 0;
        const uint32_t h = scaledHeight >= 1.0f && scaledHeight < 65536.0f ? static_cast<uint32_t>(scaledHeight) : 0;
        CILImage* small = IL_ScaleImage(image, w, h, 0);
        ok = small && IL_WriteTGA(small, path.c_str());
        IL_DestroyImage(&small);
    }
    else {
        ok = IL_WriteTGA(image, path.c_str());
    }
    IL_DestroyImage(&image);
    if (!ok)
        LOG_LINE(Log::ELevel::ERRR, "Game", "Screenshot %s could not be written\n", path.c_str());
    return ok;
}

std::string ScreenshotFileName(int64_t when, const char* customName)
{
    if (customName && customName[0]) {
        std::string name(customName);
        if (name.size() > 255)
            name.resize(255);
        return name;
    }
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&t, &local);
    char name[256];
    std::snprintf(name, sizeof(name), "out/ScreenShots/Screen_%02d%02d_%02d%02d%02d.tga", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

std::string FormatSequenceName(const char* pattern, int32_t sequenceValue, uint32_t counter)
{
    if (!pattern)
        return std::string();
    // The pattern comes from options: check every conversion before it is
    // handed to the formatter.
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p == '0' || *p == '-' || *p == '+' || *p == ' ')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if ((*p != 'd' && *p != 'i' && *p != 'u' && *p != 'x' && *p != 'X') || conversions == 2) {
            LOG_LINE(Log::ELevel::ERRR, "Game", "Screenshot name pattern \"%s\" refused\n", pattern);
            return std::string();
        }
        ++conversions;
    }
    char name[257];
    std::snprintf(name, sizeof(name), pattern, sequenceValue, counter);
    return name;
}

std::string CScreenshotSequence::NextFileName() const
{
    char name[600];
    if (!m_RotateFolders) {
        std::snprintf(name, sizeof(name), "%s%s%05u.tga", m_FolderPrefix.c_str(), m_BaseName.c_str(), m_FrameCounter);
        return name;
    }
    const uint32_t folder = m_RotationIndex == m_FolderCount ? 0 : m_RotationIndex;
    std::snprintf(name, sizeof(name), "%s%05u/%s%05u.tga", m_FolderPrefix.c_str(), folder, m_BaseName.c_str(),
                  m_FrameCounter);
    return name;
}

bool CScreenshotSequence::Save(const uint8_t* pixels, uint32_t width, uint32_t height)
{
    if (!pixels || m_FrameCounter >= MAX_FRAMES)
        return false;
    const std::string name = NextFileName();
    if (m_RotateFolders) {
        if (m_RotationIndex == m_FolderCount)
            m_RotationIndex = 0;
        ++m_RotationIndex;
    }
    const bool ok = WriteScreenshotTga(name, pixels, width, height, false, 0.0f, 0.0f);
    ++m_FrameCounter;
    return ok;
}
