// The video-memory report: every texture with its size and properties.
#include "TextureBackEnd.h"
#include "enginecore/render/device/DisplayModes.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/TextTable.h"

#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

#include <algorithm>
#include <cstdio>

namespace {

struct SReportRow {
    std::string m_Name;
    uint32_t m_Bytes = 0;
    int32_t m_Type = 0;
    int32_t m_Refs = 0;
    uint32_t m_Sizes[9] = {};
    uint32_t m_Levels = 0;
    uint32_t m_Flags = 0;
    uint32_t m_AlphaBits = 0;
    std::string m_Format;
    std::string m_Source;
};

std::string Grouped(int64_t v)
{
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    std::string digits;
    do {
        if (digits.size() % 4 == 3)
            digits += ',';
        digits += char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0)
        digits += '-';
    return std::string(digits.rbegin(), digits.rend());
}

class CStringSink : public ITextSink {
public:
    void write(const char* text, uint32_t length) override { m_Text.append(text, length); }
    std::string m_Text;
};

} // namespace

void CTextureManager::DumpVideoMemory(const char* fileName)
{
    SFsFile* file = fileName != nullptr ? fs::open(fileName, EFSMode::WRITE, FFSOpenFlags::NONE) : nullptr;
    if (file == nullptr)
        return;
    std::vector<SReportRow> rows;
    uint64_t exact = 0, rounded = 0;
    for (size_t i = 0; i < Count(); ++i) {
        CTexture* t = GetAt(i);
        if (t == nullptr)
            continue;
        SReportRow r;
        r.m_Name = t->m_Name;
        r.m_Type = int32_t(t->KindBits());
        r.m_Refs = t->GetRefCount();
        const uint32_t sizes[9] = {t->m_UsedWidth,  t->m_UsedHeight, t->m_UsedDepth, t->m_ImageWidth, t->m_ImageHeight,
                                   t->m_ImageDepth, t->m_Width,      t->m_Height,    t->m_Depth};
        std::copy(std::begin(sizes), std::end(sizes), r.m_Sizes);
        uint32_t format = 0;
        uint64_t bytes = 0;
        const SRendererAPIOps* ops = TexOps();
        if (t->m_Device != nullptr && ops != nullptr) {
            auto describe = t->KindBits() == ETextureKind::CUBE     ? ops->RGetTextureCubeLevelDesc
                            : t->KindBits() == ETextureKind::VOLUME ? ops->RGetTexture3DLevelDesc
                                                                    : ops->RGetTexture2DLevelDesc;
            const uint32_t levels = t->GetMipCount();
            for (uint32_t l = 0; describe != nullptr && l < levels; ++l) {
                RLevelDesc d{};
                describe(&d, t->m_Device, l);
                const uint64_t times = t->KindBits() == ETextureKind::CUBE     ? 6
                                       : t->KindBits() == ETextureKind::VOLUME ? d.m_Depth
                                                                               : 1;
                bytes += uint64_t(d.m_ByteSize) * times;
                if (l == 0) {
                    r.m_Levels = d.m_LevelCount;
                    format = d.m_Format;
                }
            }
        }
        r.m_Bytes = uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        exact += bytes;
        rounded += (bytes + 4095) & ~uint64_t(4095);
        r.m_Flags = t->m_CreationFlags;
        r.m_Format = PixelFormatName(format);
        r.m_AlphaBits = TextureFormatRow(format).m_AlphaBits;
        r.m_Source = t->m_Pack != nullptr ? fs::filename_get_name(t->m_Pack->GetPackName().c_str()).c_str() : "<code>";
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const SReportRow& a, const SReportRow& b) {
        if (a.m_Bytes != b.m_Bytes)
            return a.m_Bytes > b.m_Bytes;
        return a.m_Name < b.m_Name;
    });
    TextTable table;
    table.m_HeaderRow = table.AddRow("#", "name", "bytes", "format", "a-bpp", "mips", "u-mips", "type", "refs", "uw",
                                     "uh", "ud", "w", "h", "d", "fw", "fh", "fd", "flags", "source", "ready", nullptr);
    table.AddRow(nullptr);
    table.SetAlignment(1, 0, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, -1);
    table.SetAlignment(2, 3, -1);
    static const char* const types[] = {"2D", "3D", "CM"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const SReportRow& r = rows[i];
        std::string n[16] = {Grouped(int64_t(i + 1)), Grouped(r.m_Bytes), Grouped(r.m_AlphaBits), Grouped(r.m_Levels),
                             Grouped(r.m_Refs)};
        for (int k = 0; k < 9; ++k)
            n[5 + k] = Grouped(r.m_Sizes[k]);
        const std::string flags = TextureFlagsToString(r.m_Flags);
        table.AddRow(n[0].c_str(), r.m_Name.c_str(), n[1].c_str(), r.m_Format.c_str(), n[2].c_str(), n[3].c_str(),
                     n[3].c_str(), r.m_Type >= 0 && r.m_Type <= 2 ? types[r.m_Type] : "???", n[4].c_str(), n[5].c_str(),
                     n[6].c_str(), n[7].c_str(), n[8].c_str(), n[9].c_str(), n[10].c_str(), n[11].c_str(),
                     n[12].c_str(), n[13].c_str(), flags.c_str(), r.m_Source.c_str(), "+", nullptr);
    }
    CStringSink sink;
    table.Print(sink, 40);
    std::string text = std::move(sink.m_Text);
    // An empty report has no slack to speak of rather than a quotient of 0/0.
    const double slack = rounded != 0 ? double(rounded - exact) * 100.0 / double(rounded) : 0.0;
    char summary[160];
    std::snprintf(summary, sizeof(summary), "\nSummary video mem usage: %s (%s expected = %.2f%% slack)\n",
                  Grouped(int64_t(rounded)).c_str(), Grouped(int64_t(exact)).c_str(), slack);
    text += summary;
    fs::write(file, text.data(), text.size());
    fs::close(file);
}
