// The process-wide list of UI calls made when the frame ends. One call per
// (object, method) and frame. Flush takes the list before it calls anyone, so
// a call queued by a flushed method waits for the next frame instead of being
// dropped with the list.
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/ui/CallMethodManager.h"
#include "enginecore/ui/UIObject.h"

#include "ksl/vector.h"

namespace {

struct SFrameEndCall {
    gui::IObject* m_Object;
    const CRTTIVoidMethod* m_Method;
};

ksl::vector<SFrameEndCall>& Queue()
{
    static ksl::vector<SFrameEndCall> s_Queue;
    return s_Queue;
}

// The calls a running Flush is making, so that an object destroyed by one of
// them is skipped.
ksl::vector<SFrameEndCall>* s_Flushing = nullptr;

} // namespace

namespace UIFrameEndCalls {

void Add(gui::IObject* object, const CRTTIVoidMethod* method)
{
    if (object == nullptr || method == nullptr)
        return;
    gui::CObject* state = object->GetUIState();
    if (state == nullptr || state->TestFlags(gui::EObjectFlags::DESTROYED))
        return;
    for (const SFrameEndCall& call : Queue()) {
        if (call.m_Object == object && call.m_Method == method)
            return;
    }
    Queue().push_back(SFrameEndCall{object, method});
    state->SetFlags(gui::EObjectFlags::FRAME_END_QUEUED);
}

void Flush()
{
    if (Queue().empty())
        return;
    ksl::vector<SFrameEndCall> calls;
    calls.swap(Queue());
    // The flags go first: a method may queue its object again for next frame.
    for (const SFrameEndCall& call : calls) {
        if (call.m_Object != nullptr && call.m_Object->GetUIState() != nullptr)
            call.m_Object->GetUIState()->ClearFlags(gui::EObjectFlags::FRAME_END_QUEUED);
    }
    ksl::vector<SFrameEndCall>* outer = s_Flushing;
    s_Flushing = &calls;
    for (uint32_t i = 0; i < calls.size(); ++i) {
        if (calls[i].m_Object != nullptr)
            calls[i].m_Method->CallVoid(calls[i].m_Object);
    }
    s_Flushing = outer;
}

void BlankObject(gui::IObject* object)
{
    for (SFrameEndCall& call : Queue()) {
        if (call.m_Object == object)
            call.m_Object = nullptr;
    }
    if (s_Flushing != nullptr) {
        for (SFrameEndCall& call : *s_Flushing) {
            if (call.m_Object == object)
                call.m_Object = nullptr;
        }
    }
    if (object != nullptr && object->GetUIState() != nullptr)
        object->GetUIState()->ClearFlags(gui::EObjectFlags::FRAME_END_QUEUED);
}

uint32_t GetCount() { return Queue().size(); }

} // namespace UIFrameEndCalls
