// The engine from AppInit("Pelto3") to AppDeInit, loaded by path and driven through its exports
// as the user-interface program drives it, in this test's temporary home.
#include "VhBuffer.h"
#include "VhFileSpec.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The exports' types, as a host declares them.
using VhMessageFunc = int32_t (*)(int32_t command, int32_t value2, const char* text, int32_t value1,
                                  int32_t target);
using VhAppInitFunc = int32_t (*)(const char* applicationName);
using VhAppDeInitFunc = int32_t (*)();
using VhSetCommFuncFunc = VhMessageFunc (*)(VhMessageFunc function);

struct Message
{
    int32_t command;
    int32_t target;
    int32_t value1;
    int32_t value2;
    std::string text;
};

std::vector<Message> g_Received;
// What the host answers to the file dialogs (1008 open, 1007 save); empty: the dialog is closed.
std::map<int32_t, std::string> g_ChosenFiles;
VhMessageFunc g_CallApp = nullptr;

int32_t ReceiveUI(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target)
{
    g_Received.push_back({command, target, value1, value2, text ? text : ""});
    if ((command == 1008 || command == 1007) && g_CallApp)
    {
        const std::string chosen = g_ChosenFiles[command];
        g_CallApp(1006, 0, chosen.c_str(), chosen.empty() ? 0 : 1, value1);
    }
    return 0;
}

std::vector<Message> Received(int32_t command)
{
    std::vector<Message> out;
    for (const Message& message : g_Received)
        if (message.command == command) out.push_back(message);
    return out;
}

// The six exports, bound by name from the library file.
struct Engine
{
    Engine()
    {
        library = dlopen(VH_PROFILER_DLL, RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        appInit = reinterpret_cast<VhAppInitFunc>(dlsym(library, "AppInit"));
        appDeInit = reinterpret_cast<VhAppDeInitFunc>(dlsym(library, "AppDeInit"));
        setUICommFunc = reinterpret_cast<VhSetCommFuncFunc>(dlsym(library, "SetUICommFunc"));
        callApp = reinterpret_cast<VhMessageFunc>(dlsym(library, "CallApp"));
    }
    bool Bound() const { return library && appInit && appDeInit && setUICommFunc && callApp; }
    int32_t Call(int32_t command, int32_t value1, const std::string& text, int32_t target = 0)
    {
        return callApp(command, 0, text.c_str(), value1, target);
    }

    // Kept loaded to the end of the process, as the program does.
    void* library = nullptr;
    VhAppInitFunc appInit = nullptr;
    VhAppDeInitFunc appDeInit = nullptr;
    VhSetCommFuncFunc setUICommFunc = nullptr;
    VhMessageFunc callApp = nullptr;
};

const std::string Separator(43, '-');

int32_t ProfilerRunProgram(const std::vector<VhString>& arguments, std::string& output)
{
    VhBuffer buffer;
    const int32_t code = VhSystem::RunProcess(arguments, VhFileSpec(), &buffer, 60, 0, nullptr);
    output = buffer.ToString().CStr();
    return code;
}
} // namespace

TEST(VhProfilerTest, Pelto3FromInitToDeInit)
{
    const fs::path home = VhTestHome();
    const fs::path shared = home / "share";
    fs::create_directories(shared);
    setenv("XDG_DATA_DIRS", shared.c_str(), 1);
    const fs::path config = home / ".config";
    const fs::path data = home / ".local" / "share";

    // Files of an earlier run: preferences in the old place, a log beyond the limit.
    VhWriteTestFile(config / "Pelto3.prefs",
                    "Units = mm\r\nDebugSettings = \r\n{\r\n\tSetDebugChannels = 25\r\n}\r\n");
    std::string oldLog;
    for (int i = 0; oldLog.size() <= 10000000; ++i)
        oldLog += Separator + "\nrun " + std::to_string(i) + "\n" + std::string(4000, 'x') + "\n";
    const fs::path log = data / "Varnholt" / "Pelto3Log.txt";
    VhWriteTestFile(log, oldLog);

    Engine engine;
    ASSERT_TRUE(engine.Bound()) << dlerror();
    engine.setUICommFunc(&ReceiveUI);
    ASSERT_EQ(engine.appInit("Pelto3"), 0);

    // Folders: the preferences moved under the maker's folder, the log shortened at start.
    EXPECT_TRUE(fs::exists(config / "Varnholt" / "Pelto3.prefs"));
    EXPECT_TRUE(fs::exists(config / "Varnholt" / "Pelto3" / "Pelto3.prefs"));
    const std::string shortened = VhReadTestFile(log);
    EXPECT_LT(shortened.size(), 5100000u);
    const size_t continued = shortened.find("LOG CONTINUED");
    ASSERT_NE(continued, std::string::npos);
    EXPECT_EQ(shortened.rfind(Separator + "\nrun ", 0), 0u);
    EXPECT_EQ(shortened.compare(continued + 13, Separator.size() + 1, Separator + "\n"), 0);
    EXPECT_NE(shortened.find("Pelto3, build 19086, ", continued), std::string::npos);

    // Key = value requests, answered inside the call.
    g_Received.clear();
    EXPECT_EQ(engine.Call(1013, 0, "Units"), 0);
    EXPECT_EQ(engine.Call(1013, 1, "Paper = A4"), 0);
    EXPECT_EQ(engine.Call(1016, 0, "ApplicationName"), 0);
    EXPECT_EQ(engine.Call(1018, 0, "ApplicationName"), 0);
    ASSERT_EQ(g_Received.size(), 3u);
    EXPECT_EQ(g_Received[0].text, "Units = mm");
    EXPECT_EQ(g_Received[1].text, "ApplicationName = Pelto3");
    EXPECT_EQ(g_Received[2].text, "ApplicationName = Pelto3");

    // The debug settings of the preferences (channels 0, 3 and 4) log the requests to the log.
    const std::string logged = VhReadTestFile(log);
    EXPECT_NE(logged.find("CallApp(0): VhPrefsValue 0 0 0 \"Units\""), std::string::npos);

    // Support data as gzip.
    const fs::path support = home / "Pelto3Support.gz";
    EXPECT_EQ(engine.Call(34, 0, support.string()), 0);
    std::string output;
    EXPECT_EQ(ProfilerRunProgram({"gzip", "-t", support.c_str()}, output), 0) << output;

    // The profile tuner, the device-link optimiser and the gray-profile conversion are
    // available, the profile manager is not asked about. Every window family is built, so a
    // number no family owns is no window request: passed over without an alert.
    g_Received.clear();
    for (const int32_t asked : {4200, 4270, 12401, 5300})
        EXPECT_EQ(engine.Call(3, asked, ""), 0);
    ASSERT_EQ(g_Received.size(), 3u);
    const int32_t available[] = {4200, 4270, 12401};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_Received[i].command, 3);
        EXPECT_EQ(g_Received[i].value1, available[i]);
        EXPECT_EQ(g_Received[i].text, "1");
    }
    EXPECT_EQ(engine.Call(77777, 0, ""), 0);
    EXPECT_TRUE(Received(1001).empty());

    // The gray conversion: the chosen printer profile is written as a gray profile named after
    // its file; a dialog without an answer ends it without a file.
    g_CallApp = engine.callApp;
    const fs::path grayFile = home / "Press Gray.icc";
    struct GrayRow
    {
        const char* name;
        std::string input;
        std::string output;
        bool written;
    };
    const GrayRow grayRows[] = {
        {"no profile chosen", "", grayFile.string(), false},
        {"no output chosen", VH_FOGRA29_PROFILE, "", false},
        {"both chosen", VH_FOGRA29_PROFILE, grayFile.string(), true},
    };
    for (const GrayRow& row : grayRows)
    {
        SCOPED_TRACE(row.name);
        g_ChosenFiles = {{1008, row.input}, {1007, row.output}};
        g_Received.clear();
        EXPECT_EQ(engine.Call(12401, 0, ""), 0);
        EXPECT_TRUE(Received(1001).empty());
        EXPECT_EQ(Received(1008).size(), 1u);
        EXPECT_EQ(Received(1007).size(), row.input.empty() ? 0u : 1u);
        EXPECT_EQ(fs::exists(grayFile), row.written);
    }
    g_CallApp = nullptr;
    cmsHPROFILE gray = cmsOpenProfileFromFile(grayFile.c_str(), "r");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(cmsGetColorSpace(gray), cmsSigGrayData);
    char description[256] = {};
    cmsGetProfileInfoASCII(gray, cmsInfoDescription, "en", "US", description, sizeof description);
    EXPECT_STREQ(description, "Press Gray.icc");
    cmsCloseProfile(gray);

    // Decrypt ICC-Profile: the settings of the profile's private tag are shown; a profile
    // without them, and a file that is no profile, are answered why.
    const fs::path withSettings = home / "Settings.icc";
    {
        cmsHPROFILE copy = cmsOpenProfileFromFile("/usr/share/color/icc/colord/sRGB.icc", "r");
        ASSERT_NE(copy, nullptr);
        const std::string text = "ProfileType = Printer\r\nInkTotal = 320\r\n";
        std::string tag = std::string("text") + std::string(4, '\0') + text + '\0';
        ASSERT_TRUE(cmsWriteRawTag(copy, cmsTagSignature(0x496e666f), tag.data(),
                                   cmsUInt32Number(tag.size())));
        ASSERT_TRUE(cmsSaveProfileToFile(copy, withSettings.c_str()));
        cmsCloseProfile(copy);
    }
    struct DecryptRow
    {
        const char* name;
        std::string path;
        int32_t command;
        std::string shown;
    };
    const DecryptRow decryptRows[] = {
        {"a measurement file", "/usr/share/color/icc/FOGRA39L.ti3", 1001,
         "\"FOGRA39L.ti3\" cannot be read as an ICC profile: "},
        {"a profile without settings", "/usr/share/color/icc/colord/sRGB.icc", 1000,
         "\"sRGB.icc\" carries no settings of this program to decrypt."},
        {"a profile with settings", withSettings.string(), 1000,
         "Settings.icc:\nProfileType = Printer"},
    };
    for (const DecryptRow& row : decryptRows)
    {
        SCOPED_TRACE(row.name);
        g_Received.clear();
        EXPECT_EQ(engine.Call(12400, 0, row.path) != 0, row.command == 1001);
        const std::vector<Message> shown = Received(row.command);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind(row.shown, 0), 0u) << shown[0].text;
    }

    // A splash, then "VhQuit" marked for the idle message: the idle closes every window model
    // and then tells the user interface to quit.
    g_Received.clear();
    EXPECT_EQ(engine.Call(1011, 0, ""), 0);
    ASSERT_EQ(Received(1011).size(), 1u);
    const int32_t splash = Received(1011)[0].value1;
    EXPECT_GT(splash, 0);
    EXPECT_EQ(engine.Call(12, 1, ""), 0);
    EXPECT_TRUE(Received(12).empty());
    EXPECT_EQ(engine.Call(0, 0, ""), 0);
    ASSERT_EQ(g_Received.size(), 3u);
    EXPECT_EQ(g_Received[1].command, 1101);
    EXPECT_EQ(g_Received[1].target, splash);
    EXPECT_EQ(g_Received[2].command, 12);
    EXPECT_EQ(engine.Call(0, 0, ""), 0);
    EXPECT_EQ(g_Received.size(), 3u);

    EXPECT_EQ(engine.appDeInit(), 0);
    EXPECT_EQ(engine.Call(0, 0, ""), 1);
    EXPECT_NE(VhReadTestFile(config / "Varnholt" / "Pelto3" / "Pelto3.prefs").find("Paper = A4"),
              std::string::npos);
    engine.setUICommFunc(nullptr);
}
