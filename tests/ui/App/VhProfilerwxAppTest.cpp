#include "VhProfilerwxApp.h"

#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLibrary.h"
#include "VhTestSupport.h"
#include "VhwxEngine.h"
#include "VhwxOptDeviceLinkDlg.h"
#include "VhwxPeltoSplashDlg.h"
#include "VhTestDisplay.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// How long a started program may take for a step; generous, as the sanitizer build of a GTK
// program starts slowly and the printer road computes a whole profile. Only a hang ever waits
// this long, and it still ends before the test runner's own limit of 300 s.
constexpr auto kPatience = std::chrono::seconds(240);

bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A copy of the program in the test's own folder, so that the engine it finds is the one the
// test puts beside it.
class ProgramFolder
{
public:
    ProgramFolder() : m_Folder(VhTestFolder()) { fs::copy_file(VH_PELTO3, Program()); }
    fs::path Program() const { return m_Folder / "Pelto3"; }
    const fs::path& Folder() const { return m_Folder; }
    void LinkEngine(const std::string& libraryFile, const std::string& target = VH_STUB_ENGINE)
    {
        std::ofstream(m_Folder / (libraryFile + ".link")) << target << "\n";
    }

private:
    fs::path m_Folder;
};

// The program running as a child process with its own environment and current folder.
class RunningProgram
{
public:
    RunningProgram(const fs::path& program, const fs::path& workFolder,
                   const std::vector<std::pair<std::string, std::string>>& environment)
    {
        const fs::path output = workFolder / "output.txt";
        m_Pid = fork();
        if (m_Pid == 0)
        {
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file >= 0)
            {
                dup2(file, 1);
                dup2(file, 2);
                close(file);
            }
            if (chdir(workFolder.c_str()) != 0) _exit(126);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RunningProgram()
    {
        if (m_Pid > 0 && !m_Done)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Exited()
    {
        if (m_Done) return true;
        if (waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid) m_Done = true;
        return m_Done;
    }
    // The wait status, once the program has ended.
    bool WaitForExit()
    {
        return WaitFor([this] { return Exited(); });
    }
    int Status() const { return m_Status; }

private:
    pid_t m_Pid = -1;
    bool m_Done = false;
    int m_Status = 0;
};

// One line of the stub engine's log: "<milliseconds> <event> <details>".
struct EngineEvent
{
    long long ms;
    std::string name;
    std::string details;
};

std::vector<EngineEvent> ReadEngineLog(const fs::path& path)
{
    std::vector<EngineEvent> events;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        EngineEvent event;
        fields >> event.ms >> event.name;
        std::getline(fields, event.details);
        if (!event.details.empty() && event.details[0] == ' ') event.details.erase(0, 1);
        events.push_back(event);
    }
    return events;
}

bool IsIdle(const EngineEvent& event)
{
    return event.name == "CallApp" && event.details == "0 0 0 0 \"\"";
}

size_t CountIdle(const fs::path& log)
{
    const std::vector<EngineEvent> events = ReadEngineLog(log);
    return size_t(std::count_if(events.begin(), events.end(), IsIdle));
}

// The index of the first event of that name; the count of events when there is none.
size_t IndexOf(const std::vector<EngineEvent>& events, const std::string& name)
{
    return size_t(std::find_if(events.begin(), events.end(),
                               [&](const EngineEvent& event) { return event.name == name; }) -
                  events.begin());
}

size_t CountNamed(const std::vector<EngineEvent>& events, const std::string& name)
{
    return size_t(std::count_if(events.begin(), events.end(),
                                [&](const EngineEvent& event) { return event.name == name; }));
}

class VhProfilerwxAppProcessTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Display.IsOpen()) << "run the test under xvfb-run"; }

    VhTestDisplay m_Display;
};

std::string Describe(int status)
{
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}
} // namespace

TEST_F(VhProfilerwxAppProcessTest, StartsWithTheEngineBesideItAndShutsDownWhenClosed)
{
    ProgramFolder folder;
    folder.LinkEngine("libVhProfilerDLL.so");
    const fs::path log = folder.Folder() / "engine.log";
    // A user whose locale writes a decimal comma.
    RunningProgram program(folder.Program(), folder.Folder(),
                           {{"VH_STUB_ENGINE_LOG", log.string()},
                            {"VH_STUB_ENGINE_QUITS", "1"},
                            {"LC_ALL", "de_DE.UTF-8"}});

    unsigned long main = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            main = m_Display.FindWindow("Pelto3");
            return (main != 0 && CountIdle(log) >= 8) || program.Exited();
        }))
        << "the program did not start";
    ASSERT_FALSE(program.Exited()) << Describe(program.Status());
    EXPECT_TRUE(m_Display.SaveScreenshot(fs::path(VH_TEST_BINARY_DIR) / "Pelto3-started.png"));
    m_Display.Close(main);
    ASSERT_TRUE(program.WaitForExit()) << "the program did not end when its window closed";
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status());

    const std::vector<EngineEvent> events = ReadEngineLog(log);
    const size_t init = IndexOf(events, "AppInit");
    const size_t first = IndexOf(events, "CallApp");
    ASSERT_LT(init, events.size());
    ASSERT_LT(first, events.size());
    EXPECT_EQ(events[init].details, "Pelto3");
    EXPECT_EQ(IndexOf(events, "SetUICommFunc"), 0u) << "the message function comes first";
    EXPECT_LT(init, first) << "nothing is sent before AppInit";
    EXPECT_EQ(events[first].details, "1011 0 0 0 \"\"") << "the first message asks for the splash";
    EXPECT_EQ(CountNamed(events, "AppInit"), 1u);
    EXPECT_EQ(CountNamed(events, "AppDeInit"), 1u);
    // Closing asks the engine to quit, once; the engine's answer ends the program.
    EXPECT_EQ(CountNamed(events, "SendQuit"), 1u);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const EngineEvent& event)
                            { return event.name == "CallApp" && event.details == "12 0 0 0 \"\""; }),
              1);
    // The stand-in update check announces itself: the automatic check of the start, with the
    // program's version of the build, as the about text shows it.
    EXPECT_NE(VhReadTestFile(folder.Folder() / "output.txt")
                  .find("Update check: Pelto3 1.0 19086 automatic"),
              std::string::npos)
        << VhReadTestFile(folder.Folder() / "output.txt");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].name, "AppDeInit");
    EXPECT_EQ(events.back().name, "Unloaded") << "the library is unloaded at the end";
    ASSERT_LT(IndexOf(events, "Number"), events.size());
    EXPECT_EQ(events[IndexOf(events, "Number")].details, "0.5")
        << "numbers are written in the C locale whatever the user's";

    // Four idle messages a second at most. A late tick may be followed by an early one, and a
    // busy machine only makes them later, so the mean over the run is what holds on any machine.
    std::vector<long long> times;
    for (const EngineEvent& event : events)
        if (IsIdle(event)) times.push_back(event.ms);
    ASSERT_GE(times.size(), 7u);
    const double meanGap = double(times.back() - times.front()) / double(times.size() - 1);
    EXPECT_GE(meanGap, 240.0) << "idle messages came faster than four a second";
}

TEST_F(VhProfilerwxAppProcessTest, TheEngineEndsTheProgramWithQuit)
{
    ProgramFolder folder;
    folder.LinkEngine("libVhProfilerDLL.so");
    const fs::path log = folder.Folder() / "engine.log";
    const fs::path quit = folder.Folder() / "quit-now";
    RunningProgram program(
        folder.Program(), folder.Folder(),
        {{"VH_STUB_ENGINE_LOG", log.string()}, {"VH_STUB_ENGINE_QUIT_FILE", quit.string()}});
    ASSERT_TRUE(WaitFor([&] { return CountIdle(log) >= 2 || program.Exited(); }));
    std::ofstream(quit) << "quit\n";
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status());
    const std::vector<EngineEvent> events = ReadEngineLog(log);
    EXPECT_EQ(CountNamed(events, "SendQuit"), 1u);
    EXPECT_EQ(CountNamed(events, "AppDeInit"), 1u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Unloaded");
}

TEST_F(VhProfilerwxAppProcessTest, WithoutTheEngineItTellsTheUserAndEndsNonZero)
{
    ProgramFolder folder;
    // A link in the current folder is not the program's folder and must not count.
    const fs::path elsewhere = folder.Folder() / "documents";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "libVhProfilerDLL.so.link") << VH_STUB_ENGINE << "\n";
    fs::copy_file(VH_STUB_ENGINE, elsewhere / "libVhProfilerDLL.so");
    const fs::path log = folder.Folder() / "engine.log";
    RunningProgram program(folder.Program(), elsewhere, {{"VH_STUB_ENGINE_LOG", log.string()}});

    unsigned long box = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            box = m_Display.FindWindow("Error");
            return box != 0 || program.Exited();
        }));
    ASSERT_NE(box, 0u) << "no error box; the program ended with " << Describe(program.Status());
    EXPECT_TRUE(m_Display.SaveScreenshot(fs::path(VH_TEST_BINARY_DIR) / "Pelto3-no-engine.png"));
    EXPECT_EQ(m_Display.FindWindow("Pelto3"), 0u) << "no main window without the engine";
    m_Display.Close(box);
    ASSERT_TRUE(program.WaitForExit());
    // The toolkit ends a start that failed with -1; the leak checker would end it with 23.
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 255)
        << Describe(program.Status()) << "\n"
        << VhReadTestFile(elsewhere / "output.txt");
    EXPECT_FALSE(fs::exists(log)) << "no engine was loaded";
}

TEST_F(VhProfilerwxAppProcessTest, TheLanguageTablesNameTheApplicationAndItsEdition)
{
    ProgramFolder folder;
    folder.LinkEngine("libGorvi4App.so");
    // Language files are looked for in the current folder first.
    const fs::path work = folder.Folder() / "work";
    fs::create_directories(work);
    std::ofstream(work / "Pelto3Strings-UTF8.txt")
        << "Application =\n{\n\teng = Gorvi4\n}\nAppNameFull =\n{\n\teng = Gorvi\n}\n"
        << "AppVersion =\n{\n\teng = 4.1\n}\n";
    const fs::path log = folder.Folder() / "engine.log";
    RunningProgram program(folder.Program(), work,
                           {{"VH_STUB_ENGINE_LOG", log.string()},
                            {"VH_STUB_ENGINE_QUITS", "1"},
                            {"VH_FORCE_LANGUAGE", "eng"}});
    unsigned long main = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            // The partner edition's main window names the product and its version.
            main = m_Display.FindWindow("Gorvi 4.1");
            return main != 0 || program.Exited();
        }));
    ASSERT_NE(main, 0u) << Describe(program.Status());
    m_Display.Close(main);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status());
    const std::vector<EngineEvent> events = ReadEngineLog(log);
    const size_t init = IndexOf(events, "AppInit");
    ASSERT_LT(init, events.size());
    EXPECT_EQ(events[init].details, "Gorvi4");
}

#ifdef VH_ENGINE
TEST_F(VhProfilerwxAppProcessTest, StartsTheRealEngineAndTheEngineLogShowsIt)
{
    ASSERT_EQ(fs::path(VH_ENGINE).parent_path(), fs::path(VH_PELTO3).parent_path())
        << "the engine is built beside the program";
    const fs::path home = VhTestFolder();
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(config / "Varnholt");
    fs::create_directories(data);
    fs::create_directories(home / "share");
    // Channels 0, 3, 4 and 5: the log also shows the messages in both directions.
    // The automatic update check at start never asks the user.
    std::ofstream(config / "Varnholt" / "Pelto3.prefs")
        << "DebugSettings = \r\n{\r\n\tSetDebugChannels = 57\r\n}\r\n"
        << "UpdateCheck = \r\n{\r\n\tUpdateIntervalEnabled = 0\r\n}\r\n";
    const fs::path log = data / "Varnholt" / "Pelto3Log.txt";
    auto logText = [&] { return VhReadTestFile(log); };
    // The engine's process-long objects stay behind in memory when the library is unloaded, where
    // the leak checker no longer finds the statics that point to them; the stand-in engine
    // tests keep leak checking for the program itself.
    RunningProgram program(VH_PELTO3, home,
                           {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                            {"HOME", home.string()},
                            {"XDG_CONFIG_HOME", config.string()},
                            {"XDG_DATA_HOME", data.string()},
                            // GTK tells its theme's image formats apart by the system's MIME data.
                            {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"}});

    // The splash model closes its window once its time is over, counted on the idle messages.
    unsigned long main = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            main = m_Display.FindWindow("Pelto3");
            return (main != 0 && logText().find("VhCloseWindow") != std::string::npos) ||
                   program.Exited();
        }))
        << logText();
    ASSERT_FALSE(program.Exited()) << Describe(program.Status()) << "\n" << logText();
    EXPECT_TRUE(m_Display.SaveScreenshot(fs::path(VH_TEST_BINARY_DIR) / "Pelto3-engine.png"));
    m_Display.Close(main);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n"
        << VhReadTestFile(home / "output.txt");

    const std::string text = logText();
    const size_t started = text.find("Pelto3, build 19086, ");
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_EQ(text.find("Pelto3, build 19086, ", started + 1), std::string::npos)
        << "the engine started once";
    const size_t splash = text.find("CallApp(0): VhShowSplash 0 0 0 \"\"", started);
    ASSERT_NE(splash, std::string::npos) << text;
    const size_t opened = text.find("CallUI(1): VhShowSplash 0 ", splash);
    ASSERT_NE(opened, std::string::npos) << text;
    EXPECT_NE(text.find("VhCloseWindow", opened), std::string::npos) << text;
}

TEST_F(VhProfilerwxAppProcessTest, TheMainWindowOpensOnItsStartPageAndReopensAtItsStoredSize)
{
    const fs::path home = VhTestFolder();
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(config / "Varnholt");
    fs::create_directories(data);
    fs::create_directories(home / "share");
    const fs::path prefs = config / "Varnholt" / "Pelto3.prefs";
    std::ofstream(prefs) << "DebugSettings = \r\n{\r\n\tSetDebugChannels = 57\r\n}\r\n"
                         << "PrefsViewOptions = \r\n{\r\n\tDoShowStartpage = 6\r\n}\r\n"
                         << "UpdateCheck = \r\n{\r\n\tUpdateIntervalEnabled = 0\r\n}\r\n";
    const fs::path log = data / "Varnholt" / "Pelto3Log.txt";
    auto logText = [&] { return VhReadTestFile(log); };
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", config.string()},
        {"XDG_DATA_HOME", data.string()},
        // GTK tells its theme's image formats apart by the system's MIME data.
        {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"}};
    // The start page's refresh request is the last message of the start; the splash closes on
    // idle messages, so by then the main window has been painted.
    const std::string refresh = "CallApp(0): 12196 ";

    int width = 0, height = 0;
    {
        RunningProgram program(VH_PELTO3, home, environment);
        unsigned long main = 0;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                main = m_Display.FindWindow("Pelto3");
                const std::string text = logText();
                return (main != 0 && text.find(refresh) != std::string::npos &&
                        text.find("VhCloseWindow") != std::string::npos) ||
                       program.Exited();
            }))
            << logText();
        ASSERT_FALSE(program.Exited()) << Describe(program.Status()) << "\n" << logText();
        const std::string text = logText();
        size_t at = 0;
        for (const char* command : {"5300", "12300", "4120", "12196"})
        {
            SCOPED_TRACE(command);
            // The page shown goes to the printer-profile model once the engine has one.
            at = text.find(std::string("CallApp(0): ") + command + " ", at);
            ASSERT_NE(at, std::string::npos) << text;
        }
        EXPECT_TRUE(m_Display.SaveScreenshot(fs::path(VH_TEST_BINARY_DIR) / "Pelto3-main.png"));

        // A user makes the window larger; the main window stores its geometry under its name.
        ASSERT_TRUE(m_Display.GetSize(main, width, height));
        width = std::min(width + 40, 1270);
        height = std::min(height + 30, 1010);
        m_Display.Resize(main, width, height);
        const std::string stored =
            " " + std::to_string(width) + " " + std::to_string(height) + "\"";
        ASSERT_TRUE(WaitFor(
            [&]
            {
                const std::string now = logText();
                const size_t key = now.rfind("GUI/Pelto3Dlg = ");
                return (key != std::string::npos && now.find(stored, key) != std::string::npos) ||
                       program.Exited();
            }))
            << logText();
        m_Display.Close(main);
        ASSERT_TRUE(program.WaitForExit());
        EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
            << Describe(program.Status()) << "\n"
            << VhReadTestFile(home / "output.txt");
    }
    // The preferences came along into the edition's own folder, where they are saved.
    const fs::path saved = config / "Varnholt" / "Pelto3" / "Pelto3.prefs";
    EXPECT_NE(VhReadTestFile(saved).find("Pelto3Dlg"), std::string::npos) << VhReadTestFile(saved);

    RunningProgram again(VH_PELTO3, home, environment);
    unsigned long main = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            main = m_Display.FindWindow("Pelto3");
            return main != 0 || again.Exited();
        }));
    ASSERT_NE(main, 0u) << Describe(again.Status());
    int reopenedWidth = 0, reopenedHeight = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return (m_Display.GetSize(main, reopenedWidth, reopenedHeight) &&
                    reopenedWidth == width && reopenedHeight == height) ||
                   again.Exited();
        }))
        << reopenedWidth << " x " << reopenedHeight << " instead of " << width << " x " << height;
    m_Display.Close(main);
    ASSERT_TRUE(again.WaitForExit());
    EXPECT_TRUE(WIFEXITED(again.Status()) && WEXITSTATUS(again.Status()) == 0)
        << Describe(again.Status());
}
namespace
{
// Its own suite, so that the long computation runs beside the other process tests.
class VhPelto3PrinterRoadTest : public VhProfilerwxAppProcessTest
{
};

// The number in the given blank-separated field after each occurrence of the prefix, in order;
// -1 where that field is no number.
std::vector<int> NumbersAfter(const std::string& text, const std::string& prefix, int field)
{
    std::vector<int> numbers;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
    {
        std::istringstream line(text.substr(at + prefix.size(), text.find('\n', at) - at));
        int number = -1;
        for (int i = 0; i <= field; ++i)
            if (!(line >> number)) number = -1;
        numbers.push_back(number);
    }
    return numbers;
}

// The log's lines of the engine's messages to the program with that command name.
std::vector<std::string> RoadMessagesToTheProgram(const std::string& log, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find("CallUI(") != std::string::npos &&
            line.find("): " + name + " ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The batch road of one saved profile: one job queued with the file's name, its row's progress
// (per mille, after the job's id) rising to 1000, and the status line counting it done and
// naming the file.
void ExpectOneQueuedJobDone(const std::string& log, const std::string& fileName)
{
    const std::vector<std::string> jobs = RoadMessagesToTheProgram(log, "VhABXBatchProfilerJob");
    ASSERT_EQ(jobs.size(), 1u) << log;
    EXPECT_EQ(NumbersAfter(jobs[0], "VhABXBatchProfilerJob ", 1), std::vector<int>{1}) << jobs[0];
    EXPECT_NE(jobs[0].find("\"" + fileName + "\""), std::string::npos) << jobs[0];
    std::string rows;
    for (const std::string& line : RoadMessagesToTheProgram(log, "VhABXBatchProfilerProgress"))
        rows += line + "\n";
    std::vector<int> progress;
    for (const int value : NumbersAfter(rows, "VhABXBatchProfilerProgress ", 2))
        if (value >= 0) progress.push_back(value);
    // How many reports fall inside the computation depends on the machine: they never fall and
    // the last is the whole.
    ASSERT_FALSE(progress.empty()) << rows;
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << rows;
    EXPECT_EQ(progress.back(), 1000) << rows;
    const std::vector<std::string> status =
        RoadMessagesToTheProgram(log, "VhABXBatchProfilerStatus");
    ASSERT_FALSE(status.empty()) << log;
    // The status line names the file the job wrote (the log shortens the path; the script reads
    // it in the banner).
    EXPECT_NE(status.back().find("\"< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} /"),
              std::string::npos)
        << status.back();
}
} // namespace

TEST_F(VhPelto3PrinterRoadTest, AScriptedUserComputesAPrinterProfileWithTheRealEngine)
{
    const fs::path home = VhTestFolder();
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(config / "Varnholt" / "Pelto3");
    fs::create_directories(data);
    fs::create_directories(home / "share");
    // Channels 0, 3, 4 and 5, so the log holds the messages in both directions; small tables.
    std::ofstream(config / "Varnholt" / "Pelto3.prefs")
        << "DebugSettings = \r\n{\r\n\tSetDebugChannels = 57\r\n}\r\n"
        << "ICCProfiler = \r\n{\r\n\tProfileSize = -1\r\n}\r\n"
        << "UpdateCheck = \r\n{\r\n\tUpdateIntervalEnabled = 0\r\n}\r\n";
    // The user's own configurations, in the edition's user presets file.
    std::ofstream(config / "Varnholt" / "Pelto3" / "Pelto3 Presets.txt")
        << "ProfilingPresets = \n{\n"
        << "\tpressLab = \n\t{\n\t\tName = PressLab\n\t\tSrcType = CMYK\n\t\tDstType = Lab\n"
        << "\t\tBlackGeneration = GCR\n\t\tInkTotal = 320\n\t}\n"
        << "\tpressXYZ = \n\t{\n\t\tName = PressXYZ\n\t\tSrcType = CMYK\n\t\tDstType = XYZ\n"
        << "\t\tBlackGeneration = MinK\n\t}\n"
        << "}\n";
    const fs::path script = home / "printer.txt";
    // The program's own string file lies beside it: page 9's button saves and says so, and after
    // the save the status line names the profile.
    VhWriteTestFile(script, "click 10514\n"
                            "expect-page 6\n"
                            "file /usr/share/color/icc/FOGRA29L.ti3\n"
                            "click 10261\n"
                            "hover 10276\n"
                            "screenshot Pelto3-printer-before.png\n"
                            "choose 10264 \"PressXYZ\"\n"
                            "click 10207\n"
                            "expect-page 9\n"
                            "expect-label 10207 Save\n"
                            "click 10207\n"
                            "wait-batch 1800\n"
                            "expect-status 1/1\n"
                            "expect-status /icc/FOGRA29L_PressXYZ.icc\n"
                            "screenshot Pelto3-printer-after.png\n");
    const fs::path log = data / "Varnholt" / "Pelto3Log.txt";
    RunningProgram program(VH_PELTO3, home,
                           {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                            {"HOME", home.string()},
                            {"XDG_CONFIG_HOME", config.string()},
                            {"XDG_DATA_HOME", data.string()},
                            {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"},
                            {"VH_PELTO3_SCRIPT", script.string()}});
    ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
    const std::string output = VhReadTestFile(home / "output.txt");
    const std::string text = VhReadTestFile(log);
    ASSERT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n"
        << output << "\n"
        << text;
    for (const char* picture : {"Pelto3-printer-before.png", "Pelto3-printer-after.png"})
    {
        SCOPED_TRACE(picture);
        ASSERT_TRUE(fs::exists(home / picture));
        EXPECT_GT(fs::file_size(home / picture), 1000u);
        fs::copy_file(home / picture, fs::path(VH_TEST_BINARY_DIR) / picture,
                      fs::copy_options::overwrite_existing);
    }

    // Save queued the profile with the batch profiler, whose status line the banner showed
    // (the script waited for "1/1"), without a line on standard error for each step; the window
    // computed nothing, so no progress of its own reached the banner.
    ExpectOneQueuedJobDone(text, "FOGRA29L_PressXYZ.icc");
    EXPECT_EQ(RoadMessagesToTheProgram(text, "VhICCProfilerProgress"), std::vector<std::string>{});
    EXPECT_EQ(output.find("Banner status"), std::string::npos) << output;

    // The profile is named after the chart and the configuration, and LittleCMS reads it.
    const fs::path profile = data / "icc" / "FOGRA29L_PressXYZ.icc";
    ASSERT_TRUE(fs::exists(profile)) << text;
    cmsHPROFILE opened = cmsOpenProfileFromFile(profile.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetColorSpace(opened), cmsSigCmykData);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigOutputClass);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(opened, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    // Paper and solid black of a FOGRA29 press: the paper light, the black dark.
    const double paper[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 100};
    cmsCIELab paperLab{}, blackLab{};
    cmsDoTransform(toLab, paper, &paperLab, 1);
    cmsDoTransform(toLab, black, &blackLab, 1);
    EXPECT_GT(paperLab.L, 85.0);
    EXPECT_LT(blackLab.L, 40.0);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(opened);
}

namespace
{
// Its own suite, so that the link computation runs beside the other process tests.
class VhPelto3DeviceLinkRoadTest : public VhProfilerwxAppProcessTest
{
};

// The files of the folder whose names start with the prefix.
std::vector<fs::path> LinkRoadFilesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
    return files;
}
} // namespace

TEST_F(VhPelto3DeviceLinkRoadTest, AScriptedUserSavesADeviceLinkWithTheRealEngine)
{
    const fs::path home = VhTestFolder();
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(config / "Varnholt" / "Pelto3");
    fs::create_directories(data / "icc");
    fs::create_directories(home / "share");
    // Two printing conditions installed for the user: colprof's FOGRA29 and TR003 profiles.
    const fs::path peers(VH_LUT_PROFILES_DIR);
    fs::copy_file(peers / "fogra29_v2.icc", data / "icc" / "FOGRA29L.icc");
    fs::copy_file(peers / "tr003_v2.icc", data / "icc" / "TR003.icc");
    // Channels 0, 3, 4 and 5, so the log holds the messages in both directions; the small link.
    std::ofstream(config / "Varnholt" / "Pelto3.prefs")
        << "DebugSettings = \r\n{\r\n\tSetDebugChannels = 57\r\n}\r\n"
        << "ICCDeviceLink = \r\n{\r\n\tProfileSize = -1\r\n}\r\n"
        << "UpdateCheck = \r\n{\r\n\tUpdateIntervalEnabled = 0\r\n}\r\n";
    const fs::path script = home / "link.txt";
    // The profiles by their file names; the settings button leads to page 2, whose Next walks
    // the settings' tabs before the save page, whose button saves; the status line then names
    // the link.
    VhWriteTestFile(script, "click 10517\n"
                            "expect-page 1\n"
                            "choose 10210 \"FOGRA29L.icc\"\n"
                            "choose 10213 \"TR003.icc\"\n"
                            "click 10217\n"
                            "expect-page 2\n"
                            "click 10207\n"
                            "click 10207\n"
                            "click 10207\n"
                            "expect-page 3\n"
                            "expect-label 10207 Save\n"
                            "click 10207\n"
                            "wait-batch 1800\n"
                            "expect-status 1/1\n"
                            "expect-status /icc/FOGRA29L_TR003_\n"
                            "expect-page 3\n"
                            "screenshot Pelto3-link-after.png\n");
    const fs::path log = data / "Varnholt" / "Pelto3Log.txt";
    RunningProgram program(VH_PELTO3, home,
                           {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                            {"HOME", home.string()},
                            {"XDG_CONFIG_HOME", config.string()},
                            {"XDG_DATA_HOME", data.string()},
                            {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"},
                            {"VH_PELTO3_SCRIPT", script.string()}});
    ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
    const std::string output = VhReadTestFile(home / "output.txt");
    const std::string text = VhReadTestFile(log);
    ASSERT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n"
        << output << "\n"
        << text;
    const fs::path picture = home / "Pelto3-link-after.png";
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::file_size(picture), 1000u);
    fs::copy_file(picture, fs::path(VH_TEST_BINARY_DIR) / picture.filename(),
                  fs::copy_options::overwrite_existing);

    // One link, named after the two profiles, in the user's profile folder, computed as the one
    // job of the batch profiler.
    const std::vector<fs::path> links = LinkRoadFilesStartingWith(data / "icc", "FOGRA29L_TR003_");
    ASSERT_EQ(links.size(), 1u) << text;
    const fs::path link = links[0];
    EXPECT_EQ(link.extension(), ".icc");
    ExpectOneQueuedJobDone(text, link.filename().string());

    // LittleCMS reads a CMYK to CMYK device link; paper stays paper and solid black stays dark.
    cmsHPROFILE opened = cmsOpenProfileFromFile(link.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigLinkClass);
    EXPECT_EQ(cmsGetColorSpace(opened), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(opened), cmsSigCmykData);
    cmsHTRANSFORM transform = cmsCreateTransform(opened, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    const double paper[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 100};
    double paperOut[4] = {}, blackOut[4] = {};
    cmsDoTransform(transform, paper, paperOut, 1);
    cmsDoTransform(transform, black, blackOut, 1);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_LT(paperOut[channel], 1.0) << "channel " << channel;
    EXPECT_GT(blackOut[3], 50.0);
    cmsDeleteTransform(transform);
    cmsCloseProfile(opened);
}

namespace
{
// Its own suite, so that its run of the program goes beside the other process tests.
class VhPelto3BlackGenerationRoadTest : public VhProfilerwxAppProcessTest
{
};

// The value of a key of a settings file's text; "<missing>" when it holds no such line.
std::string SettingsValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(key + " = ");
        if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
        std::string value = line.substr(at + key.size() + 3);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        return value;
    }
    return "<missing>";
}
} // namespace

// A user picks each black-generation method the printer settings show, by its text, and exports
// the settings: the engine stored the method the item names.
TEST_F(VhPelto3BlackGenerationRoadTest, EachShownMethodIsTheOneTheEngineStores)
{
    const fs::path home = VhTestFolder();
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";
    fs::create_directories(config / "Varnholt" / "Pelto3");
    fs::create_directories(data);
    fs::create_directories(home / "share");
    std::ofstream(config / "Varnholt" / "Pelto3.prefs")
        << "UpdateCheck = \r\n{\r\n\tUpdateIntervalEnabled = 0\r\n}\r\n";
    struct Method
    {
        const char* shown;
        const char* stored;
    };
    const Method methods[] = {{"Auto", "Auto"},
                              {"UCR", "UCRSmooth"},
                              // The amount slider at its start: the strongest replacement.
                              {"GCR", "-2.000000"},
                              {"MinK", "MinK"},
                              {"MaxK", "MaxK"}};
    // Next on the general tab shows the black-generation tab.
    std::string script = "click 10514\n"
                         "expect-page 6\n"
                         "file /usr/share/color/icc/FOGRA39L.ti3\n"
                         "click 10261\n"
                         "click 10265\n"
                         "expect-page 7\n"
                         "click 10207\n";
    for (const Method& method : methods)
    {
        const std::string exported = (home / (std::string(method.shown) + ".prcfg")).string();
        script += std::string("choose 10485 \"") + method.shown + "\"\n" + "file " + exported +
                  "\nclick 5052\nwait-file 120 " + exported + "\n";
    }
    const fs::path scriptFile = home / "methods.txt";
    VhWriteTestFile(scriptFile, script);
    RunningProgram program(VH_PELTO3, home,
                           {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                            {"HOME", home.string()},
                            {"XDG_CONFIG_HOME", config.string()},
                            {"XDG_DATA_HOME", data.string()},
                            {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"},
                            {"VH_PELTO3_SCRIPT", scriptFile.string()}});
    ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
    ASSERT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n"
        << VhReadTestFile(home / "output.txt");
    for (const Method& method : methods)
    {
        SCOPED_TRACE(method.shown);
        const std::string text = VhReadTestFile(home / (std::string(method.shown) + ".prcfg"));
        EXPECT_EQ(SettingsValue(text, "BlackGeneration"), method.stored) << text;
    }
}
#endif

namespace
{
class VhProfilerwxAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhProfilerwxApp; });
        m_App = dynamic_cast<VhProfilerwxApp*>(wxTheApp);
        ASSERT_NE(m_App, nullptr);
    }

    VhProfilerwxApp* m_App = nullptr;
};
} // namespace

TEST_F(VhProfilerwxAppTest, AMissingEngineIsReportedAndStartFails)
{
    VhwxDialogScript script;
    script.ThenReturn(wxID_OK);
    EXPECT_FALSE(m_App->BindEngine(VhFileSpec("/nonexistent/libVhProfilerDLL.so")));
    EXPECT_EQ(m_App->GetEngineLibrary(), nullptr);
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(script.GetShown()[0].message, "Application library not found - terminating program.");
    EXPECT_EQ(script.GetShown()[0].caption, "Error");
    EXPECT_TRUE(script.GetShown()[0].style & wxICON_ERROR);
}

TEST_F(VhProfilerwxAppTest, TheBoundEngineIsEndedOnceAndUnloadedAtExit)
{
    // The test's own reference keeps the stub loaded, so its counts can be read afterwards.
    std::unique_ptr<VhWinLibrary> kept(VhLoadLibrary(VhFileSpec(VH_STUB_ENGINE)));
    ASSERT_NE(kept, nullptr);
    VhStubEngine engine(kept.get());
    engine.Reset();
    ASSERT_TRUE(m_App->BindEngine(VhFileSpec(VH_STUB_ENGINE)));
    ASSERT_NE(m_App->GetEngineLibrary(), nullptr);
    engine.CallUI(1014, 0, 0, "Key", 0);
    ASSERT_EQ(engine.Received().size(), 1u) << "engine messages reach the application";
    EXPECT_EQ(engine.DeInitCount(), 0);

    m_App->OnExit();
    EXPECT_EQ(engine.DeInitCount(), 1);
    EXPECT_EQ(m_App->GetEngineLibrary(), nullptr);
    EXPECT_EQ(VhGetEngineEntries().appDeInit, nullptr);
    EXPECT_EQ(VhGetEngineEntries().callApp, nullptr);
}

TEST_F(VhProfilerwxAppTest, TheEnginesSplashMessageShowsTheSplashOutsideThePartnerEdition)
{
    VhStubEngine& engine = VhBoundStubEngine();
    SetUIEntry(UIMessageEntry);
    engine.CallUI(VhShowSplash, 0, 77, "0", 0);
    VhwxPeltoSplashDlg* splash = VhwxPeltoSplashDlg::GetCurrent();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetPartner(), 77);
    splash->Hide();
    engine.CallUI(VhShowSplash, 0, 78, "0", 0);
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), splash) << "one splash at a time";
    EXPECT_TRUE(splash->IsShown()) << "shown again";
    engine.CallUI(VhCloseWindow, 77, 0, "", 0);
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr);

    m_App->GetDataBase()->SetBool("KelvanorOEM", true);
    engine.CallUI(VhShowSplash, 0, 79, "0", 0);
    EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr) << "the partner edition shows none";
    m_App->GetDataBase()->SetBool("KelvanorOEM", false);
    wxTheApp->ProcessIdle();
}

TEST_F(VhProfilerwxAppProcessTest, AScriptNamedByTheEnvironmentDrivesTheProgramAndEndsIt)
{
    struct Row
    {
        const char* name;
        const char* script;
        int exitCode;
    };
    const Row rows[] = {
        {"the printer pages",
         "click 10514\nexpect-page 6\nfile /data/a.ti3\nclick 10261\n"
         "screenshot Pelto3-script.png\n",
         0},
        {"a step that fails", "click 10514\nexpect-page 9\nclick 10261\n", 1},
    };
    ProgramFolder folder;
    folder.LinkEngine("libVhProfilerDLL.so");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path log = folder.Folder() / (std::string(row.name) + ".log");
        const fs::path script = folder.Folder() / (std::string(row.name) + ".txt");
        VhWriteTestFile(script, row.script);
        RunningProgram program(
            folder.Program(), folder.Folder(),
            {{"VH_STUB_ENGINE_LOG", log.string()}, {"VH_PELTO3_SCRIPT", script.string()}});
        ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
        EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == row.exitCode)
            << Describe(program.Status());
        const std::vector<EngineEvent> events = ReadEngineLog(log);
        const auto sent = [&](const std::string& details)
        {
            return std::any_of(events.begin(), events.end(),
                               [&](const EngineEvent& event)
                               { return event.name == "CallApp" && event.details == details; });
        };
        // The task button asks for the printer model; the load reached it only when all went well.
        EXPECT_TRUE(sent("4120 0 0 0 \"\""));
        EXPECT_EQ(sent("4123 0 0 0 \"/data/a.ti3\""), row.exitCode == 0);
        EXPECT_EQ(CountNamed(events, "AppDeInit"), 1u);
        if (row.exitCode == 0)
        {
            const fs::path picture = folder.Folder() / "Pelto3-script.png";
            EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0u, 1000u);
            fs::copy_file(picture, fs::path(VH_TEST_BINARY_DIR) / "Pelto3-script.png",
                          fs::copy_options::overwrite_existing);
        }
    }
}

#ifdef VH_ENGINE
TEST_F(VhProfilerwxAppProcessTest, TheTaskPanelSlidesInWithItsBubbleOnlyInTheStandardEdition)
{
    struct Row
    {
        const char* name;
        const char* library;
        // The real engine keeps the preferences of its file; the stand-in does for the partner.
        const char* engine;
        const char* strings;
        const char* script;
    };
    const std::string bubbleTexts =
        "PrinterProfilingBgText1 =\n{\n\teng = Printer profiles\n}\n"
        "PrinterProfilingBgPos1 =\n{\n\teng = 320 190\n}\n"
        "PrinterProfilingBgText2 =\n{\n\teng = from your measurements\n}\n";
    const std::string popupsOff = "PrefsViewOptions = \r\n{\r\n\tDoShowPopups = 0\r\n}\r\n";
    const Row rows[] = {
        {"standard", "libVhProfilerDLL.so", VH_ENGINE, "",
         "slide-panel open\nhover 10514\nscreenshot Pelto3-slide-panel.png\nhover 10513\n"
         "click 10514\nslide-panel closed\nexpect-page 6\n"},
        {"popups off", "libVhProfilerDLL.so", VH_ENGINE, "", "slide-panel open\nhover 10514\n"},
        {"partner", "libGorvi4App.so", VH_STUB_ENGINE, "Application =\n{\n\teng = Gorvi4\n}\n",
         "slide-panel none\n"},
    };
    ProgramFolder folder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        folder.LinkEngine(row.library, row.engine);
        // The program's pictures and language texts in its current folder.
        const fs::path work = folder.Folder() / row.name / "work";
        fs::create_directories(work);
        for (const fs::directory_entry& picture :
             fs::directory_iterator(fs::path(VH_TEST_DATA_DIR) / "../../ui/Layouts/images"))
            fs::copy_file(picture.path(), work / picture.path().filename());
        VhWriteTestFile(work / "Pelto3Strings-UTF8.txt", row.strings + bubbleTexts);
        const fs::path home = folder.Folder() / row.name / "home";
        fs::create_directories(home / ".config" / "Varnholt");
        fs::create_directories(home / ".local" / "share");
        fs::create_directories(home / "share");
        if (std::string(row.name) == "popups off")
            VhWriteTestFile(home / ".config" / "Varnholt" / "Pelto3.prefs", popupsOff);
        const fs::path script = folder.Folder() / row.name / "script.txt";
        VhWriteTestFile(script, row.script);
        const fs::path log = folder.Folder() / row.name / "engine.log";
        RunningProgram program(folder.Program(), work,
                               {{"VH_STUB_ENGINE_LOG", log.string()},
                                {"VH_PELTO3_SCRIPT", script.string()},
                                {"VH_FORCE_LANGUAGE", "eng"},
                                {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                                {"HOME", home.string()},
                                {"XDG_CONFIG_HOME", (home / ".config").string()},
                                {"XDG_DATA_HOME", (home / ".local" / "share").string()},
                                {"XDG_DATA_DIRS", (home / "share").string() + ":/usr/share"}});
        ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
        const std::string output = VhReadTestFile(work / "output.txt");
        EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
            << Describe(program.Status()) << "\n" << output;
        if (std::string(row.name) == "standard")
        {
            // In by 25 a pause from the first step of 1, centred on the language table's point;
            // out again to 0 off the buttons, and then hidden.
            std::string fadeIn;
            for (int alpha = 1; alpha <= 251; alpha += 25)
                fadeIn += "bubble alpha " + std::to_string(alpha) + "\n";
            fadeIn += "bubble alpha 254\nbubble shown alpha 254 text \"Printer profiles\" at 320 190\n";
            EXPECT_NE(output.find(fadeIn), std::string::npos) << output;
            std::string fadeOut;
            for (int alpha = 253; alpha >= 3; alpha -= 25)
                fadeOut += "bubble alpha " + std::to_string(alpha) + "\n";
            fadeOut += "bubble alpha 0\nbubble hidden alpha 0";
            EXPECT_NE(output.find(fadeOut), std::string::npos) << output;
            const fs::path picture = work / "Pelto3-slide-panel.png";
            EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0u, 1000u);
            if (fs::exists(picture))
                fs::copy_file(picture, fs::path(VH_TEST_BINARY_DIR) / "Pelto3-slide-panel.png",
                              fs::copy_options::overwrite_existing);
        }
        if (std::string(row.name) == "popups off")
        {
            EXPECT_NE(output.find("bubble hidden alpha 0"), std::string::npos) << output;
            EXPECT_EQ(output.find("bubble alpha "), std::string::npos) << output;
        }
    }
}
#endif

#ifdef VH_ENGINE
// A new user starts the program from a folder of their own: the pictures come from beside the
// program, and the open task panel is on the screen where the user sees it, at the left edge of
// the frame's page area and centred on the home button, over the frame.
TEST_F(VhProfilerwxAppProcessTest, ANewUsersFirstRunShowsTheOpenTaskPanelOverTheFrame)
{
    const fs::path work = VhTestFolder() / "work";
    const fs::path home = VhTestFolder() / "home";
    fs::create_directories(work);
    fs::create_directories(home / ".config");
    fs::create_directories(home / ".local" / "share");
    const fs::path script = VhTestFolder() / "script.txt";
    VhWriteTestFile(script, "slide-panel open\nscreenshot Pelto3-first-run.png\n");
    RunningProgram program(VH_PELTO3, work,
                           {{"VH_PELTO3_SCRIPT", script.string()},
                            {"VH_FORCE_LANGUAGE", "eng"},
                            {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
                            {"HOME", home.string()},
                            {"XDG_CONFIG_HOME", (home / ".config").string()},
                            {"XDG_DATA_HOME", (home / ".local" / "share").string()}});
    ASSERT_TRUE(program.WaitForExit()) << "the script did not end the program";
    const std::string output = VhReadTestFile(work / "output.txt");
    ASSERT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n" << output;

    const size_t at = output.find("slide panel ");
    ASSERT_NE(at, std::string::npos) << output;
    char shown[16] = {};
    wxRect panel, button;
    wxPoint client;
    wxSize screen;
    ASSERT_EQ(std::sscanf(output.c_str() + at,
                          "slide panel %15s at %d %d %d %d, frame client at %d %d, home button at "
                          "%d %d %d %d, screen %d %d",
                          shown, &panel.x, &panel.y, &panel.width, &panel.height, &client.x,
                          &client.y, &button.x, &button.y, &button.width, &button.height,
                          &screen.x, &screen.y),
              13)
        << output;
    EXPECT_STREQ(shown, "shown");
    EXPECT_GT(panel.width, 0);
    EXPECT_GT(panel.height, 0);
    EXPECT_TRUE(wxRect(screen).Contains(panel)) << "the panel lies on the screen";
    EXPECT_EQ(panel.x, client.x) << "at the left edge of the frame";
    EXPECT_GT(button.height, 0);
    EXPECT_LE(std::abs(panel.y + panel.height / 2 - (button.y + button.height / 2)), 1)
        << "centred on the home button";

    // What the screen shows there: the panel's first header strip, dark on the right where the
    // frame's page would be light.
    const size_t shot = output.find("screenshot of ");
    ASSERT_NE(shot, std::string::npos) << output;
    wxRect area;
    ASSERT_EQ(std::sscanf(output.c_str() + shot, "screenshot of %d %d %d %d", &area.x, &area.y,
                          &area.width, &area.height),
              4);
    const fs::path picture = work / "Pelto3-first-run.png";
    if (fs::exists(picture))
        fs::copy_file(picture, fs::path(VH_TEST_BINARY_DIR) / "Pelto3-first-run.png",
                      fs::copy_options::overwrite_existing);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage image(picture.string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetSize(), area.GetSize());
    const wxPoint strip(panel.x + panel.width - 10 - area.x, panel.y + 17 - area.y);
    ASSERT_TRUE(wxRect(image.GetSize()).Contains(strip));
    const int brightness = image.GetRed(strip.x, strip.y) + image.GetGreen(strip.x, strip.y) +
                           image.GetBlue(strip.x, strip.y);
    EXPECT_LT(brightness, 3 * 128) << "the header strip, not the frame behind the panel";
}
#endif

TEST_F(VhProfilerwxAppTest, EachOptimiserModelGetsADialogOfItsOwn)
{
    VhStubEngine& engine = VhBoundStubEngine();
    SetUIEntry(UIMessageEntry);
    const auto dialogs = []
    {
        std::vector<VhwxOptDeviceLinkDlg*> found;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<VhwxOptDeviceLinkDlg*>(window);
                dialog && !wxTheApp->IsScheduledForDestruction(dialog))
                found.push_back(dialog);
        return found;
    };
    engine.CallUI(4270, 0, 301, "", 0);
    engine.CallUI(4270, 0, 302, "", 0);
    engine.CallUI(4270, 303, 304, "", 0);
    const std::vector<VhwxOptDeviceLinkDlg*> opened = dialogs();
    ASSERT_EQ(opened.size(), 2u);
    for (VhwxOptDeviceLinkDlg* dialog : opened)
    {
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->GetParent(), nullptr);
        EXPECT_TRUE(dialog->GetPartner() == 301 || dialog->GetPartner() == 302);
        dialog->Destroy();
    }
    wxTheApp->ProcessIdle();
}

#ifdef VH_ENGINE
namespace
{
// Keeps the engine's last list of its live endpoints.
class EngineRegistryProbe : public VhCommObject
{
public:
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        if (message.GetCommand() == VhDiagnostic && message.GetValue1() == kRegistry)
            dump = message.GetText().CStr();
        return 0;
    }
    // The engine's live window models of a class.
    size_t Count(const std::string& className)
    {
        dump.clear();
        CallAppEntry(VhDiagnostic, 0, "", kRegistry, 0);
        size_t count = 0;
        for (size_t at = dump.find(className); at != std::string::npos;
             at = dump.find(className, at + 1))
            ++count;
        return count;
    }

private:
    static constexpr int32_t kRegistry = 8;
    std::string dump;
};
} // namespace

// The program has no window for the engine's profile tuner: every model the engine opens for it
// is closed again instead of living on unseen until the program ends.
TEST_F(VhProfilerwxAppTest, AProfileTunerModelThatNoWindowTakesIsClosed)
{
    VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
    // The test's own reference keeps the engine loaded for the rest of the process.
    static VhWinLibrary* const kept = LoadEngineLibrary(VH_ENGINE);
    ASSERT_NE(kept, nullptr);
    VhWinLibrary* library = LoadEngineLibrary(VH_ENGINE);
    ASSERT_NE(library, nullptr);
    SetUIEntry(UIMessageEntry);
    CallAppInit("Pelto3");
    auto* probe = new EngineRegistryProbe;
    CallAppEntry(4200, 0, "", 0, 0);
    CallAppEntry(4200, 0, "", 0, 0);
    VhwxSettle();
    EXPECT_EQ(probe->Count("VhAppICCTunerWindow"), 0u);
    probe->Release();
    CallAppDeInit();
    SetUIEntry(nullptr);
    ReleaseEngineLibrary(library);
    VhCommSetSendFunctions(nullptr, nullptr);
}
#endif
