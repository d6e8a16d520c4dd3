// Build-time program: records the checksum and size of each shipped data
// file and writes them as a C++ table that the engine compiles in. It links
// only the file system library, whose checksum routine the game uses at
// start-up to test the same files.
//
// usage: shipped_file_table <output.cpp> <game folder> <name>...
#include "vfsys/fs/WholeFile.h"

#include <cinttypes>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: shipped_file_table <output.cpp> <game folder> <name>...\n");
        return 2;
    }
    std::string text = "// Written by shipped_file_table at build time; do not edit.\n"
                       "#include \"enginecore/mount/DataAuthentication.h\"\n\n"
                       "#include <cstring>\n\n"
                       "namespace Mount {\nnamespace {\nconst SShippedFile s_Files[] = {\n";
    std::string folder = argv[2];
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    for (int i = 3; i < argc; ++i) {
        const std::string path = folder + argv[i];
        fs::CrcCalcArgs args;
        args.m_Name = path.c_str();
        args.m_ArchiveTail = true;
        if (!fs::calc_file_crc(args)) {
            std::fprintf(stderr, "shipped_file_table: cannot read %s\n", path.c_str());
            return 1;
        }
        char line[512];
        std::snprintf(line, sizeof(line), "    {\"%s\", 0x%08" PRIX32 "u, %" PRIu64 "u},\n", argv[i], args.m_Result,
                      args.m_Length);
        text += line;
    }
    text += "    {nullptr, 0, 0},\n};\n} // namespace\n\n"
            "const SShippedFile* FindShippedFile(const char* name)\n{\n"
            "    for (const SShippedFile* f = s_Files; name != nullptr && f->m_Name != nullptr; ++f)\n"
            "        if (std::strcmp(f->m_Name, name) == 0)\n"
            "            return f;\n"
            "    return nullptr;\n}\n\n} // namespace Mount\n";
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
        std::fprintf(stderr, "shipped_file_table: cannot write %s\n", argv[1]);
        if (out != nullptr)
            std::fclose(out);
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
