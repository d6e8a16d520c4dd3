#pragma once
// The statements of the audio script and their registry. Each statement is
// a keyword object answering its text and argument kinds; the registry keeps
// pointers to them in registration order and grows as the script's own
// array does (16 slots at the first keyword, then by about a quarter,
// rounded down to 16). What a statement does is a hook the sound system
// installs; without it a statement is parsed and recorded but does nothing.
#include "enginecore/Export.h"

#include <cstdint>

namespace audio {
namespace script {

/// Argument kinds of a statement.
namespace EArgType {
enum TYPE : int32_t {
    STRING = 0,
    INT = 1,
    FLOAT = 2,
};
} // namespace EArgType

/// One bound argument of a parsed statement.
struct SArgValue {
    EArgType::TYPE m_Type;
    const char* m_String; ///< the statement's own text, for STRING
    int32_t m_Int;
    float m_Float;
};

class ENGINE_API AudioScript {
public:
    class IKeyword {
    public:
        virtual const char* GetKeyword() const = 0;
        virtual int32_t GetArgCount() const = 0;
        /// The kind of argument n; STRING when n is out of range.
        virtual EArgType::TYPE GetArgType(int32_t n) const = 0;
        /// Converts the parsed texts to typed values; false (logged) when the
        /// count differs from GetArgCount.
        virtual bool BindArgs(const char* const* texts, int32_t count, SArgValue* out) const = 0;

    protected:
        ~IKeyword() = default;
    };
};

/// What the sound system runs for a statement; `keyword` is the entry
/// itself (the bank-loading statements read its flag).
using TKeywordExecute = void (*)(const AudioScript::IKeyword& keyword, const SArgValue* args, int32_t count);

class ENGINE_API KeywordRegister : public AudioScript::IKeyword {
public:
    /// `argTypes` is one letter per argument: s, i or f.
    KeywordRegister(const char* keyword, const char* argTypes) : m_Keyword(keyword), m_ArgTypes(argTypes) {}

    const char* GetKeyword() const override { return m_Keyword; }
    int32_t GetArgCount() const override;
    EArgType::TYPE GetArgType(int32_t n) const override;
    bool BindArgs(const char* const* texts, int32_t count, SArgValue* out) const override;

    /// Runs the sound system's hook; without one the statement does nothing.
    void Execute(const SArgValue* args, int32_t count) const;
    void SetExecute(TKeywordExecute execute) { m_Execute = execute; }

private:
    const char* m_Keyword;
    const char* m_ArgTypes;
    TKeywordExecute m_Execute = nullptr;
};

/// Loads named banks; the localised variant sets the flag.
class ENGINE_API KeywordLoadAudioBanks : public KeywordRegister {
public:
    KeywordLoadAudioBanks() : KeywordRegister("LoadAudioBanks", "s") {}
    bool IsLocalised() const { return m_Localised; }

protected:
    KeywordLoadAudioBanks(const char* keyword, bool localised) : KeywordRegister(keyword, "s"), m_Localised(localised)
    {
    }

private:
    bool m_Localised = false;
};

class ENGINE_API KeywordLoadLocalisedAudioBank : public KeywordLoadAudioBanks {
public:
    KeywordLoadLocalisedAudioBank() : KeywordLoadAudioBanks("LoadLocalisedAudioBank", true) {}
};

/// The registry: pointers to the keywords, a count and a capacity.
class ENGINE_API CKeywordRegistry {
public:
    CKeywordRegistry() = default;
    ~CKeywordRegistry();
    CKeywordRegistry(const CKeywordRegistry&) = delete;
    CKeywordRegistry& operator=(const CKeywordRegistry&) = delete;

    void Add(KeywordRegister* keyword);
    /// The keyword with that text (exact); null when unknown.
    KeywordRegister* Find(const char* text) const;
    void Clear();

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }
    KeywordRegister* Get(uint32_t index) const { return index < m_Count ? m_Items[index] : nullptr; }

private:
    KeywordRegister** m_Items = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
};

/// The registry of the audio script; empty until the keywords are registered.
ENGINE_API CKeywordRegistry& GetKeywordRegistry();
/// Registers the 27 statements in their order; a second call does nothing.
ENGINE_API void AudioScriptKeywordsRegister();
ENGINE_API void AudioScriptKeywordsUnregister();

} // namespace script
} // namespace audio
