#pragma once
// ITools: the table of engine services handed to the game library at
// start-up. The game library reaches through it every engine facility that is
// not an object facade: object look-ups, time, files, texts, variable sets,
// input, settings, sounds, rendering helpers, effects, the lobby, profiles,
// save chunks, the editor and the consoles.
//
// The order of the operations is part of the contract with the game library
// and must not change: new operations are never inserted, and the positions
// whose names begin with Reserved hold one of the five shared fixed bodies
// (nothing, false, true, 0, the empty text) only to keep that order.
//
// Every operation checks the service it needs and answers a fixed result
// when the service is absent (no lobby, no sound device, the null renderer,
// no input devices, no level or editor); nothing fails for want of a
// service. Texts are ksl::string_base<char>, wide texts
// ksl::string_base<char16_t>; arguments typed intptr_t are words whose
// meaning belongs to the service they are handed to.
//
// Exactly one table exists while the game library is bound (GetTools); it is
// used from the main thread and adds no lock of its own.
#include "enginecore/Export.h"
#include "enginecore/kernel/lobbytasks/LobbyTypes.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Quat.h"
#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CExpressionVariable;
class CFXDefinition;
class CLevel;
class CRTTI;
class CRttiPresetMgr;
class CTexture;
class CVar;
class CVarSet;
class IGSObject;
class ILevel;
class ISGChunk;
class IUIObject;
struct SExpressionValue;
struct SGameSearchResult;

/// A callback object of the game library, called back by position.
class IToolsCallback {
public:
    virtual void OnFirst(bool flag, IToolsCallback* self, intptr_t a) = 0;
    virtual void OnSecond(intptr_t zero, IToolsCallback* self, intptr_t a) = 0;
    virtual void OnThird(intptr_t zero, IToolsCallback* self, intptr_t a) = 0;
    virtual void OnFourth(intptr_t zero, intptr_t zero2, IToolsCallback* self) = 0;
    virtual void OnFifth(intptr_t zero, IToolsCallback* self, intptr_t a) = 0;

protected:
    ~IToolsCallback() = default;
};

/// Gives the engine level behind a level facade; set by the level code.
using TToolsLevelResolver = CLevel* (*)(ILevel* level);
ENGINE_API void SetToolsLevelResolver(TToolsLevelResolver resolver);

class ENGINE_API ITools {
public:
    ITools() = default;
    ITools(const ITools&) = delete;
    ITools& operator=(const ITools&) = delete;

    /// The switch that SetEditorOptionsEnabled stores (0 at creation).
    uint32_t GetEditorOptionsSwitch() const { return m_EditorOptions; }

    // ---- table
    virtual void ReservedCoreA();
    /// Destroys the table (the deleting form frees it).
    virtual ~ITools();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual bool QueueRestTask(void* task);
    virtual uint32_t GetServerRealTime();
    virtual void SendRestSessionEvent();
    virtual int32_t FacebookConnect(const ksl::string_base<char>& appId, const ksl::string_base<char>& appKey,
                                    const ksl::string_base<char>& permissions);
    virtual void FacebookDisconnect(intptr_t a, intptr_t b, intptr_t c);
    virtual void FacebookPost(intptr_t owner, intptr_t message, intptr_t name, intptr_t caption, intptr_t description,
                              intptr_t link, ksl::vector<ksl::string_base<char>>& picture);
    virtual ksl::string_base<char> GetFacebookAccessToken();
    // ---- game hooks, editor, consoles and debugging
    virtual IGSObject* GetReportingTool();
    virtual IGSObject* GetVantorSync();
    virtual void CreateReportingTool(const ksl::string_base<char>& className);
    virtual void VantorSyncUpdate(intptr_t a, intptr_t b, intptr_t c);
    virtual void CreateVantorSync(const ksl::string_base<char>& className);
    virtual void VantorSyncCommand(intptr_t a, intptr_t b, intptr_t c);
    // ---- objects, classes, presets and geometry
    virtual float GetAxisDistance(const vec3& axis, const vec3& from, const vec3& to);
    virtual vec3 RotateVectorAroundAxis(vec3& out, const vec3& v, float angleDeg, const vec3& axis);
    virtual bool IntersectTriangleBox(void* box, const vec3& cornerA, const vec3& cornerB, const vec3& cornerC);
    virtual bool GetObjects(ksl::vector<IGSObject*>& out, ILevel* level, CRTTI* cls, bool exactClass);
    virtual void GetObjectsByName(ksl::vector<IGSObject*>& out, const ksl::string_base<char>& name, CRTTI* cls,
                                  bool exactClass, ILevel* level);
    virtual IGSObject* FindObjectByName(const ksl::string_base<char>& name, CRTTI* cls, bool exactClass, ILevel* level);
    virtual IGSObject* FindObjectByNameAndClass(const ksl::string_base<char>& name, CRTTI* cls);
    virtual IGSObject* FindObjectByNameAndClassName(const ksl::string_base<char>& name,
                                                    const ksl::string_base<char>& className);
    virtual IGSObject* FindEditableObjectByName(const ksl::string_base<char>& name, CRTTI* cls, bool exactClass,
                                                ILevel* level);
    // ---- time, system, files and checksums
    virtual uint32_t GetSystemTimeMs();
    virtual float GetGameTime();
    virtual void SetGameTime(float seconds);
    virtual float GetTimeDelta();
    virtual int32_t GetMaxTimeStep();
    virtual void SetMaxTimeStep(int32_t ms);
    virtual int32_t GetLocalTime(int32_t& year, int32_t& month, int32_t& day, int32_t& dayOfWeek, int32_t& hour,
                                 int32_t& minute, int32_t& second, int32_t& millisecond);
    virtual void SetMaxTimeStepAlias(int32_t ms);
    virtual void SetTimeScale(float scale);
    virtual float GetTimeScale();
    virtual void SetGlobalTimeFactor(float factor);
    virtual float GetGlobalTimeFactor();
    // ---- rendering, textures, cameras and debug drawing
    virtual void SetMeshLodRange(int32_t first, int32_t last);
    virtual void SetMeshLodDistanceScale(float scale);
    virtual void* LoadMaterialDatabase(const ksl::string_base<char>& name, intptr_t a, intptr_t b);
    virtual void* UnloadMaterialDatabase(intptr_t a, intptr_t b, intptr_t c);
    // ---- table
    virtual bool ReservedCoreB();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void ReservedLobbyA(intptr_t a, intptr_t b, intptr_t c);
    // ---- text, localisation and fonts
    virtual ksl::string_base<char> GetRuntimeLocaleName();
    virtual ksl::string_base<char> GetTextLocale();
    virtual ksl::string_base<char> GetSpeechLocale();
    virtual void ReservedTextA();
    virtual ksl::string_base<char> GetRegion();
    virtual ksl::string_base<char16_t> Localize(const ksl::string_base<char>& key);
    virtual ksl::string_base<char16_t> LocalizeWide(const ksl::string_base<char16_t>& text);
    virtual bool HasTextKey(const ksl::string_base<char>& key);
    virtual bool LoadTextScript(const ksl::string_base<char>& path, int32_t flags);
    virtual bool AddWideText(const ksl::string_base<char>& key, const ksl::string_base<char16_t>& text, int32_t flags);
    virtual bool LoadTextTable(const ksl::string_base<char>& path, bool clearFirst);
    virtual bool MergeTextTable(const ksl::string_base<char>& path);
    virtual void SaveTextTable(const ksl::string_base<char>& path);
    virtual void SplitWords(void* words, const char* text);
    virtual void ClearTextTable();
    virtual void SplitText(ksl::vector<ksl::string_base<char16_t>>* pieces, const ksl::string_base<char16_t>& text,
                           const ksl::string_base<char16_t>& separators, bool keepSeparators, bool singleSeparators);
    // ---- rendering, textures, cameras and debug drawing
    virtual void DisableTreeLoading();
    // ---- text, localisation and fonts
    virtual int32_t ReservedTextB();
    virtual void ReservedTextC();
    // ---- rendering, textures, cameras and debug drawing
    virtual void DumpMeshInfo(const ksl::string_base<char>& name);
    virtual void DumpTextureInfo(const ksl::string_base<char>& name);
    // ---- time, system, files and checksums
    virtual uint32_t CalcCrc32(uint8_t* data, int32_t length);
    virtual uint32_t CalcFileCrc32(const ksl::string_base<char>& path, int32_t from, int32_t to);
    virtual uint64_t CalcFileCrc64(const ksl::string_base<char>& path, int32_t from, int32_t to);
    virtual uint32_t CalcNativeFileCrc32(const ksl::string_base<char>& path, int32_t from, int32_t to);
    virtual ksl::string_base<char> GetZeroRevisionText();
    virtual ksl::string_base<char> FormatFileTime(uint64_t time, const ksl::string_base<char>* dateFormat,
                                                  const ksl::string_base<char>* timeFormat);
    // ---- text, localisation and fonts
    virtual ksl::string_base<char> ShiftTextUp(const ksl::string_base<char>& text);
    virtual ksl::string_base<char> ShiftTextDown(const ksl::string_base<char>& text);
    // ---- table
    virtual bool ReservedCoreC();
    // ---- time, system, files and checksums
    virtual ksl::string_base<char> GetUserName();
    virtual ksl::string_base<char> GetComputerName();
    // ---- objects, classes, presets and geometry
    virtual void WriteNoCollisionHullReport();
    // ---- rendering, textures, cameras and debug drawing
    virtual void SetDefaultCameraClipPlanes(float near, float far);
    virtual void SetDefaultCameraFov(float degrees);
    // ---- game hooks, editor, consoles and debugging
    virtual int32_t GetGameSpeedPreset();
    virtual void SetGameSpeedPreset(int32_t value);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool ShowStoreOverlay(uint32_t appId);
    // ---- time, system, files and checksums
    virtual ksl::string_base<char> ReadRegistryString(const ksl::string_base<char>& keyPath,
                                                      const ksl::string_base<char>& valueName);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool RemoteStorageWrite(const char* name, intptr_t data, uint32_t size);
    virtual bool RemoteStorageFileExists(const char* name);
    virtual bool RemoteStorageDelete(const char* name);
    // ---- rendering, textures, cameras and debug drawing
    virtual bool IsRendererFeatureAvailable(intptr_t a, intptr_t b, intptr_t c);
    virtual CTexture* SetDefaultCubeMap(const ksl::string_base<char>& path);
    // ---- variable sets
    virtual bool IsVariableDeclared(const ksl::string_base<char>& name);
    virtual bool SetIntVariable(const ksl::string_base<char>& name, int32_t value, CVarSet* context);
    virtual bool SetFloatVariable(const ksl::string_base<char>& name, float value, CVarSet* context);
    virtual bool SetStringVariable(const ksl::string_base<char>& name, const ksl::string_base<char>& value,
                                   CVarSet* context);
    virtual bool SetVec3Variable(const ksl::string_base<char>& name, const vec3& value, CVarSet* context);
    virtual bool SetVec4Variable(const ksl::string_base<char>& name, const vec4& value, CVarSet* context);
    virtual int32_t GetIntVariable(const ksl::string_base<char>& name, CVarSet* set);
    virtual float GetFloatVariable(const ksl::string_base<char>& name, CVarSet* set);
    virtual ksl::string_base<char> GetStringVariable(const ksl::string_base<char>& name, CVarSet* set);
    virtual vec3 GetVec3Variable(const ksl::string_base<char>& name, CVarSet* set);
    virtual vec4 GetVec4Variable(const ksl::string_base<char>& name, CVarSet* set);
    virtual CVar* AddVariableRefInt(CVar* var);
    virtual CVar* FindIntVariable(const ksl::string_base<char>& name);
    virtual int32_t GetIntVariableByHandle(CVar* var, CVarSet* set);
    virtual void SetIntVariableByHandle(CVar* var, int32_t value, CVarSet* context);
    virtual void ReleaseVariableInt(CVar* var);
    virtual CVar* AddVariableRefFloat(CVar* var);
    virtual CVar* FindFloatVariable(const ksl::string_base<char>& name);
    virtual float GetFloatVariableByHandle(CVar* var, CVarSet* set);
    virtual void SetFloatVariableByHandle(CVar* var, float value, CVarSet* context);
    virtual void ReleaseVariableFloat(CVar* var);
    virtual CVar* AddVariableRefString(CVar* var);
    virtual CVar* FindStringVariable(const ksl::string_base<char>& name);
    virtual ksl::string_base<char> GetStringVariableByHandle(CVar* var, CVarSet* set);
    virtual void SetStringVariableByHandle(CVar* var, const char* value, CVarSet* context);
    virtual void ReleaseVariableString(CVar* var);
    virtual CVar* AddVariableRefVec3(CVar* var);
    virtual CVar* FindVec3Variable(const ksl::string_base<char>& name);
    virtual vec3 GetVec3VariableByHandle(CVar* var, CVarSet* set);
    virtual void SetVec3VariableByHandle(CVar* var, const vec3& value, CVarSet* context);
    virtual void ReleaseVariableVec3(CVar* var);
    virtual CVar* AddVariableRefVec4(CVar* var);
    virtual CVar* FindVec4Variable(const ksl::string_base<char>& name);
    virtual vec4 GetVec4VariableByHandle(CVar* var, CVarSet* set);
    virtual void SetVec4VariableByHandle(CVar* var, const vec4& value, CVarSet* context);
    virtual void ReleaseVariableVec4(CVar* var);
    virtual const char* GetVariableListStatements();
    // ---- time, system, files and checksums
    virtual const char* GetGameDirectoryName();
    virtual ksl::string_base<char> GetGameDirectoryPath();
    virtual bool CopyFile(const ksl::string_base<char>& from, const ksl::string_base<char>& to);
    // ---- input devices, pads and input recording
    virtual IGSObject* GetExclusiveKeyRequestOwner();
    virtual IGSObject* GetExclusiveMouseRequestOwner();
    virtual IGSObject* GetExclusiveJoyRequestOwner();
    virtual bool IsPadConnected(int32_t index);
    virtual bool GetKeyState(int32_t code);
    virtual int32_t GetJoyButtonState(int32_t pad, int32_t button, intptr_t a);
    virtual float GetJoyAxisState(int32_t pad, int32_t axis, intptr_t a);
    virtual void ReservedInputA();
    virtual void SetPadRumbleLeft(int32_t pad, float value);
    virtual void SetPadRumbleExtra(int32_t pad, float value);
    virtual void SetPadRumbleThird(int32_t pad, float value);
    virtual void SetPadRumbleExtraAlias(int32_t pad, float value);
    virtual void SetPadRumble(int32_t pad, float left, float right, float third, float extra);
    virtual void StopPadRumble(int32_t pad);
    virtual bool FlushPadRumble();
    virtual void EnablePadRumble(bool enable);
    virtual int32_t GetPadType(int32_t pad);
    virtual void SetLightFxColor(const vec3& rgb);
    virtual void SetPadLightBarColor(int32_t pad, const vec3& rgb);
    virtual void GetPadTouchData(int32_t pad, void* out);
    virtual quat GetPadOrientation(int32_t pad);
    virtual vec3 GetPadAcceleration(int32_t pad);
    virtual vec3 GetPadAngularVelocity(int32_t pad);
    virtual bool ResetPadOrientation(int32_t pad);
    virtual bool SetPadAngularVelocityDeadband(int32_t pad, bool on);
    virtual bool SetPadTiltCorrection(int32_t pad, bool on);
    virtual void* GetBodyTrackingData();
    virtual void EnableBodyTrackingGesture(intptr_t gesture);
    virtual void DisableBodyTrackingGesture(intptr_t gesture);
    virtual bool IsBodyTrackingGestureActive(intptr_t gesture);
    virtual bool IsBodyTrackingGestureDone(intptr_t gesture);
    virtual float GetBodyTrackingGestureProgress(intptr_t gesture);
    virtual char GetKeyCharacter(int32_t scanCode);
    virtual ksl::string_base<char16_t> GetKeyName(int32_t code);
    virtual void ResetInputState(intptr_t a, intptr_t b, intptr_t c);
    virtual void ResetPadsOnNextPoll();
    virtual void SetMouseSensitivity(float x, float y, float wheel);
    virtual float GetMouseSensitivityX();
    virtual float GetMouseSensitivityY();
    virtual float GetMouseWheelSensitivity();
    virtual void SetMouseScale(const vec2& scale);
    virtual vec2 GetMouseScale();
    virtual void SetMouseDeviceParams(int32_t a, int32_t b, int32_t c);
    virtual int32_t GetMouseDeviceId();
    virtual int32_t GetMouseDeviceParamB();
    virtual int32_t GetMouseDeviceParamC();
    virtual void RecordInputInt(int32_t value);
    virtual void RecordInputFloat(float value);
    virtual int32_t ReplayInputInt();
    virtual float ReplayInputFloat();
    // ---- game hooks, editor, consoles and debugging
    virtual void ExecuteConsoleCommand(const ksl::string_base<char>& command);
    virtual bool ExecuteEngineConsoleCommand(const ksl::string_base<char>& command);
    virtual void PrintConsoleMessage(const ksl::string_base<char>& format, intptr_t a, intptr_t b);
    virtual void DebugTrace(...);
    virtual bool GetReplicationBuffer(intptr_t object, intptr_t out, intptr_t out2);
    virtual void EnableCommentRender(int32_t enable);
    // ---- save chunks and save storage
    virtual void WriteSoundChunk(ISGChunk* parent);
    virtual void SkipChunkHeader(ISGChunk* parent);
    // ---- video and audio settings
    virtual ksl::string_base<char> GetDisplayModeName(int32_t index, int32_t bitDepth, bool withTags);
    virtual bool ReservedVideoA();
    virtual bool AreVideoSettingsApplied();
    virtual bool IsAnyQualitySettingUnchanged();
    virtual void SetResolution(int32_t width, int32_t height);
    virtual int32_t SelectDisplayMode(int32_t index, int32_t bitDepth);
    virtual void SetFullscreen(bool on);
    virtual void SetFxQuality(int32_t level);
    virtual void SetTextureQuality(int32_t level);
    virtual void SetGamma(float gamma);
    virtual void SetShadowMapSize(int32_t size);
    virtual void SetSpotShadowMapSize(int32_t size);
    virtual void SetGrassQuality(int32_t level);
    virtual void SetVSync(bool on);
    virtual void ForceVideoModeReset();
    virtual void SaveVideoSettings();
    virtual bool SetOutputParams(bool enabled, const vec4& params);
    virtual void SetCurves(const ksl::string_base<char>& name);
    virtual void SetNvidiaEffects(bool on, bool hbao, bool dofBokeh);
    virtual void RequestVideoSettingsApply();
    virtual void ApplyVideoSettings();
    virtual void SetScreenScale(float scale);
    virtual float GetScreenScale();
    virtual void GetScreenScaleRange(float& min, float& max);
    virtual float ReservedVideoB(...);
    virtual uint32_t GetVideoMemorySize();
    virtual bool ReservedVideoC();
    virtual void GetResolution(int32_t& width, int32_t& height);
    virtual int32_t FindDisplayModeIndex();
    virtual bool IsFullscreen();
    virtual bool GetDesktopResolution(int32_t& width, int32_t& height, intptr_t a);
    virtual void GetWindowRect(int32_t& left, int32_t& top, int32_t& width, int32_t& height);
    virtual int32_t GetFxQuality();
    virtual int32_t GetTextureQuality();
    virtual float GetGamma();
    virtual void* ApplyGammaRamp(intptr_t a, intptr_t b, intptr_t c);
    virtual int32_t GetShadowMapSize();
    virtual int32_t GetGrassQuality();
    virtual int32_t GetRefreshRate();
    virtual bool IsVSync();
    virtual void GetNvidiaEffects(bool& on, bool& hbao, bool& dofBokeh);
    virtual bool IsOutputAdjusted();
    virtual vec4 GetOutputParams();
    virtual ksl::string_base<char> GetCurves();
    virtual float GetExtraGameFov();
    virtual void SetExtraGameFov(float value);
    virtual void SetAudioApi(int32_t api);
    virtual void SetAudioMixFrequency(int32_t hz);
    virtual void SetAudioChannels(int32_t count);
    virtual void SetAudioOutputMode(int32_t mode);
    virtual void SetAudioForceSoftware(bool on);
    virtual void SetAudioForceNoFxes(bool on);
    virtual void SetAudioUseEax(bool on);
    virtual void SetAudioForceSoftwareEax(bool on);
    virtual void SetAudioQuality3D(int32_t level);
    virtual int32_t GetAudioApi();
    virtual int32_t GetAudioMixFrequency();
    virtual int32_t GetAudioChannels();
    virtual bool IsAudioForceSoftware();
    virtual bool IsAudioForceNoFxes();
    virtual bool IsAudioUseEax();
    virtual bool IsAudioForceSoftwareEax();
    virtual int32_t GetAudioQuality3D();
    // ---- game hooks, editor, consoles and debugging
    virtual void SetBenchmarkMode(int32_t value);
    // ---- audio manager, sounds, buses and speech
    virtual void EnableListenerCone(bool on);
    virtual bool LoadSound(const ksl::string_base<char>& name, intptr_t a, intptr_t b);
    virtual void RefreshSoundBanks();
    virtual void StopAllSoundsAndWait();
    virtual uint32_t GetSoundBankCount(intptr_t a, intptr_t b);
    virtual void SetAudioState(int32_t state);
    virtual void GetAudioState(int32_t out);
    virtual int32_t ReservedAudioA(...);
    virtual void GetAudioErrorText(const char* out);
    virtual bool ReservedAudioB(...);
    virtual int32_t ReservedAudioC(...);
    virtual void SetAudioBusSetup(int32_t bus, uint32_t value);
    virtual void SetAudioBusSetupFactor(float level);
    virtual void SetAudioCustomProperties(void* properties);
    virtual bool GetSoundBankName(uint32_t bankId, ksl::string_base<char>& out);
    virtual int32_t GetSoundBankId(const ksl::string_base<char>& path, intptr_t a, intptr_t b);
    virtual int32_t GetMaxSounds();
    virtual void SetSpeechMgrLevel(ILevel* level);
    virtual void ReleaseSpeechMgrLevel(ILevel* level);
    // ---- game hooks, editor, consoles and debugging
    virtual void* SetLevelLoadNames(ksl::vector<ksl::string_base<char>>& names);
    // ---- audio manager, sounds, buses and speech
    virtual void ReservedAudioD();
    virtual bool LoadAudioScript(const ksl::string_base<char>& path);
    virtual int32_t ReloadAudioScripts();
    virtual int32_t ExecuteAudioScriptProc(const ksl::string_base<char>& name);
    virtual int32_t SetSoundAlias(const char* alias, const char* name);
    virtual bool QuerySoundBank(const ksl::string_base<char>& path, intptr_t a, intptr_t b);
    virtual void* FindBankSound(const ksl::string_base<char>& bank, const ksl::string_base<char>& sound);
    // ---- video and audio settings
    virtual void SetFxVolume(int32_t volume);
    virtual int32_t GetFxVolume();
    virtual void SetWaveVolume(int32_t volume);
    virtual int32_t GetWaveVolume();
    virtual void SetSpeechVolume(int32_t volume);
    virtual int32_t GetSpeechVolume();
    virtual void MarkAudioSettingsChanged();
    virtual void SaveAudioSettings();
    virtual int32_t GetDefaultFxVolume();
    virtual int32_t GetDefaultWaveVolume();
    virtual int32_t GetDefaultSpeechVolume();
    virtual int32_t GetDefaultMovieVolume();
    virtual int32_t GetMaxVolume();
    virtual void SetMaxVolume(int32_t steps);
    virtual void SetVolume(int32_t bus, int32_t volume);
    virtual int32_t ApplyAudioSettings();
    // ---- audio manager, sounds, buses and speech
    virtual void StopAllSounds();
    // ---- game hooks, editor, consoles and debugging
    virtual void AddLoadingProgress(float delta);
    // ---- rendering, textures, cameras and debug drawing
    virtual void KeepMeshReferences();
    virtual void ReleaseMeshReferences();
    virtual void ReservedRenderA();
    virtual void ReservedRenderB();
    // ---- text, localisation and fonts
    virtual bool LoadUIFont(const ksl::string_base<char>& name, const ksl::string_base<char>& file, int32_t size,
                            int32_t flags, const ksl::string_base<char>& charset, float scale);
    virtual void UnloadUIFont(const ksl::string_base<char>& name);
    virtual void SetFontGlyphAdvance(const ksl::string_base<char>& font, int32_t character, int32_t value);
    virtual void SetGameTitle(const ksl::string_base<char>& title);
    virtual float GetFontHeight(const ksl::string_base<char>& font);
    // ---- audio manager, sounds, buses and speech
    virtual bool SetAudioGainValue(float gain);
    virtual void SetAudioGlobalFactor(float factor);
    virtual float GetAudioGlobalFactor();
    virtual void SetAudioSecondFactor(float factor);
    virtual void ReservedAudioE(...);
    virtual void StopSound(int32_t id);
    virtual bool SoundIsPlaying(int32_t id);
    virtual bool IsSoundAlive(int32_t id);
    virtual bool IsWavePlaying(int32_t id);
    virtual bool SetSoundMin(int32_t id, float distance);
    virtual bool SetSoundVolume(int32_t id, float volume);
    virtual bool SetSoundPitch(int32_t id, float factor);
    virtual bool SetSoundPosition(int32_t id, const vec3& position);
    virtual bool SetSoundSource(int32_t id, void* source);
    virtual bool SetSoundFactor(int32_t id, float value);
    virtual bool GetSoundTimePos(int32_t id, float out);
    virtual bool GetSoundDuration(int32_t id, float out);
    virtual bool GetSoundVolume(int32_t id, float out);
    virtual bool GetSoundLevel(int32_t id, float out);
    virtual bool GetSoundMeter(int32_t id, float out);
    virtual bool GetSoundInverseLevel(int32_t id, float out);
    virtual void ReservedAudioF(...);
    virtual void SetFxBusLevel(float level);
    virtual void SetSpeechBusLevel(float level);
    virtual void SetWaveBusLevel(float level);
    virtual float GetFxBusLevel();
    virtual float GetSpeechBusLevel();
    virtual float GetWaveBusLevel();
    virtual void SetBusVolume(uint32_t bus, float volume, ...);
    virtual void SetBusLevel(uint32_t bus, float level);
    virtual float GetBusVolume(uint32_t bus);
    virtual float GetBusLevel(uint32_t bus);
    virtual int32_t ReservedAudioG(...);
    virtual void SetSoundFilter(int32_t id, uint32_t type, float value, intptr_t extra);
    virtual void SetSoundFilterParams(int32_t id, intptr_t params, intptr_t count);
    virtual void SetBusEffect(int32_t bus, int32_t effect, float value, int32_t flags);
    virtual void SetBusChannelMapping(int32_t bus, void* channels, uint32_t count);
    virtual float ComputeAttenuation(uint32_t model, float distance, float min, float max, float rolloff);
    virtual void ReservedAudioH(uint8_t value);
    virtual void GetSoundList(void* out);
    virtual void AllowBGM(bool allow, ...);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void RefreshGameList(intptr_t callback, int32_t mode, void* filter);
    virtual void StopGameScan();
    virtual void RefreshGames(intptr_t callback, void* filter, int32_t flags);
    virtual void UpdateGameScan(intptr_t a, intptr_t b, intptr_t c);
    virtual bool CheckGameQuery(intptr_t query, SGameSearchResult* game);
    virtual bool CreateGame(int32_t mode, int32_t publicSlots, int32_t privateSlots, int32_t a, int32_t b);
    virtual bool ModifyGame(int32_t mode, int32_t publicSlots, int32_t privateSlots, int32_t a);
    virtual bool ModifyGameVisibility(int32_t visibility);
    virtual int32_t GetLobbyGameMode();
    virtual bool DestroyGame();
    virtual bool JoinGame(SGameSearchResult* game, int32_t a);
    virtual void* LeaveGame(intptr_t a, intptr_t b, intptr_t c);
    virtual bool SuspendGame();
    virtual bool RestoreGame(int32_t a);
    virtual void InvitePartyToGame(intptr_t a, intptr_t b, intptr_t c);
    virtual bool ReservedLobbyB(...);
    virtual void JoinPartyGame(intptr_t a, intptr_t b, intptr_t c);
    virtual bool ReservedLobbyC(...);
    virtual bool ReservedLobbyD(...);
    virtual void LeaveParty(intptr_t a, intptr_t b, intptr_t c);
    virtual bool ReservedLobbyE(...);
    virtual void ReservedLobbyF(...);
    virtual bool ReservedLobbyG();
    virtual bool ReservedLobbyH();
    virtual void CreateScanner(int32_t kind);
    virtual void DestroyScanner();
    virtual bool HasScanner();
    virtual int32_t GetScannerState();
    virtual bool IsSessionIdle();
    virtual bool IsSessionRunning();
    virtual int32_t GetSessionMaxPlayers();
    virtual bool IsLobbyModeNone();
    virtual bool IsLobbyModeLan();
    virtual bool IsLobbyModeOnline();
    virtual bool IsSessionHost();
    virtual void SetLanScannerFilter(const ksl::string_base<char>& filter);
    virtual bool RegisterPlayerInVoiceChat(int32_t playerId);
    virtual bool UnregisterPlayerFromVoiceChat(int32_t playerId);
    virtual bool SetGameProperty(void* property);
    virtual bool IsGamePropertySet(uint32_t id);
    virtual bool GetGameProperty(intptr_t id, void* out);
    virtual SPlayerId GetLocalPlayerId(intptr_t a, intptr_t b);
    virtual SPlayerId GetPlayerOfflineId(int32_t index, intptr_t a);
    virtual bool IsSamePlayer(const SPlayerId& a, const SPlayerId& b);
    virtual bool IsCurrentSession(SGameSearchResult* game);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool IsProfileReady(...);
    virtual bool IsFriend(intptr_t playerId);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual int32_t GetFirstActivePlayerId();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void GetFriends(void* out);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual int32_t ReservedLobbyI();
    virtual void* GetPlayerAddress(int32_t playerId);
    virtual void ReservedLobbyJ(...);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool ShowPlayerProfile(const SPlayerId& player);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void ReservedLobbyK();
    virtual bool ReservedLobbyL();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void* GetProfileUserId(intptr_t a);
    // ---- game hooks, editor, consoles and debugging
    virtual bool NotifyGameOnce(intptr_t a, intptr_t b, intptr_t c);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual int32_t GetLobbyConnectionState();
    // ---- save chunks and save storage
    virtual void GetStorageSlotInfo(void* out, intptr_t a, intptr_t b);
    virtual void GetStorageSlotInfoSteam(void* out, intptr_t a, intptr_t b);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void SetGameAuthenticationType(int32_t type);
    virtual void SetLocalAuthenticationType(int32_t type);
    virtual int32_t GetLobbyValueA();
    virtual int32_t GetLobbyValueB();
    virtual bool ReservedLobbyM(...);
    virtual bool ReservedLobbyN(...);
    virtual void ConnectionCancelled(intptr_t a, intptr_t b, intptr_t c);
    virtual void* MakeNetAddress(const ksl::string_base<char>& host, uint32_t port);
    virtual void* MakeBroadcastAddress(int32_t port);
    // ---- effect definitions and animation
    virtual CFXDefinition* LoadEmitterDef(const ksl::string_base<char>& name);
    virtual void* NewEmitterDef();
    virtual void* CopyEmitterDef(void* source);
    virtual bool ParseEmitterDef(intptr_t def, const char* text);
    virtual void ReleaseEmitterDef(CFXDefinition** def);
    virtual CFXDefinition* LoadParticleDef(const ksl::string_base<char>& name);
    virtual void* NewParticleDef();
    virtual void* CopyParticleDef(intptr_t source);
    virtual bool ParseParticleDef(intptr_t def, const char* text);
    virtual void ReleaseParticleDef(CFXDefinition** def);
    virtual CFXDefinition* LoadStandardDef(const ksl::string_base<char>& name);
    virtual void ReleaseStandardDef(CFXDefinition** def);
    virtual CFXDefinition* LoadFloatingTextDef(const ksl::string_base<char>& name);
    virtual void ReleaseFloatingTextDef(CFXDefinition** def);
    virtual CFXDefinition* LoadSequenceDef(const ksl::string_base<char>& name);
    virtual void* NewSequenceDef();
    virtual void* CopySequenceDef(intptr_t source);
    virtual bool ParseSequenceDef(intptr_t def, const char* text);
    virtual void ReleaseSequenceDef(CFXDefinition** def);
    virtual CFXDefinition* LoadFlareDef(const ksl::string_base<char>& name);
    virtual void ReleaseFlareDef(CFXDefinition** def);
    virtual CFXDefinition* LoadBlurTrailDef(const ksl::string_base<char>& name);
    virtual void ReleaseBlurTrailDef(CFXDefinition** def);
    virtual CFXDefinition* LoadTraceDef(const ksl::string_base<char>& name);
    virtual CFXDefinition* LoadVarListDef(const ksl::string_base<char>& name);
    virtual void ReleaseTraceDef(CFXDefinition** def);
    virtual CFXDefinition* LoadLightDef(const ksl::string_base<char>& name);
    virtual void* NewLightDef();
    virtual void* CopyLightDef(intptr_t source);
    virtual bool ParseLightDef(intptr_t def, const char* text);
    virtual void ReleaseLightDef(CFXDefinition** def);
    virtual CFXDefinition* LoadSoundDef(const ksl::string_base<char>& name);
    virtual void* NewSoundDef();
    virtual void* CopySoundDef(intptr_t source);
    virtual bool ParseSoundDef(intptr_t def, const char* text);
    virtual void ReleaseSoundDef(CFXDefinition** def);
    virtual void* NewCameraShakeDef();
    virtual void* CopyCameraShakeDef(intptr_t source);
    virtual CFXDefinition* LoadCameraShakeDef(const ksl::string_base<char>& name);
    virtual bool ParseCameraShakeDef(intptr_t def, const char* text);
    virtual void ReleaseCameraShakeDef(CFXDefinition** def);
    virtual void* NewVarListDef();
    virtual void* CopyVarListDef(intptr_t source);
    virtual bool ParseVarListDef(intptr_t def, const char* text);
    virtual void ReleaseVarListDef(CFXDefinition** def);
    virtual void RefreshFxDefinitions();
    // ---- objects, classes, presets and geometry
    virtual float ComputeAngledDirection(float x, vec3& out, const vec3& dir, const vec3& up, float a, float b, float c,
                                         float d);
    // ---- game hooks, editor, consoles and debugging
    virtual void EvaluateExpression(SExpressionValue& out, const ksl::string_base<char>& text);
    virtual float GetExpressionVariable(const ksl::string_base<char>& name);
    virtual CExpressionVariable* SetExpressionVariable(const ksl::string_base<char>& name, float value);
    // ---- input devices, pads and input recording
    virtual void StopKeyDispatch();
    // ---- game hooks, editor, consoles and debugging
    virtual void* BlockKeyInput(intptr_t a, intptr_t b, intptr_t c);
    virtual void* UnblockKeyInput(intptr_t a, intptr_t b, intptr_t c);
    virtual bool IsKeyInputBlocked();
    // ---- objects, classes, presets and geometry
    virtual bool GetDerivedClasses(ksl::list<const CRTTI*>& out, const ksl::string_base<char>& className);
    virtual int32_t GetClassId(const ksl::string_base<char>& className);
    // ---- input devices, pads and input recording
    virtual void InjectKey(int32_t key, bool down, int32_t repeat);
    // ---- save chunks and save storage
    virtual ISGChunk* OpenChildChunk(int32_t id, ISGChunk* parent);
    virtual ISGChunk* CreateMemoryChunk(uint8_t* buffer, int32_t size);
    virtual ISGChunk* CreateChunk();
    virtual ISGChunk* CreateMemoryChunkModeZero(uint8_t* buffer, int32_t size);
    virtual ISGChunk* CreateMemoryChunkSized(uint8_t* buffer, int32_t size, int32_t streamSize);
    virtual void WriteChunkRaw(ISGChunk* chunk, const void* data, int32_t size);
    virtual int32_t StoreChunk(ISGChunk* chunk, intptr_t a, intptr_t b, intptr_t c);
    virtual void StorageCommandA(intptr_t a, intptr_t b, intptr_t c);
    virtual bool ReservedStorageA(...);
    virtual void StorageCommandB(intptr_t a, intptr_t b, intptr_t c);
    virtual void ResetChunkStream(ISGChunk* chunk);
    virtual ISGChunk* OpenChunkForRead(ISGChunk* parent);
    virtual int32_t GetChunkStreamSize();
    virtual void SetChunkStreamSize(int32_t size);
    virtual int32_t GetStorageState(intptr_t a, intptr_t b, intptr_t c);
    virtual ISGChunk* OpenChunkFromMemory(int32_t size, const void* data);
    virtual int32_t GetStorageInfo(intptr_t a, intptr_t b, intptr_t c);
    // ---- game hooks, editor, consoles and debugging
    virtual void SetFilmLoadMode(int32_t value);
    virtual int32_t GetFilmLoadMode();
    // ---- save chunks and save storage
    virtual void LoadExpressionVariables(ISGChunk* chunk);
    virtual void SaveExpressionVariables(ISGChunk* chunk);
    // ---- game hooks, editor, consoles and debugging
    virtual void ClearExpressionVariables();
    // ---- table
    virtual int32_t ReservedCoreD();
    // ---- input devices, pads and input recording
    virtual void SetRandomSeed(int32_t state);
    // ---- game hooks, editor, consoles and debugging
    virtual void ReportEditorLoadingError(const ksl::string_base<char>& message);
    virtual void ReportEditorMessage(const ksl::string_base<char>& message, bool isError);
    virtual void* EditorHostOperationA(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void SetEditorOptionsEnabled(int32_t enabled);
    virtual int32_t GetEditorRenderOption(const char* name, int32_t a, int32_t b);
    virtual bool IsEditorRenderFlagSet(int32_t flag);
    virtual void EditorHostOperationB(intptr_t a, intptr_t b, intptr_t c);
    virtual void EditorHostOperationC(IGSObject* object, intptr_t a, intptr_t b);
    virtual int32_t EditorHostOperationD(IGSObject* object, intptr_t a, intptr_t b);
    virtual void* EditorHostOperationE(intptr_t a, intptr_t b, intptr_t c);
    virtual void EditorHostSetObjects(uint32_t kind, ksl::vector<IGSObject*>& objects);
    virtual void EditorHostSetObjectsB(uint32_t kind, ksl::vector<IGSObject*>& objects);
    virtual void* EditorHostOperationF(intptr_t a, intptr_t b, intptr_t c);
    virtual void* EditorHostOperationG(intptr_t a, intptr_t b, intptr_t c);
    virtual int32_t EditorHostOperationH(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t EditorHostOperationI(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t EditorHostOperationJ(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void* EditorHostOperationK(intptr_t a, intptr_t b, intptr_t c);
    virtual void* EditorHostOperationL(intptr_t a, intptr_t b, intptr_t c);
    virtual void* EditorHostOperationM(intptr_t a, intptr_t b, intptr_t c);
    // ---- effect definitions and animation
    virtual ksl::string_base<char> GetAnimScriptStatements();
    virtual const char* GetAnimScriptAliasStatements();
    // ---- objects, classes, presets and geometry
    virtual uint32_t HashName(const char* name);
    // ---- effect definitions and animation
    virtual void ReloadAnimations();
    virtual void* GetAnimMonitor();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void* GetProfileValue(intptr_t a, intptr_t b, intptr_t c);
    virtual bool GetProfileDescription(intptr_t out, bool first, ...);
    virtual bool DeleteProfile(intptr_t a, intptr_t b, intptr_t c);
    virtual int32_t GetSignInState(int32_t user, ...);
    virtual void RegisterLiveUser(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedProfileA();
    virtual void ReservedProfileB();
    virtual int32_t GetMaxProfileNameLength();
    virtual int32_t GetMaxProfileNameLengthAlias();
    virtual void SignIn(intptr_t a, intptr_t b, intptr_t c);
    virtual void SignOut(intptr_t a, intptr_t b, intptr_t c);
    virtual void SaveProfile(intptr_t a, intptr_t b, intptr_t c);
    virtual void LoadProfile(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedProfileC(...);
    virtual bool IsProfileLoaded(...);
    virtual bool ReservedProfileD(...);
    virtual void ReservedProfileE();
    virtual void ReservedProfileF();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void ReservedLobbyO(...);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual int32_t GetProfileName(int16_t* out, int32_t size, ...);
    virtual int32_t GetProfileNameNarrow(const char* out, int32_t size);
    virtual ksl::string_base<char16_t> GetPlayerDisplayName(int32_t playerIndex);
    virtual ksl::string_base<char16_t> GetPlayerName(int32_t playerIndex);
    virtual ksl::string_base<char16_t> GetPlayerNameInto(ksl::string_base<char16_t>& out, intptr_t a);
    virtual ksl::string_base<char16_t> GetPlayerDisplayNameInto(ksl::string_base<char16_t>& out, intptr_t a);
    virtual int32_t GetProfileNameNarrowDefault(const char* out, int32_t size);
    // ---- save chunks and save storage
    virtual void* GetSaveDataUtilityContext();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void ReservedProfileG(...);
    virtual bool ReservedProfileH(...);
    virtual void* SetProfileInt(const char* name, int32_t value);
    virtual void* SetProfileIntByText(const ksl::string_base<char>& name, int32_t value);
    virtual void* SetProfileInt64(const char* name, int64_t value);
    virtual void* SetProfileInt64ByText(const ksl::string_base<char>& name, int64_t value);
    virtual void* SetProfileDouble(const char* name, double value);
    virtual void* SetProfileDoubleByText(const ksl::string_base<char>& name, double value);
    virtual void* SetProfileFloat(const char* name, float value);
    virtual void* SetProfileFloatByText(const ksl::string_base<char>& name, float value);
    virtual void SetProfileBlob(const char* name, intptr_t data, int32_t size);
    virtual void SetProfileBlobByText(const ksl::string_base<char>& name, intptr_t data, intptr_t size);
    virtual void SetProfileWideText(const char* name, const char16_t* text);
    virtual void SetProfileWideTextByText(const ksl::string_base<char>& name, intptr_t value);
    virtual void SetProfileText(const char* name, const char* text);
    virtual void SetProfileTextByText(const ksl::string_base<char>& name, intptr_t value);
    virtual void* FindProfileSetting(const char* name);
    virtual void* FindProfileSettingByText(const ksl::string_base<char>& name);
    // ---- input devices, pads and input recording
    virtual bool IsSteamControllerConnected();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void SetActivePad(int32_t pad, ...);
    virtual int32_t GetActivePad();
    virtual int32_t ReservedProfileI();
    virtual bool ReservedProfileJ();
    virtual bool IsSignedIn(bool online, intptr_t b, intptr_t c);
    virtual bool IsPadSignedIn(int32_t pad);
    // ---- input devices, pads and input recording
    virtual int32_t FindOtherConnectedPad();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool ShowMessageBox(uint32_t user, const ksl::string_base<char>& title, const ksl::string_base<char>& text,
                                intptr_t button1, intptr_t button2, int32_t a, intptr_t b, int32_t c);
    virtual int32_t ShowLocalizedMessageBox(intptr_t user, intptr_t titleKey, intptr_t textKey, intptr_t button1Key,
                                            intptr_t button2Key, intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedProfileK(...);
    virtual bool ReservedProfileL(...);
    virtual void ReservedProfileM(...);
    virtual void ReservedProfileN();
    virtual void ReservedProfileO();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual bool IsSamePlayerId(const SPlayerId& a, const SPlayerId& b);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual ksl::string_base<char> GetGameCustomText();
    virtual void ReservedProfileP();
    virtual bool ReservedProfileQ();
    virtual int32_t ReservedProfileR();
    virtual bool ReservedProfileS();
    virtual bool ReservedProfileT();
    virtual bool IsProfileOnline(...);
    virtual int32_t SocialOperationA(...);
    virtual int32_t SocialOperationB(...);
    virtual int32_t SocialOperationC(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t ReservedProfileU();
    virtual int32_t SocialOperationD(...);
    virtual int32_t SocialOperationE(...);
    virtual int32_t SocialOperationF(...);
    virtual int32_t SocialOperationG(...);
    virtual int32_t SocialOperationH(...);
    virtual int32_t SocialOperationI(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SocialOperationJ(...);
    virtual int32_t SocialOperationK(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SocialOperationL(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual int32_t GetInviteAvailability();
    virtual int32_t ReservedLobbyP();
    virtual bool ReservedLobbyQ();
    virtual bool ShowInviteOverlay();
    virtual bool ReservedLobbyR();
    virtual bool ReservedLobbyS();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void ShowAchievementsOverlay();
    virtual void SetAchievement(intptr_t achievement, ...);
    virtual bool IsAchievementUnlocked(uint32_t id);
    virtual void StoreAchievements(...);
    virtual void UpdateStatistic(const ksl::string_base<char>& name, int32_t value);
    virtual bool IndicateAchievementProgress(const ksl::string_base<char>& name, uint32_t current, uint32_t max);
    virtual void WriteLeaderboards(intptr_t entries, intptr_t callback);
    virtual void ReadLeaderboard(intptr_t request, intptr_t callback, intptr_t a);
    virtual void CancelLeaderboardTasks(...);
    virtual void ResetDeveloperScoreboard(int32_t a, ...);
    virtual void ReservedProfileV();
    // ---- save chunks and save storage
    virtual bool ReservedStorageB(...);
    virtual bool IsStorageReady(...);
    virtual bool ReservedStorageC(...);
    virtual void ReservedStorageD(...);
    virtual bool ReservedStorageE();
    virtual void ReservedStorageF();
    virtual void ReservedStorageG();
    virtual void SetStorageFlags(uint8_t flags);
    virtual void StorageCommandC(intptr_t a, intptr_t b, intptr_t c);
    virtual void* GetStorageFileList(intptr_t a, intptr_t b, intptr_t c);
    // ---- audio manager, sounds, buses and speech
    virtual ksl::string_base<char> MakeNameVariant(const ksl::string_base<char>& name, int32_t index);
    virtual ksl::string_base<char> PickNameVariant(const ksl::string_base<char>& name);
    virtual ksl::string_base<char> PickNameVariantInPlace(const ksl::string_base<char>& name);
    virtual ksl::string_base<char> PickOtherNameVariant(const ksl::string_base<char>& name, int32_t previous);
    virtual int32_t CountNameVariants(const ksl::string_base<char>& name);
    virtual void ExpandNameVariants(const ksl::string_base<char>& name, ksl::vector<ksl::string_base<char>>& out);
    virtual bool HasVariantMarker(const ksl::string_base<char>& name);
    virtual void ClearVariantCountCache();
    virtual void ReservedAudioI();
    virtual void ReservedAudioJ();
    // ---- rendering, textures, cameras and debug drawing
    virtual void* GetRenderTargetTexture(intptr_t a, CTexture** texture, int32_t* b);
    virtual void SetRenderCallbackObject(intptr_t callback, intptr_t a, intptr_t b);
    virtual void RenderBackgroundScreen(int32_t mode, IUIObject* screen, int32_t a, IUIObject* second, int32_t b,
                                        int32_t c);
    virtual void ReservedRenderC();
    virtual bool ReservedRenderD();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual bool IsVoiceChatActive(...);
    virtual bool IsVoiceChatReady();
    virtual void SetPlayerMuted(const SPlayerId& player, bool muted);
    virtual bool IsPlayerMuted(const SPlayerId& player);
    virtual bool IsVoiceChatEnabled(...);
    virtual float GetVoiceLevel();
    virtual void ReservedVoiceA(...);
    virtual void ReservedVoiceB(...);
    virtual int32_t ReservedVoiceC();
    virtual void BeginVoiceSettings(intptr_t a, intptr_t b, intptr_t c);
    virtual void EndVoiceSettings(intptr_t a, intptr_t b, intptr_t c);
    // ---- game hooks, editor, consoles and debugging
    virtual ksl::string_base<char> GetBuildInfoText();
    virtual ksl::string_base<char> GetNotImplementedText();
    virtual void ReservedDebugA();
    virtual void ClearDebugTexts();
    // ---- rendering, textures, cameras and debug drawing
    virtual void DrawDebugLine(const vec3& from, const vec3& to, const vec4& colour, int32_t flags);
    virtual void DrawDebugLineEx(const vec3& from, const vec3& to, const vec4& colour, int32_t value, int32_t flags);
    virtual void DrawDebugTriangle(const vec3& a, const vec3& b, const vec3& c, intptr_t colourA, intptr_t colourB,
                                   intptr_t colourC, int32_t flags);
    virtual void DrawDebugTriangleUniform(const vec3& a, const vec3& b, const vec3& c, const vec4& colour,
                                          int32_t flags);
    virtual void DrawDebugBox(void* box, const vec4& colour, int32_t flags, const mtx34* transform, int32_t extra);
    virtual void DrawDebugBoxMinMax(void* box, const vec4& colour, int32_t flags, const mtx34* transform,
                                    int32_t extra);
    virtual void DrawDebugBoxEx(void* box, const vec4& colour, float value, int32_t extra, const mtx34* transform,
                                int32_t flags);
    virtual void DrawDebugBoxMinMaxEx(void* box, const vec4& colour, float value, int32_t extra, const mtx34* transform,
                                      int32_t flags);
    virtual void DrawDebugCircle(const vec3& centre, const vec3& axisU, const vec3& axisV, const mtx34& transform,
                                 const vec4& colour, int32_t a, int32_t b, int32_t segments);
    virtual void DrawDebugText3D(intptr_t position, const ksl::string_base<char16_t>& text, intptr_t colour,
                                 intptr_t flags);
    virtual void DrawDebugText3DNarrow(intptr_t position, const ksl::string_base<char>& text, intptr_t colour,
                                       intptr_t flags);
    virtual void DrawDebugText2D(float x, float y, const ksl::string_base<char16_t>& text, intptr_t flags);
    virtual void DrawDebugText2DNarrow(float x, float y, const ksl::string_base<char>& text, intptr_t flags);
    virtual float MeasureDebugTextWidth(const ksl::string_base<char16_t>& text, intptr_t a, intptr_t b);
    virtual float MeasureDebugTextWidthNarrow(const ksl::string_base<char>& text, float scale);
    virtual float MeasureDebugTextHeight(const ksl::string_base<char16_t>& text, intptr_t a, intptr_t b);
    virtual float MeasureDebugTextHeightNarrow(const ksl::string_base<char>& text, float scale);
    // ---- game hooks, editor, consoles and debugging
    virtual void SetConsoleDisplayOptionA(int32_t value);
    // ---- time, system, files and checksums
    virtual void SetLevelsTime(float seconds);
    virtual uint32_t GetAbsoluteTickCount();
    // ---- text, localisation and fonts
    virtual void SetUiPlatform(int32_t platform);
    virtual void SetUiDebugFlag(int32_t value);
    virtual int32_t GetUiPlatform();
    virtual bool IsUiPlatformPc();
    virtual bool IsUiPlatformConsole();
    virtual bool IsUiPlatformFirst();
    virtual bool IsUiPlatformSecond();
    // ---- objects, classes, presets and geometry
    virtual void AddClassIdRange(int32_t first, int32_t last);
    virtual void ReservedClassA();
    virtual void ReservedClassB();
    virtual float ReservedClassC();
    // ---- rendering, textures, cameras and debug drawing
    virtual CTexture* ForceLoadTexture(const ksl::string_base<char>& path, int32_t flags);
    virtual bool ReleaseTexture(CTexture* texture);
    virtual void ReservedRenderE();
    virtual void ReservedRenderF();
    virtual void ReservedRenderG();
    virtual void ReservedRenderH();
    virtual void ReservedRenderI();
    virtual void ReservedRenderJ();
    virtual void ReservedRenderK();
    // ---- objects, classes, presets and geometry
    virtual void PreloadPhysicsScripts(intptr_t a, intptr_t list, intptr_t b);
    virtual void ComputeSwingPose(const vec3& a, const vec3& b, const vec3& pivot, const quat& rotation, const vec3& c,
                                  vec3& out1, vec3& out2, vec3& out3);
    virtual void ReservedClassD();
    virtual bool ReservedClassE();
    virtual void ReservedClassF();
    virtual int32_t ReservedClassG();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual bool GetPendingInvite(uint8_t out);
    virtual bool GetPendingInviteCount(int32_t out);
    virtual ksl::string_base<char> GetTitleName();
    virtual ksl::string_base<char> GetTitleDescription();
    virtual bool ReservedLobbyT();
    virtual int32_t ReservedLobbyU();
    // ---- objects, classes, presets and geometry
    virtual void InvokeCallbackFirst(IToolsCallback* callback, intptr_t a);
    virtual void InvokeCallbackFourth(IToolsCallback* callback);
    virtual void InvokeCallbackSecond(IToolsCallback* callback, intptr_t a);
    virtual void InvokeCallbackThird(IToolsCallback* callback, intptr_t a);
    virtual void InvokeCallbackFifth(IToolsCallback* callback, intptr_t a);
    virtual void ReservedClassH();
    virtual bool ReservedClassI();
    // ---- rendering, textures, cameras and debug drawing
    virtual void* RendererOperationA(intptr_t a, intptr_t b, intptr_t c);
    virtual bool ReservedRenderL();
    // ---- profiles, settings, achievements, statistics, overlays
    virtual bool ReservedProfileW(...);
    virtual bool ReservedProfileX();
    virtual bool ReservedProfileY();
    virtual void ReservedProfileZ();
    // ---- text, localisation and fonts
    virtual ksl::string_base<char> GetEmptyTextA();
    virtual ksl::string_base<char> GetEmptyTextB();
    // ---- input devices, pads and input recording
    virtual void UpdateInput();
    // ---- rendering, textures, cameras and debug drawing
    virtual uint8_t GetAdapterInfo(int32_t& vendor, int32_t& device, uint8_t& flag);
    virtual bool ReservedRenderM();
    virtual bool ReservedRenderN();
    virtual void* RendererOperationB(intptr_t a, intptr_t b, intptr_t c);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual bool IsLobbyHost();
    // ---- objects, classes, presets and geometry
    virtual void* GetGroupPresetNames(const ksl::string_base<char>& className, const ksl::string_base<char>& groupName,
                                      ksl::vector<ksl::string_base<char>>& out);
    virtual void* GetGroupSubsetNames(const ksl::string_base<char>& className, const ksl::string_base<char>& groupName,
                                      ksl::vector<ksl::string_base<char>>& out);
    virtual bool GetGroupSubset(const ksl::string_base<char>& className, const ksl::string_base<char>& groupName,
                                const ksl::string_base<char>& subsetName, ksl::vector<ksl::string_base<char>>& out);
    virtual bool GetPresetFieldValue(const ksl::string_base<char>& className, const ksl::string_base<char>& groupName,
                                     const ksl::string_base<char>& presetName, const ksl::string_base<char>& fieldName,
                                     ksl::string_base<char>& out);
    virtual CRttiPresetMgr* GetPresetManager();
    // ---- time, system, files and checksums
    virtual int64_t GetPerformanceCounter();
    virtual float GetElapsedMs(int64_t start, int64_t end);
    virtual void* GetPerformanceSelection();
    virtual void SetPerformanceSelection(intptr_t three);
    virtual void AddPerformanceSample(intptr_t sample, float ms);
    virtual void BeginPerformanceScope();
    virtual void EndPerformanceScope();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual int32_t GetPlayerPing(int32_t player);
    // ---- game hooks, editor, consoles and debugging
    virtual void SetConsoleDisplayOptionB(int32_t value);
    // ---- save chunks and save storage
    virtual int32_t StorageCommandD(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedStorageH(...);
    // ---- text, localisation and fonts
    virtual int32_t EscapeXml(ksl::string_base<char>& text);
    virtual int32_t EscapeXmlWide(ksl::string_base<char16_t>& text);
    virtual int32_t UnescapeXml(ksl::string_base<char>& text);
    virtual int32_t UnescapeXmlWide(ksl::string_base<char16_t>& text);
    // ---- rendering, textures, cameras and debug drawing
    virtual CTexture* CreateDynamicTexture(const ksl::string_base<char>& name, intptr_t width, intptr_t height,
                                           int32_t format, bool mips, int32_t usage);
    virtual void UpdateTexture(intptr_t texture, intptr_t data, intptr_t level, intptr_t x, intptr_t y, intptr_t width,
                               intptr_t height, intptr_t pitch, intptr_t a, intptr_t b);
    virtual bool ReleaseTextureAlias(CTexture* texture);
    virtual int32_t ReservedRenderO();
    virtual void ReservedRenderP();
    virtual bool ReservedRenderQ();
    virtual void* SetBackendOption(intptr_t a);
    virtual void ReservedRenderR();
    virtual void ReservedRenderS();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void* InstallProviderCommand(intptr_t a);
    virtual double GetContentInstallProgress(intptr_t content);
    virtual double GetContentChunkProgress(intptr_t content);
    virtual int32_t GetContentInstallState(intptr_t content);
    virtual int32_t GetContentChunkState(intptr_t content);
    virtual int32_t IsContentInstalled(intptr_t content);
    virtual void PrioritizeContentChunk(intptr_t content);
    virtual void RequestContentInstall(intptr_t content);
    virtual void CancelContentInstall(intptr_t content);
    virtual void* GetInstallChunkInfo(uint32_t chunk);
    virtual void LoadInstallChunkScript(int32_t a);
    virtual double GetTotalInstallProgress();
    virtual int32_t GetTotalInstallState();
    virtual int32_t GetInstallPhase();
    // ---- game hooks, editor, consoles and debugging
    virtual int32_t GetPlayingVideoCount();
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void ReservedLobbyV(...);
    virtual void SetNetworkStat(const char* name, int32_t value);
    virtual void ReservedLobbyW(...);
    virtual bool ReservedLobbyX(...);
    virtual bool ReservedLobbyY(...);
    virtual bool ReservedLobbyZ(...);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void ReservedProfileAA(...);
    virtual void ReservedProfileAB(...);
    virtual void ReservedProfileAC(...);
    virtual bool ReservedProfileAD(...);
    // ---- lobby, sessions, voice chat, online services, installation
    virtual void SetVoiceChatMode(int32_t mode);
    // ---- profiles, settings, achievements, statistics, overlays
    virtual void ProfileGetValueA(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileSetValueA(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileGetValueB(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileSetValueB(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileGetValueC(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileSetValueC(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileGetValueD(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileSetValueD(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileGetValueE(intptr_t a, intptr_t b, intptr_t c);
    virtual void ProfileSetValueE(intptr_t a, intptr_t b, intptr_t c);
    // ---- video and audio settings
    virtual bool ParseVideoSettings(intptr_t script, void* out);
    // ---- game hooks, editor, consoles and debugging
    virtual bool IsResourceGatherMode();
    // ---- effect definitions and animation
    virtual void RegisterAnimAction(const ksl::string_base<char>& name, intptr_t factory,
                                    const ksl::string_base<char>& description);
    virtual void RegisterEngineActions();
    virtual void* GetAnimActionsFactory();
    // ---- rendering, textures, cameras and debug drawing
    virtual void* GetStereoRenderer();
    // ---- table
    virtual void ReservedCoreE();
    // ---- game hooks, editor, consoles and debugging
    virtual bool RegisterConsoleObject(intptr_t object, int32_t kind);
    virtual void* FindConsoleObjectList(const ksl::string_base<char>& name);
    virtual void AddConsoleObject(const ksl::string_base<char>& name, intptr_t object);
    virtual void RemoveConsoleObject(intptr_t object);
    virtual void NotifyEditorObjectDestroyed(IGSObject* object, intptr_t a);
    // ---- time, system, files and checksums
    virtual ksl::string_base<char> GetClipboardText();
    virtual int32_t SetClipboardText(const ksl::string_base<char>& text);
    // ---- table
    virtual void ReservedCoreF();
    virtual void ReservedCoreG();
    // ---- rendering, textures, cameras and debug drawing
    virtual void SetLevelsWindDirection(const vec3& direction);
    // ---- text, localisation and fonts
    virtual void StripTextColorTags(ksl::string_base<char16_t>& text);
    // ---- objects, classes, presets and geometry
    virtual bool AreSizesEqual(const uint16_t* record);
    // ---- rendering, textures, cameras and debug drawing
    virtual bool SetTextureBackendOption(const ksl::string_base<char>& name);
    // ---- video and audio settings
    virtual bool GetAntiAliasing();
    virtual void SetAntiAliasing(bool on);
    virtual bool GetMotionBlur();
    virtual void SetMotionBlur(bool on);
    virtual bool GetAmbientOcclusion();
    virtual void SetAmbientOcclusion(bool on);
    virtual void SetFilmGrain(bool on);
    virtual void SetChromaticAberration(bool on);
    virtual void SetPostProcessEffect(int32_t index);
    // ---- save chunks and save storage
    virtual void StorageCommandE(intptr_t a, intptr_t b, intptr_t c);

private:
    uint32_t m_EditorOptions = 0;
};

/// Number of operations of the table, in the order above.
constexpr uint32_t TOOLS_OPERATION_COUNT = 824;

/// The process's table, or null before creation and after destruction.
ENGINE_API ITools* GetTools();
/// Creates the table (switch 0) and stores it as the process's table; null
/// when it cannot be allocated. A table that exists already is kept.
ENGINE_API ITools* CreateTools();
/// Destroys the process's table and clears the pointer; nothing when there is none.
ENGINE_API void DestroyTools();
