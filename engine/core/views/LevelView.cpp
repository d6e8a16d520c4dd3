// A view's lifetime: construction with its defaults, reference counting, and
// the teardown that finishes its occlusion work first.
#include "enginecore/views/LevelView.h"

CLevelView::CLevelView() : m_Occluders(new SOccluderRecord[MAX_OCCLUDERS])
{
    m_RenderCameraPtr = &m_RenderCamera;
    for (uint32_t i = 0; i < 2; ++i) {
        m_Jobs[i].m_View = this;
        m_Jobs[i].m_Shadow = static_cast<uint8_t>(i);
    }
}

CLevelView::~CLevelView()
{
    FreeOcclusion();
    delete[] m_Occluders;
}

void CLevelView::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
