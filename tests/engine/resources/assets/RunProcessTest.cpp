// Starting outside programs: no shell, exit codes, captured output.
#include "enginecore/resources/LooseAssets.h"

#include <gtest/gtest.h>

TEST(RunProcess, ExitCodesAndMissingPrograms)
{
    AssetManager* assets = AssetManager::Instance();
    int32_t code = -5;
    EXPECT_TRUE(assets->RunProcess("/bin/true", nullptr, &code, nullptr));
    EXPECT_EQ(code, 0);
    const char* const args[] = {"-c", "exit 7", nullptr};
    EXPECT_FALSE(assets->RunProcess("/bin/sh", args, &code, nullptr));
    EXPECT_EQ(code, 7);
    code = -5;
    EXPECT_FALSE(assets->RunProcess("/no/such/program", nullptr, &code, nullptr));
    EXPECT_EQ(code, 0);
    // A bare name is looked for in the executable's folder only.
    EXPECT_FALSE(assets->RunProcess("rpcompiler.exe", nullptr, &code, nullptr));
    EXPECT_FALSE(assets->RunProcess("sub/true", nullptr, &code, nullptr));
}

TEST(RunProcess, ArgumentsReachTheProgramAsTheyStand)
{
    AssetManager* assets = AssetManager::Instance();
    const char* const args[] = {"a; echo injected", "$(id)", "\"q\"\r", nullptr};
    ksl::string output;
    int32_t code = 0;
    ASSERT_TRUE(assets->RunProcess("/bin/echo", args, &code, &output));
    EXPECT_STREQ(output.c_str(), "a; echo injected $(id) \"q\" \n");
}
