// Reading the "Buffers" declarations of the post-process configuration.
#include "enginecore/render/postprocess/PPBufferContainer.h"

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/textures/TextureManager.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr uint32_t DATA_ARGS = 0x200;
constexpr uint32_t DATA_STRUCT = 0x100;
constexpr uint32_t STRUCT_FORMAT = 255;
constexpr uint32_t MEMORY_CATEGORY = 63;
constexpr uint32_t TYPED_UAV_SUPPORT = 0x40;

std::string Lower(const char* text)
{
    std::string s = text != nullptr ? text : "";
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

/// Splits at blanks (runs skipped).
template <class F>
void ForEachWord(const char* text, F body)
{
    const char* p = text != nullptr ? text : "";
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (p > start)
            body(std::string(start, p));
    }
}

/// Reads the arguments of one buffer statement in the order of its columns.
struct SStatementReader {
    parser::param_iterator m_Param;
    SStatementReader(parser::call_iterator& it) : m_Param(it, 0) {}
    ksl::string String()
    {
        ksl::string s = m_Param.get_string();
        m_Param.next_param();
        return s;
    }
    int32_t Int()
    {
        const int32_t v = m_Param.get_int();
        m_Param.next_param();
        return v;
    }
};

} // namespace

CPPBufferContainer::CPPBufferContainer() = default;

CPPBufferContainer::~CPPBufferContainer()
{
    ReleaseAll();
    // Data buffers are made when declared, so they go with the container.
    for (int32_t i = 0; i < m_NumDataBuffers; ++i)
        if (m_DataBuffers[i].m_Buffer != nullptr && g_RendererAPI != nullptr && RApi()->RReleaseShaderBuffer != nullptr)
            RApi()->RReleaseShaderBuffer(&m_DataBuffers[i].m_Buffer);
}

uint32_t CPPBufferContainer::ParseBufferFlags(const char* text)
{
    static const struct {
        const char* m_Word;
        uint32_t m_Flag;
    } WORDS[] = {{"ds", FPPBuffer::BUFFER_DEPTH_STENCIL},    {"fsaa", FPPBuffer::BUFFER_FSAA},
                 {"temp", FPPBuffer::BUFFER_TEMP},           {"rt", FPPBuffer::BUFFER_RENDER_TARGET},
                 {"ua", FPPBuffer::BUFFER_UNORDERED_ACCESS}, {"esram", FPPBuffer::BUFFER_ESRAM},
                 {"mipmaps", FPPBuffer::BUFFER_MIPMAPS}};
    const std::string lower = Lower(text);
    uint32_t flags = 0;
    for (const auto& w : WORDS)
        if (lower.find(w.m_Word) != std::string::npos)
            flags |= w.m_Flag;
    return flags;
}

uint32_t CPPBufferContainer::FormatFromBits(uint32_t colourBits, uint32_t alphaBits)
{
    if (colourBits > 64)
        return 33;
    if (colourBits > 32)
        return 30;
    if (colourBits > 16)
        return alphaBits != 0 ? 2 : 0;
    return alphaBits != 0 ? 11 : 8;
}

void CPPBufferContainer::ResolveBufferSize(const SPPBuffer& buffer, uint32_t screenWidth, uint32_t screenHeight,
                                           uint32_t maxSize, uint32_t* width, uint32_t* height)
{
    int64_t w = buffer.m_WidthDivisor != 0 ? int64_t(screenWidth / buffer.m_WidthDivisor) : int64_t(buffer.m_Width);
    int64_t h = buffer.m_HeightDivisor != 0 ? int64_t(screenHeight / buffer.m_HeightDivisor) : int64_t(buffer.m_Height);
    // A divisor larger than the screen, or a negative fixed size, must not
    // reach the device as an empty or huge texture.
    const int64_t limit = maxSize != 0 ? int64_t(maxSize) : INT64_MAX;
    *width = uint32_t(std::clamp<int64_t>(w, 1, limit));
    *height = uint32_t(std::clamp<int64_t>(h, 1, limit));
}

bool CPPBufferContainer::ParseBufferScript(parser::call_iterator& it)
{
    const char* statement = it.m_Current->m_FuncName.c_str();
    struct SShape {
        const char* m_Statement;
        bool m_FixedWidth, m_FixedHeight, m_ScreenBoth, m_Bits, m_Format, m_ScreenFormatFlag;
    };
    // Width/height columns: fixed = given pixels; screen = a divisor;
    // m_ScreenBoth reads one divisor for both.
    static const SShape SHAPES[] = {
        {"Buffer", true, true, false, true, false, false},
        {"BufferScreen", false, false, true, false, false, true},
        {"BufferScreenX", true, false, false, false, false, true},
        {"BufferScreenY", false, true, false, false, false, true},
        {"BufferScreenBPP", false, false, true, true, false, false},
        {"BufferScreenXBPP", true, false, false, true, false, false},
        {"BufferScreenYBPP", false, true, false, true, false, false},
        {"BufferFormat", true, true, false, false, true, false},
        {"BufferScreenFormat", false, false, true, false, true, false},
        {"BufferScreenXFormat", true, false, false, false, true, false},
        {"BufferScreenYFormat", false, true, false, false, true, false},
        {"BufferScreenXYFormat", false, false, false, false, true, false},
    };
    for (const SShape& shape : SHAPES) {
        if (strcasecmp(statement, shape.m_Statement) != 0)
            continue;
        SStatementReader r(it);
        const ksl::string name = r.String();
        int32_t width = 0, height = 0, widthDivisor = 0, heightDivisor = 0, colour = 0, alpha = 0;
        if (shape.m_ScreenBoth) {
            widthDivisor = heightDivisor = r.Int();
        }
        else {
            (shape.m_FixedWidth ? width : widthDivisor) = r.Int();
            (shape.m_FixedHeight ? height : heightDivisor) = r.Int();
        }
        if (shape.m_Bits) {
            colour = r.Int();
            alpha = r.Int();
        }
        uint32_t format = 0xFFFF;
        if (shape.m_Format)
            format = ParseFormatName(r.String().c_str());
        const ksl::string flagsText = r.String();
        if (flagsText.size() > MAX_TEXT) {
            LOG_LINE(Log::ELevel::WARN, "Ppfx", "%s('%s'): flags text longer than %u characters, ignored\n",
                     shape.m_Statement, name.c_str(), MAX_TEXT);
            return true;
        }
        uint32_t flags = ParseBufferFlags(flagsText.c_str());
        if (shape.m_ScreenFormatFlag)
            flags |= FPPBuffer::BUFFER_SCREEN_FORMAT;
        AddBuffer(name.c_str(), width, height, widthDivisor, heightDivisor, colour, alpha, flags, format);
        return true;
    }
    if (strcasecmp(statement, "RenderTargetsView") == 0) {
        SStatementReader r(it);
        const ksl::string name = r.String();
        AddRenderTargetView(name.c_str(), r.String().c_str());
        return true;
    }
    if (strcasecmp(statement, "Alias") == 0) {
        SStatementReader r(it);
        const ksl::string name = r.String();
        AddAlias(name.c_str(), r.String().c_str());
        return true;
    }
    if (strcasecmp(statement, "DataBuffer") == 0) {
        parser::param_iterator p(it, 0);
        const ksl::string name = p.get_string();
        p.next_param();
        parser::param_iterator second = p;
        p.next_param();
        const int32_t count = p.get_int();
        p.next_param();
        const ksl::string flagsText = p.get_string();
        if (flagsText.size() > MAX_TEXT) {
            LOG_LINE(Log::ELevel::WARN, "Ppfx", "DataBuffer('%s'): flags text longer than %u characters, ignored\n",
                     name.c_str(), MAX_TEXT);
            return true;
        }
        const std::string lower = Lower(flagsText.c_str());
        uint32_t dataFlags = 0;
        if (lower.find("args") != std::string::npos)
            dataFlags |= DATA_ARGS;
        if (lower.find("struct") != std::string::npos)
            dataFlags |= DATA_STRUCT;
        uint32_t format = STRUCT_FORMAT;
        uint32_t stride = 0;
        if ((dataFlags & DATA_STRUCT) != 0) {
            stride = uint32_t(second.get_int());
        }
        else {
            format = ParseFormatName(second.get_string().c_str());
            uint32_t support = 0, deviceFormat = 0, targetFormat = 0;
            if (g_RendererAPI != nullptr && RApi()->RGetFormatSupport != nullptr)
                RApi()->RGetFormatSupport(format, 0, &support, &deviceFormat, &targetFormat);
            if ((support & TYPED_UAV_SUPPORT) == 0) {
                LOG_LINE(Log::ELevel::WARN, "Ppfx",
                         "CPPBufferContainer::ParseBufferScript - DataBuffer (%s) UAV format not supported",
                         name.c_str());
                return true;
            }
        }
        AddDataBuffer(name.c_str(), format, stride, uint32_t(std::max(count, 0)), dataFlags);
        return true;
    }
    return false;
}

void CPPBufferContainer::AddBuffer(const char* name, int32_t width, int32_t height, int32_t widthDivisor,
                                   int32_t heightDivisor, int32_t colourBits, int32_t alphaBits, uint32_t flags,
                                   uint32_t format)
{
    if (m_NumBuffers >= MAX_BUFFERS) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "Buffers limit reached: %d\n", m_NumBuffers);
        return;
    }
    if (FindBufferIndex(name) >= 0) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "Buffer '%s' already declared!\n", name);
        return;
    }
    SPPBuffer& b = m_Buffers[m_NumBuffers];
    b = SPPBuffer{};
    b.m_Name = name;
    b.m_Format = format;
    b.m_Width = int16_t(width);
    b.m_Height = int16_t(height);
    b.m_WidthDivisor = uint16_t(widthDivisor);
    b.m_HeightDivisor = uint16_t(heightDivisor);
    b.m_ColourBits = uint8_t(colourBits);
    b.m_AlphaBits = uint8_t(alphaBits);
    if ((flags & FPPBuffer::BUFFER_FSAA) != 0)
        b.m_Flags |= FPPBufferRecord::FSAA;
    if ((flags & FPPBuffer::BUFFER_DEPTH_STENCIL) != 0)
        b.m_Flags |= FPPBufferRecord::DEPTH_STENCIL;
    if ((flags & FPPBuffer::BUFFER_SCREEN_FORMAT) != 0)
        b.m_Flags |= FPPBufferRecord::SCREEN_FORMAT;
    if ((flags & FPPBuffer::BUFFER_TEMP) != 0)
        b.m_Flags |= FPPBufferRecord::TEMP;
    if ((flags & FPPBuffer::BUFFER_RENDER_TARGET) != 0)
        b.m_Flags |= FPPBufferRecord::RENDER_TARGET;
    if ((flags & FPPBuffer::BUFFER_UNORDERED_ACCESS) != 0)
        b.m_Flags |= FPPBufferRecord::UNORDERED_ACCESS;
    if ((flags & FPPBuffer::BUFFER_ESRAM) != 0)
        b.m_Flags2 |= FPPBufferRecord::ESRAM;
    if ((flags & FPPBuffer::BUFFER_MIPMAPS) != 0)
        b.m_Flags2 |= FPPBufferRecord::MIPMAPS;
    ++m_NumBuffers;
}

void CPPBufferContainer::AddAlias(const char* name, const char* list)
{
    SPPBuffer* previous = FindBuffer(name);
    if (previous == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "Aliased buffer '%s' not found!\n", name != nullptr ? name : "");
        return;
    }
    bool tooLong = false;
    ForEachWord(list, [&](const std::string& word) { tooLong = tooLong || word.size() > MAX_TEXT; });
    if (tooLong) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "Alias('%s'): a listed name is longer than %u characters, ignored\n", name,
                 MAX_TEXT);
        return;
    }
    int32_t chained = 0;
    ForEachWord(list, [&](const std::string& word) {
        SPPBuffer* buffer = FindBuffer(word.c_str());
        if (buffer != nullptr) {
            buffer->m_AliasOf = previous;
            buffer->m_AliasChained = chained;
        }
        previous = buffer;
        chained = 1;
    });
}

void CPPBufferContainer::AddRenderTargetView(const char* name, const char* targets)
{
    SPPRenderTargetView view;
    view.m_Name = name != nullptr ? name : "";
    uint32_t count = 0;
    uint32_t options = 0;
    bool tooMany = false;
    ForEachWord(targets, [&](const std::string& token) {
        const char* p = token.c_str();
        uint32_t flags = 0;
        if (StartsWithNoCase(p, "z:")) {
            flags |= FPPTarget::DEPTH;
            p += 2;
        }
        if (StartsWithNoCase(p, "o:")) {
            flags |= FPPTarget::OTHER;
            p += 2;
        }
        if (StartsWithNoCase(p, "f:")) {
            p += 2;
            if (StartsWithNoCase(p, "msaa_aliasing")) {
                options |= FPPTarget::MSAA_ALIASING;
                p += 13;
            }
            if (StartsWithNoCase(p, "srgb"))
                options |= FPPTarget::SRGB;
            return;
        }
        if ((flags & FPPTarget::OTHER) != 0) {
            LOG_LINE(Log::ELevel::WARN, "Ppfx", "RenderTargetView flag \"o:\" is skiped on this platform.\n");
            return;
        }
        SPPBuffer* buffer = FindBuffer(p);
        if (buffer == nullptr && strcasecmp(p, "backbuffer") != 0) {
            LOG_LINE(Log::ELevel::WARN, "Ppfx", "MRT buffer '%s' uses unknown buffer '%s'!\n", view.m_Name.c_str(), p);
            return;
        }
        if (count >= SPPRenderTargetView::MAX_TARGETS) {
            tooMany = true;
            return;
        }
        if (buffer != nullptr) {
            view.m_Targets[count] = buffer;
            view.m_TargetFlags[count] = flags;
        }
        else {
            view.m_TargetFlags[count] = flags | FPPTarget::BACK_BUFFER;
        }
        ++count;
    });
    if (tooMany) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "RenderTargetsView('%s'): more than %u targets, ignored\n",
                 view.m_Name.c_str(), SPPRenderTargetView::MAX_TARGETS);
        return;
    }
    // Only a set that is kept marks its buffers as bound in one.
    for (uint32_t i = 0; i < count; ++i)
        if (view.m_Targets[i] != nullptr)
            view.m_Targets[i]->m_Flags |= FPPBufferRecord::IN_TARGET_SET;
    view.m_Count = count | options;
    m_RenderTargetViews.push_back(view);
}

void CPPBufferContainer::AddDataBuffer(const char* name, uint32_t format, uint32_t stride, uint32_t count,
                                       uint32_t dataFlags)
{
    if (m_NumDataBuffers >= MAX_DATA_BUFFERS) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "RW Buffers limit reached: %d\n", m_NumDataBuffers);
        return;
    }
    if (FindDataBuffer(name) >= 0) {
        LOG_LINE(Log::ELevel::WARN, "Ppfx", "RW Buffer '%s' already declared!\n", name);
        return;
    }
    SPPDataBuffer& d = m_DataBuffers[m_NumDataBuffers];
    d = SPPDataBuffer{};
    d.m_Name = name;
    uint32_t deviceFlags = 0x88;
    if ((dataFlags & DATA_STRUCT) != 0)
        deviceFlags |= 0x1000;
    if ((dataFlags & DATA_ARGS) != 0)
        deviceFlags |= 0x2000;
    if (g_RendererAPI != nullptr && RApi()->RCreateShaderBuffer != nullptr)
        d.m_Buffer = RApi()->RCreateShaderBuffer(format == STRUCT_FORMAT ? stride : format, count, 0, deviceFlags, 0,
                                                 nullptr, MEMORY_CATEGORY, name);
    d.m_Count = count;
    ++m_NumDataBuffers;
}

int32_t CPPBufferContainer::FindBufferIndex(const char* name) const
{
    if (name != nullptr)
        for (int32_t i = 0; i < m_NumBuffers; ++i)
            if (strcasecmp(m_Buffers[i].m_Name.c_str(), name) == 0)
                return i;
    return -1;
}

SPPBuffer* CPPBufferContainer::FindBuffer(const char* name)
{
    const int32_t i = FindBufferIndex(name);
    return i >= 0 ? &m_Buffers[i] : nullptr;
}

int32_t CPPBufferContainer::FindRenderTargetView(const char* name) const
{
    if (name != nullptr)
        for (uint32_t i = 0; i < m_RenderTargetViews.size(); ++i)
            if (strcasecmp(m_RenderTargetViews[i].m_Name.c_str(), name) == 0)
                return int32_t(i);
    return -1;
}

int32_t CPPBufferContainer::FindDataBuffer(const char* name) const
{
    if (name != nullptr)
        for (int32_t i = 0; i < m_NumDataBuffers; ++i)
            if (strcasecmp(m_DataBuffers[i].m_Name.c_str(), name) == 0)
                return i;
    return -1;
}

void CPPBufferContainer::ReleaseAll()
{
    for (int32_t i = 0; i < m_NumBuffers; ++i) {
        if (m_Buffers[i].m_Texture != nullptr)
            CTextureManager::Get().Release(m_Buffers[i].m_Texture);
        m_Buffers[i].m_Texture = nullptr;
    }
    m_NumBuffers = 0;
    for (SPPRenderTargetView& view : m_RenderTargetViews)
        if (view.m_Set != nullptr && g_RendererAPI != nullptr)
            RApi()->RReleaseRenderTarget(&view.m_Set);
    m_RenderTargetViews.clear();
}
