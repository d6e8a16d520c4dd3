#include "ExprTestUtil.h"

#include "LogCapture.h"

#include "enginecore/expr/Fixup.h"
#include "enginecore/kernel/ClassReader.h"
#include "enginecore/kernel/ClassWriter.h"

#include "ksl/vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace exprtest;

namespace {

using Bytes = std::vector<unsigned char>;

struct SSaved {
    Bytes m_Data;
    Bytes m_Header;

    uint32_t Word(size_t at) const
    {
        uint32_t v;
        std::memcpy(&v, m_Header.data() + at, 4);
        return v;
    }
    uint32_t ObjectCount() const { return Word(4); }
    uint32_t Offset(uint32_t i) const { return Word(12 + 12 * i); }
    uint32_t ClassId(uint32_t i) const { return Word(16 + 12 * i); }
    void SetClassId(uint32_t i, uint32_t code) { std::memcpy(m_Header.data() + 16 + 12 * i, &code, 4); }
    uint32_t Extent(uint32_t i) const { return (i + 1 < ObjectCount() ? Offset(i + 1) : Word(0)) - Offset(i); }
    void Put32(size_t at, uint32_t v) { std::memcpy(m_Data.data() + at, &v, 4); }
    /// Index of the first object of a class, or -1.
    int Find(uint32_t code) const
    {
        for (uint32_t i = 0; i < ObjectCount(); ++i)
            if (ClassId(i) == code)
                return int(i);
        return -1;
    }
};

SSaved Save(const node* root)
{
    SSaved s;
    IClassWriter* w = CreateClassWriter(EClassWriterPlatform::LINUX64);
    save_tree(w, root);
    ksl::vector<unsigned char> data, header;
    EXPECT_TRUE(w->Finish(false));
    EXPECT_TRUE(w->WriteToBuffers(data, header));
    DestroyClassWriter(w);
    s.m_Data.assign(data.begin(), data.end());
    s.m_Header.assign(header.begin(), header.end());
    return s;
}

/// A loaded image: 16-byte aligned data that the nodes live in.
class CLoaded {
public:
    CLoaded(const SSaved& s, IExternVars* table)
    {
        m_Data = static_cast<unsigned char*>(std::aligned_alloc(16, (s.m_Data.size() + 31) / 16 * 16));
        std::memcpy(m_Data, s.m_Data.data(), s.m_Data.size());
        m_Ok = m_Reader.Load(s.m_Header.data(), s.m_Header.size(), m_Data, s.m_Data.size()) &&
               m_Reader.Resolve(&fixup_node, table);
    }
    ~CLoaded() { std::free(m_Data); }
    bool Ok() const { return m_Ok; }
    /// The root: the first object of the image.
    template <class T>
    node_expr<T>* Root() const
    {
        return static_cast<node_expr<T>*>(reinterpret_cast<node_exp*>(m_Data));
    }
    unsigned char* Data() const { return m_Data; }

private:
    unsigned char* m_Data = nullptr;
    ClassReader m_Reader;
    bool m_Ok = false;
};

class CTable : public IExternVars {
public:
    extern_eval<bool>* find_bool(const char*) override { return nullptr; }
    extern_eval<int>* find_int(const char*) override { return nullptr; }
    extern_eval<float>* find_float(const char* name) override
    {
        if (std::strcmp(name, "speed") == 0)
            return &m_Speed;
        if (std::strcmp(name, "lamp_level") == 0)
            return &m_Lamp;
        return nullptr;
    }
    extern_eval<vec3>* find_vec3(const char*) override { return nullptr; }
    extern_eval<vec4>* find_vec4(const char*) override { return nullptr; }
    extern_eval<mtx44>* find_mtx44(const char*) override { return nullptr; }
    extern_eval<ksl::string>* find_string(const char*) override { return nullptr; }

    counting_eval<float> m_Speed{4.0f, 0x10};
    arg_eval m_Lamp;
};

template <class T>
var<T>* extern_var(const char* name, extern_eval<T>* eval, node_expr<int>* arg, const char* externName)
{
    var<T>* v = new var<T>(name, eval, arg, externName);
    v->set_class_flags(EVarClass::EXTERN, 0);
    return v;
}

} // namespace

// (speed * -1.5) + -1.5 + vec3(l, lamp[2 + 3], 0).y, with the -1.5 node shared.
TEST(Fixup, SavedTreeWithExternsEvaluatesAfterLoading)
{
    counting_eval<float> saveSpeed(2.0f);
    arg_eval saveLamp;
    auto* shared = new node_op1<OP_neg, float, float>(val(1.5f));
    shared->add_ref();
    auto* product =
        new node_op2<OP_mul, float, float, float>(extern_var<float>("s", &saveSpeed, nullptr, "speed"), shared);
    auto* b = new node_op2<OP_add, float, float, float>(product, shared);
    var<float>* local = new var<float>("l", val(3.0f));
    local->set_class_flags(EVarClass::LOCAL, 0);
    auto* lamp =
        extern_var<float>("lamp", &saveLamp, new node_op2<OP_add, int, int, int>(val(2), val(3)), "lamp_level");
    auto* y = new node_extract<float, vec3>(new node_vec3(local, lamp, val(0.0f)), 1);
    auto* root = new node_op2<OP_add, float, float, float>(b, y);
    EXPECT_EQ(eval<float>(root), -3.0f - 1.5f + 50.0f);

    SSaved saved = Save(root);
    EXPECT_EQ(saved.ClassId(0), root->type_code);
    int negCount = 0, names = 0;
    for (uint32_t i = 0; i < saved.ObjectCount(); ++i) {
        negCount += saved.ClassId(i) == (node_op1<OP_neg, float, float>::type_code);
        names += saved.ClassId(i) == NAME_TEXT_CODE;
    }
    EXPECT_EQ(negCount, 1); // the shared node is written once
    EXPECT_EQ(names, 5);    // s, speed, l, lamp, lamp_level

    CTable table;
    CLoaded loaded(saved, &table);
    ASSERT_TRUE(loaded.Ok());
    node_expr<float>* r = loaded.Root<float>();
    EXPECT_EQ(r->m_RefCount, 1);
    EXPECT_EQ(r->m_Where, nullptr);
    // The extern values come from the table given at load.
    EXPECT_EQ(eval<float>(r), 4.0f * -1.5f - 1.5f + 50.0f);
    EXPECT_EQ(table.m_Speed.m_Calls, 1);
    // A variable bound at load takes the flags of the table's evaluator.
    auto* sum = static_cast<node_op2<OP_add, float, float, float>*>(r);
    auto* inner = static_cast<node_op2<OP_add, float, float, float>*>(sum->m_Arg1);
    auto* mul = static_cast<node_op2<OP_mul, float, float, float>*>(inner->m_Arg1);
    EXPECT_EQ(mul->m_Arg1->m_Flags, 0x10u);
    // Nodes built over loaded ones share them and leave them as they were.
    auto* twice = new node_op2<OP_mul, float, float, float>(r, val(2.0f));
    r->add_ref();
    EXPECT_EQ(eval<float>(twice), 2 * 42.5f);
    twice->release();
    EXPECT_EQ(r->m_RefCount, 1);

    root->release();
}

TEST(Fixup, UnknownExternKeepsANullEvaluator)
{
    counting_eval<float> e(1.0f);
    var<float>* v = extern_var<float>("x", &e, nullptr, "nobody_knows_me");
    SSaved saved = Save(v);
    CTable table;
    CLoaded loaded(saved, &table);
    ASSERT_TRUE(loaded.Ok());
    var<float>* loadedVar = static_cast<var<float>*>(loaded.Root<float>());
    EXPECT_EQ(loadedVar->m_Eval, nullptr);
    EXPECT_STREQ(loadedVar->m_Name, "x");
    EXPECT_STREQ(loadedVar->m_ExternName, "nobody_knows_me");
    float out = 7.0f;
    loadedVar->evaluate(nullptr, &out, nullptr, nullptr);
    EXPECT_EQ(out, 7.0f);
    v->release();
}

TEST(Fixup, StringConstantLoadsEmpty)
{
    node_val<ksl::string>* s = text("hello");
    SSaved saved = Save(s);
    EXPECT_EQ(saved.ObjectCount(), 2u); // the node and its characters
    CLoaded loaded(saved, nullptr);
    ASSERT_TRUE(loaded.Ok());
    auto* c = static_cast<node_val<ksl::string>*>(loaded.Root<ksl::string>());
    EXPECT_EQ(c->m_Value.data(), nullptr);
    EXPECT_EQ(c->m_Value.length(), 0u);
    EXPECT_EQ(c->m_Value.capacity(), 0u);
    s->release();
}

TEST(Fixup, AcceptedCodes)
{
    EXPECT_EQ(accepted_type_code_count(), 173u);
    unsigned char untouched[16] = {1, 2, 3};
    EXPECT_TRUE(fixup_node(untouched, 0xA0000000u, 1, nullptr));
    EXPECT_EQ(untouched[0], 1);
    EXPECT_FALSE(fixup_node(untouched, 0x50000000u, 1, nullptr)); // kind nibble 5
    EXPECT_FALSE(fixup_node(untouched, 0x52142200u, 1, nullptr));
    EXPECT_FALSE(fixup_node(untouched, 0x32FF2200u, 1, nullptr)); // no such operation
    EXPECT_FALSE(fixup_node(untouched, 0x00000007u, 1, nullptr));
    EXPECT_TRUE(is_accepted_type_code(0x36146200u)); // string + float
    EXPECT_TRUE(is_accepted_type_code(0x36142600u)); // float + string
    EXPECT_TRUE(is_accepted_type_code(0x302C6600u)); // substring test
    for (uint32_t i = 1; i < accepted_type_code_count(); ++i)
        EXPECT_LT(accepted_type_code(i - 1), accepted_type_code(i));
}

namespace {

/// Saves a node, checks that its saved layout is its size in memory, loads
/// it back and checks that it evaluates as before.
template <class N, class R>
void RoundTrip(N* n, uint32_t code)
{
    SCOPED_TRACE(testing::Message() << std::hex << code);
    EXPECT_EQ(N::type_code, code);
    EXPECT_TRUE(is_accepted_type_code(code));
    const R before = eval<R>(n);
    struct SRelease {
        N* m_Node;
        ~SRelease() { m_Node->release(); }
    } owner{n};
    testsupport::CLogCapture log;
    SSaved saved = Save(n);
    EXPECT_FALSE(log.Contains("mismatch"));
    ASSERT_GE(saved.ObjectCount(), 1u);
    EXPECT_EQ(saved.ClassId(0), code);
    // The saved object is the node's size (the next object may start
    // further on, at its own alignment).
    EXPECT_GE(saved.Extent(0), sizeof(N));
    EXPECT_LT(saved.Extent(0), sizeof(N) + 16);
    CLoaded loaded(saved, nullptr);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_NE(dynamic_cast<N*>(loaded.Root<R>()), nullptr);
    const R after = eval<R>(loaded.Root<R>());
    EXPECT_TRUE(same(before, after));
}

template <class T>
T sample();
template <>
bool sample<bool>()
{
    return true;
}
template <>
int sample<int>()
{
    return 3;
}
template <>
float sample<float>()
{
    return 0.75f;
}
template <>
vec3 sample<vec3>()
{
    return vec3(1, 2, 3);
}
template <>
vec4 sample<vec4>()
{
    return vec4(4, 3, 2, 1);
}
template <>
mtx44 sample<mtx44>()
{
    mtx44 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i) * 0.5f;
    return m;
}
template <>
ksl::string sample<ksl::string>()
{
    return ksl::string();
}

template <class T>
void ValueAndVariable()
{
    RoundTrip<node_val<T>, T>(val(sample<T>()), node_val<T>::type_code);
    var<T>* v = new var<T>("v", val(sample<T>()));
    v->set_class_flags(EVarClass::LOCAL, FVarFlags::EXPORT);
    RoundTrip<var<T>, T>(v, var<T>::type_code);
}

} // namespace

// Every node class: its saved layout is its layout in memory, and its type
// code names it again.
TEST(Fixup, EveryNodeClassRoundTrips)
{
    ValueAndVariable<bool>();
    ValueAndVariable<int>();
    ValueAndVariable<float>();
    ValueAndVariable<vec3>();
    ValueAndVariable<vec4>();
    ValueAndVariable<mtx44>();
    ValueAndVariable<ksl::string>();
    RoundTrip<node_vec3, vec3>(new node_vec3(val(1.0f), val(2.0f), val(3.0f)), 0x63000000);
    RoundTrip<node_vec3, vec3>(new node_vec3(val(4.0f)), 0x63000000);
    RoundTrip<node_vec4, vec4>(new node_vec4(val(1.0f), val(2.0f), val(3.0f), val(4.0f)), 0x74000000);
    RoundTrip<node_vec4, vec4>(new node_vec4(static_cast<node_expr<vec3>*>(val(vec3(1, 2, 3))), val(4.0f)), 0x74000000);
    RoundTrip<node_extract<float, vec3>, float>(new node_extract<float, vec3>(val(vec3(1, 2, 3)), 2), 0x82000003);
    RoundTrip<node_extract<float, vec4>, float>(new node_extract<float, vec4>(val(vec4(1, 2, 3, 4)), 3), 0x82000004);
    RoundTrip<node_extract<vec3, vec4>, vec3>(new node_extract<vec3, vec4>(val(vec4(1, 2, 3, 4)), 4), 0x83000004);

    std::set<uint32_t> codes;
#define TEST_OP1(OP, R, A, CODE)                                                                                       \
    RoundTrip<node_op1<OP, R, A>, R>(new node_op1<OP, R, A>(val(sample<A>())), CODE);                                  \
    codes.insert(CODE);
#define TEST_OP2(OP, R, A, B, CODE)                                                                                    \
    RoundTrip<node_op2<OP, R, A, B>, R>(new node_op2<OP, R, A, B>(val(sample<A>()), val(sample<B>())), CODE);          \
    codes.insert(CODE);
#define TEST_OP3(OP, R, A, B, C, CODE)                                                                                 \
    RoundTrip<node_op3<OP, R, A, B, C>, R>(                                                                            \
        new node_op3<OP, R, A, B, C>(val(sample<A>()), val(sample<B>()), val(sample<C>())), CODE);                     \
    codes.insert(CODE);
#define TEST_SEL(T, CODE)                                                                                              \
    RoundTrip<node_select<T>, T>(new node_select<T>(val(false), val(T()), val(sample<T>())), CODE);                    \
    codes.insert(CODE);
    EXPR_ALL_OPERATORS(TEST_OP1, TEST_OP2, TEST_OP3, TEST_SEL)
#undef TEST_OP1
#undef TEST_OP2
#undef TEST_OP3
#undef TEST_SEL
    EXPECT_EQ(codes.size(), 47u + 98u + 3u + 5u);
}

namespace {

// neg(neg(2)): objects at 0, 32 and 64; operand fields at 24 and 56.
SSaved NegNeg()
{
    auto* n = new node_op1<OP_neg, float, float>(new node_op1<OP_neg, float, float>(val(2.0f)));
    SSaved s = Save(n);
    n->release();
    return s;
}

SSaved LocalVar()
{
    var<float>* v = new var<float>("x", val(1.0f));
    v->set_class_flags(EVarClass::LOCAL, 0);
    SSaved s = Save(v);
    v->release();
    return s;
}

} // namespace

TEST(Fixup, DamagedImagesAreRefused)
{
    {
        SSaved good = NegNeg();
        ASSERT_EQ(good.ObjectCount(), 3u);
        ASSERT_EQ(good.Offset(1), 32u);
        ASSERT_EQ(good.Offset(2), 64u);
        CLoaded loaded(good, nullptr);
        ASSERT_TRUE(loaded.Ok());
        EXPECT_EQ(eval<float>(loaded.Root<float>()), 2.0f);
    }
    struct Case {
        const char* name;
        SSaved (*make)();
        std::function<void(SSaved&)> damage;
    };
    const Case cases[] = {
        {"operand of the wrong type", NegNeg, [](SSaved& s) { s.SetClassId(2, node_val<int>::type_code); }},
        {"operand naming a text", NegNeg, [](SSaved& s) { s.SetClassId(2, NAME_TEXT_CODE); }},
        {"operand naming plain data", NegNeg, [](SSaved& s) { s.SetClassId(2, 0xFFFFFFFFu); }},
        {"operand cycle", NegNeg, [](SSaved& s) { s.Put32(56, 1); }},
        {"node naming itself", NegNeg, [](SSaved& s) { s.Put32(24, 1); }},
        {"operand inside another node", NegNeg, [](SSaved& s) { s.Put32(24, 73); }},
        {"operand past the image", NegNeg, [](SSaved& s) { s.Put32(56, 0x10001); }},
        {"count other than 1", NegNeg, [](SSaved& s) { s.Put32(16, 2); }},
        {"where not null", NegNeg, [](SSaved& s) { s.Put32(8, 0x1234); }},
        {"unknown class", NegNeg, [](SSaved& s) { s.SetClassId(1, 0x22FF2000u); }},
        {"object smaller than its class", NegNeg, [](SSaved& s) { s.SetClassId(2, var<float>::type_code); }},
        {"component index out of range",
         [] {
             auto* e = new node_extract<float, vec3>(val(vec3(1, 2, 3)), 1);
             SSaved s = Save(e);
             e->release();
             return s;
         },
         [](SSaved& s) { s.Put32(32, 7); }},
        {"variable name naming a node", LocalVar,
         [](SSaved& s) {
             const int value = s.Find(node_val<float>::type_code);
             s.Put32(32, s.Offset(uint32_t(value)) + 1);
         }},
        {"name without its terminator", LocalVar,
         [](SSaved& s) {
             const uint32_t t = uint32_t(s.Find(NAME_TEXT_CODE));
             for (uint32_t i = 0; i < s.Extent(t); ++i)
                 s.m_Data[s.Offset(t) + i] = 'x';
         }},
        {"variable of another type", LocalVar, [](SSaved& s) { s.m_Data[61] = ETypeIndex::VEC3; }},
        {"variable class out of range", LocalVar, [](SSaved& s) { s.m_Data[60] = 7; }},
        {"saved evaluator", LocalVar, [](SSaved& s) { s.Put32(72, 0x40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CLogCapture log;
        SSaved s = c.make();
        c.damage(s);
        CLoaded loaded(s, nullptr);
        EXPECT_FALSE(loaded.Ok());
    }
}
