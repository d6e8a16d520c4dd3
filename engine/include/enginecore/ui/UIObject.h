#pragma once
// The least of the user-interface object pair that delayed and frame-end
// calls need: gui::IObject, the game library's UI object (a game object
// whose script methods are called), and gui::CObject, its engine-side state with the
// call flags. The UI subsystem extends both.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

#include <cstdint>

class CLevel;
class CRTTIVoidMethod;

namespace gui {

class IObject;

/// Bits of gui::CObject's flag byte read and written by the call managers.
namespace EObjectFlags {
enum FLAGS : uint8_t {
    DESTROYED = 0x02,
    FRAME_END_QUEUED = 0x04,
    CALLS_SCHEDULED = 0x08,
    CALLS_FROZEN = 0x10,
};
} // namespace EObjectFlags

class ENGINE_API CObject {
public:
    explicit CObject(IObject* object = nullptr, CLevel* level = nullptr) : m_Object(object), m_Level(level) {}

    IObject* GetObject() const { return m_Object; }
    CLevel* GetLevel() const { return m_Level; }
    void SetLevel(CLevel* level) { m_Level = level; }
    uint8_t GetFlags() const { return m_Flags; }
    bool TestFlags(uint8_t mask) const { return (m_Flags & mask) != 0; }
    void SetFlags(uint8_t mask) { m_Flags = static_cast<uint8_t>(m_Flags | mask); }
    void ClearFlags(uint8_t mask) { m_Flags = static_cast<uint8_t>(m_Flags & ~mask); }

private:
    IObject* m_Object;
    CLevel* m_Level;
    uint8_t m_Flags = 0;
};

/// A UI object is a game object whose delayed calls go to its level's UI
/// call manager instead of the time handlers.
class ENGINE_API IObject : public IGSObject {
public:
    IObject() = default;
    ~IObject() override;

    CObject* GetUIState() const { return m_State; }
    void SetUIState(CObject* state) { m_State = state; }

    /// One call of `method` after `delay` seconds; nothing without a level.
    void CallMethodIn(const CRTTIVoidMethod* method, float delay);
    /// `method` every `interval` seconds, the first after interval + offset;
    /// replaces an earlier schedule of the same method.
    void CallMethodEvery(const CRTTIVoidMethod* method, float interval, float offset);
    void FreezeCallMethod(const CRTTIVoidMethod* method);
    void UnfreezeCallMethod(const CRTTIVoidMethod* method);

private:
    CObject* m_State = nullptr;
};

} // namespace gui
