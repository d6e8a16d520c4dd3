// The services table's life: one instance per bound game library, created
// by the game-script start-up and destroyed at its shut-down.
#include "enginecore/services/Tools.h"

#include <atomic>
#include <new>

namespace {
std::atomic<ITools*> g_Tools{nullptr};
} // namespace

ITools::~ITools() = default;

ITools* GetTools() { return g_Tools.load(std::memory_order_acquire); }

ITools* CreateTools()
{
    if (ITools* existing = GetTools())
        return existing;
    ITools* tools = new (std::nothrow) ITools;
    g_Tools.store(tools, std::memory_order_release);
    return tools;
}

void DestroyTools()
{
    // Cleared first, so nothing reaches a table that is going away; a second
    // call finds no table and does nothing.
    ITools* tools = g_Tools.exchange(nullptr, std::memory_order_acq_rel);
    delete tools;
}
