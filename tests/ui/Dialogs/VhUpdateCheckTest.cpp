/*
 * Runs the update check from preferences to result dialog against a small Python web server on the
 * loopback interface, which is started once for the suite. A test publishes version files in the
 * server's folder, points the VersionInfoURL preference at them, runs a check and then takes the
 * request log to see what was really fetched. Fetch settings and clock are static in the dialog
 * class, so the fixture puts them back after each test. The order of the tests matters at the end,
 * where the server is asked for an address it never answers.
 */
#include "VhUpdateCheck.h"

#include "VhCommBoundary.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxEngine.h"
#include "VhwxPrefs.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. It is handed to the spawn call, so the server
// inherits the environment of the test.
extern char** environ;

namespace fs = std::filesystem;

namespace
{
// The loopback web server of the tests, with a certificate it made for itself.
class LoopbackServer
{
public:
    // Returns only when the server has told its two port numbers, so a test can connect at once.
    // Failures are recorded without stopping, because a constructor cannot use the fatal
    // assertions; a port that was not read stays 0.
    explicit LoopbackServer(const fs::path& folder) : m_Folder(folder)
    {
        fs::create_directories(folder);
        const VhCommandResult made = VhRunCommand(
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                VhQuoted(folder / "key.pem") + " -out " + VhQuoted(folder / "cert.pem"),
            true);
        EXPECT_EQ(made.status, 0) << made.output;
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child reads input[0] as its standard input and writes output[1] as its standard
        // output. It also has to lose the parent's ends: while it held input[1] itself, it would
        // never see the end of its input when the parent closes that pipe.
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        const std::string script = VH_LOOPBACK_SERVER;
        // Named strings, because argv below holds pointers into them and they must live until the
        // spawn call returns.
        const std::string root = folder.string(), cert = (folder / "cert.pem").string(),
                          key = (folder / "key.pem").string();
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(root.c_str()), const_cast<char*>(cert.c_str()),
                        const_cast<char*>(key.c_str()), nullptr};
        // Searches PATH for python3 and returns an error number instead of setting errno.
        const int spawned = posix_spawnp(&m_Pid, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends. With output[1] still open here, the read below
        // would wait for ever if the child ended without printing its ports; closed, it gives end
        // of file and the failure is reported.
        close(input[0]);
        close(output[1]);
        // Held open as long as the server is to run; its closing is the signal to end.
        m_Input = input[1];
        // The process number is unspecified after a failed spawn, and -1 keeps the destructor from
        // waiting for it.
        if (spawned != 0) m_Pid = -1;
        // The server answers its ports once it listens; the read waits for that line.
        FILE* line = fdopen(output[0], "r");
        if (!line || fscanf(line, "%d %d", &m_HttpPort, &m_HttpsPort) != 2)
            ADD_FAILURE() << "the loopback server did not start";
        // Closes output[0] as well, so the server has no reader for anything it prints after the
        // line with the ports.
        if (line) fclose(line);
    }
    ~LoopbackServer()
    {
        // The order matters: the server ends when its input ends, so waiting before closing would
        // never return. The folder goes last, when no server is left that could write its log into
        // it.
        if (m_Input >= 0) close(m_Input);
        if (m_Pid > 0) waitpid(m_Pid, nullptr, 0);
        fs::remove_all(m_Folder);
    }

    std::string Http(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_HttpPort) + path;
    }
    std::string Https(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_HttpsPort) + path;
    }
    const fs::path& Folder() const { return m_Folder; }
    // The paths asked for since the last call.
    std::vector<std::string> TakeRequests()
    {
        // Cuts the log at its line ends, so "/a\n/b\n" gives "/a" and "/b"; text after the last
        // line end would be left out. Removing the log is what makes the next call begin afresh.
        std::vector<std::string> requests;
        const std::string log = VhReadTestFile(m_Folder / "requests.log");
        size_t start = 0;
        for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
            requests.push_back(log.substr(start, end - start));
        fs::remove(m_Folder / "requests.log");
        return requests;
    }

private:
    fs::path m_Folder;
    // -1 while there is no child to wait for.
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_HttpPort = 0;
    int m_HttpsPort = 0;
};

// A port on the loopback interface where nobody listens.
int RefusingPort()
{
    // The address is zeroed, so its port is 0 and bind lets the system pick a free one, which
    // getsockname then reads back. The socket never listens and is closed, so a connection to that
    // port is refused at once instead of running into a timeout.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// A version file in the format of the language files.
std::string VersionFile(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // An entry "Build" with value "1" becomes the key, an equals sign and a braced block holding
    // eng = "1". Values are not escaped, which is why the tests write HTML attributes with single
    // quotes.
    std::string text;
    for (const auto& [key, value] : entries)
        text += key + " =\n{\n\teng = \"" + value + "\"\n}\n";
    return text;
}

std::string UpdateCheckUtf8(const wxString& text)
{
    // The UTF-8 buffer is a temporary. The returned string copies it before it goes, but the bare
    // pointer must not be kept.
    return text.utf8_str().data();
}

std::string UpdateCheckUtf8(const VhString& text)
{
    return text.CStr();
}

class VhUpdateCheckTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // libcurl takes proxies from these variables, and a proxy would stand between the check
        // and the loopback server. They are cleared before the server starts, so it does not
        // inherit them either.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        // The process number in the folder's name keeps two test runs at the same time from
        // sharing one log and one set of files.
        s_Server = new LoopbackServer(fs::temp_directory_path() /
                                      ("vh-update-check-" + std::to_string(getpid())));
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // The engine is not reset here, so a test that looks at its messages has to note their
        // count first.
        m_Engine = &VhBoundStubEngine();
        VhCommSetSendFunctions(CallAppEntry, CallUIEntry);
        VhFetchSettings settings;
        settings.noProxy = true;
        VhwxUpdateCheckDialog::SetFetchSettings(settings);
        // A stored answer keeps the dialog from asking whether to check at program start. The test
        // of that question empties the value again.
        m_Prefs.SetInt("UpdateCheck/UpdateIntervalEnabled", 1);
        // Drops requests that an earlier test left in the log, so a test counts only its own.
        s_Server->TakeRequests();
    }
    void TearDown() override
    {
        // Both are static and would otherwise carry a test's fixed time or short timeout into the
        // next test.
        VhwxUpdateCheckDialog::SetClock({});
        VhwxUpdateCheckDialog::SetFetchSettings(VhFetchSettings());
    }

    void Publish(const std::string& path, const std::string& text)
    {
        // The path is relative to the server's folder and has no leading slash: "v/Pelto3.vdb" is
        // what a request for "/v/Pelto3.vdb" gets.
        VhWriteTestFile(s_Server->Folder() / path, text);
    }

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object; it is
    // valid only between the two.
    static LoopbackServer* s_Server;
    VhStubEngine* m_Engine = nullptr;
    VhwxPrefs m_Prefs;
};

LoopbackServer* VhUpdateCheckTest::s_Server = nullptr;
} // namespace

// Each row makes a new dialog and goes the whole way from the base address to the result, the
// title and the requests seen by the server.
TEST_F(VhUpdateCheckTest, ResultsOfChecksAgainstTheLoopbackServer)
{
    VhwxDialogScript noDialogs;
    struct Row
    {
        const char* name;
        std::string base;
        std::string published; // the file at <base path>Pelto3.vdb; none when empty
        const char* version;
        const char* build;
        std::string caFile;
        // 0 means that no check was due, 2 a newer version, 4 up to date, 8 that nothing could be
        // fetched, and 16 that the address or the file was unusable.
        int32_t result;
        const char* caption;
        // Empty when the check must fail or finish without the server seeing an HTTP request.
        std::vector<std::string> requests;
    };
    const std::string newer =
        VersionFile({{"Version", "3.1.2"}, {"Build", "19087"}, {"Release", "(spring)"}});
    const std::string same = VersionFile({{"Version", "3.1.2"}, {"Build", "19086"}});
    const std::string cert = (s_Server->Folder() / "cert.pem").string();
    const char* newerCaption = "Update available! New version: 3.1.2 19087 (spring)";
    // Version fields compare as numbers before the build counts: 3.1.9 is older than 3.1.10
    // because 9 is less than 10, although as text it would sort after it, and build 1 against 0
    // changes nothing. "3" equals 3.0.0, so build 19086 against 19085 decides. With an empty build
    // the number after the dash is used, as in "3.1.2-19086". An untrusted certificate ends the
    // connection before any request is sent, hence the empty list there.
    const Row rows[] = {
        {"a newer build", s_Server->Http("/v/"), newer, "3.1.2", "19086", "", 2, newerCaption,
         {"/v/Pelto3.vdb"}},
        {"the same build", s_Server->Http("/same/"), same, "3.1.2", "19086", "", 4, "Info",
         {"/same/Pelto3.vdb"}},
        {"fields compare as numbers", s_Server->Http("/numbers/"),
         VersionFile({{"Version", "3.1.9"}, {"Build", "1"}}), "3.1.10", "0", "", 4, "Info",
         {"/numbers/Pelto3.vdb"}},
        {"a version of one field is x.0.0", s_Server->Http("/short/"),
         VersionFile({{"Version", "3"}, {"Build", "19086"}}), "3.0.0", "19086", "", 4, "Info",
         {"/short/Pelto3.vdb"}},
        {"x.0.0 is newer than an earlier build", s_Server->Http("/short/"),
         VersionFile({{"Version", "3"}, {"Build", "19086"}}), "3.0.0", "19085", "", 2,
         "Update available! New version: 3 19086", {"/short/Pelto3.vdb"}},
        {"the build from the version text", s_Server->Http("/same/"), same, "3.1.2-19086", "",
         "", 4, "Info", {"/same/Pelto3.vdb"}},
        {"an earlier build from the version text", s_Server->Http("/v/"), newer, "3.1.2-19086",
         "", "", 2, newerCaption, {"/v/Pelto3.vdb"}},
        {"no version in the file", s_Server->Http("/noversion/"),
         VersionFile({{"Build", "19087"}}), "3.1.2", "19086", "", 16, "Warning",
         {"/noversion/Pelto3.vdb"}},
        {"a file that is no table", s_Server->Http("/html/"), "<html>Not <b>here</b></html>",
         "3.1.2", "19086", "", 16, "Warning", {"/html/Pelto3.vdb"}},
        {"a file over the limit", s_Server->Http("/large/"),
         same + "#" + std::string(256 * 1024, 'x') + "\n", "3.1.2", "19086", "", 16, "Warning",
         {"/large/Pelto3.vdb"}},
        {"no file", s_Server->Http("/missing/"), "", "3.1.2", "19086", "", 8, "Connection error",
         {"/missing/Pelto3.vdb"}},
        {"an empty answer", s_Server->Http("/empty/"), "", "3.1.2", "19086", "", 8,
         "Connection error", {"/empty/Pelto3.vdb"}},
        {"a redirection is not followed", s_Server->Http("/redirect/"), "", "3.1.2", "19086", "",
         8, "Connection error", {"/redirect/Pelto3.vdb"}},
        {"a refused connection", "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/v/",
         "", "3.1.2", "19086", "", 8, "Connection error", {}},
        {"a certificate nobody vouches for", s_Server->Https("/v/"), newer, "3.1.2", "19086", "",
         8, "Connection error", {}},
        {"the same certificate named as trusted", s_Server->Https("/same/"), same, "3.1.2",
         "19086", cert, 4, "Info", {"/same/Pelto3.vdb"}},
        {"a file address", "file://" + (s_Server->Folder() / "same").string() + "/", same,
         "3.1.2", "19086", "", 4, "Info", {}},
        {"another scheme", "ftp://127.0.0.1/v/", "", "3.1.2", "19086", "", 16, "Warning", {}},
        {"no base address", "", "", "3.1.2", "19086", "", 8, "Connection error", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (!row.published.empty())
        {
            const std::string path = row.base.substr(row.base.find("/", row.base.find("//") + 2));
            const std::string folder =
                row.base.rfind("file://", 0) == 0 ? "same/" : path.substr(1);
            Publish(folder + "Pelto3.vdb", row.published);
        }
        m_Prefs.SetValue("UpdateCheck/VersionInfoURL", row.base.c_str());
        m_Prefs.SetValue("UpdateCheck/CAFile", row.caFile.c_str());
        // A forced check runs whether it is due or not. The rows before it have already stored a
        // check time, so an unforced one would report 0.
        VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kForced);
        const VhString address = dialog.GetVersionInfoURL("Pelto3");
        // The file name is simply added to the base, which therefore has to end with a slash. An
        // empty base gives an empty address, and the check then reports 8.
        EXPECT_EQ(UpdateCheckUtf8(address), row.base.empty() ? "" : row.base + "Pelto3.vdb");
        EXPECT_EQ(dialog.CheckVersion(address, row.version, row.build), row.result);
        EXPECT_EQ(UpdateCheckUtf8(dialog.GetTitle()), row.caption);
        // Taking the requests also empties the log for the next row.
        EXPECT_EQ(s_Server->TakeRequests(), row.requests);
    }
}

TEST_F(VhUpdateCheckTest, PagesTellTheResultAndLoadNothing)
{
    VhwxDialogScript noDialogs;
    // The line break in Text has to come out as <br>, and the page closes the body that Header
    // opened. The picture's address points at this server, so a fetch of it would show in the log.
    Publish("page/Pelto3.vdb",
            VersionFile({{"Version", "9.0.0"},
                         {"Header", "<body bgcolor='#000000'>"},
                         {"Text", "One\nTwo <img src='" + s_Server->Http("/img/x.png") + "'>"},
                         {"Footer", "<p>end</p>"}}));
    m_Prefs.SetValue("UpdateCheck/VersionInfoURL", s_Server->Http("/page/").c_str());
    {
        VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kForced);
        ASSERT_EQ(dialog.CheckVersion(dialog.GetVersionInfoURL("Pelto3"), "3.1.2", "19086"), 2);
        EXPECT_EQ(UpdateCheckUtf8(dialog.GetPageSource()),
                  "<body bgcolor='#000000'>One<br>Two <img src='" + s_Server->Http("/img/x.png") +
                      "'><p>end</p></body>");
        // Painting gives the page every chance to load its picture before the log is read.
        VhwxShowAndPaint(&dialog);
        EXPECT_EQ(s_Server->TakeRequests(), std::vector<std::string>{"/page/Pelto3.vdb"})
            << "the picture is not fetched";
    }
    // The opening text has 25 characters and the z's follow. The detail is cut at 200 characters,
    // which leaves 175 z's. The cut is counted before escaping, since "&lt;" and "&gt;" do not
    // lessen that number.
    Publish("bad/Pelto3.vdb", "<script>alert(1)</script>" + std::string(300, 'z'));
    m_Prefs.SetValue("UpdateCheck/VersionInfoURL", s_Server->Http("/bad/").c_str());
    VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kForced);
    ASSERT_EQ(dialog.CheckVersion(dialog.GetVersionInfoURL("Pelto3"), "3.1.2", "19086"), 16);
    const std::string page = UpdateCheckUtf8(dialog.GetPageSource());
    // A search backwards from position 0 can match only at the start, so 0 means that the page
    // begins with this text. The markup of the answer must arrive escaped.
    EXPECT_EQ(page.rfind("<body bgcolor='#f2f2f2' text='#002b47'><p><center><b>An error "
                         "has occurred.<br>&lt;script&gt;alert(1)&lt;/script&gt;zzz",
                         0),
              0u)
        << page;
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find(std::string(175, 'z') + "</b></center></p></body>"), std::string::npos)
        << "the detail ends after 200 characters";
    EXPECT_EQ(page.find(std::string(176, 'z')), std::string::npos);
}

TEST_F(VhUpdateCheckTest, ChecksRunWhenDueAndStoreTheirTime)
{
    VhwxDialogScript noDialogs;
    Publish("v/Pelto3.vdb", VersionFile({{"Version", "3.1.2"}, {"Build", "19086"}}));
    m_Prefs.SetValue("UpdateCheck/VersionInfoURL", s_Server->Http("/v/").c_str());
    struct Row
    {
        const char* name;
        const char* enabled;
        const char* interval;
        const char* last;
        VhDateTime now;
        bool forced;
        int32_t result;
    };
    // The interval is in days, and a check is due once that many full days have passed. From
    // 2013-12-1 08:00 to 12-7 09:00 is 6 days and an hour, too early for 7; 12-8 08:00 is exactly
    // 7 days and runs. Without a stored time the count starts on 2013-01-01 at midnight, so
    // 23:59:59 that day is one second short. A last check in the future is not due either.
    const Row rows[] = {
        {"never checked", "1", "1", "", VhDateTime(2014, 3, 1, 0, 0, 5), false, 4},
        {"never checked, counted from 2013", "1", "1", "", VhDateTime(2013, 1, 1, 23, 59, 59),
         false, 0},
        {"23 hours after the last", "1", "1", "2013-1-1 23:00:00", VhDateTime(2013, 1, 2, 22),
         false, 0},
        {"24 hours after the last", "1", "1", "2013-1-1 23:00:00", VhDateTime(2013, 1, 2, 23),
         false, 4},
        {"23 hours before the last", "1", "1", "2013-1-2 23:00:00", VhDateTime(2013, 1, 2), false,
         0},
        {"6 of 7 days", "1", "7", "2013-12-1 08:00:00", VhDateTime(2013, 12, 7, 9), false, 0},
        {"7 of 7 days", "1", "7", "2013-12-1 08:00:00", VhDateTime(2013, 12, 8, 8), false, 4},
        {"switched off", "0", "1", "2013-1-1 00:00:00", VhDateTime(2014, 1, 1), false, 0},
        {"forced, not due", "1", "1", "2013-1-1 23:00:00", VhDateTime(2013, 1, 2, 1, 2, 3), true,
         4},
        {"a last check that is no date", "1", "1", "yesterday", VhDateTime(2013, 1, 2), false,
         16},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Prefs.SetValue("UpdateCheck/UpdateIntervalEnabled", row.enabled);
        m_Prefs.SetValue("UpdateCheck/UpdateInterval", row.interval);
        m_Prefs.SetValue("UpdateCheck/LastUpdateCheck", row.last);
        const VhDateTime now = row.now;
        // A fixed time makes the stored time exact enough to compare to the second.
        VhwxUpdateCheckDialog::SetClock([now] { return now; });
        // The count before the dialog exists, so the assertion below proves that this row sent
        // something and that the last message is not left over from the row before.
        const size_t sent = m_Engine->Received().size();
        {
            VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs,
                                         row.forced ? VhwxUpdateCheckDialog::kForced : 0);
            EXPECT_EQ(dialog.CheckVersion(dialog.GetVersionInfoURL("Pelto3"), "3.1.2", "19086"),
                      row.result);
        }
        // Read after the block above, when the dialog has been destroyed and has written the
        // preferences.
        const std::vector<VhStubMessage> received = m_Engine->Received();
        ASSERT_GT(received.size(), sent);
        EXPECT_EQ(received.back().command, 1012) << "the preferences are written at the end";
        // The row with an unreadable date counts as run too: it stores the current time, which
        // replaces the bad value, yet sends no request. A check that was not due leaves the stored
        // time as it was, or stores the 2013 start if there was none.
        const bool ran = row.result != 0;
        EXPECT_EQ(s_Server->TakeRequests().size(), ran && row.result != 16 ? 1u : 0u);
        const std::string stored =
            UpdateCheckUtf8(m_Prefs.GetValue("UpdateCheck/LastUpdateCheck", ""));
        if (ran)
        {
            EXPECT_EQ(stored, UpdateCheckUtf8(now.ToDateTimeString()));
            VhDateTime back;
            back.Parse(stored.c_str());
            EXPECT_TRUE(back == now);
        }
        else
            EXPECT_EQ(stored, *row.last ? row.last : "2013-01-01 00:00:00");
        // Running or skipping a check must not change the user's switch.
        EXPECT_EQ(UpdateCheckUtf8(m_Prefs.GetValue("UpdateCheck/UpdateIntervalEnabled", "")),
                  row.enabled);
    }
    // Month and day are written without a leading zero, the time with two digits.
    EXPECT_EQ(UpdateCheckUtf8(VhDateTime(2013, 1, 2, 3, 4, 5).ToDateTimeString()),
              "2013-1-2 03:04:05");
}

TEST_F(VhUpdateCheckTest, TheFirstCheckAsksOnceAndHidesTheSwitch)
{
    // The order counts: "no" comes last, and the part after the loop relies on that stored 0.
    for (const bool yes : {true, false})
    {
        SCOPED_TRACE(yes ? "yes" : "no");
        // An empty value stands for a user who has not been asked yet.
        m_Prefs.SetValue("UpdateCheck/UpdateIntervalEnabled", "");
        VhwxDialogScript script;
        // Has to be set before the dialog is made, because the constructor itself asks the
        // question.
        script.ThenReturn(yes ? wxID_YES : wxID_NO);
        VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kShowAutoCheck);
        ASSERT_EQ(script.GetShown().size(), 1u);
        EXPECT_EQ(UpdateCheckUtf8(script.GetShown()[0].caption), "Update checks at program start?");
        EXPECT_EQ(UpdateCheckUtf8(m_Prefs.GetValue("UpdateCheck/UpdateIntervalEnabled", "")),
                  yes ? "1" : "0")
            << "stored at once";
        EXPECT_EQ(dialog.GetAutomaticCheck(), yes);
        // The user has just answered, so neither the switch 10004 nor the interval 10003 is
        // offered in the same dialog.
        EXPECT_FALSE(dialog.FindWindow(10004)->IsShown());
        EXPECT_FALSE(dialog.FindWindow(10003)->IsShown());
    }
    VhwxDialogScript none;
    VhwxUpdateCheckDialog asked(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kShowAutoCheck);
    EXPECT_TRUE(asked.FindWindow(10004)->IsShown()) << "asked before: the switch shows";
    auto* check = dynamic_cast<wxCheckBox*>(asked.FindWindow(10004));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->GetValue());
    // The interval can be changed only while automatic checks are on, and the last answer was no.
    EXPECT_FALSE(asked.FindWindow(10003)->IsEnabled());
    // SetValue changes the box without sending an event, so the click is sent by hand below;
    // without it the dialog would not learn of the change.
    check->SetValue(true);
    wxCommandEvent clicked(wxEVT_CHECKBOX, 10004);
    clicked.SetEventObject(check);
    clicked.SetInt(1);
    check->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_TRUE(asked.FindWindow(10003)->IsEnabled());
    EXPECT_TRUE(asked.GetAutomaticCheck());
}

// An automatic check stays silent when it has nothing to tell; one that the user started reports
// in either case.
TEST_F(VhUpdateCheckTest, TheCheckShowsWhatItHasToReport)
{
    struct Row
    {
        const char* name;
        std::string base;
        bool manual;
        const char* shown; // the dialog's title; none when empty
        // Up to date is silent but still asks the server once, so a missing dialog alone does not
        // show that the check was skipped.
        size_t requests;
        const char* screenshot;
    };
    Publish("v/Pelto3.vdb", VersionFile({{"Version", "3.1.2"}, {"Build", "19087"}}));
    Publish("same/Pelto3.vdb", VersionFile({{"Version", "3.1.2"}, {"Build", "19086"}}));
    const Row rows[] = {
        {"automatic, newer", s_Server->Http("/v/"), false,
         "Update available! New version: 3.1.2 19087", 1, "update-newer.png"},
        {"automatic, up to date", s_Server->Http("/same/"), false, "", 1, nullptr},
        {"manual, up to date", s_Server->Http("/same/"), true, "Info", 1, "update-latest.png"},
        {"automatic, connection error", s_Server->Http("/missing/"), false, "Connection error",
         1, "update-connection-error.png"},
        {"automatic without a base", "", false, "", 0, nullptr},
        {"manual without a base", "", true, "Connection error", 0, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Prefs.SetValue("UpdateCheck/VersionInfoURL", row.base.c_str());
        // The clock is the real one here, and the row before may have stored the present time.
        // Without this an automatic check would not be due.
        m_Prefs.SetValue("UpdateCheck/LastUpdateCheck", "");
        VhwxDialogScript script;
        // A step is scripted only where a dialog is expected.
        if (*row.shown)
            script.Then(
                [&](wxDialog& dialog)
                {
                    if (row.screenshot)
                    {
                        dialog.Move(40, 40);
                        VhwxShowAndPaint(&dialog);
                        EXPECT_TRUE(VhTestDisplay().SaveScreenshot(
                            std::string(VH_TEST_BINARY_DIR "/") + row.screenshot));
                        // The dialog was shown only to be painted for the picture, so it is hidden
                        // again before the scripted answer is returned.
                        dialog.Hide();
                    }
                    return int(wxID_CANCEL);
                });
        VhRunUpdateCheck("Pelto3", "3.1.2", "19086", row.manual, nullptr);
        // Fatal, because the lines below read the first shown dialog, which must exist.
        ASSERT_EQ(script.GetShown().size(), *row.shown ? 1u : 0u);
        if (*row.shown)
        {
            EXPECT_EQ(UpdateCheckUtf8(script.GetShown()[0].caption), row.shown);
        }
        EXPECT_EQ(s_Server->TakeRequests().size(), row.requests);
    }
}

// The result has an OK button, and Esc closes it; the switch's and the interval's rows show as
// they are asked to, and the page fills the dialog above the button whatever its size.
TEST_F(VhUpdateCheckTest, TheResultDialogClosesWithOKOrEscAndFollowsItsRowsAndSize)
{
    VhwxDialogScript noDialogs;
    VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kShowAutoCheck);
    ASSERT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)), nullptr);
    dialog.Show();
    // The key event goes straight to the dialog's handler, so the test needs neither keyboard
    // focus nor a window manager.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(dialog.IsShown());

    struct RowsRow
    {
        const char* name;
        bool autoCheck;
        bool interval;
    };
    // The three rows use one dialog in turn, so showing a row must also work after it was hidden.
    for (const RowsRow& row : {RowsRow{"neither", false, false}, RowsRow{"the switch", true, false},
                               RowsRow{"both", true, true}})
    {
        SCOPED_TRACE(row.name);
        dialog.SetShowAutoCheck(row.autoCheck);
        dialog.SetShowInterval(row.interval);
        EXPECT_EQ(dialog.FindWindow(10004)->IsShown(), row.autoCheck);
        // The controls 10001 and 10003 make up the interval's row and have to appear and vanish
        // together.
        EXPECT_EQ(dialog.FindWindow(10001)->IsShown(), row.interval);
        EXPECT_EQ(dialog.FindWindow(10003)->IsShown(), row.interval);
    }

    dialog.SetSize(700, 560);
    // The window system may deliver the size event only later, so it is handed over here to have
    // the layout done before the measuring.
    wxSizeEvent resized(dialog.GetSize(), dialog.GetId());
    resized.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(resized);
    const wxWindow* panel = dialog.FindWindow("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSize().GetWidth(), dialog.GetClientSize().GetWidth());
    const wxWindow* ok = dialog.FindWindow(wxID_OK);
    // The panel's lower edge may not pass the button's upper edge.
    EXPECT_LE(panel->GetRect().GetBottom(), ok->GetRect().GetTop());
}

// The fetch's own texts: an address that is not one, and another scheme, are URL errors with
// libcurl's number.
TEST_F(VhUpdateCheckTest, UnusableAddressesAreURLErrors)
{
    struct URLErrorRow
    {
        const char* name;
        const char* address;
        const char* text;
    };
    // Both addresses are refused before anything is sent. They share one error code, so only the
    // text tells them apart.
    const URLErrorRow rows[] = {
        {"no address", "http://[127.0.0.1/v/Pelto3.vdb", "URL error! 22"},
        {"another scheme", "ftp://127.0.0.1/v/Pelto3.vdb", "URL error! 5"},
    };
    for (const URLErrorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhError error = VhErrorOf([&] { VhFetchURL(row.address, VhFetchSettings()); });
        EXPECT_EQ(error.GetCode(), VhGeneralErr);
        EXPECT_STREQ(error.GetText(), row.text);
    }
}

// Last of the suite: the server may note the request only after the client has given up.
TEST_F(VhUpdateCheckTest, ANeverAnsweringServerEndsInTheTimeout)
{
    VhwxDialogScript noDialogs;
    // These settings replace those from SetUp as a whole, so the proxy has to be switched off
    // again here.
    VhFetchSettings settings;
    settings.noProxy = true;
    settings.totalTimeoutMs = 500;
    VhwxUpdateCheckDialog::SetFetchSettings(settings);
    m_Prefs.SetValue("UpdateCheck/VersionInfoURL", s_Server->Http("/silent/").c_str());
    VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kForced);
    // A timeout gives the same result as a refused connection.
    EXPECT_EQ(dialog.CheckVersion(dialog.GetVersionInfoURL("Pelto3"), "3.1.2", "19086"), 8);
}

// After the timeout test, for the same reason: a search of a server that never answers, stopped
// while it runs. The stop ends the transfer at libcurl's next progress call; without it the join
// would wait for the transfer's own limit, here longer than the test may take.
constexpr long kStoppedSearchLimitMs = 3600 * 1000;

TEST_F(VhUpdateCheckTest, AStoppedSearchEndsAndIsJoined)
{
    VhFetchSettings settings;
    settings.noProxy = true;
    settings.totalTimeoutMs = kStoppedSearchLimitMs;
    VhObjectPtr<VhSearchVersionThread> thread(
        new VhSearchVersionThread(s_Server->Http("/silent/Pelto3.vdb").c_str(), settings), true);
    thread->Start();
    // Starting the thread shows its progress window at once, before any answer could come.
    EXPECT_TRUE(thread->GetProgressDialog()->IsShown());
    // The server has the request, so the transfer is under way.
    while (VhReadTestFile(s_Server->Folder() / "requests.log").find("/silent/") ==
           std::string::npos)
        std::this_thread::yield();
    // Only asks for the stop: the window goes away at once while the transfer may still be
    // running. The Stop below waits for the thread, so what follows reads its final state.
    thread->RequestStop();
    EXPECT_FALSE(thread->GetProgressDialog()->IsShown());
    thread->Stop();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_TRUE(thread->GetBody().IsEmpty());
    // A stop is noted as a failure text but not as an error, so the code stays 0 and no partial
    // answer is kept.
    EXPECT_EQ(UpdateCheckUtf8(thread->GetFailure()), "Stopped");
    EXPECT_EQ(thread->GetError().GetCode(), 0);
}

// Esc in the search's window stops the check under way, which then reports no connection; the
// search is gone when the check returns.
TEST_F(VhUpdateCheckTest, EscInTheSearchWindowStopsTheCheck)
{
    VhwxDialogScript noDialogs;
    VhFetchSettings settings;
    settings.noProxy = true;
    settings.totalTimeoutMs = kStoppedSearchLimitMs;
    VhwxUpdateCheckDialog::SetFetchSettings(settings);
    m_Prefs.SetValue("UpdateCheck/VersionInfoURL", s_Server->Http("/silent/").c_str());
    VhwxUpdateCheckDialog dialog(nullptr, &m_Prefs, VhwxUpdateCheckDialog::kForced);
    bool pressed = false;
    // CheckVersion does not return until the search has ended, so the key has to be queued
    // beforehand; it is played when the check lets events through. The lambda may use the locals
    // by reference because it runs before the check returns.
    wxTheApp->CallAfter(
        [&]
        {
            VhSearchVersionThread* search = dialog.GetSearchThread();
            // Without a search there is nothing to press Esc in; pressed then stays false and the
            // test fails on it.
            if (!search) return;
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            pressed = search->GetProgressDialog()->GetEventHandler()->ProcessEvent(escape);
        });
    EXPECT_EQ(dialog.CheckVersion(dialog.GetVersionInfoURL("Pelto3"), "3.1.2", "19086"),
              VhwxUpdateCheckDialog::kConnectionError);
    // Shows that the window took the key, so the result above comes from Esc and not from some
    // other connection failure.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialog.GetSearchThread(), nullptr);
}
