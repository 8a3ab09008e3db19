#include "VhBatchProfileServices.h"

#include "PDFFilterFactory.h"
#include "VhBatchProfilerThreads.h"
#include "VhError.h"
#include "VhProfilingSeams.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// The installed services for as long as the object lives, the earlier ones afterwards.
class BatchServicesInstalled
{
public:
    BatchServicesInstalled() : m_Previous(VhGetProfilingSeams())
    {
        VhProfilingSeams empty = m_Previous;
        empty.writeReport = nullptr;
        empty.makePreview = nullptr;
        VhSetProfilingSeams(empty);
        VhInstallBatchProfileServices();
    }
    ~BatchServicesInstalled() { VhSetProfilingSeams(m_Previous); }

private:
    VhProfilingSeams m_Previous;
};

// Runs one job's side work to its end; the error the thread recorded.
VhError RunBatchSideWork(const fs::path& profile, int32_t flags, const VhFileSpec& report)
{
    auto* thread = new VhJobProcessingThread();
    thread->Setup(VhFileSpec(VhString(profile.c_str())), flags);
    thread->SetReportSpec(report);
    thread->Start();
    thread->Stop();
    const VhError error = thread->GetError();
    thread->Release();
    return error;
}

bool BatchPreviewOpensInLcms(const fs::path& path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!profile) return false;
    cmsCloseProfile(profile);
    return true;
}
} // namespace

TEST(VhBatchProfileServices, SideWorkWritesTheReportAndThePreviewBesideTheProfile)
{
    const fs::path folder = VhTestFolder() / "batchsidework";
    fs::create_directories(folder);
    const fs::path profile = folder / "press job.icc";
    fs::copy_file(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", profile);
    PDFInstallFilterHooks();
    BatchServicesInstalled services;

    // The report spec as the batch profiler makes it: a name and the PDF kind, in a folder it
    // has made.
    fs::create_directories(folder / "reports");
    VhFileSpec report(VhString((folder / "reports" / "press job").c_str()));
    report.SetFileKind(12);
    report.ApplyTypeExtension();
    const VhError made = RunBatchSideWork(
        profile, VhJobProcessingThread::ReportPdf | VhJobProcessingThread::Preview, report);
    EXPECT_EQ(made.GetCode(), 0) << made.GetText();
    const fs::path pdf = folder / "reports" / "press job.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
    const fs::path preview = folder / "press job_preview.icc";
    EXPECT_TRUE(BatchPreviewOpensInLcms(preview));

    // A preview that appeared after the question is kept unless overwriting was chosen.
    struct BatchPreviewRow
    {
        const char* name;
        int32_t flags;
        int32_t code;
        bool replaced;
    };
    const BatchPreviewRow rows[] = {
        {"kept", VhJobProcessingThread::Preview, VhFileAccessErr, false},
        {"overwritten", VhJobProcessingThread::Preview | VhJobProcessingThread::OverwritePreview,
         0, true},
    };
    for (const BatchPreviewRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhWriteTestFile(preview, "user's own");
        EXPECT_EQ(RunBatchSideWork(profile, row.flags, VhFileSpec()).GetCode(), row.code);
        EXPECT_EQ(BatchPreviewOpensInLcms(preview), row.replaced);
    }
}
