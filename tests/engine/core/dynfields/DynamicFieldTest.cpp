// Dynamic fields bound to the value store they were made for.
#include "enginecore/dynfields/DynamicFieldBound.h"
#include "enginecore/rtti/RTTIObject.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>

namespace {

/// Keeps floats and texts by name.
class CStore : public IDynamicRTTIObject {
public:
    bool GetDynamicValue(const char* name, ERTTIType::TYPE type, void* value) const override
    {
        if (type == ERTTIType::FLOAT) {
            auto it = m_Floats.find(name);
            if (it == m_Floats.end())
                return false;
            *static_cast<float*>(value) = it->second;
            return true;
        }
        auto it = m_Texts.find(name);
        if (it == m_Texts.end())
            return false;
        *static_cast<ksl::string*>(value) = it->second.c_str();
        return true;
    }
    bool SetDynamicValue(const char* name, ERTTIType::TYPE type, const void* value) override
    {
        if (type == ERTTIType::FLOAT)
            m_Floats[name] = *static_cast<const float*>(value);
        else
            m_Texts[name] = static_cast<const ksl::string*>(value)->c_str();
        return true;
    }
    bool IsFieldChanged(const CRTTIField*) const override { return false; }
    void SetFieldChangedFlag(const CRTTIField*, bool) override {}

    std::map<std::string, float> m_Floats;
    std::map<std::string, std::string> m_Texts;
};

/// An object that may have a store of its own.
class CTarget : public CRTTIObject {
public:
    IDynamicRTTIObject* GetDynamicRTTIObject() override { return m_Own; }
    const IDynamicRTTIObject* GetDynamicRTTIObject() const override { return m_Own; }
    IDynamicRTTIObject* m_Own = nullptr;
};

TEST(DynamicFieldTest, TargetStoreFirstThenTheFieldsOwn)
{
    CStore bound, own;
    bound.m_Floats["speed"] = 2.5f;
    own.m_Floats["speed"] = 7.0f;
    CDynamicRTTIFieldBoundFloat field(&bound);
    field.AssignName("speed", 0);
    CTarget plain;
    float v = 0.0f;
    field.Get(&plain, v);
    EXPECT_EQ(v, 2.5f) << "no store on the target: the field's store";
    CTarget withStore;
    withStore.m_Own = &own;
    field.Get(&withStore, v);
    EXPECT_EQ(v, 7.0f);
    field.Set(&withStore, 1.0f);
    EXPECT_EQ(own.m_Floats["speed"], 1.0f);
    EXPECT_EQ(bound.m_Floats["speed"], 2.5f);
}

TEST(DynamicFieldTest, ListLikeFieldsIgnoreTheTarget)
{
    CStore bound, own;
    bound.m_Floats["list"] = 4.0f;
    own.m_Floats["list"] = 8.0f;
    CDynamicRTTIFieldBound<float, CRTTIFieldFloat, false> field(&bound);
    field.AssignName("list", 0);
    CTarget target;
    target.m_Own = &own;
    float v = 0.0f;
    field.Get(&target, v);
    EXPECT_EQ(v, 4.0f);
}

TEST(DynamicFieldTest, TextBufferForms)
{
    CStore bound;
    CDynamicRTTIFieldBoundString field(&bound);
    field.AssignName("label", 0);
    CTarget target;
    EXPECT_EQ(field.GetBufferDataSize(&target), 1) << "no text yet";
    EXPECT_EQ(field.GetBufferDataSize(nullptr), 1);
    const char source[] = {'d', 'o', 'o', 'r'}; // no terminator
    EXPECT_EQ(field.FromBuffer(&target, source, 4), 5);
    EXPECT_EQ(bound.m_Texts["label"], "door");
    EXPECT_EQ(field.GetBufferDataSize(&target), 5);
    char out[8];
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(field.ToBuffer(&target, out, 4), 0) << "one byte short writes nothing";
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(field.ToBuffer(&target, out, 5), 5);
    EXPECT_STREQ(out, "door");
    bound.m_Texts["label"] = "";
    EXPECT_EQ(field.GetBufferDataSize(&target), 1);
}

TEST(DynamicFieldTest, FieldWithoutStoreReadsDefault)
{
    CDynamicRTTIFieldBoundFloat field(nullptr);
    float v = 3.0f;
    field.Get(nullptr, v);
    EXPECT_EQ(v, 0.0f);
    field.Set(nullptr, 1.0f);
}

} // namespace
