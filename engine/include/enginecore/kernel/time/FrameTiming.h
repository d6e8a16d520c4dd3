#pragma once
// The engine's frame timing record: start counters of the timed stretches of
// a frame and rings of the last 122 samples (microseconds, or figures derived
// from them) that statistics panels and frame pacing read. The frame code
// decides which stretch is timed into which ring. No lock: each ring and start
// counter is written by one stretch only.
#include "enginecore/Export.h"

#include <cstdint>

struct ENGINE_API SFrameTiming {
    static constexpr uint32_t RING_SIZE = 122;
    static constexpr uint32_t RING_COUNT = 7;
    static constexpr uint32_t STRETCH_COUNT = 4;
    static constexpr uint32_t POSITION_COUNT = 3;

    /// The timed stretches (start counters).
    struct EStretch {
        enum TYPE {
            FRAME = 0,
            SIMULATION = 1,
            THIRD = 2,
            RENDER = 3
        };
    };
    /// The ring positions.
    struct EPosition {
        enum TYPE {
            FRAME = 0,
            SIMULATION = 1,
            RENDER = 2
        };
    };

    struct SRingPosition {
        uint32_t m_Current;
        uint32_t m_Previous;
    };

    uint64_t m_Frequency;           ///< counter ticks per second
    int64_t m_Start[STRETCH_COUNT]; ///< counter at a stretch's start; 0 when not running
    SRingPosition m_Position[POSITION_COUNT];
    uint32_t m_Rings[RING_COUNT][RING_SIZE];

    /// Everything zero, then the counter frequency.
    SFrameTiming();

    /// The monotonic performance counter, in ticks of m_Frequency.
    static int64_t QueryCounter();
    static uint64_t QueryFrequency();

    void BeginStretch(uint32_t stretch);
    /// Previous = current, current = (current + 1) mod 122; returns the new index.
    uint32_t AdvancePosition(uint32_t position);
    /// Zeroes the slot of `ring` at the current index of `position`.
    void ClearSlot(uint32_t ring, uint32_t position);
    /// Writes (or with accumulate adds) the stretch's duration in microseconds
    /// into `ring` at the current index of `position`, then clears the start
    /// counter. A stretch that never started writes nothing (false).
    bool EndStretch(uint32_t stretch, uint32_t ring, uint32_t position, bool accumulate);

    /// Microseconds of `ticks` at `frequency`, without overflow for any
    /// running time; saturates at the 32-bit sample's maximum.
    static uint32_t TicksToMicroseconds(int64_t ticks, uint64_t frequency);
};

/// The process-wide record, built on first use.
ENGINE_API SFrameTiming& GetFrameTiming();
