/*
 * Checks three groups of helpers: placing a profile file to be saved, reading and setting colorant
 * names and values, and finding the installed profiles a device link was made from. Saving works
 * on real folders, colorants on profiles built in memory, and the lookup on a process-wide folder
 * list replaced for the test. Output flags start at the opposite of the expected value, so a
 * helper that leaves one untouched fails.
 */
#include "VhICCTools.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagText.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Where Linux colour managers look for profiles, taken from the environment, not from the engine.
fs::path ColourProfileFolder()
{
    // A variable that is set but empty counts as unset, so the fallback under the home folder
    // applies.
    const char* data = std::getenv("XDG_DATA_HOME");
    return data && *data ? fs::path(data) / "icc" : VhTestHome() / ".local/share/icc";
}

fs::path DocumentsFolder()
{
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    return documents && *documents ? fs::path(documents) : VhTestHome() / "Documents";
}

std::string ICCToolsPathOf(const VhFileSpec& spec)
{
    return spec.GetPath().CStr();
}
} // namespace

TEST(VhICCToolsTest, SaveSpecPlacesTheNameByTheFolderChoice)
{
    const fs::path own = VhTestFolder() / "own";
    fs::create_directories(own);
    struct Row
    {
        const char* name;
        std::string given;
        int32_t choice;
        fs::path expected;
    };
    // Choice 0 keeps a folder given with the name and puts a bare name into the colour folder;
    // choice 1 moves the name there even when it comes with a folder, and 5 selects the documents.
    // An .icm ending is kept and .txt is replaced, but the .1 of Coated v2.1 belongs to the name
    // and stays, giving Coated v2.1.icc.
    const Row rows[] = {
        {"bare name, default folder", "Coated", 0, ColourProfileFolder() / "Coated.icc"},
        {"icm kept", "Coated.icm", 0, ColourProfileFolder() / "Coated.icm"},
        {"other extension replaced", "FOGRA29L.txt", 0, ColourProfileFolder() / "FOGRA29L.icc"},
        {"dots that are no extension", "Coated v2.1", 0, ColourProfileFolder() / "Coated v2.1.icc"},
        {"own folder kept", (own / "Mine.icc").string(), 0, own / "Mine.icc"},
        {"own folder replaced", (own / "Mine").string(), 1, ColourProfileFolder() / "Mine.icc"},
        {"documents", "Report", 5, DocumentsFolder() / "Report.icc"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        bool exists = true;
        VhMakeProfileSaveSpec(spec, VhString(row.given.c_str()), row.choice, &exists);
        EXPECT_EQ(fs::path(ICCToolsPathOf(spec)).lexically_normal(),
                  row.expected.lexically_normal());
        EXPECT_EQ(spec.GetFileKind(), 2);
        EXPECT_FALSE(exists);
        // Asking whether the file can be written leaves no file behind.
        EXPECT_FALSE(fs::exists(row.expected));
    }
}

TEST(VhICCToolsTest, SaveSpecReportsAnExistingFileAndLeavesItsBytes)
{
    const fs::path file = VhTestFolder() / "Old.icc";
    VhWriteTestFile(file, "old profile bytes");
    VhFileSpec spec;
    bool exists = false;
    VhMakeProfileSaveSpec(spec, VhString(file.c_str()), 0, &exists);
    EXPECT_TRUE(exists);
    // The check for writing must not truncate the profile that is already there.
    EXPECT_EQ(VhReadTestFile(file), "old profile bytes");
    // The flag is optional.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhMakeProfileSaveSpec(spec, VhString(file.c_str()), 0, nullptr); }), 0);
}

TEST(VhICCToolsTest, SaveSpecRefusesWhatCannotBeWritten)
{
    const fs::path missingFolder = VhTestFolder() / "no such folder" / "Profile.icc";
    const fs::path isFolder = VhTestFolder() / "folder.icc";
    fs::create_directories(isFolder);
    struct Row
    {
        const char* name;
        std::string given;
        int32_t choice;
        int32_t code;
    };
    // Code 18 is for places that cannot be written, code 3 for arguments that give no place at
    // all. Choices -1 and 22 lie outside the range, while 11 lies between valid bounds and is
    // still refused. The folder row already ends in .icc, so the name meets the directory itself.
    const Row rows[] = {
        {"missing folder", missingFolder.string(), 0, 18},
        {"a folder of that name", isFolder.string(), 0, 18},
        {"no file name", "", 0, 3},
        {"folder kind out of range", "Profile", 22, 3},
        {"negative folder kind", "Profile", -1, 3},
        {"invalid folder kind", "Profile", 11, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpec spec;
        const VhError error = VhErrorOf(
            [&] { VhMakeProfileSaveSpec(spec, VhString(row.given.c_str()), row.choice, nullptr); });
        EXPECT_EQ(error.GetCode(), row.code);
        // The empty name has code 3 and is left out here: searching for an empty string succeeds
        // at position 0 and would prove nothing.
        if (row.code == 18)
        {
            EXPECT_NE(std::string(error.GetText()).find(row.given), std::string::npos);
            EXPECT_EQ(std::string(error.GetFile() ? error.GetFile() : ""), "VhICCTools");
        }
    }
    // A refused save must not create the missing folder on the way.
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}

namespace
{
// A CMYK-to-RGB link in memory; tables are added by the rows.
VhObjectPtr<VhICCProfile> MakeProfile(uint32_t deviceClass)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    VhICCHeader& header = profile->GetHeader();
    header.deviceClass = deviceClass;
    header.colorSpace = VhFourCC("CMYK");
    // A class other than link gets Lab as its output side. That side has no device channels, so
    // the printer row without tables expects an empty name and no value, while a link falls back
    // to the RGB channels.
    header.pcs = deviceClass == VhICCClassLink ? VhFourCC("RGB ") : VhFourCC("Lab ");
    return profile;
}

void AddTable(VhICCProfile& profile, uint32_t signature, const char* prefix)
{
    auto* table = new VhColorantTableTag(signature);
    table->SetCount(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        table->SetName(i, VhString::Format("%s%d", prefix, i));
        // The lightness tells both the table and the entry: 20 and 21 come from the input table,
        // 50 and 51 from the output table.
        const VhVector lab(3, VhColorTypeLab, (signature == VhICCSigColorantTableOut ? 50 : 20) + i,
                           10, -10);
        table->SetPCSValue(i, lab);
    }
    profile.AddTag(table, true);
}

std::string NameOf(VhICCProfile& profile, int32_t index, bool output)
{
    VhString name;
    return VhGetColorantName(name, profile, index, output, 1).CStr();
}

double LightnessOf(VhICCProfile& profile, int32_t index, bool output)
{
    VhVector value;
    VhGetColorantPCSValue(value, profile, index, output);
    // -1 marks an empty result; the lightness values used here are not negative, so the two cannot
    // be confused.
    return value.GetSize() > 0 ? value.GetValue(0) : -1;
}
} // namespace

TEST(VhICCToolsTest, ColorantsComeFromTheTableOfTheSide)
{
    struct Row
    {
        const char* name;
        uint32_t deviceClass;
        bool in;
        bool out;
        int32_t index;
        bool output;
        std::string expectedName;
        double expectedL;
    };
    const VhString magenta = VhColorChannelName(VhFourCC("CMYK"), 1, 1);
    const VhString green = VhColorChannelName(VhFourCC("RGB "), 1, 1);
    const double magentaL = VhChannelColor(VhFourCC("CMYK"), 1).GetValue(0);
    const double greenL = VhChannelColor(VhFourCC("RGB "), 1).GetValue(0);
    // On a link, a missing table is replaced by the channel of that side's colour space, not by
    // the other table: with only clot, input 1 gives CMYK channel 1. A printer's output side takes
    // names from clrt but values from clot, hence in0 with 50. The tables have two entries, so
    // indices 2 and -1 give an empty name and no value.
    const Row rows[] = {
        {"link, only clot, input side", VhICCClassLink, false, true, 1, false, magenta.CStr(),
         magentaL},
        {"link, only clot, output side", VhICCClassLink, false, true, 1, true, "out1", 51},
        {"link, both, input side", VhICCClassLink, true, true, 1, false, "in1", 21},
        {"link, no tables, output side", VhICCClassLink, false, false, 1, true, green.CStr(),
         greenL},
        {"link, index outside", VhICCClassLink, true, true, 2, true, "", -1},
        {"link, negative index", VhICCClassLink, true, true, -1, false, "", -1},
        {"printer, output names from clrt, values from clot", VhICCClassPrinter, true, true, 0,
         true, "in0", 50},
        {"printer, no tables, output side", VhICCClassPrinter, false, false, 0, true, "", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> profile = MakeProfile(row.deviceClass);
        if (row.in) AddTable(*profile, VhICCSigColorantTable, "in");
        if (row.out) AddTable(*profile, VhICCSigColorantTableOut, "out");
        EXPECT_EQ(NameOf(*profile, row.index, row.output), row.expectedName);
        EXPECT_NEAR(LightnessOf(*profile, row.index, row.output), row.expectedL, 0.01);
    }

    VhObjectPtr<VhICCProfile> link = MakeProfile(VhICCClassLink);
    AddTable(*link, VhICCSigColorantTableOut, "out");
    VhSetColorantName(*link, 0, VhString("Fresh"), true);
    // The link has no input table, so this call changes nothing; it must not fall through to the
    // output table, whose entry 0 keeps Fresh.
    VhSetColorantName(*link, 0, VhString("Ignored"), false);
    EXPECT_EQ(NameOf(*link, 0, true), "Fresh");
    // The D50 white has lightness 100 in Lab. Reading back 100 and not 96.42 shows that the setter
    // converted the XYZ value instead of storing its numbers.
    const VhVector xyz(3, VhColorTypeXYZ, 96.42, 100.0, 82.49);
    VhSetColorantPCSValue(*link, 1, xyz, true);
    EXPECT_NEAR(LightnessOf(*link, 1, true), 100, 0.01);
    // Index 5 is past the two entries: the call is ignored without an error, and entry 0 keeps its
    // 50.
    VhSetColorantPCSValue(*link, 5, xyz, true);
    EXPECT_NEAR(LightnessOf(*link, 0, true), 50, 0.01);
}

namespace
{
VhObjectPtr<VhICCProfile> ReadProfile(const fs::path& path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhFileSpec(VhString(path.string().c_str())), VhICCReadAll);
    return profile;
}

// The installed list of the process, reset around a test.
struct InstalledList
{
    // The system list is emptied so that profiles installed on the machine cannot answer a lookup.
    // SetDirty comes last, so that the list is built anew from these folders.
    explicit InstalledList(const fs::path& folder)
    {
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(folder.string().c_str())));
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
    }
    // The manager is shared by the process; destroying it keeps the test's folders from reaching
    // later tests.
    ~InstalledList() { VhProfileListMgr::DestroyInstance(); }
};
} // namespace

TEST(VhICCToolsTest, FindLinkProfileLooksUpTheInstalledList)
{
    const fs::path installed = VhTestFolder() / "installed";
    fs::create_directories(installed);
    const fs::path srgb = installed / "sRGB.icc";
    const fs::path adobe = installed / "AdobeRGB1998.icc";
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", srgb);
    fs::copy_file("/usr/share/color/icc/colord/AdobeRGB1998.icc", adobe);
    const InstalledList list(installed);
    VhObjectPtr<VhICCProfile> srgbProfile = ReadProfile(srgb);
    VhObjectPtr<VhICCProfile> adobeProfile = ReadProfile(adobe);
    uint8_t srgbId[16];
    // The ID is computed from the installed file and put into the loaded profile, so the sequence
    // entry made from it can be matched by ID. The other profile gets an ID that was not computed
    // from its file and has to be found by its description.
    VhComputeProfileFileDigests(VhFileSpec(VhString(srgb.string().c_str())), srgbId, nullptr);
    srgbProfile->SetProfileID(srgbId);
    const uint8_t zero[16] = {};
    adobeProfile->SetProfileID(zero);
    VhString srgbName;
    srgbProfile->GetDescription(srgbName);

    struct Row
    {
        const char* name;
        std::vector<VhICCProfile*> sequence;
        std::vector<const char*> unlisted;
        const char* infoKey;
        std::string infoPath;
        uint32_t pcs;
        bool destination;
        std::string expected;
        bool found;
    };
    // The source is the first sequence entry, the destination the second. A match must also fit
    // the link's colour space on that side, so a CMYK output rejects the RGB profile and the path
    // stays empty. An info path is matched by file name: /elsewhere/sRGB.icc leads to the
    // installed copy. If nothing is installed under it, the entry's text or the stored path comes
    // back with found false.
    const Row rows[] = {
        {"psid source by ID",
         {srgbProfile.Get(), adobeProfile.Get()},
         {},
         nullptr,
         "",
         VhFourCC("RGB "),
         false,
         srgb.string(),
         true},
        {"psid destination by description",
         {srgbProfile.Get(), adobeProfile.Get()},
         {},
         nullptr,
         "",
         VhFourCC("RGB "),
         true,
         adobe.string(),
         true},
        {"psid found in another colour space",
         {srgbProfile.Get(), adobeProfile.Get()},
         {},
         nullptr,
         "",
         VhFourCC("CMYK"),
         true,
         "",
         false},
        {"psid not installed",
         {},
         {"Nowhere press", "Other"},
         nullptr,
         "",
         VhFourCC("RGB "),
         false,
         "Nowhere press",
         false},
        {"info source",
         {},
         {},
         "SrcProfile",
         "/elsewhere/sRGB.icc",
         VhFourCC("RGB "),
         false,
         srgb.string(),
         true},
        {"info destination",
         {},
         {},
         "DstProfile",
         "/elsewhere/AdobeRGB1998.icc",
         VhFourCC("RGB "),
         true,
         adobe.string(),
         true},
        {"info not installed",
         {},
         {},
         "DstProfile",
         "/elsewhere/Gone.icc",
         VhFourCC("RGB "),
         true,
         "/elsewhere/Gone.icc",
         false},
        {"nothing", {}, {}, nullptr, "", VhFourCC("RGB "), true, "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhICCProfile> link(new VhICCProfile, true);
        link->GetHeader().deviceClass = VhICCClassLink;
        link->GetHeader().colorSpace = VhFourCC("RGB ");
        link->GetHeader().pcs = row.pcs;
        // Rows without entries get no sequence tag, which leaves the stored info as what the
        // lookup has to go by.
        if (!row.sequence.empty() || !row.unlisted.empty())
        {
            auto* tag = new VhICCSequenceIdentifierTag(VhICCSigProfileSequenceId);
            for (VhICCProfile* profile : row.sequence)
                tag->AddProfile(*profile);
            for (const char* text : row.unlisted)
                tag->AddEntry(VhString(text));
            link->AddTag(tag, true);
        }
        if (row.infoKey)
        {
            VhDataBase info;
            info.SetString(VhString(row.infoKey), VhString(row.infoPath.c_str()));
            VhSetProfileInfo(*link, info, true);
        }
        bool found = !row.found;
        VhString path;
        VhFindLinkProfile(path, *link, row.destination, &found);
        EXPECT_EQ(std::string(path.CStr()), row.expected);
        EXPECT_EQ(found, row.found);
    }
    EXPECT_FALSE(srgbName.IsEmpty());
}
