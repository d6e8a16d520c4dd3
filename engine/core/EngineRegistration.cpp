// Each engine area that owns a registry adds its register/unregister pair
// here, in dependency order, as the area is built.
#include "enginecore/EngineRegistration.h"

#include "enginecore/audio/AudioScriptKeywords.h"
#include "enginecore/console/EngineConsole.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/globals/EngineConstants.h"
#include "enginecore/globals/EngineLocks.h"
#include "enginecore/kernel/Validator.h"
#include "enginecore/level/LevelRegistration.h"
#include "enginecore/rtti/EngineClassRegistration.h"
#include "enginecore/rtti/RTTIRegistration.h"
#include "enginecore/rtti/replication/RttiInfo.h"

void EngineRegisterAll()
{
    // Locks first: any area may take one from its first call on.
    EngineLocksCreate();
    // Readers report data issues from the first script on.
    ValidatorCreateStartup();
    // The class registry and the root class before any area registers classes.
    RTTIRegisterRootClass();
    // Replication descriptions are built when net infos are initialised.
    Net::Repl::InstallRttiInfoHooks();
    EngineConstantsCreate();
    // The engine's game-object chain, which game classes pair with; the class
    // tables below adopt these descriptions.
    GameObjectRegisterClasses();
    // The level derives from the game-object chain.
    LevelRegisterClasses();
    // The engine class tables, in their order (it decides which class a shared id finds).
    EngineClassesRegisterObjectBases();
    EngineClassesRegisterAnimationEditor();
    EngineMethodsRegister();
    EngineClassesRegisterControlObjects();
    EngineClassesRegisterEditorObjects();
    EngineClassesRegisterFilms();
    EngineClassesRegisterGameAndLevel();
    EngineClassesRegisterWorldGeometry();
    EngineClassesRegisterUIScriptInterfaces();
    EngineClassesRegisterUIEngineClasses();
    audio::script::AudioScriptKeywordsRegister();
    // Statistics variables join the console's groups from here on.
    EngineConsoleCreate();
}

void EngineUnregisterAll()
{
    EngineConsoleDestroy();
    audio::script::AudioScriptKeywordsUnregister();
    EngineMethodsUnregister();
    EngineClassesUnregister();
    LevelUnregisterClasses();
    GameObjectUnregisterClasses();
    EngineConstantsDestroy();
    RTTIUnregisterRootClass();
    ValidatorDestroyStartup();
    // Last: no engine thread runs any more.
    EngineLocksDestroy();
}
