#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(VhSystemRegistryTest, RegistryFileLivesInTheMakersConfigurationFolder)
{
    const std::filesystem::path expected = VhTestHome() / ".config/Varnholt/Registry.txt";
    EXPECT_EQ(std::string(VhSystem::GetRegistryFile().GetPath().CStr()), expected.string());
    // Naming the file makes no folder.
    EXPECT_FALSE(std::filesystem::exists(expected.parent_path()));
}

TEST(VhSystemRegistryTest, MissingValuesGiveEmptyResults)
{
    EXPECT_STREQ(VhSystem::ReadRegistryString(VhString("Software\\Varnholt\\Nothing"),
                                              VhString("InstallPath"))
                     .CStr(),
                 "");
    EXPECT_TRUE(
        VhSystem::FindInstalledApplication(VhString("Tarrow-ProfileManager")).GetPath().IsEmpty());
}
