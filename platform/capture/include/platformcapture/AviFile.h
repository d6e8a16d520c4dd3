#pragma once
// An AVI file with one video stream, written by our RIFF writer: headers,
// the samples in a "movi" list and an "idx1" index. Counts and sizes are
// fixed when the file is closed.
#include "platformcapture/RiffWriter.h"

#include "platformcapture/Export.h"

#include <cstdint>
#include <string>
#include <vector>

struct SAviStreamInfo {
    uint32_t m_Type = MakeFourCC('v', 'i', 'd', 's');
    uint32_t m_Handler = 0;
    uint32_t m_Scale = 1;
    uint32_t m_Rate = 30;
    uint32_t m_Quality = 10000;
    int16_t m_Frame[4] = {0, 0, 0, 0}; ///< left, top, right, bottom
    std::string m_Name;
};

class PLATFORMCAPTURE_API CAviFile {
public:
    CAviFile() = default;
    ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    bool Create(const char* path);
    bool CreateStream(const SAviStreamInfo& info);
    /// The stream format (a bitmap header, possibly longer); before any sample.
    bool SetFormat(const void* format, uint32_t size);
    /// Appends one sample; the position is the stream's frame index.
    bool WriteSample(uint32_t position, const void* data, uint32_t size, bool keyFrame);
    uint32_t GetSampleCount() const { return static_cast<uint32_t>(m_Index.size()); }
    bool Close();

private:
    bool WriteHeaders();

    struct SIndexEntry {
        uint32_t m_Offset, m_Size, m_Flags;
    };
    CRiffWriter m_File;
    bool m_HasStream = false;
    bool m_HeadersWritten = false;
    SAviStreamInfo m_Info;
    std::vector<uint8_t> m_Format;
    uint64_t m_TotalFramesAt = 0;
    uint64_t m_LengthAt = 0;
    uint64_t m_SuggestedAt[2] = {0, 0};
    uint64_t m_MoviAt = 0; ///< offset of the "movi" form type
    uint32_t m_Largest = 0;
    std::vector<SIndexEntry> m_Index;
};
