/*
 * Drives the profile manager's window model with the same kind of messages a user interface would
 * send and checks how colorant tables are created, edited, imported and saved. Each test prepares
 * profiles on disk, installs their folder, opens them in a model and sends commands to it. Results
 * are then read from the model's tags, from the messages a recorder collects, or, after a save,
 * from the file itself through LittleCMS and iccdump. Saving matters to the order of steps: it
 * resets the modified state and puts the edits where the external readers can see them.
 */
#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhICCTagNumeric.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
const uint32_t kColorantClrt = VhFourCC("clrt");
const uint32_t kColorantClot = VhFourCC("clot");

// The signature selects the table and travels as a signed value, so checks on answers cast it back
// to unsigned. value1 carries the colorant index for edits and -1 for imports. Errors thrown by
// the model pass through to the caller.
void ColorantSend(VhAppProfileMgrWindow& model, int32_t command, int32_t value1,
                  const std::string& text, uint32_t signature)
{
    model.HandleMessage(VhCommMessage(command, model.GetHandle(), value1, VhString(text.c_str()),
                                      int32_t(signature)));
}

// Swallows every VhError from the selection, so a returned model does not prove that it succeeded;
// callers find out from the tags and the header.
VhObjectPtr<VhAppProfileMgrWindow> OpenColorantModel(const fs::path& path)
{
    auto model = VhNewProfileMgr();
    try
    {
        model->HandleMessage(VhCommMessage(VhProfileMgrSelectProfile, model->GetHandle(), -2,
                                           VhString(path.c_str()), 0));
    }
    catch (const VhError&)
    {
        // A header variant keeps the tables of its original space, which the gamut view
        // refuses; the profile is open before that.
    }
    return model;
}

// Returns null when the tag is not found, so the tests also use it to ask whether a table exists.
VhColorantTableTag* ColorantTag(VhAppProfileMgrWindow& model, uint32_t signature)
{
    VhICCTag* tag = model.GetProfile().FindTag(signature, true);
    return tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
}

// One text sent as a colorant value, and whether it should modify the profile and be answered with
// an RGB message.
struct ColorantValueRow
{
    const char* text;
    bool changes;
};
} // namespace

TEST(VhAppProfileMgrColorants, EditsReadBackByIccdumpAndLittleCMS)
{
    const fs::path folder = VhTestFolder() / "colorantedits";
    fs::create_directories(folder);
    const fs::path profile = folder / "fogra29_v2.icc";
    // The test saves into this profile, so it works on a copy. copy_file throws if the target
    // already exists, so the folder must not hold one from an earlier run.
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", profile);
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    VhObjectPtr<VhAppProfileMgrWindow> model = OpenColorantModel(profile);
    const bool hadTable = ColorantTag(*model, kColorantClrt) != nullptr;
    // No table yet: the edits are refused.
    if (!hadTable)
    {
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      { ColorantSend(*model, VhProfileMgrColorantName, 0, "x", kColorantClrt); }),
                  VhMissingICCTag);
    }
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { ColorantSend(*model, VhProfileMgrColorantValue, 0, "50 0 0", kColorantClot); }),
              VhMissingICCTag);
    ColorantSend(*model, VhProfileMgrCreateColorantTable, 0, "", kColorantClrt);
    ASSERT_NE(ColorantTag(*model, kColorantClrt), nullptr);
    // Saving clears the modified state, so the check after the rename can only be satisfied by the
    // rename.
    ColorantSend(*model, VhSave, 0, "", 0);
    ASSERT_FALSE(model->IsModified());

    const std::string fortyChars = "Process Cyan from the coated stock sheet";
    ASSERT_EQ(fortyChars.size(), 40u);
    ColorantSend(*model, VhProfileMgrColorantName, 0, fortyChars, kColorantClrt);
    EXPECT_TRUE(model->IsModified()) << "a new name";
    ColorantSend(*model, VhProfileMgrColorantName, 2, "Gelb", kColorantClrt);
    // Four colorants have indices 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { ColorantSend(*model, VhProfileMgrColorantName, 4, "x", kColorantClrt); }),
              VhIndexError);

    // The valid row must stay first: the Lab checks below expect its numbers for every row, which
    // shows that texts with two, four or no numbers leave the stored value alone.
    const ColorantValueRow values[] = {
        {"52.5 -31.25 -44", true}, {"10 20", false}, {"10 20 30 40", false}, {"abc", false}};
    for (const ColorantValueRow& row : values)
    {
        SCOPED_TRACE(row.text);
        // Saving and clearing the recorder in each round keeps the previous row's modified state
        // and RGB answer out of this row's checks.
        ColorantSend(*model, VhSave, 0, "", 0);
        ui.messages.clear();
        ColorantSend(*model, VhProfileMgrColorantValue, 1, row.text, kColorantClrt);
        EXPECT_EQ(model->IsModified(), row.changes);
        const auto answers = ui.WithCommand(VhProfileMgrColorantRGB);
        ASSERT_EQ(answers.size(), row.changes ? 1u : 0u);
        const VhVector lab = ColorantTag(*model, kColorantClrt)->GetPCSValue(1, VhColorTypeLab);
        EXPECT_NEAR(lab[0], 52.5, 0.01);
        EXPECT_NEAR(lab[1], -31.25, 0.01);
        EXPECT_NEAR(lab[2], -44.0, 0.01);
        if (row.changes)
        {
            // The answer repeats the colorant index and the table signature, and its text holds
            // the red, green and blue values separated by spaces.
            EXPECT_EQ(answers[0].value1, 1);
            EXPECT_EQ(uint32_t(answers[0].value2), kColorantClrt);
            int r = -1, g = -1, b = -1;
            ASSERT_EQ(std::sscanf(answers[0].text.c_str(), "%d %d %d", &r, &g, &b), 3);
            // A greenish blue.
            EXPECT_LT(r, g);
            EXPECT_LT(g, b);
        }
    }
    // A colour beyond the monitor's gamut is answered in the range of RGB.
    ui.messages.clear();
    ColorantSend(*model, VhProfileMgrColorantValue, 3, "30 90 -120", kColorantClrt);
    const auto outside = ui.WithCommand(VhProfileMgrColorantRGB);
    ASSERT_EQ(outside.size(), 1u);
    int rgb[3] = {-1, -1, -1};
    ASSERT_EQ(std::sscanf(outside[0].text.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]), 3);
    for (const int value : rgb)
    {
        EXPECT_GE(value, 0) << outside[0].text;
        EXPECT_LE(value, 255) << outside[0].text;
    }
    ColorantSend(*model, VhSave, 0, "", 0);

    // LittleCMS reads the file, not the model, so the save above has to come first.
    cmsHPROFILE lcms = cmsOpenProfileFromFile(profile.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    // The list belongs to the profile handle: it is not freed here, and the handle is closed only
    // after its last use.
    auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(lcms, cmsSigColorantTableTag));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(cmsNamedColorCount(list), 4u);
    char name[256];
    cmsUInt16Number pcs[3];
    ASSERT_TRUE(cmsNamedColorInfo(list, 0, name, nullptr, nullptr, pcs, nullptr));
    // A name field has 32 bytes including the terminating zero, so 31 characters remain: "Process
    // Cyan from the coated st".
    EXPECT_EQ(std::string(name), fortyChars.substr(0, 31));
    ASSERT_TRUE(cmsNamedColorInfo(list, 2, name, nullptr, nullptr, pcs, nullptr));
    EXPECT_EQ(std::string(name), "Gelb");
    // Colorant 1 is read last because pcs is overwritten by each call and is decoded next.
    ASSERT_TRUE(cmsNamedColorInfo(list, 1, name, nullptr, nullptr, pcs, nullptr));
    cmsCIELab lab;
    // The tag uses the version 2 encoding, with L times 652.8 and a and b plus 128 times 256. L
    // 52.5 is stored as 34272 and a -31.25 as 24768. The version 4 decoder would read that L as
    // about 52.3 and miss the tolerance.
    cmsLabEncoded2FloatV2(&lab, pcs);
    EXPECT_NEAR(lab.L, 52.5, 0.01);
    EXPECT_NEAR(lab.a, -31.25, 0.01);
    EXPECT_NEAR(lab.b, -44.0, 0.01);
    cmsCloseProfile(lcms);

    const VhCommandResult dump = VhRunCommand("iccdump -v3 -t clrt " + VhQuoted(profile));
    EXPECT_EQ(dump.status, 0);
    EXPECT_TRUE(VhTestContains(dump.output, fortyChars.substr(0, 31))) << dump.output;
    // Finding 31 characters but not 32 pins the cut to the exact length.
    EXPECT_FALSE(VhTestContains(dump.output, fortyChars.substr(0, 32))) << dump.output;
    EXPECT_TRUE(VhTestContains(dump.output, "Gelb")) << dump.output;
}

TEST(VhAppProfileMgrColorants, TablesFromTiffResourcesAndProfiles)
{
    const fs::path folder = VhTestFolder() / "colorantimports";
    fs::create_directories(folder);
    const fs::path tiffs = VhTestFolder() / "coloranttiffs";
    ASSERT_EQ(
        VhRunCommand("python3 " +
                     VhQuoted(fs::path(VH_TEST_DATA_DIR) / "pixmap" / "make_colorant_tiffs.py") +
                     " " + VhQuoted(tiffs))
            .status,
        0);
    const std::string fogra = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    fs::copy_file(fogra, folder / "fogra29_v2.icc");
    std::string bytes = VhReadTestFile(fogra);
    // Bytes 16 to 19 of an ICC header hold the colour space. The replacement has the same length,
    // so the tag offsets stay valid.
    bytes.replace(16, 4, "6CLR");
    VhWriteTestFile(folder / "six.icc", bytes);
    const VhCommandResult link =
        VhRunCommand("collink -v0 -qm " + VhQuoted("/usr/share/color/icc/sRGB.icc") + " " +
                     VhQuoted(fogra) + " " + VhQuoted(folder / "link.icc"));
    ASSERT_EQ(link.status, 0);
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;

    // CMYK: resources without extra channels give the four process colorants; no resources or
    // another file kind give nothing.
    VhObjectPtr<VhAppProfileMgrWindow> cmyk = OpenColorantModel(folder / "fogra29_v2.icc");
    const bool cmykHadTable = ColorantTag(*cmyk, kColorantClrt) != nullptr;
    ColorantSend(*cmyk, VhProfileMgrLoadColorantTable, -1, (tiffs / "cmyk_plain.tif").string(),
                 kColorantClrt);
    ColorantSend(*cmyk, VhProfileMgrLoadColorantTable, -1, (tiffs / "../pdfx").string(),
                 kColorantClrt);
    // Compared with the state at opening, so the check holds whether or not the profile came with
    // a table.
    EXPECT_EQ(ColorantTag(*cmyk, kColorantClrt) != nullptr, cmykHadTable);
    // Cleared so that the first VhSupportsCommand message found below comes from this import.
    ui.messages.clear();
    ColorantSend(*cmyk, VhProfileMgrLoadColorantTable, -1, (tiffs / "cmyk_resources.tif").string(),
                 kColorantClrt);
    VhColorantTableTag* table = ColorantTag(*cmyk, kColorantClrt);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetCount(), 4);
    const char* const process[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(VhTestStr(table->GetName(i)), process[i]);
    EXPECT_LT(table->GetPCSValue(3, VhColorTypeLab)[0], 30.0);
    const VhVector processCyan = table->GetPCSValue(0, VhColorTypeLab);
    EXPECT_GT(processCyan[0], 40.0) << "cyan is light";
    EXPECT_LT(processCyan[1], -20.0) << "and green-blue";
    const auto save = ui.WithCommand(VhSupportsCommand);
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(save[0].value1, VhSave);
    EXPECT_EQ(save[0].text, "1");

    // Six colours: two extra channels fit, three are refused and change nothing.
    VhObjectPtr<VhAppProfileMgrWindow> six = OpenColorantModel(folder / "six.icc");
    ASSERT_EQ(six->GetProfile().GetHeader().colorSpace, VhFourCC("6CLR"));
    // The header variant keeps colprof's four-colorant table.
    VhColorantTableTag* before = ColorantTag(*six, kColorantClrt);
    const int32_t countBefore = before ? before->GetCount() : -1;
    // Four process colorants and three extra channels make seven, one more than the profile's six.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      ColorantSend(*six, VhProfileMgrLoadColorantTable, -1,
                                   (tiffs / "inks7.tif").string(), kColorantClrt);
                  }),
              VhDimMismatch);
    // Comparing pointers shows that the refused import did not replace the tag, and also covers a
    // profile without a table, where both are null.
    EXPECT_EQ(ColorantTag(*six, kColorantClrt), before);
    if (before)
    {
        EXPECT_EQ(ColorantTag(*six, kColorantClrt)->GetCount(), countBefore);
    }
    ColorantSend(*six, VhProfileMgrLoadColorantTable, -1, (tiffs / "inks6.tif").string(),
                 kColorantClrt);
    table = ColorantTag(*six, kColorantClrt);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetCount(), 6);
    // Extra channels follow the four process colorants, so they start at index 4.
    EXPECT_EQ(VhTestStr(table->GetName(4)), "Orange");
    EXPECT_EQ(VhTestStr(table->GetName(5)), "Pantone 354 C");
    const VhVector green = table->GetPCSValue(5, VhColorTypeLab);
    EXPECT_NEAR(green[0], 55.0, 0.01);
    EXPECT_NEAR(green[1], -60.0, 0.01);
    EXPECT_NEAR(green[2], 30.0, 0.01);

    // A link's output table from the CMYK printer profile holds Lab values.
    VhObjectPtr<VhAppProfileMgrWindow> linkModel = OpenColorantModel(folder / "link.icc");
    // Here the source is a profile, not a TIFF file: the printer's four colorants become the
    // output side of the link.
    ColorantSend(*linkModel, VhProfileMgrLoadColorantTable, -1, fogra, kColorantClot);
    table = ColorantTag(*linkModel, kColorantClot);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetCount(), 4);
    const VhVector black = table->GetPCSValue(3, VhColorTypeLab);
    // The type is checked first because the bounds below read the components as L, a and b.
    EXPECT_EQ(black.GetType(), VhColorTypeLab);
    EXPECT_LT(black[0], 40.0);
    const VhVector cyan = table->GetPCSValue(0, VhColorTypeLab);
    EXPECT_LT(cyan[2], -20.0);
}
