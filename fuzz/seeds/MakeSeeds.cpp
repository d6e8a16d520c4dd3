// Writes the seed corpus of every fuzz target with the project's own
// writers (zip writer, gzip memory file, chunk writer, hash container, text
// table, listing cache, class writer, expression trees) and a few scripts
// written here. Run by "scripts/fuzz.sh seeds"; the output is committed
// under fuzz/corpus/<target>/.
#include "FuzzSupport.h"

#include "ExprTestUtil.h"
#include "ExternTable.h"
#include "ReflectionFields.h"

#include "enginecore/expr/Node.h"
#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/kernel/StringHash.h"
#include "vfsys/fs/Chunk.h"
#include "vfsys/fs/FileHashMultiContainer.h"
#include "vfsys/fs/ListingCache.h"
#include "vfsys/fs/MemFile.h"
#include "vfsys/fs/MiniZ.h"
#include "vfsys/fs/VectorFile.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
std::filesystem::path g_Out;

void Seed(const char* target, const char* name, const void* data, size_t size)
{
    const std::filesystem::path folder = g_Out / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}
void Seed(const char* target, const char* name, const std::string& text)
{
    Seed(target, name, text.data(), text.size());
}

// Some targets pick a mode by the input's length being odd: a text seed is
// padded with a line break to the length its mode needs.
void SeedText(const char* target, const char* name, std::string text, bool odd)
{
    if ((text.size() % 2 == 1) != odd)
        text += '\n';
    Seed(target, name, text);
}

Bytes ReadRootFile(const char* name)
{
    std::ifstream in(fuzz::Root().Root() + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Pattern(size_t size, uint32_t seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = "abcdefgh \n01"[(seed >> 16) % 12];
    }
    return s;
}

void ZipSeeds()
{
    struct SEntry {
        const char* m_Name;
        std::string m_Data;
    };
    const std::vector<std::vector<SEntry>> packs = {
        {{"readme.txt", "one entry"}},
        {{"data/a.txt", "from a"}, {"data/sub/b.txt", Pattern(3000, 1)}, {"top.bin", std::string(40, 'z')}},
    };
    int index = 0;
    for (auto entries : packs) {
        // A pack of odd length is mounted from memory: each pack is written
        // once of each parity by growing its last entry a little.
        for (int odd = 0; odd < 2; ++odd) {
            for (int grow = 0; grow < 64; ++grow) {
                {
                    MiniZ::Archive zip("pack.zip");
                    for (const SEntry& e : entries)
                        zip.AddData(e.m_Name, e.m_Data.data(), uint32_t(e.m_Data.size()));
                }
                const Bytes bytes = ReadRootFile("pack.zip");
                if (int(bytes.size() % 2) == odd) {
                    const std::string name = "pack" + std::to_string(index) + (odd ? "_memory" : "_disk");
                    Seed("zip_pack", name.c_str(), bytes.data(), bytes.size());
                    break;
                }
                entries.back().m_Data += 'q';
            }
        }
        ++index;
    }
}

void GzipSeeds()
{
    const std::string texts[] = {"", "a short text\n", Pattern(20000, 2)};
    int index = 0;
    for (const std::string& text : texts) {
        std::vector<uint8_t> block(text.size() + 1024);
        fs::memfile file;
        file.open_from_memory(EFSMode::WRITE, block.data(), block.size(), true);
        file.write(text.data(), text.size());
        file.finish();
        const uint64_t length = file.length_zipped();
        Seed("gzip_memory", ("text" + std::to_string(index++)).c_str(), block.data(), size_t(length));
    }
}

void ServerArchiveSeeds()
{
    const std::string texts[] = {"level data", Pattern(5000, 4)};
    int index = 0;
    for (const std::string& text : texts) {
        uLongf packedSize = compressBound(uLong(text.size()));
        Bytes packed(packedSize + 4);
        compress(packed.data() + 4, &packedSize, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
        packed.resize(packedSize + 4);
        const uint32_t length = uint32_t(text.size());
        std::memcpy(packed.data(), &length, 4);
        Seed("server_archive", ("entry" + std::to_string(index++)).c_str(), packed.data(), packed.size());
    }
}

void ListingSeeds()
{
    SFsListingRecord record;
    auto add = [&record](const char* name, uint32_t attributes) {
        SFsListingEntry e;
        e.m_Name = name;
        e.m_Attributes = attributes;
        record.m_Entries.push_back(e);
    };
    // The folder: its first result again, the results, the closing entry;
    // then its subfolder in the same form.
    add("a.txt", EFSFileAttributes::NORMAL);
    add("a.txt", EFSFileAttributes::NORMAL);
    add("sub", EFSFileAttributes::DIRECTORY);
    add("", 0);
    add("b.txt", EFSFileAttributes::READONLY);
    add("b.txt", EFSFileAttributes::READONLY);
    add("", 0);
    ksl::vector<uint8_t> out;
    fs::serialize_listing(record, "c:/data/packs", out);
    Seed("listing_file", "folders", out.data(), out.size());
    Seed("listing_file", "empty", "");
}

void ChunkSeeds()
{
    ksl::vector<uint8_t> bytes;
    {
        fs::vectorfile file;
        file.open_from_memory(EFSMode::WRITE, bytes, false);
        {
            fs::chunk_save root(file, 'ROOT', 1);
            {
                fs::chunk_save names(file, 'NAMd', 2);
                file << "first" << u"wide text";
            }
            {
                fs::chunk_save list(file, 'LSTa', 1);
                ksl::vector<ksl::string> strings;
                strings.push_back(ksl::string("one"));
                strings.push_back(ksl::string("two"));
                file << strings;
            }
            {
                fs::chunk_save mesh(file, 'MESH', 3);
                fs::chunk_save values(file, 'VALc', 1);
                file.put_int(-7);
                file.put_float(2.5f);
                file.put_bool(true);
            }
        }
        fs::chunk_save tail(file, 'FUZb', 1);
        file << "tail"
             << "x";
    }
    Seed("chunk_file", "nested", bytes.data(), bytes.size());
}

void HashContainerSeeds()
{
    constexpr uint32_t kTag = 0x5A46'4843;
    const uint32_t modes[] = {0, CFileHashMultiContainer::COMPRESSED};
    for (uint32_t mode : modes) {
        std::filesystem::remove(fuzz::Root().Root() + "seed.hmc");
        {
            CFileHashMultiContainer file;
            if (!file.Open("seed.hmc", mode, kTag))
                continue;
            const int32_t shaders = file.CreateContainer("shaders", 16, 4);
            const int32_t meshes = file.CreateContainer("meshes", 4, 8);
            const std::string big = Pattern(700, 3);
            file.Save(uint32_t(shaders), 0x100, "abc", 3, "a");
            file.Save(uint32_t(shaders), 0x200, big.data(), uint32_t(big.size()), "big");
            file.Save(uint32_t(meshes), 0x50, "mesh data", 9, "m");
            file.Save(uint32_t(meshes), 0x60, "mesh data", 9, "copy");
            file.Close();
        }
        const Bytes bytes = ReadRootFile("seed.hmc");
        Seed("hash_container", mode != 0 ? "compressed" : "plain", bytes.data(), bytes.size());
    }
}

void KeywordSeeds()
{
    SeedText("keyword_script", "declared",
             "// settings\n!Rule(i, f, s)\n!Pos(v3, v4)\n$Speed(f, 2.5)\n"
             "Rule(10, Speed, \"text\") { Pos([1,2,3], [0,0,0,1]) }\nRULE(-3, 150.25, \"a\\\"b\")\n"
             "/* block\ncomment */ Pos(%apos, [0.5, 1, %aw.x, 2])\n",
             false);
    SeedText("keyword_script", "undeclared",
             "Light(\"lamp\", 1, 2.5) { Colour([1, 0.5, 0]) Range(10) }\n!include(\"./part.scr\")\n"
             "!include_if_int(2 >= 1, \"./part.scr\")\n!include_if_float(1.5 < 2.5, \"./absent.scr\")\nEnd()\n",
             true);
    // Wide text with its byte-order mark.
    const char16_t wide[] = u"\xFEFF!Name(s)\nName(\"caf\x00E9\")\n";
    Seed("keyword_script", "wide", wide, sizeof(wide) - 2);
}

void TextTableSeeds()
{
    Subst_Clear();
    Subst_Add("menu_start", u"Start", true);
    Subst_Add("menu_quit", u"Quit &menu_start& now", true);
    Subst_Add("coded", u"A&ascii(66)C &ascii(0) &ascii(9999999)", true);
    Subst_Add("loop", u"&loop& && &missing", true);
    const std::string path = "texts.bin";
    if (Subst_Save(path.c_str())) {
        const Bytes bytes = ReadRootFile(path.c_str());
        Seed("text_table", "texts", bytes.data(), bytes.size());
    }
    Subst_Clear();
    const char* const script =
        "String(\"menu_start\", \"Begin &ascii(33)\")\nString(\"title\", \"&menu_start& game\")\n"
        "PlatformSpecific(\"pc\") { String(\"pad\", \"Mouse\") }\n"
        "PlatformSpecific(\"console\") { String(\"pad\", \"Pad\") }\nString(\"empty\")\n";
    SeedText("text_script", "replacing", script, true);
    SeedText("text_script", "first_wins", script, false);
}

const char* const kUnits[] = {
    "int a = 1; float b = 2.5 * a; export vec3 v = [b, 1.0, 2.0];\n"
    "export string s = 'x' + 'y';\nsub main() { Light('lamp', a + 2, v.y); if (a > 0) { Dim(b); } else { Off(); } }\n",
    "import 'lib.scr'\nextern float speed;\nexport int r = av + predefined;\nextern float sp = speed 2;\n"
    "sub helper(int n = 1) { Step(n * 2, sp) { Inner(n); } }\nsub main() { call helper(n = 3); call fa(); }\n",
    "mtx m = scale(1.0); vec4 q = [1.0, 2.0, 3.0, 4.0]; export vec4 e = mul(m, q);\n"
    "extern bool flag;\nexport bool f = flag && true || false; export float g = -[1.0].x * 2.0 / 0.0;\n",
    "export int d = 7 / 0 % 0; export int o = 2147483647 + 1; export string t = \"long\" + 1.5;\n",
};

void UnitSeeds()
{
    int index = 0;
    for (const char* text : kUnits) {
        const std::string name = "unit" + std::to_string(index++);
        Seed("expr_parser", name.c_str(), text);
        Seed("expr_scanner", name.c_str(), text);
    }
    Seed("expr_scanner", "lexemes", "0x1F 1e9 .5 'a\\'b' \"x\" // c\n/* c */ <= >= == != && || ++ -- name_99 \x01");
}

Bytes Packed(IClassWriter* w)
{
    ksl::vector<unsigned char> data, header;
    Bytes out;
    if (!w->Finish(false) || !w->WriteToBuffers(data, header))
        return out;
    const uint32_t size = uint32_t(header.size());
    out = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void ClassImageSeeds()
{
    // The writer reads an object's memory for its reports: each object here
    // is a block at least as large as the size declared for it.
    alignas(16) static unsigned char root[64], leaf[16], holder[64];
    ksl::string text("shared text");
    ksl::vector<int32_t> values;
    values.push_back(1);
    values.push_back(-2);
    static char name[] = "name";
    IClassWriter* w = CreateClassWriter(EClassWriterPlatform::LINUX64);
    {
        ClassWriterObjectGuard o = w->BeginObject(root, false, 1, 0);
        {
            // {vtable, int32, double, leaf, holder}
            ClassWriterClassGuard f = w->BeginClass(0x12, 40, 1, 1, 8);
            w->WriteInt32(int32_t(7));
            w->WriteDouble(1.5);
            w->WritePointer(leaf);
            w->WritePointer(holder);
        }
        {
            ClassWriterObjectGuard l = w->BeginObject(leaf, false, 1, 0);
            ClassWriterClassGuard f = w->BeginClass(0x55, 4, 0, 0, 4);
            w->WriteInt32(int32_t(9));
        }
        ClassWriterObjectGuard h = w->BeginObject(holder, false, 1, 0);
        // {string, vector, shared text}
        ClassWriterClassGuard f = w->BeginClass(0x66, 48, 0, 0, 8);
        w->WriteString(text);
        w->WriteVector(values);
        w->WritePointer(name);
        w->WriteSharedString(name, 0xA0000000u);
    }
    const Bytes image = Packed(w);
    DestroyClassWriter(w);
    if (image.empty())
        std::fprintf(stderr, "fuzz_make_seeds: the class image did not finish\n");
    else
        Seed("class_image", "objects", image.data(), image.size());
}

void ExprTreeSeeds()
{
    using namespace exprtest;
    auto* shared = new node_op1<OP_neg, float, float>(val(1.5f));
    shared->add_ref();
    var<float>* local = new var<float>("l", val(3.0f));
    local->set_class_flags(EVarClass::LOCAL, 0);
    static parsertest::FloatValue s_Speed(0.5f);
    var<float>* speed = new var<float>("s", &s_Speed, nullptr, "speed");
    speed->set_class_flags(EVarClass::EXTERN, 0);
    auto* sum =
        new node_op2<OP_add, float, float, float>(new node_op2<OP_mul, float, float, float>(speed, shared), shared);
    auto* y = new node_extract<float, vec3>(new node_vec3(local, val(2.0f), val(0.0f)), 1);
    node_exp* trees[] = {
        new node_op2<OP_add, float, float, float>(sum, y),
        new node_select<int>(val(false), val(1), new node_op2<OP_add, int, int, int>(val(2), val(3))),
        new node_vec4(static_cast<node_expr<vec3>*>(val(vec3(1, 2, 3))), val(4.0f)),
        val(ksl::string("text")),
    };
    int index = 0;
    for (node_exp* tree : trees) {
        IClassWriter* w = CreateClassWriter(EClassWriterPlatform::LINUX64);
        save_tree(w, tree);
        const Bytes image = Packed(w);
        DestroyClassWriter(w);
        Seed("expr_tree", ("tree" + std::to_string(index++)).c_str(), image.data(), image.size());
        tree->release();
    }
}

void ReflectionSeeds()
{
    using namespace rttitest;
    const std::vector<std::unique_ptr<CRTTIField>> fields = fuzz::MakeFields();
    const uint32_t count = uint32_t(fields.size());
    // A text every field type reads something from.
    const char* const texts[] = {"7", "1 -2.5 3 0.25", "blue", "ETest::B"};
    for (uint32_t i = 0; i < count; ++i) {
        const CRTTIField& field = *fields[i];
        CValues o;
        field.FromString(&o, texts[i % 4]);
        const std::string index = std::to_string(i);
        // The file form.
        Bytes file = {uint8_t(i)};
        const std::vector<uint8_t> saved = SaveBytes(field, o);
        file.insert(file.end(), saved.begin(), saved.end());
        Seed("reflection_value", ("file" + index).c_str(), file.data(), file.size());
        // The buffer form.
        uint8_t buffer[256];
        const int width = field.ToBuffer(&o, buffer, sizeof(buffer));
        Bytes packed = {uint8_t(i + count)};
        packed.insert(packed.end(), buffer, buffer + (width > 0 ? width : 0));
        Seed("reflection_value", ("buffer" + index).c_str(), packed.data(), packed.size());
        // The text form.
        const std::string text = std::string(1, char(i + 2 * count)) + field.ToString(&o).c_str();
        Seed("reflection_value", ("text" + index).c_str(), text);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_Out = argv[1];
    fuzz::Root();
    ZipSeeds();
    GzipSeeds();
    ServerArchiveSeeds();
    ListingSeeds();
    ChunkSeeds();
    HashContainerSeeds();
    KeywordSeeds();
    TextTableSeeds();
    UnitSeeds();
    ClassImageSeeds();
    ExprTreeSeeds();
    ReflectionSeeds();
    return 0;
}
