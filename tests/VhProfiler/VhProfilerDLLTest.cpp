#include "VhBuffer.h"
#include "VhFileSpec.h"
#include "VhSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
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
    const std::string listing = RunProgram({VH_NM, "-D", "--defined-only", VH_PROFILER_DLL}, &exitCode);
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

// A host in C that binds the exports by name, as the user interface does.
TEST(VhProfilerDLLTest, AHostInCStartsTalksToAndStopsTheEngine)
{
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
        "host: ui 1001 0 10005 5 \"Error=5 (x)\"",
        "host: to ui 9",
        "host: ui 1003 0 5 0 \"Sure?\"",
        "host: reply 0",
        "host: request 9",
        "host: second init 0",
        "host: deinit 0",
        "host: after deinit 1",
        "host: engine entry left no",
        "host: init again 0",
        "host: deinit again 0",
    };
    EXPECT_EQ(LinesStartingWith(output, "host: "), expected) << output;
}
} // namespace
