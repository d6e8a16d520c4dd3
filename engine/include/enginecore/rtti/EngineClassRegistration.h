#pragma once
// The engine library's class descriptions, built by EngineRegisterAll group
// by group in a fixed order (the order decides which class a shared id
// finds), and the editor's script methods registered on them.
//
// Each row names its base and engine class by name; a name becomes the
// address of that row's description (its place is fixed before anything is
// built), so a class may name one built after it. A row whose class is not
// built yet is "waiting": its description has no fields and creates nothing
// until the owning area gives the row its maker.
#include "enginecore/Export.h"

#include "ksl/memtype.h"

#include <cstdint>

class CRTTI;

namespace EEngineClassKind {
enum TYPE : int32_t {
    PLAIN = 0,       ///< creates nothing
    NATIVE = 1,      ///< creates a reflected object
    GAME_SCRIPT = 2, ///< creates for both creation calls
};
} // namespace EEngineClassKind

/// One description of the tables.
struct SEngineClassRow {
    /// Builds the description at `storage` (room for one CRTTI).
    using TMaker = CRTTI* (*)(const SEngineClassRow& row, void* storage, const CRTTI* base, const CRTTI* engineClass);
    /// Answers a description its owner built in its own registration
    /// function (before these tables); the row re-enters it at its place.
    using TOwner = const CRTTI* (*)();

    const char* m_Name;
    int32_t m_Id;
    const char* m_Base;        ///< null: none
    const char* m_EngineClass; ///< null: none
    EEngineClassKind::TYPE m_Kind;
    bool m_Interface;
    EMem::TYPE m_MemCategory;
    TMaker m_Maker;           ///< null with a null owner: waiting
    TOwner m_Owner = nullptr; ///< set: built by its owner
};

// The groups, to be called in this order; each builds its rows once.
ENGINE_API void EngineClassesRegisterObjectBases();
ENGINE_API void EngineClassesRegisterAnimationEditor();
ENGINE_API void EngineClassesRegisterControlObjects();
ENGINE_API void EngineClassesRegisterEditorObjects();
ENGINE_API void EngineClassesRegisterFilms();
ENGINE_API void EngineClassesRegisterGameAndLevel();
ENGINE_API void EngineClassesRegisterWorldGeometry();
ENGINE_API void EngineClassesRegisterUIScriptInterfaces();
ENGINE_API void EngineClassesRegisterUIEngineClasses();
/// Destroys every description the groups built, in reverse order
/// (descriptions adopted from their owners stay with them).
ENGINE_API void EngineClassesUnregister();

/// The rows in build order.
ENGINE_API const SEngineClassRow* EngineClassRows(int32_t& count);
/// The description of a row by class name; null when unknown or not built.
ENGINE_API const CRTTI* EngineClassDescription(const char* name);

// The editor's browse methods (registered after the animation editor group).
ENGINE_API void EngineMethodsRegister();
ENGINE_API void EngineMethodsUnregister();
