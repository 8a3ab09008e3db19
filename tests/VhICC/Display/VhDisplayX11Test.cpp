/*
 * Checks the X11 display code against a live server: the monitor list, EDID, gamma ramp and
 * installed profiles. Most expectations come from a second source, such as xrandr, xprop or bytes
 * the test set itself, so the code isn't compared with its own answers. A test first changes the
 * server through VhRandRTestMonitors where it needs to, then drops the cached list, then reads.
 * That order matters, because a list built earlier wouldn't show the change. The helper's
 * destructor undoes monitors and EDID at the end of its scope.
 */
#include "VhColors.h"
#include "VhDisplayBackend.h"
#include "VhGamma.h"
#include "VhMonitorList.h"
#include "VhMonitorMgr.h"
#include "VhRandRTestMonitors.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

// The virtual server of these tests is Xvfb with one 1280 x 1024 screen: RandR 1.6, one output
// "screen" without EDID, no primary, a 256-entry CRTC ramp.
namespace
{
// Must exist on the test machine: it is the file to install and also the reference for the bytes
// in the root property.
const char* const kX11TestProfile = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

struct X11ListedMonitor
{
    std::string name;
    VhRect rect;
};

// The monitors as `xrandr --listmonitors` prints them: a monitor with outputs by its first
// output, one without by its own name.
std::vector<X11ListedMonitor> X11XrandrMonitors()
{
    const VhCommandResult result = VhRunCommand("xrandr --listmonitors");
    std::vector<X11ListedMonitor> out;
    // Groups are name, width, height, x, y and first output. " 1: Right 580/153x800/211+700+100"
    // gives Right, 580, 800, 700, 100 and an empty output; the millimetres are skipped. The
    // "Monitors: 2" heading doesn't match and is passed over.
    const std::regex line(R"(^\s*\d+: [+*]*(\S+) (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)\s*(\S*))");
    std::istringstream lines(result.output);
    for (std::string text; std::getline(lines, text);)
    {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const int32_t x = std::stoi(m[4]);
        const int32_t y = std::stoi(m[5]);
        // xrandr prints sizes, while the rectangle holds edges: x 700 and width 580 give a right
        // edge of 1280.
        out.push_back({m[6].length() ? m[6].str() : m[1].str(),
                       VhRect(x, y, x + std::stoi(m[2]), y + std::stoi(m[3]))});
    }
    return out;
}

// Starts every test from the server's own state: the list is built again at its next use.
void X11FreshList()
{
    VhSetDisplayBackend(nullptr);
}

// Fills the block with a pattern that differs from byte to byte, so a shifted or shortened copy
// shows up: byte 8 is 59, byte 9 is 66. The size must be at least 8 for the header.
std::vector<uint8_t> X11TestEDID(size_t size, bool validHeader)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(bytes.data(), header, 8);
    // Changing the last header byte is enough to make the header invalid while everything else
    // stays the same.
    if (!validHeader) bytes[7] = 0x01;
    return bytes;
}
} // namespace

TEST(VhDisplayX11Test, TheScreenIsOneMonitor)
{
    X11FreshList();
    const VhMonitorList& list = VhMonitorList::GetInstance(false);
    // Stops the test here if the list is empty, since the lines below index monitor 0.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(VhTestStr(list.GetName(0)), "screen");
    const VhRect r = list.GetRect(0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    // No primary marked by the server: monitor 0 is.
    EXPECT_TRUE(list.GetRecord(0).primary);
    EXPECT_FALSE(list.GetRecord(0).edidValid);
}

TEST(VhDisplayX11Test, RandRMonitorsAsXrandrListsThem)
{
    VhRandRTestMonitors helper;
    ASSERT_TRUE(helper.IsOpen());
    ASSERT_TRUE(helper.AddMonitor("Left", "screen", 0, 0, 700, 1024));
    // Starts at 100 and is 800 high, so a mix-up of top and left or of height and bottom can't
    // pass unnoticed.
    ASSERT_TRUE(helper.AddMonitor("Right", "", 700, 100, 580, 800));
    X11FreshList();
    const std::vector<X11ListedMonitor> expected = X11XrandrMonitors();
    ASSERT_EQ(expected.size(), 2u);
    const VhMonitorList& list = VhMonitorList::GetInstance(false);
    ASSERT_EQ(list.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(VhTestStr(list.GetName(i)), expected[size_t(i)].name);
        const VhRect r = list.GetRect(i);
        EXPECT_EQ(r.left, expected[size_t(i)].rect.left);
        EXPECT_EQ(r.top, expected[size_t(i)].rect.top);
        EXPECT_EQ(r.right, expected[size_t(i)].rect.right);
        EXPECT_EQ(r.bottom, expected[size_t(i)].rect.bottom);
    }
    // "Left" claims the output, so it is listed under the output's name; "Right" has none and
    // keeps its own.
    EXPECT_EQ(VhTestStr(list.GetName(0)), "screen");
    EXPECT_EQ(VhTestStr(list.GetName(1)), "Right");
    // A monitor without an output has no CRTC, hence no ramp.
    VhWinGamma gamma;
    gamma.SetMonitor(1);
    EXPECT_EQ(VhErrorCodeOf([&] { gamma.Read(); }), VhVideocardHasNoGammaTable);
}

TEST(VhDisplayX11Test, EDIDFromTheOutputProperty)
{
    struct X11EDIDRow
    {
        const char* name;
        size_t size;
        bool validHeader;
        bool stored;
    };
    // Covers one and two 128-byte blocks, one byte beyond that, and a bad header at a length that
    // is otherwise accepted.
    const X11EDIDRow rows[] = {
        {"128 bytes", 128, true, true},
        {"256 bytes", 256, true, true},
        {"257 bytes", 257, true, false},
        {"invalid header", 128, false, false},
    };
    for (const X11EDIDRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Lives for one row: its destructor deletes the property, so the next row doesn't inherit
        // this EDID.
        VhRandRTestMonitors helper;
        const std::vector<uint8_t> edid = X11TestEDID(row.size, row.validHeader);
        ASSERT_TRUE(helper.SetEDID("screen", edid));
        X11FreshList();
        const VhMonitorRecord& record = VhMonitorList::GetInstance(false).GetRecord(0);
        EXPECT_EQ(record.edidValid, row.stored);
        // A valid header has 0xFF in byte 1, and so does the invalid one used here; a 0 there
        // shows that nothing was copied into the record.
        if (row.stored)
            EXPECT_EQ(std::memcmp(record.edid, edid.data(), row.size), 0);
        else
            EXPECT_EQ(record.edid[1], 0);
    }
}

TEST(VhDisplayX11Test, RampWrittenReadsBack)
{
    X11FreshList();
    VhWinGamma gamma;
    EXPECT_TRUE(gamma.IsSupported());
    // Each channel gets its own limits and exponent, so swapped channels would fail the
    // comparison.
    gamma.SetFromMinMaxGamma(VhVector(3, VhColorTypeRGB, 12.0, 3.0, 0.0),
                             VhVector(3, VhColorTypeRGB, 240.0, 255.0, 230.0),
                             VhVector(3, VhColorTypeRGB, 0.8, 1.0, 1.3));
    gamma.Write();
    // A second object, so the values come from the server and not from the one that wrote them.
    VhWinGamma back;
    back.Read();
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(back.GetValue(c, i), gamma.GetValue(c, i)) << c << " " << i;
}

TEST(VhDisplayX11Test, InstalledProfileIsTheRootAtomAndFoundAgain)
{
    X11FreshList();
    MonitorMgr& manager = MonitorMgr::GetInstance();
    ASSERT_EQ(manager.GetCount(), 1);
    VhFileSpec none;
    // Confirms that no profile is set beforehand; otherwise the lookup after the installation
    // would prove nothing.
    EXPECT_EQ(VhErrorCodeOf([&] { manager.GetProfile(0, none, true); }), VhNoSystemProfile);

    // The blank in the name checks that the path survives installation and lookup unchanged.
    const fs::path source = VhTestFolder() / "Wide Gamut.icc";
    fs::copy_file(kX11TestProfile, source);
    manager.InstallProfile(0, VhFileSpec(VhString(source.c_str())));
    const fs::path installed = VhTestHome() / ".local/share/icc/Wide Gamut.icc";
    ASSERT_TRUE(fs::exists(installed));

    // The atom holds the profile's bytes, as xprop sees them.
    const VhCommandResult xprop = VhRunCommand("xprop -root _ICC_PROFILE");
    const std::string bytes = VhReadTestFile(kX11TestProfile);
    std::string head;
    // xprop prints unsigned decimals, so each char goes through uint8_t: 0xFF must read 255 and
    // not -1. Eight bytes are enough to recognise the start of the profile.
    for (size_t i = 0; i < 8; ++i)
        head += (i ? ", " : "") + std::to_string(uint8_t(bytes[i]));
    EXPECT_TRUE(VhTestContains(xprop.output, "_ICC_PROFILE(CARDINAL) = " + head)) << xprop.output;

    // Built again, the list asks the server, and the atom's bytes lead back to the installed file.
    manager.Init();
    VhFileSpec profile;
    manager.GetProfile(0, profile, true);
    EXPECT_EQ(VhTestStr(profile.GetPath()), installed.string());

    // Bytes of no installed file are copied to a file of their own.
    VhRandRTestMonitors helper;
    // Flips the lowest bit of the last byte, so length and header still match the installed file
    // and a comparison of those alone would wrongly find it.
    const std::string other = bytes.substr(0, bytes.size() - 1) + char(bytes.back() ^ 1);
    ASSERT_TRUE(helper.SetRootBytes("_ICC_PROFILE", other));
    manager.GetProfile(0, profile, true);
    const std::string copy = VhTestStr(profile.GetPath());
    EXPECT_NE(copy, installed.string());
    EXPECT_TRUE(
        VhTestContains(copy, VhTestStr(VhSystem::GetPlatformFolder(VhPlatformFolder::Temporary))));
    EXPECT_EQ(VhReadTestFile(copy), other);
}
