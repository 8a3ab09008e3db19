/*
 * Checks how a colour frame turns a matrix of patches into one binary string and announces it to
 * the user interface. A patch takes 24 bytes, six floats: three display colours up to 255, then
 * three position values. SetData converts and sends the message, so the tests make settings such
 * as Bind and SetChannel before it and read GetData after it. Display colours depend on a global
 * transform source, which has to be set back to nullptr before an installed source goes out of
 * scope.
 */
#include "VhAppColorFrame.h"

#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhDisplayTrafoSource.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The floats of patch i, read back byte by byte as little-endian.
std::vector<float> Patch(const VhString& data, int32_t i)
{
    // Precondition: data holds at least (i + 1) * 24 bytes; patch 1 starts at byte 24.
    std::vector<float> out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.CStr());
    for (int32_t f = 0; f < 6; ++f)
    {
        uint32_t bits = 0;
        // Takes the highest byte first, so the result does not depend on the host's byte order: 00
        // 00 80 3F becomes 0x3F800000, which is 1.0f.
        for (int32_t b = 3; b >= 0; --b)
            bits = (bits << 8) | bytes[i * 24 + f * 4 + b];
        float value;
        std::memcpy(&value, &bits, 4);
        out.push_back(value);
    }
    return out;
}

// Neutral patches whose L rises in steps of 100 / n and stays below 100: n = 40 gives 0, 2.5 and
// so on up to 97.5. The same n gives an equal matrix, which the test of a kept layout relies on.
VhMatrix LabPatches(int32_t n)
{
    VhMatrix m(3, n, VhColorTypeLab);
    for (int32_t i = 0; i < n; ++i)
        m.SetColumn(i, VhVector(3, VhColorTypeLab, 100.0 * i / n, 0.0, 0.0));
    return m;
}

// Every CIE colour shows as a middle gray Lab on this monitor.
class GrayMonitor : public VhTrafo
{
public:
    VhVector Apply(const VhVector&) override { return VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0); }
};

class GraySource : public VhDisplayTrafoSource
{
public:
    VhTrafo* CreateDisplayTrafo(int32_t monitor) override
    {
        asked.push_back(monitor);
        return new GrayMonitor();
    }
    std::vector<int32_t> asked;
};
} // namespace

TEST(VhAppColorFrame, LayoutFollowsTheRequestOrTheUsualLayout)
{
    struct Row
    {
        const char* name;
        int32_t request;
        int32_t layout, columns, rows;
    };
    const int32_t guessed = VhGuessRowLength(88);
    // A positive layout is the number of columns, a negative one the number of rows, and the other
    // side is rounded up: 88 patches at 10 per row need 9 rows. Requests beyond the patch count
    // are cut to 88 or -88. The guessed layout may have either sign, so the first row has a
    // formula for both.
    const Row rows[] = {
        {"usual layout", 0, guessed, guessed > 0 ? guessed : (88 - guessed - 1) / -guessed,
         guessed > 0 ? (88 + guessed - 1) / guessed : -guessed},
        {"ten per row", 10, 10, 10, 9},
        {"four rows", -4, -4, 22, 4},
        {"clamped to the count", 500, 88, 88, 1},
        {"clamped rows", -500, -88, 1, 88},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhAppColorFrame frame(0, 0, 0);
        frame.Bind(55, 11016, 3);
        frame.SetData(LabPatches(88), row.request);
        EXPECT_EQ(frame.GetLayout(), row.layout);
        EXPECT_EQ(frame.GetLayoutSize(), std::abs(row.layout));
        EXPECT_EQ(frame.GetColumns(), row.columns);
        EXPECT_EQ(frame.GetRows(), row.rows);
        // Neither the constructor nor Bind adds a message of its own. The one from SetData carries
        // the target, command and value2 given to Bind, with the layout as value1.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].command, 11016);
        EXPECT_EQ(ui.messages[0].target, 55);
        EXPECT_EQ(ui.messages[0].value1, row.layout);
        EXPECT_EQ(ui.messages[0].value2, 3);
        EXPECT_EQ(frame.GetData().Length(), 88 * 24);
        EXPECT_EQ(ui.messages[0].text, VhColorFrameMessageText(frame.GetData()).CStr());
        EXPECT_EQ(VhString(ui.messages[0].text.c_str()).FromHex(), frame.GetData());
    }
}

TEST(VhAppColorFrame, TheSameMatrixAgainKeepsAChosenLayout)
{
    VhUIRecorder ui;
    VhAppColorFrame frame(1, 2, 0);
    frame.SetData(LabPatches(88), -4);
    // A request of 0 leaves the choice to the frame, which here must not fall back to the guessed
    // layout.
    frame.SetData(LabPatches(88), 0);
    EXPECT_EQ(frame.GetLayout(), -4);
    // A new patch count chooses again.
    frame.SetData(LabPatches(40), 0);
    EXPECT_EQ(frame.GetLayout(), VhGuessRowLength(40));
}

TEST(VhAppColorFrame, PositionValuesByColourType)
{
    struct Row
    {
        const char* name;
        VhVector color;
        float p0, p1, p2;
    };
    // Lab is reordered to a, b, L: (-20 + 100) / 200 = 0.4, (40 + 100) / 200 = 0.7, 50 / 100 =
    // 0.5. XYZ is divided by 100 and RGB by 255, so 51 gives 0.2. Four CMYK channels end up as
    // three values, and no ink gives 1 for each.
    const Row rows[] = {
        {"Lab", VhVector(3, VhColorTypeLab, 50.0, -20.0, 40.0), 0.4f, 0.7f, 0.5f},
        {"XYZ", VhVector(3, VhColorTypeXYZ, 20.0, 50.0, 80.0), 0.2f, 0.5f, 0.8f},
        {"RGB", VhVector(3, VhColorTypeRGB, 255.0, 0.0, 51.0), 1.0f, 0.0f, 0.2f},
        {"CMYK white", VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0), 1.0f, 1.0f, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhAppColorFrame frame(1, 2, 0);
        VhMatrix m(row.color.GetSize(), 1, row.color.GetType());
        m.SetColumn(0, row.color);
        frame.SetData(m, 0);
        ASSERT_EQ(frame.GetData().Length(), 24);
        const std::vector<float> p = Patch(frame.GetData(), 0);
        EXPECT_NEAR(p[3], row.p0, 1e-6);
        EXPECT_NEAR(p[4], row.p1, 1e-6);
        EXPECT_NEAR(p[5], row.p2, 1e-6);
    }
}

TEST(VhAppColorFrame, DisplayColoursGoThroughTheMonitorAndUnknownTypesShowNothing)
{
    VhUIRecorder ui;
    {
        VhAppColorFrame frame(1, 2, 0);
        VhMatrix white(3, 1, VhColorTypeLab);
        white.SetColumn(0, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
        frame.SetData(white, 0);
        const std::vector<float> p = Patch(frame.GetData(), 0);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], 255.0f, 1.0f);
    }
    // Lives outside the block so that it outlasts the frame and its record can still be checked at
    // the end.
    GraySource source;
    VhSetDisplayTrafoSource(&source);
    {
        VhAppColorFrame frame(1, 2, 0);
        VhMatrix white(3, 1, VhColorTypeLab);
        white.SetColumn(0, VhVector(3, VhColorTypeLab, 100.0, 0.0, 0.0));
        frame.SetData(white, 0);
        const std::vector<float> p = Patch(frame.GetData(), 0);
        EXPECT_LT(p[0], 200.0f);
        EXPECT_NEAR(p[0], p[1], 1.0f);
        // Position values keep the patch's own colour.
        EXPECT_NEAR(p[5], 1.0f, 1e-6);
        // Monitor 0 is already the current one, so the call reports no change.
        EXPECT_FALSE(frame.SetMonitor(0));
        EXPECT_TRUE(frame.SetMonitor(1));
        VhMatrix unknown(3, 2, VhMakeColorType('?', '?', '?', '?'));
        // The frame held a valid patch until now, so old data must not survive an unknown colour
        // type.
        frame.SetData(unknown, 0);
        EXPECT_TRUE(frame.GetData().IsEmpty());
    }
    VhSetDisplayTrafoSource(nullptr);
    // One request per monitor: neither setting monitor 0 again nor the second SetData asks for
    // another transform.
    const std::vector<int32_t> expected = {0, 1};
    EXPECT_EQ(source.asked, expected);
}

TEST(VhAppColorFrame, ChannelViewShowsOneChannel)
{
    VhUIRecorder ui;
    VhAppColorFrame frame(1, 2, 0);
    VhMatrix rgb(3, 1, VhColorTypeRGB);
    rgb.SetColumn(0, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0));
    // Black makes the view visible: channel 0 stays at 0 while green is lifted above it. Channel
    // -1 shows all channels together.
    frame.SetChannel(0);
    frame.SetData(rgb, 0);
    const std::vector<float> only = Patch(frame.GetData(), 0);
    frame.SetChannel(-1);
    frame.SetData(rgb, 0);
    const std::vector<float> all = Patch(frame.GetData(), 0);
    EXPECT_NEAR(all[1], 0.0f, 1.0f);
    // The other channels take their neutral value.
    EXPECT_GT(only[1], 1.0f);
    EXPECT_NEAR(only[0], 0.0f, 1.0f);
}

namespace
{
// Hands out one given transform for every monitor.
class ColorFrameFixedSource : public VhDisplayTrafoSource
{
public:
    explicit ColorFrameFixedSource(VhTrafo* trafo) : m_Trafo(trafo) {}
    VhTrafo* CreateDisplayTrafo(int32_t) override
    {
        // Each call hands out a reference of its own, as the new object of GraySource does;
        // without this the frame would use up the reference held by the test.
        m_Trafo->Retain();
        return m_Trafo;
    }

private:
    // Borrowed: the creator keeps the transform alive for as long as this source is in use.
    VhTrafo* m_Trafo;
};

VhString ColorFrameDataThrough(VhDisplayTrafoSource* source)
{
    // Installed before the frame is made and removed before the data is returned, so the bytes
    // must already have been converted in SetData.
    VhSetDisplayTrafoSource(source);
    VhAppColorFrame frame(1, 2, 0);
    VhMatrix colors(3, 2, VhColorTypeLab);
    colors.SetColumn(0, VhVector(3, VhColorTypeLab, 60.0, 50.0, -40.0));
    colors.SetColumn(1, VhVector(3, VhColorTypeLab, 80.0, -60.0, 70.0));
    frame.SetData(colors, 0);
    VhSetDisplayTrafoSource(nullptr);
    return frame.GetData();
}
} // namespace

TEST(VhAppColorFrame, EngineSourceConvertsThroughTheMonitorsProfile)
{
    // The profile has to be installed at this path; the fake monitor names it and the test reads
    // it directly.
    const char* adobePath = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    VhScopedFakeDisplay display;
    display->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true).profile = VhFileSpec(adobePath);
    VhObjectPtr<VhICCProfile> adobe(new VhICCProfile, true);
    adobe->ReadFile(VhFileSpec(adobePath), VhICCReadAll);
    VhObjectPtr<VhTrafo> toAdobe(adobe->CreatePCSToDeviceTrafo(1), true);
    ColorFrameFixedSource fixed(toAdobe.Get());
    VhMonitorDisplayTrafoSource engine;

    const VhString throughMonitor = ColorFrameDataThrough(&engine);
    EXPECT_EQ(throughMonitor, ColorFrameDataThrough(&fixed));
    // Guards the comparison above, which would also hold if both sources were ignored.
    EXPECT_NE(throughMonitor, ColorFrameDataThrough(nullptr));
    // A monitor the list does not have gives no transform.
    EXPECT_EQ(engine.CreateDisplayTrafo(1), nullptr);
}
