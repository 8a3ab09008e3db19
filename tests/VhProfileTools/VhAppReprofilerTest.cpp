/*
 * Drives the re-profiling model the way its window does, by broadcasting command messages to its
 * handle, and checks the replies a recorder collects together with the model's strip, profile list
 * and selection. The fixture installs two CMYK printer profiles and makes one model for each test.
 * Helper functions write measurement texts, which the tests save as files and hand to the model.
 * LittleCMS serves as the independent measure for the fit values. Sending a command clears the
 * recorded messages first, so a reply that is found belongs to the latest command.
 */
#include "VhAppReprofiler.h"

#include "VhAppColorMatch.h"
#include "VhApplication.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhCertificationTool.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhProfileList.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Gives the fixture an application object, whose preferences the settings test fills and reads
// back.
class ReprofilerTestApplication : public VhApplication
{
};

// The first patches of the published FOGRA29 data, with its CMYK and Lab fields only, and the
// Lab of each patch replaced when given.
std::string ReprofilerStripText(int n, const std::vector<std::array<double, 3>>* lab = nullptr,
                                const char* device = "CMYK_C CMYK_M CMYK_Y CMYK_K")
{
    // The patches come from this installed file, so it must be present and hold enough rows: the
    // header below announces n sets whatever is read.
    std::ifstream in("/usr/share/color/icc/FOGRA29L.ti3");
    std::string line;
    while (std::getline(in, line) && line.rfind("BEGIN_DATA", 0) != 0)
    {
    }
    std::istringstream names(device);
    int inks = 0;
    // The number of names decides the field count: the four default inks give 4 + 4 = 8 fields,
    // which are the sample number, four inks and three Lab values.
    for (std::string name; names >> name;)
        ++inks;
    std::ostringstream text;
    text << "CGATS.17\nNUMBER_OF_FIELDS " << inks + 4 << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID " << device
         << " LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << n << "\nBEGIN_DATA\n";
    for (int i = 0; i < n && std::getline(in, line); ++i)
    {
        std::istringstream fields(line);
        double id, c, m, y, k, x, yy, z, l, a, b;
        // The three values between the inks and Lab are read just to step over them; the text
        // written below leaves them out.
        fields >> id >> c >> m >> y >> k >> x >> yy >> z >> l >> a >> b;
        // The replacement is indexed without a check, so it must hold at least n entries.
        if (lab) l = (*lab)[size_t(i)][0], a = (*lab)[size_t(i)][1], b = (*lab)[size_t(i)][2];
        const double inkValues[4] = {c, m, y, k};
        text << i + 1;
        // The device names need not be four. With five names the fifth ink is written as 0, and
        // with three names K is dropped, so an RGB strip carries the C, M and Y numbers under RGB
        // names.
        for (int ink = 0; ink < inks; ++ink)
            text << " " << (ink < 4 ? inkValues[ink] : 0.0);
        text << " " << l << " " << a << " " << b << "\n";
    }
    text << "END_DATA\n";
    return text.str();
}

// n CMYK patches measured as 36-band remission spectra (380 to 730 nm), a flat grey each.
std::string ReprofilerSpectralText(int n)
{
    // The 41 fields are the sample number, four inks and 36 bands; a change to the number of bands
    // must change this figure too.
    std::ostringstream text;
    text << "CGATS.17\nNUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y "
            "CMYK_K";
    for (int band = 0; band < 36; ++band)
        text << " SPECTRAL_" << 380 + 10 * band;
    text << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << n << "\nBEGIN_DATA\n";
    for (int i = 0; i < n; ++i)
    {
        // The cyan value and the grey repeat after 101 patches, which keeps both in range for
        // large n: patch 0 has cyan 0 and remission 0.9, patch 100 has cyan 100 and 0.9 - 0.8 =
        // 0.1, and patch 101 starts again at 0.9.
        text << i + 1 << " " << i % 101 << " 0 0 0";
        for (int band = 0; band < 36; ++band)
            text << " " << 0.9 - 0.008 * (i % 101);
        text << "\n";
    }
    text << "END_DATA\n";
    return text.str();
}

// Holds the application, the message recorder and one live model with its handle. Tests talk to
// the model through Send and look for the answer with Last.
class VhAppReprofilerTest : public ::testing::Test
{
protected:
    // Lists the two copied profiles and nothing else, since tests count the list entries and rely
    // on their order. The folders are set and the list marked dirty before the model is made.
    void SetUp() override
    {
        icc = VhTestFolder() / "icc";
        fs::create_directories(icc);
        for (const char* name : {"fogra29_v2.icc", "tr003_v2.icc"})
            fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / name, icc / name,
                          fs::copy_options::overwrite_existing);
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(icc.c_str())));
        VhProfileListMgr::Instance()->SetSystemFolders(folders);
        // The second set of folders is emptied so that profiles from elsewhere cannot join the
        // list.
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        model = new VhAppReprofiler();
        // The handle is kept beside the pointer because a test may end the model, and afterwards
        // the handle alone can still be asked about.
        handle = model->GetHandle();
    }
    void TearDown() override
    {
        // The settings test closes the window, which ends the model. The pointer then dangles, so
        // the handle decides whether there is still something to release.
        if (VhCommObject::FromHandle(handle)) model->Release();
        // The list manager is shared by the whole program; dropping it keeps this test's folders
        // out of the next one.
        VhProfileListMgr::DestroyInstance();
    }
    // Clears the record and then broadcasts to the model's handle. The clearing makes pointers
    // returned earlier by Last invalid, so take what is needed from a reply before sending again.
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, handle, value1, VhString(text.c_str()), value2));
    }
    // Searches from the newest message back and gives null when the latest command brought no such
    // reply. The pointer leads into the recorder's list and holds until the next Send.
    const VhUIRecorder::Message* Last(int32_t command) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command) return &*it;
        return nullptr;
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path file = VhTestFolder() / name;
        VhWriteTestFile(file, text);
        return file;
    }

    // Members are destroyed in reverse order, so the application outlives the recorder.
    ReprofilerTestApplication application;
    VhUIRecorder ui;
    fs::path icc;
    VhAppReprofiler* model = nullptr;
    int32_t handle = 0;
};
} // namespace

// The dispatcher makes the model, which asks for its window; the settings come back as text and
// go into the preferences when the window closes, which ends the model.
TEST_F(VhAppReprofilerTest, OpensRestoresAndStoresItsSettings)
{
    const VhCommandFactory open = VhFindCommandFactory(5450);
    ASSERT_NE(open, nullptr);
    ui.messages.clear();
    open(VhCommMessage(5450, 0, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, 5450);
    EXPECT_EQ(ui.messages[0].target, 0);
    // The request for a window carries the handle of the new model in value1, which is how the
    // model is found here.
    VhCommObject* opened = VhCommObject::FromHandle(ui.messages[0].value1);
    ASSERT_NE(opened, nullptr);
    // This is a second model beside the fixture's own; TearDown knows nothing of it, so it is
    // released here.
    opened->Release();

    // The re-optimiser keeps one image conversion window and opens it again on request.
    Send(12300);
    ASSERT_NE(Last(12300), nullptr);
    EXPECT_EQ(Last(12300)->target, 0);
    const int32_t colorMatch = Last(12300)->value1;
    EXPECT_NE(dynamic_cast<VhAppColorMatch*>(VhCommObject::FromHandle(colorMatch)), nullptr);
    Send(12300);
    // The same handle in both replies shows that the second request made no new conversion window.
    EXPECT_EQ(Last(12300)->value1, colorMatch);

    // With no stored settings at all, the model must still answer the request.
    application.GetPreferences()->Remove("GUI");
    Send(VhGUISettings, 1);
    ASSERT_NE(Last(VhGUISettings), nullptr);
    EXPECT_EQ(Last(VhGUISettings)->target, handle);

    // A paper measured as a spectrum comes back from the settings and goes into them again.
    std::string spectrum;
    // Builds 36 values parted by single spaces, with none in front. The exact text matters because
    // the stored spectrum is compared with it as a string at the end.
    for (int band = 0; band < 36; ++band)
        spectrum += std::string(band ? " " : "") + "0.85";
    auto* stored = new VhDataBase;
    stored->ReadFromText(
        VhString(("LastSettings = \n{\n\tSpectral = " + spectrum + "\n\tMeasFile = strip.txt\n}\n")
                     .c_str()));
    application.GetPreferences()->SetSubDataBase("GUI", stored, true);
    Send(VhGUISettings, 1);
    // Bands are the rows of the measured values and patches are the columns, so a spectral paper
    // has 36 rows.
    EXPECT_EQ(model->GetStrip().GetMeasuredValues().GetRows(), 36);
    EXPECT_EQ(model->GetStrip().GetDeviceValues().GetType(), VhColorTypeCMYK);
    // A value1 of 1 asks for the settings, while 0 hands over the window's settings as it closes.
    // The model pointer must not be used after this line.
    Send(VhGUISettings, 0, "WedgeDir = /tmp/\nLastSettings = \n{\n\tMeasFile = strip.txt\n}\n");
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr) << "the model ends with its window";
    VhDataBase* gui = application.GetPreferences()->GetOrCreateSubDataBase("GUI", false);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(VhTestStr(gui->GetString("WedgeDir", "")), "/tmp/");
    EXPECT_EQ(VhTestStr(gui->GetString("LastSettings/Spectral", "")), spectrum);
    // The window sent strip.txt as the measurement file, yet the stored entry is empty, while the
    // spectrum, which the window did not send, was added from the model's strip.
    EXPECT_EQ(VhTestStr(gui->GetString("LastSettings/MeasFile", "")), "");
    EXPECT_EQ(gui->GetLong("LastSettings/RefColorSpace", 0), int32_t(VhColorTypeCMYK));
}

// What a measurement file gives: the strip and its reply, or the fault that rejects it.
TEST_F(VhAppReprofilerTest, MeasurementIntake)
{
    // Two measured patches without any ink fields, so there is nothing to tell how they were
    // printed.
    const std::string labOnly = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L "
                                "LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 95 "
                                "0 -2\n2 50 10 10\nEND_DATA\n";
    const std::string fiveInks =
        ReprofilerStripText(10, nullptr, "5CLR_1 5CLR_2 5CLR_3 5CLR_4 5CLR_5");
    const std::string rgb = ReprofilerStripText(10, nullptr, "RGB_R RGB_G RGB_B");
    struct ReprofilerIntakeRow
    {
        const char* name;
        fs::path file;
        bool profileMode;
        // False leaves the model as the row before left it. The missing file follows strip.png,
        // whose InputFault must still be the answer.
        bool reset;
        // 5459 announces a loaded strip, and 1002 is an error whose text is the name of the fault.
        int32_t reply;
        const char* fault;
    };
    // The files are written while this table is built, before the first row runs. The size rows
    // come in pairs around a limit: 150 and 151 patches with Lab, 1000 and 1001 with spectra.
    const std::vector<ReprofilerIntakeRow> rows = {
        {"150 Lab patches", Write("s150.txt", ReprofilerStripText(150)), false, true, 5459, ""},
        {"151 Lab patches", Write("s151.txt", ReprofilerStripText(151)), false, true, 1002,
         "WedgeTooBig"},
        {"Lab only", Write("lab.txt", labOnly), false, true, 1002, "RefFault"},
        {"an empty file", Write("empty.txt", ""), false, true, 1002, "InputFault"},
        {"another kind", Write("strip.png", ReprofilerStripText(10)), false, true, 1002,
         "InputFault"},
        {"a missing file keeps the fault", VhTestFolder() / "none.txt", false, false, 1002,
         "InputFault"},
        {"five inks", Write("five.txt", fiveInks), false, true, 1002, "McNotAllowed"},
        {"1000 spectra", Write("sp1000.txt", ReprofilerSpectralText(1000)), false, true, 5459, ""},
        {"1001 spectra", Write("sp1001.txt", ReprofilerSpectralText(1001)), false, true, 1002,
         "WedgeTooBig"},
        {"RGB in standard mode", Write("rgb.txt", rgb), false, true, 1002, "NoRgbDl"},
        // Accepted, but no RGB printer profile is installed to fit it to.
        {"RGB in profile mode", Write("rgb.txt", rgb), true, true, 1002, "ProfNotFound"},
        {"72 patches in profile mode", Write("s72.txt", ReprofilerStripText(72)), true, true, 5459,
         ""},
    };
    for (const ReprofilerIntakeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The reset also chooses the mode, 1 for profile mode and 0 for standard mode, so it has
        // to come before the file is opened.
        if (row.reset) Send(VhReprofilerReset, row.profileMode ? 1 : 0);
        Send(VhOpen, 0, row.file.string());
        const VhUIRecorder::Message* reply = Last(row.reply);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->target, handle);
        if (row.reply == 1002)
        {
            EXPECT_EQ(reply->text, row.fault);
            continue;
        }
        const bool rgbStrip = model->GetStrip().GetColorSpaceName() == VhString("RGB");
        EXPECT_EQ(reply->value1, rgbStrip ? 0 : 1);
        // The panes show the strip under the model's handle.
        for (const int32_t pane : {VhReprofilerData, VhReprofilerRefData})
        {
            ASSERT_NE(Last(pane), nullptr) << pane;
            EXPECT_EQ(Last(pane)->target, handle);
        }
        // The reply quotes the file name and the kind of strip and leaves the colour space bare,
        // so s150.txt gives "s150.txt", the quoted kind name and then CMYK.
        EXPECT_EQ(reply->text, "\"" + row.file.filename().string() + "\" \"" +
                                   VhTestStr(model->GetStrip().GetKindName()) + "\" " +
                                   (rgbStrip ? "RGB" : "CMYK"));
        if (row.profileMode)
        {
            // The fit comes first.
            ASSERT_GE(ui.messages.size(), 2u);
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
    std::vector<std::array<double, 4>> cmyk;
    {
        // The inks are read back from the strip text itself, so the patches LittleCMS predicts are
        // the very ones the model gets.
        std::istringstream text(ReprofilerStripText(n));
        std::string line;
        while (std::getline(text, line) && line != "BEGIN_DATA")
        {
        }
        for (int i = 0; i < n && std::getline(text, line); ++i)
        {
            std::istringstream fields(line);
            double id;
            std::array<double, 4> v{};
            fields >> id >> v[0] >> v[1] >> v[2] >> v[3];
            cmyk.push_back(v);
        }
    }
    // Gives the Lab of each patch as the profile predicts it. LittleCMS takes floating-point CMYK
    // as percentages from 0 to 100, so the strip's numbers go in unscaled.
    const auto predict = [&](const fs::path& profile)
    {
        cmsHPROFILE p = cmsOpenProfileFromFile(profile.c_str(), "r");
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // The absolute intent keeps the paper colour in the result, as a measurement of the print
        // would. Without optimisation LittleCMS does not swap the profile's steps for a resampled
        // table, which would add errors of its own.
        cmsHTRANSFORM t = cmsCreateTransform(p, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        std::vector<std::array<double, 3>> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            cmsDoTransform(t, cmyk[size_t(i)].data(), out[size_t(i)].data(), 1);
        cmsDeleteTransform(t);
        cmsCloseProfile(lab);
        cmsCloseProfile(p);
        return out;
    };
    const std::vector<std::array<double, 3>> printed = predict(tr003);
    const fs::path strip = Write("printed.txt", ReprofilerStripText(n, &printed));

    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, strip.string());
    const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(model->GetProfileList().GetCount(), 2);
    // The best-fit reply gives the profile as an index into the model's list in value2.
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(best->value2).GetFileName()), "tr003_v2.icc");
    for (int32_t i = 0; i < 2; ++i)
    {
        const std::string name = VhTestStr(model->GetProfileList().GetAt(i).GetFileName());
        SCOPED_TRACE(name);
        const std::vector<std::array<double, 3>> predicted = predict(icc / name);
        double mean = 0;
        for (int p = 0; p < n; ++p)
        {
            const cmsCIELab a{predicted[size_t(p)][0], predicted[size_t(p)][1],
                              predicted[size_t(p)][2]};
            const cmsCIELab b{printed[size_t(p)][0], printed[size_t(p)][1], printed[size_t(p)][2]};
            // Dividing each difference by n while adding yields the mean directly.
            mean += cmsDeltaE(&a, &b) / n;
        }
        // This call clears the messages, so best must not be read from here on.
        Send(VhReprofilerFit, 0, name);
        const VhUIRecorder::Message* fit = Last(VhReprofilerFit);
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fit->value2, i);
        EXPECT_EQ(fit->text, name);
        std::printf("%s: fit %d, LittleCMS mean %.3f -> %d\n", name.c_str(), fit->value1, mean,
                    int(900 / (mean + 9) + 0.5));
        // Adding 0.5 before the cut to int rounds to the nearest whole number. A mean of 0 gives
        // 900 / 9 = 100, a mean of 1 gives 90 and a mean of 3 gives 75. The strip was made from
        // TR003's predictions, so that profile should land near 100.
        EXPECT_LE(std::abs(fit->value1 - int(900 / (mean + 9) + 0.5)), 2);
    }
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
    EXPECT_EQ(Last(VhReprofilerDlName)->text, "tr003_v2_to_tr003_v2_optimized.icc");
}

// A typed device-link name is echoed once, at the first idle tick more than 999 ms after it.
TEST_F(VhAppReprofilerTest, ATypedLinkNameIsEchoedOnceAfterASecond)
{
    uint32_t now = 5000;
    // The clock belongs to the class and not to one model, so the former one is kept and put back
    // at the end. The lambda reads now by reference, so assigning to now moves the time.
    const VhAppReprofiler::Clock before = VhAppReprofiler::SetClock([&] { return now; });
    Send(VhReprofilerPaper, 0, "95 1 -3");
    ASSERT_NE(Last(VhReprofilerDataLoaded), nullptr);
    EXPECT_EQ(VhTestStr(model->GetStrip().GetPaperLabText()), "95.00 1.00 -3.00");
    Send(VhReprofilerDlName, 0, "mine.icc");
    EXPECT_TRUE(ui.messages.empty());
    struct ReprofilerTickRow
    {
        uint32_t at;
        bool echoed;
    };
    // The name was typed at 5000. At 5999 exactly 999 ms have passed, which is not yet enough; at
    // 6000 it is 1000 and the name is echoed; at 9000 nothing is left to echo.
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
    VhAppReprofiler::SetClock(before);
}

// A standard's output condition, quoted, from "OutputConditions.txt"; "Custom" for others.
TEST_F(VhAppReprofilerTest, StandardsShowTheirOutputCondition)
{
    // The program's resources hold the file; this test alone changes it, and puts it back.
    const fs::path conditions = fs::path(
        VhFileSpec(VhString("OutputConditions.txt"), VhFolderKindResources).GetPath().CStr());
    ASSERT_TRUE(fs::exists(conditions)) << "the build puts the resources beside the program";
    const std::string shipped = VhReadTestFile(conditions);
    EXPECT_NE(shipped.find("ISOcoated_v2_eci.icc"), std::string::npos);
    // Entries are keyed by the profile's file name. This one has quotes inside its output
    // condition, to test how the reply escapes them.
    VhWriteTestFile(conditions,
                    "tr003_v2.icc = \n{\n\tOutputConditionIdentifier = TR003\n\tOutputCondition "
                    "= Web \"coated\"\n\tInfo = Test\n}\n");
    Send(VhReprofilerStdList, 1);
    // The file is put back before the first check on the reply, because a failing ASSERT leaves
    // the test at once and would leave the changed file in place.
    VhWriteTestFile(conditions, shipped);
    const VhUIRecorder::Message* standard = Last(VhReprofilerStd);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(model->GetSelectedProfile(), 1);
    // Quotes inside a value get a backslash, so the four quoted parts can still be told apart. The
    // entry supplies the first three; the fourth is a default.
    EXPECT_EQ(standard->text, "\"TR003\" \"Web \\\"coated\\\"\" \"Test\" \"http://www.color.org\"");
    Send(VhReprofilerStd, 0, "fogra29_v2.icc");
    EXPECT_EQ(Last(VhReprofilerStd)->text, "\"Custom\" \"Custom\" \"\" \"\"");
}

// Measuring through the certification tool (a script here): its strip loads; a missing tool, a
// failing one and a run without a measurement each give their answer.
TEST_F(VhAppReprofilerTest, MeasuringThroughTheCertificationTool)
{
    const fs::path tool = VhTestFolder() / "tool" / "Zomta";
    // The script takes the argument after -o or -Wo as its output file. In strip mode it copies
    // the prepared strip there, in fail mode it exits with 1, and in any other mode it exits with
    // 0 and writes nothing.
    VhWriteTestFile(tool, "#!/bin/sh\nout=\"\"\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n    "
                          "-o|-Wo) out=\"$2\"; shift ;;\n  esac\n  shift\ndone\ncase "
                          "\"$VH_REPROFILER_TOOL\" in\n  strip) cp \"$VH_REPROFILER_STRIP\" "
                          "\"$out\" ;;\n  fail) exit 1 ;;\nesac\nexit 0\n");
    // The script was written as a plain text file and needs the execute permission before it can
    // run.
    fs::permissions(tool, fs::perms::owner_all);
    std::string strip = ReprofilerStripText(72);
    // The two extra header lines go right after the CGATS.17 line. The wedge name is what the
    // measurement file's name must begin with later.
    strip.insert(strip.find("NUMBER_OF_FIELDS"),
                 "USED_WEDGE \"MediaWedge3\"\nCREATED \"2026-12-15T10:20:30\"\n");
    // The tool runs as a process of its own, so the strip's path and the mode reach it through the
    // environment.
    setenv("VH_REPROFILER_STRIP", Write("measured.txt", strip).c_str(), 1);
    struct ReprofilerToolRow
    {
        const char* name;
        const char* toolPath;
        const char* mode;
        int32_t reply;
        const char* text;
    };
    const std::string toolPath = tool.string();
    const std::vector<ReprofilerToolRow> rows = {
        {"a strip", toolPath.c_str(), "strip", 5459, ""},
        {"no measurement with a strip loaded", toolPath.c_str(), "none", 1000, "MeasAbort"},
        {"a failing tool", toolPath.c_str(), "fail", 1002, "ExecError"},
        {"no tool", "", "strip", 1002, "ZomtaNotFound"},
    };
    // Reset once and not for each row: the run without a measurement needs the strip that the
    // first row loaded.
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
            EXPECT_TRUE(VhSystem::FileExists(model->GetStrip().GetMeasurementFile()));
        }
        else
            EXPECT_EQ(reply->text, row.text);
    }
    // The tool path and the environment outlast the fixture, so they are cleared for the tests
    // that follow.
    VhGlobalDataSetString(VhCertificationToolPathKey, "");
    unsetenv("VH_REPROFILER_TOOL");
    unsetenv("VH_REPROFILER_STRIP");
}

// The paper white from a file: a printer profile gives its media white; a file without measured
// colours gives "MeasFault" and an empty paper.
TEST_F(VhAppReprofilerTest, PaperWhiteFromAFile)
{
    // With a value1 of 1 the file is opened for its paper white; 0 opens it as a strip.
    Send(VhOpen, 1, (icc / "fogra29_v2.icc").string());
    ASSERT_NE(Last(VhReprofilerPaper), nullptr);
    EXPECT_EQ(Last(VhShowError), nullptr);
    EXPECT_EQ(Last(VhReprofilerPaper)->text, VhTestStr(model->GetStrip().GetPaperLabText()));
    EXPECT_FALSE(Last(VhReprofilerPaper)->text.empty());
    // Taking the paper from a profile must not select that profile.
    EXPECT_EQ(model->GetSelectedProfile(), -1);

    // One patch with a grey ink value and no Lab, XYZ or spectrum.
    const fs::path deviceOnly =
        Write("device.txt", "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\n"
                            "SAMPLE_ID GRAY_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                            "BEGIN_DATA\n1 0\nEND_DATA\n");
    Send(VhOpen, 1, deviceOnly.string());
    ASSERT_NE(Last(VhShowError), nullptr);
    EXPECT_EQ(Last(VhShowError)->text, "MeasFault");
    ASSERT_NE(Last(VhReprofilerPaper), nullptr);
    EXPECT_EQ(Last(VhReprofilerPaper)->text, "");
}

// The total ink and the black of the selected CMYK profile, as two whole numbers.
TEST_F(VhAppReprofilerTest, TotalInkOfTheSelectedProfile)
{
    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, Write("s40.txt", ReprofilerStripText(40)).string());
    // Fitting by name also selects the profile, and the ink request below works on that selection.
    Send(VhReprofilerFit, 0, "fogra29_v2.icc");
    Send(VhReprofilerTac);
    ASSERT_NE(Last(VhReprofilerTac), nullptr);
    int total = 0;
    int black = 0;
    ASSERT_EQ(std::sscanf(Last(VhReprofilerTac)->text.c_str(), "%d %d", &total, &black), 2)
        << Last(VhReprofilerTac)->text;
    std::printf("FOGRA29 total ink %d, black %d\n", total, black);
    // The limits are wide on purpose: four inks at 100 make 400 at most, and the exact figures
    // depend on the profile.
    EXPECT_GT(total, 250);
    EXPECT_LE(total, 400);
    EXPECT_GT(black, 50);
    EXPECT_LE(black, 100);
    // A name not listed leaves no selection: the fit reply has no profile to name.
    try
    {
        // The error thrown while the model handles the message comes out through the broadcast, so
        // it can be caught here.
        Send(VhReprofilerFit, 0, "not listed.icc");
        ADD_FAILURE() << "a fit without a selection";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
    // With no selection the request is still answered, but with an empty text.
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
    // Written after SetUp has made the fixture's model, so the models made in the loop below are
    // the ones that meet this file.
    VhWriteTestFile(strings, "ReprofilerProbe =\n{\n\teng = Loaded\n}\n");
    VhLanguage* language = VhLanguage::GetInstance();
    struct ReprofilerLinkRow
    {
        const char* name;
        const char* link; // null: no link file
        // By how many string databases the language object grows when a model is made.
        int added;
    };
    const fs::path elsewhere = Write("elsewhere.txt", "ReprofilerProbe =\n{\n\teng = Moved\n}\n");
    const std::string toElsewhere = elsewhere.string() + "\n";
    const std::vector<ReprofilerLinkRow> rows = {
        {"no link", nullptr, 1},
        {"a link to another file", toElsewhere.c_str(), 1},
        {"an empty link", "", 0},
        {"a link of line ends only", "\n\r\n", 0},
    };
    for (const ReprofilerLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A link left by an earlier row would redirect this one, so the row without a link depends
        // on the removal.
        fs::remove(link);
        if (row.link) VhWriteTestFile(link, row.link);
        // The count is taken anew in each row, so databases loaded earlier do not matter.
        const int32_t before = language->GetStringDBCount();
        VhAppReprofiler* other = new VhAppReprofiler();
        EXPECT_EQ(language->GetStringDBCount() - before, row.added);
        other->Release();
    }
    // These files lie beside the program and not in the test folder; left there, they would be
    // loaded by models made later.
    fs::remove(link);
    fs::remove(strings);
}

// A listed printer profile that predicts nothing (a header without tags) fits 0 and never best,
// though it comes first in the list; the list is sent whole.
TEST_F(VhAppReprofilerTest, AProfileThatPredictsNothingNeverFitsBest)
{
    // An ICC profile starts with a 128-byte header followed by a four-byte tag count, so 132 bytes
    // are the header and that count. The header still describes a CMYK printer profile, which gets
    // the file listed.
    std::string bytes = VhReadTestFile(icc / "fogra29_v2.icc").substr(0, 132);
    // The first four header bytes hold the file size, highest byte first, and must match the
    // shortened file. The next line sets the tag count to zero.
    bytes[0] = 0, bytes[1] = 0, bytes[2] = 0, bytes[3] = char(132);
    bytes[128] = bytes[129] = bytes[130] = bytes[131] = 0;
    VhWriteTestFile(icc / "broken_prtr.icc", bytes);
    // The list was set up before this file existed, so it has to be marked dirty again.
    VhProfileListMgr::Instance()->SetDirty(true);

    Send(VhReprofilerReset, 1);
    Send(VhOpen, 0, Write("s72.txt", ReprofilerStripText(72)).string());
    ASSERT_EQ(model->GetProfileList().GetCount(), 3);
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(0).GetFileName()), "broken_prtr.icc");
    EXPECT_EQ(ui.WithCommand(VhReprofilerProfList).size(), 4u) << "the clearing and three entries";
    const VhUIRecorder::Message* best = Last(VhReprofilerBestFit);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(VhTestStr(model->GetProfileList().GetAt(best->value2).GetFileName()),
              "fogra29_v2.icc");
    Send(VhReprofilerFit, 0, "broken_prtr.icc");
    ASSERT_NE(Last(VhReprofilerFit), nullptr);
    // A reply still comes for the selected profile, with 0 as its fit value.
    EXPECT_EQ(Last(VhReprofilerFit)->value1, 0);
}
