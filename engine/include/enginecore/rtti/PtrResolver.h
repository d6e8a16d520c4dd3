#pragma once
// IPtrResolver: handed to every field Load. Reference-holding fields record
// the keys they read (object ids or saved addresses) and the resolver sets
// the pointers once every loaded object exists. Value fields ignore it.
#include "ksl/vector.h"

#include <cstdint>

class CRTTIField;
class CRTTIObject;

class IPtrResolver {
public:
    virtual ~IPtrResolver() = default;
    virtual void AddReference(CRTTIObject* object, const CRTTIField* field, uint64_t key) = 0;
    virtual void AddReferences(CRTTIObject* object, const CRTTIField* field, const ksl::vector<uint64_t>& keys) = 0;
};
