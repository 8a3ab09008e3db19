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

std::string RunProgram(const std::vector<VhString>& arguments, int32_t* exitCode = nullptr)
{
    VhBuffer output;
    const int32_t code = VhSystem::RunProcess(arguments, VhFileSpec(), &output, 120, 0, nullptr);
    if (exitCode) *exitCode = code;
    return output.ToString().CStr();
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

std::string Demangle(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The dynamic symbols are the six entry points and the types plug-ins share, nothing else.
TEST(VhProfilerDLLTest, ExportsTheSixEntryPointsAndTheSharedTypesOnly)
{
    int32_t exitCode = -1;
    const std::string listing =
        RunProgram({VH_NM, "-D", "--defined-only", VH_PROFILER_DLL}, &exitCode);
    ASSERT_EQ(exitCode, 0) << listing;
    std::set<std::string> plain;
    std::set<std::string> shared;
    std::istringstream in(listing);
    std::string address, kind, name;
    while (in >> address >> kind >> name)
    {
        if (StartsWith(name, "_Z"))
            shared.insert(Demangle(name));
        else
            plain.insert(name);
    }
    const std::set<std::string> entryPoints = {"AppInit", "AppDeInit",      "SetUICommFunc",
                                               "CallUI",  "SetAppCommFunc", "CallApp"};
    EXPECT_EQ(plain, entryPoints);
    for (const std::string& symbol : shared)
    {
        SCOPED_TRACE(symbol);
        EXPECT_TRUE(StartsWith(symbol, "Vh") || StartsWith(symbol, "typeinfo for Vh") ||
                    StartsWith(symbol, "typeinfo name for Vh") ||
                    StartsWith(symbol, "vtable for Vh"));
    }
    // Errors thrown in the engine are caught by type in plug-ins.
    EXPECT_EQ(shared.count("typeinfo for VhError"), 1u);
}

// The host runs in a home folder of its own, so the files it leaves meet no other test.
class OwnHome
{
public:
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
    ~OwnHome()
    {
        for (const auto& [name, value] : m_Saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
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
    const OwnHome home(VhTestFolder());
    int32_t exitCode = -1;
    const std::string output = RunProgram({VH_TEST_HOST, VH_PROFILER_DLL}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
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
        "host: ui 1001 0 10009 9 \"Error=9 (Module not found: Missing\"",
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
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.Path()))
    {
        if (!entry.is_regular_file()) continue;
        log += VhReadTestFile(entry.path());
    }
    EXPECT_NE(log.find("CallApp(0): VhPluginReadWrite 0 0 0 \"Missing\tRead\tKey\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("CallUI(1): VhShowAlert 0 10009 9 \"Error=9 (Module not found: Missing, "),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("CallApp(0): 0 "), std::string::npos) << log;
}
} // namespace
