#pragma once
// The reflection fields that the value-field target loads into, shared with
// the seed writer: one over each native value type of the test object, an
// enumeration and a string enumeration. The input's first byte picks one of
// them (its index) and the form (index / count % 3: file, buffer, text).
#include "RttiTestUtil.h"

#include "enginecore/rtti/RTTIFieldStorage.h"

#include <memory>
#include <vector>

namespace fuzz {

inline std::vector<std::unique_ptr<CRTTIField>> MakeFields()
{
    using namespace rttitest;
    std::vector<std::unique_ptr<CRTTIField>> f;
    f.emplace_back(MakeField<CRTTIFieldCharNative>("v", &CValues::m_Char));
    f.emplace_back(MakeField<CRTTIFieldUCharNative>("v", &CValues::m_UChar));
    f.emplace_back(MakeField<CRTTIFieldShortNative>("v", &CValues::m_Short));
    f.emplace_back(MakeField<CRTTIFieldUShortNative>("v", &CValues::m_UShort));
    f.emplace_back(MakeField<CRTTIFieldIntNative>("v", &CValues::m_Int));
    f.emplace_back(MakeField<CRTTIFieldUIntNative>("v", &CValues::m_UInt));
    f.emplace_back(MakeField<CRTTIFieldInt64Native>("v", &CValues::m_Int64));
    f.emplace_back(MakeField<CRTTIFieldUInt64Native>("v", &CValues::m_UInt64));
    f.emplace_back(MakeField<CRTTIFieldFloatNative>("v", &CValues::m_Float, "m:-10;x:10;r:2;"));
    f.emplace_back(MakeField<CRTTIFieldDoubleNative>("v", &CValues::m_Double));
    f.emplace_back(MakeField<CRTTIFieldBoolNative>("v", &CValues::m_Bool));
    f.emplace_back(MakeField<CRTTIFieldVec2Native>("v", &CValues::m_Vec2));
    f.emplace_back(MakeField<CRTTIFieldVec3Native>("v", &CValues::m_Vec3));
    f.emplace_back(MakeField<CRTTIFieldVec4Native>("v", &CValues::m_Vec4));
    f.emplace_back(MakeField<CRTTIFieldQuatNative>("v", &CValues::m_Quat));
    f.emplace_back(MakeField<CRTTIFieldMtx34Native>("v", &CValues::m_Mtx34));
    f.emplace_back(MakeField<CRTTIFieldMtx44Native>("v", &CValues::m_Mtx44));
    f.emplace_back(MakeField<CRTTIFieldStringNative>("v", &CValues::m_String));
    f.emplace_back(MakeField<CRTTIFieldTStringNative>("v", &CValues::m_TString));
    f.emplace_back(MakeField<CRTTIFieldFlagsNative>("v", &CValues::m_Enum));
    f.emplace_back(MakeField<CRTTIFieldSkinTagsNative>("v", &CValues::m_Tags));
    auto* e = MakeField<CRTTIFieldEnumNative>("v", &CValues::m_Enum);
    e->Add(1, "ETest::A", "first");
    e->Add(2, "ETest::B", nullptr);
    f.emplace_back(e);
    auto* choices = MakeField<CRTTIFieldStringEnumNative>("v", &CValues::m_String);
    choices->Add("red", "warm");
    choices->Add("blue", nullptr);
    f.emplace_back(choices);
    return f;
}

} // namespace fuzz
