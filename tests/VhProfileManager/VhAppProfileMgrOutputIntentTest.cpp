/*
 * Checks how the profile manager takes over PDF/X output intent values from PDFs and ICC profiles,
 * and for which profiles it offers to. The first test runs a chain of imports against one model,
 * comparing the stored values and the messages sent to the window, then tries a damaged PDF and a
 * profile that cannot carry the values. The second builds small profiles by copying test profiles
 * and patching the device class in their headers, then reads from the recorded messages whether
 * the import is enabled and which sources are offered. The list of installed profiles is shared,
 * so each test installs its own folder before creating a model.
 */
#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"

#include "PDFFilterFactory.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhICCProfileInfo.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string IntentValue(VhAppProfileMgrWindow& model, const char* key)
{
    return VhTestStr(model.GetInfoValue(key, "<none>"));
}

// The fixture PDFs, made by the committed script and checked by qpdf.
fs::path MakeIntentFixtures()
{
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and so
    // cannot stand in a function that returns a path. A failed script therefore shows up again in
    // the import rows.
    const fs::path folder = VhTestFolder() / "pdfx";
    const VhCommandResult made = VhRunCommand(
        "python3 " + VhQuoted(fs::path(VH_TEST_DATA_DIR) / "pdfx" / "make_pdfx_fixtures.py") + " " +
        VhQuoted(folder));
    EXPECT_EQ(made.status, 0);
    for (const char* name : {"pdfx.pdf", "pdfa.pdf", "name.pdf", "noinfo.pdf"})
        EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(folder / name)).status, 0) << name;
    return folder;
}

// One import and the four values the model holds after it, whether they came from this file or
// stayed from an earlier row.
struct IntentImportRow
{
    const char* file;
    // False when the file holds no output intent to import; the model then keeps its values and
    // shows an alert.
    bool found;
    const char* identifier;
    const char* condition;
    const char* registry;
    const char* info;
};
} // namespace

TEST(VhAppProfileMgrOutputIntent, ImportFromFixturePdfsAndProfiles)
{
    PDFInstallFilterHooks();
    const fs::path fixtures = MakeIntentFixtures();
    const fs::path folder = VhTestFolder() / "intentprofiles";
    fs::create_directories(folder);
    const fs::path profile = folder / "fogra29_v2.icc";
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", profile);
    {
        // The carrier is a profile whose private information has an empty identifier and a
        // registry. Its row expects the import to succeed, so an empty identifier alone does not
        // count as nothing found.
        VhICCProfile carrier;
        carrier.ReadFile(VhFileSpec(VhString(profile.c_str())), VhICCReadAll);
        VhDataBase keys;
        keys.SetString("OutputConditionIdentifier", "");
        keys.SetString("Registry", "carried");
        VhSetProfileInfo(carrier, keys, true);
        carrier.WriteFile(VhFileSpec(VhString((folder / "carrier.icc").c_str())), 0, false);
    }
    // Installed after the carrier is written, so that the scan can see both profiles.
    VhInstallOnlyProfileFolder(folder);
    VhUIRecorder ui;
    auto model = VhNewProfileMgr();
    VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, profile.string());
    ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), "fogra29_v2.icc");

    // Rows build on each other: the values of a row stay when the next imports nothing.
    const IntentImportRow rows[] = {
        {"pdfx.pdf", true, "FOGRA39", "Coated \u2014 FOGRA39", "http://www.color.org",
         "Offset \u2013 Bogen \u00e4"},
        {"pdfa.pdf", false, "FOGRA39", "Coated \u2014 FOGRA39", "http://www.color.org",
         "Offset \u2013 Bogen \u00e4"},
        {"noinfo.pdf", true, "CGATS21", "Web", "reg", ""},
        {"name.pdf", true, "", "Named", "reg", "info"},
        {"carrier.icc", true, "", "", "carried", ""},
        {"fogra29_v2.icc", false, "", "", "carried", ""},
    };
    // A successful import replaces all four values, not just those the file has: the carrier
    // brings a registry alone, and "Named" and "info" from the row before become empty. A failed
    // one changes nothing, so pdfa.pdf still shows the FOGRA39 values of pdfx.pdf. Reordering the
    // rows would break these expectations.
    for (const IntentImportRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        ui.messages.clear();
        const fs::path source =
            (fs::path(row.file).extension() == ".pdf" ? fixtures : folder) / row.file;
        VhSendToProfileMgr(*model, VhProfileMgrImportPDFX, -1, source.string());
        EXPECT_EQ(IntentValue(*model, "OutputConditionIdentifier"), row.identifier);
        EXPECT_EQ(IntentValue(*model, "OutputCondition"), row.condition);
        EXPECT_EQ(IntentValue(*model, "Registry"), row.registry);
        EXPECT_EQ(IntentValue(*model, "PDFXInfo"), row.info);
        const auto notes = ui.WithCommand(VhShowNotification);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].target, model->GetHandle());
        if (row.found)
        {
            EXPECT_EQ(notes[0].text, "");
            EXPECT_EQ(notes[0].value2, 0);
            // The window hears each imported value once, an empty one too, so that its fields do
            // not keep old text.
            const auto sent = ui.WithCommand(VhProfileMgrOutputConditionIdentifier);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].text, row.identifier);
            const auto info = ui.WithCommand(VhProfileMgrPDFXInfo);
            ASSERT_EQ(info.size(), 1u);
            EXPECT_EQ(info[0].text, row.info);
        }
        else
        {
            EXPECT_EQ(notes[0].text, "The file doesn't contain PDF-X information");
            EXPECT_EQ(notes[0].value2, VhShowAlert);
            EXPECT_TRUE(ui.WithCommand(VhProfileMgrOutputConditionIdentifier).empty());
        }
    }
    EXPECT_TRUE(model->IsModified());

    // A damaged PDF is the reader's error.
    const fs::path broken = VhTestFolder() / "broken.pdf";
    // The cross-reference offset 9999 lies far beyond the end of this short text, and no
    // cross-reference table exists.
    VhWriteTestFile(broken, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog\nstartxref\n9999\n%%EOF\n");
    EXPECT_NE(VhErrorCodeOf(
                  [&] { VhSendToProfileMgr(*model, VhProfileMgrImportPDFX, -1, broken.string()); }),
              0);

    // An RGB printer profile sends its values empty and disables the five controls.
    std::string bytes = VhReadTestFile("/usr/share/color/icc/colord/sRGB.icc");
    // Bytes 12 to 15 of an ICC header are the device class. The data space stays RGB, so the
    // result is a printer profile without CMYK data.
    bytes.replace(12, 4, "prtr");
    VhWriteTestFile(folder / "rgbprinter.icc", bytes);
    {
        VhICCProfile rgb;
        rgb.ReadFile(VhFileSpec(VhString((folder / "rgbprinter.icc").c_str())), VhICCReadAll);
        VhDataBase keys;
        // The profile really carries an identifier. The empty text expected at the end shows that
        // the value is held back for such a profile, not that it was missing.
        keys.SetString("OutputConditionIdentifier", "kept");
        VhSetProfileInfo(rgb, keys, false);
        rgb.WriteFile(VhFileSpec(VhString((folder / "rgbprinter.icc").c_str())), 0, false);
    }
    auto rgbModel = VhNewProfileMgr();
    VhSendToProfileMgr(*rgbModel, VhProfileMgrSelectProfile, -2,
                       (folder / "rgbprinter.icc").string());
    // Cleared so that the counts below cover the one direct call and not the messages of the
    // selection.
    ui.messages.clear();
    rgbModel->SendOutputIntent();
    const auto enables = ui.WithCommand(VhSupportsCommand);
    ASSERT_EQ(enables.size(), 5u);
    const int32_t order[5] = {VhProfileMgrImportPDFX, VhProfileMgrOutputConditionIdentifier,
                              VhProfileMgrOutputCondition, VhProfileMgrRegistry,
                              VhProfileMgrPDFXInfo};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(enables[i].value1, order[i]);
        EXPECT_EQ(enables[i].text, "0");
    }
    const auto identifier = ui.WithCommand(VhProfileMgrOutputConditionIdentifier);
    ASSERT_EQ(identifier.size(), 1u);
    EXPECT_EQ(identifier[0].text, "");
}

// A printer profile takes PDF/X values by its data space, a device link by its PCS, the side it
// prints on; the capable ones are offered the links to CMYK and the CMYK printers as sources.
TEST(VhAppProfileMgrOutputIntent, CapableByPrinterDataOrLinkPCS)
{
    // One profile file to build, and whether it may carry PDF/X values.
    struct IntentCapableRow
    {
        const char* file;
        // A profile of the LittleCMS-made test set; a class put into its header when given.
        const char* source;
        // A null class leaves the header of the source as it is.
        const char* deviceClass;
        bool capable;
    };
    const IntentCapableRow rows[] = {
        {"prtr_cmyk.icc", "fogra29_v2.icc", nullptr, true},
        {"prtr_rgb.icc", nullptr, "prtr", false},
        {"link_to_cmyk.icc", "srgb_fogra29_v4.icc", nullptr, true},
        {"link_from_cmyk.icc", "fogra29_srgb_v4.icc", nullptr, false},
        {"scnr_cmyk.icc", "fogra29_v2.icc", "scnr", false},
    };
    const fs::path folder = VhTestFolder() / "capable";
    fs::create_directories(folder);
    // The files are all written before the folder is installed, since each row's offered sources
    // depend on the whole set. The links differ in direction: sRGB to FOGRA29 has a CMYK PCS and
    // is capable, while FOGRA29 to sRGB has CMYK data but an RGB PCS and is not. The scanner row
    // has CMYK data and fails by its class.
    for (const IntentCapableRow& row : rows)
    {
        std::string bytes =
            VhReadTestFile(row.source ? std::string(VH_LUT_PROFILES_DIR "/") + row.source
                                      : std::string("/usr/share/color/icc/colord/sRGB.icc"));
        if (row.deviceClass) bytes.replace(12, 4, row.deviceClass);
        VhWriteTestFile(folder / row.file, bytes);
    }
    VhInstallOnlyProfileFolder(folder);
    for (const IntentCapableRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        VhUIRecorder ui;
        auto model = VhNewProfileMgr();
        VhSendToProfileMgr(*model, VhProfileMgrSelectProfile, -2, (folder / row.file).string());
        ASSERT_EQ(VhTestStr(model->GetProfileSpec().GetFileName()), row.file);
        std::vector<std::string> enables;
        // The state may be sent more than once while a profile is opened; the last message is what
        // the window ends up showing.
        for (const VhUIRecorder::Message& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == VhProfileMgrImportPDFX) enables.push_back(message.text);
        ASSERT_FALSE(enables.empty());
        EXPECT_EQ(enables.back(), row.capable ? "1" : "0");
        std::vector<std::string> sources;
        // Messages with a negative value1 are no entries of the source list, so they are left out.
        for (const VhUIRecorder::Message& message : ui.WithCommand(5331))
            if (message.value1 >= 0) sources.push_back(message.text);
        // Both offered profiles end in CMYK: a link by its PCS, a printer by its data space. The
        // capable profile itself is among them, and the comparison includes the order.
        const std::vector<std::string> offered =
            row.capable ? std::vector<std::string>{"link_to_cmyk.icc", "prtr_cmyk.icc"}
                        : std::vector<std::string>{};
        EXPECT_EQ(sources, offered);
    }
}
