// The ocean: a calm level with waves rolling out of four fixed centres,
// described by five variables of the level's set.
#include "enginecore/level/Level.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979323846f;
/// Used for a wave value the level holds no handle for.
constexpr float MISSING_WAVE_VALUE = 0.01f;

struct SWaveCentre {
    float x;
    float z;
};
constexpr SWaveCentre WAVE_CENTRES[4] = {
    {283.71979f, 644.10645f},
    {643.88159f, 355.96011f},
    {701.93842f, 108.92475f},
    {213.53775f, 149.6707f},
};

} // namespace

bool CLevel::IsOceanEnabled() { return m_Vars[ELevelVar::OCEAN_ON] != nullptr && ReadInt(ELevelVar::OCEAN_ON, 0) != 0; }

float CLevel::GetOceanLevel(const vec3& position, bool withWaves) { return ComputeOceanLevel(position, withWaves); }

float CLevel::ComputeOceanLevel(const vec3& position, bool withWaves)
{
    if (!IsOceanEnabled())
        return NO_OCEAN;
    const float level = ReadFloat(ELevelVar::OCEAN_LEVEL, NO_OCEAN);
    if (!withWaves)
        return level;
    const float height = ReadFloat(ELevelVar::OCEAN_WAVE_HEIGHT, MISSING_WAVE_VALUE);
    if (height == 0.0f)
        return level;
    const float length = ReadFloat(ELevelVar::OCEAN_WAVE_LENGTH, MISSING_WAVE_VALUE);
    const float speed = ReadFloat(ELevelVar::OCEAN_WAVE_SPEED, MISSING_WAVE_VALUE);
    const float k = std::fabs(length) > 1e-5f ? PI / length : 1.0f;
    const float phase = speed * GetLevelTimeSeconds();

    float r[4];
    float lengthSq = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float dx = position.x - WAVE_CENTRES[i].x;
        const float dz = position.z - WAVE_CENTRES[i].z;
        r[i] = std::sqrt(dx * dx + dz * dz);
        lengthSq += r[i] * r[i];
    }
    const float weightsLength = std::sqrt(lengthSq);
    float result = level;
    for (int i = 0; i < 4; ++i) {
        const float g = weightsLength > 1e-6f ? r[i] / weightsLength : r[i];
        result += height * g * (1.0f + std::sin(k * r[i] + phase)) * 0.5f;
    }
    return result;
}

float CLevel::GetMaxOceanLevel()
{
    if (!IsOceanEnabled())
        return NO_OCEAN;
    return ReadFloat(ELevelVar::OCEAN_LEVEL, NO_OCEAN) + ReadFloat(ELevelVar::OCEAN_WAVE_HEIGHT, MISSING_WAVE_VALUE);
}
