// The console's registry of objects by class name.
#include "enginecore/gamescript/symbols/ObjectRegistry.h"

ksl::vector<void*>& FindRegisteredObjects(CObjectRegistry& registry, const char* className)
{
    const ksl::string key(className != nullptr ? className : "");
    if (ksl::vector<void*>* found = registry.find_value(key))
        return *found;
    return registry.insert(key, ksl::vector<void*>(EMem::ENGINE)).first->second;
}

void UnregisterObject(CObjectRegistry& registry, const void* object)
{
    for (auto& entry : registry) {
        ksl::vector<void*>& objects = entry.second;
        for (uint32_t i = 0; i < objects.size();) {
            if (objects[i] == object)
                objects.erase(objects.begin() + i);
            else
                ++i;
        }
    }
}

void ListRegisteredClasses(const CObjectRegistry& registry, ksl::vector<ksl::string>& names)
{
    for (const auto& entry : registry)
        names.push_back(entry.first);
}
