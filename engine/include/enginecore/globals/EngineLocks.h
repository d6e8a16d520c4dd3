#pragma once
// The engine-wide locks and the simple objects' import semaphore. They are
// created by the first step of EngineRegisterAll, before any engine thread
// can start, and destroyed by the last step of EngineUnregisterAll, after the
// last one stopped; between those every lock is usable from any thread.
// Locks are recursive, as the areas that take them re-enter them.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <semaphore>

namespace EEngineLock {
enum TYPE : int32_t {
    AUDIO = 0,
    SOUND_UPDATE,
    SOUND_BANK,
    SERIALIZABLE_OBJECT,
    GAME,
    FACTORY,
    GAME_OBJECT_MAP,
    TIME_HANDLER_FIRST,
    TIME_HANDLER_SECOND,
    MODEL_OBJECT,
    EDITOR_LOADING_ERRORS_FIRST,
    EDITOR_LOADING_ERRORS_SECOND,
    EDITOR_LOADING_ERRORS_THIRD,
    GAME_EDITOR_FIRST,
    GAME_EDITOR_SECOND,
    EDITOR_OPERATION, ///< created on first use
    FILM_TRACK,
    ENGINE_OBJECT, ///< created on first use
    TAG,
    TAG_SYSTEM,
    LEVEL_FIRST, ///< seven level locks: object grid, queues, occlusion
    LEVEL_LAST = LEVEL_FIRST + 6,
    ANIM_SEQUENCE,
    PRESET_MANAGER,
    MESH_INIT,
    MESH_OPERATIONS,
    EXPRESSION_NODES,
    EXPRESSION_UNIT,
    EXPRESSION_CONTEXT, ///< created on first use
    EXPRESSION_PARSER,  ///< created on first use
    LOBBY,
    COLLISION_TREE,
    RENDERER_LIST,
    RENDERER_TAGS,
    COUNT
};
} // namespace EEngineLock

/// Creates every lock and the semaphore (count 1); a second call does nothing.
ENGINE_API void EngineLocksCreate();
/// Destroys them; no engine thread may run any more.
ENGINE_API void EngineLocksDestroy();
ENGINE_API bool EngineLocksExist();
/// The lock. Outside EngineLocksCreate .. EngineLocksDestroy or for a bad
/// index: an ERRR line and one spare lock shared by all such callers.
ENGINE_API std::recursive_mutex& EngineLock(EEngineLock::TYPE lock);
/// Taken by the simple objects' data import.
ENGINE_API std::binary_semaphore& EngineImportSemaphore();
