/*
 * Checks that registry lookups are answered from a text file in the user's configuration folder. A
 * test writes the file through VhDataBase and reads it back through ReadRegistryString and
 * FindInstalledApplication. Both tests work on the one path given by RegistryPath, so each first
 * brings that folder or file into the state it needs.
 */
#include "VhDataBase.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// The static is set on the first call, so VhTestHome is asked once a test needs the path and not
// during program start.
const fs::path& RegistryPath()
{
    static const fs::path path = VhTestHome() / ".config/Varnholt/Registry.txt";
    return path;
}

std::string Read(const char* key, const char* value)
{
    return VhSystem::ReadRegistryString(VhString(key), VhString(value)).CStr();
}
} // namespace

TEST(VhSystemRegistryTest, RegistryFileLivesInTheMakersConfigurationFolder)
{
    // Anything left by an earlier run goes first, or the check that no folder was made could not
    // hold.
    fs::remove_all(RegistryPath().parent_path());
    EXPECT_EQ(std::string(VhSystem::GetRegistryFile().GetPath().CStr()), RegistryPath().string());
    // Naming the file makes no folder, and a missing file holds no values.
    EXPECT_FALSE(fs::exists(RegistryPath().parent_path()));
    EXPECT_EQ(Read("Software\\Varnholt\\Nothing", "InstallPath"), "");
    EXPECT_TRUE(
        VhSystem::FindInstalledApplication(VhString("Tarrow-ProfileManager")).GetPath().IsEmpty());
}

TEST(VhSystemRegistryTest, ValuesAndInstalledApplications)
{
    const fs::path install = VhTestFolder();
    std::ofstream(install / "Tarrow-ProfileManager") << "program";
    std::ofstream(install / "Tool") << "program";
    // The other test removes this folder and lookups do not create it, so it must be made before
    // WriteFile.
    fs::create_directories(RegistryPath().parent_path());
    VhDataBase registry;
    // Keys are stored with '/' while callers may ask with '\\': the key and the value name are
    // joined into one path, and a '/' at the end of the key is not doubled.
    registry.SetString(VhString("Software/Varnholt/Tarrow-ProfileManager/InstallPath"),
                       VhString(install.c_str()));
    registry.SetString(VhString("Software/Other/Tool/InstallPath"), VhString(install.c_str()));
    registry.SetString(VhString("Software/Varnholt/Gone/InstallPath"), VhString("/no/such/dir"));
    // A value of 1025 characters reads back as empty text and is not cut short.
    registry.SetString(VhString("Software/Varnholt/Long/Value"),
                       VhString(std::string(1025, 'x').c_str()));
    registry.WriteFile(VhSystem::GetRegistryFile());

    EXPECT_EQ(Read("Software\\Varnholt\\Tarrow-ProfileManager", "InstallPath"), install.string());
    EXPECT_EQ(Read("Software/Varnholt/Tarrow-ProfileManager/", "InstallPath"), install.string());
    EXPECT_EQ(Read("Software\\Varnholt\\Tarrow-ProfileManager", "Version"), "");
    EXPECT_EQ(Read("Software\\Varnholt\\Long", "Value"), "");

    EXPECT_EQ(
        std::string(
            VhSystem::FindInstalledApplication(VhString("Tarrow-ProfileManager")).GetPath().CStr()),
        (install / "Tarrow-ProfileManager").string());
    // Without a second argument only the default maker's keys are searched, so Tool is found only
    // when Other is named.
    EXPECT_TRUE(VhSystem::FindInstalledApplication(VhString("Tool")).GetPath().IsEmpty());
    EXPECT_EQ(std::string(VhSystem::FindInstalledApplication(VhString("Tool"), VhString("Other"))
                              .GetPath()
                              .CStr()),
              (install / "Tool").string());
    // The key exists but its folder does not, and the result is an empty file spec instead of a
    // path that leads nowhere.
    EXPECT_TRUE(VhSystem::FindInstalledApplication(VhString("Gone")).GetPath().IsEmpty());

    // A damaged file reads as an empty registry.
    std::ofstream(RegistryPath(), std::ios::trunc) << "no equals sign here\n\"unterminated = ";
    // The same key gave the install folder above, so a change of the file must show in the next
    // read.
    EXPECT_EQ(Read("Software\\Varnholt\\Tarrow-ProfileManager", "InstallPath"), "");
    fs::remove(RegistryPath());
}
