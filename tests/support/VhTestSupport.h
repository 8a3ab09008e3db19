#pragma once

#include "VhError.h"
#include "VhIntern.h"
#include "VhString.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <cstdlib>
#include <sched.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The temporary home folder of this test process; HOME and the XDG variables point into it.
const std::filesystem::path& VhTestHome();

// The running test's own folder below the test home: made on first use, empty when the test starts.
std::filesystem::path VhTestFolder();

// The VhError that f throws; one with code 0 when it throws none.
template <class F> VhError VhErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const VhError& error)
    {
        return error;
    }
    return VhError();
}

// The code of the VhError that f throws; 0 when it throws none.
template <class F> int32_t VhErrorCodeOf(F&& f)
{
    return VhErrorOf(f).GetCode();
}

// The text's bytes, embedded zeros included.
// True when the leak checker finds nothing lost so far (always true without it).
inline bool VhNothingLeakedSoFar()
{
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

inline std::string VhTestStr(const VhString& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// The permanent interned form of a name, as dictionary keys are looked up.
inline const char* VhTestKey(const char* text)
{
    return VhIntern(text, true);
}

// Whether part occurs in text.
inline bool VhTestContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The whole file; empty when it cannot be read.
std::string VhReadTestFile(const std::filesystem::path& path);
// Replaces the file with bytes, making the folders on its path first.
void VhWriteTestFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> VhFolderEntries(const std::filesystem::path& folder);

struct VhCommandResult
{
    // The exit status, -1 when the command did not end normally or could not start.
    int status = -1;
    std::string output;
};

// Runs a shell command line and collects its standard output (and standard error when asked).
VhCommandResult VhRunCommand(const std::string& command, bool withErrors = false);
// The path as one single-quoted shell word.
std::string VhQuoted(const std::filesystem::path& path);

// Pins the calling thread to one processor for its lifetime, so the engine sees one processor
// (VhProcessorCount reads the affinity mask); the mask is restored at the end.
class VhTestOneProcessor
{
public:
    VhTestOneProcessor()
    {
        sched_getaffinity(0, sizeof(m_All), &m_All);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    VhTestOneProcessor(const VhTestOneProcessor&) = delete;
    VhTestOneProcessor& operator=(const VhTestOneProcessor&) = delete;
    ~VhTestOneProcessor() { sched_setaffinity(0, sizeof(m_All), &m_All); }

private:
    cpu_set_t m_All;
};

// Sets an environment variable for one scope and restores it after.
class VhTestEnvScope
{
public:
    VhTestEnvScope(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = getenv(name)) m_Old = old, m_Had = true;
        setenv(name, value.c_str(), 1);
    }
    VhTestEnvScope(const VhTestEnvScope&) = delete;
    VhTestEnvScope& operator=(const VhTestEnvScope&) = delete;
    ~VhTestEnvScope()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};
