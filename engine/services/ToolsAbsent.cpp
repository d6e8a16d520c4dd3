// Operations of the services table whose services are not built in this
// engine yet, or that hold a fixed body: each answers what its row answers
// when the service is absent. Rows move out of this file into their
// family's file as their services arrive; ToolsPending.cpp lists the
// waiting ones.
#include "enginecore/services/Tools.h"

void ITools::ReservedCoreA() {}
bool ITools::QueueRestTask(void*) { return false; }
uint32_t ITools::GetServerRealTime() { return 0; }
void ITools::SendRestSessionEvent() {}
int32_t ITools::FacebookConnect(const ksl::string_base<char>&, const ksl::string_base<char>&,
                                const ksl::string_base<char>&)
{
    return 0;
}
void ITools::FacebookDisconnect(intptr_t, intptr_t, intptr_t) {}
void ITools::FacebookPost(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                          ksl::vector<ksl::string_base<char>>&)
{
}
ksl::string_base<char> ITools::GetFacebookAccessToken() { return {}; }
IGSObject* ITools::GetReportingTool() { return nullptr; }
IGSObject* ITools::GetVantorSync() { return nullptr; }
void ITools::CreateReportingTool(const ksl::string_base<char>&) {}
void ITools::VantorSyncUpdate(intptr_t, intptr_t, intptr_t) {}
void ITools::CreateVantorSync(const ksl::string_base<char>&) {}
void ITools::VantorSyncCommand(intptr_t, intptr_t, intptr_t) {}
bool ITools::IntersectTriangleBox(void*, const vec3&, const vec3&, const vec3&) { return false; }
void ITools::SetGameTime(float) {}
void ITools::SetMeshLodRange(int32_t, int32_t) {}
void ITools::SetMeshLodDistanceScale(float) {}
void* ITools::LoadMaterialDatabase(const ksl::string_base<char>&, intptr_t, intptr_t) { return nullptr; }
void* ITools::UnloadMaterialDatabase(intptr_t, intptr_t, intptr_t) { return nullptr; }
bool ITools::ReservedCoreB() { return true; }
void ITools::ReservedLobbyA(intptr_t, intptr_t, intptr_t) {}
void ITools::ReservedTextA() {}
void ITools::SplitWords(void*, const char*) {}
void ITools::DisableTreeLoading() {}
int32_t ITools::ReservedTextB() { return int32_t(0); }
void ITools::ReservedTextC() {}
void ITools::DumpMeshInfo(const ksl::string_base<char>&) {}
void ITools::DumpTextureInfo(const ksl::string_base<char>&) {}
bool ITools::ReservedCoreC() { return true; }
void ITools::SetDefaultCameraClipPlanes(float, float) {}
void ITools::SetDefaultCameraFov(float) {}
int32_t ITools::GetGameSpeedPreset() { return 0; }
void ITools::SetGameSpeedPreset(int32_t) {}
bool ITools::ShowStoreOverlay(uint32_t) { return false; }
bool ITools::RemoteStorageWrite(const char*, intptr_t, uint32_t) { return false; }
bool ITools::RemoteStorageFileExists(const char*) { return false; }
bool ITools::RemoteStorageDelete(const char*) { return false; }
bool ITools::IsRendererFeatureAvailable(intptr_t, intptr_t, intptr_t) { return false; }
CTexture* ITools::SetDefaultCubeMap(const ksl::string_base<char>&) { return nullptr; }
const char* ITools::GetGameDirectoryName() { return ""; }
ksl::string_base<char> ITools::GetGameDirectoryPath() { return {}; }
IGSObject* ITools::GetExclusiveKeyRequestOwner() { return nullptr; }
IGSObject* ITools::GetExclusiveMouseRequestOwner() { return nullptr; }
IGSObject* ITools::GetExclusiveJoyRequestOwner() { return nullptr; }
bool ITools::IsPadConnected(int32_t) { return false; }
bool ITools::GetKeyState(int32_t) { return false; }
int32_t ITools::GetJoyButtonState(int32_t, int32_t, intptr_t) { return int32_t(0); }
float ITools::GetJoyAxisState(int32_t, int32_t, intptr_t) { return 0.0f; }
void ITools::ReservedInputA() {}
void ITools::SetPadRumbleLeft(int32_t, float) {}
void ITools::SetPadRumbleExtra(int32_t, float) {}
void ITools::SetPadRumbleThird(int32_t, float) {}
void ITools::SetPadRumbleExtraAlias(int32_t, float) {}
void ITools::SetPadRumble(int32_t, float, float, float, float) {}
void ITools::StopPadRumble(int32_t) {}
bool ITools::FlushPadRumble() { return false; }
void ITools::EnablePadRumble(bool) {}
int32_t ITools::GetPadType(int32_t) { return 0; }
void ITools::SetLightFxColor(const vec3&) {}
void ITools::SetPadLightBarColor(int32_t, const vec3&) {}
void ITools::GetPadTouchData(int32_t, void*) {}
quat ITools::GetPadOrientation(int32_t) { return quat(); }
vec3 ITools::GetPadAcceleration(int32_t) { return vec3(); }
vec3 ITools::GetPadAngularVelocity(int32_t) { return vec3(); }
bool ITools::ResetPadOrientation(int32_t) { return false; }
bool ITools::SetPadAngularVelocityDeadband(int32_t, bool) { return false; }
bool ITools::SetPadTiltCorrection(int32_t, bool) { return false; }
void* ITools::GetBodyTrackingData() { return nullptr; }
void ITools::EnableBodyTrackingGesture(intptr_t) {}
void ITools::DisableBodyTrackingGesture(intptr_t) {}
bool ITools::IsBodyTrackingGestureActive(intptr_t) { return false; }
bool ITools::IsBodyTrackingGestureDone(intptr_t) { return false; }
float ITools::GetBodyTrackingGestureProgress(intptr_t) { return 0.0f; }
char ITools::GetKeyCharacter(int32_t) { return char(0); }
ksl::string_base<char16_t> ITools::GetKeyName(int32_t) { return {}; }
void ITools::ResetInputState(intptr_t, intptr_t, intptr_t) {}
void ITools::ResetPadsOnNextPoll() {}
void ITools::SetMouseSensitivity(float, float, float) {}
float ITools::GetMouseSensitivityX() { return 0.0f; }
float ITools::GetMouseSensitivityY() { return 0.0f; }
float ITools::GetMouseWheelSensitivity() { return 0.0f; }
void ITools::SetMouseScale(const vec2&) {}
vec2 ITools::GetMouseScale() { return vec2(); }
void ITools::SetMouseDeviceParams(int32_t, int32_t, int32_t) {}
int32_t ITools::GetMouseDeviceId() { return 0; }
int32_t ITools::GetMouseDeviceParamB() { return 0; }
int32_t ITools::GetMouseDeviceParamC() { return 0; }
void ITools::RecordInputInt(int32_t) {}
void ITools::RecordInputFloat(float) {}
int32_t ITools::ReplayInputInt() { return 0; }
float ITools::ReplayInputFloat() { return 0.0f; }
void ITools::ExecuteConsoleCommand(const ksl::string_base<char>&) {}
bool ITools::ExecuteEngineConsoleCommand(const ksl::string_base<char>&) { return false; }
void ITools::PrintConsoleMessage(const ksl::string_base<char>&, intptr_t, intptr_t) {}
bool ITools::GetReplicationBuffer(intptr_t, intptr_t, intptr_t) { return false; }
void ITools::EnableCommentRender(int32_t) {}
ksl::string_base<char> ITools::GetDisplayModeName(int32_t, int32_t, bool) { return {}; }
bool ITools::ReservedVideoA() { return false; }
bool ITools::AreVideoSettingsApplied() { return false; }
bool ITools::IsAnyQualitySettingUnchanged() { return false; }
void ITools::SetResolution(int32_t, int32_t) {}
int32_t ITools::SelectDisplayMode(int32_t, int32_t) { return 0; }
void ITools::SetFullscreen(bool) {}
void ITools::SetFxQuality(int32_t) {}
void ITools::SetTextureQuality(int32_t) {}
void ITools::SetGamma(float) {}
void ITools::SetShadowMapSize(int32_t) {}
void ITools::SetSpotShadowMapSize(int32_t) {}
void ITools::SetGrassQuality(int32_t) {}
void ITools::SetVSync(bool) {}
void ITools::ForceVideoModeReset() {}
void ITools::SaveVideoSettings() {}
bool ITools::SetOutputParams(bool, const vec4&) { return false; }
void ITools::SetCurves(const ksl::string_base<char>&) {}
void ITools::SetNvidiaEffects(bool, bool, bool) {}
void ITools::RequestVideoSettingsApply() {}
void ITools::ApplyVideoSettings() {}
void ITools::SetScreenScale(float) {}
float ITools::GetScreenScale() { return 0.0f; }
void ITools::GetScreenScaleRange(float&, float&) {}
float ITools::ReservedVideoB(...) { return 0.0f; }
uint32_t ITools::GetVideoMemorySize() { return 0; }
bool ITools::ReservedVideoC() { return false; }
void ITools::GetResolution(int32_t&, int32_t&) {}
int32_t ITools::FindDisplayModeIndex() { return 0; }
bool ITools::IsFullscreen() { return false; }
bool ITools::GetDesktopResolution(int32_t&, int32_t&, intptr_t) { return false; }
void ITools::GetWindowRect(int32_t&, int32_t&, int32_t&, int32_t&) {}
int32_t ITools::GetFxQuality() { return 0; }
int32_t ITools::GetTextureQuality() { return 0; }
float ITools::GetGamma() { return 0.0f; }
void* ITools::ApplyGammaRamp(intptr_t, intptr_t, intptr_t) { return nullptr; }
int32_t ITools::GetShadowMapSize() { return 0; }
int32_t ITools::GetGrassQuality() { return 0; }
int32_t ITools::GetRefreshRate() { return int32_t(60); }
bool ITools::IsVSync() { return false; }
void ITools::GetNvidiaEffects(bool&, bool&, bool&) {}
bool ITools::IsOutputAdjusted() { return false; }
vec4 ITools::GetOutputParams() { return vec4(); }
ksl::string_base<char> ITools::GetCurves() { return {}; }
float ITools::GetExtraGameFov() { return 0.0f; }
void ITools::SetExtraGameFov(float) {}
void ITools::SetAudioApi(int32_t) {}
void ITools::SetAudioMixFrequency(int32_t) {}
void ITools::SetAudioChannels(int32_t) {}
void ITools::SetAudioOutputMode(int32_t) {}
void ITools::SetAudioForceSoftware(bool) {}
void ITools::SetAudioForceNoFxes(bool) {}
void ITools::SetAudioUseEax(bool) {}
void ITools::SetAudioForceSoftwareEax(bool) {}
void ITools::SetAudioQuality3D(int32_t) {}
int32_t ITools::GetAudioApi() { return 0; }
int32_t ITools::GetAudioMixFrequency() { return 0; }
int32_t ITools::GetAudioChannels() { return 0; }
bool ITools::IsAudioForceSoftware() { return false; }
bool ITools::IsAudioForceNoFxes() { return false; }
bool ITools::IsAudioUseEax() { return false; }
bool ITools::IsAudioForceSoftwareEax() { return false; }
int32_t ITools::GetAudioQuality3D() { return 0; }
void ITools::EnableListenerCone(bool) {}
bool ITools::LoadSound(const ksl::string_base<char>&, intptr_t, intptr_t) { return false; }
void ITools::RefreshSoundBanks() {}
void ITools::StopAllSoundsAndWait() {}
uint32_t ITools::GetSoundBankCount(intptr_t, intptr_t) { return 0; }
void ITools::SetAudioState(int32_t) {}
void ITools::GetAudioState(int32_t) {}
int32_t ITools::ReservedAudioA(...) { return 0; }
void ITools::GetAudioErrorText(const char*) {}
bool ITools::ReservedAudioB(...) { return false; }
int32_t ITools::ReservedAudioC(...) { return 0; }
void ITools::SetAudioBusSetup(int32_t, uint32_t) {}
void ITools::SetAudioBusSetupFactor(float) {}
void ITools::SetAudioCustomProperties(void*) {}
bool ITools::GetSoundBankName(uint32_t, ksl::string_base<char>&) { return false; }
int32_t ITools::GetSoundBankId(const ksl::string_base<char>&, intptr_t, intptr_t) { return 0; }
int32_t ITools::GetMaxSounds() { return 0; }
void ITools::SetSpeechMgrLevel(ILevel*) {}
void ITools::ReleaseSpeechMgrLevel(ILevel*) {}
void* ITools::SetLevelLoadNames(ksl::vector<ksl::string_base<char>>&) { return nullptr; }
void ITools::ReservedAudioD() {}
bool ITools::LoadAudioScript(const ksl::string_base<char>&) { return false; }
int32_t ITools::ReloadAudioScripts() { return 0; }
int32_t ITools::ExecuteAudioScriptProc(const ksl::string_base<char>&) { return 0; }
int32_t ITools::SetSoundAlias(const char*, const char*) { return 0; }
bool ITools::QuerySoundBank(const ksl::string_base<char>&, intptr_t, intptr_t) { return false; }
void* ITools::FindBankSound(const ksl::string_base<char>&, const ksl::string_base<char>&) { return nullptr; }
void ITools::SetFxVolume(int32_t) {}
int32_t ITools::GetFxVolume() { return 0; }
void ITools::SetWaveVolume(int32_t) {}
int32_t ITools::GetWaveVolume() { return 0; }
void ITools::SetSpeechVolume(int32_t) {}
int32_t ITools::GetSpeechVolume() { return 0; }
void ITools::MarkAudioSettingsChanged() {}
void ITools::SaveAudioSettings() {}
int32_t ITools::GetDefaultFxVolume() { return 0; }
int32_t ITools::GetDefaultWaveVolume() { return 0; }
int32_t ITools::GetDefaultSpeechVolume() { return 0; }
int32_t ITools::GetDefaultMovieVolume() { return 0; }
int32_t ITools::GetMaxVolume() { return 0; }
void ITools::SetMaxVolume(int32_t) {}
void ITools::SetVolume(int32_t, int32_t) {}
int32_t ITools::ApplyAudioSettings() { return 0; }
void ITools::StopAllSounds() {}
void ITools::AddLoadingProgress(float) {}
void ITools::KeepMeshReferences() {}
void ITools::ReleaseMeshReferences() {}
void ITools::ReservedRenderA() {}
void ITools::ReservedRenderB() {}
bool ITools::LoadUIFont(const ksl::string_base<char>&, const ksl::string_base<char>&, int32_t, int32_t,
                        const ksl::string_base<char>&, float)
{
    return false;
}
void ITools::UnloadUIFont(const ksl::string_base<char>&) {}
void ITools::SetFontGlyphAdvance(const ksl::string_base<char>&, int32_t, int32_t) {}
void ITools::SetGameTitle(const ksl::string_base<char>&) {}
float ITools::GetFontHeight(const ksl::string_base<char>&) { return 0.0f; }
bool ITools::SetAudioGainValue(float) { return false; }
void ITools::SetAudioGlobalFactor(float) {}
float ITools::GetAudioGlobalFactor() { return 0.0f; }
void ITools::SetAudioSecondFactor(float) {}
void ITools::ReservedAudioE(...) {}
void ITools::StopSound(int32_t) {}
bool ITools::SoundIsPlaying(int32_t) { return true; }
bool ITools::IsSoundAlive(int32_t) { return false; }
bool ITools::IsWavePlaying(int32_t) { return true; }
bool ITools::SetSoundMin(int32_t, float) { return false; }
bool ITools::SetSoundVolume(int32_t, float) { return false; }
bool ITools::SetSoundPitch(int32_t, float) { return false; }
bool ITools::SetSoundPosition(int32_t, const vec3&) { return false; }
bool ITools::SetSoundSource(int32_t, void*) { return false; }
bool ITools::SetSoundFactor(int32_t, float) { return false; }
bool ITools::GetSoundTimePos(int32_t, float) { return false; }
bool ITools::GetSoundDuration(int32_t, float) { return false; }
bool ITools::GetSoundVolume(int32_t, float) { return false; }
bool ITools::GetSoundLevel(int32_t, float) { return false; }
bool ITools::GetSoundMeter(int32_t, float) { return false; }
bool ITools::GetSoundInverseLevel(int32_t, float) { return false; }
void ITools::ReservedAudioF(...) {}
void ITools::SetFxBusLevel(float) {}
void ITools::SetSpeechBusLevel(float) {}
void ITools::SetWaveBusLevel(float) {}
float ITools::GetFxBusLevel() { return 0.0f; }
float ITools::GetSpeechBusLevel() { return 0.0f; }
float ITools::GetWaveBusLevel() { return 0.0f; }
void ITools::SetBusVolume(uint32_t, float, ...) {}
void ITools::SetBusLevel(uint32_t, float) {}
float ITools::GetBusVolume(uint32_t) { return 0.0f; }
float ITools::GetBusLevel(uint32_t) { return 0.0f; }
int32_t ITools::ReservedAudioG(...) { return 0; }
void ITools::SetSoundFilter(int32_t, uint32_t, float, intptr_t) {}
void ITools::SetSoundFilterParams(int32_t, intptr_t, intptr_t) {}
void ITools::SetBusEffect(int32_t, int32_t, float, int32_t) {}
void ITools::SetBusChannelMapping(int32_t, void*, uint32_t) {}
float ITools::ComputeAttenuation(uint32_t, float, float, float, float) { return 0.0f; }
void ITools::ReservedAudioH(uint8_t) {}
void ITools::GetSoundList(void*) {}
void ITools::AllowBGM(bool, ...) {}
void ITools::RefreshGameList(intptr_t, int32_t, void*) {}
void ITools::StopGameScan() {}
void ITools::RefreshGames(intptr_t, void*, int32_t) {}
void ITools::UpdateGameScan(intptr_t, intptr_t, intptr_t) {}
bool ITools::CheckGameQuery(intptr_t, SGameSearchResult*) { return false; }
bool ITools::CreateGame(int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
bool ITools::ModifyGame(int32_t, int32_t, int32_t, int32_t) { return false; }
bool ITools::ModifyGameVisibility(int32_t) { return false; }
int32_t ITools::GetLobbyGameMode() { return int32_t(0); }
bool ITools::DestroyGame() { return false; }
bool ITools::JoinGame(SGameSearchResult*, int32_t) { return false; }
void* ITools::LeaveGame(intptr_t, intptr_t, intptr_t) { return nullptr; }
bool ITools::SuspendGame() { return false; }
bool ITools::RestoreGame(int32_t) { return false; }
void ITools::InvitePartyToGame(intptr_t, intptr_t, intptr_t) {}
bool ITools::ReservedLobbyB(...) { return false; }
void ITools::JoinPartyGame(intptr_t, intptr_t, intptr_t) {}
bool ITools::ReservedLobbyC(...) { return false; }
bool ITools::ReservedLobbyD(...) { return false; }
void ITools::LeaveParty(intptr_t, intptr_t, intptr_t) {}
bool ITools::ReservedLobbyE(...) { return false; }
void ITools::ReservedLobbyF(...) {}
bool ITools::ReservedLobbyG() { return false; }
bool ITools::ReservedLobbyH() { return false; }
void ITools::CreateScanner(int32_t) {}
void ITools::DestroyScanner() {}
bool ITools::HasScanner() { return false; }
int32_t ITools::GetScannerState() { return int32_t(-1); }
bool ITools::IsSessionIdle() { return false; }
bool ITools::IsSessionRunning() { return false; }
int32_t ITools::GetSessionMaxPlayers() { return int32_t(11); }
bool ITools::IsLobbyModeNone() { return false; }
bool ITools::IsLobbyModeLan() { return false; }
bool ITools::IsLobbyModeOnline() { return false; }
bool ITools::IsSessionHost() { return false; }
void ITools::SetLanScannerFilter(const ksl::string_base<char>&) {}
bool ITools::RegisterPlayerInVoiceChat(int32_t) { return false; }
bool ITools::UnregisterPlayerFromVoiceChat(int32_t) { return false; }
bool ITools::SetGameProperty(void*) { return false; }
bool ITools::IsGamePropertySet(uint32_t) { return false; }
bool ITools::GetGameProperty(intptr_t, void*) { return false; }
SPlayerId ITools::GetLocalPlayerId(intptr_t, intptr_t) { return SPlayerId{}; }
SPlayerId ITools::GetPlayerOfflineId(int32_t, intptr_t) { return SPlayerId{}; }
bool ITools::IsSamePlayer(const SPlayerId&, const SPlayerId&) { return false; }
bool ITools::IsCurrentSession(SGameSearchResult*) { return false; }
bool ITools::IsProfileReady(...) { return true; }
bool ITools::IsFriend(intptr_t) { return false; }
int32_t ITools::GetFirstActivePlayerId() { return int32_t(0); }
void ITools::GetFriends(void*) {}
int32_t ITools::ReservedLobbyI() { return int32_t(0); }
void* ITools::GetPlayerAddress(int32_t) { return nullptr; }
void ITools::ReservedLobbyJ(...) {}
bool ITools::ShowPlayerProfile(const SPlayerId&) { return false; }
void ITools::ReservedLobbyK() {}
bool ITools::ReservedLobbyL() { return false; }
void* ITools::GetProfileUserId(intptr_t) { return nullptr; }
bool ITools::NotifyGameOnce(intptr_t, intptr_t, intptr_t) { return false; }
int32_t ITools::GetLobbyConnectionState() { return int32_t(3); }
void ITools::GetStorageSlotInfo(void*, intptr_t, intptr_t) {}
void ITools::GetStorageSlotInfoSteam(void*, intptr_t, intptr_t) {}
void ITools::SetGameAuthenticationType(int32_t) {}
void ITools::SetLocalAuthenticationType(int32_t) {}
int32_t ITools::GetLobbyValueA() { return int32_t(0); }
int32_t ITools::GetLobbyValueB() { return int32_t(0); }
bool ITools::ReservedLobbyM(...) { return false; }
bool ITools::ReservedLobbyN(...) { return false; }
void ITools::ConnectionCancelled(intptr_t, intptr_t, intptr_t) {}
void* ITools::MakeNetAddress(const ksl::string_base<char>&, uint32_t) { return nullptr; }
void* ITools::MakeBroadcastAddress(int32_t) { return nullptr; }
CFXDefinition* ITools::LoadEmitterDef(const ksl::string_base<char>&) { return nullptr; }
void* ITools::NewEmitterDef() { return nullptr; }
void* ITools::CopyEmitterDef(void*) { return nullptr; }
bool ITools::ParseEmitterDef(intptr_t, const char*) { return false; }
void ITools::ReleaseEmitterDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadParticleDef(const ksl::string_base<char>&) { return nullptr; }
void* ITools::NewParticleDef() { return nullptr; }
void* ITools::CopyParticleDef(intptr_t) { return nullptr; }
bool ITools::ParseParticleDef(intptr_t, const char*) { return false; }
void ITools::ReleaseParticleDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadStandardDef(const ksl::string_base<char>&) { return nullptr; }
void ITools::ReleaseStandardDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadFloatingTextDef(const ksl::string_base<char>&) { return nullptr; }
void ITools::ReleaseFloatingTextDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadSequenceDef(const ksl::string_base<char>&) { return nullptr; }
void* ITools::NewSequenceDef() { return nullptr; }
void* ITools::CopySequenceDef(intptr_t) { return nullptr; }
bool ITools::ParseSequenceDef(intptr_t, const char*) { return false; }
void ITools::ReleaseSequenceDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadFlareDef(const ksl::string_base<char>&) { return nullptr; }
void ITools::ReleaseFlareDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadBlurTrailDef(const ksl::string_base<char>&) { return nullptr; }
void ITools::ReleaseBlurTrailDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadTraceDef(const ksl::string_base<char>&) { return nullptr; }
CFXDefinition* ITools::LoadVarListDef(const ksl::string_base<char>&) { return nullptr; }
void ITools::ReleaseTraceDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadLightDef(const ksl::string_base<char>&) { return nullptr; }
void* ITools::NewLightDef() { return nullptr; }
void* ITools::CopyLightDef(intptr_t) { return nullptr; }
bool ITools::ParseLightDef(intptr_t, const char*) { return false; }
void ITools::ReleaseLightDef(CFXDefinition**) {}
CFXDefinition* ITools::LoadSoundDef(const ksl::string_base<char>&) { return nullptr; }
void* ITools::NewSoundDef() { return nullptr; }
void* ITools::CopySoundDef(intptr_t) { return nullptr; }
bool ITools::ParseSoundDef(intptr_t, const char*) { return false; }
void ITools::ReleaseSoundDef(CFXDefinition**) {}
void* ITools::NewCameraShakeDef() { return nullptr; }
void* ITools::CopyCameraShakeDef(intptr_t) { return nullptr; }
CFXDefinition* ITools::LoadCameraShakeDef(const ksl::string_base<char>&) { return nullptr; }
bool ITools::ParseCameraShakeDef(intptr_t, const char*) { return false; }
void ITools::ReleaseCameraShakeDef(CFXDefinition**) {}
void* ITools::NewVarListDef() { return nullptr; }
void* ITools::CopyVarListDef(intptr_t) { return nullptr; }
bool ITools::ParseVarListDef(intptr_t, const char*) { return false; }
void ITools::ReleaseVarListDef(CFXDefinition**) {}
void ITools::RefreshFxDefinitions() {}
float ITools::ComputeAngledDirection(float, vec3&, const vec3&, const vec3&, float, float, float, float)
{
    return 0.0f;
}
void ITools::StopKeyDispatch() {}
void ITools::InjectKey(int32_t, bool, int32_t) {}
void ITools::StorageCommandA(intptr_t, intptr_t, intptr_t) {}
bool ITools::ReservedStorageA(...) { return false; }
void ITools::StorageCommandB(intptr_t, intptr_t, intptr_t) {}
int32_t ITools::GetStorageState(intptr_t, intptr_t, intptr_t) { return int32_t(6); }
int32_t ITools::GetStorageInfo(intptr_t, intptr_t, intptr_t) { return int32_t(0); }
int32_t ITools::ReservedCoreD() { return int32_t(0); }
void ITools::SetRandomSeed(int32_t) {}
void ITools::ReportEditorLoadingError(const ksl::string_base<char>&) {}
void ITools::ReportEditorMessage(const ksl::string_base<char>&, bool) {}
void* ITools::EditorHostOperationA(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
bool ITools::IsEditorRenderFlagSet(int32_t) { return false; }
void ITools::EditorHostOperationB(intptr_t, intptr_t, intptr_t) {}
void ITools::EditorHostOperationC(IGSObject*, intptr_t, intptr_t) {}
int32_t ITools::EditorHostOperationD(IGSObject*, intptr_t, intptr_t) { return int32_t(-1); }
void* ITools::EditorHostOperationE(intptr_t, intptr_t, intptr_t) { return nullptr; }
void ITools::EditorHostSetObjects(uint32_t, ksl::vector<IGSObject*>&) {}
void ITools::EditorHostSetObjectsB(uint32_t, ksl::vector<IGSObject*>&) {}
void* ITools::EditorHostOperationF(intptr_t, intptr_t, intptr_t) { return nullptr; }
void* ITools::EditorHostOperationG(intptr_t, intptr_t, intptr_t) { return nullptr; }
int32_t ITools::EditorHostOperationH(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(-1); }
int32_t ITools::EditorHostOperationI(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(-1); }
int32_t ITools::EditorHostOperationJ(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(-1); }
void* ITools::EditorHostOperationK(intptr_t, intptr_t, intptr_t) { return nullptr; }
void* ITools::EditorHostOperationL(intptr_t, intptr_t, intptr_t) { return nullptr; }
void* ITools::EditorHostOperationM(intptr_t, intptr_t, intptr_t) { return nullptr; }
ksl::string_base<char> ITools::GetAnimScriptStatements() { return {}; }
const char* ITools::GetAnimScriptAliasStatements() { return ""; }
void ITools::ReloadAnimations() {}
void* ITools::GetAnimMonitor() { return nullptr; }
void* ITools::GetProfileValue(intptr_t, intptr_t, intptr_t) { return nullptr; }
bool ITools::GetProfileDescription(intptr_t, bool, ...) { return false; }
bool ITools::DeleteProfile(intptr_t, intptr_t, intptr_t) { return false; }
int32_t ITools::GetSignInState(int32_t, ...) { return int32_t(7); }
void ITools::RegisterLiveUser(intptr_t, intptr_t, intptr_t) {}
void ITools::ReservedProfileA() {}
void ITools::ReservedProfileB() {}
int32_t ITools::GetMaxProfileNameLength() { return int32_t(36); }
int32_t ITools::GetMaxProfileNameLengthAlias() { return int32_t(36); }
void ITools::SignIn(intptr_t, intptr_t, intptr_t) {}
void ITools::SignOut(intptr_t, intptr_t, intptr_t) {}
void ITools::SaveProfile(intptr_t, intptr_t, intptr_t) {}
void ITools::LoadProfile(intptr_t, intptr_t, intptr_t) {}
void ITools::ReservedProfileC(...) {}
bool ITools::IsProfileLoaded(...) { return false; }
bool ITools::ReservedProfileD(...) { return false; }
void ITools::ReservedProfileE() {}
void ITools::ReservedProfileF() {}
void ITools::ReservedLobbyO(...) {}
int32_t ITools::GetProfileName(int16_t*, int32_t, ...) { return int32_t(0); }
int32_t ITools::GetProfileNameNarrow(const char*, int32_t) { return 0; }
ksl::string_base<char16_t> ITools::GetPlayerDisplayName(int32_t) { return {}; }
ksl::string_base<char16_t> ITools::GetPlayerName(int32_t) { return {}; }
ksl::string_base<char16_t> ITools::GetPlayerNameInto(ksl::string_base<char16_t>&, intptr_t) { return {}; }
ksl::string_base<char16_t> ITools::GetPlayerDisplayNameInto(ksl::string_base<char16_t>&, intptr_t) { return {}; }
int32_t ITools::GetProfileNameNarrowDefault(const char*, int32_t) { return 0; }
void ITools::ReservedProfileG(...) {}
bool ITools::ReservedProfileH(...) { return true; }
void* ITools::SetProfileInt(const char*, int32_t) { return nullptr; }
void* ITools::SetProfileIntByText(const ksl::string_base<char>&, int32_t) { return nullptr; }
void* ITools::SetProfileInt64(const char*, int64_t) { return nullptr; }
void* ITools::SetProfileInt64ByText(const ksl::string_base<char>&, int64_t) { return nullptr; }
void* ITools::SetProfileDouble(const char*, double) { return nullptr; }
void* ITools::SetProfileDoubleByText(const ksl::string_base<char>&, double) { return nullptr; }
void* ITools::SetProfileFloat(const char*, float) { return nullptr; }
void* ITools::SetProfileFloatByText(const ksl::string_base<char>&, float) { return nullptr; }
void ITools::SetProfileBlob(const char*, intptr_t, int32_t) {}
void ITools::SetProfileBlobByText(const ksl::string_base<char>&, intptr_t, intptr_t) {}
void ITools::SetProfileWideText(const char*, const char16_t*) {}
void ITools::SetProfileWideTextByText(const ksl::string_base<char>&, intptr_t) {}
void ITools::SetProfileText(const char*, const char*) {}
void ITools::SetProfileTextByText(const ksl::string_base<char>&, intptr_t) {}
void* ITools::FindProfileSetting(const char*) { return nullptr; }
void* ITools::FindProfileSettingByText(const ksl::string_base<char>&) { return nullptr; }
bool ITools::IsSteamControllerConnected() { return false; }
void ITools::SetActivePad(int32_t, ...) {}
int32_t ITools::GetActivePad() { return int32_t(0); }
int32_t ITools::ReservedProfileI() { return int32_t(-1); }
bool ITools::ReservedProfileJ() { return false; }
bool ITools::IsSignedIn(bool, intptr_t, intptr_t) { return false; }
bool ITools::IsPadSignedIn(int32_t) { return false; }
int32_t ITools::FindOtherConnectedPad() { return 0; }
bool ITools::ShowMessageBox(uint32_t, const ksl::string_base<char>&, const ksl::string_base<char>&, intptr_t, intptr_t,
                            int32_t, intptr_t, int32_t)
{
    return false;
}
int32_t ITools::ShowLocalizedMessageBox(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 0;
}
void ITools::ReservedProfileK(...) {}
bool ITools::ReservedProfileL(...) { return false; }
void ITools::ReservedProfileM(...) {}
void ITools::ReservedProfileN() {}
void ITools::ReservedProfileO() {}
bool ITools::IsSamePlayerId(const SPlayerId&, const SPlayerId&) { return false; }
ksl::string_base<char> ITools::GetGameCustomText() { return {}; }
void ITools::ReservedProfileP() {}
bool ITools::ReservedProfileQ() { return false; }
int32_t ITools::ReservedProfileR() { return int32_t(0); }
bool ITools::ReservedProfileS() { return false; }
bool ITools::ReservedProfileT() { return false; }
bool ITools::IsProfileOnline(...) { return false; }
int32_t ITools::SocialOperationA(...) { return 0; }
int32_t ITools::SocialOperationB(...) { return 0; }
int32_t ITools::SocialOperationC(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
int32_t ITools::ReservedProfileU() { return int32_t(1); }
int32_t ITools::SocialOperationD(...) { return 0; }
int32_t ITools::SocialOperationE(...) { return int32_t(0); }
int32_t ITools::SocialOperationF(...) { return int32_t(0); }
int32_t ITools::SocialOperationG(...) { return int32_t(0); }
int32_t ITools::SocialOperationH(...) { return int32_t(0); }
int32_t ITools::SocialOperationI(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(0); }
int32_t ITools::SocialOperationJ(...) { return int32_t(0); }
int32_t ITools::SocialOperationK(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(0); }
int32_t ITools::SocialOperationL(intptr_t, intptr_t, intptr_t, intptr_t) { return int32_t(0); }
int32_t ITools::GetInviteAvailability() { return int32_t(5); }
int32_t ITools::ReservedLobbyP() { return int32_t(0); }
bool ITools::ReservedLobbyQ() { return false; }
bool ITools::ShowInviteOverlay() { return false; }
bool ITools::ReservedLobbyR() { return false; }
bool ITools::ReservedLobbyS() { return false; }
void ITools::ShowAchievementsOverlay() {}
void ITools::SetAchievement(intptr_t, ...) {}
bool ITools::IsAchievementUnlocked(uint32_t) { return false; }
void ITools::StoreAchievements(...) {}
void ITools::UpdateStatistic(const ksl::string_base<char>&, int32_t) {}
bool ITools::IndicateAchievementProgress(const ksl::string_base<char>&, uint32_t, uint32_t) { return false; }
void ITools::WriteLeaderboards(intptr_t, intptr_t) {}
void ITools::ReadLeaderboard(intptr_t, intptr_t, intptr_t) {}
void ITools::CancelLeaderboardTasks(...) {}
void ITools::ResetDeveloperScoreboard(int32_t, ...) {}
void ITools::ReservedProfileV() {}
bool ITools::ReservedStorageB(...) { return false; }
bool ITools::IsStorageReady(...) { return true; }
bool ITools::ReservedStorageC(...) { return false; }
void ITools::ReservedStorageD(...) {}
bool ITools::ReservedStorageE() { return false; }
void ITools::ReservedStorageF() {}
void ITools::ReservedStorageG() {}
void ITools::SetStorageFlags(uint8_t) {}
void ITools::StorageCommandC(intptr_t, intptr_t, intptr_t) {}
void* ITools::GetStorageFileList(intptr_t, intptr_t, intptr_t) { return nullptr; }
ksl::string_base<char> ITools::MakeNameVariant(const ksl::string_base<char>&, int32_t) { return {}; }
ksl::string_base<char> ITools::PickNameVariant(const ksl::string_base<char>&) { return {}; }
ksl::string_base<char> ITools::PickNameVariantInPlace(const ksl::string_base<char>&) { return {}; }
ksl::string_base<char> ITools::PickOtherNameVariant(const ksl::string_base<char>&, int32_t) { return {}; }
int32_t ITools::CountNameVariants(const ksl::string_base<char>&) { return 0; }
void ITools::ExpandNameVariants(const ksl::string_base<char>&, ksl::vector<ksl::string_base<char>>&) {}
bool ITools::HasVariantMarker(const ksl::string_base<char>&) { return false; }
void ITools::ClearVariantCountCache() {}
void ITools::ReservedAudioI() {}
void ITools::ReservedAudioJ() {}
void* ITools::GetRenderTargetTexture(intptr_t, CTexture**, int32_t*) { return nullptr; }
void ITools::SetRenderCallbackObject(intptr_t, intptr_t, intptr_t) {}
void ITools::RenderBackgroundScreen(int32_t, IUIObject*, int32_t, IUIObject*, int32_t, int32_t) {}
void ITools::ReservedRenderC() {}
bool ITools::ReservedRenderD() { return false; }
bool ITools::IsVoiceChatActive(...) { return false; }
bool ITools::IsVoiceChatReady() { return false; }
void ITools::SetPlayerMuted(const SPlayerId&, bool) {}
bool ITools::IsPlayerMuted(const SPlayerId&) { return false; }
bool ITools::IsVoiceChatEnabled(...) { return false; }
float ITools::GetVoiceLevel() { return 0.0f; }
void ITools::ReservedVoiceA(...) {}
void ITools::ReservedVoiceB(...) {}
int32_t ITools::ReservedVoiceC() { return int32_t(0); }
void ITools::BeginVoiceSettings(intptr_t, intptr_t, intptr_t) {}
void ITools::EndVoiceSettings(intptr_t, intptr_t, intptr_t) {}
ksl::string_base<char> ITools::GetBuildInfoText() { return {}; }
void ITools::ReservedDebugA() {}
void ITools::ClearDebugTexts() {}
void ITools::DrawDebugLine(const vec3&, const vec3&, const vec4&, int32_t) {}
void ITools::DrawDebugLineEx(const vec3&, const vec3&, const vec4&, int32_t, int32_t) {}
void ITools::DrawDebugTriangle(const vec3&, const vec3&, const vec3&, intptr_t, intptr_t, intptr_t, int32_t) {}
void ITools::DrawDebugTriangleUniform(const vec3&, const vec3&, const vec3&, const vec4&, int32_t) {}
void ITools::DrawDebugBox(void*, const vec4&, int32_t, const mtx34*, int32_t) {}
void ITools::DrawDebugBoxMinMax(void*, const vec4&, int32_t, const mtx34*, int32_t) {}
void ITools::DrawDebugBoxEx(void*, const vec4&, float, int32_t, const mtx34*, int32_t) {}
void ITools::DrawDebugBoxMinMaxEx(void*, const vec4&, float, int32_t, const mtx34*, int32_t) {}
void ITools::DrawDebugCircle(const vec3&, const vec3&, const vec3&, const mtx34&, const vec4&, int32_t, int32_t,
                             int32_t)
{
}
void ITools::DrawDebugText3D(intptr_t, const ksl::string_base<char16_t>&, intptr_t, intptr_t) {}
void ITools::DrawDebugText3DNarrow(intptr_t, const ksl::string_base<char>&, intptr_t, intptr_t) {}
void ITools::DrawDebugText2D(float, float, const ksl::string_base<char16_t>&, intptr_t) {}
void ITools::DrawDebugText2DNarrow(float, float, const ksl::string_base<char>&, intptr_t) {}
float ITools::MeasureDebugTextWidth(const ksl::string_base<char16_t>&, intptr_t, intptr_t) { return 0.0f; }
float ITools::MeasureDebugTextWidthNarrow(const ksl::string_base<char>&, float) { return 0.0f; }
float ITools::MeasureDebugTextHeight(const ksl::string_base<char16_t>&, intptr_t, intptr_t) { return 0.0f; }
float ITools::MeasureDebugTextHeightNarrow(const ksl::string_base<char>&, float) { return 0.0f; }
void ITools::SetLevelsTime(float) {}
void ITools::AddClassIdRange(int32_t, int32_t) {}
void ITools::ReservedClassA() {}
void ITools::ReservedClassB() {}
float ITools::ReservedClassC() { return 0.0f; }
CTexture* ITools::ForceLoadTexture(const ksl::string_base<char>&, int32_t) { return nullptr; }
bool ITools::ReleaseTexture(CTexture*) { return false; }
void ITools::ReservedRenderE() {}
void ITools::ReservedRenderF() {}
void ITools::ReservedRenderG() {}
void ITools::ReservedRenderH() {}
void ITools::ReservedRenderI() {}
void ITools::ReservedRenderJ() {}
void ITools::ReservedRenderK() {}
void ITools::PreloadPhysicsScripts(intptr_t, intptr_t, intptr_t) {}
void ITools::ComputeSwingPose(const vec3&, const vec3&, const vec3&, const quat&, const vec3&, vec3&, vec3&, vec3&) {}
void ITools::ReservedClassD() {}
bool ITools::ReservedClassE() { return false; }
void ITools::ReservedClassF() {}
int32_t ITools::ReservedClassG() { return int32_t(0); }
bool ITools::GetPendingInvite(uint8_t) { return false; }
bool ITools::GetPendingInviteCount(int32_t) { return false; }
ksl::string_base<char> ITools::GetTitleName() { return {}; }
ksl::string_base<char> ITools::GetTitleDescription() { return {}; }
bool ITools::ReservedLobbyT() { return true; }
int32_t ITools::ReservedLobbyU() { return int32_t(0); }
void ITools::ReservedClassH() {}
bool ITools::ReservedClassI() { return true; }
void* ITools::RendererOperationA(intptr_t, intptr_t, intptr_t) { return nullptr; }
bool ITools::ReservedRenderL() { return false; }
bool ITools::ReservedProfileW(...) { return false; }
bool ITools::ReservedProfileX() { return true; }
bool ITools::ReservedProfileY() { return false; }
void ITools::ReservedProfileZ() {}
ksl::string_base<char> ITools::GetEmptyTextA() { return {}; }
ksl::string_base<char> ITools::GetEmptyTextB() { return {}; }
void ITools::UpdateInput() {}
uint8_t ITools::GetAdapterInfo(int32_t&, int32_t&, uint8_t&) { return 0; }
bool ITools::ReservedRenderM() { return false; }
bool ITools::ReservedRenderN() { return false; }
void* ITools::RendererOperationB(intptr_t, intptr_t, intptr_t) { return nullptr; }
bool ITools::IsLobbyHost() { return false; }
void* ITools::GetGroupPresetNames(const ksl::string_base<char>&, const ksl::string_base<char>&,
                                  ksl::vector<ksl::string_base<char>>&)
{
    return nullptr;
}
void* ITools::GetGroupSubsetNames(const ksl::string_base<char>&, const ksl::string_base<char>&,
                                  ksl::vector<ksl::string_base<char>>&)
{
    return nullptr;
}
bool ITools::GetGroupSubset(const ksl::string_base<char>&, const ksl::string_base<char>&, const ksl::string_base<char>&,
                            ksl::vector<ksl::string_base<char>>&)
{
    return false;
}
bool ITools::GetPresetFieldValue(const ksl::string_base<char>&, const ksl::string_base<char>&,
                                 const ksl::string_base<char>&, const ksl::string_base<char>&, ksl::string_base<char>&)
{
    return false;
}
CRttiPresetMgr* ITools::GetPresetManager() { return nullptr; }
int64_t ITools::GetPerformanceCounter() { return 0; }
float ITools::GetElapsedMs(int64_t, int64_t) { return 0.0f; }
void* ITools::GetPerformanceSelection() { return nullptr; }
void ITools::SetPerformanceSelection(intptr_t) {}
void ITools::AddPerformanceSample(intptr_t, float) {}
void ITools::BeginPerformanceScope() {}
void ITools::EndPerformanceScope() {}
int32_t ITools::GetPlayerPing(int32_t) { return int32_t(-1); }
int32_t ITools::StorageCommandD(intptr_t, intptr_t, intptr_t) { return 0; }
void ITools::ReservedStorageH(...) {}
CTexture* ITools::CreateDynamicTexture(const ksl::string_base<char>&, intptr_t, intptr_t, int32_t, bool, int32_t)
{
    return nullptr;
}
void ITools::UpdateTexture(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                           intptr_t)
{
}
bool ITools::ReleaseTextureAlias(CTexture*) { return false; }
int32_t ITools::ReservedRenderO() { return int32_t(0); }
void ITools::ReservedRenderP() {}
bool ITools::ReservedRenderQ() { return true; }
void* ITools::SetBackendOption(intptr_t) { return nullptr; }
void ITools::ReservedRenderR() {}
void ITools::ReservedRenderS() {}
void* ITools::InstallProviderCommand(intptr_t) { return nullptr; }
double ITools::GetContentInstallProgress(intptr_t) { return 0.0; }
double ITools::GetContentChunkProgress(intptr_t) { return 0.0; }
int32_t ITools::GetContentInstallState(intptr_t) { return 0; }
int32_t ITools::GetContentChunkState(intptr_t) { return 0; }
int32_t ITools::IsContentInstalled(intptr_t) { return 0; }
void ITools::PrioritizeContentChunk(intptr_t) {}
void ITools::RequestContentInstall(intptr_t) {}
void ITools::CancelContentInstall(intptr_t) {}
void* ITools::GetInstallChunkInfo(uint32_t) { return nullptr; }
void ITools::LoadInstallChunkScript(int32_t) {}
double ITools::GetTotalInstallProgress() { return 0.0; }
int32_t ITools::GetTotalInstallState() { return 0; }
int32_t ITools::GetInstallPhase() { return 0; }
int32_t ITools::GetPlayingVideoCount() { return 0; }
void ITools::ReservedLobbyV(...) {}
void ITools::SetNetworkStat(const char*, int32_t) {}
void ITools::ReservedLobbyW(...) {}
bool ITools::ReservedLobbyX(...) { return false; }
bool ITools::ReservedLobbyY(...) { return false; }
bool ITools::ReservedLobbyZ(...) { return false; }
void ITools::ReservedProfileAA(...) {}
void ITools::ReservedProfileAB(...) {}
void ITools::ReservedProfileAC(...) {}
bool ITools::ReservedProfileAD(...) { return false; }
void ITools::SetVoiceChatMode(int32_t) {}
void ITools::ProfileGetValueA(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileSetValueA(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileGetValueB(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileSetValueB(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileGetValueC(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileSetValueC(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileGetValueD(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileSetValueD(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileGetValueE(intptr_t, intptr_t, intptr_t) {}
void ITools::ProfileSetValueE(intptr_t, intptr_t, intptr_t) {}
bool ITools::ParseVideoSettings(intptr_t, void*) { return false; }
void ITools::RegisterAnimAction(const ksl::string_base<char>&, intptr_t, const ksl::string_base<char>&) {}
void ITools::RegisterEngineActions() {}
void* ITools::GetAnimActionsFactory() { return nullptr; }
void* ITools::GetStereoRenderer() { return nullptr; }
void ITools::ReservedCoreE() {}
bool ITools::RegisterConsoleObject(intptr_t, int32_t) { return false; }
void* ITools::FindConsoleObjectList(const ksl::string_base<char>&) { return nullptr; }
void ITools::AddConsoleObject(const ksl::string_base<char>&, intptr_t) {}
void ITools::RemoveConsoleObject(intptr_t) {}
void ITools::NotifyEditorObjectDestroyed(IGSObject*, intptr_t) {}
void ITools::ReservedCoreF() {}
void ITools::ReservedCoreG() {}
void ITools::SetLevelsWindDirection(const vec3&) {}
void ITools::StripTextColorTags(ksl::string_base<char16_t>&) {}
bool ITools::SetTextureBackendOption(const ksl::string_base<char>&) { return false; }
bool ITools::GetAntiAliasing() { return false; }
void ITools::SetAntiAliasing(bool) {}
bool ITools::GetMotionBlur() { return false; }
void ITools::SetMotionBlur(bool) {}
bool ITools::GetAmbientOcclusion() { return false; }
void ITools::SetAmbientOcclusion(bool) {}
void ITools::SetFilmGrain(bool) {}
void ITools::SetChromaticAberration(bool) {}
void ITools::SetPostProcessEffect(int32_t) {}
void ITools::StorageCommandE(intptr_t, intptr_t, intptr_t) {}
