#include "ExprTestUtil.h"

#include <gtest/gtest.h>

using namespace exprtest;

TEST(Statements, HostCallArgumentsBecomeConstants)
{
    subtree* tree = new subtree("main");
    node_function* call = new node_function("SetColor");
    call->m_CallArgs.append_node(new node_op2<OP_add, int, int, int>(val(1), val(2)));
    call->m_CallArgs.append_node(new node_vec3(val(1.0f), val(0.5f), val(0.0f)));
    call->m_CallArgs.append_node(val(true));
    node_function* nested = new node_function("Entry");
    nested->m_CallArgs.append_node(new node_op1<OP_neg, float, float>(val(2.0f)));
    call->m_Body.append_node(nested);
    tree->m_Body.append_node(call);

    for (node_list::link* l = tree->m_Body.first(); l != nullptr; l = l->m_Next)
        static_cast<node_statement*>(l->m_Node)->simplify(false, nullptr);

    ASSERT_EQ(call->m_CallArgs.size(), 3u);
    node_list::link* arg = call->m_CallArgs.first();
    ASSERT_NE(dynamic_cast<node_val<int>*>(arg->m_Node), nullptr);
    EXPECT_EQ(static_cast<node_val<int>*>(arg->m_Node)->m_Value, 3);
    ASSERT_NE(dynamic_cast<node_val<vec3>*>(arg->m_Next->m_Node), nullptr);
    EXPECT_NE(dynamic_cast<node_val<bool>*>(arg->m_Next->m_Next->m_Node), nullptr);
    ASSERT_NE(dynamic_cast<node_val<float>*>(nested->m_CallArgs.first()->m_Node), nullptr);
    EXPECT_STREQ(call->m_FuncName.c_str(), "SetColor");
    tree->release();
}

TEST(Statements, ConstantConditionIsFoldedAndBothBranchesStay)
{
    node_if* cond = new node_if(new node_op2<OP_less, bool, int, int>(val(1), val(2)));
    cond->m_Body.append_node(new node_function("Then"));
    cond->m_Else.append_node(new node_function("Else"));
    cond->simplify(false, nullptr);
    auto* folded = dynamic_cast<node_val<bool>*>(cond->m_Cond);
    ASSERT_NE(folded, nullptr);
    EXPECT_TRUE(folded->m_Value);
    EXPECT_EQ(cond->m_Body.size(), 1u);
    EXPECT_EQ(cond->m_Else.size(), 1u);
    cond->release();
}

TEST(Statements, SubtreeCallsHoldTheirCallee)
{
    subtree* callee = new subtree("helper");
    node_call* call = new node_call(callee); // takes the builder's reference
    callee->add_ref();                       // the unit's reference
    insert_var(call->m_NamedArgs, new var<int>("n", val(3)));
    call->simplify(false, nullptr);
    EXPECT_EQ(callee->m_RefCount, 2);
    call->release();
    EXPECT_EQ(callee->m_RefCount, 1);
    callee->release();

    node_call* unknown = new node_call(nullptr);
    unknown->release();
}

TEST(Statements, ListPoolsLiveWhileAListIsAttached)
{
    ASSERT_EQ(node_list::pool_pages(node_list::ARGS), 0u);
    {
        node_list a;
        node_list b;
        a.attach_args();
        b.attach_args();
        for (int i = 0; i < 300; ++i)
            (i % 2 == 0 ? a : b).append_node(val(i));
        EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 2u);
        EXPECT_EQ(node_list::pool_blocks_in_use(node_list::ARGS), 300u);
        EXPECT_EQ(a.size(), 150u);
        int sum = 0;
        for (node_list::link* l = a.first(); l != nullptr; l = l->m_Next)
            sum += static_cast<node_val<int>*>(l->m_Node)->m_Value;
        EXPECT_EQ(sum, 2 * (149 * 150 / 2));
        a.release_all();
        b.release_all();
        // No block in use: only the newest page is kept.
        EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 1u);
        EXPECT_EQ(node_list::pool_blocks_in_use(node_list::ARGS), 0u);
        a.detach();
        EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 1u);
        b.detach();
        EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 0u);
    }
    node_function* f = new node_function("Again");
    f->m_CallArgs.append_node(val(1));
    EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 1u);
    f->release();
    EXPECT_EQ(node_list::pool_pages(node_list::ARGS), 0u);
}
