// The audio script's statements and their registry.
#include "enginecore/audio/AudioScriptKeywords.h"

#include "vfsys/Log.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace audio {
namespace script {

int32_t KeywordRegister::GetArgCount() const { return static_cast<int32_t>(std::strlen(m_ArgTypes)); }

EArgType::TYPE KeywordRegister::GetArgType(int32_t n) const
{
    if (n < 0 || n >= GetArgCount())
        return EArgType::STRING;
    switch (m_ArgTypes[n]) {
    case 'i': return EArgType::INT;
    case 'f': return EArgType::FLOAT;
    default: return EArgType::STRING;
    }
}

bool KeywordRegister::BindArgs(const char* const* texts, int32_t count, SArgValue* out) const
{
    if (count != GetArgCount() || (count > 0 && (texts == nullptr || out == nullptr))) {
        LOG_LINE(Log::ELevel::ERRR, "Audio", "[AudioScript] %s takes %d arguments, %d given\n", m_Keyword,
                 GetArgCount(), count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const char* text = texts[i] != nullptr ? texts[i] : "";
        SArgValue& value = out[i];
        value = SArgValue{GetArgType(i), text, 0, 0.0f};
        if (value.m_Type == EArgType::INT)
            value.m_Int = static_cast<int32_t>(std::strtol(text, nullptr, 10));
        else if (value.m_Type == EArgType::FLOAT)
            value.m_Float = std::strtof(text, nullptr);
    }
    return true;
}

void KeywordRegister::Execute(const SArgValue* args, int32_t count) const
{
    if (m_Execute != nullptr)
        m_Execute(*this, args, count);
}

CKeywordRegistry::~CKeywordRegistry() { Clear(); }

void CKeywordRegistry::Add(KeywordRegister* keyword)
{
    if (m_Count + 1 > m_Capacity) {
        uint32_t grown = (((m_Capacity * 10u) >> 3) + 16u) & ~15u;
        if (grown < m_Count + 1)
            grown = m_Count + 1;
        auto** items = new (std::nothrow) KeywordRegister*[grown];
        if (items == nullptr) {
            LOG_LINE(Log::ELevel::ERRR, "Audio", "[AudioScript] No memory for keyword %s\n", keyword->GetKeyword());
            return;
        }
        for (uint32_t i = 0; i < m_Count; ++i)
            items[i] = m_Items[i];
        delete[] m_Items;
        m_Items = items;
        m_Capacity = grown;
    }
    m_Items[m_Count++] = keyword;
}

KeywordRegister* CKeywordRegistry::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < m_Count; ++i)
        if (std::strcmp(m_Items[i]->GetKeyword(), text) == 0)
            return m_Items[i];
    return nullptr;
}

void CKeywordRegistry::Clear()
{
    delete[] m_Items;
    m_Items = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

CKeywordRegistry& GetKeywordRegistry()
{
    static CKeywordRegistry registry;
    return registry;
}

namespace {

// The statements without state of their own share the base class; the
// sound system tells them apart by text when it installs their hooks.
KeywordRegister g_CallProc("CallProc", "s");
KeywordRegister g_LoadDefaultBanks("LoadDefaultBanks", "");
KeywordLoadAudioBanks g_LoadAudioBanks;
KeywordLoadLocalisedAudioBank g_LoadLocalisedAudioBank;
KeywordRegister g_UnloadAllBanks("UnloadAllBanks", "");
KeywordRegister g_UnloadNotUsedBanks("UnloadNotUsedBanks", "");
KeywordRegister g_SetSoundProperties("SetSoundProperties", "ss");
KeywordRegister g_ResetProperties("ResetProperties", "");
KeywordRegister g_SetBankMemoryLimit("SetBankMemoryLimit", "i");
KeywordRegister g_ForceStreaming("ForceStreaming", "i");
KeywordRegister g_SoundAlias("SoundAlias", "ss");
KeywordRegister g_EnableOcclusion("EnableOcclusion", "i");
KeywordRegister g_SetOcclusionVolumeMin("SetOcclusionVolumeMin", "f");
KeywordRegister g_SetOcclusionLPFMin("SetOcclusionLPFMin", "f");
KeywordRegister g_SetOcclusionLPFMax("SetOcclusionLPFMax", "f");
KeywordRegister g_EnableListenerCone("EnableListenerCone", "i");
KeywordRegister g_SetListenerCone("SetListenerCone", "ffff");
KeywordRegister g_SetAutoReverb("SetAutoReverb", "ii");
KeywordRegister g_EnableAutoReverb("EnableAutoReverb", "i");
KeywordRegister g_SetAutoReverbPower("SetAutoReverbPower", "f");
KeywordRegister g_SetReverbIR("SetReverbIR", "is");
KeywordRegister g_ReuseSourceVoices("ReuseSourceVoices", "i");
KeywordRegister g_SetHDR("SetHDR", "fffiii");
KeywordRegister g_SetCompressor("SetCompressor", "iffff");
KeywordRegister g_SetMasterVolume("SetMasterVolume", "f");
KeywordRegister g_SetVariable("SetVariable", "ss");
KeywordRegister g_SetParaEQ("SetParaEQ", "iifff");

KeywordRegister* const kKeywords[] = {
    &g_CallProc,
    &g_LoadDefaultBanks,
    &g_LoadAudioBanks,
    &g_LoadLocalisedAudioBank,
    &g_UnloadAllBanks,
    &g_UnloadNotUsedBanks,
    &g_SetSoundProperties,
    &g_ResetProperties,
    &g_SetBankMemoryLimit,
    &g_ForceStreaming,
    &g_SoundAlias,
    &g_EnableOcclusion,
    &g_SetOcclusionVolumeMin,
    &g_SetOcclusionLPFMin,
    &g_SetOcclusionLPFMax,
    &g_EnableListenerCone,
    &g_SetListenerCone,
    &g_SetAutoReverb,
    &g_EnableAutoReverb,
    &g_SetAutoReverbPower,
    &g_SetReverbIR,
    &g_ReuseSourceVoices,
    &g_SetHDR,
    &g_SetCompressor,
    &g_SetMasterVolume,
    &g_SetVariable,
    &g_SetParaEQ,
};

} // namespace

void AudioScriptKeywordsRegister()
{
    CKeywordRegistry& registry = GetKeywordRegistry();
    if (registry.GetCount() != 0)
        return;
    for (KeywordRegister* keyword : kKeywords)
        registry.Add(keyword);
}

void AudioScriptKeywordsUnregister() { GetKeywordRegistry().Clear(); }

} // namespace script
} // namespace audio
