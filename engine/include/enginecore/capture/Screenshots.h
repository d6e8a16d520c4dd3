#pragma once
// Screenshots as TGA files: the time-stamped single shot, and a numbered
// sequence that may rotate over folders. Every file is written through a
// temporary file and a rename, so a crash never leaves a torn image.
#include "enginecore/Export.h"

#include <cstdint>
#include <string>

class ENGINE_API CScreenshotSequence {
public:
    /// A sequence writes at most this many images.
    static constexpr uint32_t MAX_FRAMES = 280800;

    /// Writes the next image of width x height 24-bit pixels; nothing for
    /// null pixels or once MAX_FRAMES images were written.
    bool Save(const uint8_t* pixels, uint32_t width, uint32_t height);
    /// The name the next image gets (advances nothing).
    std::string NextFileName() const;

    void SetFolderPrefix(const std::string& prefix) { m_FolderPrefix = prefix; }
    void SetBaseName(const std::string& name) { m_BaseName = name; }
    void SetRotation(bool rotate, uint32_t folderCount)
    {
        m_RotateFolders = rotate;
        m_FolderCount = folderCount;
    }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }
    void SetFrameCounter(uint32_t counter) { m_FrameCounter = counter; }

private:
    uint32_t m_FrameCounter = 0;
    std::string m_FolderPrefix;
    std::string m_BaseName = "undefined";
    uint32_t m_RotationIndex = 0;
    uint32_t m_FolderCount = 0;
    bool m_RotateFolders = false;
};

/// "out/ScreenShots/Screen_MMDD_hhmmss.tga" for the local time `when`, or
/// the custom name when it is not empty (at most 255 characters kept).
ENGINE_API std::string ScreenshotFileName(int64_t when, const char* customName);
/// Writes 24-bit pixels as a TGA file, optionally scaled first; false when
/// the image cannot be made or written.
ENGINE_API bool WriteScreenshotTga(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                                   bool scaled, float scaledWidth, float scaledHeight);
/// Formats a continuous-screenshot pattern with the sequence value and the
/// counter. Only patterns whose conversions are at most two integers
/// (%d, %i, %u, %x with flags and width) are used; others give "" (logged).
ENGINE_API std::string FormatSequenceName(const char* pattern, int32_t sequenceValue, uint32_t counter);
