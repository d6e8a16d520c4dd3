#pragma once
// Plain records a level keeps per thread context: its cached visibility
// ranges, its render switches, and the wind and rain record the renderer and
// the wind queries read.
#include <cstdint>

/// Visibility ranges in the order the frame code reads them.
struct SVisibilityRanges {
    float m_Terrain = 0.0f;
    float m_FX = 0.0f;
    float m_DynLights = 0.0f;
    float m_Decals = 0.0f;
    float m_Objects = 0.0f;
};

/// The wind and rain record: 28 consecutive floats, rebuilt every frame.
struct SLevelWind {
    static constexpr uint32_t FIELD_COUNT = 28;
    /// Index of each field (0-based) in `m_Fields`.
    enum ENUM : uint32_t {
        POWER = 0,
        RAIN = 1,
        WAVE_SCALE = 2,
        DIR = 3, ///< three floats
        POWER_A = 6,
        POWER_B = 7,
        WAVE_A = 8,
        PHASE_A = 9,
        POWER_C = 10,
        POWER_D = 11,
        PHASE_B = 12,
        PHASE_C = 13,
        TWO_PI_OVER_50 = 14,
        SIDE = 15, ///< three floats
        GUST = 18,
        GUST_DIR = 19, ///< three floats
        PHASE = 22,
        OMNI_POS = 23, ///< three floats
        OMNI_RANGE_SQ = 26,
        OMNI_POWER = 27,
    };

    /// The values a level starts with.
    void Reset();

    float m_Fields[FIELD_COUNT] = {};
};
static_assert(sizeof(SLevelWind) == SLevelWind::FIELD_COUNT * sizeof(float), "the wind record is 28 floats");

/// A level's frame data, written by the simulation and copied to the render side.
struct SLevelFrameData {
    static constexpr uint32_t SWITCH_COUNT = 14;
    /// The switch that carries the shadows flag.
    static constexpr uint32_t SHADOWS_SWITCH = 0;

    SVisibilityRanges m_Ranges;
    uint8_t m_RangesCached = 0;
    uint8_t m_Switches[SWITCH_COUNT] = {};
    uint32_t m_LastUpdateFrame = 0xFFFFFFFFu;
    SLevelWind m_Wind;
};

/// A level's render data: the render frame counter of its last render.
struct SLevelRenderData {
    uint32_t m_LastRenderFrame = 0xFFFFFFFFu;
};
