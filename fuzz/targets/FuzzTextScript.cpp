// Text scripts ("texts.scr"): loads the input as a text script (replacing
// for inputs of odd length) into the text table, then translates every text
// it added.
#include "FuzzSupport.h"

#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/StringHash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PutFile("texts.scr", data, size);
    Subst_Clear();
    Subst_Add("menu_start", u"Start", true);
    if (LoadTextScript("texts.scr", (size & 1) != 0) == 1) {
        ksl::vector<ksl::pair<ksl::string, ksl::wstring>> texts;
        Subst_Collect(texts, nullptr);
        for (const auto& entry : texts)
            TranslateKey(entry.first.c_str());
    }
    Subst_Clear();
    return 0;
}
