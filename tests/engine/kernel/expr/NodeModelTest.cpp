#include "ExprTestUtil.h"

#include "enginecore/kernel/ClassWriter.h"

#include "ksl/vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace exprtest;

namespace {

/// A parameter named p whose default is `def`, and a frame that binds p to
/// `arg` (the frame's vector holds the argument variable).
struct SParamFrame {
    template <class T>
    SParamFrame(node_expr<T>* arg)
    {
        insert_var(m_Args, new var<T>("p", arg));
        m_Frame.m_Args = &m_Args;
    }
    ~SParamFrame() { release_vars(m_Args); }
    var_vector m_Args;
    call_frame m_Frame;
};

} // namespace

TEST(NodePool, LastReleaseLeavesOnePageInAddressOrder)
{
    std::vector<node_val<int>*> nodes;
    for (int i = 0; i < 2500; ++i)
        nodes.push_back(val(i));
    node_pool_info busy = get_node_pool_info();
    EXPECT_GE(busy.m_Pages, 3u);
    EXPECT_GE(busy.m_InUse, 2500u);
    // Blocks are 128 bytes apart with the node after an 8-byte header.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes[0]) % 8, 0u);
    // Every block of every page is either in use or free, and a freed block
    // is the next one handed out.
    EXPECT_EQ(busy.m_InUse + busy.m_Free, busy.m_Pages * 1024u);
    node_val<int>* middle = nodes[1200];
    const uintptr_t freed = reinterpret_cast<uintptr_t>(middle);
    middle->release();
    EXPECT_EQ(get_node_pool_info().m_Free, busy.m_Free + 1);
    nodes[1200] = val(-1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes[1200]), freed);
    for (node_val<int>* n : nodes)
        n->release();
    const node_pool_info idle = get_node_pool_info();
    EXPECT_EQ(idle.m_Pages, 1u);
    EXPECT_EQ(idle.m_InUse, 0u);
    EXPECT_EQ(idle.m_Free, 1024u);
    EXPECT_TRUE(idle.m_FreeInAddressOrder);
}

TEST(NodeModel, MakeValueOfAConstant)
{
    node_val<float>* c = val(2.5f);
    EXPECT_EQ(c->make_value(false, nullptr, nullptr), c);
    EXPECT_EQ(c->m_RefCount, 2);
    EXPECT_EQ(c->make_value(true, nullptr, nullptr), c);
    EXPECT_EQ(c->m_RefCount, 2);
    c->release();
    c->release();
}

TEST(NodeModel, NewConstantsHoldTheTypesInitialValue)
{
    node_val<mtx44>* m = new node_val<mtx44>();
    EXPECT_TRUE(same(m->m_Value, mtx44()));
    m->release();
    node_val<bool>* b = new node_val<bool>();
    EXPECT_FALSE(b->m_Value);
    b->release();
    node_val<ksl::string>* s = new node_val<ksl::string>();
    EXPECT_EQ(s->m_Value.data(), nullptr);
    s->release();
}

TEST(NodeModel, BindOfConstantsIsFixed)
{
    node_val<int>* c = val(4);
    EXPECT_EQ(c->bind(nullptr, nullptr), nullptr);
    c->release();
    node_vec3* v = new node_vec3(val(1.0f), val(2.0f), val(3.0f));
    EXPECT_EQ(v->bind(nullptr, nullptr), nullptr);
    v->release();
}

TEST(NodeModel, BindRebuildsOnlyWhatChanged)
{
    counting_eval<float> speed(9.0f);
    var<float>* ext = extern_var("speed", &speed);
    SParamFrame frame(static_cast<node_expr<float>*>(ext)); // p -> the extern
    node_val<float>* y = val(2.0f);
    node_val<float>* z = val(3.0f);
    node_vec3* v = new node_vec3(param("p", static_cast<node_expr<float>*>(val(0.0f))), y, z);

    node_exp* bound = v->bind(&frame.m_Frame, nullptr);
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound, v);
    node_vec3* b = static_cast<node_vec3*>(bound);
    EXPECT_EQ(b->m_X, ext);
    EXPECT_EQ(b->m_Y, y);
    EXPECT_EQ(b->m_Z, z);
    EXPECT_EQ(y->m_RefCount, 2);
    EXPECT_EQ(z->m_RefCount, 2);
    EXPECT_TRUE(same(eval<vec3>(b), vec3(9, 2, 3)));
    bound->release();
    v->release();
    EXPECT_EQ(ext->m_RefCount, 1); // held by the frame's argument only
}

TEST(NodeModel, ConstantTestReplacesConstantOperands)
{
    counting_eval<float> speed(1.0f);
    var<float>* ext = extern_var("speed", &speed);
    auto* sum = new node_op2<OP_add, float, float, float>(val(1.0f), val(2.0f));
    node_vec3* v = new node_vec3(sum, ext, val(0.0f));
    EXPECT_FALSE(v->is_constant(false, nullptr));
    node_val<float>* first = dynamic_cast<node_val<float>*>(v->m_X);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Value, 3.0f);
    EXPECT_EQ(v->m_Y, ext);
    v->release();
}

TEST(NodeModel, OneOperandVec3HoldsItThreeTimes)
{
    node_val<float>* x = val(5.0f);
    x->add_ref(); // the test's own reference
    node_vec3* v = new node_vec3(x);
    EXPECT_EQ(x->m_RefCount, 4);
    EXPECT_TRUE(same(eval<vec3>(v), vec3(5, 5, 5)));
    v->release();
    EXPECT_EQ(x->m_RefCount, 1);
    x->release();
}

TEST(NodeModel, Vec4FormsAndExtraction)
{
    node_vec4* four = new node_vec4(val(1.0f), val(2.0f), val(3.0f), val(4.0f));
    node_vec4* pair = new node_vec4(static_cast<node_expr<vec3>*>(val(vec3(5, 6, 7))), val(8.0f));
    EXPECT_TRUE(same(eval<vec4>(four), vec4(1, 2, 3, 4)));
    EXPECT_TRUE(same(eval<vec4>(pair), vec4(5, 6, 7, 8)));

    four->add_ref();
    auto* w = new node_extract<float, vec4>(four, 3);
    auto* xyz = new node_extract<vec3, vec4>(pair, 4);
    auto* y = new node_extract<float, vec3>(val(vec3(1, 2, 3)), 1);
    EXPECT_EQ(eval<float>(w), 4.0f);
    EXPECT_TRUE(same(eval<vec3>(xyz), vec3(5, 6, 7)));
    EXPECT_EQ(eval<float>(y), 2.0f);

    // A rebuilt vec4 keeps its form.
    counting_eval<vec3> dir(vec3(1, 1, 1));
    SParamFrame frame(static_cast<node_expr<vec3>*>(extern_var("dir", &dir)));
    node_vec4* form = new node_vec4(param("p", static_cast<node_expr<vec3>*>(val(vec3()))), val(1.0f));
    node_exp* bound = form->bind(&frame.m_Frame, nullptr);
    ASSERT_NE(bound, form);
    EXPECT_NE(static_cast<node_vec4*>(bound)->m_XYZ, nullptr);
    EXPECT_TRUE(same(eval<vec4>(static_cast<node_vec4*>(bound)), vec4(1, 1, 1, 1)));
    bound->release();
    form->release();

    four->release();
    w->release();
    xyz->release();
    y->release();
}

TEST(NodeModel, AndOrShortCircuit)
{
    counting_eval<bool> side(true);
    auto* a = new node_op2<OP_and, bool, bool, bool>(val(false), extern_var("side", &side));
    auto* o = new node_op2<OP_or, bool, bool, bool>(val(true), extern_var("side", &side));
    EXPECT_FALSE(eval<bool>(a));
    EXPECT_TRUE(eval<bool>(o));
    EXPECT_EQ(side.m_Calls, 0);
    auto* both = new node_op2<OP_and, bool, bool, bool>(val(true), extern_var("side", &side));
    EXPECT_TRUE(eval<bool>(both));
    EXPECT_EQ(side.m_Calls, 1);
    a->release();
    o->release();
    both->release();
}

TEST(NodeModel, BindOfAndWithAFixedSide)
{
    counting_eval<bool> flag(true);
    struct Case {
        bool second;
        bool returnsFirst;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.second);
        var<bool>* ext = extern_var("flag", &flag);
        SParamFrame frame(static_cast<node_expr<bool>*>(ext));
        auto* n = new node_op2<OP_and, bool, bool, bool>(param("p", static_cast<node_expr<bool>*>(val(false))),
                                                         val(c.second));
        node_exp* bound = n->bind(&frame.m_Frame, nullptr);
        if (c.returnsFirst) {
            EXPECT_EQ(bound, ext);
            bound->release();
        }
        else {
            EXPECT_EQ(bound, nullptr);
            EXPECT_FALSE(eval<bool>(n, &frame.m_Frame));
        }
        n->release();
    }
}

TEST(NodeModel, SaveWritesCountOne)
{
    node_val<int>* c = val(77);
    for (int i = 0; i < 4; ++i)
        c->add_ref();
    ASSERT_EQ(c->m_RefCount, 5);
    IClassWriter* w = CreateClassWriter(EClassWriterPlatform::LINUX64);
    save_tree(w, c);
    ksl::vector<unsigned char> data, header;
    ASSERT_TRUE(w->Finish(false));
    ASSERT_TRUE(w->WriteToBuffers(data, header));
    DestroyClassWriter(w);
    ASSERT_EQ(data.size(), sizeof(node_val<int>));
    int32_t count = 0, value = 0;
    std::memcpy(&count, data.data() + 16, 4);
    std::memcpy(&value, data.data() + 24, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(value, 77);
    for (int i = 0; i < 5; ++i)
        c->release();
}

TEST(NodeModel, SimplifyFoldsAConstantTree)
{
    const uint32_t before = get_node_pool_info().m_InUse;
    auto* tree = new node_op2<OP_mul, int, int, int>(new node_op2<OP_add, int, int, int>(val(2), val(3)), val(4));
    node_exp* folded = tree->simplify(false, nullptr);
    node_val<int>* c = dynamic_cast<node_val<int>*>(folded);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Value, 20);
    EXPECT_EQ(get_node_pool_info().m_InUse, before + 1); // the tree is gone
    folded->release();
}
