/*
 * Writes profile reports as PDF, XML and HTML and checks them with outside tools: qpdf for
 * structure, pdftotext for the sections, xmllint for the schema. The first test follows one model
 * from missing settings through default and given output names to the window's report command and
 * the preference for opening reports. The second makes device links with LittleCMS's linkicc and
 * checks that their reports have a link's sections. Nothing is started on the desktop when a
 * report is to be opened, because a recorder takes the place of the launch function and collects
 * its arguments. The settings file and the launch function are shared state, put back by
 * destructors.
 */
#include "VhAppProfileMgr.h"
#include "VhAppProfileMgrTestTools.h"
#include "VhApplication.h"

#include "PDFFilterFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhProfileList.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
VhFileSpec ReportSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// The settings file beside the program, moved aside for as long as the object lives.
class ReportSettingsAside
{
public:
    // The file is renamed and not deleted, so the destructor can bring it back. The object needs a
    // scope of its own that ends before the next report, since the reports after it need the
    // settings.
    ReportSettingsAside()
        : m_File(VhTestStr(VhFileSpec("ProfileReportSettings.txt", VhFolderKindProgram).GetPath()))
    {
        fs::rename(m_File, m_File.string() + ".aside");
    }
    ~ReportSettingsAside() { fs::rename(m_File.string() + ".aside", m_File); }

private:
    fs::path m_File;
};

// Records what the shell was asked to start instead of starting it.
class ProfileMgrLaunchRecorder
{
public:
    // SetLaunchFunction returns the function it replaces, and the destructor puts that one back,
    // so recorders can be nested: while an inner one lives it receives the launches, and the outer
    // one gets none. The function captures this, so the object must not move.
    ProfileMgrLaunchRecorder()
    {
        m_Previous = VhSystem::SetLaunchFunction(
            [this](const std::vector<std::string>& arguments)
            {
                launches.push_back(arguments);
                // Zero reports a successful start to the caller.
                return 0;
            });
    }
    ~ProfileMgrLaunchRecorder() { VhSystem::SetLaunchFunction(m_Previous); }

    // One entry for each start, holding the program and then its arguments.
    std::vector<std::vector<std::string>> launches;

private:
    VhSystem::LaunchFunction m_Previous;
};

// Adds nothing to the base. The last part of the first test needs an application object to hold
// preferences.
class ProfileMgrReportApplication : public VhApplication
{
};
} // namespace

TEST(VhAppProfileMgrReport, PdfAndXmlReportsBesideQpdfAndXmllint)
{
    const fs::path folder = VhTestFolder() / "reportprofiles";
    fs::create_directories(folder);
    const fs::path profile = folder / "fogra29_v2.icc";
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", profile);
    VhRefArray<VhFileSpec> folders;
    folders.Append(ReportSpec(folder));
    // With one folder and no system folders, the list does not depend on the profiles installed on
    // the machine. It is marked dirty and then updated so that the scan has run before the model
    // is created.
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    VhProfileListMgr::Instance()->UpdateLocked(true);
    auto model = VhNewProfileMgr();
    // The program installs the PDF filters at start-up.
    PDFInstallFilterHooks();

    // Without settings nothing is written.
    const fs::path documents = VhTestHome() / "Documents";
    fs::create_directories(documents);
    // The default name is "Report_" and the profile's name without its extension, so
    // fogra29_v2.icc gives Report_fogra29_v2.pdf.
    const fs::path pdf = documents / "Tarrow-ProfileManager" / "Report_fogra29_v2.pdf";
    {
        // Missing settings raise an error before the report file is created, so no empty PDF is
        // left behind. The scope ends here to bring the settings back for the next step.
        ReportSettingsAside aside;
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          model->WriteProfileReport(ReportSpec(profile), VhFileSpec(), VhFileSpec(),
                                                    false);
                      }),
                  VhFileNotOpen);
        EXPECT_FALSE(fs::exists(pdf));
    }

    // No output name: a PDF in the documents folder's report folder, opened once.
    {
        ProfileMgrLaunchRecorder shell;
        model->WriteProfileReport(ReportSpec(profile), VhFileSpec(), VhFileSpec(), true);
        ASSERT_TRUE(fs::exists(pdf));
        ASSERT_EQ(shell.launches.size(), 1u);
        // Two arguments: the program that opens the file, then the report's path.
        ASSERT_EQ(shell.launches[0].size(), 2u);
        EXPECT_EQ(shell.launches[0][1], pdf.string());
    }
    EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
    // The final "-" makes pdftotext write the text to standard output, where the result can be
    // searched.
    const VhCommandResult text = VhRunCommand("pdftotext " + VhQuoted(pdf) + " -");
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(VhTestContains(text.output, "fogra29_v2.icc")) << text.output.substr(0, 2000);
    EXPECT_TRUE(VhTestContains(text.output, "Gamut")) << text.output.substr(0, 2000);

    // An XML report in a folder that does not exist yet, with its schema beside it.
    const fs::path xml = VhTestFolder() / "xmlreports" / "report.xml";
    // The .xml extension of the output name selects the kind of report; the call names no kind
    // otherwise.
    model->WriteProfileReport(ReportSpec(profile), VhFileSpec(), ReportSpec(xml), false);
    ASSERT_TRUE(fs::exists(xml));
    ASSERT_TRUE(fs::exists(xml.parent_path() / "ProfileManagerReport.xsd"));
    // xmllint returns 0 only when the report parses and is valid against the schema that was
    // written next to it.
    const VhCommandResult lint = VhRunCommand(
        "xmllint --noout --schema " + VhQuoted(xml.parent_path() / "ProfileManagerReport.xsd") +
            " " + VhQuoted(xml),
        true);
    EXPECT_EQ(lint.status, 0) << lint.output;

    // An empty profile name writes nothing and opens nothing.
    ProfileMgrLaunchRecorder shell;
    model->WriteProfileReport(VhFileSpec(), VhFileSpec(), VhFileSpec(), true);
    EXPECT_TRUE(shell.launches.empty());

    // The window's command: a row's report under the name given, as the kind given (HTML), in the
    // documents folder, opened afterwards; no name is an invalid file descriptor.
    model->HandleMessage(VhCommMessage(VhProfileMgrSelectProfile, model->GetHandle(), -2,
                                       VhString(profile.c_str()), 0));
    ASSERT_GE(model->GetSelectedIndex(), 0);
    // The name comes without an extension and gets one from the kind in value2, here 15 for HTML.
    // The recorder has lived since the empty profile name, which launched nothing, so this launch
    // is its first.
    model->HandleMessage(VhCommMessage(VhProfileMgrProfileReport, model->GetHandle(),
                                       model->GetSelectedIndex(), VhString("Press report"), 15));
    const fs::path html = documents / "Press report.html";
    EXPECT_TRUE(fs::exists(html));
    ASSERT_EQ(shell.launches.size(), 1u);
    EXPECT_EQ(shell.launches[0].back(), html.string());
    const VhError error = VhErrorOf(
        [&]
        {
            model->HandleMessage(VhCommMessage(VhProfileMgrProfileReport, model->GetHandle(),
                                               model->GetSelectedIndex(), VhString(""), 15));
        });
    EXPECT_EQ(error.GetCode(), VhFileInvalidDesc);
    EXPECT_TRUE(VhTestContains(error.GetText(), "Invalid file descriptor:")) << error.GetText();

    // The preferences dialog stores "true" and "false"; both, and 1 and 0, decide the opening.
    ProfileMgrReportApplication application;
    // A stored preference text and the number of launches it should lead to.
    struct OpenPreferenceRow
    {
        const char* stored;
        size_t launches;
    };
    for (const OpenPreferenceRow& row : {OpenPreferenceRow{"false", 0}, OpenPreferenceRow{"true", 1},
                                         OpenPreferenceRow{"0", 0}, OpenPreferenceRow{"1", 1}})
    {
        SCOPED_TRACE(row.stored);
        application.GetPreferences()->SetString("PrefsReportOptions/DoOpenReports", row.stored);
        // A fresh recorder for each row starts at zero launches and takes over from the outer one
        // until the row ends.
        ProfileMgrLaunchRecorder opener;
        model->HandleMessage(VhCommMessage(VhProfileMgrProfileReport, model->GetHandle(),
                                           model->GetSelectedIndex(), VhString("Press report"), 15));
        EXPECT_EQ(opener.launches.size(), row.launches);
    }
    // The whole group is removed, so the last stored value does not outlive the test.
    application.GetPreferences()->Remove("PrefsReportOptions");
}

namespace
{
// LittleCMS's link of two installed profiles, naming them as the engine's own links do.
fs::path MakeReportLink(const fs::path& folder, const fs::path& source, const fs::path& target)
{
    // The name joins both stems: sRGB.icc and FOGRA29.icc give sRGB_FOGRA29.icc.
    const fs::path link = folder / (source.stem().string() + "_" + target.stem().string() + ".icc");
    EXPECT_EQ(VhRunCommand("linkicc -o " + VhQuoted(link) + " " + VhQuoted(source) + " " +
                           VhQuoted(target))
                  .status,
              0);
    // The link is read back, given the full paths of both ends in its private information and
    // written over itself. The paths point to the copies in the installed folder, so those files
    // have to exist when the report is made.
    VhICCProfile profile;
    profile.ReadFile(ReportSpec(link), VhICCReadAll);
    VhDataBase info;
    info.SetString("SrcProfile", source.c_str());
    info.SetString("DstProfile", target.c_str());
    VhSetProfileInfo(profile, info, false);
    profile.WriteFile(ReportSpec(link), VhICCWriteVersion2, true);
    return link;
}
} // namespace

// The shipped settings ask for the sections of a printer profile; a device link gets the sections
// a link has, as the batch profiler's report of a saved link asks for them.
TEST(VhAppProfileMgrReport, ADeviceLinksReportHasTheSectionsOfALink)
{
    const fs::path folder = VhTestFolder() / "linkprofiles";
    fs::create_directories(folder);
    const fs::path rgb = folder / "sRGB.icc";
    const fs::path fogra = folder / "FOGRA29.icc";
    const fs::path tr003 = folder / "TR003.icc";
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", rgb);
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", fogra);
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/tr003_v2.icc", tr003);
    VhRefArray<VhFileSpec> folders;
    folders.Append(ReportSpec(folder));
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    PDFInstallFilterHooks();
    struct LinkReportRow
    {
        const char* name;
        fs::path source, target;
    };
    // One link starts from RGB and one from CMYK; both end in CMYK.
    const LinkReportRow rows[] = {{"RGB to CMYK", rgb, fogra}, {"CMYK to CMYK", fogra, tr003}};
    for (const LinkReportRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The link is written outside the listed folder, so the report works from the file it is
        // given and not from a row of the list.
        const fs::path link = MakeReportLink(VhTestFolder(), row.source, row.target);
        const fs::path pdf = VhTestFolder() / (link.stem().string() + ".pdf");
        EXPECT_EQ(VhErrorCodeOf(
                      [&]
                      {
                          // Called without a model: writing a report needs no window.
                          VhAppProfileMgrWindow::WriteProfileReport(ReportSpec(link), VhFileSpec(),
                                                                    ReportSpec(pdf), false);
                      }),
                  0);
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
        const VhCommandResult text = VhRunCommand("pdftotext " + VhQuoted(pdf) + " -");
        for (const char* section : {"Profile Statistic", "Graybalance (Device Link)", "Gradients"})
            EXPECT_TRUE(VhTestContains(text.output, section)) << section;
        // The longer text is tested because a link's report may well use the word "Gamut"
        // elsewhere; the volume section is the one a link must not have.
        EXPECT_FALSE(VhTestContains(text.output, "Gamut Volume"));
    }
    // The list manager is one shared instance that still points at this test's folder.
    VhProfileListMgr::DestroyInstance();
}
