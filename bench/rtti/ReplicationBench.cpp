// Replicated state: packing and unpacking 100,000 objects of a class with 8
// ranged and 2 raw fields (objects/s), beside a memcpy of the same raw bytes.
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIObject.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int OBJECTS = 100000;
constexpr int SLOT = 32; // bytes reserved per packed object

class CBenchObject : public CRTTIObject {
public:
    const CRTTI* GetRTTI() const override { return m_Class; }

    const CRTTI* m_Class = nullptr;
    int32_t m_Ints[6] = {};
    float m_Floats[2] = {};
    int32_t m_RawInt = 0;
    float m_RawFloat = 0.0f;
};

template <class F>
F* Add(CRTTI& cls, const char* name, uint32_t offset)
{
    F* f = new F(offset);
    f->Initialize(name, "f:REPLICATE;", 0);
    cls.AddField(f);
    return f;
}

struct SBench {
    CRTTI m_Class{"CReplicationBench",  0x8110,    nullptr, nullptr, nullptr, nullptr, false, false,
                  sizeof(CBenchObject), EMem::RTTI};
    std::vector<std::unique_ptr<CBenchObject>> m_Objects;
    std::vector<uint8_t> m_Packed;
    std::vector<uint8_t> m_Raw;

    SBench()
    {
        CBenchObject probe;
        const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(&probe));
        auto at = [&](const void* m) { return static_cast<uint32_t>(static_cast<const char*>(m) - base); };
        for (int i = 0; i < 6; ++i)
            Add<CRTTIFieldIntNative>(m_Class, ("int" + std::to_string(i)).c_str(), at(&probe.m_Ints[i]))
                ->SetCompression(ECompressedFieldType::INT_RANGE, -100, 100 + 1000 * i);
        for (int i = 0; i < 2; ++i)
            Add<CRTTIFieldFloatNative>(m_Class, ("float" + std::to_string(i)).c_str(), at(&probe.m_Floats[i]))
                ->SetCompression(ECompressedFieldType::FLOAT_RANGE, -1.0f, 1.0f, 1024);
        Add<CRTTIFieldIntNative>(m_Class, "rawInt", at(&probe.m_RawInt));
        Add<CRTTIFieldFloatNative>(m_Class, "rawFloat", at(&probe.m_RawFloat));
        m_Class.PrepareReplicatedFields();
        for (int i = 0; i < OBJECTS; ++i) {
            auto o = std::make_unique<CBenchObject>();
            o->m_Class = &m_Class;
            for (int k = 0; k < 6; ++k)
                o->m_Ints[k] = (i * 7 + k) % 100;
            o->m_Floats[0] = static_cast<float>(i % 200) / 200.0f;
            o->m_Floats[1] = -o->m_Floats[0];
            o->m_RawInt = i;
            o->m_RawFloat = static_cast<float>(i);
            m_Objects.push_back(std::move(o));
        }
        m_Packed.assign(size_t(OBJECTS) * SLOT, 0);
        m_Raw.assign(size_t(OBJECTS) * sizeof(int32_t) * 10, 0);
    }
};

SBench& Bench()
{
    static SBench bench;
    return bench;
}

void BM_PackReplicated(benchmark::State& state)
{
    SBench& b = Bench();
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < OBJECTS; ++i)
            total += b.m_Objects[size_t(i)]->ToBufferReplicated(&b.m_Packed[size_t(i) * SLOT], SLOT);
        benchmark::DoNotOptimize(total);
    }
    state.counters["objects/s"] = benchmark::Counter(double(OBJECTS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PackReplicated)->Unit(benchmark::kMillisecond);

void BM_UnpackReplicated(benchmark::State& state)
{
    SBench& b = Bench();
    for (int i = 0; i < OBJECTS; ++i)
        b.m_Objects[size_t(i)]->ToBufferReplicated(&b.m_Packed[size_t(i) * SLOT], SLOT);
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < OBJECTS; ++i)
            total += b.m_Objects[size_t(i)]->FromBufferReplicated(&b.m_Packed[size_t(i) * SLOT], SLOT);
        benchmark::DoNotOptimize(total);
    }
    state.counters["objects/s"] = benchmark::Counter(double(OBJECTS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnpackReplicated)->Unit(benchmark::kMillisecond);

void BM_MemcpyRawBytes(benchmark::State& state)
{
    SBench& b = Bench();
    constexpr size_t BYTES = sizeof(int32_t) * 10;
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i)
            std::memcpy(&b.m_Raw[size_t(i) * BYTES], b.m_Objects[size_t(i)]->m_Ints, BYTES);
        benchmark::ClobberMemory();
    }
    state.counters["objects/s"] = benchmark::Counter(double(OBJECTS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyRawBytes)->Unit(benchmark::kMillisecond);

} // namespace
