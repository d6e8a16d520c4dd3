// The installed asset manager.
#include "enginecore/resources/AssetManager.h"

#include <atomic>

namespace {
std::atomic<IAssetManager*> s_Manager{nullptr};
}

IAssetManager::~IAssetManager() = default;

IAssetManager* GetAssetManager() { return s_Manager.load(); }

void SetAssetManager(IAssetManager* manager) { s_Manager.store(manager); }
