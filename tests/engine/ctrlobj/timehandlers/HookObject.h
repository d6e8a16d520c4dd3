#pragma once
// A game object that writes its hook and method calls to a shared log, paired
// with an engine object in a test level.
#include "TestLevel.h"
#include "enginecore/rtti/RTTIMethod.h"

#include <functional>
#include <string>
#include <vector>

namespace leveltest {

struct CHookObject : public IGSObject {
    CHookObject(const char* tag, std::vector<std::string>* log) : m_Tag(tag), m_Log(log), m_Engine(this) {}

    void Put(const char* what) const
    {
        if (m_Log != nullptr)
            m_Log->push_back(std::string(what) + ":" + m_Tag);
    }
    void OnFrame() override
    {
        Put("F");
        if (m_OnFrame)
            m_OnFrame();
    }
    void OnFrameEditor() override { Put("FE"); }
    void OnPreAnimUpdate() override { Put("PA"); }
    void OnPostAnimUpdate() override
    {
        Put("PO");
        if (m_OnPostAnim)
            m_OnPostAnim();
    }
    void OnPostUpdate() override { Put("PU"); }
    void OnPostUpdateEditor() override { Put("PUE"); }
    void OnActivateOnModule() override { Put("ACT"); }
    void OnDeactivateOnModule() override { Put("DEACT"); }

    std::string m_Tag;
    std::vector<std::string>* m_Log;
    CGSObject m_Engine;
    std::function<void()> m_OnFrame;
    std::function<void()> m_OnPostAnim;
    /// Level times at which Ping ran, and what Ping does besides.
    std::vector<float> m_Pings;
    std::function<void()> m_OnPing;
    CTestLevel* m_Level = nullptr;

    void Join(CTestLevel& level, int32_t id)
    {
        m_Level = &level;
        m_Engine.SetLevel(level.AsLevel(), id);
    }

    static void Ping(CRTTIObject* object)
    {
        auto* self = static_cast<CHookObject*>(object);
        self->m_Pings.push_back(self->m_Level != nullptr ? self->m_Level->m_Time : -1.0f);
        if (self->m_OnPing)
            self->m_OnPing();
    }
    static void Pong(CRTTIObject* object) { static_cast<CHookObject*>(object)->Put("pong"); }
};

inline const CRTTIVoidMethod& PingMethod()
{
    static const CRTTIVoidMethod s_Method(nullptr, "Ping", &CHookObject::Ping);
    return s_Method;
}

inline const CRTTIVoidMethod& PongMethod()
{
    static const CRTTIVoidMethod s_Method(nullptr, "Pong", &CHookObject::Pong);
    return s_Method;
}

} // namespace leveltest
