#pragma once
// Every operator instance of the expression language with its type code, in
// four families. Each list calls
//   X1(tag, result, operand, code)                   node_op1
//   X2(tag, result, first, second, code)             node_op2
//   X3(tag, result, first, second, third, code)      node_op3
//   XS(value type, code)                             node_select
// The codes are checked against the template arguments at compile time.

// bool, int and float values, and the tests of strings.
#define EXPR_SCALAR_OPERATORS(X1, X2, X3, XS)                                                                          \
    X1(OP_empty, bool, ksl::string, 0x20346000)                                                                        \
    X1(OP_not, bool, bool, 0x20010000)                                                                                 \
    X1(OP_not, bool, int, 0x20011000)                                                                                  \
    X1(OP_neg, int, int, 0x21001000)                                                                                   \
    X1(OP_not, int, int, 0x21011000)                                                                                   \
    X1(OP_abs, int, int, 0x21061000)                                                                                   \
    X1(OP_clamp, int, int, 0x21051000)                                                                                 \
    X1(OP_int, int, float, 0x212F2000)                                                                                 \
    X1(OP_neg, float, float, 0x22002000)                                                                               \
    X1(OP_abs, float, float, 0x22062000)                                                                               \
    X1(OP_clamp, float, float, 0x22052000)                                                                             \
    X1(OP_floor, float, float, 0x22032000)                                                                             \
    X1(OP_ceil, float, float, 0x22022000)                                                                              \
    X1(OP_float, float, int, 0x22041000)                                                                               \
    X1(OP_sin, float, float, 0x22072000)                                                                               \
    X1(OP_cos, float, float, 0x22082000)                                                                               \
    X1(OP_tan, float, float, 0x22092000)                                                                               \
    X1(OP_log, float, float, 0x220A2000)                                                                               \
    X1(OP_ln, float, float, 0x220B2000)                                                                                \
    X1(OP_exp, float, float, 0x220C2000)                                                                               \
    X2(OP_equal, bool, int, int, 0x30241100)                                                                           \
    X2(OP_equal, bool, float, float, 0x30242200)                                                                       \
    X2(OP_equal, bool, float, int, 0x30242100)                                                                         \
    X2(OP_equal, bool, ksl::string, ksl::string, 0x30246600)                                                           \
    X2(OP_notequal, bool, int, int, 0x30251100)                                                                        \
    X2(OP_notequal, bool, float, float, 0x30252200)                                                                    \
    X2(OP_notequal, bool, float, int, 0x30252100)                                                                      \
    X2(OP_notequal, bool, ksl::string, ksl::string, 0x30256600)                                                        \
    X2(OP_less, bool, int, int, 0x30261100)                                                                            \
    X2(OP_less, bool, float, float, 0x30262200)                                                                        \
    X2(OP_less, bool, float, int, 0x30262100)                                                                          \
    X2(OP_greater, bool, int, int, 0x30271100)                                                                         \
    X2(OP_greater, bool, float, float, 0x30272200)                                                                     \
    X2(OP_greater, bool, float, int, 0x30272100)                                                                       \
    X2(OP_lequal, bool, int, int, 0x30281100)                                                                          \
    X2(OP_lequal, bool, float, float, 0x30282200)                                                                      \
    X2(OP_lequal, bool, float, int, 0x30282100)                                                                        \
    X2(OP_gequal, bool, int, int, 0x30291100)                                                                          \
    X2(OP_gequal, bool, float, float, 0x30292200)                                                                      \
    X2(OP_gequal, bool, float, int, 0x30292100)                                                                        \
    X2(OP_substr, bool, ksl::string, ksl::string, 0x302C6600)                                                          \
    X2(OP_and, bool, bool, bool, 0x301A0000)                                                                           \
    X2(OP_or, bool, bool, bool, 0x30190000)                                                                            \
    X2(OP_add, int, int, int, 0x31141100)                                                                              \
    X2(OP_sub, int, int, int, 0x31151100)                                                                              \
    X2(OP_mul, int, int, int, 0x31161100)                                                                              \
    X2(OP_div, int, int, int, 0x31171100)                                                                              \
    X2(OP_mod, int, int, int, 0x31181100)                                                                              \
    X2(OP_or, int, int, int, 0x31191100)                                                                               \
    X2(OP_and, int, int, int, 0x311A1100)                                                                              \
    X2(OP_xor, int, int, int, 0x311B1100)                                                                              \
    X2(OP_min, int, int, int, 0x311D1100)                                                                              \
    X2(OP_max, int, int, int, 0x311E1100)                                                                              \
    X2(OP_add, float, float, float, 0x32142200)                                                                        \
    X2(OP_sub, float, float, float, 0x32152200)                                                                        \
    X2(OP_mul, float, float, float, 0x32162200)                                                                        \
    X2(OP_div, float, float, float, 0x32172200)                                                                        \
    X2(OP_add, float, float, int, 0x32142100)                                                                          \
    X2(OP_sub, float, float, int, 0x32152100)                                                                          \
    X2(OP_mul, float, float, int, 0x32162100)                                                                          \
    X2(OP_div, float, float, int, 0x32172100)                                                                          \
    X2(OP_add, float, int, float, 0x32141200)                                                                          \
    X2(OP_sub, float, int, float, 0x32151200)                                                                          \
    X2(OP_mul, float, int, float, 0x32161200)                                                                          \
    X2(OP_div, float, int, float, 0x32171200)                                                                          \
    X2(OP_pow, float, float, float, 0x321C2200)                                                                        \
    X2(OP_pow, float, float, int, 0x321C2100)                                                                          \
    X2(OP_pow, float, int, float, 0x321C1200)                                                                          \
    X2(OP_mod, float, float, float, 0x32182200)                                                                        \
    X2(OP_mod, float, float, int, 0x32182100)                                                                          \
    X2(OP_min, float, float, float, 0x321D2200)                                                                        \
    X2(OP_max, float, float, float, 0x321E2200)                                                                        \
    XS(int, 0x90000001)                                                                                                \
    XS(float, 0x90000002)

// vec3 and vec4 values.
#define EXPR_VECTOR_OPERATORS(X1, X2, X3, XS)                                                                          \
    X2(OP_dot, float, vec3, vec3, 0x321F3300)                                                                          \
    X2(OP_dot, float, vec4, vec4, 0x321F4400)                                                                          \
    X2(OP_dot, float, vec4, vec3, 0x321F4300)                                                                          \
    X2(OP_dot, float, vec3, vec4, 0x321F3400)                                                                          \
    X2(OP_dist, float, vec3, vec3, 0x322A3300)                                                                         \
    X2(OP_dist2, float, vec3, vec3, 0x322B3300)                                                                        \
    X1(OP_length, float, vec3, 0x22123000)                                                                             \
    X2(OP_add, vec3, vec3, vec3, 0x33143300)                                                                           \
    X2(OP_sub, vec3, vec3, vec3, 0x33153300)                                                                           \
    X2(OP_mul, vec3, vec3, vec3, 0x33163300)                                                                           \
    X2(OP_div, vec3, vec3, vec3, 0x33173300)                                                                           \
    X2(OP_pow, vec3, vec3, vec3, 0x331C3300)                                                                           \
    X2(OP_min, vec3, vec3, vec3, 0x331D3300)                                                                           \
    X2(OP_max, vec3, vec3, vec3, 0x331E3300)                                                                           \
    X2(OP_cross, vec3, vec3, vec3, 0x33203300)                                                                         \
    X2(OP_add, vec3, vec3, float, 0x33143200)                                                                          \
    X2(OP_sub, vec3, vec3, float, 0x33153200)                                                                          \
    X2(OP_mul, vec3, vec3, float, 0x33163200)                                                                          \
    X2(OP_div, vec3, vec3, float, 0x33173200)                                                                          \
    X2(OP_pow, vec3, vec3, float, 0x331C3200)                                                                          \
    X1(OP_neg, vec3, vec3, 0x23003000)                                                                                 \
    X1(OP_clamp, vec3, vec3, 0x23053000)                                                                               \
    X1(OP_abs, vec3, vec3, 0x23063000)                                                                                 \
    X1(OP_sin, vec3, vec3, 0x23073000)                                                                                 \
    X1(OP_cos, vec3, vec3, 0x23083000)                                                                                 \
    X1(OP_tan, vec3, vec3, 0x23093000)                                                                                 \
    X1(OP_log, vec3, vec3, 0x230A3000)                                                                                 \
    X1(OP_ln, vec3, vec3, 0x230B3000)                                                                                  \
    X1(OP_exp, vec3, vec3, 0x230C3000)                                                                                 \
    X1(OP_normalize, vec3, vec3, 0x23133000)                                                                           \
    X2(OP_add, vec4, vec4, vec4, 0x34144400)                                                                           \
    X2(OP_sub, vec4, vec4, vec4, 0x34154400)                                                                           \
    X2(OP_mul, vec4, vec4, vec4, 0x34164400)                                                                           \
    X2(OP_div, vec4, vec4, vec4, 0x34174400)                                                                           \
    X2(OP_pow, vec4, vec4, vec4, 0x341C4400)                                                                           \
    X2(OP_min, vec4, vec4, vec4, 0x341D4400)                                                                           \
    X2(OP_max, vec4, vec4, vec4, 0x341E4400)                                                                           \
    X2(OP_add, vec4, vec4, float, 0x34144200)                                                                          \
    X2(OP_sub, vec4, vec4, float, 0x34154200)                                                                          \
    X2(OP_mul, vec4, vec4, float, 0x34164200)                                                                          \
    X2(OP_div, vec4, vec4, float, 0x34174200)                                                                          \
    X2(OP_pow, vec4, vec4, float, 0x341C4200)                                                                          \
    X2(OP_replaceX, vec4, vec4, float, 0x34304200)                                                                     \
    X2(OP_replaceY, vec4, vec4, float, 0x34314200)                                                                     \
    X2(OP_replaceZ, vec4, vec4, float, 0x34324200)                                                                     \
    X2(OP_replaceW, vec4, vec4, float, 0x34334200)                                                                     \
    X1(OP_neg, vec4, vec4, 0x24004000)                                                                                 \
    X1(OP_clamp, vec4, vec4, 0x24054000)                                                                               \
    X1(OP_abs, vec4, vec4, 0x24064000)                                                                                 \
    X1(OP_sin, vec4, vec4, 0x24074000)                                                                                 \
    X1(OP_cos, vec4, vec4, 0x24084000)                                                                                 \
    X1(OP_tan, vec4, vec4, 0x24094000)                                                                                 \
    X1(OP_log, vec4, vec4, 0x240A4000)                                                                                 \
    X1(OP_ln, vec4, vec4, 0x240B4000)                                                                                  \
    X1(OP_exp, vec4, vec4, 0x240C4000)                                                                                 \
    XS(vec3, 0x90000003)                                                                                               \
    XS(vec4, 0x90000004)

// mtx44 values and the products of a matrix with a vector.
#define EXPR_MATRIX_OPERATORS(X1, X2, X3, XS)                                                                          \
    X2(OP_mul, mtx44, mtx44, mtx44, 0x35165500)                                                                        \
    X1(OP_scaling, mtx44, float, 0x250D2000)                                                                           \
    X3(OP_scaling, mtx44, float, float, float, 0x450D2220)                                                             \
    X1(OP_scaling, mtx44, vec3, 0x250D3000)                                                                            \
    X2(OP_rotation, mtx44, vec3, float, 0x350F3200)                                                                    \
    X3(OP_rotation, mtx44, float, float, float, 0x450F2220)                                                            \
    X3(OP_translation, mtx44, float, float, float, 0x450E2220)                                                         \
    X1(OP_translation, mtx44, vec3, 0x250E3000)                                                                        \
    X2(OP_orientation, mtx44, vec3, vec3, 0x35213300)                                                                  \
    X1(OP_transpose, mtx44, mtx44, 0x25105000)                                                                         \
    X1(OP_invert, mtx44, mtx44, 0x25115000)                                                                            \
    X2(OP_mulp, vec3, mtx44, vec3, 0x33225300)                                                                         \
    X2(OP_mulv, vec3, mtx44, vec3, 0x33235300)                                                                         \
    X2(OP_mulp, vec4, mtx44, vec4, 0x34225400)

// String results: concatenations and case conversions.
#define EXPR_STRING_OPERATORS(X1, X2, X3, XS)                                                                          \
    X2(OP_add, ksl::string, ksl::string, ksl::string, 0x36146600)                                                      \
    X2(OP_add, ksl::string, ksl::string, int, 0x36146100)                                                              \
    X2(OP_add, ksl::string, int, ksl::string, 0x36141600)                                                              \
    X2(OP_add, ksl::string, ksl::string, float, 0x36146200)                                                            \
    X2(OP_add, ksl::string, float, ksl::string, 0x36142600)                                                            \
    X1(OP_lowercase, ksl::string, ksl::string, 0x262D6000)                                                             \
    X1(OP_uppercase, ksl::string, ksl::string, 0x262E6000)                                                             \
    XS(ksl::string, 0x90000006)

#define EXPR_ALL_OPERATORS(X1, X2, X3, XS)                                                                             \
    EXPR_SCALAR_OPERATORS(X1, X2, X3, XS)                                                                              \
    EXPR_VECTOR_OPERATORS(X1, X2, X3, XS)                                                                              \
    EXPR_MATRIX_OPERATORS(X1, X2, X3, XS)                                                                              \
    EXPR_STRING_OPERATORS(X1, X2, X3, XS)

#define EXPR_OPERATORS_NONE(...)
