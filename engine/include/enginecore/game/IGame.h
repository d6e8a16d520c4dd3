#pragma once
// IGame: how the engine and the executable reach the game object that the
// game library creates. Its engine-side half is the CGame. The game library
// overrides the start-up hooks; the engine's defaults do nothing.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

#include <cstdint>

class CGame;
class IProgressIndicator;

class ENGINE_API IGame : public IGSObject {
public:
    ~IGame() override;
    /// The engine's game object paired with this one; null while unpaired.
    CGame* GetGame() const;
    /// Brings the game to its first frame (see CGame::Initialize); 1 when
    /// it failed or there is no engine game object.
    int32_t Initialize(const char* commandLine, int32_t showCommand, void* icon, void* iconSmall,
                       IProgressIndicator* progress);
    /// One engine frame (the executable calls it whenever its message queue
    /// is empty); logged and skipped while unpaired or before the services.
    void OnPaint();
    /// One frame; returns the keep-running value (0 when no frame could run).
    int32_t Main();
    /// The game window, or null (headless, or before initialisation).
    void* GethWnd() const;
    /// The game library's start-up job, or a simulation job, is in flight.
    bool IsSimulationRunning() const;

    // Start-up hooks, in the order initialisation calls them; OnInitialize
    // runs last, as the start-up job.
    virtual void OnPreInitialize(const char* const* words, int32_t count);
    virtual void OnCreateOVQ();
    virtual void OnInitializeOVQ();
    virtual void OnValidateSettings();
    virtual void OnRendererInitialized();
    virtual void OnInitialize();
};
