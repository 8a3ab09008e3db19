/*
 * Tests the layer that wraps a measuring device and passes its results through an optional
 * correction. First the layer stands alone, without an inner device, to show which queries it
 * answers itself. Then it is put on a scripted instrument "Meter", whose readings are used up one
 * per measurement, with and without a correction. Script must run before MakeCorrected, because
 * that creates the inner device by its scripted class name, and Live shows at the end that no
 * instrument remains.
 */
#include "VhColors.h"
#include "VhCorrectedMeasDevice.h"
#include "VhError.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A correction that records what reaches it and adds 1 to every value.
class RecordingMeasCorrection : public VhTrafo
{
public:
    // Only the latest input is kept. The output starts as a copy, so it has the input's size.
    VhVector Apply(const VhVector& in) override
    {
        seen = in;
        VhVector out(in);
        out.AddScalar(1.0);
        return out;
    }
    VhVector seen;
};

struct CorrectedMeasQueryRow
{
    const char* name;
    const char* key;
    const char* value;
    int32_t answerSize;
    int32_t code;
};

// The answer is one digit and its end byte, so one byte is refused and two are enough. The rows
// share a device: the one that sets "0" leaves the correction off for the check after the loop.
const CorrectedMeasQueryRow kCorrectedMeasQueryRows[] = {
    {"GetCorrectionActive into one byte", "GetCorrectionActive", nullptr, 1, VhArgErr},
    {"GetCorrectionActive into two bytes", "GetCorrectionActive", nullptr, 2, 0},
    {"SetCorrectionActive without a value", "SetCorrectionActive", nullptr, 0, VhArgErr},
    {"SetCorrectionActive", "SetCorrectionActive", "0", 0, 0},
    {"other keys need an inner device", "Version", nullptr, 10, VhUndefProc},
};
} // namespace

TEST(VhCorrectedMeasDeviceTest, AnswersItsOwnKeysWithoutAnInnerDevice)
{
    VhCorrectedMeasDevice device(nullptr, nullptr, VhString());
    for (const CorrectedMeasQueryRow& row : kCorrectedMeasQueryRows)
    {
        SCOPED_TRACE(row.name);
        char answer[10] = {};
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          device.Query(row.key, row.value, row.answerSize ? answer : nullptr,
                                       row.answerSize);
                      }),
                  row.code);
    }
    char answer[10] = {};
    device.Query("GetCorrectionActive", nullptr, answer, sizeof(answer));
    EXPECT_STREQ(answer, "0");
    device.Query("SetCorrectionActive", "1", nullptr, 0);
    device.Query("GetCorrectionActive", nullptr, answer, sizeof(answer));
    EXPECT_STREQ(answer, "1");
    VhVector result;
    EXPECT_EQ(VhErrorCodeOf([&] { device.Measure(result); }), VhArgErr);
}

class VhCorrectedMeasDeviceStackTest : public VhTestInstrumentHost
{
protected:
    // Destroying the returned layer takes the inner device with it, as the Live checks show.
    VhCorrectedMeasDevice* MakeCorrected(VhTrafo* correction)
    {
        auto* inner = static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Meter"));
        return new VhCorrectedMeasDevice(inner, correction, VhString("corrected"));
    }
};

TEST_F(VhCorrectedMeasDeviceStackTest, WithoutCorrectionResultsPassUnchanged)
{
    Script("class|Meter\nreading|Meter|RGB |0.25 0.5 0.75\nanswer|Meter|Name|Probe\n");
    VhCorrectedMeasDevice* device = MakeCorrected(nullptr);
    VhVector result;
    device->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeRGB);
    ASSERT_EQ(result.GetSize(), 3);
    EXPECT_EQ(result.GetValue(2), 0.75);
    char answer[10] = {};
    // A key that the layer does not handle itself goes on to the instrument.
    device->Query("Name", nullptr, answer, sizeof(answer));
    EXPECT_STREQ(answer, "Probe");
    device->Destroy();
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhCorrectedMeasDeviceStackTest, CorrectionSeesSpectraAsTheyAreAndColoursAsXYZ)
{
    Script("class|Meter\nreading|Meter|emis|1 2 3 4\nreading|Meter|Lab |50 0 0\n"
           "reading|Meter|Lab |50 0 0\n");
    auto* correction = new RecordingMeasCorrection;
    VhCorrectedMeasDevice* device = MakeCorrected(correction);
    EXPECT_EQ(device->GetCorrectionTrafo(), correction);

    VhVector result;
    device->Measure(result);
    EXPECT_EQ(correction->seen.GetType(), VhColorTypeEmis);
    ASSERT_EQ(result.GetSize(), 4);
    EXPECT_EQ(result.GetValue(0), 2.0);

    // The Lab reading is converted to XYZ before the correction sees it, unlike the spectrum
    // above.
    device->Measure(result);
    EXPECT_EQ(correction->seen.GetType(), VhColorTypeXYZ);
    ASSERT_EQ(correction->seen.GetSize(), 3);
    // L* 50 is Y = ((50 + 16) / 116)^3 of the white, a neutral has the white's chromaticity.
    const double y = std::pow(66.0 / 116.0, 3.0);
    // Y of this grey is about 0.184 for a white of 1 and 18.4 for a white of 100; the check takes
    // either scaling.
    const double scale = correction->seen.GetValue(1) / y;
    EXPECT_TRUE(std::fabs(scale - 1.0) < 1e-4 || std::fabs(scale - 100.0) < 1e-2) << scale;
    EXPECT_NEAR(result.GetValue(1), correction->seen.GetValue(1) + 1.0, 1e-12);

    // Switched off, the inner result comes back as it was, not even converted.
    device->Query("SetCorrectionActive", "0", nullptr, 0);
    device->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeLab);
    EXPECT_EQ(result.GetValue(0), 50.0);

    device->SetCorrectionTrafo(nullptr, false);
    EXPECT_EQ(device->GetCorrectionTrafo(), nullptr);
    device->Destroy();
    EXPECT_EQ(Live(), 0);
}
