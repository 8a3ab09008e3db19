// The device-link tests of the profile test runner (purity, ink saving, merge) on small links
// sampled in the test from chosen functions and settings.
#include "VhICCProfileTest.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhGlobalData.h"
#include "VhProfileTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace VhProfileTestTools;
using LinkFunction = std::function<VhVector(const VhVector&)>;

// Hands the colour back unchanged, so no check can see a gain or a loss. It is the baseline of the
// purity, total ink and ink saving tests.
VhVector LinkIdentity(const VhVector& in)
{
    return in;
}

// Linear functions are sampled exactly by the two corners of every axis.
VhObjectPtr<VhICCProfile> MakeTestLink(VhColorType src, VhColorType dst, LinkFunction f,
                                       const VhDataBase& info)
{
    // The last argument is the number of grid points per axis. With two, an ink is sampled at 0
    // and 100 only, so a bend between them would be lost. A test with a curved function calls
    // MakeFunctionLink itself with a finer grid.
    return MakeFunctionLink(src, dst, std::move(f), info, 2);
}

// Runs one test type at intent 0 and returns the results, which stay usable after the runner is
// gone. It fits only types whose RunTest returns false, such as purity and ink saving. The merge
// test expects true and so builds its own runner.
VhTestResult RunLinkTest(VhICCProfile& link, int32_t type, VhICCProfileTest** keep = nullptr)
{
    VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(&link, false), true);
    runner->SetIntent(0);
    // False does not mean that there is nothing to read: the results fetched next hold passing and
    // failing entries alike. The check is not fatal, so the results are fetched even if it fails.
    EXPECT_FALSE(runner->RunTest(type));
    VhTestResult results;
    runner->GetResults(results);
    if (keep)
    {
        // The local pointer gives up its reference on return, so a second one is taken for the
        // caller. The caller has to put the raw pointer into a VhObjectPtr built with true, as the
        // ink saving tests do with held, or the runner is never released.
        runner->Retain();
        *keep = runner.Get();
    }
    return results;
}

// These titles are the keys under which the results are looked up, so they must match the runner's
// wording to the letter. They cover the eight yes-or-no checks; total ink and maximum ink per
// channel are entries of their own.
const char* const kPurityNames[] = {
    "Preserves 100% black",       "Preserves white",          "Preserves gray",
    "Preserves duplex colors",    "Preserves triplex colors", "Preserves primary colors",
    "Preserves secondary colors", "Preserves 400% ink",
};
} // namespace

TEST(VhICCProfileLinkTestsTest, PurityOfAnIdentityLinkIsYesEverywhere)
{
    // With 0 no flag holds the link to anything; 65535 sets the sixteen lowest bits, which include
    // every flag used in this file. A link that changes nothing has to pass in both cases.
    for (const char* exceptions : {"0", "65535"})
    {
        SCOPED_TRACE(exceptions);
        VhObjectPtr<VhICCProfile> link = MakeTestLink(
            VhColorTypeCMYK, VhColorTypeCMYK, LinkIdentity, InfoOf({{"DLExceptions", exceptions}}));
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        for (const char* name : kPurityNames)
        {
            SCOPED_TRACE(name);
            ASSERT_TRUE(results.HasTest(name));
            EXPECT_EQ(results.GetResultText(name), "YES");
            EXPECT_TRUE(results.GetSuccess(name));
        }
        // The same answers are also stored under a path below Tests. The empty default makes a
        // missing entry fail the comparison instead of passing unnoticed.
        EXPECT_EQ(results.GetString("Tests/PreservesGray/Values/Gray", ""), "YES");
        EXPECT_EQ(results.GetString("Tests/Preserves100PctBlack/Values/Black100Pct", ""), "YES");
        // Four inks at 100 give 400.0%. That is just within the default limit of 100 per input
        // channel, as no InkTotal is set here.
        EXPECT_EQ(results.GetResultText("Total ink"), "400.0%");
        EXPECT_TRUE(results.GetSuccess("Total ink"));
        EXPECT_EQ(results.GetResultText("Maximum ink per channel"),
                  VhFormatColor(VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100), nullptr, 0));
        // The eight named checks plus total ink and maximum ink per channel make ten, so an
        // additional or a lost entry is noticed.
        EXPECT_EQ(results.GetTestCount(), 10);
    }
}

TEST(VhICCProfileLinkTestsTest, PurityOfALinkThatLightensBlack)
{
    // K 100 becomes 99.5; nothing else gains ink.
    const LinkFunction lighter = [](const VhVector& in)
    {
        VhVector out = in;
        // Black is scaled over its whole range, 50 to 49.75 and 100 to 99.5, and the colour inks
        // stay as they are. The link therefore only loses ink, and checks that look for a gain
        // find none.
        out[3] = in[3] * 0.995;
        return out;
    };
    struct Row
    {
        const char* name;
        const char* exceptions;
        // This is the Success value, not whether black survives the link. The text is NO in all
        // four rows, and only the row with flag 1 turns that into a failure.
        bool blackPasses;
        // K 100 alone is a duplex colour whose solid the link cuts.
        bool duplexPasses;
    };
    // The last two rows exchange the outcomes. Flag 1 holds the link to pure black alone. 4606
    // includes the duplex flag 256 but neither 1 nor 1024, so the black is reported and not
    // failed, and the 0.5 of black missing from 400% ink does not fail its check either.
    const Row rows[] = {
        {"no exceptions", "0", true, true},
        {"no exceptions recorded", nullptr, true, true},
        {"PureBlack", "1", false, true},
        {"every other check's flag", "4606", true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A row without exceptions gets an empty data base, not an entry with an empty value. A
        // link that records no DLExceptions has to be judged like one that records 0.
        VhObjectPtr<VhICCProfile> link =
            MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, lighter,
                         row.exceptions ? InfoOf({{"DLExceptions", row.exceptions}}) : VhDataBase());
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        EXPECT_EQ(results.GetSuccess("Preserves 100% black"), row.blackPasses);
        // The expected colour goes through the same formatter as the result, so this test depends
        // on the value 99.5 and not on how a colour is written.
        const VhString lightBlack =
            VhFormatColor(VhVector(4, VhColorTypeCMYK, 0, 0, 0, 99.5), nullptr, 0);
        EXPECT_EQ(results.GetResultText("Preserves 100% black"),
                  "NO (100% black becomes " + lightBlack + ")");
        EXPECT_EQ(results.GetString("Tests/Preserves100PctBlack/ColorValues/Result/Value", ""),
                  "NO");
        EXPECT_EQ(results.GetString("Tests/Preserves100PctBlack/ColorValues/Vector", ""),
                  lightBlack);
        EXPECT_EQ(results.GetSuccess("Preserves duplex colors"), row.duplexPasses);
        // The two checks whose outcome depends on the row are left out here. The names are turned
        // into std::string first because comparing two character pointers would compare addresses,
        // not text.
        for (const char* name : kPurityNames)
        {
            SCOPED_TRACE(name);
            if (std::string(name) != "Preserves 100% black" &&
                std::string(name) != "Preserves duplex colors")
            {
                EXPECT_TRUE(results.GetSuccess(name)) << results.GetResultText(name).CStr();
            }
        }
    }
}

// Full black that gains half a percent of one colour ink is no pure black any more.
TEST(VhICCProfileLinkTestsTest, BlackThatGainsAColourInkIsNotPure)
{
    // Cyan and yellow are the first and the last of the colour inks, so a check that looks at one
    // of them alone would miss a case.
    for (const int32_t channel : {0, 2})
    {
        SCOPED_TRACE(channel);
        const LinkFunction tinted = [channel](const VhVector& in)
        {
            VhVector out = in;
            // At full black and no cyan the gain is 0.005 x 100 x 1 = 0.5. The last factor brings
            // it down to 0 at a full colour ink, so 100 stays 100 and the function never asks for
            // more ink than the table can hold.
            out[channel] = in[channel] + 0.005 * in[3] * (1 - in[channel] / 100);
            return out;
        };
        VhObjectPtr<VhICCProfile> link =
            MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, tinted, InfoOf({{"DLExceptions", "1"}}));
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        VhVector black(4, VhColorTypeCMYK, 0, 0, 0, 100);
        black[channel] = 0.5;
        EXPECT_FALSE(results.GetSuccess("Preserves 100% black"));
        EXPECT_EQ(VhTestStr(results.GetString("Tests/Preserves100PctBlack/ColorValues/Vector", "")),
                  VhTestStr(VhFormatColor(black, nullptr, 0)));
    }
}

// White that gains ink and full ink that loses some each fail their check, when their flag
// holds the link to it, with the colour or the deviation in the text.
TEST(VhICCProfileLinkTestsTest, WhiteThatGainsInkAndFullInkThatLosesSome)
{
    struct WhiteAndFullRow
    {
        const char* name;
        LinkFunction link;
        const char* exceptions;
        const char* check;
        // The complete result text, compared as a whole. The white row formats its colour with
        // VhFormatColor, while the full-ink row spells its deviation out.
        std::string text;
    };
    const WhiteAndFullRow rows[] = {
        {"white gains cyan",
         [](const VhVector& in)
         {
             VhVector out = in;
             // The product is 1 on bare paper and 0 as soon as one ink is full. Of the sixteen
             // corners of the grid only the paper changes, from 0 to 0.5 cyan, so the solids keep
             // their values.
             out[0] = in[0] + 0.5 * (1 - in[0] / 100) * (1 - in[1] / 100) * (1 - in[2] / 100) *
                                  (1 - in[3] / 100);
             return out;
         },
         "128", "Preserves white",
         "NO (white becomes " +
             VhTestStr(VhFormatColor(VhVector(4, VhColorTypeCMYK, 0.5, 0, 0, 0), nullptr, 0)) +
             ")"},
        {"400 % loses one of black",
         [](const VhVector& in)
         {
             VhVector out = in;
             // With four full inks the product is 1e8, so black drops by 1 to 99. If any ink is
             // missing the product is 0 and nothing changes, which keeps the loss away from pure
             // black and from the other solids.
             out[3] = in[3] - in[0] * in[1] * in[2] * in[3] / 1e8;
             return out;
         },
         "1024", "Preserves 400% ink", "NO (deviation: 1.0%)"},
    };
    for (const WhiteAndFullRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link = MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, row.link,
                                                      InfoOf({{"DLExceptions", row.exceptions}}));
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        EXPECT_FALSE(results.GetSuccess(row.check));
        EXPECT_EQ(VhTestStr(results.GetResultText(row.check)), row.text);
        // Cyan on the paper is also an ink that no primary holds; judged by its own flag.
        const std::string primary = VhTestStr(results.GetResultText("Preserves primary colors"));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins that way. It must do so for the white row and must not for the full-ink
        // row, where ink is lost and none is gained.
        EXPECT_EQ(primary.rfind("NO (maximum deviation: 0.5 at 0 0 0 0", 0) == 0,
                  std::string(row.check) == "Preserves white")
            << primary;
        // The rows set 128 or 1024, and neither is the flag of the primary check. A NO in its text
        // therefore leaves Success true.
        EXPECT_TRUE(results.GetSuccess("Preserves primary colors"));
    }
}

// Cyan that gains 2 % magenta makes a cyan solid no primary, cyan with yellow no secondary, and
// neither a duplex nor a triplex colour any more; 2 % black added to cyan leaves a duplex and a
// triplex colour. Each check names the largest trace, the primary the earliest sample of it.
TEST(VhICCProfileLinkTestsTest, ATraceInCyanSpoilsTheColourClassesItLeaves)
{
    // One trace added to a link that otherwise changes nothing, with the answer expected from each
    // of the four colour classes.
    struct TraceRow
    {
        const char* name;
        // The channel that gains the trace.
        int32_t traced;
        // The expected beginnings of the texts, one for each name in checks and in the same order.
        // The loop reads both by one index, so a change to one list needs the same change in the
        // other.
        std::vector<const char*> texts;
        // Only beside yellow, which no primary holds.
        bool withYellow = false;
    };
    // Cyan with a trace of magenta alone is still a secondary colour.
    const std::string cyanSolid = "NO (maximum deviation: 2.0 at 100 0 0 0)";
    // The order here decides which entry of texts is compared. Index 1, the secondary colours, is
    // also singled out by number in the loop.
    const char* const checks[] = {"Preserves primary colors", "Preserves secondary colors",
                                  "Preserves duplex colors", "Preserves triplex colors"};
    // Black is not counted as an ink of a duplex or triplex colour, so the black row keeps YES for
    // both. Beside yellow, the magenta trace appears only where cyan and yellow print together.
    // That is no primary and no duplex colour, but it makes a secondary colour hold a third ink
    // and takes a triplex colour out of its class.
    const TraceRow rows[] = {
        {"magenta",
         1,
         {"NO (maximum deviation: 2.0 at 100 0 0 0)", "NO (maximum deviation: 2.0 at ",
          "NO (maximum deviation: 2.0 at ", "NO (maximum deviation: 2.0 at "}},
        {"black",
         3,
         {"NO (maximum deviation: 2.0 at 100 0 0 0)", "NO (maximum deviation: 2.0 at ", "YES",
          "YES"}},
        {"magenta beside yellow",
         1,
         {"YES", "NO (maximum deviation: 2.0 at ", "YES", "NO (maximum deviation: 2.0 at "},
         true},
    };
    for (const TraceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t traced = row.traced;
        const bool withYellow = row.withYellow;
        const LinkFunction link = [traced, withYellow](const VhVector& in)
        {
            VhVector out = in;
            // Full cyan without the traced ink gains 2 x 100 / 100 = 2, half the cyan gains 1.
            // With withYellow set the gain is also scaled by yellow and vanishes without it. The
            // last factor stops the traced ink from passing 100.
            out[traced] = in[traced] + 2 * in[0] / 100 * (withYellow ? in[2] / 100 : 1) *
                                           (1 - in[traced] / 100);
            return out;
        };
        // 4896 is 4096 + 512 + 256 + 32 and holds the link to these four checks. With 0 the same
        // texts must appear, but none of them counts as a failure.
        for (const char* exceptions : {"0", "4896"})
        {
            SCOPED_TRACE(exceptions);
            VhObjectPtr<VhICCProfile> profile = MakeTestLink(
                VhColorTypeCMYK, VhColorTypeCMYK, link, InfoOf({{"DLExceptions", exceptions}}));
            VhTestResult results = RunLinkTest(*profile, VhProfileTestDeviceLinkPurity);
            for (size_t i = 0; i < std::size(checks); ++i)
            {
                SCOPED_TRACE(checks[i]);
                const std::string text = VhTestStr(results.GetResultText(checks[i]));
                // Only the beginning is compared, because for most classes the expected text stops
                // before the sample at which the largest trace was found.
                EXPECT_EQ(text.rfind(row.texts[i], 0), 0u) << text;
                // The shortened text would also accept the cyan solid as the sample. For the
                // secondary colours that would be wrong when magenta is traced, so here the whole
                // text is compared with the one naming that solid.
                if (row.traced == 1 && i == 1)
                {
                    EXPECT_NE(text, cyanSolid);
                }
                EXPECT_EQ(results.GetSuccess(checks[i]),
                          std::string(exceptions) == "0" || text == "YES");
            }
            // The trace grows with cyan, so black printed alone gains nothing and the gray check
            // has to stay at YES for each row.
            EXPECT_EQ(VhTestStr(results.GetResultText("Preserves gray")), "YES");
        }
    }
}

TEST(VhICCProfileLinkTestsTest, DuplexColorsKeepTheirSolids)
{
    // Cyan scaled: no channel gains ink, the cyan solid moves by (1 - factor) x 100.
    struct Row
    {
        const char* name;
        double factor;
        // The beginning of the expected text. It ends after the cyan value of the sample, so the
        // other three inks of the reported solid are left open.
        const char* text;
        // Taken from the mid tones, none from the solid; a bowed curve needs a finer grid.
        double bow = 0;
        int32_t grid = 2;
        // Cut from the cyan solid beside full magenta, which no duplex colour holds.
        double besideMagenta = 0;
    };
    // A loss of 0.02 is reported and one of 0.008 is not, so the tolerance lies between the two.
    // The first of these prints as 0.0 because the text has one decimal: a NO beside 0.0 is
    // intended. The first row leaves 77.8 of 100, hence 22.2.
    const Row rows[] = {
        {"solid cut to 77.8 %", 0.778, "NO (maximum deviation: 22.2 at 100 "},
        {"solid cut by 0.02, above the tolerance", 0.9998, "NO (maximum deviation: 0.0 at 100 "},
        {"solid cut by 0.008, within the tolerance", 0.99992, "YES"},
        {"solid kept", 1.0, "YES"},
        {"mid tones lighter, the solid kept", 1.0, "YES", 0.1, 5},
        {"solid cut beside magenta only", 1.0, "YES", 0, 2, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double factor = row.factor, bow = row.bow, besideMagenta = row.besideMagenta;
        const LinkFunction cut = [factor, bow, besideMagenta](const VhVector& in)
        {
            VhVector out = in;
            // With a bow of 0.1, cyan 50 becomes 50 - 0.1 x 50 x 50 / 100 = 47.5, while 0 and 100
            // stay. A grid of two would never see that dip; five points sample 25, 50 and 75 as
            // well. With besideMagenta 5, full cyan drops to 95 under full magenta and stays 100
            // without magenta.
            out[0] = in[0] * factor - bow * in[0] * (100 - in[0]) / 100 -
                     besideMagenta * in[0] * in[1] / 1e4;
            return out;
        };
        const bool kept = std::string(row.text) == "YES";
        // 256 is the flag that holds the link to its duplex colours. With 0 a cut solid is still
        // reported in the text but passes.
        for (const char* exceptions : {"0", "256"})
        {
            SCOPED_TRACE(exceptions);
            VhObjectPtr<VhICCProfile> link =
                MakeFunctionLink(VhColorTypeCMYK, VhColorTypeCMYK, cut,
                                 InfoOf({{"DLExceptions", exceptions}}), row.grid);
            VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
            const std::string text = results.GetResultText("Preserves duplex colors").CStr();
            EXPECT_EQ(text.rfind(row.text, 0), 0u) << text;
            EXPECT_EQ(results.GetSuccess("Preserves duplex colors"),
                      kept || std::string(exceptions) == "0");
            // The YES below Values is expected only when the solids are kept. For a link that cuts
            // them this key has to read as empty, not as NO.
            EXPECT_EQ(results.GetString("Tests/PreservesDuplexColors/Values/DuplexColors", ""),
                      kept ? "YES" : "");
            // Pure all the same: the primaries gain no ink.
            EXPECT_EQ(results.GetResultText("Preserves primary colors"), "YES");
        }
    }
}

TEST(VhICCProfileLinkTestsTest, PurityOfACMYKToRGBLinkWritesBlackAndWhiteOnly)
{
    const LinkFunction toRGB = [](const VhVector& in)
    {
        // Black scales the three channels together. Black 100 gives 0 0 0 and bare paper gives 255
        // 255 255; cyan 50 with black 50 gives a red of 255 x 0.5 x 0.5 = 63.75.
        const double k = 1 - in[3] / 100;
        return VhVector(3, VhColorTypeRGB, 255 * (1 - in[0] / 100) * k, 255 * (1 - in[1] / 100) * k,
                        255 * (1 - in[2] / 100) * k);
    };
    VhObjectPtr<VhICCProfile> link =
        MakeFunctionLink(VhColorTypeCMYK, VhColorTypeRGB, toRGB, InfoOf({{"DLExceptions", "0"}}));
    VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
    // The whole list of keys is compared, order included. An ink check written for this link,
    // whose output holds no inks, would fail here as much as a missing entry.
    EXPECT_EQ(TestKeys(results),
              (std::vector<std::string>{"Preserves100PctBlack", "PreservesWhite"}));
    EXPECT_EQ(results.GetResultText("Preserves 100% black"), "YES");
}

TEST(VhICCProfileLinkTestsTest, TotalInkFailsAboveTheLimitAndAHundredth)
{
    struct Row
    {
        const char* name;
        // Null leaves InkTotal out of the link's info, so the limit has to come from the number of
        // input channels.
        const char* inkTotal;
        const char* exceptions;
        bool passes;
        // The input; any but CMYK prints the one CMYK colour given for every input.
        VhColorType source = VhColorTypeCMYK;
        // Left empty, the link is the identity and its largest output is 400. Otherwise these four
        // inks are printed for any input, so their sum is the total to be judged.
        std::vector<double> printed = {};
        const char* sum = "400.00";
    };
    // 399.99 plus the hundredth reaches 400 and passes; 399.98 plus the hundredth is 399.99 and
    // fails. The default depends on the input, not on the four output inks: 300 for RGB and 100
    // for gray. An output of 301 or 101 is thus one too many.
    const Row rows[] = {
        {"limit plus a hundredth reaches the total", "399.99", "0", true},
        {"just below", "399.98", "0", false},
        {"FullBlack lifts the limit to 400", "300", "1024", true},
        {"default: 100 per input channel", nullptr, "0", true},
        {"RGB in: 300 by default",
         nullptr,
         "0",
         true,
         VhColorTypeRGB,
         {100, 100, 100, 0},
         "300.00"},
        {"RGB in: more than 300",
         nullptr,
         "0",
         false,
         VhColorTypeRGB,
         {100, 100, 100, 1},
         "301.00"},
        {"gray in: 100 by default", nullptr, "0", true, VhColorTypeGray, {50, 50, 0, 0}, "100.00"},
        {"gray in: more than 100", nullptr, "0", false, VhColorTypeGray, {50, 50, 1, 0}, "101.00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase info = InfoOf({{"DLExceptions", row.exceptions}});
        if (row.inkTotal) info.SetString("InkTotal", row.inkTotal);
        const std::vector<double> printed = row.printed;
        // In the CMYK rows printed is empty, and calling this function would read past its end.
        // The choice below passes LinkIdentity for those rows, so it is built but never run.
        const LinkFunction print = [printed](const VhVector&)
        { return VhVector(4, VhColorTypeCMYK, printed[0], printed[1], printed[2], printed[3]); };
        VhObjectPtr<VhICCProfile> link =
            MakeTestLink(row.source, VhColorTypeCMYK,
                         printed.empty() ? LinkFunction(LinkIdentity) : print, info);
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        EXPECT_EQ(results.GetSuccess("Total ink"), row.passes);
        EXPECT_EQ(results.GetString("Tests/TotalInk/Values/Sum", ""), row.sum);
        // Values/Result is written only when the total is above the limit, so its presence marks a
        // failure.
        EXPECT_EQ(results.HasKey("Tests/TotalInk/Values/Result"), !row.passes);
    }
}

TEST(VhICCProfileLinkTestsTest, GrayFlagsJudgeEvenASmallGrayDeviation)
{
    // Black gains a trace of cyan, or of yellow: 0.008 at K 100.
    struct Row
    {
        const char* name;
        const char* exceptions;
        bool passes;
        int32_t channel = 0;
    };
    // 4 and 8 are separate flags and 12 is both together. Either alone is enough to hold the gray
    // to its exact value, and the last row repeats the case with yellow in place of cyan.
    const Row rows[] = {
        {"no gray flag", "0", true},
        {"LinearizeGray", "4", false},
        {"IgnoreGray", "8", false},
        {"PureGray", "12", false},
        {"PureGray, yellow", "12", false, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t channel = row.channel;
        const LinkFunction tinted = [channel](const VhVector& in)
        {
            VhVector out = in;
            // The trace is proportional to black, 0.004 at 50 and 0.008 at 100. That is too little
            // for the 0.01 at which the text turns to NO, and yet not zero.
            out[channel] = in[channel] + 0.00008 * in[3];
            return out;
        };
        VhObjectPtr<VhICCProfile> link = MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, tinted,
                                                      InfoOf({{"DLExceptions", row.exceptions}}));
        VhTestResult results = RunLinkTest(*link, VhProfileTestDeviceLinkPurity);
        // Recorded, judged by the flag, but below 0.01 the text still reads YES.
        EXPECT_EQ(results.GetSuccess("Preserves gray"), row.passes);
        EXPECT_EQ(results.GetResultText("Preserves gray"), "YES");
        // The recorded result is NO in each row, even where the flag is 0 and Success is true. The
        // recorded deviation 0.008 appears as 0.01 because it is rounded to two decimals.
        EXPECT_EQ(results.GetString("Tests/PreservesGray/ColorValues/Result/Value", ""), "NO");
        EXPECT_STREQ(
            results.GetString("Tests/PreservesGray/ColorValues/MaximumDeviation", "").CStr(),
            "0.01");
    }
}

TEST(VhICCProfileLinkTestsTest, PurityHelpers)
{
    struct Row
    {
        const char* name;
        VhVector color;
        bool duplex;
        bool triplex;
    };
    // A duplex sample holds at most one of cyan, magenta and yellow, and a triplex sample at most
    // two. Black does not count, and bare paper belongs to both.
    const Row rows[] = {
        {"paper", VhVector(4, VhColorTypeCMYK, 0, 0, 0, 0), true, true},
        {"cyan and magenta", VhVector(4, VhColorTypeCMYK, 50, 50, 0, 0), false, true},
        {"cyan and black", VhVector(4, VhColorTypeCMYK, 50, 0, 0, 10), true, true},
        {"three inks", VhVector(4, VhColorTypeCMYK, 50, 50, 50, 0), false, false},
        {"two inks and black", VhVector(4, VhColorTypeCMYK, 50, 50, 0, 10), false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhICCProfileTest::IsDuplexSample(row.color), row.duplex);
        EXPECT_EQ(VhICCProfileTest::IsTriplexSample(row.color), row.triplex);
    }
    // In the first pair magenta 2 and yellow 1 stand against 0 while cyan 3 is below 5, so the
    // answer is 2. In the second no ink lies above its counterpart. The answer is then 0 and not a
    // negative number.
    EXPECT_EQ(VhICCProfileTest::MaxContamination(VhVector(4, VhColorTypeCMYK, 3, 2, 1, 7),
                                                 VhVector(4, VhColorTypeCMYK, 5, 0, 0, 7)),
              2.0);
    EXPECT_EQ(VhICCProfileTest::MaxContamination(VhVector(4, VhColorTypeCMYK, -1, -2, 1, 7),
                                                 VhVector(4, VhColorTypeCMYK, 0, 0, 5, 7)),
              0.0);
    VhMatrix samples(4, 1, VhColorTypeCMYK);
    // The inks are chosen to need rounding in the text, 10.4 to 10 and 99.6 to 100.
    samples.SetColumn(0, VhVector(4, VhColorTypeCMYK, 10.4, 0, 0, 99.6));
    EXPECT_EQ(VhICCProfileTest::PreservationResultText(0.5, 0, samples),
              "NO (maximum deviation: 0.5 at 10 0 0 100)");
    // Just below 0.01 a deviation no longer counts in the text, although a valid sample is given.
    EXPECT_EQ(VhICCProfileTest::PreservationResultText(0.0099, 0, samples), "YES");
    // A sample index of -1 means that no sample was found. The answer is YES whatever the
    // deviation, and no column is read.
    EXPECT_EQ(VhICCProfileTest::PreservationResultText(0.5, -1, samples), "YES");
}

namespace
{
// The mean CMYK of TR003.ti3, the published measurements of the IT8.7/4 chart.
std::vector<double> Tr003MeanInk()
{
    // Each patch is divided by the count as it is added, so the sum is already the mean. A file
    // without patches leaves four zeros.
    const std::vector<std::vector<double>> cmyk = ReadNumberLines(OracleFile("tr003_cmyk.txt"));
    std::vector<double> mean(4, 0.0);
    for (const std::vector<double>& patch : cmyk)
        for (size_t c = 0; c < 4; ++c)
            mean[c] += patch[c] / double(cmyk.size());
    return mean;
}
} // namespace

TEST(VhICCProfileLinkTestsTest, InkSavingOfIdentityAndScaledLinks)
{
    VhObjectPtr<VhICCProfile> identity =
        MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, LinkIdentity, VhDataBase());
    VhTestResult results = RunLinkTest(*identity, VhProfileTestParvane);
    EXPECT_EQ(results.GetResultText("Parvane amount"), "0.0%");
    EXPECT_EQ(results.GetResultText("Parvane Failure (CMY-Max)"), "0.0");
    EXPECT_EQ(results.GetResultText("Parvane Failure (TAC-Max)"), "0.0");
    EXPECT_EQ(results.GetString("Tests/ParvaneFailureCMYMax/Values/CMYIncrease", ""), "0.00");
    EXPECT_EQ(results.GetString("Tests/ParvaneFailureTACMax/Values/TACIncrease", ""), "0.00");
    // No link profiles found and no reference set: no reference entries.
    EXPECT_FALSE(results.HasTest("Parvane average error to reference"));

    const LinkFunction saving = [](const VhVector& in)
    {
        VhVector out = in;
        // The three colour inks lose a tenth and black, the fourth channel, is left alone. Its
        // share of the saving must come out as 0.
        for (int32_t c = 0; c < 3; ++c)
            out[c] = 0.9 * in[c];
        return out;
    };
    VhObjectPtr<VhICCProfile> scaled =
        MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, saving, VhDataBase());
    results = RunLinkTest(*scaled, VhProfileTestParvane);
    const std::vector<double> mean = Tr003MeanInk();
    const double total = mean[0] + mean[1] + mean[2] + mean[3];
    // The saving is measured against the mean of all four inks. With means of 40, 40, 40 and 20 it
    // would be 12 of 140, or 8.6%, and not the 10% taken from each colour ink.
    const double saved = 0.1 * (mean[0] + mean[1] + mean[2]);
    EXPECT_NEAR(results.GetDouble("Tests/ParvaneAmount/Values/Total", -1), 100 * saved / total,
                0.006);
    const char* channels[] = {"Cyan", "Magenta", "Yellow", "Black"};
    VhString text;
    for (size_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(channels[c]);
        // A channel's share also refers to the total ink and not to that channel. The four shares
        // therefore add up to the amount checked above.
        const double share = c < 3 ? 100 * 0.1 * mean[c] / total : 0.0;
        EXPECT_NEAR(results.GetDouble(VhString("Tests/ParvaneAmountPerChannel/PerChannelInfo/"
                                               "PerChannel/") +
                                          channels[c],
                                      -1),
                    share, 0.006);
        // A blank follows each channel, the last one too, so the expected text ends in a blank.
        text += VhString(channels[c]) + VhString::Format(": %.1f%% ", share);
    }
    EXPECT_EQ(results.GetResultText("Parvane amount per channel"), text);
    EXPECT_TRUE(results.GetSuccess("Parvane amount"));
    // The Ink-Change entries belong to the iteration, which is off unless the global setting of
    // the next test is switched on.
    EXPECT_FALSE(results.HasTest("Parvane Ink-Change"));
}

TEST(VhICCProfileLinkTestsTest, InkSavingFindsGrowingInkAndIteratesOnRequest)
{
    // One percent more cyan at no cyan, nothing at full cyan.
    const LinkFunction growing = [](const VhVector& in)
    {
        VhVector out = in;
        // Cyan 0 becomes 1, 50 becomes 50.5 and 100 stays 100. The growth is therefore largest
        // wherever cyan is missing, whatever the other inks are.
        out[0] = 0.99 * in[0] + 1.0;
        return out;
    };
    VhObjectPtr<VhICCProfile> link =
        MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, growing, VhDataBase());
    // The setting is global to the program, so it is switched off again straight after the run and
    // before the checks. Left on, it would add Ink-Change entries to other ink saving tests, and
    // one of them expects none.
    VhGlobalDataSetBool("ICCProfileTestParvaneIterate", true);
    VhICCProfileTest* runner = nullptr;
    VhTestResult results = RunLinkTest(*link, VhProfileTestParvane, &runner);
    VhGlobalDataSetBool("ICCProfileTestParvaneIterate", false);
    VhObjectPtr<VhICCProfileTest> held(runner, true);
    // Every sample without cyan grows by the same percent, within the table's 16 bits.
    EXPECT_EQ(results.GetResultText("Parvane Failure (CMY-Max)").Left(25),
              "CMY increase (1.0%) at 0 ");
    EXPECT_EQ(results.GetString("Tests/ParvaneFailureCMYMax/ColorValues/Result/Value", ""), "1.00");
    // Only as many characters are compared as the expected beginning has. The text goes on with
    // the sample, which is not fixed here because many samples share the largest growth.
    EXPECT_EQ(results.GetResultText("Parvane Failure (TAC-Max)").Left(20), "TAC increase (1.0%) ");
    EXPECT_FALSE(results.GetSuccess("Parvane amount"));
    // The code of the first sample: CMY and total both grow.
    EXPECT_EQ(held->GetResultSamples()(0, 0), 30.0);
    // The samples hold one code per patch and no colour, so they form a matrix with a single
    // channel.
    EXPECT_EQ(held->GetResultSamples().GetType(), VhColorTypeGray);
    const char* keys[] = {"ParvaneChange", "ParvaneChange2", "ParvaneChange3", "ParvaneChange4",
                          "ParvaneChange5"};
    // The first key has no number and the others count from 2, while Iteration counts from 1. The
    // default 0 makes a missing entry fail.
    for (int32_t k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(keys[k]);
        EXPECT_EQ(results.GetLong(VhString("Tests/") + keys[k] + "/Iteration", 0), k + 1);
    }
    EXPECT_TRUE(results.HasTest("Parvane Ink-Change"));
    EXPECT_TRUE(results.HasTest("Parvane Ink-Change-5"));
    // Five rounds are the end even though the link would add cyan again, since its cyan stays
    // below 100.
    EXPECT_FALSE(results.HasKey("Tests/ParvaneChange6"));
}

// Growth is judged on the sum of cyan, magenta and yellow and on the sum of all inks apart; the
// largest growth is recorded, and of equal ones the earliest sample. The functions are
// multilinear, so the link's grid of two holds them exactly.
TEST(VhICCProfileLinkTestsTest, InkSavingRecordsTheLargestGrowthOfEachSum)
{
    struct GrowthRow
    {
        const char* name;
        LinkFunction grow;
        double cmy;
        double total;
        // Equal growth at exactly encoded inks, so the earliest of them is known.
        bool earliestKnown = false;
    };
    // The growth at its peak follows from the formulas. Black goes from 0 to 2, which changes only
    // the total. Cyan under full black gains 100 / 50 = 2. At full magenta without cyan and yellow
    // it gains 1 + 0.02 x 100 = 3.
    const GrowthRow rows[] = {
        {"black alone grows",
         [](const VhVector& in)
         {
             VhVector out = in;
             out[3] = in[3] + 2 * (1 - in[3] / 100);
             return out;
         },
         0, 2},
        {"yellow grows",
         [](const VhVector& in)
         {
             VhVector out = in;
             out[2] = in[2] + 1 - in[2] / 100;
             return out;
         },
         1, 1},
        {"cyan grows under black",
         [](const VhVector& in)
         {
             VhVector out = in;
             out[0] = in[0] + (1 - in[0] / 100) * in[3] / 50;
             return out;
         },
         2, 2},
        // Most on the paper, the first sample.
        {"cyan grows most on the paper",
         [](const VhVector& in)
         {
             VhVector out = in;
             out[0] = in[0] +
                      (1 - in[0] / 100) * (1 - in[1] / 100) * (1 - in[2] / 100) * (1 - in[3] / 100);
             return out;
         },
         1, 1, true},
        // Most at no cyan, full magenta and no yellow, whatever the black.
        {"cyan grows most at full magenta",
         [](const VhVector& in)
         {
             VhVector out = in;
             out[0] = in[0] + (1 - in[0] / 100) * (1 + 0.02 * in[1]) * (1 - in[2] / 100);
             return out;
         },
         3, 3, true},
    };
    for (const GrowthRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link =
            MakeTestLink(VhColorTypeCMYK, VhColorTypeCMYK, row.grow, VhDataBase());
        VhICCProfileTest* runner = nullptr;
        VhTestResult results = RunLinkTest(*link, VhProfileTestParvane, &runner);
        VhObjectPtr<VhICCProfileTest> held(runner, true);
        // A missing entry reads as 0 here, which is also the value expected when black alone
        // grows. For that row the result text is therefore checked as well.
        const auto value = [&](const char* key)
        { return results.GetDouble(VhString("Tests/") + key + "/ColorValues/Result/Value", 0); };
        EXPECT_NEAR(value("ParvaneFailureCMYMax"), row.cmy, 0.011);
        EXPECT_NEAR(value("ParvaneFailureTACMax"), row.total, 0.011);
        if (row.cmy == 0)
        {
            EXPECT_EQ(VhTestStr(results.GetResultText("Parvane Failure (CMY-Max)")), "0.0");
        }
        // In the other rows many samples grow by the same amount, and rounding in the table
        // decides which one comes out ahead. Only the size of the growth can be checked there.
        if (!row.earliestKnown) continue;
        // The earliest sample of the largest growth of cyan, magenta and yellow.
        const VhMatrix samples = held->MakeTestSamples();
        // Repeats the search on the unrounded function over the same samples in the same order, so
        // the position the runner reports can be predicted.
        int32_t earliest = -1;
        double largest = 0;
        for (int32_t n = 0; n < samples.GetCols(); ++n)
        {
            const VhVector in = samples.GetColumn(n);
            const VhVector out = row.grow(in);
            const double growth = out[0] + out[1] + out[2] - in[0] - in[1] - in[2];
            // The small margin keeps the first of several equal samples. Without it, a later one
            // whose sum differs only by floating-point rounding could take its place.
            if (growth > largest + 1e-9)
            {
                largest = growth;
                earliest = n;
            }
        }
        // Stops before column -1 is read, which would happen if no sample grew at all.
        ASSERT_GE(earliest, 0);
        VhString values;
        samples.GetColumn(earliest).Format(values, "%.0f", " ");
        EXPECT_EQ(VhTestStr(results.GetResultText("Parvane Failure (CMY-Max)")),
                  VhTestStr(VhString::Format("CMY increase (%.1f%%) at ", row.cmy) + values));
    }
}

TEST(VhICCProfileLinkTestsTest, MergeLinkHandsTheRemainingChannelsThrough)
{
    struct Row
    {
        const char* name;
        double shift;
        bool passes;
    };
    // A shift of 0.5 in cyan alone is enough to fail the merge.
    const Row rows[] = {{"pass-through", 0.0, true}, {"half a percent off", 0.5, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double shift = row.shift;
        VhObjectPtr<VhICCProfile> link = MakeTestLink(
            VhColorTypeCMYK, VhColorTypeCMY,
            [shift](const VhVector& in)
            { return VhVector(3, VhColorTypeCMY, in[0] + shift, in[1], in[2]); },
            VhDataBase());
        // No intent is set on this runner, and the entry below is named perceptual. RunTest has to
        // return true for this type, unlike the tests run through RunLinkTest.
        VhObjectPtr<VhICCProfileTest> runner(new VhICCProfileTest(link.Get(), false), true);
        EXPECT_TRUE(runner->RunTest(VhProfileTestMergeDeviceLink));
        VhTestResult results;
        runner->GetResults(results);
        EXPECT_EQ(results.GetTestCount(), 1);
        EXPECT_EQ(results.GetSuccess("Merge Device Link perceptual"), row.passes);
        // 14641 is 11 to the power of 4, which is eleven steps for each of the four inks.
        EXPECT_EQ(runner->GetReferenceSamples().GetCols(), 14641);
        // The link itself returns only cyan, magenta and yellow. The samples are CMYK because the
        // black of the input is put back beside them.
        EXPECT_EQ(runner->GetResultSamples().GetType(), VhColorTypeCMYK);
    }
}
