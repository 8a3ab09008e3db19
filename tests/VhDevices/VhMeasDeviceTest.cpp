/*
 * Checks what a measuring device does by default, how a layer passes calls on and owns the device
 * below it, and how the scripted test instrument serves its queues. The plain tests use a bare
 * device that adds nothing to the base class's answers, so what they see comes from the base class
 * or from the layer. The later ones work on plug-in objects, two of them through layers, and read
 * the recorded calls. Destructions are counted outside the objects, since these are gone when the
 * check comes.
 */
#include "VhColors.h"
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A device that implements only what it must: every other operation is the base class's.
class BareMeasDevice : public VhMeasDevice
{
public:
    // The counter belongs to the caller and must outlive the device; null means that nobody
    // counts.
    explicit BareMeasDevice(int* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~BareMeasDevice() override
    {
        if (m_Destroyed) ++*m_Destroyed;
    }
    void Open() override {}
    void Close() override { ++closes; }
    int32_t GetMode() override { return 0; }
    void SetPatchColor(const VhVector&) override {}
    void Measure(VhVectorData&) override {}

    int closes = 0;

private:
    int* m_Destroyed;
};

// A layer that counts its own destructions.
class CountedMeasLayer : public VhMeasDeviceLayer
{
public:
    CountedMeasLayer(VhMeasDevice* device, int* destroyed)
        : VhMeasDeviceLayer(device), m_Destroyed(destroyed)
    {
    }
    ~CountedMeasLayer() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

struct MeasQueryRow
{
    const char* name;
    const char* key;
    int32_t answerSize;
    bool withAnswer;
    int32_t code;
    const char* answer;
};

// Sizes include the closing zero: "0" fits in two bytes, "19086" needs six and is refused at five
// with VhArgErr. LastError is cut instead of refused, so four bytes hold "No ". An unknown key is
// no error: it gives an empty answer and is accepted even without a buffer. A known key without a
// buffer is refused, as is a null key.
const MeasQueryRow kMeasQueryRows[] = {
    {"null key", nullptr, 100, true, VhArgErr, ""},
    {"LastError without a buffer", "LastError", 100, false, VhArgErr, ""},
    {"LastError into one byte", "LastError", 1, true, 0, ""},
    {"LastError without an error", "LastError", 100, true, 0, "No Error"},
    {"LastError cut to the buffer", "LastError", 4, true, 0, "No "},
    {"NeedsWhiteCalibration", "NeedsWhiteCalibration", 2, true, 0, "0"},
    {"NeedsWhiteCalibration into one byte", "NeedsWhiteCalibration", 1, true, VhArgErr, ""},
    {"NeedsWhiteCalibration without a buffer", "NeedsWhiteCalibration", 100, false, VhArgErr, ""},
    {"NeedsBlackCalibration", "NeedsBlackCalibration", 100, true, 0, "0"},
    {"Lumimeter", "Lumimeter", 100, true, 0, "0"},
    {"SupportsDeviceCalibrations", "SupportsDeviceCalibrations", 100, true, 0, "0"},
    {"SupportsMeasurementConditions", "SupportsMeasurementConditions", 10, true, 0, "0"},
    {"Version into five bytes", "Version", 5, true, VhArgErr, ""},
    {"Version into six bytes", "Version", 6, true, 0, "19086"},
    {"Version without a buffer", "Version", 6, false, VhArgErr, ""},
    {"keys are compared exactly", "version", 100, true, 0, ""},
    {"unknown key", "Button", 100, true, 0, ""},
    {"unknown key without a buffer", "Button", 0, false, 0, ""},
};
} // namespace

TEST(VhMeasDeviceTest, BaseQueryAnswersTheDefaultKeys)
{
    BareMeasDevice device;
    for (const MeasQueryRow& row : kMeasQueryRows)
    {
        SCOPED_TRACE(row.name);
        // A row that throws leaves its error as the last one, which would spoil the row that
        // expects "No Error".
        VhError::GetLastError() = VhError();
        char answer[100];
        std::memset(answer, 'x', sizeof(answer));
        char* buffer = row.withAnswer ? answer : nullptr;
        EXPECT_EQ(VhErrorCodeOf([&] { device.Query(row.key, nullptr, buffer, row.answerSize); }),
                  row.code);
        if (row.code == 0 && row.withAnswer)
        {
            EXPECT_STREQ(answer, row.answer);
        }
        // Nothing is written past the buffer the caller gave.
        if (row.withAnswer && row.answerSize < static_cast<int32_t>(sizeof(answer)))
        {
            EXPECT_EQ(answer[row.answerSize], 'x');
        }
    }
}

TEST(VhMeasDeviceTest, LastErrorGivesTheMessageAndResetsIt)
{
    BareMeasDevice device;
    // Making the error is enough to record it as the last one; it is not thrown.
    VhError raised(VhFileNotOpen, "VhFileNotOpen", "meter.cpp", 12);
    const std::string message = raised.GetMessage();
    char answer[100] = {};
    device.Query("LastError", "", answer, sizeof(answer));
    EXPECT_EQ(message, answer);
    EXPECT_EQ(VhError::GetLastError().GetCode(), 0);

    const VhError again(VhFileNotOpen, "VhFileNotOpen", "meter.cpp", 12);
    // One byte has room for the closing zero alone; the message is lost, yet the error is reset.
    device.Query("LastError", "", answer, 1);
    EXPECT_STREQ(answer, "");
    EXPECT_EQ(VhError::GetLastError().GetCode(), 0);
}

TEST(VhMeasDeviceTest, BaseOperations)
{
    BareMeasDevice device;
    // Control and SetMode refuse by default, while the two calibrations do nothing, so a device
    // without them can be calibrated without an error.
    EXPECT_EQ(VhErrorCodeOf([&] { device.Control(1); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { device.SetMode(2); }), VhUndefProc);
    EXPECT_EQ(device.GetExtension(), nullptr);
    EXPECT_NO_THROW(device.CalibrateBlack());
    EXPECT_NO_THROW(device.CalibrateWhite());

    int destroyed = 0;
    // Destroy deletes the object, so it needs one made with new; the local device above must not
    // get that call.
    BareMeasDevice* owned = new BareMeasDevice(&destroyed);
    owned->Destroy();
    EXPECT_EQ(destroyed, 1);
}

TEST(VhMeasDeviceTest, LayerWithoutDeviceThrowsFromEveryOperation)
{
    // May be made without a device; the calls below then have nothing to go to and end in
    // VhUndefProc, Destroy included, which leaves this local object alone.
    VhMeasDeviceLayer layer;
    VhVector color;
    VhVector result;
    char answer[10] = {};
    const struct
    {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"Destroy", [&] { layer.Destroy(); }},
        {"Control", [&] { layer.Control(0); }},
        {"GetExtension", [&] { layer.GetExtension(); }},
        {"Open", [&] { layer.Open(); }},
        {"Close", [&] { layer.Close(); }},
        {"SetMode", [&] { layer.SetMode(1); }},
        {"GetMode", [&] { layer.GetMode(); }},
        {"CalibrateBlack", [&] { layer.CalibrateBlack(); }},
        {"CalibrateWhite", [&] { layer.CalibrateWhite(); }},
        {"SetPatchColor", [&] { layer.SetPatchColor(color); }},
        {"Measure", [&] { layer.Measure(result); }},
        {"Query", [&] { layer.Query("Version", nullptr, answer, sizeof(answer)); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhUndefProc);
    }
}

TEST(VhMeasDeviceTest, LayerForwardsAndOwnsItsDevice)
{
    int destroyed = 0;
    auto* first = new BareMeasDevice(&destroyed);
    VhMeasDeviceLayer* layer = new VhMeasDeviceLayer(first);
    char answer[10] = {};
    layer->Query("Version", nullptr, answer, sizeof(answer));
    EXPECT_STREQ(answer, "19086");
    layer->Close();
    EXPECT_EQ(first->closes, 1);
    EXPECT_EQ(VhErrorCodeOf([&] { layer->SetMode(3); }), VhUndefProc);

    layer->SetDevice(first, true);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(layer->GetDevice(), first);

    auto* second = new BareMeasDevice(&destroyed);
    // With false, a layer that has a device keeps it and throws, so second still belongs to the
    // test.
    EXPECT_EQ(VhErrorCodeOf([&] { layer->SetDevice(second, false); }), VhUndefProc);
    EXPECT_EQ(layer->GetDevice(), first);
    layer->SetDevice(second, true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(layer->GetDevice(), second);

    // Destroys second along with the layer, so both pointers are dead from here.
    layer->Destroy();
    EXPECT_EQ(destroyed, 2);
}

class VhMeasDeviceStackTest : public VhTestInstrumentHost
{
};

TEST_F(VhMeasDeviceStackTest, DestroyOfTwoLayersDestroysEachObjectOnce)
{
    Script("class|Stacked Meter\n");
    VhMeasDevice* device =
        static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Stacked Meter"));
    int layersDestroyed = 0;
    auto* inner = new CountedMeasLayer(device, &layersDestroyed);
    auto* outer = new CountedMeasLayer(inner, &layersDestroyed);
    // Called on the outermost layer alone: it goes down through inner to the plug-in object, and
    // each is destroyed once.
    outer->Destroy();
    EXPECT_EQ(layersDestroyed, 2);
    EXPECT_EQ(CountCalls("Destroy"), 1);
    EXPECT_EQ(CountCalls("Delete"), 1);
    // The plug-in's own Destroy closes it; the layers do not add a close of their own.
    EXPECT_EQ(CountCalls("Close"), 1);
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceStackTest, QueryFromASecondThreadWhileSetPatchColorBlocks)
{
    Script("class|Table\nanswer|Table|MeasurementReady|0\n");
    VhMeasDevice* device =
        static_cast<VhMeasDevice*>(VhModuleMgr::GetInstance()->CreateObject("Table"));
    VhMeasDeviceLayer* layer = new VhMeasDeviceLayer(device);
    std::thread run([&] { layer->SetPatchColor(VhVector()); });
    // Waits until the call in the other thread hangs in the instrument, so the query below really
    // comes during it; that query would hang too if the layer let one call through at a time.
    Control("WaitBlocked");
    char answer[10] = {};
    layer->Query("MeasurementReady", nullptr, answer, sizeof(answer));
    // EXPECT rather than ASSERT: leaving the test before the join would destroy a thread object
    // that is still joinable, which ends the program.
    EXPECT_STREQ(answer, "0");
    // Releases the blocked SetPatchColor, so it has to come before the join, which would otherwise
    // wait forever.
    layer->Query("CancelMeasurement", nullptr, nullptr, 0);
    run.join();
    const std::string mainThread = Control("Thread");
    std::string patchThread;
    for (const VhTestInstrumentCall& call : Calls())
        if (call.operation == "SetPatchColor") patchThread = call.thread;
    // Makes sure the call was recorded; an empty string would pass the comparison below.
    EXPECT_FALSE(patchThread.empty());
    EXPECT_NE(patchThread, mainThread);
    layer->Destroy();
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhMeasDeviceStackTest, TestInstrumentHandsOutWhatItsScriptQueued)
{
    // A star stands for every class. Buttons, strips and readings are queues handed out one at a
    // time, while an answer stays.
    Script("class|Strip Reader\nclass|Other\nbutton|Strip Reader|1\nbutton|*|2\n"
           "strip|Strip Reader|A1 B1\nreading|*|XYZ |1 2 3\nreading|Strip Reader|Lab |50 1 2\n"
           "answer|*|Name|Generic\nanswer|Strip Reader|Name|Pulse\n");
    VhModuleMgr* modules = VhModuleMgr::GetInstance();
    auto* reader = static_cast<VhMeasDevice*>(modules->CreateObject("Strip Reader"));
    auto* other = static_cast<VhMeasDevice*>(modules->CreateObject("Other"));
    const auto ask = [](VhMeasDevice* device, const char* key)
    {
        char answer[20] = {};
        device->Query(key, "1", answer, sizeof(answer));
        return std::string(answer);
    };
    EXPECT_EQ(ask(reader, "Name"), "Pulse");
    EXPECT_EQ(ask(other, "Name"), "Generic");
    // The class's own queue first, then the one for every class, then nothing pressed.
    EXPECT_EQ(ask(reader, "Button"), "1");
    EXPECT_EQ(ask(reader, "Button"), "2");
    EXPECT_EQ(ask(other, "Button"), "0");
    EXPECT_EQ(ask(reader, "GetStripData"), "A1 B1");
    EXPECT_EQ(ask(reader, "GetStripData"), "");

    VhVector result;
    // Takes the reader's own Lab reading, although the one for every class was queued earlier;
    // that one is left for other, and after it the queue is empty.
    reader->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeLab);
    EXPECT_EQ(result.GetValue(2), 2.0);
    other->Measure(result);
    EXPECT_EQ(result.GetType(), VhColorTypeXYZ);
    EXPECT_EQ(VhErrorCodeOf([&] { other->Measure(result); }), VhNoMeasurementData);

    const std::string thread = Control("Thread");
    for (const VhTestInstrumentCall& call : Calls())
    {
        EXPECT_EQ(call.thread, thread);
    }
    const std::vector<VhTestInstrumentCall> calls = Calls();
    // Calls 0 and 1 are the two creations, so call 2 is the reader's first Name query, with the
    // "1" that ask passes.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2].operation, "Query");
    EXPECT_EQ(calls[2].key, "Name");
    EXPECT_EQ(calls[2].value, "1");
    EXPECT_EQ(calls[0].operation, "Create");
    EXPECT_EQ(calls[2].device, calls[0].device);
    reader->Destroy();
    other->Destroy();
    EXPECT_EQ(Live(), 0);
}
