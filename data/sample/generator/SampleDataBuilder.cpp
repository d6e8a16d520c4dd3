// Writes the binary files of the sample data under the folder given as the
// only argument (data/sample): the engine pack, the common-meshes pack of the
// game and its zip packs. Every run writes the same bytes.
#include "StoredZip.h"

#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
/// A resource pack without resources (its header and type table only).
bool WriteEmptyPack(const std::string& path)
{
    CResourceDataPackBuilder* builder = CreateDataPackBuilder();
    builder->Create(path.c_str(), nullptr, nullptr, FRDPBuilder::WRITE_EMPTY, 0);
    const int32_t result = builder->Write();
    builder->Release();
    if (result != 0)
        std::fprintf(stderr, "sampledata_builder: cannot write %s (%d)\n", path.c_str(), int(result));
    return result == 0;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "sampledata_builder: cannot write %s\n", path.c_str());
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampledata_builder <data/sample folder>\n");
        return 2;
    }
    std::string root = std::filesystem::absolute(argv[1]).lexically_normal().string();
    if (root.back() != '/')
        root += '/';
    std::filesystem::create_directories(root + "Engine/Data");
    std::filesystem::create_directories(root + "Sample/Data");
    if (!fs::init(root.c_str(), FFSAddSourceFlags::RECURSIVE, "out/cache", false, false, nullptr)) {
        std::fprintf(stderr, "sampledata_builder: cannot start the file system on %s\n", root.c_str());
        return 1;
    }
    bool ok = WriteEmptyPack(root + "Engine/Data/engine_pc.rpack");
    ok = WriteEmptyPack(root + "Sample/Data/common_meshes_PC.rpack") && ok;
    fs::shutdown();

    const std::string game = root + "Sample/";
    for (int n = 0; n < 4; ++n) {
        const std::string name = "Data" + std::to_string(n) + ".pak";
        ok =
            WriteFile(game + name,
                      sampledata::MakeStoredZip({{"sample/pack" + std::to_string(n) + ".txt",
                                                  "Numbered pack " + std::to_string(n) + " of the sample game.\n"}})) &&
            ok;
    }
    ok = WriteFile(game + "DataEn.pak",
                   sampledata::MakeStoredZip({{"text/en/sample.txt", "English texts of the sample game.\n"}})) &&
         ok;
    ok = WriteFile(game + "SpeechEn.pak",
                   sampledata::MakeStoredZip({{"speech/en/sample.txt", "English speech of the sample game.\n"}})) &&
         ok;
    return ok ? 0 : 1;
}
