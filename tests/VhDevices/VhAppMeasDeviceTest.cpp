/*
 * Checks the menu model for measuring devices against the device manager, using scripted device
 * classes in place of hardware. Commands reach the model as messages addressed to its handle, and
 * a VhUIRecorder collects what it sends back, so the expected lists fix both content and order. A
 * recorder is created just before the step under test to keep earlier messages out. The models are
 * reference counted, and Live() shows whether a device is still held after a detach or the last
 * release.
 */
#include "VhAppMeasDevice.h"
#include "VhCommandNames.h"
#include "VhCommObject.h"
#include "VhError.h"
#include "VhMeasDeviceMgr.h"
#include "VhTestInstrumentHost.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
// The window that asks for the menu. It is the target of message 7000, which brings it the model's
// handle; the menu messages after that carry the handle as target.
constexpr int32_t kMeasMenuTestWindow = 55;

// One recorded message as command, target, value1, text.
using MeasMenuMessage = std::tuple<int32_t, int32_t, int32_t, std::string>;

// The menu messages (7000 .. 7009) among the recorded ones, in order.
std::vector<MeasMenuMessage> MeasMenuMessages(const VhUIRecorder& ui)
{
    std::vector<MeasMenuMessage> out;
    for (const VhUIRecorder::Message& m : ui.messages)
        if (m.command >= 7000 && m.command <= 7009)
            out.emplace_back(m.command, m.target, m.value1, m.text);
    return out;
}

// The attach-state messages and the notices, as command, target and value1.
std::vector<std::tuple<int32_t, int32_t, int32_t>> MeasAttachMessages(const VhUIRecorder& ui)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    for (const VhUIRecorder::Message& m : ui.messages)
        if (m.command == VhMntrDeviceConnected || m.command == VhInformationMessage)
            out.emplace_back(m.command, m.target, m.value1);
    return out;
}
} // namespace

class VhAppMeasDeviceTest : public VhTestInstrumentHost
{
protected:
    VhMeasDeviceMgr* Manager() { return VhMeasDeviceMgr::GetInstance(); }

    // Asks the manager and not the model, so a test can see that both agree on the selection.
    std::string SelectedDevice()
    {
        VhString name;
        Manager()->GetDeviceName(name);
        return VhTestStr(name);
    }

    // Goes through Broadcast, as a command from the user interface would, so the model must
    // recognise its own handle. Note that value2 comes after the text.
    static void Send(VhCommObject* model, int32_t command, int32_t value1, const char* text = "",
                     int32_t value2 = 0)
    {
        VhCommObject::Broadcast(
            VhCommMessage(command, model->GetHandle(), value1, VhString(text), value2));
    }
};

TEST_F(VhAppMeasDeviceTest, DeviceMenuMirrorsTheManager)
{
    // The classes are scripted out of order on purpose: the menu lists Alpha as 0 and Beta as 1.
    Script("class|Beta\nclass|Alpha\n");
    Manager()->SelectDevice(VhString("Beta"));
    auto* model = new VhAppMeasDevice;
    const int32_t h = model->GetHandle();
    {
        VhUIRecorder ui;
        model->ShowDeviceMenu(kMeasMenuTestWindow);
        // 7001 lists the devices and 7002 names the selected one; 7004 and 7005 do the same for
        // corrections. A value1 of -1 carries no name and comes ahead of a list's entries, so 7007
        // with -1 alone is an empty condition list.
        const std::vector<MeasMenuMessage> expected = {
            {7000, kMeasMenuTestWindow, h, ""},
            {7001, h, 0, "Alpha"},
            {7001, h, 1, "Beta"},
            {7009, h, 0, ""},
            {7002, h, 1, "Beta"},
            {7007, h, -1, ""},
            {7004, h, -1, ""},
            {7004, h, 0, "No Correction"},
            {7005, h, 0, "No Correction"},
        };
        EXPECT_EQ(MeasMenuMessages(ui), expected);
        EXPECT_EQ(VhTestStr(model->GetDeviceName()), "Beta");
        EXPECT_EQ(VhTestStr(model->GetCorrectionName()), "No Correction");
    }
    {
        // Selecting the selected device again sends nothing.
        VhUIRecorder ui;
        Send(model, VhMDSelectDevice, 1);
        EXPECT_TRUE(ui.messages.empty());
        // Index 2 is one past the two devices. As a message it comes back as 2 without an error,
        // while the direct call raises VhIndexError.
        EXPECT_EQ(model->HandleMessage(VhCommMessage(VhMDSelectDevice, h, 2)), 2);
        EXPECT_EQ(VhErrorCodeOf([&] { model->SelectDevice(2); }), VhIndexError);
    }
    {
        VhUIRecorder ui;
        Send(model, VhMDSelectDevice, 0);
        // A change of device sends the correction list anew and empties the condition list, but
        // does not repeat the device list.
        const std::vector<MeasMenuMessage> expected = {
            {7002, h, 0, "Alpha"},         {7004, h, -1, ""}, {7004, h, 0, "No Correction"},
            {7005, h, 0, "No Correction"}, {7007, h, -1, ""},
        };
        EXPECT_EQ(MeasMenuMessages(ui), expected);
        EXPECT_EQ(SelectedDevice(), "Alpha");
    }
    struct SelectByNameRow
    {
        const char* name;
        const char* text;
        const char* selected;
    };
    // The value -4 selects by the name in the text. The rows build on each other: the first moves
    // from Alpha to Beta, and the unknown name of the second must leave Beta selected.
    for (const SelectByNameRow& row : {SelectByNameRow{"a listed name", "Beta", "Beta"},
                                       {"a name that is not listed", "Gamma", "Beta"}})
    {
        SCOPED_TRACE(row.name);
        Send(model, VhMDSelectDevice, -4, row.text);
        EXPECT_EQ(SelectedDevice(), row.selected);
        EXPECT_EQ(VhTestStr(model->GetDeviceName()), row.selected);
    }
    // The user interface closes the menu: the model lets go of its reference.
    model->Retain();
    Send(model, VhCloseMeasDeviceMenu, 0);
    // The count goes from 1 to 2 with the extra Retain and back to 1 when the menu closes. Without
    // that Retain the model would be gone before it could be checked.
    EXPECT_EQ(model->GetRefCount(), 1);
    model->Release();
    EXPECT_EQ(Live(), 0);
}

TEST_F(VhAppMeasDeviceTest, UnlistedSelectionSelectsTheFirstDevice)
{
    Script("class|Beta\nclass|Alpha\n");
    Manager()->SelectDevice(VhString("Gone"));
    auto* model = new VhAppMeasDevice;
    const int32_t h = model->GetHandle();
    VhUIRecorder ui;
    model->FillDeviceMenu();
    // Filling alone sends neither 7000 nor 7007, unlike ShowDeviceMenu. The fallback to entry 0
    // must also reach the manager, which is checked below.
    const std::vector<MeasMenuMessage> expected = {
        {7001, h, 0, "Alpha"},         {7001, h, 1, "Beta"}, {7009, h, 0, ""},
        {7002, h, 0, "Alpha"},         {7004, h, -1, ""},    {7004, h, 0, "No Correction"},
        {7005, h, 0, "No Correction"},
    };
    EXPECT_EQ(MeasMenuMessages(ui), expected);
    EXPECT_EQ(SelectedDevice(), "Alpha");
    model->Release();
}

TEST_F(VhAppMeasDeviceTest, ConditionMenuListsTheAttachedDevicesConditions)
{
    struct MeasConditionRow
    {
        const char* name;
        const char* supports;
        std::vector<MeasMenuMessage> tail;
    };
    // The target is 0 here because the handle is known only once the model exists; the loop below
    // puts it in. The names are scripted for both rows, so the "0" answer alone has to keep the
    // list empty. 7008 marks the current condition, here index 1.
    const MeasConditionRow rows[] = {
        {"no conditions", "0", {}},
        {"three conditions",
         "1",
         {{7007, 0, 0, "M0"}, {7007, 0, 1, "M1"}, {7007, 0, 2, "M2"}, {7008, 0, 1, ""}}},
    };
    for (const MeasConditionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Control("Reset");
        Script(std::string("class|Meter\nanswer|Meter|SupportsMeasurementConditions|") +
               row.supports +
               "\nanswer|Meter|GetMeasurementConditionNames|M0\tM1\tM2\n"
               "answer|Meter|GetMeasurementCondition|1\n");
        Manager()->SelectDevice(VhString("Meter"));
        auto* model = new VhAppMeasDeviceEx;
        const int32_t h = model->GetHandle();
        model->FillDeviceMenu();
        // Conditions are asked of the attached device, so the model connects first.
        ASSERT_TRUE(model->Connect());
        VhUIRecorder ui;
        model->FillConditionMenu();
        std::vector<MeasMenuMessage> expected = {{7007, h, -1, ""}};
        for (MeasMenuMessage message : row.tail)
        {
            std::get<1>(message) = h;
            expected.push_back(message);
        }
        EXPECT_EQ(MeasMenuMessages(ui), expected);
        model->Release();
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(VhAppMeasDeviceTest, AttachingTellsTheWindow)
{
    Script("class|Meter\nanswer|Meter|SerialNumber|S-17\n");
    Manager()->SelectDevice(VhString("Meter"));
    auto* model = new VhAppMeasDeviceEx;
    const int32_t h = model->GetHandle();
    model->FillDeviceMenu();
    using Attach = std::tuple<int32_t, int32_t, int32_t>;

    struct MeasAttachRow
    {
        const char* name;
        int32_t value1;
        int32_t value2;
        std::vector<Attach> expected;
        bool attached;
    };
    // The rows run in order on one model, each starting from the state the last one left. As
    // value1, -2 connects, -3 connects silently and -1 detaches; a value2 of 1 drops the detach
    // notice. Connecting silently still sends a notice, 409, but no 8027 state message.
    const MeasAttachRow rows[] = {
        {"connect", -2, 0, {{8027, h, 1}, {1000, h, 34}}, true},
        {"detach with a notice", -1, 0, {{1000, h, 403}, {8027, h, 0}}, false},
        {"connect silently", -3, 0, {{1000, h, 409}}, true},
        {"detach without a notice", -1, 1, {{8027, h, 0}}, false},
    };
    for (const MeasAttachRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        Send(model, VhMDSelectDevice, row.value1, "", row.value2);
        EXPECT_EQ(MeasAttachMessages(ui), row.expected);
        EXPECT_EQ(model->GetAttachedDevice() != nullptr, row.attached);
        EXPECT_EQ(Live(), row.attached ? 1 : 0);
        if (row.attached)
        {
            const auto logs = ui.WithCommand(VhAddLog);
            ASSERT_FALSE(logs.empty());
            // The log line has target 0, whereas the serial number goes to the model's own handle.
            EXPECT_EQ(logs.back().target, 0);
            EXPECT_EQ(logs.back().text, "Measuring device: Meter\n");
            const auto serials = ui.WithCommand(MCDeviceSerial);
            ASSERT_FALSE(serials.empty());
            EXPECT_EQ(serials.back().target, h);
            EXPECT_EQ(serials.back().text, "S-17");
        }
    }

    // A device that does not open: the "none found" notice goes to every window.
    // Selecting opens the device once before attaching opens it.
    Script("fail|Meter|Open|16|unplugged\nfail|Meter|Open|16|unplugged\n");
    {
        VhUIRecorder ui;
        // Nothing is attached at this point, yet the detach notice and state are sent before the
        // failure notice. The attempt uses up both scripted failures, so the next connection
        // succeeds.
        EXPECT_FALSE(model->Connect());
        EXPECT_EQ(MeasAttachMessages(ui),
                  (std::vector<Attach>{{1000, h, 403}, {8027, h, 0}, {1000, 0, 8}}));
    }

    // Going away detaches the device with a notice.
    ASSERT_TRUE(model->ConnectSilently());
    EXPECT_EQ(Live(), 1);
    VhUIRecorder ui;
    model->Release();
    EXPECT_EQ(Live(), 0);
    // Only the notice is sent here; the 8027 state message of an ordinary detach does not follow.
    EXPECT_EQ(MeasAttachMessages(ui), (std::vector<Attach>{{1000, h, 403}}));
}
