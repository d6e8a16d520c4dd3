#pragma once
// The video codec interface the AVI recorder compresses through, with the
// codecs of our own behind it. The system's codec dialog becomes a chooser
// function: the default one picks the first codec that can compress the
// input; a host or a test can install another (null answers "cancelled").
#include <cstddef>
#include "platformcapture/Export.h"

#include <cstdint>
#include <vector>

/// The 40-byte bitmap header of a frame format (little-endian on disk).
struct SBitmapInfoHeader {
    uint32_t m_Size = 40;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint16_t m_Planes = 1;
    uint16_t m_BitCount = 24;
    uint32_t m_Compression = 0;
    uint32_t m_SizeImage = 0;
    int32_t m_XPelsPerMeter = 0;
    int32_t m_YPelsPerMeter = 0;
    uint32_t m_ClrUsed = 0;
    uint32_t m_ClrImportant = 0;

    PLATFORMCAPTURE_API void Store(uint8_t out[40]) const;
};

/// A codec's information record.
struct SVideoCodecInfo {
    uint32_t m_Flags = 0;
    uint32_t m_Size = 0;
    uint32_t m_Version = 0;
    uint32_t m_VersionIcm = 0;
    uint32_t m_Handler = 0;
    uint32_t m_Type = 0;
    char16_t m_Description[128] = {};
    char16_t m_Driver[128] = {};
    char16_t m_Name[16] = {};
};

class IVideoCodec {
public:
    virtual ~IVideoCodec() = default;
    virtual const SVideoCodecInfo& GetInfo() const = 0;
    /// The output format for an input format (44 bytes; the first 40 a bitmap header).
    virtual bool GetFormat(const SBitmapInfoHeader& in, uint8_t out[44]) = 0;
    virtual bool Query(const SBitmapInfoHeader& in) = 0;
    virtual bool Begin(const SBitmapInfoHeader& in, uint32_t quality, uint32_t keyRate) = 0;
    /// Compresses one frame; `out` empty means no data for this frame.
    virtual bool Compress(const uint8_t* frame, size_t size, std::vector<uint8_t>& out, bool& keyFrame) = 0;
    virtual void End() = 0;
    virtual uint32_t GetStateSize() const = 0;
    virtual void GetState(uint8_t* out, uint32_t size) const = 0;
    virtual bool SetState(const uint8_t* state, uint32_t size) = 0;
};

constexpr uint32_t VIDEO_CODEC_TYPE = 0x63646976u; ///< "vidc"

/// Opens the codec of that type and handler; null when there is none.
PLATFORMCAPTURE_API IVideoCodec* OpenVideoCodec(uint32_t type, uint32_t handler);
/// The first codec of the type that can compress the input; null when none.
PLATFORMCAPTURE_API IVideoCodec* LocateVideoCodec(uint32_t type, const SBitmapInfoHeader& in);

typedef IVideoCodec* (*VideoCodecChooser)(const SBitmapInfoHeader& in, const char* title);
/// Asks the installed chooser for a codec; null when it was cancelled.
PLATFORMCAPTURE_API IVideoCodec* ChooseVideoCodec(const SBitmapInfoHeader& in, const char* title);
/// Installs a chooser (null puts the default one back).
PLATFORMCAPTURE_API void SetVideoCodecChooser(VideoCodecChooser chooser);
