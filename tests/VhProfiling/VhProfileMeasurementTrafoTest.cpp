#include "VhProfileMeasurementTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class RecordedProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override { last = fraction; }
    double last = -1.0;
};

void AddTextTag(VhICCProfile& profile, uint32_t signature, const std::string& text)
{
    VhICCTag* tag = CreateICCTag(VhICCTypeText, signature);
    tag->SetData(text.c_str(), static_cast<int32_t>(text.size() + 1), 0);
    profile.AddTag(tag, true);
}

// The model falls back to the profile's own tables when the data cannot make one.
TEST(VhProfileMeasurementTrafoTest, FallsBackToTheTablesWithoutData)
{
    struct Row
    {
        const char* name;
        const char* target;
    };
    const Row rows[] = {
        {"no characterization data", nullptr},
        {"device values without measurements",
         "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
         "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n2 100 100 100 100\n"
         "END_DATA\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec("/usr/share/color/icc/ghostscript/default_cmyk.icc"),
                         VhICCReadAll);
        if (row.target) AddTextTag(profile, VhICCSigCharTarget, row.target);
        RecordedProgress progress;
        VhObjectPtr<VhTrafo> model(
            VhCreateMeasurementTrafo(profile, 1, VhMeasurementModelColor, &progress), true);
        VhObjectPtr<VhTrafo> tables(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                    true);
        EXPECT_EQ(progress.last, 1.0);
        const VhVector cmyk(4, VhColorTypeCMYK, 10.0, 70.0, 30.0, 5.0);
        const VhVector a = model->Apply(cmyk), b = tables->Apply(cmyk);
        ASSERT_EQ(a.GetSize(), 3);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(a[c], b[c]) << c;
    }
}

// colprof's FOGRA29 profile carries its measurements; the device models that fit them are not in
// the engine yet, and asking for one says so rather than answering with the tables.
TEST(VhProfileMeasurementTrafoTest, ModelsFromDataAreNotAvailableYet)
{
    VhICCProfile profile;
    profile.ReadFile(
        VhFileSpec(VhString((std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc").c_str())),
        VhICCReadAll);
    for (int32_t kind : {VhMeasurementModelColor, VhMeasurementModelFastInk})
        for (int32_t intent : {1, 3})
        {
            SCOPED_TRACE(kind * 10 + intent);
            EXPECT_EQ(
                VhErrorCodeOf([&] { VhCreateMeasurementTrafo(profile, intent, kind, nullptr); }),
                VhUndefProc);
        }
}
} // namespace
