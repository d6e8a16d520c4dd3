/* The grammar of the expression language: a typed LALR(1) grammar whose
 * actions build the unit through the parse context (Context.h).
 *
 * Every expression symbol carries its result type, identifiers come typed
 * from the scanner, and there is no implicit conversion: a type mismatch is
 * a syntax error. The actions run when the parser reduces, and the scanner
 * looks identifiers up when the parser asks for a token, so declarations and
 * block ends must take effect before the next token is read: default
 * reductions stay on. There is no error recovery: the first syntax error
 * ends the parse.
 */
%code requires {
#include "enginecore/parser/Lexer.h"
namespace parser {
class context;
}
}

%code {
#include "Context.h"

#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Values.h"
#include "enginecore/expr/Variable.h"

#include "vfsys/Log.h"
#include "vfsys/LogMessage.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

using namespace parser;

// Stack limits: 200 entries in the parser's frame, doubling on the heap up
// to 10,000 ("memory exhausted" beyond).
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

int expr_yylex(token_value* value, void* scanner, context* ctx)
{
    // An expression past the depth bound ends the parse: a token that no
    // rule takes makes it a syntax error before anything else is built.
    if (ctx->m_TooDeep)
        return int(EToken::INVALID);
    return lexer_next_token(value, static_cast<lexer*>(scanner));
}

void expr_yyerror(void* scanner, context*, void*, const char* message)
{
    // Diagnostics of the generated parser go out under the label "CLOG".
    const uint32_t label = Log::Label("CLOG");
    const Log::ELevel::TYPE level = _CLogLevelFromId(label);
    const ksl::string category = _CLogCategoryFromLabel(label);
    if (!Log::IsEnabled(level, category.c_str()))
        return;
    const CLFilterAction::ENUM action = _CLFilter(label);
    if (action == CLFilterAction::NONE)
        return;
    lexer* l = static_cast<lexer*>(scanner);
    _CLog(level, category.c_str(), "engine\\kernel\\Parser\\Grammar", 0, action, CLLineMode::NEW_ENTRY,
          "%s at %s(%i)\n", message, lexer_text(l), lexer_line(l));
}

/// A node just built over operands of the given depths: kept when its own
/// depth is within the bound, otherwise released (with its operands) and
/// replaced by a constant stand-in while the parse ends (see expr_yylex).
template <class T>
expr_value<T> admit(context* ctx, node_expr<T>* n, std::initializer_list<uint32_t> operands)
{
    uint32_t depth = 0;
    for (uint32_t d : operands)
        depth = std::max(depth, d);
    if (ctx->check_depth(depth + 1))
        return {n, depth + 1};
    n->release();
    return {new node_val<T>(), 1};
}

template <class T>
expr_value<T> leaf(node_expr<T>* n)
{
    return {n, 1};
}

/// A variable token as an operand: the variable node itself, whose value
/// expression is evaluated through it, so its depth counts.
template <class T>
expr_value<T> as_expr(context* ctx, variable* v)
{
    return {static_cast<var<T>*>(v), ctx->var_depth(v)};
}

/// A local, parameter or named argument: one level above its value. One
/// past the bound is refused too, so that later uses fail at once.
template <class T>
var<T>* define(context* ctx, const char* name, expr_value<T> expr)
{
    var<T>* v = new var<T>(name, expr.m_Node);
    ctx->record_var_depth(v, expr.m_Depth + 1);
    return v;
}

template <class OP, class R, class A>
expr_value<R> op1(context* ctx, expr_value<A> a)
{
    return admit<R>(ctx, new node_op1<OP, R, A>(a.m_Node), {a.m_Depth});
}

template <class OP, class R, class A, class B>
expr_value<R> op2(context* ctx, expr_value<A> a, expr_value<B> b)
{
    return admit<R>(ctx, new node_op2<OP, R, A, B>(a.m_Node, b.m_Node), {a.m_Depth, b.m_Depth});
}

template <class OP, class R, class A, class B, class C>
expr_value<R> op3(context* ctx, expr_value<A> a, expr_value<B> b, expr_value<C> c)
{
    return admit<R>(ctx, new node_op3<OP, R, A, B, C>(a.m_Node, b.m_Node, c.m_Node), {a.m_Depth, b.m_Depth, c.m_Depth});
}

template <class T>
expr_value<T> select(context* ctx, expr_value<bool> c, expr_value<T> a, expr_value<T> b)
{
    return admit<T>(ctx, new node_select<T>(c.m_Node, a.m_Node, b.m_Node), {c.m_Depth, a.m_Depth, b.m_Depth});
}

/// The name of a variable token: copied into the value, the token's
/// reference dropped.
void take_name(char (&out)[64], variable* v)
{
    const char* name = v != nullptr && v->m_Name != nullptr ? v->m_Name : "";
    std::strncpy(out, name, sizeof(out) - 1);
    out[sizeof(out) - 1] = '\0';
    if (v != nullptr)
        v->release();
}

node_expr<ksl::string>* short_text(const char* text)
{
    node_val<ksl::string>* n = new node_val<ksl::string>();
    n->m_Value = text;
    return n;
}

node_expr<ksl::string>* long_text(ksl::string* text)
{
    node_val<ksl::string>* n = new node_val<ksl::string>();
    n->m_Value.take(*text);
    delete text;
    return n;
}

template <class T>
void add_arg(context* ctx, expr_value<T> e)
{
    if (ctx->m_CurHostCall != nullptr)
        ctx->m_CurHostCall->m_CallArgs.append_node(e.m_Node);
    else
        e.m_Node->release();
}

} // namespace
}

%define api.pure full
%define api.prefix {expr_yy}
%define api.token.prefix {TOK_}
%define api.value.type {parser::token_value}
%param {void* scanner}
%lex-param {parser::context* ctx}
%parse-param {parser::context* ctx} {void* user}
%expect 0

%token IMPORT 258 SUB 259 CALL 260 IF 261 ELSEIF 262 ELSE 263 EXTERN 264 EXPORT 265 MODIFIED 266 EMPTY 267
%token BOOL 268 INT 269 FLOAT 270 VEC3 271 VEC4 272 MTX 273 STRING 274
%token SEL_XYZW 275 SEL_XYZ 276 SEL_X 277 SEL_Y 278 SEL_Z 279 SEL_W 280
%token EQ 281 NE 282 LE 283 GE 284 OR_OR 285 AND_AND 286
%token SIN 287 COS 288 TAN 289 LOG 290 LN 291 EXP 292 POW 293 MOD 294 MIN 295 MAX 296 ABS 297 CLAMP 298
%token FLOOR 299 CEIL 300 SCALE 301 ROTATE 302 TRANSLATE 303 ORIENT 304 TRANSPOSE 305 INVERT 306
%token DOT 307 CROSS 308 NORMALIZE 309 LENGTH 310 DIST 311 DIST2 312 MUL 313 MULV 314 MULP 315
%token SUBSTR 316 LOWERCASE 317 UPPERCASE 318
%token <m_Bool> BOOL_LITERAL 319
%token <m_Int> INT_LITERAL 320
%token <m_Float> FLOAT_LITERAL 321
%token <m_Text> NEW_NAME 322
%token <m_Var> BOOL_VAR 323 INT_VAR 324 FLOAT_VAR 325 VEC3_VAR 326 VEC4_VAR 327 MTX_VAR 328 STRING_VAR 329
%token <m_Text> SHORT_STRING 330
%token <m_LongText> LONG_STRING 331

%type <m_Int> modifiers
%type <m_Text> name
%type <m_Var> definition extern_declaration
%type <m_IntE> extern_argument
%type <m_Call> invocation
%type <m_BoolE> bool_expr
%type <m_IntE> int_expr
%type <m_FloatE> float_expr
%type <m_Vec3E> vec3_expr vec3_constructor
%type <m_Vec4E> vec4_expr vec4_constructor
%type <m_MtxE> mtx_expr
%type <m_StringE> string_expr

/* What the parser drops when it gives up owns references. */
%destructor { if ($$ != nullptr) $$->release(); } <m_Var>
%destructor { if ($$.m_Node != nullptr) $$.m_Node->release(); } <m_BoolE> <m_IntE> <m_FloatE> <m_Vec3E> <m_Vec4E> <m_MtxE> <m_StringE>
%destructor { delete $$; } <m_LongText>

/* Loosest first. Prefix "-" and "~" bind like the binary operators of their
   level; "!" lies between the comparisons and "||"/"&&". Comparisons and the
   conditional need no associativity: their types already keep them from
   chaining, and the conflict count is pinned at 0 above. */
%precedence '?' ':'
%left OR_OR AND_AND
%precedence '!'
%precedence EQ NE LE GE '<' '>'
%left '|' '&' '^' '~'
%left '+' '-'
%left '*' '/' '%'
%precedence SEL_X SEL_Y SEL_Z SEL_W SEL_XYZ SEL_XYZW

%start unit

%%

unit
    : imports items
    ;

imports
    : %empty
    | imports import
    ;

import
    : IMPORT SHORT_STRING   { ctx->import($2, user); }
    | IMPORT LONG_STRING    { ctx->import($2->c_str(), user); delete $2; }
    ;

items
    : %empty
    | items item
    ;

item
    : declaration
    | subroutine
    ;

declaration
    : modifiers definition ';'                          { ctx->declare_local($2, uint32_t($1)); }
    | EXTERN modifiers extern_declaration ';'           { ctx->declare_extern($3, uint32_t($2)); }
    ;

modifiers
    : %empty                { $$ = 0; }
    | modifiers EXPORT      { $$ = $1 | 1; }
    ;

name
    : NEW_NAME              { std::memcpy($$, $1, sizeof($$)); }
    | BOOL_VAR              { take_name($$, $1); }
    | INT_VAR               { take_name($$, $1); }
    | FLOAT_VAR             { take_name($$, $1); }
    | VEC3_VAR              { take_name($$, $1); }
    | VEC4_VAR              { take_name($$, $1); }
    | MTX_VAR               { take_name($$, $1); }
    | STRING_VAR            { take_name($$, $1); }
    ;

definition
    : BOOL name '=' bool_expr       { $$ = define<bool>(ctx, $2, $4); }
    | INT name '=' int_expr         { $$ = define<int>(ctx, $2, $4); }
    | FLOAT name '=' float_expr     { $$ = define<float>(ctx, $2, $4); }
    | VEC3 name '=' vec3_expr       { $$ = define<vec3>(ctx, $2, $4); }
    | VEC4 name '=' vec4_expr       { $$ = define<vec4>(ctx, $2, $4); }
    | MTX name '=' mtx_expr         { $$ = define<mtx44>(ctx, $2, $4); }
    | STRING name '=' string_expr   { $$ = define<ksl::string>(ctx, $2, $4); }
    ;

extern_declaration
    : BOOL name                                 { $$ = ctx->add_extern_var<bool>($2, $2, {nullptr, 0}); }
    | BOOL name '=' name extern_argument        { $$ = ctx->add_extern_var<bool>($2, $4, $5); }
    | INT name                                  { $$ = ctx->add_extern_var<int>($2, $2, {nullptr, 0}); }
    | INT name '=' name extern_argument         { $$ = ctx->add_extern_var<int>($2, $4, $5); }
    | FLOAT name                                { $$ = ctx->add_extern_var<float>($2, $2, {nullptr, 0}); }
    | FLOAT name '=' name extern_argument       { $$ = ctx->add_extern_var<float>($2, $4, $5); }
    | VEC3 name                                 { $$ = ctx->add_extern_var<vec3>($2, $2, {nullptr, 0}); }
    | VEC3 name '=' name extern_argument        { $$ = ctx->add_extern_var<vec3>($2, $4, $5); }
    | VEC4 name                                 { $$ = ctx->add_extern_var<vec4>($2, $2, {nullptr, 0}); }
    | VEC4 name '=' name extern_argument        { $$ = ctx->add_extern_var<vec4>($2, $4, $5); }
    | MTX name                                  { $$ = ctx->add_extern_var<mtx44>($2, $2, {nullptr, 0}); }
    | MTX name '=' name extern_argument         { $$ = ctx->add_extern_var<mtx44>($2, $4, $5); }
    | STRING name                               { $$ = ctx->add_extern_var<ksl::string>($2, $2, {nullptr, 0}); }
    | STRING name '=' name extern_argument      { $$ = ctx->add_extern_var<ksl::string>($2, $4, $5); }
    ;

extern_argument
    : %empty                { $$ = {nullptr, 0}; }
    | int_expr              { $$ = $1; }
    ;

subroutine
    : SUB NEW_NAME '('      { ctx->begin_subtree($2); }
      parameters ')' '{' statements '}'
                            { ctx->end_subtree(user); }
    ;

parameters
    : %empty
    | definition                    { ctx->declare_param($1); }
    | parameters ',' definition     { ctx->declare_param($3); }
    ;

statements
    : %empty
    | statements statement
    ;

statement
    : declaration
    | call_statement
    | if_statement
    | invocation ';'
    | invocation '{'        { ctx->start_block($1 != nullptr ? &$1->m_Body : nullptr); }
      statements '}'        { ctx->end_block(); }
    | invocation '=' SHORT_STRING   { if ($1 != nullptr) $1->m_Text = $3; }
    | invocation '=' LONG_STRING    { if ($1 != nullptr) $1->m_Text.take(*$3); delete $3; }
    ;

call_statement
    : CALL NEW_NAME         { ctx->begin_subtree_call($2); }
      '(' named_arguments ')' ';'
    ;

named_arguments
    : %empty
    | named_argument
    | named_arguments ',' named_argument
    ;

named_argument
    : name '=' bool_expr    { ctx->add_named_arg(define<bool>(ctx, $1, $3)); }
    | name '=' int_expr     { ctx->add_named_arg(define<int>(ctx, $1, $3)); }
    | name '=' float_expr   { ctx->add_named_arg(define<float>(ctx, $1, $3)); }
    | name '=' vec3_expr    { ctx->add_named_arg(define<vec3>(ctx, $1, $3)); }
    | name '=' vec4_expr    { ctx->add_named_arg(define<vec4>(ctx, $1, $3)); }
    | name '=' mtx_expr     { ctx->add_named_arg(define<mtx44>(ctx, $1, $3)); }
    | name '=' string_expr  { ctx->add_named_arg(define<ksl::string>(ctx, $1, $3)); }
    ;

if_statement
    : IF '(' bool_expr ')'  { ctx->begin_if($3.m_Node); $3.m_Node = nullptr; /* the conditional owns it now */ }
      '{' statements '}'    { ctx->end_block(); }
      else_part
    ;

else_part
    : %empty
    | else_start '{' statements '}'     { ctx->end_block(); }
    | else_start if_statement           { ctx->end_block(); }
    ;

else_start
    : ELSE                  { ctx->begin_else(); }
    ;

invocation
    : NEW_NAME '('          { ctx->begin_host_call($1); }
      arguments ')'         { $$ = ctx->m_CurHostCall; }
    ;

arguments
    : %empty
    | argument
    | arguments ',' argument
    ;

argument
    : bool_expr             { add_arg(ctx, $1); }
    | int_expr              { add_arg(ctx, $1); }
    | float_expr            { add_arg(ctx, $1); }
    | vec3_expr             { add_arg(ctx, $1); }
    | vec4_expr             { add_arg(ctx, $1); }
    | mtx_expr              { add_arg(ctx, $1); }
    | string_expr           { add_arg(ctx, $1); }
    ;

vec3_constructor
    : '[' float_expr ']'                                    { $$ = admit(ctx, new node_vec3($2.m_Node), {$2.m_Depth}); }
    | '[' float_expr ',' float_expr ',' float_expr ']'      { $$ = admit(ctx, new node_vec3($2.m_Node, $4.m_Node, $6.m_Node), {$2.m_Depth, $4.m_Depth, $6.m_Depth}); }
    ;

vec4_constructor
    : '[' float_expr ',' float_expr ',' float_expr ',' float_expr ']'  { $$ = admit(ctx, new node_vec4($2.m_Node, $4.m_Node, $6.m_Node, $8.m_Node), {$2.m_Depth, $4.m_Depth, $6.m_Depth, $8.m_Depth}); }
    | '[' vec3_expr ',' float_expr ']'                                  { $$ = admit(ctx, new node_vec4($2.m_Node, $4.m_Node), {$2.m_Depth, $4.m_Depth}); }
    ;

bool_expr
    : BOOL_LITERAL                      { $$ = leaf(new node_val<bool>($1 != 0)); }
    | BOOL_VAR                          { $$ = as_expr<bool>(ctx, $1); }
    | int_expr EQ int_expr              { $$ = op2<OP_equal, bool, int, int>(ctx, $1, $3); }
    | int_expr NE int_expr              { $$ = op2<OP_notequal, bool, int, int>(ctx, $1, $3); }
    | int_expr LE int_expr              { $$ = op2<OP_lequal, bool, int, int>(ctx, $1, $3); }
    | int_expr GE int_expr              { $$ = op2<OP_gequal, bool, int, int>(ctx, $1, $3); }
    | int_expr '<' int_expr             { $$ = op2<OP_less, bool, int, int>(ctx, $1, $3); }
    | int_expr '>' int_expr             { $$ = op2<OP_greater, bool, int, int>(ctx, $1, $3); }
    | float_expr EQ float_expr          { $$ = op2<OP_equal, bool, float, float>(ctx, $1, $3); }
    | float_expr NE float_expr          { $$ = op2<OP_notequal, bool, float, float>(ctx, $1, $3); }
    | float_expr LE float_expr          { $$ = op2<OP_lequal, bool, float, float>(ctx, $1, $3); }
    | float_expr GE float_expr          { $$ = op2<OP_gequal, bool, float, float>(ctx, $1, $3); }
    | float_expr '<' float_expr         { $$ = op2<OP_less, bool, float, float>(ctx, $1, $3); }
    | float_expr '>' float_expr         { $$ = op2<OP_greater, bool, float, float>(ctx, $1, $3); }
    | float_expr EQ int_expr            { $$ = op2<OP_equal, bool, float, int>(ctx, $1, $3); }
    | float_expr NE int_expr            { $$ = op2<OP_notequal, bool, float, int>(ctx, $1, $3); }
    | float_expr LE int_expr            { $$ = op2<OP_lequal, bool, float, int>(ctx, $1, $3); }
    | float_expr GE int_expr            { $$ = op2<OP_gequal, bool, float, int>(ctx, $1, $3); }
    | float_expr '<' int_expr           { $$ = op2<OP_less, bool, float, int>(ctx, $1, $3); }
    | float_expr '>' int_expr           { $$ = op2<OP_greater, bool, float, int>(ctx, $1, $3); }
    | bool_expr OR_OR bool_expr         { $$ = op2<OP_or, bool, bool, bool>(ctx, $1, $3); }
    | bool_expr AND_AND bool_expr       { $$ = op2<OP_and, bool, bool, bool>(ctx, $1, $3); }
    | '!' bool_expr                     { $$ = op1<OP_not, bool, bool>(ctx, $2); }
    | '!' int_expr                      { $$ = op1<OP_not, bool, int>(ctx, $2); }
    | string_expr EQ string_expr        { $$ = op2<OP_equal, bool, ksl::string, ksl::string>(ctx, $1, $3); }
    | string_expr NE string_expr        { $$ = op2<OP_notequal, bool, ksl::string, ksl::string>(ctx, $1, $3); }
    | SUBSTR '(' string_expr ',' string_expr ')'  { $$ = op2<OP_substr, bool, ksl::string, ksl::string>(ctx, $3, $5); }
    | EMPTY '(' string_expr ')'         { $$ = op1<OP_empty, bool, ksl::string>(ctx, $3); }
    | '(' bool_expr ')'                 { $$ = $2; }
    ;

int_expr
    : INT_LITERAL                       { $$ = leaf(new node_val<int>($1)); }
    | INT_VAR                           { $$ = as_expr<int>(ctx, $1); }
    | '-' int_expr                      { $$ = op1<OP_neg, int, int>(ctx, $2); }
    | '~' int_expr                      { $$ = op1<OP_not, int, int>(ctx, $2); }
    | int_expr '+' int_expr             { $$ = op2<OP_add, int, int, int>(ctx, $1, $3); }
    | int_expr '-' int_expr             { $$ = op2<OP_sub, int, int, int>(ctx, $1, $3); }
    | int_expr '*' int_expr             { $$ = op2<OP_mul, int, int, int>(ctx, $1, $3); }
    | int_expr '/' int_expr             { $$ = op2<OP_div, int, int, int>(ctx, $1, $3); }
    | int_expr '%' int_expr             { $$ = op2<OP_mod, int, int, int>(ctx, $1, $3); }
    | int_expr '|' int_expr             { $$ = op2<OP_or, int, int, int>(ctx, $1, $3); }
    | int_expr '&' int_expr             { $$ = op2<OP_and, int, int, int>(ctx, $1, $3); }
    | int_expr '^' int_expr             { $$ = op2<OP_xor, int, int, int>(ctx, $1, $3); }
    | bool_expr '?' int_expr ':' int_expr               { $$ = select<int>(ctx, $1, $3, $5); }
    | MIN '(' int_expr ',' int_expr ')'                 { $$ = op2<OP_min, int, int, int>(ctx, $3, $5); }
    | MAX '(' int_expr ',' int_expr ')'                 { $$ = op2<OP_max, int, int, int>(ctx, $3, $5); }
    | CLAMP '(' int_expr ')'                            { $$ = op1<OP_clamp, int, int>(ctx, $3); }
    | ABS '(' int_expr ')'                              { $$ = op1<OP_abs, int, int>(ctx, $3); }
    | INT '(' float_expr ')'                            { $$ = op1<OP_int, int, float>(ctx, $3); }
    | '(' int_expr ')'                                  { $$ = $2; }
    ;

float_expr
    : FLOAT_LITERAL                     { $$ = leaf(new node_val<float>($1)); }
    | FLOAT_VAR                         { $$ = as_expr<float>(ctx, $1); }
    | float_expr '+' float_expr         { $$ = op2<OP_add, float, float, float>(ctx, $1, $3); }
    | float_expr '-' float_expr         { $$ = op2<OP_sub, float, float, float>(ctx, $1, $3); }
    | float_expr '*' float_expr         { $$ = op2<OP_mul, float, float, float>(ctx, $1, $3); }
    | float_expr '/' float_expr         { $$ = op2<OP_div, float, float, float>(ctx, $1, $3); }
    | float_expr '+' int_expr           { $$ = op2<OP_add, float, float, int>(ctx, $1, $3); }
    | float_expr '-' int_expr           { $$ = op2<OP_sub, float, float, int>(ctx, $1, $3); }
    | float_expr '*' int_expr           { $$ = op2<OP_mul, float, float, int>(ctx, $1, $3); }
    | float_expr '/' int_expr           { $$ = op2<OP_div, float, float, int>(ctx, $1, $3); }
    | int_expr '+' float_expr           { $$ = op2<OP_add, float, int, float>(ctx, $1, $3); }
    | int_expr '-' float_expr           { $$ = op2<OP_sub, float, int, float>(ctx, $1, $3); }
    | int_expr '*' float_expr           { $$ = op2<OP_mul, float, int, float>(ctx, $1, $3); }
    | int_expr '/' float_expr           { $$ = op2<OP_div, float, int, float>(ctx, $1, $3); }
    | bool_expr '?' float_expr ':' float_expr           { $$ = select<float>(ctx, $1, $3, $5); }
    | POW '(' float_expr ',' float_expr ')'             { $$ = op2<OP_pow, float, float, float>(ctx, $3, $5); }
    | POW '(' float_expr ',' int_expr ')'               { $$ = op2<OP_pow, float, float, int>(ctx, $3, $5); }
    | POW '(' int_expr ',' float_expr ')'               { $$ = op2<OP_pow, float, int, float>(ctx, $3, $5); }
    | MOD '(' float_expr ',' float_expr ')'             { $$ = op2<OP_mod, float, float, float>(ctx, $3, $5); }
    | MOD '(' float_expr ',' int_expr ')'               { $$ = op2<OP_mod, float, float, int>(ctx, $3, $5); }
    | MIN '(' float_expr ',' float_expr ')'             { $$ = op2<OP_min, float, float, float>(ctx, $3, $5); }
    | MAX '(' float_expr ',' float_expr ')'             { $$ = op2<OP_max, float, float, float>(ctx, $3, $5); }
    | SIN '(' float_expr ')'                            { $$ = op1<OP_sin, float, float>(ctx, $3); }
    | COS '(' float_expr ')'                            { $$ = op1<OP_cos, float, float>(ctx, $3); }
    | TAN '(' float_expr ')'                            { $$ = op1<OP_tan, float, float>(ctx, $3); }
    | LOG '(' float_expr ')'                            { $$ = op1<OP_log, float, float>(ctx, $3); }
    | LN '(' float_expr ')'                             { $$ = op1<OP_ln, float, float>(ctx, $3); }
    | EXP '(' float_expr ')'                            { $$ = op1<OP_exp, float, float>(ctx, $3); }
    | CLAMP '(' float_expr ')'                          { $$ = op1<OP_clamp, float, float>(ctx, $3); }
    | ABS '(' float_expr ')'                            { $$ = op1<OP_abs, float, float>(ctx, $3); }
    | FLOOR '(' float_expr ')'                          { $$ = op1<OP_floor, float, float>(ctx, $3); }
    | CEIL '(' float_expr ')'                           { $$ = op1<OP_ceil, float, float>(ctx, $3); }
    | FLOAT '(' int_expr ')'                            { $$ = op1<OP_float, float, int>(ctx, $3); }
    | '-' float_expr                                    { $$ = op1<OP_neg, float, float>(ctx, $2); }
    | DOT '(' vec3_expr ',' vec3_expr ')'               { $$ = op2<OP_dot, float, vec3, vec3>(ctx, $3, $5); }
    | DOT '(' vec4_expr ',' vec4_expr ')'               { $$ = op2<OP_dot, float, vec4, vec4>(ctx, $3, $5); }
    | DOT '(' vec4_expr ',' vec3_expr ')'               { $$ = op2<OP_dot, float, vec4, vec3>(ctx, $3, $5); }
    | DOT '(' vec3_expr ',' vec4_expr ')'               { $$ = op2<OP_dot, float, vec3, vec4>(ctx, $3, $5); }
    | LENGTH '(' vec3_expr ')'                          { $$ = op1<OP_length, float, vec3>(ctx, $3); }
    | DIST '(' vec3_expr ',' vec3_expr ')'              { $$ = op2<OP_dist, float, vec3, vec3>(ctx, $3, $5); }
    | DIST2 '(' vec3_expr ',' vec3_expr ')'             { $$ = op2<OP_dist2, float, vec3, vec3>(ctx, $3, $5); }
    | vec3_expr SEL_X                   { $$ = admit(ctx, new node_extract<float, vec3>($1.m_Node, 0), {$1.m_Depth}); }
    | vec3_expr SEL_Y                   { $$ = admit(ctx, new node_extract<float, vec3>($1.m_Node, 1), {$1.m_Depth}); }
    | vec3_expr SEL_Z                   { $$ = admit(ctx, new node_extract<float, vec3>($1.m_Node, 2), {$1.m_Depth}); }
    | vec4_expr SEL_X                   { $$ = admit(ctx, new node_extract<float, vec4>($1.m_Node, 0), {$1.m_Depth}); }
    | vec4_expr SEL_Y                   { $$ = admit(ctx, new node_extract<float, vec4>($1.m_Node, 1), {$1.m_Depth}); }
    | vec4_expr SEL_Z                   { $$ = admit(ctx, new node_extract<float, vec4>($1.m_Node, 2), {$1.m_Depth}); }
    | vec4_expr SEL_W                   { $$ = admit(ctx, new node_extract<float, vec4>($1.m_Node, 3), {$1.m_Depth}); }
    | '(' float_expr ')'                { $$ = $2; }
    ;

vec3_expr
    : vec3_constructor                  { $$ = $1; }
    | VEC3_VAR                          { $$ = as_expr<vec3>(ctx, $1); }
    | vec3_expr '+' vec3_expr           { $$ = op2<OP_add, vec3, vec3, vec3>(ctx, $1, $3); }
    | vec3_expr '-' vec3_expr           { $$ = op2<OP_sub, vec3, vec3, vec3>(ctx, $1, $3); }
    | vec3_expr '*' vec3_expr           { $$ = op2<OP_mul, vec3, vec3, vec3>(ctx, $1, $3); }
    | vec3_expr '/' vec3_expr           { $$ = op2<OP_div, vec3, vec3, vec3>(ctx, $1, $3); }
    | vec3_expr '+' float_expr          { $$ = op2<OP_add, vec3, vec3, float>(ctx, $1, $3); }
    | vec3_expr '-' float_expr          { $$ = op2<OP_sub, vec3, vec3, float>(ctx, $1, $3); }
    | vec3_expr '*' float_expr          { $$ = op2<OP_mul, vec3, vec3, float>(ctx, $1, $3); }
    | vec3_expr '/' float_expr          { $$ = op2<OP_div, vec3, vec3, float>(ctx, $1, $3); }
    | bool_expr '?' vec3_expr ':' vec3_expr             { $$ = select<vec3>(ctx, $1, $3, $5); }
    | POW '(' vec3_expr ',' vec3_expr ')'               { $$ = op2<OP_pow, vec3, vec3, vec3>(ctx, $3, $5); }
    | POW '(' vec3_expr ',' float_expr ')'              { $$ = op2<OP_pow, vec3, vec3, float>(ctx, $3, $5); }
    | MIN '(' vec3_expr ',' vec3_expr ')'               { $$ = op2<OP_min, vec3, vec3, vec3>(ctx, $3, $5); }
    | MAX '(' vec3_expr ',' vec3_expr ')'               { $$ = op2<OP_max, vec3, vec3, vec3>(ctx, $3, $5); }
    | SIN '(' vec3_expr ')'                             { $$ = op1<OP_sin, vec3, vec3>(ctx, $3); }
    | COS '(' vec3_expr ')'                             { $$ = op1<OP_cos, vec3, vec3>(ctx, $3); }
    | TAN '(' vec3_expr ')'                             { $$ = op1<OP_tan, vec3, vec3>(ctx, $3); }
    | LOG '(' vec3_expr ')'                             { $$ = op1<OP_log, vec3, vec3>(ctx, $3); }
    | LN '(' vec3_expr ')'                              { $$ = op1<OP_ln, vec3, vec3>(ctx, $3); }
    | EXP '(' vec3_expr ')'                             { $$ = op1<OP_exp, vec3, vec3>(ctx, $3); }
    | CLAMP '(' vec3_expr ')'                           { $$ = op1<OP_clamp, vec3, vec3>(ctx, $3); }
    | ABS '(' vec3_expr ')'                             { $$ = op1<OP_abs, vec3, vec3>(ctx, $3); }
    | '-' vec3_expr                                     { $$ = op1<OP_neg, vec3, vec3>(ctx, $2); }
    | MULP '(' mtx_expr ',' vec3_expr ')'               { $$ = op2<OP_mulp, vec3, mtx44, vec3>(ctx, $3, $5); }
    | MULV '(' mtx_expr ',' vec3_expr ')'               { $$ = op2<OP_mulv, vec3, mtx44, vec3>(ctx, $3, $5); }
    | CROSS '(' vec3_expr ',' vec3_expr ')'             { $$ = op2<OP_cross, vec3, vec3, vec3>(ctx, $3, $5); }
    | NORMALIZE '(' vec3_expr ')'                       { $$ = op1<OP_normalize, vec3, vec3>(ctx, $3); }
    | vec4_expr SEL_XYZ                 { $$ = admit(ctx, new node_extract<vec3, vec4>($1.m_Node, 4), {$1.m_Depth}); }
    | vec3_expr SEL_XYZ                 { $$ = $1; }
    | '(' vec3_expr ')'                 { $$ = $2; }
    ;

vec4_expr
    : vec4_constructor                  { $$ = $1; }
    | VEC4_VAR                          { $$ = as_expr<vec4>(ctx, $1); }
    | vec4_expr '+' vec4_expr           { $$ = op2<OP_add, vec4, vec4, vec4>(ctx, $1, $3); }
    | vec4_expr '-' vec4_expr           { $$ = op2<OP_sub, vec4, vec4, vec4>(ctx, $1, $3); }
    | vec4_expr '*' vec4_expr           { $$ = op2<OP_mul, vec4, vec4, vec4>(ctx, $1, $3); }
    | vec4_expr '/' vec4_expr           { $$ = op2<OP_div, vec4, vec4, vec4>(ctx, $1, $3); }
    | vec4_expr '+' float_expr          { $$ = op2<OP_add, vec4, vec4, float>(ctx, $1, $3); }
    | vec4_expr '-' float_expr          { $$ = op2<OP_sub, vec4, vec4, float>(ctx, $1, $3); }
    | vec4_expr '*' float_expr          { $$ = op2<OP_mul, vec4, vec4, float>(ctx, $1, $3); }
    | vec4_expr '/' float_expr          { $$ = op2<OP_div, vec4, vec4, float>(ctx, $1, $3); }
    | bool_expr '?' vec4_expr ':' vec4_expr             { $$ = select<vec4>(ctx, $1, $3, $5); }
    | POW '(' vec4_expr ',' vec4_expr ')'               { $$ = op2<OP_pow, vec4, vec4, vec4>(ctx, $3, $5); }
    | POW '(' vec4_expr ',' float_expr ')'              { $$ = op2<OP_pow, vec4, vec4, float>(ctx, $3, $5); }
    | MIN '(' vec4_expr ',' vec4_expr ')'               { $$ = op2<OP_min, vec4, vec4, vec4>(ctx, $3, $5); }
    | MAX '(' vec4_expr ',' vec4_expr ')'               { $$ = op2<OP_max, vec4, vec4, vec4>(ctx, $3, $5); }
    | SIN '(' vec4_expr ')'                             { $$ = op1<OP_sin, vec4, vec4>(ctx, $3); }
    | COS '(' vec4_expr ')'                             { $$ = op1<OP_cos, vec4, vec4>(ctx, $3); }
    | TAN '(' vec4_expr ')'                             { $$ = op1<OP_tan, vec4, vec4>(ctx, $3); }
    | LOG '(' vec4_expr ')'                             { $$ = op1<OP_log, vec4, vec4>(ctx, $3); }
    | LN '(' vec4_expr ')'                              { $$ = op1<OP_ln, vec4, vec4>(ctx, $3); }
    | EXP '(' vec4_expr ')'                             { $$ = op1<OP_exp, vec4, vec4>(ctx, $3); }
    | CLAMP '(' vec4_expr ')'                           { $$ = op1<OP_clamp, vec4, vec4>(ctx, $3); }
    | ABS '(' vec4_expr ')'                             { $$ = op1<OP_abs, vec4, vec4>(ctx, $3); }
    | '-' vec4_expr                                     { $$ = op1<OP_neg, vec4, vec4>(ctx, $2); }
    | MUL '(' mtx_expr ',' vec4_expr ')'                { $$ = op2<OP_mulp, vec4, mtx44, vec4>(ctx, $3, $5); }
    | vec4_expr SEL_X '(' float_expr ')'                { $$ = op2<OP_replaceX, vec4, vec4, float>(ctx, $1, $4); }
    | vec4_expr SEL_Y '(' float_expr ')'                { $$ = op2<OP_replaceY, vec4, vec4, float>(ctx, $1, $4); }
    | vec4_expr SEL_Z '(' float_expr ')'                { $$ = op2<OP_replaceZ, vec4, vec4, float>(ctx, $1, $4); }
    | vec4_expr SEL_W '(' float_expr ')'                { $$ = op2<OP_replaceW, vec4, vec4, float>(ctx, $1, $4); }
    | vec4_expr SEL_XYZW                { $$ = $1; }
    | '(' vec4_expr ')'                 { $$ = $2; }
    ;

mtx_expr
    : MTX_VAR                           { $$ = as_expr<mtx44>(ctx, $1); }
    | mtx_expr '*' mtx_expr             { $$ = op2<OP_mul, mtx44, mtx44, mtx44>(ctx, $1, $3); }
    | SCALE '(' float_expr ')'                                  { $$ = op1<OP_scaling, mtx44, float>(ctx, $3); }
    | SCALE '(' float_expr ',' float_expr ',' float_expr ')'    { $$ = op3<OP_scaling, mtx44, float, float, float>(ctx, $3, $5, $7); }
    | SCALE '(' vec3_expr ')'                                   { $$ = op1<OP_scaling, mtx44, vec3>(ctx, $3); }
    | ROTATE '(' vec3_expr ',' float_expr ')'                   { $$ = op2<OP_rotation, mtx44, vec3, float>(ctx, $3, $5); }
    | ROTATE '(' float_expr ',' float_expr ',' float_expr ')'   { $$ = op3<OP_rotation, mtx44, float, float, float>(ctx, $3, $5, $7); }
    | TRANSLATE '(' float_expr ',' float_expr ',' float_expr ')' { $$ = op3<OP_translation, mtx44, float, float, float>(ctx, $3, $5, $7); }
    | TRANSLATE '(' vec3_expr ')'                               { $$ = op1<OP_translation, mtx44, vec3>(ctx, $3); }
    | ORIENT '(' vec3_expr ',' vec3_expr ')'                    { $$ = op2<OP_orientation, mtx44, vec3, vec3>(ctx, $3, $5); }
    | TRANSPOSE '(' mtx_expr ')'                                { $$ = op1<OP_transpose, mtx44, mtx44>(ctx, $3); }
    | INVERT '(' mtx_expr ')'                                   { $$ = op1<OP_invert, mtx44, mtx44>(ctx, $3); }
    | '(' mtx_expr ')'                                          { $$ = $2; }
    ;

string_expr
    : SHORT_STRING                      { $$ = leaf(short_text($1)); }
    | LONG_STRING                       { $$ = leaf(long_text($1)); }
    | STRING_VAR                        { $$ = as_expr<ksl::string>(ctx, $1); }
    | string_expr '+' string_expr       { $$ = op2<OP_add, ksl::string, ksl::string, ksl::string>(ctx, $1, $3); }
    | string_expr '+' int_expr          { $$ = op2<OP_add, ksl::string, ksl::string, int>(ctx, $1, $3); }
    | int_expr '+' string_expr          { $$ = op2<OP_add, ksl::string, int, ksl::string>(ctx, $1, $3); }
    | string_expr '+' float_expr        { $$ = op2<OP_add, ksl::string, ksl::string, float>(ctx, $1, $3); }
    | float_expr '+' string_expr        { $$ = op2<OP_add, ksl::string, float, ksl::string>(ctx, $1, $3); }
    | bool_expr '?' string_expr ':' string_expr         { $$ = select<ksl::string>(ctx, $1, $3, $5); }
    | LOWERCASE '(' string_expr ')'     { $$ = op1<OP_lowercase, ksl::string, ksl::string>(ctx, $3); }
    | UPPERCASE '(' string_expr ')'     { $$ = op1<OP_uppercase, ksl::string, ksl::string>(ctx, $3); }
    | '(' string_expr ')'               { $$ = $2; }
    ;

%%

namespace parser {

// The scanner returns the codes of EToken; they must be the grammar's.
#define EXPR_SAME_TOKEN(NAME) static_assert(int(TOK_##NAME) == int(EToken::NAME), #NAME);
EXPR_SAME_TOKEN(IMPORT) EXPR_SAME_TOKEN(SUB) EXPR_SAME_TOKEN(CALL) EXPR_SAME_TOKEN(IF) EXPR_SAME_TOKEN(ELSEIF) EXPR_SAME_TOKEN(ELSE)
EXPR_SAME_TOKEN(EXTERN) EXPR_SAME_TOKEN(EXPORT) EXPR_SAME_TOKEN(MODIFIED) EXPR_SAME_TOKEN(EMPTY) EXPR_SAME_TOKEN(BOOL) EXPR_SAME_TOKEN(INT)
EXPR_SAME_TOKEN(FLOAT) EXPR_SAME_TOKEN(VEC3) EXPR_SAME_TOKEN(VEC4) EXPR_SAME_TOKEN(MTX) EXPR_SAME_TOKEN(STRING) EXPR_SAME_TOKEN(SEL_XYZW)
EXPR_SAME_TOKEN(SEL_XYZ) EXPR_SAME_TOKEN(SEL_X) EXPR_SAME_TOKEN(SEL_Y) EXPR_SAME_TOKEN(SEL_Z) EXPR_SAME_TOKEN(SEL_W) EXPR_SAME_TOKEN(EQ)
EXPR_SAME_TOKEN(NE) EXPR_SAME_TOKEN(LE) EXPR_SAME_TOKEN(GE) EXPR_SAME_TOKEN(OR_OR) EXPR_SAME_TOKEN(AND_AND) EXPR_SAME_TOKEN(SIN)
EXPR_SAME_TOKEN(COS) EXPR_SAME_TOKEN(TAN) EXPR_SAME_TOKEN(LOG) EXPR_SAME_TOKEN(LN) EXPR_SAME_TOKEN(EXP) EXPR_SAME_TOKEN(POW)
EXPR_SAME_TOKEN(MOD) EXPR_SAME_TOKEN(MIN) EXPR_SAME_TOKEN(MAX) EXPR_SAME_TOKEN(ABS) EXPR_SAME_TOKEN(CLAMP) EXPR_SAME_TOKEN(FLOOR)
EXPR_SAME_TOKEN(CEIL) EXPR_SAME_TOKEN(SCALE) EXPR_SAME_TOKEN(ROTATE) EXPR_SAME_TOKEN(TRANSLATE) EXPR_SAME_TOKEN(ORIENT) EXPR_SAME_TOKEN(TRANSPOSE)
EXPR_SAME_TOKEN(INVERT) EXPR_SAME_TOKEN(DOT) EXPR_SAME_TOKEN(CROSS) EXPR_SAME_TOKEN(NORMALIZE) EXPR_SAME_TOKEN(LENGTH) EXPR_SAME_TOKEN(DIST)
EXPR_SAME_TOKEN(DIST2) EXPR_SAME_TOKEN(MUL) EXPR_SAME_TOKEN(MULV) EXPR_SAME_TOKEN(MULP) EXPR_SAME_TOKEN(SUBSTR) EXPR_SAME_TOKEN(LOWERCASE)
EXPR_SAME_TOKEN(UPPERCASE) EXPR_SAME_TOKEN(BOOL_LITERAL) EXPR_SAME_TOKEN(INT_LITERAL) EXPR_SAME_TOKEN(FLOAT_LITERAL) EXPR_SAME_TOKEN(NEW_NAME) EXPR_SAME_TOKEN(BOOL_VAR)
EXPR_SAME_TOKEN(INT_VAR) EXPR_SAME_TOKEN(FLOAT_VAR) EXPR_SAME_TOKEN(VEC3_VAR) EXPR_SAME_TOKEN(VEC4_VAR) EXPR_SAME_TOKEN(MTX_VAR) EXPR_SAME_TOKEN(STRING_VAR)
EXPR_SAME_TOKEN(SHORT_STRING) EXPR_SAME_TOKEN(LONG_STRING)
#undef EXPR_SAME_TOKEN
// No grammar symbol has the code that the scanner gives invalid lexemes.
static_assert(int(TOK_EXPR_YYUNDEF) != int(EToken::INVALID) && int(TOK_EXPR_YYerror) != int(EToken::INVALID));

int grammar_parse(lexer* l, context* ctx, void* user)
{
    return expr_yyparse(l, ctx, user);
}

} // namespace parser
