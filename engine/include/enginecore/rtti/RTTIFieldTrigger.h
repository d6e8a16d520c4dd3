#pragma once
// Value-less editor fields: the trigger (36), a button in the editor that is
// never serialised, and the vector container, a base for fields whose
// elements the editor lists. Neither has a text, file or buffer form.
#include "enginecore/rtti/RTTIField.h"

class ENGINE_API CRTTIFieldTrigger : public CRTTIField {
public:
    CRTTIFieldTrigger();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
};

class ENGINE_API CRTTIFieldTriggerNative : public CRTTIFieldTrigger {};

class ENGINE_API CRTTIFieldVectorContainer : public CRTTIField {
public:
    CRTTIFieldVectorContainer();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
};
