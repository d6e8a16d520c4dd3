// The class dump: every registered class with its fields, sorted by name.
#include "enginecore/rtti/RTTIDump.h"

#include "enginecore/rtti/EnumInfo.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldEnum.h"
#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"

#include <algorithm>

namespace {

constexpr const char* RULE = "%s***************************************************\n";

const char* Text(const char* text) { return text != nullptr ? text : ""; }

void WriteItem(fs::ifile& file, const char* header, const char* indent, const ksl::string& item)
{
    if (item.empty())
        return;
    file.printf("%s", header);
    file.printf("%s%s\n", indent, item.c_str());
}

/// One field block; returns nothing, the caller counts blocks.
void WriteField(fs::ifile& file, const CRTTIField& field)
{
    file.printf("    - %s:\n", field.GetName());
    file.printf("      type: %s\n", GetRTTITypeName(field.GetType()));
    WriteItem(file, "      flags_desc:\n", "        ", field.GetFlagsDescriptor());
    WriteItem(file, "      edit_flags:\n", "        ", field.GetEditFlagsDescriptor());
    if (field.GetCategory()[0] != 0)
        WriteItem(file, "      cat:\n", "        ", ksl::string("c:") + field.GetCategory() + ";");
    WriteItem(file, "      additional_data:\n", "             ", field.GetAdditionalDataDescriptor());
    WriteItem(file, "      numeric_settings:\n", "        ", field.GetNumericSettingsDescriptor());
    if (field.GetDescription()[0] != 0)
        WriteItem(file, "      descr:\n", "        ", ksl::string("d:") + field.GetDescription() + ";");
    // Flag sets share the enumeration class but list no values.
    const CEnumInfo* info = dynamic_cast<const CEnumInfo*>(&field);
    if (field.GetType() != ERTTIType::ENUM || info == nullptr)
        return;
    CEnumInfo values(*info);
    values.SortByValue();
    file.printf("      values:\n");
    for (const CEnumInfo::SEntry& e : values.GetInfo()) {
        file.printf("        - %s:\n", Text(e.m_Name));
        file.printf("          value: %d\n", e.m_Value);
        file.printf("          description: %s\n", Text(e.m_Description));
    }
}

struct SClassFlagName {
    uint32_t m_Bit;
    const char* m_Name;
};

constexpr SClassFlagName CLASS_FLAG_NAMES[] = {
    {FRTTIClassFlags::IS_INTERFACE, "CLASS_FLAG_INTERFACE"},
    {FRTTIClassFlags::IS_ABSTRACT, "CLASS_FLAG_ABSTRACT"},
    {FRTTIClassFlags::MUTATED, "CLASS_FLAG_MUTATED"},
    {FRTTIClassFlags::REPLICATED, "CLASS_FLAG_REPLICATED"},
    {FRTTIClassFlags::NOT_REPLICATED, "CLASS_FLAG_NOT_REPLICATED"},
};

} // namespace

bool CRTTIDump::Dump(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == 0)
        return false;
    CRTTIManager* manager = GetRTTIManager();
    fs::file file(fs::open(fileName, EFSMode::WRITE, FFSOpenFlags::CREATE));
    if (!file.is_handle_valid()) {
        LOG_LINE(Log::ELevel::ERRR, "RTTI", "[CRTTIDump::Dump] error while saving to %s\n", fileName);
        return false;
    }

    ksl::vector<const CRTTI*> classes(EMem::RTTI);
    for (const CRTTI* c : manager->GetEngineClasses())
        classes.push_back(c);
    for (const CRTTI* c : manager->GetScriptClasses())
        classes.push_back(c);
    std::stable_sort(classes.begin(), classes.end(), &CRTTI::NameGreater);

    file.printf(RULE, "# ");
    file.printf("%s%30s\n", "# ", "All classes");
    file.printf(RULE, "# ");
    int32_t fieldCount = 0;
    for (const CRTTI* c : classes) {
        file.printf("%s:\n", c->GetClassNameA());
        if (c->GetBaseClass() != nullptr)
            file.printf("  base_class: %s\n", c->GetBaseClass()->GetClassNameA());
        if (!c->GetInterfaces().empty()) {
            file.printf("  interfaces:\n");
            for (const CRTTI* i : c->GetInterfaces())
                file.printf("    - %s\n", i->GetClassNameA());
        }
        if (c->GetClassFlags() != 0) {
            file.printf("  flags:\n");
            for (const SClassFlagName& f : CLASS_FLAG_NAMES)
                if (c->GetClassFlags() & f.m_Bit)
                    file.printf("    - %s\n", f.m_Name);
        }
        if (!c->GetFields().empty()) {
            file.printf("  fields:\n");
            for (const CRTTIField* f : c->GetFields()) {
                WriteField(file, *f);
                ++fieldCount;
            }
        }
    }
    file.printf(RULE, "# ");
    file.printf("%s%30s\n", "# ", "Summary of all classes");
    file.printf("%sNumber of classes:\t\t%6d\n", "# ", static_cast<int>(classes.size()));
    file.printf("%sNumber of attribs:\t\t%6d\n", "# ", fieldCount);
    file.printf(RULE, "# ");
    file.close();
    return true;
}
