// IEEE 754 binary16 conversions.
#include "enginecore/math/Half.h"

#include <cstring>

uint16_t float_to_half(float value)
{
    uint32_t f;
    std::memcpy(&f, &value, sizeof f);
    const uint32_t s = (f >> 16) & 0x8000u;
    const int field = static_cast<int>((f >> 23) & 0xFFu);
    int e = field - 112;
    uint32_t m = f & 0x7FFFFFu;

    if (e <= 0) {
        // Too small for a normal half: a subnormal one, or zero (without its sign).
        if (e < -10)
            return 0;
        m = (m | 0x800000u) >> (1 - e);
        if (m & 0x1000u)
            m += 0x2000u;
        return static_cast<uint16_t>((m >> 13) | s);
    }
    if (field == 255) {
        // Infinity, or a NaN; a NaN whose top ten mantissa bits are 0 becomes infinity.
        return static_cast<uint16_t>(s | 0x7C00u | (m >> 13));
    }
    if (m & 0x1000u) {
        m += 0x2000u;
        if (m & 0x800000u) {
            m = 0;
            e += 1;
        }
    }
    if (e > 30)
        return static_cast<uint16_t>(s | 0x7C00u);
    return static_cast<uint16_t>((m >> 13) | (static_cast<uint32_t>(e) << 10) | s);
}

float half_to_float(uint16_t half)
{
    const uint32_t s = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t e = (half >> 10) & 0x1Fu;
    uint32_t m = half & 0x3FFu;
    uint32_t f;
    if (e == 0) {
        if (m == 0) {
            f = s; // signed zero
        }
        else {
            // Subnormal: shift the mantissa up until its leading bit is the hidden one.
            e = 113; // exponent of 2^-14 in float bias, minus the shifts below
            while ((m & 0x400u) == 0) {
                m <<= 1;
                --e;
            }
            m &= 0x3FFu;
            f = s | (e << 23) | (m << 13);
        }
    }
    else if (e == 31) {
        f = s | 0x7F800000u | (m << 13);
    }
    else {
        f = s | ((e + 112) << 23) | (m << 13);
    }
    float out;
    std::memcpy(&out, &f, sizeof out);
    return out;
}
