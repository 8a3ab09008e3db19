/*
 * Covers the text forms, parsing and arithmetic of VhDateTime, and the VhSystem services for file
 * times, the clock, sleeping, beeps, keys and the system's name. Tables hold inputs beside
 * expected results, and SCOPED_TRACE names the row that fails. CapturedLog and LocalZone change
 * state of the whole process while they live and restore it afterwards. The replaceable functions
 * are process-wide too: tests install lambdas that refer to local variables and must reset them
 * with nullptr before those variables go.
 */
#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Collects the lines written on the debug channels while it lives.
class CapturedLog
{
public:
    CapturedLog()
    {
        // The line comes with its length, so it is copied by count and not up to a terminator. The
        // channel number is put in front: "Beep\n" on channel 0 is stored as "0:Beep\n". The sink
        // holds this, so the object must not move while it is installed.
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                m_Lines.push_back(std::to_string(channel) + ":" +
                                  std::string(line, size_t(length)));
                return true;
            });
    }
    ~CapturedLog() { VhDebugSetLineSink(m_Previous); }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    VhDebugLineSink m_Previous;
    std::vector<std::string> m_Lines;
};

// Local time is read in the named zone while it lives, so dates of known instants are known.
class LocalZone
{
public:
    explicit LocalZone(const char* name = "UTC")
    {
        const char* zone = getenv("TZ");
        // An unset TZ and an empty one mean different things to the C library, so the flag records
        // which it was. The value is copied because setenv may invalidate the pointer from getenv.
        m_Had = zone != nullptr;
        if (zone) m_Zone = zone;
        setenv("TZ", name, 1);
        // localtime_r need not look at TZ again by itself, so tzset makes the new zone take effect
        // at once; the destructor needs it for the same reason.
        tzset();
    }
    ~LocalZone()
    {
        if (m_Had)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Zone;
};
} // namespace

TEST(VhDateTimeTest, TextForms)
{
    struct Row
    {
        const char* name;
        VhDateTime date;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        std::string (*form)(const VhDateTime&);
        const char* expected;
    };
    VhDateTime utc(2014, 3, 5, 12, 30, 0);
    utc.zoneDesignator = 'Z';
    VhDateTime plusOne(2014, 3, 5, 12, 30, 0);
    plusOne.zoneDesignator = '+';
    plusOne.zoneHours = 1;
    VhDateTime minus(2014, 3, 5, 12, 30, 0);
    // The sign is held only in zoneDesignator; hours and minutes stay positive, so '-', 5 and 30
    // print as -05:30.
    minus.zoneDesignator = '-';
    minus.zoneHours = 5;
    minus.zoneMinutes = 30;
    const VhDateTime plain(2014, 3, 5, 12, 30, 7);
    const VhDateTime early(987, 1, 2, 3, 4, 5);
    // The forms differ in padding: ToDateString fills the year to four digits and month and day to
    // two, while ToDateTimeString leaves month and day unpadded but writes second 7 as 07. A date
    // without a zone designator gets no zone in ISO form.
    const Row rows[] = {
        {"date string", plain,
         [](const VhDateTime& d) { return std::string(d.ToDateString().CStr()); }, "2014-03-05"},
        {"date string pads the year", early,
         [](const VhDateTime& d) { return std::string(d.ToDateString().CStr()); }, "0987-01-02"},
        {"date-time string", plain,
         [](const VhDateTime& d) { return std::string(d.ToDateTimeString().CStr()); },
         "2014-3-5 12:30:07"},
        {"ISO with Z", utc,
         [](const VhDateTime& d) { return std::string(d.ToISO8601("-", ":").CStr()); },
         "2014-03-05T12:30:00Z"},
        {"ISO with +01:00", plusOne,
         [](const VhDateTime& d) { return std::string(d.ToISO8601("-", ":").CStr()); },
         "2014-03-05T12:30:00+01:00"},
        {"ISO with -05:30", minus,
         [](const VhDateTime& d) { return std::string(d.ToISO8601("-", ":").CStr()); },
         "2014-03-05T12:30:00-05:30"},
        {"ISO without separators or zone", plain,
         [](const VhDateTime& d) { return std::string(d.ToISO8601("", "").CStr()); },
         "20140305T123007"},
        {"file string with seconds", VhDateTime(2014, 3, 5, 12, 30, 0),
         [](const VhDateTime& d) { return std::string(d.ToFileString(true).CStr()); },
         "20140305 12-30-00"},
        {"file string without seconds", plain,
         [](const VhDateTime& d) { return std::string(d.ToFileString(false).CStr()); },
         "20140305 12-30"},
        {"file string with separator", plain,
         [](const VhDateTime& d)
         { return std::string(d.ToFileStringWithSeparator("_", true).CStr()); },
         "20140305_12-30-07"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.form(row.date), row.expected);
    }
}

TEST(VhDateTimeTest, Parse)
{
    struct Row
    {
        const char* name;
        const char* text;
        VhDateTime expected;
    };
    // Blanks, '-' and ':' separate the numbers, and reading stops at other text. An hour without
    // minutes is dropped, so "2014-03-05 12" means midnight; the T of the ISO form likewise cuts
    // off the time. A year too large for 32 bits becomes 2147483647.
    const Row rows[] = {
        {"six numbers", "2014-03-05 12:30:45", VhDateTime(2014, 3, 5, 12, 30, 45)},
        {"five numbers", "2014-03-05 12:30", VhDateTime(2014, 3, 5, 12, 30, 0)},
        {"four numbers count as three", "2014-03-05 12", VhDateTime(2014, 3, 5)},
        {"three numbers", "2014:3:5", VhDateTime(2014, 3, 5)},
        {"ISO form stops at the T", "2014-03-05T12:30:00", VhDateTime(2014, 3, 5)},
        {"blanks and trailing text", "  2014 3 5 1 2 3 and more", VhDateTime(2014, 3, 5, 1, 2, 3)},
        {"huge numbers saturate", "99999999999 1 1", VhDateTime(2147483647, 1, 1)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDateTime date;
        date.Parse(VhString(row.text));
        EXPECT_TRUE(date == row.expected);
    }
    // Fewer than three numbers do not make a date and raise VhFormatErr.
    for (const char* bad : {"2014", "2014-03", "", "a b c", "--::"})
    {
        SCOPED_TRACE(bad);
        VhDateTime date;
        EXPECT_EQ(VhErrorCodeOf([&] { date.Parse(VhString(bad)); }), VhFormatErr);
    }
}

// Seconds since 1970 from the published Unix times of the instants; Berlin's fields are read as
// its standard time, one hour ahead of universal time, in summer as in winter.
TEST(VhDateTimeTest, TimeValuesAndDifferences)
{
    struct Row
    {
        const char* zone;
        VhDateTime date;
        int64_t expected;
    };
    // Month 13 runs over into January of the next year: 1388534400 is 1356998400 plus 365 days of
    // 86400 seconds. Midnight in Berlin comes an hour before midnight in universal time, hence
    // minus 3600.
    const Row rows[] = {
        {"UTC", VhDateTime(2013, 1, 1), 1356998400},
        {"UTC", VhDateTime(2013, 13, 1), 1388534400},
        {"UTC", VhDateTime(2013, 7, 1, 12, 30, 15), 1372681815},
        {"Europe/Berlin", VhDateTime(2013, 1, 1), 1356998400 - 3600},
        {"Europe/Berlin", VhDateTime(2013, 13, 1), 1388534400 - 3600},
        {"Europe/Berlin", VhDateTime(2013, 7, 1, 12, 30, 15), 1372681815 - 3600},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.zone) + " " + row.date.ToDateTimeString().CStr());
        LocalZone zone(row.zone);
        EXPECT_EQ(row.date.ToTime(), row.expected);
        const VhDateTime nextDay(row.date.year, row.date.month, row.date.day + 1, row.date.hour,
                                 row.date.minute, row.date.second);
        // The result is positive when the object is later than the argument.
        EXPECT_EQ(nextDay.SecondsSince(row.date), 86400);
        EXPECT_EQ(row.date.SecondsSince(nextDay), -86400);
    }
    LocalZone zone("Europe/Berlin");
    EXPECT_EQ(VhDateTime(2013, 13, 1).SecondsSince(VhDateTime(2014, 1, 1)), 0);
    // Berlin's clocks went forward on 31 March 2013, so an hour less really passed in that month.
    // The result must still be 31 full days, because fields are read as standard time.
    EXPECT_EQ(VhDateTime(2013, 4, 1).SecondsSince(VhDateTime(2013, 3, 1)), 31 * 86400);
}

TEST(VhDateTimeTest, ValidityAndOrder)
{
    EXPECT_TRUE(VhDateTime(2014, 12, 31, 23, 59, 59).IsValid());
    // Years before zero are accepted; the limits apply to the other fields.
    EXPECT_TRUE(VhDateTime(-50, 1, 1).IsValid());
    // IsValid is strict about month 13, although ToTime carries it over into the next year.
    EXPECT_FALSE(VhDateTime(2014, 13, 1).IsValid());
    EXPECT_FALSE(VhDateTime(2014, 0, 1).IsValid());
    EXPECT_FALSE(VhDateTime(2014, 1, 32).IsValid());
    EXPECT_FALSE(VhDateTime(2014, 1, 1, 24, 0, 0).IsValid());
    EXPECT_FALSE(VhDateTime(2014, 1, 1, 0, 60, 0).IsValid());
    EXPECT_FALSE(VhDateTime().IsValid());

    VhDateTime a(2014, 3, 5, 12, 30, 0);
    VhDateTime b = a;
    b.zoneDesignator = 'Z';
    // Compare looks at date and time only, while == takes the zone fields in as well. A result of
    // 0 therefore does not mean that two values are equal.
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.Compare(VhDateTime(2014, 3, 5, 12, 30, 1)), -1);
    EXPECT_EQ(a.Compare(VhDateTime(2013, 12, 31, 23, 59, 59)), 1);
    // Minute and Second return references, so assigning to them changes the fields.
    a.Minute() = 31;
    a.Second() = 2;
    EXPECT_EQ(a.minute, 31);
    EXPECT_EQ(a.second, 2);
}

TEST(VhDateTimeTest, NowMatchesTheClock)
{
    const time_t before = time(nullptr);
    const VhDateTime now = VhDateTime::Now();
    struct tm local = {};
    localtime_r(&before, &local);
    EXPECT_TRUE(now.IsValid());
    // Only the year is compared, because the clock moves on between the two readings.
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.zoneDesignator, 0);
}

TEST(VhSystemTest, FileTimeIsTheModificationInLocalTime)
{
    // GetFileTime gives local time, so the zone is fixed to UTC to make the expected fields known
    // on every machine.
    LocalZone utc;
    const std::string path = (VhTestHome() / "dated.txt").string();
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // 2014-03-05 12:30:00 UTC (Python's datetime gives 1394022600).
    const struct timespec times[2] = {{1394022600, 0}, {1394022600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_TRUE(VhSystem::GetFileTime(VhFileSpec(VhString(path.c_str()))) ==
                VhDateTime(2014, 3, 5, 12, 30, 0));
    // Adding "x" names a file that does not exist, which is reported as VhNotFound.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhSystem::GetFileTime(VhFileSpec(VhString((path + "x").c_str()))); }),
        VhNotFound);
}

TEST(VhSystemTest, ElapsedClock)
{
    struct Row
    {
        const char* name;
        uint32_t start;
        uint32_t now;
        uint32_t expected;
    };
    // A now below start is either a small step back or a counter that began again at zero. With
    // start 100, now 50 is not below half and gives 0, while now 30 is and gives 30, the count
    // since zero. From 0xFFFFFF00 to 20 the result is 20: the 256 ticks before the wrap are left
    // out.
    const Row rows[] = {
        {"forward", 100, 250, 150},
        {"same", 100, 100, 0},
        {"wrapped, now above half the start", 100, 50, 0},
        {"wrapped, now below half the start", 100, 30, 30},
        {"wrapped near the top", 0xFFFFFF00u, 20, 20},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhSystem::ElapsedClock(row.start, row.now), row.expected);
    }
    const uint32_t start = VhSystem::GetClock();
    EXPECT_GE(VhSystem::GetClock(), start);
}

TEST(VhSystemTest, SleepAndKeepAwakeAreReplaceable)
{
    std::vector<int32_t> slept;
    std::vector<bool> awake;
    VhSystem::SetSleepFunction([&](int32_t ms) { slept.push_back(ms); });
    VhSystem::SetKeepAwakeFunction([&](bool on) { awake.push_back(on); });
    VhSystem::Sleep(60000);
    // Zero and negative times do not reach the sleep function, so only 60000 is recorded below.
    VhSystem::Sleep(0);
    VhSystem::Sleep(-5);
    VhSystem::KeepAwake(true);
    VhSystem::KeepAwake(false);
    // nullptr brings back the built-in behaviour. It also drops the lambdas, which refer to slept
    // and awake and must not be called after these are gone.
    VhSystem::SetSleepFunction(nullptr);
    VhSystem::SetKeepAwakeFunction(nullptr);
    EXPECT_EQ(slept, std::vector<int32_t>{60000});
    EXPECT_EQ(awake, (std::vector<bool>{true, false}));

    CapturedLog log;
    VhSystem::KeepAwake(true);
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the line open.
    EXPECT_EQ(log.Lines()[0].rfind("0:KeepAwake: on", 0), 0u);
}

TEST(VhSystemTest, BeepsGoToTheLog)
{
    CapturedLog log;
    VhSystem::Beep(1);
    VhSystem::Beep(0);
    // A kind that is not known sounds like kind 0.
    VhSystem::Beep(7);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "0:Beep: 250 Hz, 250 ms\n");
    EXPECT_EQ(log.Lines()[1], "0:Beep: 2150 Hz, 50 ms\n");
    EXPECT_EQ(log.Lines()[2], "0:Beep: 2150 Hz, 50 ms\n");
}

TEST(VhSystemTest, BeepIsReplaceable)
{
    std::vector<int32_t> beeps;
    VhSystem::SetBeepFunction([&](int32_t kind) { beeps.push_back(kind); });
    {
        // The block ends this capture before the one below begins. Inside it the log must stay
        // empty, since an installed function takes the place of the log line.
        CapturedLog log;
        VhSystem::Beep(1);
        VhSystem::Beep(0);
        EXPECT_TRUE(log.Lines().empty());
    }
    VhSystem::SetBeepFunction(nullptr);
    EXPECT_EQ(beeps, (std::vector<int32_t>{1, 0}));
    CapturedLog log;
    VhSystem::Beep(1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "0:Beep: 250 Hz, 250 ms\n");
}

TEST(VhSystemTest, KeysComeFromTheKeyStateFunction)
{
    // Without a key state function every key asked for in this test counts as up.
    EXPECT_FALSE(VhSystem::IsKeyDown(VhKeyControl));
    std::set<int32_t> held = {VhKeyControl, VhKeyLeftShift, 5};
    VhSystem::SetKeyStateFunction([&](int32_t key) { return held.count(key) > 0; });
    // With two arguments both keys must be down: 9 with 3 holds until VhKeyLeftShift is taken out
    // of the set, while 9 with 6 fails although 9 alone holds.
    EXPECT_TRUE(VhSystem::IsKeyDown(9, 3));
    EXPECT_TRUE(VhSystem::IsKeyDown(9));
    EXPECT_FALSE(VhSystem::IsKeyDown(9, 6));
    // The number 5 is in the set and the answer is still no, so IsKeyDown does not hand its
    // argument on unchanged.
    EXPECT_FALSE(VhSystem::IsKeyDown(5));
    // The lambda refers to held itself, so the change counts at once without installing it again.
    held.erase(VhKeyLeftShift);
    EXPECT_FALSE(VhSystem::IsKeyDown(9, 3));
    VhSystem::SetKeyStateFunction(nullptr);
    EXPECT_FALSE(VhSystem::IsKeyDown(9));
}

TEST(VhSystemTest, OperatingSystemDescription)
{
    // uname(1) is the oracle for the kernel name and release.
    FILE* pipe = popen("uname -sr", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    ASSERT_NE(fgets(buffer, sizeof buffer, pipe), nullptr);
    pclose(pipe);
    std::string expected = buffer;
    // uname ends its output with a line end, which GetOSName does not return.
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    EXPECT_EQ(std::string(VhSystem::GetOSName().CStr()), expected);

    int major = 0;
    int minor = 0;
    // "%*s" skips the kernel name, so "Linux 6.8.0" gives major 6 and minor 8. Both must be read,
    // or the comparison below would use zeros.
    ASSERT_EQ(sscanf(expected.c_str(), "%*s %d.%d", &major, &minor), 2);
    // The bits above the lower 16 hold major * 256 + minor: 6.8 gives 1544.
    EXPECT_EQ(VhGetSystemVersion() >> 16, major * 256 + minor);
    EXPECT_EQ(VhGetPlatformId(), 0x20000);
}
