#pragma once
// Replay of the drawing commands: the fixed descriptor layout, the pipeline
// cache and the handlers the command translation calls.
#include <cstdint>

namespace rdx {

struct SReplay;

/// The fixed binding model of every pipeline: a stage reads the descriptor
/// set numbered by its stage code (EStage), whose
/// bindings are 0-13 constant buffers b0-b13, 16-31 samplers s0-s15, 32-63
/// textures t0-t31, 64-79 buffers in t0-t15, 96-103 read-write images u0-u7,
/// 104-111 read-write buffers u0-u7.
constexpr uint32_t CONSTANT_SLOTS = 14;
constexpr uint32_t SAMPLER_SLOTS = 16;
constexpr uint32_t IMAGE_SLOTS = 32;
constexpr uint32_t BUFFER_SLOTS = 16;
constexpr uint32_t ACCESS_SLOTS = 8;
constexpr uint32_t SAMPLER_BINDING = 16;
constexpr uint32_t IMAGE_BINDING = 32;
constexpr uint32_t BUFFER_BINDING = 64;
constexpr uint32_t ACCESS_IMAGE_BINDING = 96;
constexpr uint32_t ACCESS_BUFFER_BINDING = 104;

/// Installs the handlers of the drawing opcodes.
void InstallDrawHandlers();
/// Drops the cached pipelines built with a shader module or input layout.
void ForgetPipelines(uint64_t serial);
/// Number of cached pipelines, and lookups that found one.
uint32_t PipelineCount();
uint64_t PipelineHits();
/// Destroys pipelines, layouts and descriptor pools (shut-down).
void DestroyPipelineObjects();

/// Called by the translation: before a queue's lists, around transfer
/// commands (which may not run while drawing) and at the end.
void BeginDrawReplay(SReplay& replay);
void EndRendering(SReplay& replay);
void EndDrawReplay(SReplay& replay);
/// New targets: rendering ends and the next draw looks its pipeline up again.
void TargetsChanged(SReplay& replay);
/// A present clears the drawing state.
void ClearDrawState(SReplay& replay);

} // namespace rdx
