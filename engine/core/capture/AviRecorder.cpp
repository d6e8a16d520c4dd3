// The AVI recorder: numbered files, the codec choice (stored and reused),
// and one compressed frame per call while a frame buffer exists.
#include "enginecore/capture/AviRecorder.h"

#include "platformcapture/AviFile.h"
#include "platformcapture/VideoCodec.h"
#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr const char* PARAMS_PATH = "out/AVICodecParams.dat";
constexpr uint32_t HANDLER_MSVC = 0x4356534Du; ///< "MSVC"
/// Frame buffers above this are refused (16384 x 16384 x 3 bytes is below it).
constexpr uint64_t MAX_FRAME_BYTES = 1ull << 30;

struct SAviState {
    std::recursive_mutex lock;
    bool recording = false;
    bool codecChosen = false;
    uint32_t fps = 30;
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t frameIndex = 0;
    uint32_t fileNumber = 0;
    std::string baseName;
    std::string fileName;
    SAviCodecParams compressor;
    IVideoCodec* codec = nullptr;
    uint8_t outFormat[44] = {};
    CAviFile* file = nullptr;
    std::vector<uint8_t> frameBuffer;
    bool hasFrameBuffer = false;
    AviFrameReader reader = nullptr;
};

SAviState& avi()
{
    static SAviState s;
    return s;
}

// A failure during start: logged and shown in a blocking message box.
void report(const char* text)
{
    LOG_LINE(Log::ELevel::ERRR, "Game", "%s\n", text);
    std::u16string wide;
    for (const char* p = text; *p; ++p)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    platformwindow::ShowMessageBox(nullptr, u"Error...", wide.c_str(), true);
}

SBitmapInfoHeader input_format(const SAviState& s)
{
    SBitmapInfoHeader in;
    in.m_Width = static_cast<int32_t>(s.width);
    in.m_Height = static_cast<int32_t>(s.height);
    return in;
}

void release_codec(SAviState& s)
{
    delete s.codec;
    s.codec = nullptr;
}

// Opens the codec named by the parameter file and gives it its stored state.
bool read_codec_params(SAviState& s)
{
    SAviCodecParams params;
    if (!ReadAviCodecParams(PARAMS_PATH, params))
        return false;
    s.compressor = params;
    release_codec(s);
    s.codec = OpenVideoCodec(params.m_Type, params.m_Handler);
    if (s.codec && !params.m_State.empty())
        s.codec->SetState(reinterpret_cast<const uint8_t*>(params.m_State.data()),
                          static_cast<uint32_t>(params.m_State.size()));
    return s.codec != nullptr;
}

void write_codec_params(SAviState& s)
{
    if (!s.codec)
        return;
    const SVideoCodecInfo& info = s.codec->GetInfo();
    SAviCodecParams& p = s.compressor;
    p.m_InfoFlags = info.m_Flags;
    p.m_InfoSize = info.m_Size;
    p.m_Version = info.m_Version;
    p.m_VersionIcm = info.m_VersionIcm;
    p.m_Handler = info.m_Handler;
    p.m_Type = info.m_Type;
    std::memcpy(p.m_Description, info.m_Description, sizeof(p.m_Description));
    std::memcpy(p.m_Driver, info.m_Driver, sizeof(p.m_Driver));
    std::memcpy(p.m_Name, info.m_Name, sizeof(p.m_Name));
    uint32_t size = s.codec->GetStateSize();
    if (size > SAviCodecParams::MAX_STATE)
        size = SAviCodecParams::MAX_STATE;
    std::string state(size, '\0');
    if (size)
        s.codec->GetState(reinterpret_cast<uint8_t*>(state.data()), size);
    p.m_State = state;
    p.m_StateSize = size;
    WriteAviCodecParams(PARAMS_PATH, p);
}

void close_file(SAviState& s)
{
    if (s.file) {
        s.file->Close();
        delete s.file;
        s.file = nullptr;
    }
}

void write_frame(SAviState& s)
{
    if (!s.codec || !s.file)
        return;
    std::vector<uint8_t> out;
    bool key = true;
    if (!s.codec->Compress(s.frameBuffer.data(), s.frameBuffer.size(), out, key) || out.empty())
        return;
    if (out.size() > uint64_t(s.width) * s.height * 6)
        return;
    if (s.file->WriteSample(s.frameIndex, out.data(), static_cast<uint32_t>(out.size()), true))
        ++s.frameIndex;
}

void stop_locked(SAviState& s)
{
    if (s.recording) {
        if (s.codec)
            s.codec->End();
        close_file(s);
        release_codec(s);
        s.frameBuffer.clear();
        s.frameBuffer.shrink_to_fit();
        s.hasFrameBuffer = false;
        s.recording = false;
    }
    s.frameIndex = 0;
}

void initialize_locked(SAviState& s, const char* baseName, float framesPerSecond, bool chooseCodec)
{
    // A rate below one frame per second (or not a number) records at one.
    const uint32_t rate =
        framesPerSecond >= 1.0f && framesPerSecond < 100000.0f ? static_cast<uint32_t>(framesPerSecond) : 1u;
    if (s.recording && rate == s.fps)
        return;
    if (s.recording)
        stop_locked(s);

    s.recording = true;
    _CLogLabel("CLOG", __FILE__, __LINE__, "[InitializeAviRecorder] %ix%i %.2fHz\n", static_cast<int>(s.width),
               static_cast<int>(s.height), static_cast<double>(framesPerSecond));
    s.frameIndex = 0;
    s.fps = rate;
    s.baseName = baseName ? std::string(baseName).substr(0, 260) : std::string();

    const char* base = s.baseName.empty() ? "avirec" : s.baseName.c_str();
    std::error_code ec;
    do {
        s.fileName = AviFileName(base, s.fileNumber++);
    } while (std::filesystem::exists(s.fileName, ec));

    s.file = new CAviFile();
    if (!s.file->Create(s.fileName.c_str())) {
        delete s.file;
        s.file = nullptr;
        report("[Start] Cant create .avi file");
        return;
    }
    const SBitmapInfoHeader in = input_format(s);
    s.compressor = SAviCodecParams();

    if (chooseCodec || !s.codecChosen) {
        read_codec_params(s);
        IVideoCodec* chosen = ChooseVideoCodec(in, "Select video codec");
        s.codecChosen = true;
        if (!chosen) {
            // Cancelling the choice ends this recording only.
            LOG_LINE(Log::ELevel::INFO, "Game", "Video codec choice cancelled: no recording\n");
            close_file(s);
            std::filesystem::remove(s.fileName, ec);
            release_codec(s);
            s.recording = false;
            return;
        }
        release_codec(s);
        s.codec = chosen;
        write_codec_params(s);
    }
    else if (!read_codec_params(s)) {
        release_codec(s);
        s.codec = LocateVideoCodec(VIDEO_CODEC_TYPE, in);
        s.compressor.m_KeyFrameRate = 1;
        if (!s.codec || !s.codec->GetFormat(in, s.outFormat))
            report("[Start] ICCompressGetFormat failed!");
        write_codec_params(s);
    }
    if (!s.codec || !s.codec->GetFormat(in, s.outFormat)) {
        report("[Start] ICCompressGetFormat failed!");
        return;
    }
    if (!s.codec->Query(in)) {
        report("[Start] ICCompressQuery failed!");
        return;
    }
    SAviStreamInfo info;
    info.m_Handler = HANDLER_MSVC;
    info.m_Scale = 1;
    info.m_Rate = s.fps;
    info.m_Quality = 10000;
    info.m_Frame[2] = static_cast<int16_t>(s.width - 1);
    info.m_Frame[3] = static_cast<int16_t>(s.height - 1);
    info.m_Name = "VantorEngine";
    if (!s.file->CreateStream(info)) {
        report("[Start] Cant create AVI file stream!");
        return;
    }
    if (!s.file->SetFormat(s.outFormat, sizeof(s.outFormat))) {
        report("[Start] Cant set AVI fromat");
        return;
    }
    if (!s.codec->Begin(in, s.compressor.m_Quality, s.compressor.m_KeyFrameRate)) {
        report("[Start] Cant initialize compressor!");
        return;
    }
    const uint64_t bytes = uint64_t(s.width) * s.height * 3;
    if (bytes == 0 || bytes > MAX_FRAME_BYTES) {
        report("[Start] Cant initialize compressor!");
        return;
    }
    s.frameBuffer.assign(static_cast<size_t>(bytes), 0);
    s.hasFrameBuffer = true;
}

} // namespace

std::string AviFileName(const char* baseName, uint32_t number)
{
    const std::string base = baseName ? baseName : "";
    const size_t dot = base.find('.');
    char digits[16];
    std::snprintf(digits, sizeof(digits), "_%u", number);
    if (dot != std::string::npos)
        return base.substr(0, dot) + digits + base.substr(dot);
    return base + digits + ".avi";
}

void InitializeAviRecorder(const char* baseName, float framesPerSecond, bool chooseCodec)
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    initialize_locked(s, baseName, framesPerSecond, chooseCodec);
}

void StopAviRecorder()
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    stop_locked(s);
}

void ResizeAviRecorder(uint32_t width, uint32_t height)
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    const bool changed = width != s.width || height != s.height;
    s.width = width;
    s.height = height;
    if (!s.recording || !changed)
        return;
    const std::string base = s.baseName.empty() ? std::string("avirec") : s.baseName;
    const float rate = static_cast<float>(s.fps);
    stop_locked(s);
    initialize_locked(s, base.c_str(), rate, false);
}

void ChooseAviCodec()
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    const SBitmapInfoHeader in = input_format(s);
    s.compressor = SAviCodecParams();
    IVideoCodec* previous = s.codec;
    s.codec = nullptr;
    read_codec_params(s);
    IVideoCodec* chosen = ChooseVideoCodec(in, "select compressor");
    if (chosen) {
        release_codec(s);
        s.codec = chosen;
        write_codec_params(s);
    }
    // A recording in progress keeps compressing with its own codec.
    release_codec(s);
    s.codec = previous;
}

void AddAviFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (!s.hasFrameBuffer)
        return;
    if (!pixels || width != s.width || height != s.height || bitsPerPixel != 24) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "AVI dimensions or format mismatch\n");
        return;
    }
    const size_t row = size_t(width) * 3;
    for (uint32_t r = 0; r < height; ++r)
        std::memcpy(&s.frameBuffer[(height - 1 - r) * row], pixels + r * row, row);
    write_frame(s);
}

void CaptureAviFrame()
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (!s.hasFrameBuffer || !s.reader)
        return;
    if (!s.reader(s.frameBuffer.data(), s.width, s.height))
        return;
    const size_t row = size_t(s.width) * 3;
    std::vector<uint8_t> temp(row);
    for (uint32_t i = 0; i < s.height / 2; ++i) {
        uint8_t* a = &s.frameBuffer[i * row];
        uint8_t* b = &s.frameBuffer[(s.height - 1 - i) * row];
        std::memcpy(temp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, temp.data(), row);
    }
    write_frame(s);
}

void SetAviFrameReader(AviFrameReader reader)
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.reader = reader;
}

SAviRecorderStatus GetAviRecorderStatus()
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    SAviRecorderStatus st;
    st.m_Recording = s.recording;
    st.m_CodecChosen = s.codecChosen;
    st.m_HasFrameBuffer = s.hasFrameBuffer;
    st.m_FramesPerSecond = s.fps;
    st.m_Width = s.width;
    st.m_Height = s.height;
    st.m_FrameIndex = s.frameIndex;
    st.m_FileNumber = s.fileNumber;
    st.m_FileName = s.fileName;
    return st;
}

uint8_t* GetAviFrameBuffer()
{
    SAviState& s = avi();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    return s.hasFrameBuffer ? s.frameBuffer.data() : nullptr;
}
