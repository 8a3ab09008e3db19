/*
 * Drives the re-profiling model by sending it commands and compares the replies, the model's state
 * and the written files with expected values, many of them computed independently through
 * LittleCMS. The fixtures supply the model, its handle, a folder of profiles and a recorder of the
 * messages sent to the window; a test sends a command and then looks up the replies to it. The
 * recorder starts afresh with a send, so a reply or a pointer to one must be used before the next
 * send. Later tests put a recording engine and a recording job queue in place of the global ones,
 * which shows the options, runs and references that a save produces. Several tables are order
 * dependent, because a row can build on the state the row before it left in the model.
 */
#include "VhReprofilerTestFixtures.h"

#include "AmbriskPlugin.h"
#include "VhAppColorMatch.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCertificationTool.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhEvaluateColors.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhProfileList.h"
#include "VhProfileTargetData.h"
#include "VhProfilingSaveTools.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// n CMYK patches measured as 36-band remission spectra (380 to 730 nm), a flat grey each.
std::string ReprofilerSpectralText(int n)
{
    // The 41 fields are the sample number, four inks and 36 spectral bands. A change to the number
    // of bands or inks has to change this count as well, or the header no longer describes the
    // rows.
    std::ostringstream text;
    text << "CGATS.17\nNUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y "
            "CMYK_K";
    // Band names are built from their wavelength: band 0 gives 380 and band 35 gives 380 + 350 =
    // 730.
    for (int band = 0; band < 36; ++band)
        text << " SPECTRAL_" << 380 + 10 * band;
    text << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << n << "\nBEGIN_DATA\n";
    for (int i = 0; i < n; ++i)
    {
        // Sample numbers start at 1, while cyan runs through 0 to 100 and starts over. The patch
        // with i = 101 has cyan 0 again, so any number of patches keeps the ink within its percent
        // range.
        text << i + 1 << " " << i % 101 << " 0 0 0";
        // The remission falls with the cyan value, from 0.9 at 0 percent to 0.9 - 0.8 = 0.1 at 100
        // percent. It stays positive for all patches and is the same in the 36 bands of one patch.
        for (int band = 0; band < 36; ++band)
            text << " " << 0.9 - 0.008 * (i % 101);
        text << "\n";
    }
    text << "END_DATA\n";
    return text.str();
}

// A fault reaches the window in words, its code stays the model's.
void ExpectReprofilerFault(const VhAppReprofiler& model, const std::string& text,
                           const std::string& code)
{
    // The code is read from the model and the sentence from the reply, so a reply that merely
    // repeats the code fails. A sentence is recognised by three plain signs: it differs from the
    // code, contains a space and ends with a full stop.
    EXPECT_EQ(VhTestStr(model.GetFaultCode()), code);
    EXPECT_NE(text, code);
    EXPECT_NE(text.find(' '), std::string::npos) << text;
    // back() on an empty string is undefined, so an empty text leaves the helper here. The
    // assertion returns from this helper alone; the calling test goes on.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '.') << text;
}

} // namespace

// The dispatcher makes the model, which asks for its window; the settings come back as text and
// go into the preferences when the window closes, which ends the model.
TEST_F(VhAppReprofilerTest, OpensRestoresAndStoresItsSettings)
{
    const VhCommandFactory open = VhFindCommandFactory(5450);
    ASSERT_NE(open, nullptr);
    // Messages recorded before this point would spoil the count of exactly one message expected
    // from the open command.
    ui.messages.clear();
    open(VhCommMessage(5450, 0, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, 5450);
    EXPECT_EQ(ui.messages[0].target, 0);
    // The reply carries the new model as a handle in value1, and the handle is resolved back to
    // the object to show that it is registered.
    VhCommObject* opened = VhCommObject::FromHandle(ui.messages[0].value1);
    ASSERT_NE(opened, nullptr);
    // The factory made a second model beside the fixture's own, and the test gives up that one
    // here. The sends that follow still go to the fixture's model.
    opened->Release();

    // The re-optimiser keeps one image conversion window and opens it again on request.
    Send(12300);
    ASSERT_NE(Last(12300), nullptr);
    EXPECT_EQ(Last(12300)->target, 0);
    // The handle is copied out because the next send replaces the recorded messages that Last
    // points into. The second request must then give the same number, which shows that the window
    // was reused.
    const int32_t colorMatch = Last(12300)->value1;
    EXPECT_NE(dynamic_cast<VhAppColorMatch*>(VhCommObject::FromHandle(colorMatch)), nullptr);
    Send(12300);
    EXPECT_EQ(Last(12300)->value1, colorMatch);

    // With the stored settings removed, the request must still be answered, so the model has to
    // cope with preferences that hold no "GUI" entry.
    application.GetPreferences()->Remove("GUI");
    // The value 1 asks for the settings. The same command with 0 and a text, further down, hands
    // the settings back and closes the window.
    Send(VhGUISettings, 1);
    ASSERT_NE(Last(VhGUISettings), nullptr);
    EXPECT_EQ(Last(VhGUISettings)->target, handle);

    // A paper measured as a spectrum comes back from the settings and goes into them again.
    std::string spectrum;
    // Joins 36 equal values with single blanks and no leading one. The same string is compared
    // after the round trip, so its spacing and number format matter.
    for (int band = 0; band < 36; ++band)
        spectrum += std::string(band ? " " : "") + "0.85";
    // The database is handed over to the preferences with the last argument true and is not
    // deleted here.
    auto* stored = new VhDataBase;
    stored->ReadFromText(
        VhString(("LastSettings = \n{\n\tSpectral = " + spectrum + "\n\tMeasFile = strip.txt\n}\n")
                     .c_str()));
    application.GetPreferences()->SetSubDataBase("GUI", stored, true);
    Send(VhGUISettings, 1);
    // Measured values are held with one column per patch, so a single spectrum of 36 bands shows
    // as 36 rows. The device values are CMYK although the settings name no colour space.
    EXPECT_EQ(model->GetStrip().GetMeasuredValues().GetRows(), 36);
    EXPECT_EQ(model->GetStrip().GetDeviceValues().GetType(), VhColorTypeCMYK);
    // The text sent back has no spectrum and names a measurement file. The stored entries checked
    // below show the reverse, the spectrum present and the file name empty, so the model writes
    // the paper from its own strip and does not copy these lines.
    Send(VhGUISettings, 0, "WedgeDir = /tmp/\nLastSettings = \n{\n\tMeasFile = strip.txt\n}\n");
    // After this send the handle resolves to nothing and the fixture's model must not be used any
    // more. The remaining checks therefore read the preferences.
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr) << "the model ends with its window";
    VhDataBase* gui = application.GetPreferences()->GetOrCreateSubDataBase("GUI", false);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(VhTestStr(gui->GetString("WedgeDir", "")), "/tmp/");
    EXPECT_EQ(VhTestStr(gui->GetString("LastSettings/Spectral", "")), spectrum);
    EXPECT_EQ(VhTestStr(gui->GetString("LastSettings/MeasFile", "")), "");
    EXPECT_EQ(gui->GetLong("LastSettings/RefColorSpace", 0), int32_t(VhColorTypeCMYK));
}

// What a measurement file gives: the strip and its reply, or the fault that rejects it.
TEST_F(VhAppReprofilerTest, MeasurementIntake)
{
    // Measured Lab values without any device values: there is nothing to tell which inks a patch
    // was printed with, and the row below expects "RefFault" for it.
    const std::string labOnly = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L "
                                "LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 95 "
                                "0 -2\n2 50 10 10\nEND_DATA\n";
    const std::string fiveInks =
        ReprofilerStripText(10, nullptr, "5CLR_1 5CLR_2 5CLR_3 5CLR_4 5CLR_5");
    const std::string rgb = ReprofilerStripText(10, nullptr, "RGB_R RGB_G RGB_B");
    struct ReprofilerIntakeRow
    {
        // One intake case. The flag profileMode becomes the value of the reset command, and a row
        // with reset false goes on with the state its predecessor left. The reply is 5459 for a
        // strip that was loaded and 1002 for an error, and fault is the code expected from the
        // model in the second case.
        const char* name;
        fs::path file;
        bool profileMode;
        bool reset;
        int32_t reply;
        const char* fault;
        // What the alert says, where it names the file's own figures.
        const char* words = nullptr;
    };
    // The files are written while the table is built, so they exist before the first send. The
    // rows test both sides of two limits: 150 and 151 patches for Lab, 1000 and 1001 for spectra.
    // The row with the missing file has to stay behind a row that ends in "InputFault", since it
    // sends no reset and expects that code again.
    const std::vector<ReprofilerIntakeRow> rows = {
        {"150 Lab patches", Write("s150.txt", ReprofilerStripText(150)), false, true, 5459, ""},
        {"151 Lab patches", Write("s151.txt", ReprofilerStripText(151)), false, true, 1002,
         "WedgeTooBig", "This file holds 151 patches; a media wedge has at most 150."},
        {"Lab only", Write("lab.txt", labOnly), false, true, 1002, "RefFault"},
        {"an empty file", Write("empty.txt", ""), false, true, 1002, "InputFault"},
        {"another kind", Write("strip.png", ReprofilerStripText(10)), false, true, 1002,
         "InputFault"},
        {"a missing file keeps the fault", VhTestFolder() / "none.txt", false, false, 1002,
         "InputFault"},
        {"five inks", Write("five.txt", fiveInks), false, true, 1002, "McNotAllowed"},
        {"1000 spectra", Write("sp1000.txt", ReprofilerSpectralText(1000)), false, true, 5459, ""},
        {"1001 spectra", Write("sp1001.txt", ReprofilerSpectralText(1001)), false, true, 1002,
         "WedgeTooBig", "This file holds 1001 patches; a media wedge has at most 1000."},
        {"RGB in standard mode", Write("rgb.txt", rgb), false, true, 1002, "NoRgbDl"},
        // Accepted, but no RGB printer profile is installed to fit it to.
        {"RGB in profile mode", Write("rgb.txt", rgb), true, true, 1002, "ProfNotFound"},
        {"72 patches in profile mode", Write("s72.txt", ReprofilerStripText(72)), true, true, 5459,
         ""},
    };
    // The patch counter as the page shows it: the last count of parts 0 and 1.
    const auto counter = [this]
    {
        // Only parts 0 and 1 are kept, which also keeps the index inside this array of two. A
        // later message overwrites an earlier one, so the result is what the window shows in the
        // end, such as "- / 150" after the first row.
        std::string shown[2];
        for (const VhUIRecorder::Message& part : ui.WithCommand(VhColorSetInfo))
            if (part.value1 == 0 || part.value1 == 1) shown[part.value1] = part.text;
        return shown[0] + " / " + shown[1];
    };
    for (const ReprofilerIntakeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.reset) Send(VhReprofilerReset, row.profileMode ? 1 : 0);
        // The value 0 opens the file as a strip; the value 1, used in the paper white test, takes
        // the paper from it.
        Send(VhOpen, 0, row.file.string());
        const VhUIRecorder::Message* reply = Last(row.reply);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->target, handle);
        if (row.reply == 1002)
        {
            // A row that sends no reset makes no statement about the counter, so the check is
            // limited to the others.
            if (row.reset)
            {
                EXPECT_EQ(counter(), "0 / 0");
            }
            ExpectReprofilerFault(*model, reply->text, row.fault);
            if (row.words)
            {
                EXPECT_EQ(reply->text, row.words);
            }
            // The remaining checks describe a loaded strip and make no sense for a rejected file.
            continue;
        }
        const bool rgbStrip = model->GetStrip().GetColorSpaceName() == VhString("RGB");
        EXPECT_EQ(reply->value1, rgbStrip ? 0 : 1);
        // No patch chosen yet: the counter counts the strip loaded.
        EXPECT_EQ(counter(),
                  "- / " + std::to_string(model->GetStrip().GetMeasuredValues().GetCols()));
        // The panes show the strip under the model's handle.
        for (const int32_t pane : {VhReprofilerData, VhReprofilerRefData})
        {
            ASSERT_NE(Last(pane), nullptr) << pane;
            EXPECT_EQ(Last(pane)->target, handle);
        }
        // The reply text has three parts, the bare file name and the kind in quotes and then the
        // colour space without quotes. The quotes let a file name with blanks come through as one
        // part.
        EXPECT_EQ(reply->text, "\"" + row.file.filename().string() + "\" \"" +
                                   VhTestStr(model->GetStrip().GetKindName()) + "\" " +
                                   (rgbStrip ? "RGB" : "CMYK"));
        if (row.profileMode)
        {
            // The fit comes first.
            ASSERT_GE(ui.messages.size(), 2u);
            // The reply that the strip is loaded is the last message, and the fit stands directly
            // before it. Either form of fit is accepted, the plain one or the best one.
            const int32_t fit = ui.messages[ui.messages.size() - 2].command;
            EXPECT_TRUE(fit == VhReprofilerFit || fit == VhReprofilerBestFit) << fit;
        }
    }
}

// The installed printer profiles, each fitted to a strip "printed" on TR003 (its Lab from
// LittleCMS's absolute transform of the TR003 profile): TR003 fits best, and every fit value lies
// within 2 of 900 / (mean + 9) with the mean DeltaE76 of LittleCMS's own predictions.
TEST_F(VhAppReprofilerTest, TheBestFitIsTheProfileThatPrintedTheStrip)
{
    const fs::path tr003 = icc / "tr003_v2.icc";
    const int n = 72;
    const std::vector<std::array<double, 4>> cmyk = ReprofilerStripCmyk(n);
    const auto predict = [&](const fs::path& profile) { return ReprofilerLcmsLab(profile, cmyk); };
    // The strip's measured values are the TR003 prediction itself, so the TR003 profile has a mean
    // difference close to 0 and the other profile a clearly larger one.
    const std::vector<std::array<double, 3>> printed = predict(tr003);
    const fs::path strip = Write("printed.txt", ReprofilerStripText(n, &printed));

    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, strip.string());
    const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(model->GetProfileList().GetCount(), 2);
    // The reply names its profile by value2, an index into the model's current list, so the index
    // has to be looked up before the list changes.
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(best->value2).GetFileName()), "tr003_v2.icc");
    for (int32_t i = 0; i < 2; ++i)
    {
        const std::string name = VhTestStr(model->GetProfileList().GetAt(i).GetFileName());
        SCOPED_TRACE(name);
        const std::vector<std::array<double, 3>> predicted = predict(icc / name);
        // Dividing each term by n adds up the mean directly. cmsDeltaE is the DeltaE76 formula,
        // the plain distance in Lab.
        double mean = 0;
        for (int p = 0; p < n; ++p)
        {
            const cmsCIELab a{predicted[size_t(p)][0], predicted[size_t(p)][1],
                              predicted[size_t(p)][2]};
            const cmsCIELab b{printed[size_t(p)][0], printed[size_t(p)][1], printed[size_t(p)][2]};
            mean += cmsDeltaE(&a, &b) / n;
        }
        // A fit by name selects that profile and answers with its value, its index and its name,
        // whether or not it is the best one.
        Send(VhReprofilerFit, 0, name);
        const VhUIRecorder::Message* fit = Last(VhReprofilerFit);
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fit->value2, i);
        EXPECT_EQ(fit->text, name);
        std::printf("%s: fit %d, LittleCMS mean %.3f -> %d\n", name.c_str(), fit->value1, mean,
                    int(900 / (mean + 9) + 0.5));
        // A mean of 0 gives 900 / 9 = 100 and a mean of 9 gives 900 / 18 = 50. Adding 0.5 before
        // the cast rounds these positive values to the nearest whole number. The margin of 2
        // allows for differences between the model's prediction and the one by LittleCMS.
        EXPECT_LE(std::abs(fit->value1 - int(900 / (mean + 9) + 0.5)), 2);
    }
    // The loop left the last profile of the list selected by name. The search has to look at the
    // whole list again and come back to TR003.
    Send(VhReprofilerBestFit);
    ASSERT_NE(Last(VhReprofilerBestFit), nullptr);
    EXPECT_EQ(Last(VhReprofilerBestFit)->text, "tr003_v2.icc");

    // The default output names, in the colour-profile folder.
    Send(VhReprofilerIccName, 1);
    ASSERT_NE(Last(VhReprofilerIccName), nullptr);
    const fs::path optimized(Last(VhReprofilerIccName)->text);
    EXPECT_EQ(optimized.filename(), "tr003_v2_optimized.icc");
    EXPECT_TRUE(fs::is_directory(optimized.parent_path()));
    Send(VhReprofilerDlName, 1);
    ASSERT_NE(Last(VhReprofilerDlName), nullptr);
    // The link name joins the stem of the reference and the stem of the optimised profile with
    // "_to_".
    EXPECT_EQ(Last(VhReprofilerDlName)->text, "tr003_v2_to_tr003_v2_optimized.icc");
}

// A profile chosen in the list, or by "Auto", is the one the fit and the output names follow: a
// name that is still the default of the profile before becomes the new one's (5461 before the
// fit), a name the user typed stays.
TEST_F(VhAppReprofilerTest, TheOutputNameFollowsTheChosenProfile)
{
    const std::vector<std::array<double, 4>> cmyk = ReprofilerStripCmyk(72);
    const std::vector<std::array<double, 3>> printed =
        ReprofilerLcmsLab(icc / "tr003_v2.icc", cmyk);
    const fs::path strip = Write("printed.txt", ReprofilerStripText(72, &printed));
    struct ReprofilerNameRow
    {
        // One naming case: what is typed, which profile is chosen, whether "Auto" follows, the
        // output name expected in the end and whether the last command tells the window about a
        // new name.
        const char* name;
        // Typed into the name field after the load; none keeps the default.
        const char* typed;
        const char* chosen;
        // "Auto" after the choice.
        bool thenBestFit;
        const char* output;
        bool renamed;
    };
    // A name counts as the default by its content and not by who sent it. In the fourth row
    // "tr003_v2_optimized.icc" is sent as if typed, equals the default of the profile shown and so
    // changes to "fogra29_v2_optimized.icc". "mine.icc" equals no default and stays, without a
    // name message.
    const std::vector<ReprofilerNameRow> rows = {
        {"another profile", nullptr, "fogra29_v2.icc", false, "fogra29_v2_optimized.icc", true},
        {"the profile shown", nullptr, "tr003_v2.icc", false, "tr003_v2_optimized.icc", false},
        {"a typed name", "mine.icc", "fogra29_v2.icc", false, "mine.icc", false},
        {"the default sent again at a save", "tr003_v2_optimized.icc", "fogra29_v2.icc", false,
         "fogra29_v2_optimized.icc", true},
        {"Auto after another", nullptr, "fogra29_v2.icc", true, "tr003_v2_optimized.icc", true},
    };
    for (const ReprofilerNameRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(VhReprofilerReset, 1);
        Send(VhOpen, 0, strip.string());
        ASSERT_NE(Last(VhReprofilerBestFit), nullptr);
        // The rows assume that loading has selected TR003. With another start, "the profile shown"
        // and "another profile" would no longer describe their cases.
        ASSERT_EQ(Last(VhReprofilerBestFit)->text, "tr003_v2.icc");
        // As the window asks once the strip is loaded, and as the field sends what is typed.
        Send(VhReprofilerIccName, 0, "");
        if (row.typed) Send(VhReprofilerIccName, 0, row.typed);
        Send(VhReprofilerFit, 0, row.chosen);
        const VhUIRecorder::Message* fit = Last(VhReprofilerFit);
        ASSERT_NE(fit, nullptr);
        // The fit reply is checked before the optional "Auto" command, which replaces the recorded
        // messages.
        EXPECT_EQ(fit->text, row.chosen);
        EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(fit->value2).GetFileName()), row.chosen);
        // This is the command whose reply has to come last, and it is also the last one sent. In
        // the "Auto" row the names counted below therefore belong to the return to TR003, not to
        // the choice before it.
        const int32_t command = row.thenBestFit ? VhReprofilerBestFit : VhReprofilerFit;
        if (row.thenBestFit) Send(VhReprofilerBestFit);
        EXPECT_EQ(VhTestStr(model->GetOptimizedProfileFile().GetFileName()), row.output);
        const std::vector<VhUIRecorder::Message> names = ui.WithCommand(VhReprofilerIccName);
        ASSERT_EQ(names.size(), row.renamed ? 1u : 0u);
        // No name message was recorded for such a row, so names[0] would read past the end.
        if (!row.renamed) continue;
        // The window gets the full path in the message, while the table compares the bare file
        // name.
        EXPECT_EQ(names[0].text, VhTestStr(model->GetOptimizedProfileFile().GetPath()));
        EXPECT_EQ(ui.messages.back().command, command) << "the name comes before the fit";
    }
}

// The best-fit search runs for a strip of more than one patch only; a single patch (a paper
// white) takes the first profile. A list of one profile is a list, not "ProfNotFound".
TEST_F(VhAppReprofilerTest, TheFitSearchNeedsTwoPatchesAndOneProfile)
{
    struct FitSearchRow
    {
        // One search case. The field fit is an exact value, except that 0 stands for a loose
        // check; no row can therefore expect a fit value of exactly 0.
        const char* name;
        int patches;
        bool onlyTr003;
        const char* best;
        // The fit value: 1 for the paper white of a CMYK strip; 0 for a value above 50.
        int32_t fit;
    };
    // The row with one profile deletes a file from the folder and has to stay last, since the
    // other two rows need both profiles.
    const FitSearchRow rows[] = {
        {"one patch", 1, false, "fogra29_v2.icc", 1},
        {"two patches", 2, false, "tr003_v2.icc", 0},
        {"one profile", 2, true, "tr003_v2.icc", 0},
    };
    for (const FitSearchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.onlyTr003)
        {
            fs::remove(icc / "fogra29_v2.icc");
            // Marking the list dirty makes the manager look at the folder again. Without it the
            // removed profile could still be listed.
            VhProfileListMgr::Instance()->SetDirty(true);
        }
        const std::vector<std::array<double, 3>> printed =
            ReprofilerLcmsLab(icc / "tr003_v2.icc", ReprofilerStripCmyk(row.patches));
        Send(VhReprofilerReset, 1);
        Send(VhOpen, 0, Write("few.txt", ReprofilerStripText(row.patches, &printed)).string());
        // A single patch is taken as the paper white; the window then asks for the list.
        Send(VhReprofilerProfList);
        ASSERT_EQ(model->GetProfileList().GetCount(), row.onlyTr003 ? 1 : 2);
        const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(best->value2).GetFileName()),
                  row.best);
        // For two patches the value has to be above 50, which means a mean difference below 9,
        // since 900 / (9 + 9) = 50. That is enough to show that the profile was really compared.
        if (row.fit)
            EXPECT_EQ(best->value1, row.fit);
        else
            EXPECT_GT(best->value1, 50);
    }
    // A chosen profile that is not the best fit is answered as a plain fit.
    Send(VhReprofilerReset, 1);
    // copy_file throws when the target exists. It works here because the last row of the loop has
    // removed this profile.
    fs::copy_file(VH_LUT_PROFILES_DIR "/fogra29_v2.icc", icc / "fogra29_v2.icc");
    VhProfileListMgr::Instance()->SetDirty(true);
    const std::vector<std::array<double, 3>> printed =
        ReprofilerLcmsLab(icc / "tr003_v2.icc", ReprofilerStripCmyk(2));
    Send(VhOpen, 0, Write("few.txt", ReprofilerStripText(2, &printed)).string());
    // FOGRA29 is chosen against the better TR003. The list request after it must answer with the
    // plain fit and send no best fit, so a choice by the user survives a refresh of the list.
    Send(VhReprofilerFit, 0, "fogra29_v2.icc");
    Send(VhReprofilerProfList);
    EXPECT_EQ(Last(VhReprofilerBestFit), nullptr);
    ASSERT_NE(Last(VhReprofilerFit), nullptr);
    EXPECT_EQ(Last(VhReprofilerFit)->text, "fogra29_v2.icc");
}

// Two copies of one profile fit alike: the earlier in the list is the best fit. Measured
// values that lie a known lightness step from that profile's own prediction give a known mean,
// and the fit value 900 / (mean + 9) is rounded half up.
TEST_F(VhAppReprofilerTest, TiesKeepTheEarlierProfileAndTheFitIsRoundedHalfUp)
{
    // The copy predicts exactly what the original does, so both get the same fit value and only
    // their order in the list can decide.
    fs::copy_file(icc / "tr003_v2.icc", icc / "tr003_copy.icc");
    VhProfileListMgr::Instance()->SetDirty(true);
    const int n = 72;
    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, Write("fogra29.txt", ReprofilerStripText(n)).string());
    ASSERT_EQ(model->GetProfileList().GetCount(), 3);
    int32_t earlier = -1;
    // The position of the two profiles is found and not assumed: rfind with position 0 tests
    // whether the name begins with "tr003", and the loop ends at the first hit, leaving -1 when
    // there is none.
    for (int32_t i = 0; i < 3 && earlier < 0; ++i)
        if (VhTestStr(model->GetProfileList().GetAt(i).GetFileName()).rfind("tr003", 0) == 0)
            earlier = i;
    ASSERT_GE(earlier, 0);
    const VhFileSpec first = model->GetProfileList().GetAt(earlier);
    VhMatrix predicted;
    // The profile's own prediction for the loaded strip serves as the base of the measured values
    // written below. After the conversion to Lab it has the rows L, a and b and one column per
    // patch.
    model->PredictStrip(predicted, first);
    predicted = VhConvertColorMatrix(VhColorTypeLab, predicted);
    ASSERT_EQ(predicted.GetCols(), n);

    struct FitRoundingRow
    {
        const char* name;
        double lightnessStep;
        int32_t fit;
    };
    // A step in lightness alone is the DeltaE76 of each patch, so the mean equals the step. For
    // 0.2 the value is 900 / 9.2 = 97.83, which becomes 98.33 with the half added and 98 when cut.
    // For 1.0 it is 900 / 10 = 90, which becomes 90.5 and stays 90.
    const FitRoundingRow rows[] = {
        {"mean 0", 0.0, 100},
        {"mean 0.2: 97.83 rounds up", 0.2, 98},
        {"mean 0.5: 94.74 rounds up", 0.5, 95},
        {"mean 1: 90.5 is truncated", 1.0, 90},
    };
    for (const FitRoundingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::array<double, 3>> lab(static_cast<size_t>(n));
        // Only the lightness is shifted; a and b are taken over unchanged. A shift in more than
        // one coordinate would make the mean the length of the shift and no longer the step
        // itself.
        for (int p = 0; p < n; ++p)
            lab[size_t(p)] = {predicted(0, p) + row.lightnessStep, predicted(1, p),
                              predicted(2, p)};
        Send(VhOpen, 0, Write("shifted.txt", ReprofilerStripText(n, &lab)).string());
        const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
        ASSERT_NE(best, nullptr);
        // The copy reaches the same value later in the list, so the best fit may be replaced only
        // by a value that is really higher, not by an equal one.
        EXPECT_EQ(best->value2, earlier);
        EXPECT_EQ(best->value1, row.fit);
    }
}

// A typed device-link name is echoed once, at the first idle tick more than 999 ms after it.
TEST_F(VhAppReprofilerTest, ATypedLinkNameIsEchoedOnceAfterASecond)
{
    uint32_t now = 5000;
    // The model reads its time through this function, and the lambda refers to the local variable,
    // so the test moves time by assigning to it. No real waiting is involved.
    const VhAppReprofiler::Clock before = VhAppReprofiler::SetClock([&] { return now; });
    // Three numbers as text make a paper white, and the model answers as it does for a loaded
    // strip. The paper text comes back with two decimals whatever the input looked like.
    Send(VhReprofilerPaper, 0, "95 1 -3");
    ASSERT_NE(Last(VhReprofilerDataLoaded), nullptr);
    EXPECT_EQ(VhTestStr(model->GetStrip().GetPaperLabText()), "95.00 1.00 -3.00");
    Send(VhReprofilerDlName, 0, "mine.icc");
    // A typed name gets no reply at once; the echo has to wait for an idle tick.
    EXPECT_TRUE(ui.messages.empty());
    struct ReprofilerTickRow
    {
        uint32_t at;
        bool echoed;
    };
    // The name was typed at 5000. At 5999 the difference is 999, which is not yet enough; at 6000
    // it is 1000 and the echo comes. The tick at 9000 is late enough too but stays silent, because
    // the echo was already sent.
    for (const ReprofilerTickRow& row :
         {ReprofilerTickRow{5999, false}, {6000, true}, {9000, false}})
    {
        SCOPED_TRACE(row.at);
        now = row.at;
        Send(VhIdleMessage);
        EXPECT_EQ(Last(VhReprofilerDlName) != nullptr, row.echoed);
        if (row.echoed)
        {
            EXPECT_EQ(Last(VhReprofilerDlName)->text, "mine.icc");
        }
    }
    // The clock in use refers to a local variable that ends with the test, so the earlier clock is
    // put back for the models made later.
    VhAppReprofiler::SetClock(before);
}

// A standard's output condition, quoted, from "OutputConditions.txt"; "Custom" for others.
TEST_F(VhAppReprofilerTest, StandardsShowTheirOutputCondition)
{
    // The program's resources hold the file; this test alone changes it, and puts it back.
    const fs::path conditions = fs::path(
        VhFileSpec(VhString("OutputConditions.txt"), VhFolderKindResources).GetPath().CStr());
    ASSERT_TRUE(fs::exists(conditions)) << "the build puts the resources beside the program";
    // The shipped content is kept in memory, as it is the source for putting the file back below.
    const std::string shipped = VhReadTestFile(conditions);
    EXPECT_NE(shipped.find("ISOcoated_v2_eci.icc"), std::string::npos);
    // The output condition itself contains quotes, which the quoted reply has to mark so that its
    // parts can still be told apart.
    VhWriteTestFile(conditions,
                    "tr003_v2.icc = \n{\n\tOutputConditionIdentifier = TR003\n\tOutputCondition "
                    "= Web \"coated\"\n\tInfo = Test\n}\n");
    Send(VhReprofilerStdList, 1);
    // The file is restored straight after the command that reads it and before the first assertion
    // on the reply. A failed assertion leaves the test at once and would otherwise leave the
    // changed file to the program and the other tests.
    VhWriteTestFile(conditions, shipped);
    const VhUIRecorder::Message* standard = Last(VhReprofilerStd);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(model->GetSelectedProfile(), 1);
    // The reply has four quoted parts, and the inner quotes are escaped with a backslash. The
    // entry written above has no registry, so the fourth part comes from a default.
    EXPECT_EQ(standard->text, "\"TR003\" \"Web \\\"coated\\\"\" \"Test\" \"http://www.color.org\"");
    Send(VhReprofilerStd, 0, "fogra29_v2.icc");
    EXPECT_EQ(Last(VhReprofilerStd)->text, "\"Custom\" \"Custom\" \"\" \"\"");
}

// Measuring through the certification tool (a script here): its strip loads; a missing tool, a
// failing one and a run without a measurement each give their answer.
TEST_F(VhAppReprofilerTest, MeasuringThroughTheCertificationTool)
{
    const fs::path tool = VhTestFolder() / "tool" / "Zomta";
    // The script looks for -o or -Wo among its arguments and takes the next one as the output
    // path. The environment variable chooses the rest: "strip" copies a prepared measurement
    // there, "fail" ends with code 1, and any other word ends with success but without an output
    // file.
    VhWriteTestFile(tool, "#!/bin/sh\nout=\"\"\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n    "
                          "-o|-Wo) out=\"$2\"; shift ;;\n  esac\n  shift\ndone\ncase "
                          "\"$VH_REPROFILER_TOOL\" in\n  strip) cp \"$VH_REPROFILER_STRIP\" "
                          "\"$out\" ;;\n  fail) exit 1 ;;\nesac\nexit 0\n");
    // A file written as text is not executable by itself, and the model could not start the script
    // without this permission.
    fs::permissions(tool, fs::perms::owner_all);
    std::string strip = ReprofilerStripText(72);
    // The two header entries go before the field count, into the head of the CGATS text. The wedge
    // name comes back below as the start of the measurement file's name.
    strip.insert(strip.find("NUMBER_OF_FIELDS"),
                 "USED_WEDGE \"MediaWedge3\"\nCREATED \"2026-12-15T10:20:30\"\n");
    // The path and the mode travel to the script through the environment, which a child process
    // inherits from the test program.
    setenv("VH_REPROFILER_STRIP", Write("measured.txt", strip).c_str(), 1);
    struct ReprofilerToolRow
    {
        // One measuring case: the tool path put into the global data, the mode for the script, the
        // command expected as the reply and, for a reply other than a loaded strip, the fault
        // code.
        const char* name;
        const char* toolPath;
        const char* mode;
        int32_t reply;
        const char* text;
    };
    const std::string toolPath = tool.string();
    // The first row loads a strip, and the second needs it: a successful tool without a result is
    // then a message of kind 1000 and not an error of kind 1002. The pointers in the rows refer to
    // toolPath, which has to outlive the table.
    const std::vector<ReprofilerToolRow> rows = {
        {"a strip", toolPath.c_str(), "strip", 5459, ""},
        {"no measurement with a strip loaded", toolPath.c_str(), "none", 1000, "MeasAbort"},
        {"a failing tool", toolPath.c_str(), "fail", 1002, "ExecError"},
        {"no tool", "", "strip", 1002, "ZomtaNotFound"},
    };
    // Sent once before the loop and not per row, so the strip measured in the first row is still
    // loaded in the second.
    Send(VhReprofilerReset, 0);
    for (const ReprofilerToolRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString(VhCertificationToolPathKey, row.toolPath);
        setenv("VH_REPROFILER_TOOL", row.mode, 1);
        Send(VhReprofilerMeas, 0);
        const VhUIRecorder::Message* reply = Last(row.reply);
        ASSERT_NE(reply, nullptr);
        if (row.reply == VhReprofilerDataLoaded)
        {
            EXPECT_EQ(model->GetStrip().GetMeasuredValues().GetCols(), 72);
            EXPECT_EQ(VhTestStr(model->GetStrip().GetMeasurementFileName()).rfind("MediaWedge3", 0),
                      0u);
            // The measurement has to be kept as a file on disk, since the model goes on naming it
            // after the tool has ended.
            EXPECT_TRUE(VhSystem::FileExists(model->GetStrip().GetMeasurementFile()));
        }
        else
            ExpectReprofilerFault(*model, reply->text, row.text);
    }
    // The tool path and the environment belong to the whole process, so they are cleared for the
    // tests that run afterwards.
    VhGlobalDataSetString(VhCertificationToolPathKey, "");
    unsetenv("VH_REPROFILER_TOOL");
    unsetenv("VH_REPROFILER_STRIP");
}

// The paper white from a file: a printer profile gives its media white; a file without measured
// colours gives "MeasFault" and an empty paper.
TEST_F(VhAppReprofilerTest, PaperWhiteFromAFile)
{
    Send(VhOpen, 1, (icc / "fogra29_v2.icc").string());
    ASSERT_NE(Last(VhReprofilerPaper), nullptr);
    // Last gives null for a command that was not sent, so this line checks that no error went
    // along with the paper.
    EXPECT_EQ(Last(VhShowError), nullptr);
    EXPECT_EQ(Last(VhReprofilerPaper)->text, VhTestStr(model->GetStrip().GetPaperLabText()));
    EXPECT_FALSE(Last(VhReprofilerPaper)->text.empty());
    // Taking the paper from a profile must not select that profile as the one to fit; -1 stands
    // for no selection.
    EXPECT_EQ(model->GetSelectedProfile(), -1);

    // The file is well formed but holds a single device column and no measured colour, so the
    // fault arises from its content and not from reading it.
    const fs::path deviceOnly =
        Write("device.txt", "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\n"
                            "SAMPLE_ID GRAY_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                            "BEGIN_DATA\n1 0\nEND_DATA\n");
    Send(VhOpen, 1, deviceOnly.string());
    ASSERT_NE(Last(VhShowError), nullptr);
    ExpectReprofilerFault(*model, Last(VhShowError)->text, "MeasFault");
    // The paper reply is sent besides the error, and its empty text clears the value that the
    // window still shows from the profile opened before.
    ASSERT_NE(Last(VhReprofilerPaper), nullptr);
    EXPECT_EQ(Last(VhReprofilerPaper)->text, "");
}

// The total ink and the black of the selected CMYK profile, as two whole numbers.
TEST_F(VhAppReprofilerTest, TotalInkOfTheSelectedProfile)
{
    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, Write("s40.txt", ReprofilerStripText(40)).string());
    Send(VhReprofilerFit, 0, "fogra29_v2.icc");
    Send(VhReprofilerTac);
    ASSERT_NE(Last(VhReprofilerTac), nullptr);
    int total = 0;
    int black = 0;
    // The count of converted numbers is checked first, because a text that does not match would
    // leave both variables at 0 and give a misleading message below.
    ASSERT_EQ(std::sscanf(Last(VhReprofilerTac)->text.c_str(), "%d %d", &total, &black), 2)
        << Last(VhReprofilerTac)->text;
    std::printf("FOGRA29 total ink %d, black %d\n", total, black);
    // Four inks at 100 percent make 400, the upper limit for the total, and a single ink cannot
    // exceed 100. The lower limits exclude an empty or a missing value.
    EXPECT_GT(total, 250);
    EXPECT_LE(total, 400);
    EXPECT_GT(black, 50);
    EXPECT_LE(black, 100);
    // A name not listed leaves no selection: the fit reply has no profile to name.
    try
    {
        // The error leaves the model as an exception and passes through the send, so the line
        // after it is reached only when nothing was thrown.
        Send(VhReprofilerFit, 0, "not listed.icc");
        ADD_FAILURE() << "a fit without a selection";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
    // The failed fit has also cleared the former selection. The ink request then answers with an
    // empty text and not with the figures of FOGRA29.
    Send(VhReprofilerTac);
    EXPECT_EQ(Last(VhReprofilerTac)->text, "");
}

// The model's language files beside the program are loaded when it is made; a ".link" beside one
// redirects it, and an empty one names nothing, so nothing is loaded.
TEST_F(VhAppReprofilerTest, LanguageFilesAndTheirLinks)
{
    const fs::path program(VhFileSpec(VhString(""), VhFolderKindProgram).GetDirectory().CStr());
    const fs::path strings = program / "VhReprofilerStrings-UTF8.txt";
    const fs::path link = program / "VhReprofilerStrings-UTF8.txt.link";
    // The file has to lie beside the program before a model is made, since the constructor is what
    // reads it.
    VhWriteTestFile(strings, "ReprofilerProbe =\n{\n\teng = Loaded\n}\n");
    VhLanguage* language = VhLanguage::GetInstance();
    struct ReprofilerLinkRow
    {
        const char* name;
        const char* link; // null: no link file
        // The number of string databases that one new model adds to the shared language object.
        int added;
    };
    const fs::path elsewhere = Write("elsewhere.txt", "ReprofilerProbe =\n{\n\teng = Moved\n}\n");
    // The path in the link is followed by a line end, as an editor would leave it, and the line
    // end must not count as part of the file name.
    const std::string toElsewhere = elsewhere.string() + "\n";
    // A link replaces the file beside it and does not add to it: with a link to another file the
    // count grows by 1, not by 2. A link that names nothing gives 0 although the strings file
    // itself is still there.
    const std::vector<ReprofilerLinkRow> rows = {
        {"no link", nullptr, 1},
        {"a link to another file", toElsewhere.c_str(), 1},
        {"an empty link", "", 0},
        {"a link of line ends only", "\n\r\n", 0},
    };
    for (const ReprofilerLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The link of the row before would otherwise still redirect the first file of this row.
        fs::remove(link);
        if (row.link) VhWriteTestFile(link, row.link);
        // The language object is shared by the whole program and already holds other databases, so
        // the check uses the difference and not the count itself.
        const int32_t before = language->GetStringDBCount();
        VhAppReprofiler* other = new VhAppReprofiler();
        EXPECT_EQ(language->GetStringDBCount() - before, row.added);
        other->Release();
    }
    // Files left beside the program would be loaded by each model that a later test makes.
    fs::remove(link);
    fs::remove(strings);
}

// A listed printer profile that predicts nothing (a header without tags) fits 0 and never best,
// though it comes first in the list; the list is sent whole.
TEST_F(VhAppReprofilerTest, AProfileThatPredictsNothingNeverFitsBest)
{
    // An ICC profile begins with a header of 128 bytes and a tag count of 4 bytes, so 132 bytes
    // are the shortest form with an empty tag table. The header still describes a printer profile,
    // which is why the file gets into the list.
    std::string bytes = VhReadTestFile(icc / "fogra29_v2.icc").substr(0, 132);
    // The first four bytes hold the profile's size with the highest byte first, so 132 fits into
    // the last of them. The size has to match the shortened file.
    bytes[0] = 0, bytes[1] = 0, bytes[2] = 0, bytes[3] = char(132);
    // The tag count is set to 0 because no tag data follow any more.
    bytes[128] = bytes[129] = bytes[130] = bytes[131] = 0;
    VhWriteTestFile(icc / "broken_prtr.icc", bytes);
    VhProfileListMgr::Instance()->SetDirty(true);

    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, Write("s72.txt", ReprofilerStripText(72)).string());
    ASSERT_EQ(model->GetProfileList().GetCount(), 3);
    // The broken profile stands at index 0, so a search that started with the first entry as its
    // best and left it unchecked would show up here.
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(0).GetFileName()), "broken_prtr.icc");
    EXPECT_EQ(ui.WithCommand(VhReprofilerProfList).size(), 4u) << "the clearing and three entries";
    const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(best->value2).GetFileName()),
              "fogra29_v2.icc");
    // Chosen by name, the broken profile is still answered: it gets the value 0 and causes no
    // error.
    Send(VhReprofilerFit, 0, "broken_prtr.icc");
    ASSERT_NE(Last(VhReprofilerFit), nullptr);
    EXPECT_EQ(Last(VhReprofilerFit)->value1, 0);
}

namespace
{
// The colour engine seen through its function table: every option set and every reference made
// and freed is recorded. With fakeRun the computation only reports progress (0, 500, 1000 per
// mille) and nothing is written; otherwise the built-in functions compute and write.
class ReprofilerRecordingEngine : public AmbriskPluginImpl
{
public:
    // The engine is reached through one global pointer. The constructor puts this object in front
    // and the destructor restores the former one, so objects of this class have to end in the
    // reverse order of their making, as locals in nested scopes do.
    ReprofilerRecordingEngine() : m_Previous(gAmbriskPlugin) { gAmbriskPlugin = this; }
    ~ReprofilerRecordingEngine() override { gAmbriskPlugin = m_Previous; }
    // A copy would restore the global pointer a second time when it ends, while it had never been
    // put in place itself.
    ReprofilerRecordingEngine(const ReprofilerRecordingEngine&) = delete;
    ReprofilerRecordingEngine& operator=(const ReprofilerRecordingEngine&) = delete;

    VhProfilerRef VhNewVhProfilerRef() override
    {
        // Profilers, file references and profile references share one counter: a new reference
        // adds 1 and a freed one takes 1 away. A test expects 0 once the run is over.
        ++openReferences;
        return AmbriskPluginImpl::VhNewVhProfilerRef();
    }
    void VhFreeVhProfilerRef(VhProfilerRef profiler) override
    {
        --openReferences;
        AmbriskPluginImpl::VhFreeVhProfilerRef(profiler);
    }
    VhFileSpecRef VhNewFileSpecRef() override
    {
        ++openReferences;
        return AmbriskPluginImpl::VhNewFileSpecRef();
    }
    void VhFreeFileSpecRef(VhFileSpecRef spec) override
    {
        --openReferences;
        AmbriskPluginImpl::VhFreeFileSpecRef(spec);
    }
    VhICCProfileRef VhNewICCProfileRef() override
    {
        ++openReferences;
        return AmbriskPluginImpl::VhNewICCProfileRef();
    }
    void VhFreeICCProfileRef(VhICCProfileRef profile) override
    {
        --openReferences;
        AmbriskPluginImpl::VhFreeICCProfileRef(profile);
    }
    int32_t VhSetProfilerOption(VhProfilerRef profiler, const char* key, const char* value) override
    {
        // Options are kept in call order and repeated keys are kept too, since a later value
        // replaces an earlier one in the engine and the order is what some tests compare. The call
        // then goes on to the built-in function.
        options.push_back(std::string(key) + "=" + value);
        return AmbriskPluginImpl::VhSetProfilerOption(profiler, key, value);
    }
    int32_t VhImportProfilerOptions(VhProfilerRef profiler, VhFileSpecRef spec) override
    {
        char path[1000] = {};
        AmbriskPluginImpl::VhFileSpec2FullName(spec, path, int32_t(sizeof path));
        // Only the file name is recorded for an import, so the expected lists do not depend on the
        // folder the test uses for its profiles.
        options.push_back("import " + fs::path(path).filename().string());
        return AmbriskPluginImpl::VhImportProfilerOptions(profiler, spec);
    }
    int32_t VhCalcProfile(VhProfilerRef profiler, VhICCProfileRef profile, VhProgressFunc progress,
                          void* data) override
    {
        // The run is counted before anything is computed, so a cancelled run counts as well. A
        // value of 0 shows that the model never got as far as the engine.
        ++runs;
        if (!fakeRun) return AmbriskPluginImpl::VhCalcProfile(profiler, profile, progress, data);
        // The pretended run reports three steps and obeys the same rule as a real one: a code
        // other than 0 from the progress function ends the run and becomes its result.
        for (const int32_t value : {0, 500, 1000})
            if (const int32_t code = progress(value, 1000, data)) return code;
        return 0;
    }
    int32_t VhWriteProfile(VhICCProfileRef profile, VhFileSpecRef spec, int32_t flags) override
    {
        // A pretended run has no computed profile to write, so writing reports success and leaves
        // the disk untouched.
        return fakeRun ? 0 : AmbriskPluginImpl::VhWriteProfile(profile, spec, flags);
    }

    // The last value set for the key; "-" when it was never set.
    std::string Option(const std::string& key) const
    {
        // The search runs backwards, so a key set twice gives the value in force at the end:
        // "BrightenerCorrection=TRUE" followed by "BrightenerCorrection=0.5" gives "0.5". The
        // equals sign belongs to the comparison, so a key is not found by a longer one that begins
        // the same way.
        for (auto it = options.rbegin(); it != options.rend(); ++it)
            if (it->rfind(key + "=", 0) == 0) return it->substr(key.size() + 1);
        return "-";
    }

    std::vector<std::string> options;
    int32_t openReferences = 0;
    int32_t runs = 0;
    // Pretended runs are the default because they are quick; a test that needs written files or
    // real progress sets this to false before it saves.
    bool fakeRun = true;

private:
    // The engine that was in place before; it is not owned here and must live longer than this
    // object.
    AmbriskPlugin* m_Previous;
};

// Stands in for the batch profiler: records the jobs and frees their profilers.
class ReprofilerRecordingQueue : public VhBatchJobQueue
{
public:
    struct Job
    {
        std::string target;
        int32_t format;
        int32_t options;
        int32_t kind;
    };
    void OpenWindow() override { ++windowsOpened; }
    void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t profileFormat,
                int32_t options, int32_t kind) override
    {
        // The queue receives the profiler together with the duty to free it. Freeing it through
        // the global pointer lets the recording engine count it, so the references balance to 0
        // after a queued run.
        gAmbriskPlugin->VhFreeVhProfilerRef(profiler);
        jobs.push_back({VhTestStr(target.GetPath()), profileFormat, options, kind});
    }
    int32_t windowsOpened = 0;
    std::vector<Job> jobs;
};

// The file names of a folder.
std::vector<std::string> ReprofilerFolderFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    // A folder that does not exist gives an empty list and no error.
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order, so the names are sorted to make two lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The engine options of a printer run in call order: the reference's own options, every settings
// entry, then the re-optimisation's, the run's own copyright last; the run ends with 5473.
TEST_F(VhReprofilerRunTest, PrinterRunOptionsInCallOrder)
{
    Prepare(true);
    // The engine is put in place after the preparation, so the list holds the options of the save
    // alone.
    ReprofilerRecordingEngine engine;
    ASSERT_EQ(Save(0, "Mode = Printer\nOption = Manual\nMaxK = 95\nTAC = 320\nBrightenerCorrection "
                      "= TRUE\nMeasCorrection = 1\nCreator = Tester\nCopyright = Theirs\n"),
              0);
    const std::vector<std::string> expected = {
        "import fogra29_qm.icc",
        "Mode=Printer",
        "Option=Manual",
        "MaxK=95",
        "TAC=320",
        "BrightenerCorrection=TRUE",
        "MeasCorrection=1",
        "Creator=Tester",
        "Copyright=Theirs",
        "ProfileSize=2",
        "ProfileType=Printer",
        "BrightenerCorrection=0.5",
        "MeasurementCorrection=7",
        "RefProfile=" + (icc / "fogra29_qm.icc").string(),
        "InkMax=75.00 75.00 75.00 95 BalanceCMY",
        "InkTotal=320",
        "Creator=Tester",
        "Copyright=Theirs",
        "SaveProfilerData=6",
        "ProfileSize=2",
        "Copyright=Copyright by the makers of Pelto. All rights reserved.",
    };
    EXPECT_EQ(engine.options, expected);
    EXPECT_EQ(engine.runs, 1);
    EXPECT_EQ(engine.openReferences, 0) << "profiler, file and profile references are freed";
    EXPECT_EQ(model->GetAdoptionMode(), 3);
    EXPECT_EQ(model->GetCorrectionFlags(), 3);
    ASSERT_FALSE(ui.messages.empty());
    // The window learns the output name before the first progress report, and so before anything
    // is computed.
    EXPECT_EQ(ui.messages.front().command, VhReprofilerIccName);
    EXPECT_EQ(ui.messages.front().text, optimized.string());
    ASSERT_NE(Last(VhReprofilerEnd), nullptr);
    // Without a link to follow, the engine's steps reach the window unchanged over the full range
    // up to 1000.
    EXPECT_EQ(ProgressBefore(VhReprofilerEnd), (std::vector<int32_t>{0, 500, 1000}));
}

// Single options of a printer run for the settings given, and the adoption mode they choose.
TEST_F(VhReprofilerRunTest, PrinterOptionValues)
{
    // One option case: settings lines added to a printer run, the key to look up, its last value
    // and the adoption mode the model reports afterwards.
    struct ReprofilerOptionRow
    {
        const char* name;
        const char* settings;
        const char* key;
        const char* value;
        int32_t adoption;
    };
    // The adoption mode follows the option: 1 for Linearize, 2 for Auto or none, 3 for Manual and
    // 4 for DigitalPrint. In the row with the comma, 95,5 is understood as 95.5, so the inks get
    // (320 - 95.5) / 3 = 74.83, while the black value is passed on as typed. A negative brightener
    // is raised to 0, and "-" means that the key was not set at all.
    const std::vector<ReprofilerOptionRow> rows = {
        {"brightener true in capitals", "BrightenerCorrection = TRUE", "BrightenerCorrection",
         "0.5", 2},
        {"brightener 0.3", "BrightenerCorrection = 0.3", "BrightenerCorrection", "0.3", 2},
        {"brightener 0", "BrightenerCorrection = 0", "BrightenerCorrection", "0", 2},
        {"brightener -1", "BrightenerCorrection = -1", "BrightenerCorrection", "0", 2},
        {"brightener missing", "", "BrightenerCorrection", "0", 2},
        {"measurement correction off", "MeasCorrection = false", "MeasurementCorrection", "0", 2},
        {"manual, comma decimal", "Option = Manual\nMaxK = 95,5\nTAC = 320", "InkMax",
         "74.83 74.83 74.83 95,5 BalanceCMY", 3},
        {"linearize", "Option = Linearize", "ProfileType", "LinearizePrinter", 1},
        {"digital print ink", "Option = DigitalPrint", "InkMax", "67 67 67 100 AutoCMY", 4},
        {"digital print total", "Option = DigitalPrint", "InkTotal", "300", 4},
        {"digital print minimum", "Option = DigitalPrint", "InkTotalMinimum", "100", 4},
        {"digital print black", "Option = DigitalPrint", "BlackGeneration", "GCRMaxSmooth", 4},
        {"digital print start", "Option = DigitalPrint", "BlackStart", "0", 4},
        {"digital print width", "Option = DigitalPrint", "BlackWidth", "100", 4},
        {"automatic sets no ink", "Option = Auto", "InkMax", "-", 2},
        {"saved data default", "", "SaveProfilerData", "6", 2},
        {"saved data given", "SaveProfilerData = 1", "SaveProfilerData", "1", 2},
        {"no creator", "", "Creator", "-", 2},
    };
    Prepare(true);
    for (const ReprofilerOptionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new engine per row keeps the options of the rows apart; with a shared one, an option
        // missing in this row could be found from an earlier one.
        ReprofilerRecordingEngine engine;
        ASSERT_EQ(Save(1, std::string("Mode = Printer\n") + row.settings + "\n"), 0);
        EXPECT_EQ(engine.Option(row.key), row.value);
        EXPECT_EQ(model->GetAdoptionMode(), row.adoption);
    }

    // An RGB strip skips the ink options: the free function is given RGB device values.
    ReprofilerRecordingEngine engine;
    // Three channels by two patches. The type is set separately, and it is what marks the device
    // values as RGB.
    VhMatrix rgb(3, 2);
    rgb.SetType(VhColorTypeRGB);
    VhMatrix lab(3, 2);
    lab.SetType(VhColorTypeLab);
    VhDataBase settings;
    settings.ReadFromText("Option = Manual\nMaxK = 95\nTAC = 320\n");
    {
        // The inner block ends the profiler's life before the count of open references is checked
        // below.
        VhOwnedProfiler profiler;
        VhSetPrinterProfileOptions(profiler.Get(), settings,
                                   VhFileSpec(VhString((icc / "fogra29_qm.icc").c_str())), rgb,
                                   lab);
    }
    EXPECT_EQ(engine.Option("InkMax"), "-");
    EXPECT_EQ(engine.Option("InkTotal"), "-");
    EXPECT_EQ(engine.Option("ProfileType"), "Printer");
    EXPECT_EQ(engine.openReferences, 0);
}

// The device link's options for four and for three channels, in call order.
TEST_F(VhReprofilerRunTest, DeviceLinkOptionsInCallOrder)
{
    struct ReprofilerLinkRow
    {
        const char* name;
        VhColorType type;
        int32_t channels;
        // The options between the two profile names and the closing entries, the part that differs
        // between the two channel counts.
        std::vector<std::string> fixed;
    };
    // The two rows have the same keys in the same order and differ in values only. An option added
    // for one of them must therefore appear here at its place in the call order.
    const std::vector<ReprofilerLinkRow> rows = {
        {"CMYK",
         VhColorTypeCMYK,
         4,
         {"Rendering=14", "PerceptualCompression2=16", "PerceptualCompressionMergeFactor=80",
          "ChromaCompression=0", "DLType=14", "DLReplaceCMY=0.000000", "DLAddBlack=0.000000",
          "DLAddCMY=0.000000", "DLBypassBlack=80.000000", "DLExceptions=1081082021",
          "DLOptimizeExceptions=267932469", "DLExceptionRange=15.000000",
          "DLOptimizeInkRange=0.200000", "SrcType=CMYK", "DstType=CMYK", "BlackGeneration=-2",
          "BlackStart=15", "BlackWidth=0", "CompensateTAC=1"}},
        {"RGB",
         VhColorTypeRGB,
         3,
         {"Rendering=14", "PerceptualCompression2=16", "PerceptualCompressionMergeFactor=75",
          "ChromaCompression=0", "DLType=0", "DLReplaceCMY=0.000000", "DLAddBlack=0.000000",
          "DLAddCMY=0.000000", "DLBypassBlack=100.000000", "DLExceptions=0",
          "DLOptimizeExceptions=528416", "DLExceptionRange=20.000000",
          "DLOptimizeInkRange=0.200000", "SrcType=RGB", "DstType=RGB", "BlackGeneration=GCRSmooth",
          "BlackStart=0", "BlackWidth=100", "CompensateTAC=0"}},
    };
    const VhFileSpec reference(VhString((icc / "fogra29_v2.icc").c_str()));
    const VhFileSpec reoptimized(VhString((icc / "tr003_v2.icc").c_str()));
    VhDataBase settings;
    // The entries of the PDFX group reach the engine under longer names: OCID as
    // OutputConditionIdentifier, OC as OutputCondition and RegName as Registry. Info keeps its
    // name.
    settings.ReadFromText("EmbedProfiles = true\nCreator = Tester\nPDFX = \n{\n\tOCID = FOGRA29\n\t"
                          "OC = Offset\n\tInfo = Test\n\tRegName = http://www.color.org\n}\n");
    for (const ReprofilerLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ReprofilerRecordingEngine engine;
        VhMatrix device(row.channels, 2);
        device.SetType(row.type);
        VhMatrix lab(3, 2);
        lab.SetType(VhColorTypeLab);
        {
            VhOwnedProfiler profiler;
            EXPECT_EQ(VhSetDeviceLinkOptions(profiler.Get(), settings, reference, reoptimized,
                                             device, lab),
                      0);
        }
        // The import takes the options of the re-optimised profile, which is the link's
        // destination; the reference becomes the source. Exchanging the two would turn the link
        // round.
        std::vector<std::string> expected = {"import tr003_v2.icc",
                                             "ProfileSize=2",
                                             "ProfileType=DeviceLink",
                                             "ProfileFormat=",
                                             "SrcProfile=" + (icc / "fogra29_v2.icc").string(),
                                             "DstProfile=" + (icc / "tr003_v2.icc").string()};
        expected.insert(expected.end(), row.fixed.begin(), row.fixed.end());
        for (const char* tail : {"SaveProfiles=3", "Creator=Tester", "SaveProfilerData=6",
                                 "OutputConditionIdentifier=FOGRA29", "OutputCondition=Offset",
                                 "Info=Test", "Registry=http://www.color.org"})
            expected.push_back(tail);
        EXPECT_EQ(engine.options, expected);
        EXPECT_EQ(engine.openReferences, 0);
    }
}

// A stop posted from inside a progress report ends the run through the cancel code: no 5473, no
// output, no stray file, every engine reference freed.
TEST_F(VhReprofilerRunTest, AStopFromAProgressReportCancelsTheRun)
{
    Prepare(true);
    // The listing of the output folder is taken before the run, so a temporary file left behind by
    // the cancelled run shows up as a difference.
    const std::vector<std::string> before = ReprofilerFolderFiles(optimized.parent_path());
    ReprofilerRecordingEngine engine;
    // The built-in engine computes here, since the test is about what a real, interrupted run
    // leaves on disk.
    engine.fakeRun = false;
    bool stopped = false;
    // The handler is called while the save is still running, for each message sent to the window.
    // It refers to locals of the test and is therefore removed again after the save.
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        // The flag is needed because the stop is sent from inside the handler and must go out once
        // only, not with each further report.
        if (message.command == VhReprofilerProgress && !stopped)
        {
            stopped = true;
            VhCommObject::Broadcast(VhCommMessage(VhReprofilerStop, handle, 0));
        }
        return 0;
    };
    // The stop does not end the run by itself. The next progress report returns the cancel code to
    // the engine, which gives it back as the result of the save.
    EXPECT_EQ(Save(0, "Mode = Printer\n"), VhCancel);
    ui.answer = nullptr;
    EXPECT_TRUE(stopped);
    EXPECT_NE(Last(VhReprofilerStop), nullptr);
    EXPECT_EQ(Last(VhReprofilerEnd), nullptr);
    EXPECT_FALSE(fs::exists(optimized));
    EXPECT_EQ(ReprofilerFolderFiles(optimized.parent_path()), before);
    EXPECT_EQ(engine.openReferences, 0);
}

// A stop that comes after the last progress report lets the run finish: 5469, never 5473.
TEST_F(VhReprofilerRunTest, AStopAfterTheLastReportEndsWithProgress)
{
    Prepare(true);
    ReprofilerRecordingEngine engine;
    bool stopped = false;
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        // The pretended run reports 1000 last, so a stop sent at that moment finds no later report
        // that could return the cancel code.
        if (message.command == VhReprofilerProgress && message.value1 == 1000 && !stopped)
        {
            stopped = true;
            VhCommObject::Broadcast(VhCommMessage(VhReprofilerStop, handle, 0));
        }
        return 0;
    };
    EXPECT_EQ(Save(0, "Mode = Printer\n"), 0);
    ui.answer = nullptr;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Last(VhReprofilerEnd), nullptr);
    const std::vector<VhUIRecorder::Message> progress = ui.WithCommand(VhReprofilerProgress);
    ASSERT_FALSE(progress.empty());
    // The save itself succeeds, but the window gets a progress of 0 in place of the end message,
    // which returns the bar to its start.
    EXPECT_EQ(progress.back().value1, 0) << "the closing reply";
    EXPECT_EQ(engine.openReferences, 0);

    // The stop found no later report; the next save is not cancelled by it.
    EXPECT_EQ(Save(1, "Mode = Printer\n"), 0);
    EXPECT_NE(Last(VhReprofilerEnd), nullptr);
    EXPECT_EQ(engine.runs, 2);
}

// A run without an output name is refused before the engine computes; a tone value chart of a
// channel beyond the inks is an index error.
TEST_F(VhReprofilerRunTest, RunsWithoutAnOutputAndChartsBeyondTheInks)
{
    // The steps up to the fit are made by hand, without the request for an output name, so the
    // model has none when it is told to save.
    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, strip.string());
    Send(VhReprofilerFit, 0, "fogra29_qm.icc");
    ReprofilerRecordingEngine engine;
    EXPECT_EQ(Save(1, "Mode = Printer\n"), VhArgErr);
    EXPECT_EQ(engine.runs, 0);
    EXPECT_EQ(engine.openReferences, 0);
    struct ReprofilerChannelRow
    {
        int32_t channel;
        int32_t code;
    };
    // A CMYK strip has the channels 0 to 3. The values -1 and 4 are the nearest ones outside, and
    // the result 0 for channel 1 means that no error was thrown.
    for (const ReprofilerChannelRow& row :
         {ReprofilerChannelRow{-1, VhIndexError}, ReprofilerChannelRow{1, 0},
          ReprofilerChannelRow{4, VhIndexError}})
    {
        SCOPED_TRACE(row.channel);
        EXPECT_EQ(VhErrorCodeOf([&] { Send(VhReprofilerTvi, row.channel); }), row.code);
    }
}

// With batch profiling the run goes to the queue as a re-optimised profile job; no reply follows.
TEST_F(VhReprofilerRunTest, BatchProfilingQueuesTheRun)
{
    Prepare(true);
    ReprofilerRecordingEngine engine;
    ReprofilerRecordingQueue queue;
    VhSetBatchJobQueue(&queue);
    VhGlobalDataSetLong("BatchProfiling", 1);
    // The result is kept and not checked at once, because the global flag and the queue pointer
    // have to be reset first. The queue is a local object, and the pointer to it must not outlive
    // the test.
    const int32_t code = Save(0, "Mode = Printer\n");
    VhGlobalDataSetLong("BatchProfiling", 0);
    VhSetBatchJobQueue(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(queue.windowsOpened, 1);
    ASSERT_EQ(queue.jobs.size(), 1u);
    EXPECT_EQ(queue.jobs[0].target, optimized.string());
    EXPECT_EQ(queue.jobs[0].format, 0);
    EXPECT_EQ(queue.jobs[0].options, 0);
    EXPECT_EQ(queue.jobs[0].kind, 6);
    // The engine has not computed anything: the options are set by the model, and the computing is
    // left to whoever works through the queue. The zero references further down hold because the
    // queue freed the profiler it was given.
    EXPECT_EQ(engine.runs, 0);
    EXPECT_EQ(Last(VhReprofilerEnd), nullptr);
    EXPECT_EQ(engine.openReferences, 0);
}

// A reference made from the strip itself leaves nothing to optimise: a mean difference below 1
// is "NoOptOpt" without a run, one of 1 or more runs.
TEST_F(VhReprofilerRunTest, AReferenceMadeFromTheStripIsNotOptimised)
{
    // One case: the lightness added to the strip's values before they are stored in the reference,
    // and whether the model runs.
    struct ReprofilerOwnDataRow
    {
        const char* name;
        double lightnessShift;
        bool runs;
    };
    // A shift in lightness alone is the DeltaE76 of each patch and so also the mean. The values
    // 0.95 and 1.05 lie on both sides of the limit and far enough from it that the rounding of the
    // values in the text does not decide.
    const std::vector<ReprofilerOwnDataRow> rows = {
        {"the strip's own data", 0.0, false},
        {"just below 1", 0.95, false},
        {"just above 1", 1.05, true},
    };
    for (const ReprofilerOwnDataRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The fixture's values are copied, since the following rows and the strip itself need them
        // unshifted.
        std::vector<std::array<double, 3>> shifted = printed;
        for (std::array<double, 3>& lab : shifted)
            lab[0] += row.lightnessShift;
        VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
        profile->ReadFile(VhFileSpec(VhString((icc / "fogra29_v2.icc").c_str())), VhICCReadAll);
        // The characterisation data inside the profile are replaced by the strip's own patches, so
        // the model finds a reference with the same inks and nearly the same colours. The colour
        // tables of the profile stay those of FOGRA29.
        profile->SetTagText(VhICCSigCharTarget2,
                            VhString(ReprofilerStripText(72, &shifted).c_str()));
        profile->WriteFile(VhFileSpec(VhString((icc / "own_trg2.icc").c_str())), 0, false);
        // The profile was written a moment ago; the list has to be read again before it can be
        // chosen by name in the preparation.
        VhProfileListMgr::Instance()->SetDirty(true);
        Prepare(true, "own_trg2.icc");
        ReprofilerRecordingEngine engine;
        // A refusal is no error of the save: the result is 0 in both cases, and the window learns
        // of it through the error message checked below.
        ASSERT_EQ(Save(1, "Mode = Printer\n"), 0);
        EXPECT_EQ(engine.runs, row.runs ? 1 : 0);
        if (row.runs)
            EXPECT_NE(Last(VhReprofilerEnd), nullptr);
        else
        {
            ASSERT_NE(Last(VhShowError), nullptr);
            ExpectReprofilerFault(*model, Last(VhShowError)->text, "NoOptOpt");
        }
    }
}

// The reduction of the colour differences in percent.
TEST(VhReprofilerReductionTest, ReductionTable)
{
    struct ReprofilerReductionRow
    {
        const char* name;
        // Mean and maximum of the differences, first before (m1, x1) and then after (m2, x2) the
        // optimisation.
        double m1, x1, m2, x2;
        int32_t reduction;
    };
    // From 2.0 to 1.99 the mean falls by 0.5 percent, which gives 0; from 2.0 to 1.97 it falls by
    // 1.5 percent, which gives 1. In the third row the mean gets 10 percent worse and the maximum
    // 50 percent better, and 20 lies halfway between -10 and 50. A result below zero is shown as
    // 0.
    const std::vector<ReprofilerReductionRow> rows = {
        {"halved", 2.0, 6.0, 1.0, 3.0, 50},
        {"worse on average, smaller maximum: negative", 2.0, 6.0, 3.0, 5.0, 0},
        {"worse on average, much smaller maximum", 2.0, 6.0, 2.2, 3.0, 20},
        {"both worse", 2.0, 6.0, 2.5, 7.0, 0},
        {"below 1 percent", 2.0, 6.0, 1.99, 6.0, 0},
        {"above 1 percent", 2.0, 6.0, 1.97, 6.0, 1},
    };
    for (const ReprofilerReductionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhReprofilerReduction(row.m1, row.x1, row.m2, row.x2), row.reduction);
    }
}

// A real re-optimisation of colprof's FOGRA29 profile towards the TR003 strip: 5461, rising
// progress, 5473; the profile opens in LittleCMS and predicts the strip better than the reference
// (mean DeltaE2000 through LittleCMS). The statistics agree with LittleCMS's own predictions; a
// second save without overwrite leaves the file as it was.
TEST_F(VhReprofilerRunTest, ProfileModeRunAndItsStatistics)
{
    Prepare(true);
    EXPECT_EQ(optimized.filename(), "fogra29_qm_optimized.icc");
    Send(VhReprofilerStat);
    ASSERT_NE(Last(VhReprofilerStat), nullptr);
    // Before a run there is nothing to compare, so the request is answered with zeros in the same
    // five fields and not with an empty text.
    EXPECT_EQ(Last(VhReprofilerStat)->text, ".0 .0 .0 .0 0");

    ASSERT_EQ(Save(0, std::string("Mode = Printer\n") + kSmallTables), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().command, VhReprofilerIccName);
    ASSERT_NE(Last(VhReprofilerEnd), nullptr);
    const std::vector<int32_t> progress = ProgressBefore(VhReprofilerEnd);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), 0);
    ASSERT_TRUE(fs::exists(optimized));
    // The written profile is opened by another library, which checks that its header and its class
    // hold up outside the program that wrote it.
    cmsHPROFILE opened = cmsOpenProfileFromFile(optimized.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(opened), cmsSigCmykData);
    cmsCloseProfile(opened);
    // The new profile joins the list and can shift the positions in it, so the selection is
    // checked by name and not by index.
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(model->GetSelectedProfile()).GetFileName()),
              "fogra29_qm.icc")
        << "the reference stays selected in the new list";
    EXPECT_FALSE(fs::exists(link)) << "no link unless asked for";

    // Both profiles are judged by the same library on the same patches, so the improvement does
    // not rest on the engine's opinion of its own result.
    const ReprofilerDeltaStats before =
        ReprofilerCompare(ReprofilerLcmsLab(icc / "fogra29_qm.icc", cmyk), printed);
    const ReprofilerDeltaStats after =
        ReprofilerCompare(ReprofilerLcmsLab(optimized, cmyk), printed);
    std::printf("mean DeltaE2000 to the strip: reference %.3f, re-optimised %.3f\n",
                before.mean2000, after.mean2000);
    EXPECT_LT(after.mean2000, before.mean2000);

    Send(VhReprofilerStat);
    ASSERT_NE(Last(VhReprofilerStat), nullptr);
    const std::string statistics = Last(VhReprofilerStat)->text;
    EXPECT_EQ(VhTestStr(model->GetStatisticsText()), statistics);
    double m1 = 0, x1 = 0, m2 = 0, x2 = 0;
    int reduction = -1;
    // The text is read back into numbers first; without five of them the comparisons below would
    // work on the starting values.
    ASSERT_EQ(std::sscanf(statistics.c_str(), "%lf %lf %lf %lf %d", &m1, &x1, &m2, &x2, &reduction),
              5)
        << statistics;
    // The reply is rounded, and the two programs interpolate differently. The maximum depends on a
    // single patch and so gets a wider margin than the mean.
    EXPECT_NEAR(m1, before.mean76, 0.1);
    EXPECT_NEAR(x1, before.max76, 0.5);
    EXPECT_NEAR(m2, after.mean76, 0.1);
    EXPECT_NEAR(x2, after.max76, 0.5);
    // The percentage has to agree with the four figures shown beside it, rounded as they are, and
    // not just with the unrounded ones.
    EXPECT_EQ(reduction, VhReprofilerReduction(m1, x1, m2, x2));

    // The output exists: without overwrite nothing is computed and the file stays.
    const std::string written = VhReadTestFile(optimized);
    // Put in place after the real run, so the count of runs covers the refused save alone.
    ReprofilerRecordingEngine engine;
    ASSERT_EQ(Save(0, "Mode = Printer\n"), 0);
    const VhUIRecorder::Message* exists = Last(VhFileExists);
    ASSERT_NE(exists, nullptr);
    EXPECT_EQ(exists->value1, 0);
    EXPECT_EQ(exists->value2, 0);
    EXPECT_EQ(exists->text, optimized.string());
    EXPECT_EQ(VhTestStr(model->GetFaultCode()), "save");
    EXPECT_EQ(engine.runs, 0);
    // Comparing the whole content also notices a file that was written again with the same name
    // and size.
    EXPECT_EQ(VhReadTestFile(optimized), written);

    // A paper white: the one-patch form, its differences those of its quoted colours.
    Send(VhReprofilerPaper, 0, "95 0 -2");
    Send(VhReprofilerFit, 0, "fogra29_qm.icc");
    Send(VhReprofilerStat);
    ASSERT_NE(Last(VhReprofilerStat), nullptr);
    // The match results refer to characters inside this string, so it has to be a named object
    // that lives as long as they are used.
    const std::string paper = Last(VhReprofilerStat)->text;
    std::smatch parts;
    // Three quoted colours, measured, reference and re-optimised, are followed by two differences
    // with two decimals. The whole text must match, so an additional field would fail.
    const std::regex onePatch("\"(\\S+ \\S+ \\S+)\" \"(\\S+ \\S+ \\S+)\" \"(\\S+ \\S+ \\S+)\" "
                              "(\\d+\\.\\d\\d) (\\d+\\.\\d\\d)");
    ASSERT_TRUE(std::regex_match(paper, parts, onePatch)) << paper;
    EXPECT_EQ(parts[1].str(), "95.00 0.00 -2.00");
    const auto lab = [](const std::string& text)
    {
        cmsCIELab value{};
        std::sscanf(text.c_str(), "%lf %lf %lf", &value.L, &value.a, &value.b);
        return value;
    };
    const cmsCIELab measured = lab(parts[1].str()), reference = lab(parts[2].str()),
                    reoptimized = lab(parts[3].str());
    // The differences are computed again from the colours as quoted. With coordinates rounded to
    // two decimals the result can shift a little, which the margin of 0.02 covers.
    EXPECT_NEAR(std::stod(parts[4].str()), cmsDeltaE(&reference, &measured), 0.02);
    EXPECT_NEAR(std::stod(parts[5].str()), cmsDeltaE(&reoptimized, &measured), 0.02);
    // No ink at all is the bare paper in the profile, so its prediction has to agree with the
    // reference colour quoted in the reply.
    const std::vector<std::array<double, 3>> paperOfReference =
        ReprofilerLcmsLab(icc / "fogra29_qm.icc", {{0, 0, 0, 0}});
    EXPECT_NEAR(reference.L, paperOfReference[0][0], 0.5);
}

// The profile-mode walk of the window: the strip loaded, "Auto" chose TR003, the user picks
// FOGRA29 and saves with "Create Devicelink" ticked. The profile written is named after and made
// from FOGRA29, and the link from FOGRA29 to it follows in the second half of one progress, ended
// by one 5473; the window is told what was saved and which profile it holds. Through LittleCMS the
// link printed as the new profile describes gives FOGRA29's colours on a 6^4 grid.
TEST_F(VhReprofilerRunTest, AProfileModeSaveUsesTheChosenProfileAndWritesItsLink)
{
    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, strip.string());
    ASSERT_NE(Last(VhReprofilerBestFit), nullptr);
    ASSERT_EQ(Last(VhReprofilerBestFit)->text, "tr003_v2.icc");
    Send(VhReprofilerIccName, 0, "");
    Send(VhReprofilerFit, 0, "fogra29_qm.icc");
    const fs::path reference = icc / "fogra29_qm.icc";
    // The path is taken from the model after the choice of FOGRA29, and the link's path is built
    // from the same folder by the naming rule.
    optimized = VhTestStr(model->GetOptimizedProfileFile().GetPath());
    ASSERT_EQ(optimized.filename(), "fogra29_qm_optimized.icc");
    link = optimized.parent_path() / "fogra29_qm_to_fogra29_qm_optimized.icc";
    // Files from an earlier run would make the checks for their existence pass without this save
    // having written anything.
    fs::remove(optimized);
    fs::remove(link);
    ReprofilerRecordingEngine engine;
    engine.fakeRun = false;
    ASSERT_EQ(Save(1, std::string("Mode = Printer\nCreateDeviceLink = true\n") + kSmallTables), 0);

    // One run for the profile and one for the link, both started by a single save.
    EXPECT_EQ(engine.runs, 2);
    EXPECT_EQ(VhTestStr(model->GetDeviceLinkFile().GetPath()), link.string());
    ASSERT_FALSE(engine.options.empty());
    EXPECT_EQ(engine.options.front(), "import fogra29_qm.icc");
    // Counts exact entries in the recorded options. A result of 1 shows that an option was given
    // and that it was not repeated in the other of the two runs.
    const auto set = [&](const std::string& option)
    { return std::count(engine.options.begin(), engine.options.end(), option); };
    // The four counts tie the runs together: the profile is made from the reference, and the link
    // takes the reference as its source and the profile just written as its destination.
    EXPECT_EQ(set("RefProfile=" + reference.string()), 1);
    EXPECT_EQ(set("import fogra29_qm_optimized.icc"), 1);
    EXPECT_EQ(set("SrcProfile=" + reference.string()), 1);
    EXPECT_EQ(set("DstProfile=" + optimized.string()), 1);
    EXPECT_EQ(engine.Option("CreateDeviceLink"), "-") << "the window's choice is no engine option";
    EXPECT_EQ(engine.openReferences, 0);

    EXPECT_EQ(ui.WithCommand(VhReprofilerEnd).size(), 1u);
    // The intermediate reply of a standard-mode save must not appear, since the window would
    // otherwise start the link a second time.
    EXPECT_EQ(Last(VhDeviceLinkSave), nullptr);
    const std::vector<int32_t> progress = ProgressBefore(VhReprofilerEnd);
    ASSERT_FALSE(progress.empty());
    // Both runs share one bar. If the second run started again from 0, the recorded values would
    // fall once and the list would not be sorted.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the bar never runs back";
    EXPECT_GT(progress.back(), 500);
    const VhUIRecorder::Message* saved = Last(VhInformationMessage);
    ASSERT_NE(saved, nullptr);
    // The message names both files by their bare names and gives their common folder once, in
    // brackets; the next check confirms that the folder really is the same.
    EXPECT_EQ(saved->text, "Saved: fogra29_qm_optimized.icc, " + link.filename().string() + " (" +
                               VhTestStr(model->GetDeviceLinkFile().GetDirectory()) + ")");
    EXPECT_EQ(link.parent_path(), optimized.parent_path());
    ASSERT_FALSE(ui.messages.empty());
    // The last message returns the window to the reference and not to the new profile. Its index
    // belongs to the list as it is after the save, so it is resolved through the model.
    const VhUIRecorder::Message& held = ui.messages.back();
    EXPECT_EQ(held.command, VhReprofilerFit);
    EXPECT_EQ(held.text, "fogra29_qm.icc");
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(held.value2).GetPath()), reference.string());

    ASSERT_TRUE(fs::exists(optimized));
    ASSERT_TRUE(fs::exists(link));
    cmsHPROFILE opened = cmsOpenProfileFromFile(link.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigLinkClass);
    EXPECT_EQ(cmsGetColorSpace(opened), cmsSigCmykData);
    // In a device link the field for the connection space holds the colour space of the output,
    // which is CMYK here and not Lab or XYZ.
    EXPECT_EQ(cmsGetPCS(opened), cmsSigCmykData);
    cmsCloseProfile(opened);

    // Each ink takes the values 0, 20, 40, 60, 80 and 100, which gives 6 x 6 x 6 x 6 = 1296
    // combinations, solid overprints included.
    std::vector<std::array<double, 4>> grid;
    for (int c = 0; c < 6; ++c)
        for (int m = 0; m < 6; ++m)
            for (int y = 0; y < 6; ++y)
                for (int k = 0; k < 6; ++k)
                    grid.push_back({20.0 * c, 20.0 * m, 20.0 * y, 20.0 * k});
    const std::vector<std::array<double, 3>> wanted = ReprofilerLcmsLab(reference, grid);
    // The inner call turns the grid into the inks that the link would send to the press, and the
    // outer one asks the new profile what colour they print.
    const std::vector<std::array<double, 3>> printedThroughLink =
        ReprofilerLcmsLab(optimized, ReprofilerLcmsApply<4>(link, grid));
    std::vector<double> differences;
    for (size_t i = 0; i < grid.size(); ++i)
    {
        const cmsCIELab a{wanted[i][0], wanted[i][1], wanted[i][2]};
        const cmsCIELab b{printedThroughLink[i][0], printedThroughLink[i][1],
                          printedThroughLink[i][2]};
        differences.push_back(cmsCIE2000DeltaE(&a, &b, 1, 1, 1));
    }
    std::sort(differences.begin(), differences.end());
    // With 1296 sorted values the median is the one at index 648 and the 90 percent point the one
    // at 1166. Multiplying by 9 before dividing by 10 keeps the integer arithmetic from cutting
    // off too early. The maximum is printed but not limited.
    const double median = differences[differences.size() / 2];
    const double p90 = differences[differences.size() * 9 / 10];
    std::printf("link through the new profile against FOGRA29: DeltaE2000 median %.2f, p90 %.2f, "
                "max %.2f\n",
                median, p90, differences.back());
    EXPECT_LT(median, 2.0);
    EXPECT_LT(p90, 3.0);
}

// A standard-mode save: the printer run answers 4238 over the first half of the progress, the
// link run 5473 over the second; the link is a CMYK to CMYK device link. The displays follow.
TEST_F(VhReprofilerLinkRunTest, StandardModeRunsAndDisplays)
{
    Prepare(false);
    ASSERT_EQ(Save(0, std::string("Mode = Printer\n") + kSmallTables), 0);
    // In standard mode the profile is an intermediate result: the reply asks for the link to be
    // saved, and the end message has to wait for the second save.
    ASSERT_NE(Last(VhDeviceLinkSave), nullptr);
    EXPECT_EQ(Last(VhReprofilerEnd), nullptr);
    // The values are copied out now, because the second save replaces the recorded messages.
    const std::vector<int32_t> first = ProgressBefore(VhDeviceLinkSave);
    ASSERT_EQ(Save(0, "Mode = Link\nOption = Auto\n"), 0);
    ASSERT_NE(Last(VhReprofilerEnd), nullptr);
    const std::vector<int32_t> second = ProgressBefore(VhReprofilerEnd);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The first run stays within 0 to 500 and the second starts no lower than 500, and the joined
    // list below must still be sorted.
    EXPECT_LE(first.back(), 500);
    EXPECT_GE(second.front(), 500);
    std::vector<int32_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << "the bar never runs back";
    EXPECT_FALSE(model->IsDeviceLinkMode());
    ASSERT_TRUE(fs::exists(link));
    cmsHPROFILE opened = cmsOpenProfileFromFile(link.c_str(), "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(opened), cmsSigLinkClass);
    EXPECT_EQ(cmsGetColorSpace(opened), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(opened), cmsSigCmykData);
    cmsCloseProfile(opened);

    // Tone value charts: the curves of the same colours, laid out line by line.
    VhMatrix reference;
    // Three sets of colours are needed: what the reference predicts, the inks after the link, and
    // the colours that the new profile predicts for these inks. The last step takes the result of
    // the one before it, so the order is fixed.
    model->PredictStrip(reference, model->GetProfileList().GetAt(model->GetSelectedProfile()));
    VhMatrix linked, corrected;
    model->PredictStrip(linked, model->GetDeviceLinkFile());
    model->PredictWithProfile(corrected, model->GetOptimizedProfileFile(), linked);
    // Measured and predicted colours go through the same steps: they are converted to XYZ and
    // matched with the device values of the loaded strip. The curves are therefore comparable only
    // while this strip is loaded.
    const auto curvesOf = [&](const VhMatrix& colors)
    {
        VhMatrix xyz;
        VhConvertColorMatrix(xyz, VhColorTypeXYZ, colors);
        VhToneValueCurves curves;
        curves.Build(model->GetStrip().GetDeviceValues(), xyz);
        return curves;
    };
    const VhToneValueCurves measuredCurves = curvesOf(model->GetStrip().GetMeasuredValues());
    const VhToneValueCurves targetCurves = curvesOf(reference);
    const VhToneValueCurves correctedCurves = curvesOf(corrected);
    struct ReprofilerTviRow
    {
        // One chart: the name expected in its first line, the channel asked for and whether the
        // corrected or the measured colours are shown.
        const char* name;
        int32_t channel;
        bool corrected;
    };
    // The strip holds a magenta ramp from paper to solid.
    for (const ReprofilerTviRow& row :
         {ReprofilerTviRow{"Magenta", 1, false}, ReprofilerTviRow{"Magenta", 1, true}})
    {
        SCOPED_TRACE(row.corrected);
        // The expected text is built line by line, so blanks and line ends are part of the check.
        // It begins with the channel's name, then 100 plus the tone value increase at 100 percent,
        // then a 1 on a line of its own.
        std::string expected = std::string(row.name) + "\n";
        char line[64];
        std::snprintf(line, sizeof line, "%5.2f\n1\n",
                      100.0 + measuredCurves.GetTVI(row.channel, 100.0));
        expected += line;
        // The steps come from the measured curves for both rows, since the correction does not
        // change which patches the strip has. There must be more than two, or the ramp would
        // consist of paper and solid alone.
        const VhVector nominal = measuredCurves.GetVector(row.channel);
        ASSERT_GT(nominal.GetSize(), 2);
        // The count and the first step share a line, and each further step has its own line with a
        // leading blank. Steps of 0, 50 and 100 give "3 0", " 50" and " 100".
        expected += std::to_string(nominal.GetSize());
        for (int32_t i = 0; i < nominal.GetSize(); ++i)
            expected += " " + std::to_string(int(nominal.GetValue(i) + 0.5)) + "\n";
        // Two curves follow, the shown one first and the target second, each with its count of 101
        // and one line for each whole percent from 0 to 100.
        for (const VhToneValueCurves* curves :
             {row.corrected ? &correctedCurves : &measuredCurves, &targetCurves})
        {
            expected += "101\n";
            for (int i = 0; i <= 100; ++i)
            {
                std::snprintf(line, sizeof line, "%d %.2f\n", i, curves->GetTVI(row.channel, i));
                expected += line;
            }
        }
        // The last argument goes into the second value of the command and chooses the corrected
        // colours over the measured ones.
        Send(VhReprofilerTvi, row.channel, "", row.corrected ? 1 : 0);
        ASSERT_NE(Last(VhReprofilerTvi), nullptr);
        EXPECT_EQ(Last(VhReprofilerTvi)->value1, row.channel);
        EXPECT_EQ(Last(VhReprofilerTvi)->text, expected);
    }

    // The evaluation rows, measured and corrected: 15 quoted rows with result and tolerance.
    for (const int32_t correctedRows : {0, 1})
    {
        SCOPED_TRACE(correctedRows);
        Send(VhReprofilerIso, correctedRows);
        ASSERT_NE(Last(VhReprofilerIso), nullptr);
        const std::string text = Last(VhReprofilerIso)->text;
        // One row is a quoted name, a result with two decimals, a tolerance with one decimal and a
        // closing tab.
        const std::regex row("\"([^\"]*)\" +(-?\\d+\\.\\d\\d) (-?\\d+\\.\\d)\t");
        int32_t count = 0;
        std::string rest = text;
        std::smatch match;
        // A match has to start at the very beginning of the remaining text. A hit further on would
        // mean that something unexpected stands between two rows, and the loop then stops.
        while (std::regex_search(rest, match, row) && match.position() == 0)
        {
            // The match refers to characters in rest, so the name is read before rest is replaced
            // two lines further down.
            EXPECT_EQ(match[1].str(), VhTestStr(VhEvaluateColors::GetRowName(count)));
            ++count;
            rest = match.suffix();
        }
        EXPECT_EQ(count, 15);
        // Text left over shows a row that did not fit the pattern, or something after the last
        // one.
        EXPECT_TRUE(rest.empty()) << rest;
    }
}

// A clicked patch: 3012 parts in the order 0, 1, 2, 4, 3, 5; the same patch again, a patch
// outside the strip and a selection with value2 set send nothing.
TEST_F(VhReprofilerRunTest, PatchInformation)
{
    Prepare(true);
    struct ReprofilerPatchRow
    {
        // One selection case. The patch is counted from 0, and value2 goes into the second value
        // of the command.
        const char* name;
        int32_t patch;
        int32_t value2;
        bool sends;
    };
    // The order matters: the second row repeats the patch selected by the first. With 72 patches
    // the valid numbers are 0 to 71, so 71 and 72 test the upper end and -1 the lower one.
    const std::vector<ReprofilerPatchRow> rows = {
        {"first patch", 0, 0, true},          {"the same again", 0, 0, false},
        {"another with value2", 5, 1, false}, {"last patch", 71, 0, true},
        {"beyond the strip", 72, 0, false},   {"none", -1, 0, false},
    };
    for (const ReprofilerPatchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(VhColorSelection, row.patch, "", row.value2);
        const std::vector<VhUIRecorder::Message> parts = ui.WithCommand(VhColorSetInfo);
        // For an ignored selection the recorder must hold no part at all, not just fewer than six.
        if (!row.sends)
        {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        ASSERT_EQ(parts.size(), 6u);
        // Part 4 is sent before part 3. The checks below go by the position in the sequence, so
        // parts[3] with the ink total is the message numbered 4.
        const std::vector<int32_t> order = {0, 1, 2, 4, 3, 5};
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].value1, order[i]);
        EXPECT_EQ(parts[1].text, "72");
        // The window counts patches from 1, so the patch with the number 71 is shown as "72", the
        // same as the total.
        EXPECT_EQ(parts[0].text, std::to_string(row.patch + 1));
        EXPECT_TRUE(VhTestContains(parts[3].text, "TAC=")) << parts[3].text;
        EXPECT_FALSE(parts[5].text.empty());
        EXPECT_NE(parts[5].text.front(), ' ');
    }
}
