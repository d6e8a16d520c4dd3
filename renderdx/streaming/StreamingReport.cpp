// The streaming report (command 4) and the streaming dump (after command 9).
#include "device/DeviceInfo.h"
#include "resources/Textures.h"
#include "streaming/ReportTable.h"
#include "streaming/TextureStreaming.h"

#include "vfsys/Crash.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/FileDbgOutput.h"
#include "vfsys/fs/Open.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rdx {

namespace {

std::string Grouped(int64_t value)
{
    char text[32];
    FormatThousands(value, text);
    return text;
}

void WriteText(fs::ifile& file, const std::string& text) { file.write(text.data(), text.size()); }

void WriteReport(fs::ifile& file)
{
    STextureStreamer& s = Streamer();
    WriteText(file, "Streaming textures info:\n");
    ReportTable report;
    report.AddRow(
        {"#", "name", "needed", "loaded", "available", "width", "height", "size", "format", "distance", "mips"});
    report.SetHeaderToLastRow();
    report.SetAlign(ReportTable::RIGHT, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    report.AddRule();
    uint32_t bucketCount[16] = {};
    uint64_t bucketBytes[16] = {};
    uint64_t wasted = 0;
    int64_t number = 0;
    for (RStreamEntry* entry : s.m_Registry) {
        const int32_t loaded = entry->m_Loaded;
        if (loaded <= 0 || entry->m_Deleted)
            continue;
        const RTexture* texture = entry->m_Texture;
        const SMipTable mips{static_cast<const uint8_t*>(texture->m_MipTable)};
        const RTexture* current = texture->m_Streamed != nullptr ? texture->m_Streamed : texture;
        const uint32_t levels = mips.LevelCount();
        const uint64_t size =
            uint32_t(loaded) <= levels ? uint64_t(mips.DataSize()) - mips.Offset(levels - uint32_t(loaded)) : 0;
        char distance[32];
        std::snprintf(distance, sizeof(distance), "%6.1fm", double(PriorityDistance(*entry)) * 0.01);
        report.AddRow({Grouped(number++), entry->m_Pack->GetPhysicalResourceParentName(entry->m_Header),
                       Grouped(entry->m_Wanted.load(std::memory_order_relaxed)), Grouped(current->m_Levels),
                       Grouped(mips.Streamable()), Grouped(current->m_Width), Grouped(current->m_Height),
                       Grouped(int64_t(size)), "", distance, "-"});
        if (loaded < 16) {
            ++bucketCount[loaded];
            bucketBytes[loaded] += size;
        }
        wasted += size;
    }
    report.Write(file);
    WriteText(file, "\n");
    char line[128];
    for (int32_t bucket = 0; bucket < 16; ++bucket) {
        if (bucketCount[bucket] == 0)
            continue;
        std::snprintf(line, sizeof(line), "#mips %2d | %5s | %11s bytes\n", bucket,
                      Grouped(bucketCount[bucket]).c_str(), Grouped(int64_t(bucketBytes[bucket])).c_str());
        WriteText(file, line);
    }
    std::snprintf(line, sizeof(line), "\npotentially_wasted_bytes_by_no_mip_info = %s\n\n",
                  Grouped(int64_t(wasted)).c_str());
    WriteText(file, line);
}

/// A pointer as the dump shows it: "0x" and 16 hexadecimal digits.
std::string Address(const void* pointer)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
    return text;
}

} // namespace

void WriteStreamingReport(const char* path)
{
    if (path != nullptr && path[0] != '\0') {
        fs::file file;
        if (!file.open(path, EFSMode::WRITE, FFSOpenFlags::CREATE))
            return;
        WriteReport(file);
        file.close();
        return;
    }
    fs::file_dbgoutput output("Streaming");
    WriteReport(output);
}

void WriteStreamingDump()
{
    GenerateDump(0, nullptr);
    if (!fs::does_dir_exist("out"))
        fs::mkdir("out");
    fs::file file;
    if (!file.open("out/streamingInfo.txt", EFSMode::WRITE, FFSOpenFlags::CREATE))
        return;
    STextureStreamer& s = Streamer();
    WriteText(file, "TextureStreamingrenderdx : " + Address(&s) +
                        "\n\nName - this, TexPtr, HeaderPtr, ResMipsDescPtr, StrTexPtr "
                        "Streaming:StreaDone:ShouldStream:Deleted TBS, Res, Container \n\n");
    for (RStreamEntry* entry : s.m_Registry) {
        const RTexture* texture = entry->m_Texture;
        const void* firstLevel = nullptr;
        const RTexture* copy = nullptr;
        const char* name = "";
        const void* table = nullptr;
        if (!entry->m_Deleted) {
            // A released texture's record is gone; only the entry is shown.
            table = texture->m_MipTable;
            if (table != nullptr)
                std::memcpy(&firstLevel, static_cast<const uint8_t*>(table) + 23, sizeof(firstLevel));
            copy = texture->m_Streamed;
            name = texture->m_Name.c_str();
        }
        std::string line =
            std::string(name) + " - " + Address(entry) + ",\t t: " + Address(texture) + ", h: " + Address(table) +
            ", m: " + Address(firstLevel) + " strm: " + Address(copy) + " " + (entry->m_Streaming ? "S" : " ") + ":" +
            (entry->m_Done.load(std::memory_order_relaxed) ? "D" : " ") + ":" + (entry->m_ShouldStream ? "H" : " ") +
            ":" + (entry->m_Deleted ? "D" : " ") + " TBS: " + Address(entry->m_Pending) +
            ", res: " + Address(entry->m_Header) + ", con: " + Address(entry->m_Pack) + "\n";
        WriteText(file, line);
    }
    file.close();
}

} // namespace rdx
