// Field records: SaveFields and LoadFields of 10,000 objects with 20 mixed
// fields through a memory file, beside a plain fwrite/fread of the same
// bytes through a memory stream; MB/s of record bytes.
#include "enginecore/gamescript/Tag.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldString.h"
#include "enginecore/rtti/RTTIFieldTag.h"
#include "enginecore/rtti/RTTIFieldVector.h"
#include "enginecore/rtti/RTTIObject.h"
#include "enginecore/rtti/PtrResolver.h"

#include "vfsys/fs/MemFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int OBJECTS = 10000;

class CBenchObject : public CRTTIObject {
public:
    const CRTTI* GetRTTI() const override { return m_Class; }

    const CRTTI* m_Class = nullptr;
    int32_t m_Ints[8] = {};
    float m_Floats[4] = {};
    vec3 m_Points[2];
    ksl::string m_Texts[2];
    bool m_Flag = false;
    ksl::vector<int32_t> m_List;
    CTag m_Tag;
    ksl::vector<ksl::string> m_Lines;
};

template <class M>
uint32_t OffsetOf(M CBenchObject::*member, uint32_t extra = 0)
{
    static CBenchObject probe;
    const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(&probe));
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) - base) + extra;
}

template <class F>
void Add(CRTTI& cls, const char* name, uint32_t offset)
{
    F* f = new F(offset);
    f->Initialize(name, nullptr, 0);
    cls.AddField(f);
}

/// 20 fields: 8 ints, 4 floats, 2 vec3, 2 strings, a bool, an int vector,
/// a tag and a string vector.
struct SBench {
    CRTTI m_Class{"CFieldRecordBench",  0x8100,    nullptr, nullptr, nullptr, nullptr, false, false,
                  sizeof(CBenchObject), EMem::RTTI};
    std::vector<std::unique_ptr<CBenchObject>> m_Objects;
    std::vector<uint8_t> m_Record; // every object's record, back to back
    long long m_Checksum = 0;

    SBench()
    {
        for (int i = 0; i < 8; ++i)
            Add<CRTTIFieldIntNative>(m_Class, ("int" + std::to_string(i)).c_str(),
                                     OffsetOf(&CBenchObject::m_Ints, uint32_t(4 * i)));
        for (int i = 0; i < 4; ++i)
            Add<CRTTIFieldFloatNative>(m_Class, ("float" + std::to_string(i)).c_str(),
                                       OffsetOf(&CBenchObject::m_Floats, uint32_t(4 * i)));
        for (int i = 0; i < 2; ++i)
            Add<CRTTIFieldVec3Native>(m_Class, ("point" + std::to_string(i)).c_str(),
                                      OffsetOf(&CBenchObject::m_Points, uint32_t(sizeof(vec3) * i)));
        for (int i = 0; i < 2; ++i)
            Add<CRTTIFieldStringNative>(m_Class, ("text" + std::to_string(i)).c_str(),
                                        OffsetOf(&CBenchObject::m_Texts, uint32_t(sizeof(ksl::string) * i)));
        Add<CRTTIFieldBoolNative>(m_Class, "flag", OffsetOf(&CBenchObject::m_Flag));
        Add<CRTTIFieldIntVectorNative>(m_Class, "list", OffsetOf(&CBenchObject::m_List));
        Add<CRTTIFieldTagNative>(m_Class, "tag", OffsetOf(&CBenchObject::m_Tag));
        Add<CRTTIFieldStringVectorNative>(m_Class, "lines", OffsetOf(&CBenchObject::m_Lines));
        m_Class.ResolveMyAndBaseFields();
        // As in the game: outside the editor look-ups go through the name index.
        CRTTI::SetEditorModeQuery([] { return false; });

        for (int n = 0; n < OBJECTS; ++n) {
            auto o = std::make_unique<CBenchObject>();
            o->m_Class = &m_Class;
            for (int i = 0; i < 8; ++i) {
                o->m_Ints[i] = n * 8 + i;
                m_Checksum += o->m_Ints[i];
            }
            for (int i = 0; i < 4; ++i)
                o->m_Floats[i] = float(n) * 0.5f + float(i);
            o->m_Points[0] = vec3(1, 2, 3);
            o->m_Points[1] = vec3(float(n), 0, -1);
            o->m_Texts[0] = "object";
            o->m_Texts[1] = ("name_" + std::to_string(n)).c_str();
            o->m_Flag = (n & 1) != 0;
            for (int i = 0; i < 4; ++i)
                o->m_List.push_back(n + i);
            o->m_Tag = CTag(n % 2 ? "odd" : "even");
            o->m_Lines.push_back(ksl::string("first"));
            o->m_Lines.push_back(ksl::string("second"));
            m_Objects.push_back(std::move(o));
        }
        m_Record.resize(64u << 20);
        fs::memfile file;
        file.open_from_memory(EFSMode::WRITE, m_Record.data(), m_Record.size(), false);
        for (const auto& o : m_Objects)
            o->SaveFields(file, FRTTIFieldFlags::SERIALIZE);
        m_Record.resize(file.tell());
    }
};

SBench& Bench()
{
    static SBench s_Bench;
    return s_Bench;
}

class CNullResolver : public IPtrResolver {
public:
    void AddReference(CRTTIObject*, const CRTTIField*, uint64_t) override {}
    void AddReferences(CRTTIObject*, const CRTTIField*, const ksl::vector<uint64_t>&) override {}
};

void BM_SaveLoadFields(benchmark::State& state)
{
    SBench& b = Bench();
    std::vector<uint8_t> buffer(b.m_Record.size());
    CBenchObject target;
    target.m_Class = &b.m_Class;
    CNullResolver resolver;
    for (auto _ : state) {
        fs::memfile out;
        out.open_from_memory(EFSMode::WRITE, buffer.data(), buffer.size(), false);
        for (const auto& o : b.m_Objects)
            o->SaveFields(out, FRTTIFieldFlags::SERIALIZE);
        fs::memfile in;
        in.open_from_memory(EFSMode::READ, buffer.data(), buffer.size(), false);
        long long sum = 0;
        for (int n = 0; n < OBJECTS; ++n) {
            target.LoadFields(in, resolver, false);
            for (int i = 0; i < 8; ++i)
                sum += target.m_Ints[i];
        }
        if (sum != b.m_Checksum)
            state.SkipWithError("loaded values differ from the saved ones");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.m_Record.size()) * 2);
}

void BM_PlainWriteRead(benchmark::State& state)
{
    SBench& b = Bench();
    std::vector<uint8_t> buffer(b.m_Record.size());
    std::vector<uint8_t> back(b.m_Record.size());
    // The same bytes in the same pieces as the records' entries would be
    // too fine to be fair to stdio; one write and one read per object.
    const size_t perObject = b.m_Record.size() / OBJECTS;
    for (auto _ : state) {
        FILE* out = fmemopen(buffer.data(), buffer.size(), "wb");
        for (int n = 0; n < OBJECTS; ++n)
            std::fwrite(b.m_Record.data() + perObject * n, 1, perObject, out);
        std::fclose(out);
        FILE* in = fmemopen(buffer.data(), buffer.size(), "rb");
        for (int n = 0; n < OBJECTS; ++n)
            std::fread(back.data() + perObject * n, 1, perObject, in);
        std::fclose(in);
        benchmark::DoNotOptimize(back.data());
    }
    if (std::memcmp(back.data(), b.m_Record.data(), perObject * OBJECTS) != 0)
        state.SkipWithError("bytes read back differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perObject * OBJECTS) * 2);
}

BENCHMARK(BM_SaveLoadFields)->Name("records/SaveFields+LoadFields")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteRead)->Name("records/fwrite+fread")->Unit(benchmark::kMillisecond);

} // namespace
