/*
 * Checks the built engine library from outside. One test reads its dynamic symbol table with nm.
 * The other two start a small C host as a child process, which loads the library and prints each
 * result as a "host: " line for the test to compare. The tests first point the home variables at a
 * temporary folder and rely on the child seeing them, so that they can look there afterwards for
 * logs, presets and copied charts. In the editions test the order of starts counts, because each
 * one works on the files left by the one before.
 */
#include "VhBuffer.h"
#include "VhFileSpec.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The program's output is collected in a buffer and returned as text. A caller that passes no
// exitCode pointer gets the output alone, so a failed run must then be told from the text.
std::string ProfilerDLLRunProgram(const std::vector<VhString>& arguments,
                                  int32_t* exitCode = nullptr)
{
    VhBuffer output;
    const int32_t code = VhSystem::RunProcess(arguments, VhFileSpec(), &output, 120, 0, nullptr);
    if (exitCode) *exitCode = code;
    return output.ToString().CStr();
}

// Order and duplicates are kept, which the expected lists rely on: "host: stop 0" occurs twice in
// one of them. A line shorter than the prefix is no match, because compare clamps the length to
// what the line has.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

// Names that cannot be demangled come back as they are. With a null buffer __cxa_demangle
// allocates the text with malloc, so it is copied into the string first and then released with
// free, which accepts the null of a failure too.
std::string Demangle(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

// Searching backwards from position 0 can match at index 0 alone, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The dynamic symbols are the six entry points and the types plug-ins share, nothing else.
TEST(VhProfilerDLLTest, ExportsTheSixEntryPointsAndTheSharedTypesOnly)
{
    int32_t exitCode = -1;
    const std::string listing =
        ProfilerDLLRunProgram({VH_NM, "-D", "--defined-only", VH_PROFILER_DLL}, &exitCode);
    ASSERT_EQ(exitCode, 0) << listing;
    std::set<std::string> plain;
    std::set<std::string> shared;
    std::istringstream in(listing);
    std::string address, kind, name;
    // A line of nm is read as three words: address, kind and name. This works because undefined
    // symbols, which have no address, are filtered out, and because the names are still mangled;
    // demangled ones can hold spaces and would break the reading.
    while (in >> address >> kind >> name)
    {
        // Mangled C++ names begin with "_Z", so what remains are the names with C linkage. For
        // example _ZTI7VhError goes to the shared set as "typeinfo for VhError", while AppInit
        // goes to the plain set.
        if (StartsWith(name, "_Z"))
            shared.insert(Demangle(name));
        else
            plain.insert(name);
    }
    const std::set<std::string> entryPoints = {"AppInit", "AppDeInit",      "SetUICommFunc",
                                               "CallUI",  "SetAppCommFunc", "CallApp"};
    // Comparing whole sets fails both for a missing entry point and for an additional C name.
    EXPECT_EQ(plain, entryPoints);
    for (const std::string& symbol : shared)
    {
        SCOPED_TRACE(symbol);
        // Members of a shared class demangle to names such as "VhError::...", so the first test
        // covers them. An exported instance of a standard library template would begin with
        // "std::" and fail here.
        EXPECT_TRUE(StartsWith(symbol, "Vh") || StartsWith(symbol, "typeinfo for Vh") ||
                    StartsWith(symbol, "typeinfo name for Vh") ||
                    StartsWith(symbol, "vtable for Vh"));
    }
    // Errors thrown in the engine are caught by type in plug-ins, and instrument plug-ins
    // implement the device interface over the engine's vectors.
    for (const char* type : {"VhError", "VhMeasDevice", "VhMeasDeviceLayer", "VhVectorData",
                             "VhVector"})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(shared.count(std::string("typeinfo for ") + type), 1u);
    }
}

// The host runs in a home folder of its own, so the files it leaves meet no other test.
class OwnHome
{
public:
    // Saves the five variables, creates the folders and points the variables at them. The old
    // values are copied into strings before setenv runs, since it may invalidate the pointer that
    // getenv returned. The empty sub-folder of HOME stands for the home folder itself.
    explicit OwnHome(const fs::path& home) : m_Home(home)
    {
        const std::pair<const char*, const char*> folders[] = {{"HOME", ""},
                                                               {"XDG_DATA_HOME", ".local/share"},
                                                               {"XDG_CONFIG_HOME", ".config"},
                                                               {"XDG_CACHE_HOME", ".cache"},
                                                               {"XDG_DOCUMENTS_DIR", "Documents"}};
        for (const auto& [name, sub] : folders)
        {
            const char* old = std::getenv(name);
            m_Saved.emplace_back(name, old ? old : "");
            fs::create_directories(home / sub);
            setenv(name, (home / sub).c_str(), 1);
        }
    }
    // The environment belongs to the whole test process, so the saved values are put back for the
    // tests that follow.
    ~OwnHome()
    {
        for (const auto& [name, value] : m_Saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // A copy would restore the environment a second time when it is destroyed, possibly after
    // somebody else has changed it.
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    const fs::path& Path() const { return m_Home; }

private:
    fs::path m_Home;
    std::vector<std::pair<std::string, std::string>> m_Saved;
};

// A host in C that binds the exports by name, as the user interface does.
TEST(VhProfilerDLLTest, AHostInCStartsTalksToAndStopsTheEngine)
{
    // Declared first, so the folders are in place before the host starts and the variables are
    // restored however the test ends, also when an assertion returns early.
    const OwnHome home(VhTestFolder());
    int32_t exitCode = -1;
    const std::string output = ProfilerDLLRunProgram({VH_TEST_HOST, VH_PROFILER_DLL}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    // A "ui" line shows command, target, value1, value2 and text. The host's callUI(1001, 5,
    // "Error=5 (x)", 10005, 0) therefore appears as "1001 0 10005 5". Calls nest: the receiver
    // prints its line, and the reply it sends, before the outer call returns and its own result is
    // printed. The 9 after "to ui" is the receiver's return value handed back through CallUI.
    const std::vector<std::string> expected = {
        "host: internal entry bound no",
        "host: before init 1",
        "host: ui function before none",
        "host: init 0",
        "host: engine entry installed yes",
        "host: replaced entry returns it",
        "host: idle 0",
        "host: message 0",
        "host: ui 1018 0 0 0 \"KelvanorOEM = false\"",
        "host: edition 0",
        "host: ui 1001 0 10005 5 \"Error=5 (x)\"",
        "host: to ui 9",
        "host: ui 1003 0 5 0 \"Sure?\"",
        "host: reply 0",
        "host: request 9",
        "host: second init 0",
        "host: deinit 0",
        "host: after deinit 1",
        "host: engine entry left no",
        "host: start 0",
        "host: set channels 0",
        "host: save 0",
        "host: stop 0",
        "host: restart 0",
        "host: logged idle 0",
        "host: ui 1001 0 10009 9 \"Module not found: Missing\"",
        "host: module request 9",
        "host: stop 0",
        "host: init again 0",
        "host: ui 1018 0 0 0 \"KelvanorOEM = true\"",
        "host: edition 0",
        "host: ui 1018 0 0 0 \"VhApplicationName = Gorvi4\"",
        "host: name 0",
        "host: deinit again 0",
    };
    EXPECT_EQ(LinesStartingWith(output, "host: "), expected) << output;

    // The traffic log goes to the debugger output or to the log file, whichever is set up.
    std::string log = output;
    // The log's file name is not assumed: the content of each regular file below the home folder
    // is appended to the output, and the searches below run over both.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.Path()))
    {
        if (!entry.is_regular_file()) continue;
        log += VhReadTestFile(entry.path());
    }
    // The host sent this request as command 1019; the log must show it by name, with the tabs in
    // the text kept.
    EXPECT_NE(log.find("CallApp(0): VhPluginReadWrite 0 0 0 \"Missing\tRead\tKey\""),
              std::string::npos)
        << log;
    // The closing quote is left out of the search because the logged alert goes on after the
    // module name. The host cuts that tail off before printing.
    EXPECT_NE(log.find("CallUI(1): VhShowAlert 0 10009 9 \"Module not found: Missing"),
              std::string::npos)
        << log;
    // The host sent an idle message, command 0, after the restart that applied the debug channels.
    // It must leave no such line in the log.
    EXPECT_EQ(log.find("CallApp(0): 0 "), std::string::npos) << log;
}

// The program as it ships: the host stands in for it in a folder of its own, with a plug-in that
// cannot be loaded, the test charts, the partner's colour-engine plug-in and its string table.
class ShippedProgram
{
public:
    // The host is copied so that the running program lies beside the files written here, while the
    // library is still loaded from its own path. The folder must be a new one, since copy_file
    // throws when the target exists.
    explicit ShippedProgram(const fs::path& folder) : m_Host(folder / "VhProfilerTestHost")
    {
        fs::create_directories(folder);
        fs::copy_file(VH_TEST_HOST, m_Host);
        VhWriteTestFile(folder / "PlugIns" / "libBroken.so", "not a library");
        // Each chart stands for one case of the copying: a plain text chart, one of the partner's,
        // one in a sub-folder and an image that is not to be copied.
        VhWriteTestFile(folder / "Testcharts" / "Chart A.txt", "CGATS.17\nORIGINATOR\t\"A\"\n");
        VhWriteTestFile(folder / "Testcharts" / "Sorlund Strip.txt", "CGATS.17\n");
        VhWriteTestFile(folder / "Testcharts" / "Ramps" / "Ramp.it8", "CGATS.17\n");
        VhWriteTestFile(folder / "Testcharts" / "Photo.tif", "II*\0");
        VhWriteTestFile(folder / "libreDizodaze.so", "");
        VhWriteTestFile(folder / "Strings-UTF8.txt",
                        "_DBInfo =\n{\n\tLanguage = eng\n}\n"
                        "AppNameFull =\n{\n\teng = Kelvanor Gorvi Studio\n}\n"
                        "AppVersion =\n{\n\teng = 4.2\n}\n"
                        "AppCopyright =\n{\n\teng = (c) Kelvanor\n}\n");
    }

    // The "host: " lines and the engine's own lines of one start of the edition.
    std::string Start(const std::vector<VhString>& editionAndValues, int32_t* exitCode) const
    {
        // The host takes the library first, then the edition and the global values to ask for.
        // With an empty list it would run its long conversation instead of a single start.
        std::vector<VhString> arguments = {VhString(m_Host.c_str()), VH_PROFILER_DLL};
        arguments.insert(arguments.end(), editionAndValues.begin(), editionAndValues.end());
        return ProfilerDLLRunProgram(arguments, exitCode);
    }

private:
    fs::path m_Host;
};

// The search goes on one character after each hit, so overlapping hits count too.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(VhProfilerDLLTest, EditionsSetTheirValuesCopyTheirFilesAndSurviveABrokenPlugIn)
{
    const OwnHome home(VhTestFolder());
    const ShippedProgram program(home.Path() / "program");
    const fs::path config = home.Path() / ".config";
    const fs::path charts = home.Path() / "Documents" / "Zomta" / "Testcharts";
    // The presets file of the oldest layout, before the maker's folder.
    VhWriteTestFile(config / "VhPresets.txt", "Shipped = \r\n{\r\n\tName = Shipped\r\n}\r\n");

    int32_t exitCode = -1;
    std::string output = program.Start({"Pelto3", "VhPresetFileName", "BatchProfiling"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    const std::vector<std::string> pelto3 = {
        "host: init Pelto3 0",
        "host: ui 1018 0 0 0 \"VhPresetFileName = Pelto3 Presets.txt\"",
        "host: asked VhPresetFileName 0",
        "host: ui 1018 0 0 0 \"BatchProfiling = 1\"",
        "host: asked BatchProfiling 0",
        "host: deinit 0",
    };
    // The broken plug-in is reported once, as an error, and the start goes on.
    EXPECT_EQ(Count(output, "host: ui 1002 "), 1u) << output;
    EXPECT_NE(output.find("host: ui 1002 0 0 0 \"Couldn't load librarie(s): libBroken.so\""),
              std::string::npos)
        << output;
    std::vector<std::string> lines = LinesStartingWith(output, "host: ");
    // The plug-in error was checked by itself above. It is taken out here so that the comparison
    // does not depend on where in the start it was reported.
    std::erase_if(lines,
                  [](const std::string& line) { return StartsWith(line, "host: ui 1002 "); });
    EXPECT_EQ(lines, pelto3) << output;
    EXPECT_NE(output.find("AmbriskProfiler not loaded"), std::string::npos) << output;

    // The presets came along the earlier layouts into the edition's folder.
    EXPECT_TRUE(fs::exists(config / "Varnholt" / "Pelto Presets.txt"));
    // The text must arrive unchanged, and the file of the oldest layout is still there to compare
    // with.
    EXPECT_EQ(VhReadTestFile(config / "Varnholt" / "Pelto3" / "Pelto3 Presets.txt"),
              VhReadTestFile(config / "VhPresets.txt"));
    // Text charts only, from the sub-folders too, never the partner's.
    std::set<std::string> copied;
    // The listing does not go into sub-folders, so finding Ramp.it8 also shows that it was copied
    // straight into the chart folder, without its "Ramps" folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(charts))
        copied.insert(entry.path().filename().string());
    EXPECT_EQ(copied, (std::set<std::string>{"Chart A.txt", "Ramp.it8"}));
    EXPECT_TRUE(fs::is_directory(home.Path() / "Documents" / "Pelto3"));

    // The second start leaves the user's copies as they are.
    VhWriteTestFile(charts / "Chart A.txt", "changed by the user");
    // One copy is changed and the other removed: the changed one must survive the next start, the
    // removed one must come back. The engine therefore has to decide for each file, not for the
    // folder as a whole.
    fs::remove(charts / "Ramp.it8");
    output = program.Start({"Pelto3"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(VhReadTestFile(charts / "Chart A.txt"), "changed by the user");
    EXPECT_TRUE(fs::exists(charts / "Ramp.it8"));
    EXPECT_FALSE(fs::exists(charts / "Sorlund Strip.txt"));

    // The partner edition: its copyright is composed from its string table.
    VhWriteTestFile(config / "Kelvanor" / "GorviPresets.txt", "Gorvi = 1\r\n");
    output = program.Start({"Gorvi4", "KelvanorOEM", "ProfileCreator", "ProfileCopyright",
                            "VhPresetFileName", "BatchProfiling"},
                           &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    // The narrower prefix keeps the answers alone and drops the "asked", init and error lines.
    lines = LinesStartingWith(output, "host: ui 1018 ");
    const std::vector<std::string> gorvi4 = {
        "host: ui 1018 0 0 0 \"KelvanorOEM = true\"",
        "host: ui 1018 0 0 0 \"ProfileCreator = tULV\"",
        "host: ui 1018 0 0 0 \"ProfileCopyright = Kelvanor Gorvi Studio v4.2 build 19086 - (c) "
        "Kelvanor. All rights reserved.\"",
        "host: ui 1018 0 0 0 \"VhPresetFileName = Gorvi4Presets.txt\"",
        "host: ui 1018 0 0 0 \"BatchProfiling = 1\"",
    };
    EXPECT_EQ(lines, gorvi4) << output;
    EXPECT_EQ(Count(output, "host: ui 1002 "), 1u) << output;
    EXPECT_NE(output.find("reDizodaze.dll loaded"), std::string::npos) << output;
    EXPECT_EQ(VhReadTestFile(config / "Kelvanor" / "Gorvi4" / "Gorvi4Presets.txt"),
              "Gorvi = 1\r\n");
    // The data folder is named before the string tables are read.
    EXPECT_TRUE(fs::is_directory(home.Path() / "Documents" / "Kelvanor Gorvi"));
}
} // namespace
