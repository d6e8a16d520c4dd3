#pragma once
// A constant that a material pass binds for one shader stage, in the form the
// constant update reads, and the check that keeps every binding inside the
// staging area the update fills.
#include "enginecore/Export.h"

#include <cstdint>

struct SConstantBinding {
    static constexpr uint32_t STAGING_SIZE = 8192;

    /// A shader-constant row (kind 0) or a render variable (kinds 1 to 3).
    const void* m_Target;
    /// Bits 0-3 kind, 4-7 range group, 8-31 byte offset.
    uint32_t m_Word;
    /// Bits 0-23: byte size.
    uint32_t m_Size;

    uint32_t Kind() const { return m_Word & 0xF; }
    uint32_t Group() const { return (m_Word >> 4) & 0xF; }
    uint32_t Offset() const { return m_Word >> 8; }
    uint32_t Size() const { return m_Size & 0xFFFFFF; }
};

/// Drops (with one WARN line each, naming `owner`) the bindings whose bytes
/// would leave the staging area; keeps the others in order. Returns the new
/// count. Run when a binding list is built, so no update ever writes past it.
ENGINE_API uint32_t DropOversizedBindings(SConstantBinding* bindings, uint32_t count, const char* owner);

/// Writers of the rows the renderer computes; null for the material layer's.
ENGINE_API uint32_t (*RendererSemanticWriter(uint32_t row))(void* context, uint32_t stage, void* staging,
                                                            const void* binding);
