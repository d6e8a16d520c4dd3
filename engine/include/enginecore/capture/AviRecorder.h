#pragma once
// The process-wide AVI recorder: one frame per simulation step at a fixed
// rate, compressed through the video codec interface. The codec choice is
// kept in "out/AVICodecParams.dat" and reused by later recordings.
#include "enginecore/Export.h"

#include <cstdint>
#include <string>

class IVideoCodec;

/// Reads the renderer's current frame into a width x height 24-bit buffer;
/// false when it cannot. Installed by the renderer; absent captures nothing.
typedef bool (*AviFrameReader)(uint8_t* pixels, uint32_t width, uint32_t height);

ENGINE_API void InitializeAviRecorder(const char* baseName, float framesPerSecond, bool chooseCodec);
ENGINE_API void StopAviRecorder();
ENGINE_API void ResizeAviRecorder(uint32_t width, uint32_t height);
ENGINE_API void ChooseAviCodec();
/// Writes one frame from a top-down 24-bit image of the recorder's size.
ENGINE_API void AddAviFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel);
ENGINE_API void CaptureAviFrame();
ENGINE_API void SetAviFrameReader(AviFrameReader reader);

/// What the recorder shows of its state.
struct SAviRecorderStatus {
    bool m_Recording = false;
    bool m_CodecChosen = false;
    bool m_HasFrameBuffer = false;
    uint32_t m_FramesPerSecond = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_FrameIndex = 0;
    uint32_t m_FileNumber = 0;
    std::string m_FileName;
};
ENGINE_API SAviRecorderStatus GetAviRecorderStatus();
/// The read-back buffer of the recorder (width x height x 3), null when none.
ENGINE_API uint8_t* GetAviFrameBuffer();

/// The name a recording of `baseName` gets for file number `number`.
ENGINE_API std::string AviFileName(const char* baseName, uint32_t number);

/// The codec parameter file: the codec's information record, the stored
/// compressor values and the codec's state (at most 100000 bytes).
struct SAviCodecParams {
    static constexpr uint32_t MAX_STATE = 100000;
    static constexpr uint32_t HEADER_SIZE = 596;
    uint32_t m_InfoFlags = 0;
    uint32_t m_InfoSize = 0;
    uint32_t m_Version = 0;
    uint32_t m_VersionIcm = 0;
    uint32_t m_Handler = 0;
    uint32_t m_Type = 0;
    char16_t m_Description[128] = {};
    char16_t m_Driver[128] = {};
    char16_t m_Name[16] = {};
    uint32_t m_KeyFrameRate = 0;
    uint32_t m_Quality = 0;
    uint32_t m_Flags = 0;
    uint32_t m_DataRate = 0;
    uint32_t m_FrameNumber = 0;
    uint32_t m_KeyFrameCount = 0;
    uint32_t m_StateSize = 0;
    std::string m_State;
};
/// False (logged) for a missing, short or inconsistent file.
ENGINE_API bool ReadAviCodecParams(const char* path, SAviCodecParams& out);
ENGINE_API bool WriteAviCodecParams(const char* path, const SAviCodecParams& params);
