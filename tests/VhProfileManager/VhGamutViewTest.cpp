/*
 * Drives the gamut view by messages and direct calls, and checks what it sends out against
 * LittleCMS, stored ArgyllCMS volumes and exact texts. Each test builds a fake window before the
 * view, so that the recorder catches what the view sends from its first load on. A command changes
 * the view's slots, the view sends its messages, and the small parsers below pick single fields
 * out of the recorded text. The recorder keeps everything until it is cleared: counts and
 * first-message checks need a fresh window or a clear beforehand, while checks of the last message
 * do not.
 */
#include "VhGamutView.h"

#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhModuleMgr.h"
#include "VhObjectMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMapTiff.h"
#include "VhProfileList.h"
#include "VhRenderingIntent.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Names matter here as well as contents: this file and the version 2 one below are both called
// sRGB.icc, and the texts the tests expect carry only that last part of the path.
const char* const kGamutViewColordSRGB = "/usr/share/color/icc/colord/sRGB.icc";
const char* const kGamutViewColordAdobeRGB = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
// Version 2, so that ArgyllCMS's iccgamut reads the same file.
const char* const kGamutViewFreeSRGB = "/usr/share/color/icc/sRGB.icc";
const std::string kGamutViewFogra29 = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";

VhFileSpec GamutViewSpec(const std::string& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// The program's side of the gamut view: records, and answers file requests with a path (empty:
// cancelled).
class GamutViewFakeWindow
{
public:
    // The handler keeps this, so the window must stay where it was built; a copy would still
    // answer with the first object's path and raise the first object's count.
    GamutViewFakeWindow()
    {
        ui.answer = [this](const VhUIRecorder::Message& message)
        {
            if (message.command == VhSelectLoadFile)
            {
                ++fileRequests;
                // The reply is addressed to the handle that the request carries in value1. It
                // holds 1 and the path for a choice, or 0 and an empty text for a cancelled
                // dialog.
                VhCommObject::Broadcast(VhCommMessage(
                    VhReply, message.value1, chosen.empty() ? 0 : 1, VhString(chosen.c_str())));
            }
            return 0;
        };
    }

    // Gives copies, so a result stays valid after ui.messages has been cleared.
    std::vector<VhUIRecorder::Message> Sent(int32_t command) const
    {
        return ui.WithCommand(command);
    }

    VhUIRecorder ui;
    // Read at the moment a request comes in, so a test sets it before the message that makes the
    // view ask.
    std::string chosen;
    int32_t fileRequests = 0;
};

// The a*, b* pairs of a slice line and its name.
struct GamutViewSlice
{
    std::string name;
    std::vector<std::pair<double, double>> points;
};

// Splits at tabs: name, R, G, B, then pairs up to "end". "x\t255\t0\t0\t 12.3\t -5.7\tend" gives
// the name x and the one point (12.3, -5.7); std::stod skips the padding blanks. Whatever follows
// "end" is not read.
GamutViewSlice ParseGamutViewSlice(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    GamutViewSlice slice;
    // An empty or cut-off line gives a slice without name or points, which the checks of name and
    // point count then reject.
    if (fields.size() < 4) return slice;
    slice.name = fields[0];
    // Points begin at field 4, after the name and three colour values. The test of i + 1 keeps
    // both halves of a pair inside the vector even if "end" is absent.
    for (size_t i = 4; i + 1 < fields.size() && fields[i] != "end"; i += 2)
        slice.points.emplace_back(std::stod(fields[i]), std::stod(fields[i + 1]));
    return slice;
}

// Runs on to the last match, because a slot's line is sent again with each redraw; the result is
// empty if the slot sent none.
std::string GamutViewSliceOf(const GamutViewFakeWindow& window, int32_t slot)
{
    std::string line;
    for (const VhUIRecorder::Message& message : window.Sent(VhGamutViewProfileData))
        if (message.value1 == slot) line = message.text;
    return line;
}

// Field after a key of the comparison text.
std::string GamutViewCompareField(const std::string& text, const std::string& key)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    // Keys stand at the even fields and values at the odd ones, so steps of two keep a value from
    // being taken for a key. An empty value is found as "" as long as another field follows it,
    // since std::getline yields no empty field at the very end.
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        if (fields[i] == key) return fields[i + 1];
    // Differs from "", so that a test can tell an absent key from a key with an empty value.
    return "<none>";
}

double GamutViewOracle(const std::string& name)
{
    std::ifstream in(std::string(VH_GAMUT_VIEW_ORACLES_DIR) + "/" + name);
    // Stays 0 when the oracle file cannot be opened or does not start with a number; callers have
    // to check for that before dividing.
    double value = 0.0;
    in >> value;
    return value;
}

// A gray profile written by LittleCMS.
std::string WriteGamutViewGrayProfile(const fs::path& folder)
{
    const std::string path = (folder / "gray.icc").string();
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsSaveProfileToFile(gray, path.c_str());
    cmsCloseProfile(gray);
    // The profile took its own copy of the curve when it was made, so the curve is still ours to
    // free.
    cmsFreeToneCurve(curve);
    return path;
}

// LittleCMS's float transform from Lab (D50) to the profile, relative colorimetric, unbounded.
class GamutViewLcmsToDevice
{
public:
    explicit GamutViewLcmsToDevice(const char* path)
    {
        m_Lab = cmsCreateLab4Profile(nullptr);
        m_Device = cmsOpenProfileFromFile(path, "r");
        // With floating-point formats on both sides LittleCMS does not clip the result, so a
        // colour beyond the gamut comes out below 0 or above 1 instead of on the edge. Inside
        // depends on that: with 8-bit output every colour would seem to be inside.
        m_Transform = cmsCreateTransform(m_Lab, TYPE_Lab_DBL, m_Device, TYPE_RGB_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    }
    ~GamutViewLcmsToDevice()
    {
        cmsDeleteTransform(m_Transform);
        cmsCloseProfile(m_Device);
        cmsCloseProfile(m_Lab);
    }
    // A copy would hold the same three handles, and the second destructor would free them again.
    GamutViewLcmsToDevice(const GamutViewLcmsToDevice&) = delete;
    GamutViewLcmsToDevice& operator=(const GamutViewLcmsToDevice&) = delete;

    // True when all three channels lie in 0..1, the edges included. The lightness and a*, b* go in
    // as plain doubles in the order that TYPE_Lab_DBL reads.
    bool Inside(double L, double a, double b) const
    {
        const cmsCIELab lab{L, a, b};
        double rgb[3];
        cmsDoTransform(m_Transform, &lab, rgb, 1);
        for (const double value : rgb)
            if (value < 0.0 || value > 1.0) return false;
        return true;
    }

private:
    cmsHPROFILE m_Lab = nullptr;
    cmsHPROFILE m_Device = nullptr;
    cmsHTRANSFORM m_Transform = nullptr;
};

// A shared Lab-to-Lab filter: chroma halved, as a gamut mapping might.
class GamutViewShrinkTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    // A CIE source, so the scene made from it consists of fans ("t") where a device cube gives
    // quads ("q"); LastFilterReloadsEveryTime looks for exactly that.
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    // Keeps L* and halves the other two: (60, 20, -10) becomes (60, 10, -5).
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(3, VhColorTypeLab, in.GetValue(0), in.GetValue(1) / 2, in.GetValue(2) / 2);
    }
};

VhObjectPtr<VhGamutView> MakeGamutView()
{
    return VhObjectPtr<VhGamutView>(new VhGamutView(), true);
}

// Calls HandleMessage directly instead of broadcasting, so that an error raised by the view
// reaches the calling test. The text comes before value2, so a caller that needs only value2 still
// has to pass "".
void SendToGamutView(VhGamutView& view, int32_t command, int32_t value1,
                     const std::string& text = std::string(), int32_t value2 = 0)
{
    view.HandleMessage(
        VhCommMessage(command, view.GetHandle(), value1, VhString(text.c_str()), value2));
}
} // namespace

// Each outline point is bracketed: pulled 5 % towards the neutral axis it must be inside by
// LittleCMS's reckoning, pushed 5 % outwards it must not. A point at a* 60, b* 40 is tried as (57,
// 38) and (63, 42), so the outline may be off by about 5 % of its chroma at most.
TEST(VhGamutView, SlicesOfSRGBAgreeWithLittleCMS)
{
    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    SendToGamutView(*view, VhGamutViewProfileSet, 0, kGamutViewColordSRGB);
    const GamutViewLcmsToDevice lcms(kGamutViewColordSRGB);
    for (const int32_t lightness : {30, 50, 70})
    {
        SCOPED_TRACE(lightness);
        // Without this the scene sent by the load would still be recorded and the last check of
        // the loop would fail.
        window.ui.messages.clear();
        SendToGamutView(*view, VhGamutViewLightness, lightness);
        const GamutViewSlice slice = ParseGamutViewSlice(GamutViewSliceOf(window, 0));
        EXPECT_EQ(slice.name, "sRGB.icc");
        // Stops here on a wrong count; with no points the loop below would check nothing and pass.
        ASSERT_EQ(slice.points.size(), 32u);
        for (const auto& [a, b] : slice.points)
        {
            SCOPED_TRACE(testing::Message() << a << " " << b);
            EXPECT_TRUE(lcms.Inside(lightness, a * 0.95, b * 0.95));
            EXPECT_FALSE(lcms.Inside(lightness, a * 1.05, b * 1.05));
        }
        // A lightness change redoes the slices only.
        EXPECT_TRUE(window.Sent(11144).empty());
    }
}

TEST(VhGamutView, CompareVolumesBesideArgyll)
{
    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    SendToGamutView(*view, VhGamutViewProfileSet, 0, kGamutViewFogra29);
    SendToGamutView(*view, VhGamutViewProfileSet, 1, kGamutViewFreeSRGB);
    ASSERT_EQ(view->GetSlotCount(), 2);
    window.ui.messages.clear();
    // Value1 and value2 name the two slots to compare, and the answer is expected to carry the
    // same pair.
    SendToGamutView(*view, VhGamutViewCompareProfiles, 0, "", 1);
    const std::vector<VhUIRecorder::Message> sent = window.Sent(VhGamutViewCompareProfiles);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value1, 0);
    EXPECT_EQ(sent[0].value2, 1);
    const std::string& text = sent[0].text;
    EXPECT_EQ(GamutViewCompareField(text, "Name1"), "fogra29_v2.icc");
    EXPECT_EQ(GamutViewCompareField(text, "Name2"), "sRGB.icc");
    EXPECT_EQ(GamutViewCompareField(text, "Rendering"),
              VhRenderingIntentName(uint32_t(view->GetSlot(0).renderingIntent)));

    // One call gives all four numbers: the slot's own volume as the result, the other three
    // through the pointers.
    double other = 0.0, intersection = 0.0, unionVolume = 0.0;
    const double volume = view->GetSlot(0).gamut->GetVolume(view->GetSlot(1).gamut.Get(), &other,
                                                            &intersection, &unionVolume);
    // Uses "%f" like the message, so that the numbers can be compared as exact texts without a
    // tolerance.
    const auto printed = [](double value) { return VhTestStr(VhString::Format("%f", value)); };
    EXPECT_EQ(GamutViewCompareField(text, "Volume1"), printed(volume));
    EXPECT_EQ(GamutViewCompareField(text, "Volume2"), printed(other));
    EXPECT_EQ(GamutViewCompareField(text, "Intersection"), printed(intersection));
    EXPECT_EQ(GamutViewCompareField(text, "Union"), printed(unionVolume));

    struct GamutViewVolumeRow
    {
        const char* name;
        double ours;
        double argyll;
    };
    // The union has no ArgyllCMS value; it is held only by the comparison with the two volumes
    // further down.
    const GamutViewVolumeRow rows[] = {
        {"FOGRA29", volume, GamutViewOracle("fogra29_volume.txt")},
        {"sRGB", other, GamutViewOracle("srgb_volume.txt")},
        {"intersection", intersection, GamutViewOracle("fogra29_srgb_intersection.txt")},
    };
    for (const GamutViewVolumeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Guards the division below against an oracle file that gave 0.
        ASSERT_GT(row.argyll, 0.0);
        // Ten per cent either way: beside an ArgyllCMS volume of 400,000 anything from 360,000 to
        // 440,000 passes.
        EXPECT_NEAR(row.ours / row.argyll, 1.0, 0.10);
    }
    // Holds for any two bodies, whatever the method of calculation: the common part is no larger
    // than the smaller one and the union no smaller than the larger one.
    EXPECT_LE(intersection, std::min(volume, other));
    EXPECT_GE(unionVolume, std::max(volume, other));

    // A slot against itself: one number four times.
    window.ui.messages.clear();
    SendToGamutView(*view, VhGamutViewCompareProfiles, 1, "", 1);
    const std::string self = window.Sent(VhGamutViewCompareProfiles).at(0).text;
    const std::string one = GamutViewCompareField(self, "Volume1");
    EXPECT_EQ(GamutViewCompareField(self, "Volume2"), one);
    EXPECT_EQ(GamutViewCompareField(self, "Intersection"), one);
    EXPECT_EQ(GamutViewCompareField(self, "Union"), one);
}

// One view runs through the whole test, so each part starts from the slots that the part before it
// left. Moving or removing a load changes the slot numbers and counts expected later.
TEST(VhGamutView, SlotLoadingTrimmingAndLineColours)
{
    const fs::path folder = VhTestFolder();
    const std::string gray = WriteGamutViewGrayProfile(folder);
    GamutViewFakeWindow window;
    auto view = MakeGamutView();

    // Slot 3 of an empty view: slots 0-2 stay empty, nothing is trimmed.
    SendToGamutView(*view, VhGamutViewProfileSet, 3, kGamutViewColordSRGB);
    ASSERT_EQ(view->GetSlotCount(), 4);
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(view->GetSlot(slot).gamut.Get(), nullptr);
    // The scene shows the loaded slot, as quads of a device cube.
    ASSERT_FALSE(window.Sent(11144).empty());
    // The newlines on both sides make sure that a whole line holds just the command word.
    EXPECT_TRUE(VhTestContains(window.Sent(11144).back().text, "\nq\n"));
    // Loading "" there trims everything: no 11142 at all.
    window.ui.messages.clear();
    // Only empty slots at the end are trimmed. Slot 3 becomes empty and slots 0 to 2 already were,
    // so the count falls from 4 to 0 at once.
    SendToGamutView(*view, VhGamutViewProfileSet, 3, "");
    EXPECT_EQ(view->GetSlotCount(), 0);
    EXPECT_TRUE(window.Sent(VhGamutViewProfileSet).empty());
    // The text is "0" while no gamut is shown and "1" once there is one, as the later checks of
    // this command confirm.
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().text, "0");

    // Default colours: hues 200, 0, 160, 320 at R + G + B = 255 (Python's colorsys.hls_to_rgb).
    struct GamutViewColourRow
    {
        int32_t slot;
        double r, g, b;
    };
    // Worked for hue 200: the pure colour is (0, 2/3, 1) with the sum 5/3, and scaling the sum to
    // 255 gives (0, 102, 153). From slot 1 on the hue grows by 160 a slot.
    const GamutViewColourRow colours[] = {{0, 0.0, 102.0, 153.0},
                                          {1, 255.0, 0.0, 0.0},
                                          {2, 0.0, 153.0, 102.0},
                                          {3, 153.0, 0.0, 102.0}};
    for (const GamutViewColourRow& row : colours)
    {
        SCOPED_TRACE(row.slot);
        // The result is the slot that holds the file. The slots are filled in order, so each load
        // adds one at the end.
        EXPECT_EQ(view->SetProfile(row.slot, GamutViewSpec(kGamutViewColordSRGB), false), row.slot);
        const VhVector color = view->GetSlot(row.slot).lineColor;
        EXPECT_EQ(color.GetType(), VhColorTypeRGB);
        EXPECT_NEAR(color.GetValue(0), row.r, 1e-9);
        EXPECT_NEAR(color.GetValue(1), row.g, 1e-9);
        EXPECT_NEAR(color.GetValue(2), row.b, 1e-9);
    }

    // The same path again: the slot answers at once, nothing is reloaded.
    const VhGamut* before = view->GetSlot(2).gamut.Get();
    const std::string adobe = kGamutViewColordAdobeRGB;
    // Puts another file into slot 0, so that sRGB.icc now stands first in slot 1. Slot -1 asks for
    // the slot that already has the path, hence the 1 expected next.
    view->SetProfile(0, GamutViewSpec(adobe), false);
    EXPECT_EQ(view->SetProfile(-1, GamutViewSpec(kGamutViewColordSRGB), false), 1);
    EXPECT_EQ(view->SetProfile(2, GamutViewSpec(kGamutViewColordSRGB), false), 2);
    EXPECT_EQ(view->GetSlot(2).gamut.Get(), before);

    // A gray profile: trimmed away in the last slot, kept without gamut before it.
    EXPECT_EQ(view->SetProfile(3, GamutViewSpec(gray), false), 2);
    // Slot 3 is gone again, so the load above answers with 2, the last slot left, and not with the
    // slot asked for.
    EXPECT_EQ(view->GetSlotCount(), 3);
    view->SetProfile(0, GamutViewSpec(gray), false);
    ASSERT_EQ(view->GetSlotCount(), 3);
    EXPECT_EQ(view->GetSlot(0).gamut.Get(), nullptr);
    // The slot keeps its file name although it has no gamut.
    EXPECT_EQ(VhTestStr(view->GetSlot(0).fileName), "gray.icc");
    window.ui.messages.clear();
    view->UpdateUI();
    const std::vector<VhUIRecorder::Message> set = window.Sent(VhGamutViewProfileSet);
    // One message for each slot, with an empty text for slot 0, which has no gamut.
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0].text, "");
    EXPECT_EQ(set[1].text, kGamutViewColordSRGB);
    // Two and not three: the slot without a gamut sends no intent.
    EXPECT_EQ(window.Sent(VhGamutViewProfileSetRendering).size(), 2u);
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().text, "1");

    // 11147 sets a colour; a negative slot is an index error.
    window.ui.messages.clear();
    // The comma in "20,5" has to be read as a decimal point. The slot keeps 20.5, while the slice
    // line checked below shows the value cut to 20.
    SendToGamutView(*view, VhGamutViewProfileLineColor, 1, "10 20,5 30");
    EXPECT_NEAR(view->GetSlot(1).lineColor.GetValue(1), 20.5, 1e-12);
    EXPECT_TRUE(VhTestContains(GamutViewSliceOf(window, 1), "sRGB.icc\t10\t20\t30\t"));
    EXPECT_EQ(
        VhErrorCodeOf([&] { SendToGamutView(*view, VhGamutViewProfileLineColor, -1, "1 2 3"); }),
        VhIndexError);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { SendToGamutView(*view, VhGamutViewProfileSelect, -1, kGamutViewColordSRGB, 1); }),
        VhIndexError);

    // A file that cannot be read: the slot keeps what it had.
    const std::string broken = (folder / "broken.icc").string();
    VhWriteTestFile(broken, "not a profile");
    // Any error will do here; what matters is that slot 1 still has its old file afterwards.
    EXPECT_NE(VhErrorCodeOf([&] { view->SetProfile(1, GamutViewSpec(broken), false); }), 0);
    EXPECT_EQ(VhTestStr(view->GetSlot(1).fileName), "sRGB.icc");
}

// A slot added by a load or by a rendering change takes slot 0's intent; a slot without a file
// keeps it whatever intent the change asks for.
TEST(VhGamutView, NewSlotsTakeTheIntentOfSlotZero)
{
    struct GamutIntentRow
    {
        const char* name;
        int32_t slot;
        bool byRendering;
    };
    // The second row loads slot 2 while only slot 0 exists, so the new slot does not follow
    // directly on an existing one.
    const GamutIntentRow rows[] = {
        {"slot 1 by a load", 1, false},
        {"slot 2 by a load", 2, false},
        {"slot 1 by a rendering change", 1, true},
    };
    GamutViewFakeWindow window;
    for (const GamutIntentRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh view for each row; otherwise the slot under test could exist already and would
        // not be a new one.
        auto view = MakeGamutView();
        view->SetProfile(0, GamutViewSpec(kGamutViewColordSRGB), false);
        view->SetRenderingIntent(0, 3);
        ASSERT_EQ(view->GetSlot(0).renderingIntent, 3);
        if (row.byRendering)
            view->SetRenderingIntent(row.slot, 0);
        else
            view->SetProfile(row.slot, GamutViewSpec(kGamutViewColordAdobeRGB), false);
        // Checked before GetSlot is called with this number. In the last row the new slot has
        // neither file nor gamut and still must not be trimmed.
        ASSERT_GT(view->GetSlotCount(), row.slot);
        EXPECT_EQ(view->GetSlot(row.slot).renderingIntent, 3);
    }
}

// A four-ink profile's cube runs through plain CMY with black added, not through a standard RGB
// space: its red corner is the profile's solid of magenta and yellow, as LittleCMS predicts.
TEST(VhGamutView, AFourInkCubeIsPlainCMYThroughTheProfile)
{
    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    ASSERT_EQ(view->SetProfile(0, GamutViewSpec(kGamutViewFogra29), false), 0);
    VhTrafoList* sampling = view->GetSlot(0).samplingTrafo.Get();
    // The transform is used on the next line, so the test has to stop here if the slot has none.
    ASSERT_NE(sampling, nullptr);
    // Brings the result to Lab whichever CIE space the chain ends in, so that it can be set beside
    // cmsCIELab.
    const VhVector red = VhConvertColor(
        VhColorTypeLab, sampling->Apply(VhVector(3, VhColorTypeRGB, 255.0, 0.0, 0.0)));

    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kGamutViewFogra29.c_str(), "r");
    ASSERT_NE(cmyk, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // cmsFLAGS_NOOPTIMIZE keeps LittleCMS from resampling the chain into a table of its own, whose
    // interpolation error would add to the difference measured.
    cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    // TYPE_CMYK_DBL counts ink in per cent. Red 255, 0, 0 is its complement in CMY: no cyan, full
    // magenta and full yellow, and here no black.
    const double solid[4] = {0.0, 100.0, 100.0, 0.0};
    cmsCIELab oracle;
    cmsDoTransform(t, solid, &oracle, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
    EXPECT_NEAR(red.GetValue(0), oracle.L, 1.0);
    EXPECT_NEAR(red.GetValue(1), oracle.a, 1.0);
    EXPECT_NEAR(red.GetValue(2), oracle.b, 1.0);
}

TEST(VhGamutView, LastFilterReloadsEveryTime)
{
    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    // The view finds the transform in the object manager under this name; the file spec carries
    // the name in place of a path.
    VhObjectMgr::Instance()->Add(VhGamutViewLastFilter, "VhTrafo", new GamutViewShrinkTrafo(),
                                 true);
    EXPECT_EQ(view->SetProfile(-1, GamutViewSpec(VhGamutViewLastFilter), false), 0);
    const VhGamut* first = view->GetSlot(0).gamut.Get();
    ASSERT_NE(first, nullptr);
    // For a file, slot -1 with a known path answers without a reload. This name must load again,
    // because another transform may have been put under it since.
    SendToGamutView(*view, VhGamutViewProfileSet, -1, VhGamutViewLastFilter);
    EXPECT_NE(view->GetSlot(0).gamut.Get(), first);
    EXPECT_EQ(VhTestStr(view->GetSlot(0).fileName), VhGamutViewLastFilter);
    // A Lab-to-Lab transform is drawn with fans around the cell centres.
    EXPECT_TRUE(VhTestContains(window.Sent(11144).back().text, "\nt\n"));
    // The object manager is shared by the whole program, and the next check needs the name to be
    // gone.
    VhObjectMgr::Instance()->RemoveByName(VhGamutViewLastFilter);

    // Without the shared transform the slot gets no gamut and is trimmed.
    EXPECT_EQ(view->SetProfile(0, GamutViewSpec(VhGamutViewLastFilter), false), -1);

    // A shared transform spans a gamut only from more than one channel into a CIE space.
    struct GamutLastFilterRow
    {
        const char* name;
        VhColorType source;
        VhColorType destination;
        int32_t slot;
    };
    // Gray has a single channel and RGB to RGB does not end in a CIE space, so both leave the view
    // without a slot, which is the result -1. Only the last row meets both conditions.
    const GamutLastFilterRow rows[] = {
        {"gray to Lab", VhColorTypeGray, VhColorTypeLab, -1},
        {"RGB to RGB", VhColorTypeRGB, VhColorTypeRGB, -1},
        {"RGB to Lab", VhColorTypeRGB, VhColorTypeLab, 0},
    };
    for (const GamutLastFilterRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectMgr::Instance()->Add(VhGamutViewLastFilter, "VhTrafo",
                                     new VhDefaultColorTrafo(row.source, row.destination), true);
        EXPECT_EQ(view->SetProfile(0, GamutViewSpec(VhGamutViewLastFilter), false), row.slot);
        VhObjectMgr::Instance()->RemoveByName(VhGamutViewLastFilter);
    }
}

TEST(VhGamutView, DataColoursAndTheirNames)
{
    const fs::path folder = VhTestFolder();
    VhModuleMgr* manager = VhModuleMgr::GetInstance();
    // The view needs a registered TIFF class to open the image. Both functions go through
    // VhObject*, because a void* has to be turned back into the very pointer type it was made
    // from.
    manager->Register([](void*) -> void* { return static_cast<VhObject*>(new VhPixMapTiff); },
                      [](void* object) { static_cast<VhObject*>(object)->Release(); }, "PixMapTiff",
                      "VhPixMap");
    const std::string image = (folder / "grey.tif").string();
    {
        VhObjectPtr<VhPixMapTiff> tiff(new VhPixMapTiff, true);
        // The 4 by 3 pixels come back below as 12 columns of Lab values, one for each pixel.
        tiff->Create(4, 3, VhColorTypeRGB, VhPixMapFormat8, 0, 128);
        tiff->Write(GamutViewSpec(image), nullptr);
    }

    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    // Mode 1 without text on a fresh view: the single colour L* 50.
    SendToGamutView(*view, VhGamutViewData, 1, "", -1);
    EXPECT_TRUE(view->HasData());
    EXPECT_EQ(VhTestStr(view->GetDataSpec().GetPath()), "50 0 0 Lab");
    EXPECT_EQ(window.Sent(VhGamutViewData).back().text, "50 0 0 Lab");
    EXPECT_EQ(window.Sent(VhGamutViewData).back().value1, 1);
    std::string points;
    // Value1 is the slot number for a slice line and -3 for the data points, which travel under
    // the same command.
    for (const VhUIRecorder::Message& message : window.Sent(VhGamutViewProfileData))
        if (message.value1 == -3) points = message.text;
    // The colour 50 0 0 gives one point at a* 0, b* 0; its L* lies near the view's starting
    // lightness, so the point is not left out.
    EXPECT_EQ(points, "c 255 255 255\nps 1\np 0 0\n");
    // The pane got the one colour.
    EXPECT_FALSE(window.Sent(VhColorSetData).empty());

    // A text of other than three numbers switches the data off; mode 0 hides without forgetting.
    SendToGamutView(*view, VhGamutViewData, 1, "50 0 Lab", -1);
    EXPECT_FALSE(view->HasData());
    SendToGamutView(*view, VhGamutViewData, 1, "60 5 -5", -1);
    SendToGamutView(*view, VhGamutViewData, 0, "", -1);
    EXPECT_FALSE(view->HasData());
    // The text outlives the switch to mode 0, so the data can be shown again without being entered
    // anew.
    EXPECT_EQ(VhTestStr(view->GetDataSpec().GetPath()), "60 5 -5");

    // An RGB image without profile is shown through Adobe RGB ...
    window.ui.messages.clear();
    window.chosen = image;
    SendToGamutView(*view, VhGamutViewData, 2, "", -1);
    // Exactly one request: mode 2 asked for the file, the earlier messages in modes 0 and 1 did
    // not.
    EXPECT_EQ(window.fileRequests, 1);
    EXPECT_EQ(window.Sent(VhGamutViewData).back().text, "grey.tif (AdobeRGB)");
    VhString name;
    const VhMatrix lab = view->GetDataColors(-1, name);
    ASSERT_EQ(lab.GetCols(), 12);
    // ... as LittleCMS reads it through colord's Adobe RGB (1998).
    {
        cmsHPROFILE rgb = cmsOpenProfileFromFile(kGamutViewColordAdobeRGB, "r");
        cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_8, labProfile, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        const uint8_t grey[3] = {128, 128, 128};
        cmsCIELab expected;
        cmsDoTransform(toLab, grey, &expected, 1);
        cmsDeleteTransform(toLab);
        cmsCloseProfile(labProfile);
        cmsCloseProfile(rgb);
        // Equal R, G and B give a neutral colour, so a* and b* are held against 0 and only L*
        // against LittleCMS.
        EXPECT_NEAR(lab(0, 0), expected.L, 0.5);
        EXPECT_NEAR(lab(1, 0), 0.0, 0.5);
        EXPECT_NEAR(lab(2, 0), 0.0, 0.5);
    }
    // ... unless the slot shown has a device transform that takes RGB.
    view->SetProfile(0, GamutViewSpec(kGamutViewColordSRGB), false);
    window.ui.messages.clear();
    // Mode 1 without a text takes the data already loaded, here the image, and value2 names the
    // slot to show it through.
    SendToGamutView(*view, VhGamutViewData, 1, "", 0);
    EXPECT_EQ(window.Sent(VhGamutViewData).back().text, "grey.tif (sRGB.icc)");
    // The comparison finds slot 0 as the data slot.
    SendToGamutView(*view, VhGamutViewProfileSelect, -2, "", 2);
    EXPECT_EQ(window.Sent(VhGamutViewData).back().text, "grey.tif (sRGB.icc)");
    // The module manager outlives the test, so the class registered above is taken out again for
    // the tests that follow.
    manager->Unregister("PixMapTiff");
}

TEST(VhGamutView, SelectCompareAndOneShownSlot)
{
    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    SendToGamutView(*view, VhGamutViewProfileSet, 0, kGamutViewColordSRGB);

    // Show slot 1 without a file: the user is asked; cancelled, the slot is still shown and the
    // views redraw in comparison mode.
    window.ui.messages.clear();
    SendToGamutView(*view, VhGamutViewProfileSelect, 1, "", 1);
    EXPECT_EQ(window.fileRequests, 1);
    // The cancelled request must not leave an empty slot 1 behind.
    EXPECT_EQ(view->GetSlotCount(), 1);
    ASSERT_FALSE(window.Sent(11144).empty());
    EXPECT_EQ(window.Sent(VhSelectLoadFile).at(0).text,
              "Select File\tUntitled.icc\tICC Files (*.icc)|*.icc");

    // Hide slot 0: no shown gamut.
    SendToGamutView(*view, VhGamutViewProfileSelect, 0, "", 0);
    // Hiding is not removing: the slot is still there, and it is shown again below for the
    // comparison.
    EXPECT_FALSE(view->GetSlot(0).shown);
    EXPECT_EQ(window.Sent(VhSupportsCommand).back().text, "0");
    view->SetProfileShown(0, true, true);

    // One shown slot: Name1, an empty Name2, Rendering and Volume1 only.
    window.ui.messages.clear();
    SendToGamutView(*view, VhGamutViewCompareProfiles, -1, "", -1);
    const VhUIRecorder::Message sent = window.Sent(VhGamutViewCompareProfiles).at(0);
    EXPECT_EQ(sent.value1, 0);
    EXPECT_EQ(sent.value2, 1);
    EXPECT_EQ(GamutViewCompareField(sent.text, "Name2"), "");
    EXPECT_NE(GamutViewCompareField(sent.text, "Volume1"), "<none>");
    EXPECT_EQ(GamutViewCompareField(sent.text, "Volume2"), "<none>");
    // Four keys with their values are eight fields, which makes seven tabs; an extra pair would
    // raise the count to nine.
    EXPECT_EQ(std::count(sent.text.begin(), sent.text.end(), '\t'), 7);

    // Another intent reloads the slot with it.
    SendToGamutView(*view, VhGamutViewProfileSetRendering, -1, "", 0);
    EXPECT_EQ(view->GetSlot(0).renderingIntent, 0);
    EXPECT_EQ(window.Sent(VhGamutViewProfileSetRendering).back().value2, 0);
}

TEST(VhGamutView, ProfileListOfDisplayAndOutputClasses)
{
    const fs::path installed = VhTestFolder() / "gamutview-installed";
    fs::create_directories(installed);
    fs::copy_file(kGamutViewColordSRGB, installed / "sRGB.icc");
    fs::copy_file(kGamutViewFogra29, installed / "fogra29_v2.icc");
    VhRefArray<VhFileSpec> folders;
    folders.Append(GamutViewSpec(installed.string()));
    // The list manager is shared, so its folders are replaced and the system folders emptied: the
    // list then holds just the two copies. SetDirty makes it read the folders again instead of
    // answering from an earlier scan.
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);

    GamutViewFakeWindow window;
    auto view = MakeGamutView();
    view->HandleMessage(VhCommMessage(VhICCProfileMgrList, view->GetHandle(), 0));
    const std::vector<VhUIRecorder::Message>& sent = window.ui.messages;
    // An opening message with an empty text, then a caption and one profile for each of the two
    // classes, then the closing message.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].command, VhICCProfileMgrList);
    EXPECT_EQ(sent[0].text, "");
    // The expected captions come from the same function as the view's own, so the test does not
    // fix how a caption is decorated. Three calls leave two entries, as the empty caption adds
    // none.
    VhProfileList captions;
    VhAddProfileListSeparator(captions, "Display Class");
    VhAddProfileListSeparator(captions, "");
    VhAddProfileListSeparator(captions, "Output Class");
    ASSERT_EQ(captions.GetCount(), 2);
    EXPECT_EQ(sent[1].text, VhTestStr(captions.GetAt(0).GetFileName()));
    EXPECT_EQ(sent[2].value1, int32_t(VhFourCC("mntr")));
    // ICC signatures have four characters, so "RGB " needs its trailing blank.
    EXPECT_EQ(sent[2].value2, int32_t(VhFourCC("RGB ")));
    EXPECT_EQ(sent[2].text, (installed / "sRGB.icc").string());
    EXPECT_EQ(sent[3].text, VhTestStr(captions.GetAt(1).GetFileName()));
    EXPECT_EQ(sent[4].value1, int32_t(VhFourCC("prtr")));
    EXPECT_EQ(sent[4].value2, int32_t(VhFourCC("CMYK")));
    EXPECT_EQ(sent[5].command, 2006);
    for (const VhUIRecorder::Message& message : sent)
        EXPECT_EQ(message.target, view->GetHandle());
}

TEST(VhGamutView, StandAloneWindowOpensLogsAndCloses)
{
    GamutViewFakeWindow window;
    const VhCommandFactory factory = VhFindCommandFactory(11140);
    ASSERT_NE(factory, nullptr);
    factory(VhCommMessage(11140, 0, 0));
    const std::vector<VhUIRecorder::Message> opened = window.Sent(11140);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, 0);
    // The opening message has target 0, as the window has no handle of its own yet; value1 tells
    // which model it belongs to, and the messages below are sent to that handle.
    const int32_t handle = opened[0].value1;
    VhCommObject* model = VhCommObject::FromHandle(handle);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(window.Sent(VhGamutViewLightness).at(0).value1, 50);

    VhCommObject::Broadcast(VhCommMessage(VhGraphPointSelected, handle, 0, "12.5 -6.7"));
    ASSERT_EQ(window.Sent(VhAddLog).size(), 1u);
    // The point arrives as free text and is logged with two decimals and a line end.
    EXPECT_EQ(window.Sent(VhAddLog)[0].text, "12.50 -6.70\n");
    EXPECT_EQ(window.Sent(VhAddLog)[0].target, 0);

    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle, 0));
    ASSERT_EQ(window.Sent(VhCloseWindow).size(), 1u);
    EXPECT_EQ(window.Sent(VhCloseWindow)[0].target, handle);
    // Closing ends the model as well: its handle no longer finds an object, so the pointer taken
    // above must not be used after this.
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}
