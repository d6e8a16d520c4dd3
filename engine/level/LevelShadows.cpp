// The level's shadows switch and the console settings that follow it.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/level/Level.h"

namespace {

/// Sets a console variable from text when it exists.
void SetConsoleVariable(const char* name, const char* text)
{
    IVariable* variable = FindVariable(name);
    if (variable != nullptr && variable->IsVariable())
        SetVariableFromText(variable->GetType(), variable->GetValueLocation(), text);
}

} // namespace

void CLevel::SetShadowsEnabled(bool on)
{
    m_FrameData.Edit().m_Switches[SLevelFrameData::SHADOWS_SWITCH] = on ? 1 : 0;
    const CEngineConsole* console = GetEngineConsole();
    if (console != nullptr && console->IsFrozen())
        return;
    SetConsoleVariable("r_spot_shadows", on ? "-1" : "0");
    SetConsoleVariable("sm_max_maps", on ? "4" : "0");
}
