// What the level keeps for its control objects: the list of objects whose
// stored data had to be repaired on loading.
#include "enginecore/level/Level.h"

void CLevel::AddInvalidDataObject(CGSObject* object)
{
    if (object != nullptr && m_InvalidDataObjects.find(object) == ksl::vector<CGSObject*>::npos)
        m_InvalidDataObjects.push_back(object);
}

void CLevel::RemoveInvalidDataObject(CGSObject* object)
{
    const uint32_t at = m_InvalidDataObjects.find(object);
    if (at != ksl::vector<CGSObject*>::npos)
        m_InvalidDataObjects.erase_unordered(at);
}
