#include "ExprTestUtil.h"

#include <gtest/gtest.h>

using namespace exprtest;

TEST(OperatorNodes, TypeCodes)
{
    EXPECT_EQ((node_op2<OP_add, float, int, float>::type_code), 0x32141200u);
    EXPECT_EQ(node_select<float>::type_code, 0x90000002u);
    EXPECT_EQ((node_op2<OP_substr, bool, ksl::string, ksl::string>::type_code), 0x302C6600u);
    EXPECT_EQ((node_op3<OP_rotation, mtx44, float, float, float>::type_code), 0x450F2220u);
    EXPECT_EQ(node_val<ksl::string>::type_code, 0x06000000u);
    EXPECT_EQ(var<bool>::type_code, 0x10000000u);
    EXPECT_EQ(node_vec3::type_code, 0x63000000u);
    EXPECT_EQ(node_vec4::type_code, 0x74000000u);
    EXPECT_EQ((node_extract<float, vec3>::type_code), 0x82000003u);
    EXPECT_EQ((node_extract<vec3, vec4>::type_code), 0x83000004u);
}

TEST(OperatorNodes, BindUnderAFrameThatFixesEverything)
{
    var_vector args;
    insert_var(args, new var<int>("x", val(2)));
    call_frame frame{&args, nullptr};
    auto* sum = new node_op2<OP_add, int, int, int>(param("x", static_cast<node_expr<int>*>(val(0))), val(1));
    EXPECT_EQ(sum->bind(&frame, nullptr), nullptr);
    sum->add_ref();
    node_exp* v = sum->make_value(true, &frame, nullptr);
    EXPECT_EQ(static_cast<node_val<int>*>(v)->m_Value, 3);
    v->release();
    sum->release();
    release_vars(args);
}

TEST(OperatorNodes, BindSharesWhatDidNotChange)
{
    counting_eval<float> ea(1.0f), eb(2.0f);
    var<float>* a = extern_var("a", &ea);
    var<float>* b = extern_var("b", &eb);
    auto* n = new node_op2<OP_mul, float, float, float>(a, b);
    const uint32_t before = get_node_pool_info().m_InUse;
    node_exp* bound = n->bind(nullptr, nullptr);
    EXPECT_EQ(bound, n);
    EXPECT_EQ(n->m_RefCount, 2);
    EXPECT_EQ(a->m_RefCount, 1);
    EXPECT_EQ(b->m_RefCount, 1);
    EXPECT_EQ(get_node_pool_info().m_InUse, before);
    bound->release();
    n->release();
}

TEST(OperatorNodes, BindRebuildsThePathFromTheChangedOperand)
{
    counting_eval<float> e(5.0f);
    var<float>* ext = extern_var("e", &e);
    var_vector args;
    insert_var(args, new var<float>("p", ext));
    call_frame frame{&args, nullptr};
    node_val<float>* two = val(2.0f);
    auto* n = new node_op2<OP_sub, float, float, float>(param("p", static_cast<node_expr<float>*>(val(0.0f))), two);
    node_exp* bound = n->bind(&frame, nullptr);
    ASSERT_NE(bound, n);
    auto* b = static_cast<node_op2<OP_sub, float, float, float>*>(bound);
    EXPECT_EQ(b->m_Arg1, ext);
    EXPECT_EQ(b->m_Arg2, two);
    EXPECT_EQ(two->m_RefCount, 2);
    EXPECT_EQ(eval<float>(b), 3.0f);
    bound->release();
    n->release();
    release_vars(args);
}

TEST(OperatorNodes, SelectWithAFixedConditionBindsToTheChosenValue)
{
    counting_eval<int> e(5);
    for (bool cond : {true, false}) {
        SCOPED_TRACE(cond);
        var<int>* ext = extern_var("e", &e);
        node_val<int>* other = val(9);
        auto* s = new node_select<int>(val(cond), ext, other);
        node_exp* bound = s->bind(nullptr, nullptr);
        if (cond)
            EXPECT_EQ(bound, ext);
        else
            EXPECT_EQ(bound, other);
        EXPECT_EQ(dynamic_cast<node_select<int>*>(bound), nullptr);
        bound->release();
        s->release();
    }
    // A condition that the frame changes keeps a select node.
    counting_eval<bool> c(true);
    auto* s = new node_select<int>(extern_var("c", &c), val(1), val(2));
    node_exp* bound = s->bind(nullptr, nullptr);
    EXPECT_EQ(bound, s);
    bound->release();
    s->release();
}

TEST(OperatorNodes, ConstantTestFreezesConstantOperandsOnce)
{
    counting_eval<int> e(5);
    auto* n = new node_op2<OP_add, int, int, int>(extern_var("e", &e), new node_op1<OP_neg, int, int>(val(4)));
    EXPECT_FALSE(n->is_constant(false, nullptr));
    auto* frozen = dynamic_cast<node_val<int>*>(n->m_Arg2);
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->m_Value, -4);
    const uint32_t before = get_node_pool_info().m_InUse;
    EXPECT_FALSE(n->is_constant(false, nullptr));
    EXPECT_EQ(n->m_Arg2, frozen);
    EXPECT_EQ(get_node_pool_info().m_InUse, before);

    // Three operands: every constant one is frozen.
    auto* s = new node_op3<OP_scaling, mtx44, float, float, float>(
        new node_op1<OP_neg, float, float>(val(1.0f)), extern_var("f", static_cast<extern_eval<float>*>(nullptr)),
        new node_op1<OP_abs, float, float>(val(-3.0f)));
    EXPECT_FALSE(s->is_constant(false, nullptr));
    EXPECT_NE(dynamic_cast<node_val<float>*>(s->m_Arg1), nullptr);
    EXPECT_NE(dynamic_cast<variable*>(s->m_Arg2), nullptr);
    EXPECT_NE(dynamic_cast<node_val<float>*>(s->m_Arg3), nullptr);
    // One operand: the node answers what its operand answers.
    auto* one = new node_op1<OP_neg, float, float>(new node_op1<OP_abs, float, float>(val(2.0f)));
    EXPECT_TRUE(one->is_constant(false, nullptr));
    EXPECT_EQ(dynamic_cast<node_val<float>*>(one->m_Arg1), nullptr);
    one->release();
    s->release();
    n->release();
}

TEST(OperatorNodes, FlagsAreTheOrOfTheOperands)
{
    counting_eval<float> a(1.0f, 0x1), b(2.0f, 0x4);
    auto* n = new node_op3<OP_translation, mtx44, float, float, float>(new var<float>("a", &a, nullptr, "a"), val(0.0f),
                                                                       new var<float>("b", &b, nullptr, "b"));
    EXPECT_EQ(n->m_Flags, 0x5u);
    n->release();
}
