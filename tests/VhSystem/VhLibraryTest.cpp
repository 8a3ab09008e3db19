#include "VhLibrary.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Collects the debug lines written while it lives.
class DebugLines
{
public:
    DebugLines()
    {
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                lines.emplace_back(channel, std::string(line, length));
                return true;
            });
    }
    ~DebugLines() { VhDebugSetLineSink(m_Previous); }
    bool Has(int32_t channel, const std::string& part) const
    {
        for (const auto& [lineChannel, text] : lines)
            if (lineChannel == channel && text.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::pair<int32_t, std::string>> lines;

private:
    VhDebugLineSink m_Previous;
};

using AddFunction = int (*)(int, int);
using CallsFunction = int (*)();
} // namespace

TEST(VhLibrary, LoadsAndBindsEntryPointsByName)
{
    VhWinLibrary* library = VhLoadLibrary(VhFileSpec(VH_TEST_LIBRARY));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetFileSpec().GetPath(), VH_TEST_LIBRARY);
    auto add = reinterpret_cast<AddFunction>(library->GetProc("VhTestLibraryAdd"));
    auto calls = reinterpret_cast<CallsFunction>(library->GetProc("VhTestLibraryCalls"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(calls(), 1);

    struct Row
    {
        const char* name;
        const char* entry;
    };
    const Row missing[] = {
        {"not exported at all", "VhTestLibraryMissing"},
        {"hidden inside the library", "VhTestLibraryHidden"},
        {"empty name", ""},
        {"null name", nullptr},
    };
    for (const Row& row : missing)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(library->GetProc(row.entry), nullptr);
    }

    // Loaded locally: its names do not join the program's global ones.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "VhTestLibraryAdd"), nullptr);
    VhLibrary::Delete(library);
    VhLibrary::Delete(nullptr);
}

TEST(VhLibrary, UnloadedLibraryRefusesEntryPoints)
{
    VhWinLibrary library;
    try
    {
        library.GetProc("VhTestLibraryAdd");
        FAIL() << "entry point of nothing";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhLibraryNLoadErr);
    }
    library.Load(VhFileSpec(VH_TEST_LIBRARY));
    EXPECT_NE(library.GetProc("VhTestLibraryAdd"), nullptr);
    library.Unload();
    EXPECT_THROW(library.GetProc("VhTestLibraryAdd"), VhError);
}

TEST(VhLibrary, FailuresGiveNullAndALogLine)
{
    const std::string missing = (VhTestHome() / "libNoSuchLibrary.so").string();
    struct Row
    {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"missing file", missing},
        {"unresolved symbol", VH_TEST_BROKEN_LIBRARY},
        {"relative path", "libVhSystemTestLibrary.so"},
        {"relative path with a folder", "./bin/libVhSystemTestLibrary.so"},
        {"not a library", __FILE__},
        {"empty path", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DebugLines lines;
        EXPECT_EQ(VhLoadLibrary(VhFileSpec(row.path.c_str())), nullptr);
        EXPECT_TRUE(lines.Has(0, "Couldn't load library: " + row.path + ", error = "));
    }
}

TEST(VhLibrary, LoadThrowsASystemErrorNamingThePath)
{
    const std::string missing = (VhTestHome() / "libNoSuchLibrary.so").string();
    VhWinLibrary library;
    library.Load(VhFileSpec(VH_TEST_LIBRARY));
    try
    {
        library.Load(VhFileSpec(missing.c_str()));
        FAIL() << "missing library loaded";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhSystemError);
        EXPECT_NE(std::string(error.GetText()).find("Couldn't load library: " + missing),
                  std::string::npos)
            << error.GetText();
    }
    // The earlier library was unloaded first.
    EXPECT_THROW(library.GetProc("VhTestLibraryAdd"), VhError);
}

TEST(VhLibraryFileSpec, MapsLibraryNamesToTheProgramFolder)
{
    const std::string programFolder = VhSystem::GetApplicationFile().GetDirectory().CStr();
    struct Row
    {
        const char* name;
        const char* library;
        const char* folder;
        std::string expected;
    };
    const Row rows[] = {
        {"engine", "VhProfilerDLL.dll", "", programFolder + "libVhProfilerDLL.so"},
        {"upper-case extension", "DIZUZO.DLL", "", programFolder + "libDIZUZO.so"},
        {"no extension", "AmbriskProfiler", "", programFolder + "libAmbriskProfiler.so"},
        {"already a shared object", "libMeasure.so", "", programFolder + "libMeasure.so"},
        {"plug-in folder", "Meter.dll", "/opt/pelto/PlugIns", "/opt/pelto/PlugIns/libMeter.so"},
        {"plug-in folder with slash", "Meter.dll", "/opt/pelto/PlugIns/",
         "/opt/pelto/PlugIns/libMeter.so"},
        {"other extension kept", "tool.v2", "/x", "/x/libtool.v2.so"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhLibraryFileSpec(row.library, row.folder).GetPath().CStr(),
                     row.expected.c_str());
    }
}

TEST(VhLibraryFileSpec, RefusesNamesThatLeaveTheFolder)
{
    struct Row
    {
        const char* name;
        const char* library;
        const char* folder;
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"folder part", "../evil.dll", ""},
        {"absolute", "/tmp/evil.dll", ""},
        {"backslash", "..\\evil.dll", ""},
        {"dot", ".", ""},
        {"dot dot", "..", ""},
        {"bare extension", ".dll", ""},
        {"relative folder", "Meter.dll", "PlugIns"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        try
        {
            VhLibraryFileSpec(row.library, row.folder);
            FAIL() << "accepted";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhArgErr);
        }
    }
}

TEST(VhLibraryFileSpec, FindsTheTestLibraryBesideTheProgram)
{
    const VhFileSpec spec = VhLibraryFileSpec("VhSystemTestLibrary.dll");
    EXPECT_TRUE(std::filesystem::equivalent(spec.GetPath().CStr(), VH_TEST_LIBRARY));
    VhWinLibrary* library = VhLoadLibrary(spec);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->GetProc("VhTestLibraryAdd"), nullptr);
    VhLibrary::Delete(library);
}
