// The wind and rain record, rebuilt once per frame from the level's
// variables, and the wind power setter of the game.
#include "enginecore/level/Level.h"
#include "enginecore/render/vars/VarMgr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float TWO_PI_OVER_50 = 0.12566371f;

/// sin(2 pi i / 256): the wind's gusts read this table, never sin itself.
struct SSineTable {
    SSineTable()
    {
        for (int i = 0; i < 256; ++i)
            m_Values[i] = float(std::sin(double(TWO_PI) * i / 256.0));
    }
    float operator()(float x) const
    {
        double steps = double(x) * 256.0 / double(TWO_PI);
        // Out-of-range values (huge or not a number) read entry 0.
        if (!(std::fabs(steps) < 9.0e18))
            steps = 0.0;
        return m_Values[uint64_t(int64_t(steps)) & 255u];
    }
    float m_Values[256];
};

const SSineTable& Sine()
{
    static const SSineTable table;
    return table;
}

vec3 Normalised(const vec3& v, float minLength)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > minLength ? vec3(v.x / length, v.y / length, v.z / length) : v;
}

void StoreVec3(float* out, const vec3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

float Gust(float x) { return x < 0.0f ? x * (0.9f * x + 1.0f) : x; }

} // namespace

void SLevelWind::Reset()
{
    std::fill(std::begin(m_Fields), std::end(m_Fields), 0.0f);
    m_Fields[POWER] = 1.0f;
    m_Fields[WAVE_SCALE] = 1.0f;
    m_Fields[DIR] = 1.0f;
    for (uint32_t i = POWER_A; i < POWER_A + 8; ++i)
        m_Fields[i] = 1.0f;
    m_Fields[TWO_PI_OVER_50] = 0.12566371f;
    m_Fields[SIDE] = 1.0f;
    m_Fields[SIDE + 1] = 1.0f;
    m_Fields[SIDE + 2] = 1.0f;
}

void CLevel::UpdateWind()
{
    SLevelWind& wind = m_FrameData.Edit().m_Wind;
    float* f = wind.m_Fields;

    const float rain = ReadFloat(ELevelVar::RAIN_STRENGTH, 0.0f);
    const vec3 readDir = ReadVec3(ELevelVar::WIND_DIR, vec3(1.0f, 0.0f, 0.0f));
    const float power = ReadFloat(ELevelVar::WIND_POWER, 1.0f);
    const float speed = ReadFloat(ELevelVar::WIND_SPEED, 1.0f);
    const float omniPower = ReadFloat(ELevelVar::WIND_OMNI_POWER, 0.0f);
    float omniRange = 0.0f;
    vec3 omniPos(0.0f, 0.0f, 0.0f);
    if (omniPower > 0.0f) {
        omniRange = ReadFloat(ELevelVar::WIND_OMNI_RANGE, 0.0f);
        omniPos = ReadVec3(ELevelVar::WIND_OMNI_POS, vec3(0.0f, 0.0f, 0.0f));
    }
    f[SLevelWind::OMNI_POWER] = omniPower;
    f[SLevelWind::OMNI_RANGE_SQ] = omniRange * omniRange;
    StoreVec3(f + SLevelWind::OMNI_POS, omniPos);
    f[SLevelWind::RAIN] = rain;

    const vec3 dir = Normalised(readDir, 1e-6f);
    StoreVec3(f + SLevelWind::DIR, dir);
    f[SLevelWind::POWER] = power;

    const float u = f[SLevelWind::WAVE_SCALE];
    const float r = u != 0.0f ? 1.0f / u : 1e10f;
    f[SLevelWind::POWER_A] = power * 0.015f;
    f[SLevelWind::POWER_B] = power * 0.03f;
    f[SLevelWind::WAVE_A] = r * 22.0f;
    f[SLevelWind::POWER_C] = power * 0.015f;
    f[SLevelWind::POWER_D] = power * 0.03f;
    const float divA = r * 30.6f;
    const float divB = r * 3.06f;
    const float divC = r * 2.36f;

    StoreVec3(f + SLevelWind::SIDE, Normalised(vec3(-dir.z, 0.01f, dir.x), 0.0f));
    f[SLevelWind::TWO_PI_OVER_50] = TWO_PI_OVER_50;

    const float phase = GetLevelTimeSeconds() * TWO_PI * speed;
    f[SLevelWind::PHASE] = phase;

    const SSineTable& s = Sine();
    const float b = std::max(s(phase / 13.0f), 0.0f);
    const float sc = s(phase * 0.14064698f);
    const float sd = s(phase * 0.08257639f);
    const float c = Gust(sc * sc * sc * b);
    const float d = Gust(sd * sd * sd * b);
    const float gust = power * (0.19f * d + 0.14f * c);
    f[SLevelWind::GUST] = gust;
    StoreVec3(f + SLevelWind::GUST_DIR, vec3(gust * dir.x, gust * dir.y, gust * dir.z));

    f[SLevelWind::PHASE_A] = divA != 0.0f ? phase / divA : 0.0f;
    f[SLevelWind::PHASE_B] = divB != 0.0f ? phase / divB : 0.0f;
    f[SLevelWind::PHASE_C] = divC != 0.0f ? phase / divC : 0.0f;
    // The debug arrows need a camera and the debug drawing of other areas;
    // nothing turns the switch on yet.
    (void)m_WindDebug;
}

void CLevel::SetWindPower(float power)
{
    m_FrameData.Edit().m_Wind.m_Fields[SLevelWind::POWER] = power;
    if (g_VarMgr != nullptr)
        g_VarMgr->SetFloat("f_wind_power", power, GetVarSet());
}
