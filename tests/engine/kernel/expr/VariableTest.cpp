#include "ExprTestUtil.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {

template <class T>
var<T>* make_var(const char* name, node_expr<T>* expr, uint8_t cls)
{
    var<T>* v = new var<T>(name, expr);
    v->set_class_flags(cls, 0);
    return v;
}

} // namespace

TEST(Variable, ParameterTakesTheArgumentOfItsNameAndType)
{
    var<int>* p = make_var<int>("p", val(1), EVarClass::PARAM);
    struct Case {
        const char* name;
        bool sameType;
        int expected;
    };
    for (const Case& c : {Case{"same type", true, 5}, Case{"other type", false, 1}}) {
        SCOPED_TRACE(c.name);
        var_vector args;
        if (c.sameType)
            insert_var(args, new var<int>("p", val(5)));
        else
            insert_var(args, new var<float>("p", val(5.0f)));
        call_frame frame{&args, nullptr};
        EXPECT_EQ(eval<int>(p, &frame), c.expected);
        release_vars(args);
    }
    EXPECT_EQ(eval<int>(p), 1); // no frame: the default
    p->release();
}

TEST(Variable, ArgumentIsEvaluatedInTheCallersFrame)
{
    // The caller's parameter q is 7 in the caller's frame; the callee's p is
    // bound to the expression q. The callee's frame does not know q.
    var_vector callerArgs;
    insert_var(callerArgs, new var<int>("q", val(7)));
    call_frame caller{&callerArgs, nullptr};

    var_vector calleeArgs;
    insert_var(calleeArgs, new var<int>("p", make_var<int>("q", val(-1), EVarClass::PARAM)));
    call_frame callee{&calleeArgs, &caller};

    var<int>* p = make_var<int>("p", val(0), EVarClass::PARAM);
    EXPECT_EQ(eval<int>(p, &callee), 7);
    p->release();
    release_vars(calleeArgs);
    release_vars(callerArgs);
}

TEST(Variable, BindOfALocal)
{
    var<int>* fixed = make_var<int>("a", val(3), EVarClass::LOCAL);
    EXPECT_EQ(fixed->bind(nullptr, nullptr), nullptr);
    fixed->release();

    // A local whose expression becomes a new node is dropped from the bound tree.
    var_vector args;
    counting_eval<int> ext(4);
    var<int>* e = new var<int>("e", &ext, nullptr, "e");
    e->set_class_flags(EVarClass::EXTERN, 0);
    insert_var(args, new var<int>("p", e));
    call_frame frame{&args, nullptr};
    auto* sum = new node_op2<OP_add, int, int, int>(make_var<int>("p", val(0), EVarClass::PARAM), val(1));
    var<int>* local = make_var<int>("b", sum, EVarClass::LOCAL);
    node_exp* bound = local->bind(&frame, nullptr);
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(bound, local);
    EXPECT_EQ(dynamic_cast<variable*>(bound), nullptr);
    EXPECT_EQ(eval<int>(static_cast<node_expr<int>*>(bound)), 5);
    bound->release();
    local->release();
    release_vars(args);
}

TEST(Variable, SortedVectorLookups)
{
    var_vector vars;
    var<int>* older = new var<int>("speed", val(1));
    var<int>* newer = new var<int>("speed", val(2));
    insert_var(vars, new var<float>("speed", val(1.0f)));
    insert_var(vars, older);
    insert_var(vars, new var<bool>("alpha", val(true)));
    insert_var(vars, new var<int>("zeta", val(0)));
    insert_var(vars, newer);
    ASSERT_EQ(vars.size(), 5u);
    for (uint32_t i = 1; i < vars.size(); ++i)
        EXPECT_LE(std::strcmp(vars[i - 1]->m_Name, vars[i]->m_Name), 0);

    EXPECT_EQ(find_var(vars, "speed", ETypeIndex::INT), static_cast<variable*>(newer));
    // Any type: the first of the name, the one with the smallest type index.
    EXPECT_EQ(find_var(vars, "speed", ETypeIndex::ANY), static_cast<variable*>(newer));
    EXPECT_EQ(find_var(vars, "speed", ETypeIndex::FLOAT)->m_Type, ETypeIndex::FLOAT);
    EXPECT_EQ(find_var(vars, "speed", ETypeIndex::VEC3), nullptr);
    EXPECT_EQ(find_var(vars, "spee", ETypeIndex::ANY), nullptr);
    EXPECT_EQ(find_var(vars, "Speed", ETypeIndex::ANY), nullptr); // case-sensitive

    variable* found = find_var_ref(vars, "zeta", ETypeIndex::ANY);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<var<int>*>(found)->m_RefCount, 2);
    found->release();
    release_vars(vars);
    EXPECT_TRUE(vars.empty());
}

TEST(Variable, Describe)
{
    struct Case {
        uint8_t cls;
        const char* text;
    };
    for (const Case& c : {Case{EVarClass::LOCAL, "(var x = )"}, Case{EVarClass::PARAM, "(var param x = )"},
                          Case{EVarClass::EXTERN, "(var extern x)"}}) {
        var<float>* v = new var<float>("x", val(0.0f));
        v->set_class_flags(c.cls, 0);
        ksl::string text;
        v->describe(text);
        EXPECT_STREQ(text.c_str(), c.text);
        v->release();
    }
}

TEST(Variable, ExportedParameterIsReportedAndKept)
{
    testsupport::CLogCapture log;
    var<int>* v = new var<int>("speed", val(0));
    v->set_class_flags(EVarClass::PARAM, FVarFlags::EXPORT);
    EXPECT_TRUE(log.Contains("[parser::variable::set_class_flags] var 'speed' declared export and param!"));
    EXPECT_EQ(v->m_Class, EVarClass::PARAM);
    EXPECT_EQ(v->m_ClassFlags, FVarFlags::EXPORT);
    v->release();
}

TEST(Variable, ExternWithArgumentExpression)
{
    arg_eval table;
    var_vector args;
    insert_var(args, new var<int>("p", val(4)));
    call_frame frame{&args, nullptr};

    auto* index = new node_op2<OP_add, int, int, int>(new var<int>("p", val(1)), val(1));
    static_cast<var<int>*>(index->m_Arg1)->set_class_flags(EVarClass::PARAM, 0);
    var<float>* e = new var<float>("lamp", &table, index, "lamp_level");
    e->set_class_flags(EVarClass::EXTERN, 0);
    EXPECT_STREQ(e->m_ExternName, "lamp_level");
    EXPECT_EQ(eval<float>(e), 20.0f);         // p defaults to 1
    EXPECT_EQ(eval<float>(e, &frame), 50.0f); // p is 4 in the frame
    EXPECT_EQ(e->m_ArgValue, 5);

    // Bound under the frame, the argument is fixed in a copy of the extern.
    node_exp* bound = e->bind(&frame, nullptr);
    ASSERT_NE(bound, e);
    var<float>* copy = static_cast<var<float>*>(bound);
    EXPECT_EQ(copy->m_ArgExpr, nullptr);
    EXPECT_EQ(copy->m_ArgValue, 5);
    EXPECT_EQ(copy->m_Class, EVarClass::EXTERN);
    EXPECT_EQ(eval<float>(copy), 50.0f);
    bound->release();

    // Without arguments in the frame an extern binds to itself: never fixed.
    EXPECT_EQ(e->bind(nullptr, nullptr), e);
    e->release();
    EXPECT_FALSE(e->is_constant(true, nullptr));
    e->release();
    release_vars(args);
}

TEST(Variable, ConstantTestOfParameters)
{
    var<int>* p = new var<int>("p", new node_op2<OP_add, int, int, int>(val(1), val(2)));
    p->set_class_flags(EVarClass::PARAM, 0);
    EXPECT_TRUE(p->is_constant(true, nullptr));
    EXPECT_FALSE(p->is_constant(false, nullptr));
    EXPECT_NE(dynamic_cast<node_val<int>*>(p->m_Expr), nullptr); // the default was folded
    p->release();

    var<int>* local = new var<int>("l", val(3));
    local->set_class_flags(EVarClass::LOCAL, 0);
    node_exp* s = local->simplify(false, nullptr);
    ASSERT_NE(dynamic_cast<node_val<int>*>(s), nullptr);
    EXPECT_EQ(static_cast<node_val<int>*>(s)->m_Value, 3);
    s->release();
}

TEST(Variable, FlagsComeFromTheExpressionOrTheEvaluator)
{
    counting_eval<float> ext(1.0f, 0x30);
    var<float>* e = new var<float>("e", &ext, nullptr, "e");
    EXPECT_EQ(e->m_Flags, 0x30u);
    auto* sum = new node_op2<OP_add, float, float, float>(e, val(1.0f));
    EXPECT_EQ(sum->m_Flags, 0x30u);
    var<float>* local = new var<float>("l", sum);
    EXPECT_EQ(local->m_Flags, 0x30u);
    local->release();
}
