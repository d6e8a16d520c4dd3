// The localised text table: loads the input as the compiled texts file,
// translates every text it gave (the "&key&" references run through the
// table just loaded), expands character codes, and removes the listed keys.
#include "FuzzSupport.h"

#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/StringHash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PutFile("input.bin", data, size);
    if (!Subst_Load("input.bin", true))
        return 0;
    ksl::vector<ksl::pair<ksl::string, ksl::wstring>> texts;
    Subst_Collect(texts, nullptr);
    for (const auto& entry : texts) {
        Subst_Lookup(entry.first.c_str());
        TranslateText(entry.second.c_str());
        ExpandCharacterCodes(entry.second.c_str());
    }
    Subst_RemoveListed("input.bin");
    Subst_Clear();
    return 0;
}
