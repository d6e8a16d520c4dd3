// Reflection hot paths: field look-up by name (index against the chain
// walk) and the text forms of float and vec3 fields against plain
// snprintf/strtof on the same values.
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int CHAIN_CLASSES = 4;
constexpr int FIELDS_PER_CLASS = 50; // 200 fields on the chain
constexpr int VALUES = 1000000;

bool NotInEditor() { return false; }

/// A chain of four engine classes with 50 int fields each, linked once.
struct SChain {
    SChain()
    {
        const CRTTI* base = nullptr;
        for (int c = 0; c < CHAIN_CLASSES; ++c) {
            const std::string name = "CBenchClass" + std::to_string(c);
            m_Classes.push_back(std::make_unique<CRTTI>(name.c_str(), 0x8000 + c, nullptr, base, nullptr, nullptr,
                                                        false, false, 0, EMem::RTTI));
            for (int f = 0; f < FIELDS_PER_CLASS; ++f) {
                const std::string field = "m_Field" + std::to_string(c) + "_" + std::to_string(f);
                auto* rf = new CRTTIFieldIntNative(0);
                rf->Initialize(field.c_str(), "f:EDIT;", 0);
                m_Classes.back()->AddField(rf);
                m_Names.push_back(field);
            }
            base = m_Classes.back().get();
        }
        m_Classes.back()->ResolveMyAndBaseFields();
        CRTTI::SetEditorModeQuery(&NotInEditor);
    }
    const CRTTI* Leaf() const { return m_Classes.back().get(); }

    std::vector<std::unique_ptr<CRTTI>> m_Classes;
    std::vector<std::string> m_Names;
};

SChain& Chain()
{
    static SChain s_Chain;
    return s_Chain;
}

template <bool Indexed>
void BM_FindField(benchmark::State& state)
{
    SChain& chain = Chain();
    const CRTTI* leaf = chain.Leaf();
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        const char* name = chain.m_Names[i].c_str();
        const CRTTIField* f = Indexed ? leaf->FindField(name) : leaf->FindFieldLinear(name);
        found += f != nullptr;
        benchmark::DoNotOptimize(f);
        if (++i == chain.m_Names.size())
            i = 0;
    }
    if (found != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a field was not found");
}
BENCHMARK_TEMPLATE(BM_FindField, true)->Name("FindField/index");
BENCHMARK_TEMPLATE(BM_FindField, false)->Name("FindField/linear_walk");

struct CFloatObject : CRTTIObject {
    float m_Value = 0.0f;
    vec3 m_Vector;
};

uint32_t Offset(bool vector)
{
    static CFloatObject probe;
    const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(&probe));
    return static_cast<uint32_t>(
        (vector ? reinterpret_cast<const char*>(&probe.m_Vector) : reinterpret_cast<const char*>(&probe.m_Value)) -
        base);
}

std::vector<CFloatObject>& Objects()
{
    static std::vector<CFloatObject> s_Objects = [] {
        std::vector<CFloatObject> objects(VALUES);
        for (int i = 0; i < VALUES; ++i) {
            objects[i].m_Value = static_cast<float>(i) * 0.37f - 1000.0f;
            objects[i].m_Vector = vec3(static_cast<float>(i), 0.5f * i, -0.25f * i);
        }
        return objects;
    }();
    return s_Objects;
}

/// The plain-C text of an object's float or vec3, as the fields print it.
int PrintPlain(char* buffer, size_t size, const CFloatObject& o, bool vector)
{
    if (!vector)
        return std::snprintf(buffer, size, "%.*f", 6, static_cast<double>(o.m_Value));
    return std::snprintf(buffer, size, "%.*f %.*f %.*f", 6, static_cast<double>(o.m_Vector.x), 6,
                         static_cast<double>(o.m_Vector.y), 6, static_cast<double>(o.m_Vector.z));
}

template <bool Vector>
std::vector<std::string>& Texts()
{
    static std::vector<std::string> s_Texts = [] {
        std::vector<std::string> texts;
        char buffer[256];
        for (const CFloatObject& o : Objects()) {
            PrintPlain(buffer, sizeof(buffer), o, Vector);
            texts.emplace_back(buffer);
        }
        return texts;
    }();
    return s_Texts;
}

/// The field's text of every object; the summed lengths must match plain
/// snprintf's, so a faster wrong text fails.
template <class Field, bool Vector>
void BM_ToString(benchmark::State& state)
{
    Field field(Offset(Vector));
    std::vector<CFloatObject>& objects = Objects();
    size_t expected = 0;
    for (const std::string& t : Texts<Vector>())
        expected += t.size();
    for (auto _ : state) {
        size_t total = 0;
        for (const CFloatObject& o : objects)
            total += field.ToString(&o).length();
        if (total != expected)
            state.SkipWithError("text lengths differ from snprintf");
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

template <bool Vector>
void BM_Snprintf(benchmark::State& state)
{
    std::vector<CFloatObject>& objects = Objects();
    char buffer[256];
    for (auto _ : state) {
        size_t total = 0;
        for (const CFloatObject& o : objects)
            total += static_cast<size_t>(PrintPlain(buffer, sizeof(buffer), o, Vector));
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

template <class Field, bool Vector>
void BM_FromString(benchmark::State& state)
{
    Field field(Offset(Vector));
    std::vector<CFloatObject>& objects = Objects();
    std::vector<std::string>& texts = Texts<Vector>();
    for (auto _ : state) {
        for (int i = 0; i < VALUES; ++i)
            field.FromString(&objects[i], texts[i].c_str());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

template <bool Vector>
void BM_Strtof(benchmark::State& state)
{
    std::vector<CFloatObject>& objects = Objects();
    std::vector<std::string>& texts = Texts<Vector>();
    for (auto _ : state) {
        for (int i = 0; i < VALUES; ++i) {
            char* end = nullptr;
            if (!Vector) {
                objects[i].m_Value = std::strtof(texts[i].c_str(), nullptr);
                continue;
            }
            vec3& v = objects[i].m_Vector;
            v.x = std::strtof(texts[i].c_str(), &end);
            v.y = std::strtof(end, &end);
            v.z = std::strtof(end, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

BENCHMARK_TEMPLATE(BM_ToString, CRTTIFieldFloatNative, false)->Name("float/ToString")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Snprintf, false)->Name("float/snprintf")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FromString, CRTTIFieldFloatNative, false)
    ->Name("float/FromString")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Strtof, false)->Name("float/strtof")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ToString, CRTTIFieldVec3Native, true)->Name("vec3/ToString")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Snprintf, true)->Name("vec3/snprintf")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FromString, CRTTIFieldVec3Native, true)->Name("vec3/FromString")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Strtof, true)->Name("vec3/strtof")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
