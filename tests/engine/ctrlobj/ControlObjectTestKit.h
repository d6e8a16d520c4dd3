#pragma once
// Shared pieces of the control-object tests: a game object with a control
// interface that records what the engine tells it, and a fixture with thread
// contexts installed.
#include "enginecore/ctrlobj/ControlObject.h"

#include "ThreadContextFixture.h"

#include <memory>
#include <vector>

namespace ctrlobjtest {

class CRecordingGame : public IGSObject, public IControlObject {
public:
    void OnObjectMoved(uint32_t kind) override { m_Moves.push_back(kind); }
    void OnDetached() override { ++m_Detached; }
    void OnHiddenByLogic(bool hidden) override { m_Hidden.push_back(hidden); }

    std::vector<uint32_t> m_Moves;
    std::vector<bool> m_Hidden;
    int m_Detached = 0;
};

/// A control object that answers as a level-of-detail object.
class CLodLike : public CControlObject {
public:
    bool IsLodObject() const override { return true; }
    bool PassesLodSetFlagDown() const override { return false; }
};

inline mtx34 Translation(float x, float y, float z)
{
    mtx34 m;
    m.set_translation(vec3(x, y, z));
    return m;
}

/// A turn of `angle` degrees about y, then a move.
inline mtx34 RotationY(float angle, float x, float y, float z)
{
    mtx34 m;
    m.rotate_y(angle);
    m.set_translation(vec3(x, y, z));
    return m;
}

class ControlObjects : public ThreadContextFixture {
protected:
    CControlObject* Make()
    {
        m_Objects.push_back(std::make_unique<CControlObject>());
        return m_Objects.back().get();
    }
    void TearDown() override
    {
        m_Objects.clear();
        ThreadContextFixture::TearDown();
    }

    std::vector<std::unique_ptr<CControlObject>> m_Objects;
};

} // namespace ctrlobjtest
