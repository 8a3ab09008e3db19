/*
 * Drives the colour window and its calculator the way a user interface would: messages are
 * broadcast to a window's handle, and the answers are read from a recorder, from the window's
 * getters, from saved files and from the clipboard. The fixture creates the windows, keeps their
 * handles and clears up after each test. Clipboard, picked colour, registered names and rendering
 * settings live outside the windows, so tests reset or remove what would otherwise carry over.
 * Small generated charts give patches with predictable numbers, while profile conversion and
 * colour temperature are compared with LittleCMS as an independent calculation.
 */
#include "VhAppColorWindow.h"

#include "VhAppColorCalcWindow.h"
#include "VhAppSpectrumWindow.h"
#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhModuleMgr.h"
#include "VhObjectMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhPixMapTiff.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class ColorWindowTestApplication : public VhApplication
{
};

// n Lab patches L = 10 + i, a = i, b = -i, with the row length keyword when given.
std::string ColorWindowLabChart(int n, int rowLength = 0)
{
    std::ostringstream text;
    text << "CGATS.17\n";
    // Zero leaves the keyword out, which makes the window choose a layout of its own.
    if (rowLength) text << "LGOROWLENGTH " << rowLength << "\n";
    // The field count has to match the five names here and the five values the loop writes for
    // each patch.
    text << "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A "
            "LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
         << n << "\nBEGIN_DATA\n";
    // Tests find patches again by lightness: zero-based patch 2 is written as "3 patch3 12 2 -2",
    // so L = 12 means index 2.
    for (int i = 0; i < n; ++i)
        text << i + 1 << " patch" << i + 1 << " " << 10 + i << " " << i << " " << -i << "\n";
    text << "END_DATA\n";
    return text.str();
}

class VhAppColorWindowTest : public ::testing::Test
{
protected:
    // Works in two passes over the handles: colour windows are closed first, then whatever still
    // answers to its handle is released. Each pass looks the handle up again, because closing may
    // already have ended an object and a stored pointer would not show that.
    void TearDown() override
    {
        // The list can also hold a calculator; the cast gives null for it and for a handle that no
        // longer leads to an object, so both are passed over.
        for (int32_t handle : handles)
            if (auto* window = dynamic_cast<VhAppColorWindow*>(VhCommObject::FromHandle(handle)))
                window->Close();
        for (int32_t handle : handles)
            if (VhCommObject* other = VhCommObject::FromHandle(handle)) other->Release();
        // Clipboard and picked colour are not part of a window. Left filled, they would reach the
        // next test, where inserting a patch looks at the clipboard and picking the same patch
        // again clears the colour.
        VhSystem::SetClipboardText(VhString(""));
        VhAppColorWindow::SetPickedColor(VhVector());
    }
    // The handle is recorded before the pointer is returned, so a test that stops at a failed
    // assertion still has its window cleaned up.
    VhAppColorWindow* NewWindow()
    {
        auto* window = new VhAppColorWindow();
        window->OpenWindow(0, 0, true, false);
        handles.push_back(window->GetHandle());
        return window;
    }
    // Clears the recorder before broadcasting, so Last and ui.messages.front() see only what this
    // one message caused. Note the argument order: the text comes before value2, as in
    // VhCommMessage.
    void Send(VhAppColorWindow* window, int32_t command, int32_t value1 = 0,
              const std::string& text = "", int32_t value2 = 0)
    {
        ui.messages.clear();
        VhCommObject::Broadcast(
            VhCommMessage(command, window->GetHandle(), value1, VhString(text.c_str()), value2));
    }
    // Searches from the newest message back and gives null when nothing matches. A value1 of -1
    // means any value, so a message that really carries -1 cannot be singled out. The pointer
    // leads into ui.messages and is good only until the next Send clears it.
    const VhUIRecorder::Message* Last(int32_t command, int32_t value1 = -1) const
    {
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command && (value1 == -1 || it->value1 == value1)) return &*it;
        return nullptr;
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path file = VhTestFolder() / name;
        VhWriteTestFile(file, text);
        return file;
    }
    // The lookup is given the class name, which is what the static_cast relies on; a null result
    // stays null.
    static VhAppColorWindow* Registered(const char* name)
    {
        return static_cast<VhAppColorWindow*>(
            VhObjectMgr::Instance()->FindAs(VhString(name), "VhAppColorWindow"));
    }

    ColorWindowTestApplication application;
    VhUIRecorder ui;
    // Handles are kept instead of pointers because a handle can be checked for a living object at
    // any time.
    std::vector<int32_t> handles;
};
} // namespace

// A chart file opens into the pane and registers the window by the file's name; windows of the
// same name and a duplicate count up.
TEST_F(VhAppColorWindowTest, OpensChartsAndNamesItsWindows)
{
    const fs::path file = Write("x.txt", ColorWindowLabChart(24));
    VhAppColorWindow* first = NewWindow();
    // NewWindow does not clear the recorder, so the first message is the one sent on opening. It
    // carries the new window's handle in value1, which is also how the duplicate is found further
    // down.
    EXPECT_EQ(ui.messages.front().command, 3010);
    EXPECT_EQ(ui.messages.front().value1, first->GetHandle());
    Send(first, VhOpen, 0, file.string());
    const VhUIRecorder::Message* data = Last(VhColorSetData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->target, first->GetHandle());
    // Two hexadecimal digits stand for one byte: 24 patches of 24 bytes make 576 bytes and 1152
    // characters.
    EXPECT_EQ(data->text.size(), 24u * 24u * 2u) << "24 bytes per patch, sent as hexadecimal text";
    EXPECT_EQ(data->value1, first->GetRowLength());
    EXPECT_NE(first->GetRowLength(), 0);
    EXPECT_EQ(first->GetKeywords().GetLong("LGOROWLENGTH", 0), first->GetRowLength())
        << "the layout the pane chose is kept with the keywords";
    EXPECT_EQ(first->GetColors().GetType(), VhColorTypeLab);
    EXPECT_EQ(Registered("x.txt"), first);

    // Both windows open the same path as the first, so only the number in brackets tells the
    // registered names apart, and counting starts at 2.
    VhAppColorWindow* second = NewWindow();
    Send(second, VhOpen, 0, file.string());
    VhAppColorWindow* third = NewWindow();
    Send(third, VhOpen, 0, file.string());
    EXPECT_EQ(Registered("x.txt (2)"), second);
    EXPECT_EQ(Registered("x.txt (3)"), third);
    EXPECT_EQ(Registered("x.txt"), first);

    // A message for another window does not open anything here.
    VhAppColorWindow* untitled = NewWindow();
    // A broadcast is not limited to one receiver; the handle in the message decides who acts. The
    // empty window must therefore still have no columns and its default name.
    VhCommObject::Broadcast(
        VhCommMessage(VhOpen, first->GetHandle(), 0, VhString(file.string().c_str()), 0));
    EXPECT_EQ(untitled->GetColors().GetCols(), 0);
    EXPECT_EQ(Registered("Untitled.txt"), untitled);
    Send(untitled, VhDuplicate);
    ASSERT_NE(Last(3010), nullptr);
    // The duplicate was not made by NewWindow, so its handle has to be added here for TearDown to
    // find it.
    handles.push_back(Last(3010)->value1);
    auto* copy = static_cast<VhAppColorWindow*>(VhCommObject::FromHandle(Last(3010)->value1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Registered("Untitled.txt (2)"), copy);

    // A row length in the chart is kept as it is.
    VhAppColorWindow* rows = NewWindow();
    // 24 patches in rows of 12; the value from the file must appear both in the window and in the
    // message to the pane.
    Send(rows, VhOpen, 0, Write("rows.txt", ColorWindowLabChart(24, 12)).string());
    EXPECT_EQ(rows->GetRowLength(), 12);
    EXPECT_EQ(Last(VhColorSetData)->value1, 12);
}

// Every edit goes into the history; undo and redo walk it, a new edit drops what was undone, and
// a redo at the newest state beeps.
TEST_F(VhAppColorWindowTest, UndoRedoAndBeep)
{
    VhAppColorWindow* window = NewWindow();
    Send(window, VhOpen, 0, Write("undo.txt", ColorWindowLabChart(4)).string());
    std::vector<std::string> beeps;
    // A beep arrives as a line of debug output, so the sink counts beeps by collecting the lines
    // that contain the word.
    const VhDebugLineSink previous = VhDebugSetLineSink(
        [&](int32_t, const char* line, int32_t length)
        {
            const std::string text(line, size_t(length));
            if (text.find("Beep") != std::string::npos) beeps.push_back(text);
            return true;
        });
    // One step of a running sequence. The undo and redo texts are the expected availability flags,
    // "1" or "0"; null skips that check. The beeps column is the total so far, not the number for
    // this step.
    struct ColorWindowUndoRow
    {
        const char* name;
        int32_t command;
        const char* edit;
        double lightness;
        const char* undo;
        const char* redo;
        size_t beeps;
    };
    // The rows depend on their order, as each starts from the state the one before left. Lightness
    // of the first patch runs 10 from the file, then 50, 10, 50, 50, 10, 70. Undo stays available
    // at the file's colour, so the history reaches further back than the opened chart.
    const std::vector<ColorWindowUndoRow> rows = {
        {"an edit", VhColorSelection, "Lab 50 1 2", 50, "1", "0", 0},
        {"undo brings the file's colour back", VhUndo, "", 10, "1", "1", 0},
        {"redo brings the edit back", VhRedo, "", 50, "1", "0", 0},
        {"redo at the newest state beeps", VhRedo, "", 50, nullptr, nullptr, 1},
        {"undo again", VhUndo, "", 10, "1", "1", 1},
        {"a new edit drops the redo entry", VhColorSelection, "Lab 70 0 0", 70, "1", "0", 1},
    };
    for (const ColorWindowUndoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // For a selection message, value2 = 3 replaces the patch in value1 by the colour in the
        // text; undo and redo take no arguments.
        Send(window, row.command, 0, row.edit, row.command == VhColorSelection ? 3 : 0);
        EXPECT_DOUBLE_EQ(window->GetColors().Get(0, 0), row.lightness);
        if (row.undo)
        {
            // The availability message names the command it speaks of in value1, so undo and redo
            // are looked up separately.
            ASSERT_NE(Last(VhSupportsCommand, VhUndo), nullptr);
            EXPECT_EQ(Last(VhSupportsCommand, VhUndo)->text, row.undo);
            EXPECT_EQ(Last(VhSupportsCommand, VhRedo)->text, row.redo);
        }
        EXPECT_EQ(beeps.size(), row.beeps);
    }
    VhDebugSetLineSink(previous);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], "Beep: 250 Hz, 250 ms\n");
}

// The set goes to the clipboard as chart text and comes back unchanged in another window; pasted
// into a filled window it is appended.
TEST_F(VhAppColorWindowTest, CopyThenPasteRoundTrips)
{
    VhAppColorWindow* source = NewWindow();
    Send(source, VhOpen, 0, Write("copy.txt", ColorWindowLabChart(6)).string());
    Send(source, VhCopyMsg);
    ASSERT_TRUE(VhSystem::HasClipboardText());
    VhAppColorWindow* target = NewWindow();
    // The target is empty, so the pasted set becomes its whole content; no file name comes with it
    // and the window stays untitled.
    Send(target, VhPaste);
    const VhMatrix copied = source->GetColors();
    const VhMatrix pasted = target->GetColors();
    ASSERT_EQ(pasted.GetCols(), copied.GetCols());
    ASSERT_EQ(pasted.GetType(), copied.GetType());
    // The values have been through text, so they are compared with a small tolerance and not for
    // equality.
    for (int32_t c = 0; c < copied.GetCols(); ++c)
        for (int32_t r = 0; r < copied.GetRows(); ++r)
            EXPECT_NEAR(pasted.Get(r, c), copied.Get(r, c), 1e-4);
    EXPECT_EQ(Registered("Untitled.txt"), target);

    // The clipboard still holds the six patches, and appending them to the six already there gives
    // 12.
    Send(target, VhPaste);
    EXPECT_EQ(target->GetColors().GetCols(), 12);
    Send(target, VhColorSetText, 1);
    ASSERT_NE(Last(VhColorSetText), nullptr);
    EXPECT_TRUE(VhTestContains(Last(VhColorSetText)->text, "NUMBER_OF_SETS"));

    // Device values do not join a Lab set.
    VhMatrix cmyk(4, 1, VhColorTypeCMYK);
    // The type is checked before anything is joined: the call fails and the count stays at 12.
    EXPECT_EQ(VhErrorCodeOf([&] { target->AppendColors(cmyk); }), VhColorErr);
    EXPECT_EQ(target->GetColors().GetCols(), 12);

    // Cut empties the window and keeps the set on the clipboard.
    Send(source, VhCut);
    EXPECT_EQ(source->GetColors().GetCols(), 0);
    VhAppColorWindow* third = NewWindow();
    Send(third, VhPaste);
    EXPECT_EQ(third->GetColors().GetCols(), 6);
}

// The patch commands of the selection message.
TEST_F(VhAppColorWindowTest, PatchCommands)
{
    // In the selection message value1 is the zero-based patch and value2 the operation. Those used
    // here are 1 pick, 2 report the colour, 3 set from text, 4 delete, 5 insert, 6 cut, 7 copy, 8
    // paste and 9 spectrum; 0 selects.
    VhAppColorWindow* window = NewWindow();
    Send(window, VhColorSelection, 0, "", 5);
    ASSERT_EQ(window->GetColors().GetCols(), 1) << "an empty window gets one white RGB patch";
    EXPECT_EQ(window->GetColors().GetType(), VhColorTypeRGB);
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_DOUBLE_EQ(window->GetColors().Get(r, 0), 255);

    // Opening replaces the white patch and does not append to it: the next insert brings the count
    // to 4, which is three chart patches and one duplicate.
    Send(window, VhOpen, 0, Write("patches.txt", ColorWindowLabChart(3)).string());
    // Index 1 is the patch with L = 10 + 1 = 11, which the reply's text has to contain.
    Send(window, VhColorSelection, 1, "", 2);
    ASSERT_NE(Last(VhColorSelection), nullptr);
    EXPECT_EQ(Last(VhColorSelection)->value2, 3);
    EXPECT_TRUE(VhTestContains(Last(VhColorSelection)->text, "11")) << Last(VhColorSelection)->text;

    // The same patch picked twice leaves no picked colour.
    Send(window, VhColorSelection, 2, "", 1);
    // Three components mean a Lab colour is held, size 0 means none. The colour is read through a
    // static call, so it belongs to no single window.
    EXPECT_EQ(VhAppColorWindow::GetPickedColor().GetSize(), 3);
    EXPECT_EQ(window->GetSelection(), 2);
    Send(window, VhColorSelection, 2, "", 1);
    EXPECT_EQ(VhAppColorWindow::GetPickedColor().GetSize(), 0);

    // A clipboard colour of another type leaves the duplicate as it is; one of the set's type
    // goes into the new patch.
    VhSystem::SetClipboardText(VhString("CMYK 10 20 30 40"));
    // Patch 0 is duplicated, which turns the lightness values 10, 11, 12 into 10, 10, 11, 12. Had
    // the CMYK colour been used, the first two would not both read 10.
    Send(window, VhColorSelection, 0, "", 5);
    ASSERT_EQ(window->GetColors().GetCols(), 4);
    EXPECT_DOUBLE_EQ(window->GetColors().Get(0, 0), 10);
    EXPECT_DOUBLE_EQ(window->GetColors().Get(0, 1), 10);
    // Copying index 3 (L = 12) and pasting at index 0 overwrites in place: 12, 10, 11, 12, still
    // four patches.
    Send(window, VhColorSelection, 3, "", 7);
    Send(window, VhColorSelection, 0, "", 8);
    EXPECT_DOUBLE_EQ(window->GetColors().Get(0, 0), 12) << "patch 4 pasted onto patch 1";
    // The clipboard still holds L = 12, so the set becomes 12, 10, 11, 12, 12.
    Send(window, VhColorSelection, 99, "", 8);
    EXPECT_EQ(window->GetColors().GetCols(), 5) << "a paste outside the set appends";
    // Cut removes index 0 and puts its colour on the clipboard. Finding "12" at position 0 means
    // the text starts with that lightness.
    Send(window, VhColorSelection, 0, "", 6);
    EXPECT_EQ(window->GetColors().GetCols(), 4);
    EXPECT_EQ(VhTestStr(VhSystem::GetClipboardText()).find("12"), 0u);

    // Unreadable text and the spectrum of a patch that is not there.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(window, VhColorSelection, 0, "CMYK 1 2 3 4", 3); }),
              VhWrongDataType);
    EXPECT_EQ(window->GetColors().GetCols(), 4);
    // Four patches have the indices 0 to 3, so 4 is the first one outside. The error travels back
    // through the broadcast to the caller.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(window, VhColorSelection, 4, "", 9); }), VhIndexError);
    // The spectrum window opened on the way closes when its window is closed.
    ASSERT_NE(window->GetSpectrumWindow(), nullptr);
    // The message goes to the spectrum window's own handle, and the colour window has to drop its
    // pointer in response.
    VhCommObject::Broadcast(
        VhCommMessage(VhCloseWindow, window->GetSpectrumWindow()->GetHandle(), 0, VhString(""), 0));
    EXPECT_EQ(window->GetSpectrumWindow(), nullptr);

    // A read-only window saves nothing.
    auto* readOnly = new VhAppColorWindow();
    handles.push_back(readOnly->GetHandle());
    // Opened directly because NewWindow passes false as the last argument, which is the one that
    // makes this window read-only.
    readOnly->OpenWindow(0, window->GetHandle(), false, true);
    readOnly->SetColors(window->GetColors(), &window->GetKeywords());
    const fs::path refused = VhTestFolder() / "refused.txt";
    Send(readOnly, VhSaveAs, 0, refused.string());
    Send(readOnly, VhSaveCopyAs, 0, refused.string());
    EXPECT_FALSE(fs::exists(refused));
    // The default of 0 lets the comparison hold for a set without a row length too.
    EXPECT_EQ(readOnly->GetRowLength(), readOnly->GetKeywords().GetLong("LGOROWLENGTH", 0));
}

// CMYK through a colprof profile into Lab agrees with LittleCMS's absolute colorimetric transform
// of the same profile (measured mean 0.07, max 0.45: four-input tables are interpolated in another
// order); a saved chart holds the CMYK values and their Lab results until the
// patches no longer pair up.
TEST_F(VhAppColorWindowTest, ConvertsThroughAProfileAndSavesBothBlocks)
{
    const fs::path profileFile = VH_MEDIUM_PROFILE;
    VhColorChart tr003(VhFileSpec(VhString("/usr/share/color/icc/TR003.ti3")));
    const VhMatrix cmyk = tr003.GetData(VhColorTypeCMYK);
    // A large set is required before going on, as the mean below divides by this count.
    ASSERT_GT(cmyk.GetCols(), 1000);
    VhAppColorWindow* window = NewWindow();
    window->SetColors(cmyk, &tr003.GetKeywords());
    // Removing the setting makes the conversion fall back on its default. Reading 3 afterwards
    // shows which intent was used and that it was stored; the -1 would show up if nothing had
    // been. ICC intent 3 is absolute colorimetric, the one LittleCMS is given below.
    VhGlobalDataGet()->Remove("ColorWindowDCSToPCSRendering");
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhFileSpec(VhString(profileFile.c_str())), VhICCReadAll);
    window->ConvertWithProfile(*profile);
    EXPECT_EQ(VhGlobalDataGetLong("ColorWindowDCSToPCSRendering", -1, false), 3);
    const VhMatrix lab = window->GetColors();
    ASSERT_EQ(lab.GetType(), VhColorTypeLab);
    ASSERT_EQ(lab.GetCols(), cmyk.GetCols());

    cmsHPROFILE oracleProfile = cmsOpenProfileFromFile(profileFile.c_str(), "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The CMYK double format takes ink in percent, so chart values go in unscaled, and Lab comes
    // out in plain units. Switching optimisation off keeps LittleCMS from replacing the profile's
    // steps by a resampled table, which would add an error of its own.
    cmsHTRANSFORM oracle =
        cmsCreateTransform(oracleProfile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                           INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(oracle, nullptr);
    double sum = 0, worst = 0;
    for (int32_t c = 0; c < cmyk.GetCols(); ++c)
    {
        const double in[4] = {cmyk.Get(0, c), cmyk.Get(1, c), cmyk.Get(2, c), cmyk.Get(3, c)};
        cmsCIELab out;
        cmsDoTransform(oracle, in, &out, 1);
        // The plain distance in Lab: differences of 0.2, 0.1 and 0.2 give the root of 0.09, which
        // is 0.3.
        const double d =
            std::sqrt(std::pow(out.L - lab.Get(0, c), 2) + std::pow(out.a - lab.Get(1, c), 2) +
                      std::pow(out.b - lab.Get(2, c), 2));
        sum += d;
        worst = std::max(worst, d);
    }
    cmsDeleteTransform(oracle);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(oracleProfile);
    EXPECT_LE(sum / cmyk.GetCols(), 0.3);
    EXPECT_LE(worst, 1.0);

    const fs::path saved = VhTestFolder() / "converted.txt";
    Send(window, VhSaveAs, 0, saved.string());
    // Reads the file back from disk, so the check covers what was written and not what the window
    // holds.
    VhColorChart both(VhFileSpec(VhString(saved.c_str())));
    EXPECT_EQ(both.GetData(VhColorTypeCMYK).GetCols(), cmyk.GetCols());
    EXPECT_EQ(both.GetData(VhColorTypeLab).GetCols(), cmyk.GetCols());
    EXPECT_EQ(Registered("converted.txt"), window);

    // Deleting one Lab patch leaves the CMYK values one longer. The following save goes to the
    // file chosen by the last save-as and must leave the CMYK block out, since its rows would
    // stand beside the wrong Lab values.
    Send(window, VhColorSelection, 0, "", 4);
    Send(window, VhSave);
    VhColorChart labOnly(VhFileSpec(VhString(saved.c_str())));
    EXPECT_EQ(labOnly.GetData(VhColorTypeCMYK).GetCols(), 0);
    EXPECT_EQ(labOnly.GetData(VhColorTypeLab).GetCols(), cmyk.GetCols() - 1);

    // An RGB profile does not take CMYK values.
    VhAppColorWindow* wrong = NewWindow();
    wrong->SetColors(cmyk, nullptr);
    VhObjectPtr<VhICCProfile> srgb(new VhICCProfile, true);
    srgb->ReadFile(VhFileSpec(VhString("/usr/share/color/icc/sRGB.icc")), VhICCReadAll);
    EXPECT_EQ(VhErrorCodeOf([&] { wrong->ConvertWithProfile(*srgb); }), VhWrongDataType);
    // The failed conversion must leave the set as it was.
    EXPECT_EQ(wrong->GetColors().GetType(), VhColorTypeCMYK);
}

// A chart opened with its device block keeps it: saved again, both blocks are there; an insert
// drops the pairing.
TEST_F(VhAppColorWindowTest, OpenThenSaveKeepsTheDeviceBlock)
{
    VhAppColorWindow* window = NewWindow();
    Send(window, VhOpen, 0, "/usr/share/color/icc/TR003.ti3");
    // The chart holds CMYK values as well, yet the window shows the Lab block; the CMYK block is
    // only carried along for saving.
    ASSERT_EQ(window->GetColors().GetType(), VhColorTypeLab);
    const int32_t count = window->GetColors().GetCols();
    const fs::path saved = VhTestFolder() / "tr003.txt";
    Send(window, VhSaveAs, 0, saved.string());
    VhColorChart both(VhFileSpec(VhString(saved.c_str())));
    EXPECT_EQ(both.GetData(VhColorTypeCMYK).GetCols(), count);
    // Insert followed by delete brings the count back to where it started. Equal counts alone must
    // therefore not be enough for the CMYK block to be written again.
    Send(window, VhColorSelection, 0, "", 5);
    Send(window, VhColorSelection, 0, "", 4);
    Send(window, VhSave);
    VhColorChart labOnly(VhFileSpec(VhString(saved.c_str())));
    EXPECT_EQ(labOnly.GetData(VhColorTypeCMYK).GetCols(), 0);
    EXPECT_EQ(labOnly.GetData(VhColorTypeLab).GetCols(), count);
}

// The calculator opened from a colour window shows the selected patch.
TEST_F(VhAppColorWindowTest, AttachedCalculatorShowsTheSelectedPatch)
{
    VhAppColorWindow* window = NewWindow();
    Send(window, VhOpen, 0, Write("calc.txt", ColorWindowLabChart(3)).string());
    Send(window, VhColorAttach, 1);
    VhAppColorCalcWindow* calculator = window->GetCalculatorWindow();
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(ui.WithCommand(6000).size(), 1u);
    // Operation 0 only selects. Patch 2 has L = 10 + 2 = 12, and the calculator has to follow
    // without being addressed itself.
    Send(window, VhColorSelection, 2, "", 0);
    EXPECT_EQ(calculator->GetColor().GetType(), VhColorTypeLab);
    EXPECT_DOUBLE_EQ(calculator->GetColor().GetValue(0), 12);
    EXPECT_EQ(ui.WithCommand(VhColorCalculatorStr).size(), 11u);
    // Taken before closing, because the calculator may not be reachable through the window or its
    // pointer afterwards.
    const int32_t calculatorHandle = calculator->GetHandle();
    Send(window, VhCloseWindow);
    // The first message after the close must go to the calculator, so the attached window is told
    // to close before anything else is sent.
    EXPECT_EQ(ui.messages.front().command, VhCloseWindow);
    EXPECT_EQ(ui.messages.front().target, calculatorHandle);
    // The calculator's handle is not in the fixture's list, so TearDown would not release it.
    if (VhCommObject* left = VhCommObject::FromHandle(calculatorHandle)) left->Release();
}

namespace
{
std::vector<VhUIRecorder::Message> ColorCalcOutputs(const VhUIRecorder& ui)
{
    return ui.WithCommand(VhColorCalculatorStr);
}

// Gives the first text sent for the type, or "-" when that field was not sent at all. Since the
// oldest match wins, the recorder has to be cleared before each step whose result is read.
std::string ColorCalcOutput(const VhUIRecorder& ui, VhColorType type)
{
    for (const VhUIRecorder::Message& message : ColorCalcOutputs(ui))
        if (message.value1 == int32_t(type)) return message.text;
    return "-";
}
} // namespace

// Open lists the white bases and shows the D50 white; the white base moves the CIE values that
// are relative to it; the colour temperature agrees with LittleCMS.
TEST_F(VhAppColorWindowTest, CalculatorWhiteBasesAndTemperature)
{
    auto* calculator = new VhAppColorCalcWindow();
    handles.push_back(calculator->GetHandle());
    ui.messages.clear();
    calculator->Open();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].command, 6000);
    EXPECT_EQ(ui.messages[0].target, 0);
    EXPECT_EQ(ui.messages[0].value1, calculator->GetHandle());
    // The plain name comes first and the list entries follow it, so positions are shifted by one:
    // bases[2], the D65 entry, carries index 1.
    const std::vector<VhUIRecorder::Message> bases = ui.WithCommand(VhColorCalculatorWhiteBase);
    ASSERT_EQ(bases.size(), 5u);
    EXPECT_EQ(bases[0].text, "D50");
    EXPECT_EQ(bases[0].value1, 0);
    EXPECT_TRUE(VhTestContains(bases[1].text, "D50"));
    EXPECT_TRUE(VhTestContains(bases[2].text, " D65"));
    EXPECT_EQ(bases[2].value1, 1);
    EXPECT_TRUE(VhTestContains(bases[4].text, " Uniform"));
    EXPECT_EQ(ColorCalcOutputs(ui).size(), 11u);
    EXPECT_TRUE(VhTestContains(ColorCalcOutput(ui, VhColorTypeXYZ), "96.4"));

    const std::string d65 = bases[2].text;
    // These four are calculated relative to the white base and must change with it. XYZ is not, so
    // its text has to stay the same.
    const std::vector<VhColorType> relative = {VhColorTypeLab, VhColorTypeLCh, VhColorTypeLuv,
                                               VhColorTypeLChu};
    std::vector<std::string> before;
    for (VhColorType type : relative)
        before.push_back(ColorCalcOutput(ui, type));
    const std::string xyzBefore = ColorCalcOutput(ui, VhColorTypeXYZ);
    ui.messages.clear();
    // Choosing a base sends back both the index and the exact text the calculator listed.
    VhCommObject::Broadcast(VhCommMessage(VhColorCalculatorWhiteBase, calculator->GetHandle(), 1,
                                          VhString(d65.c_str()), 0));
    for (size_t i = 0; i < relative.size(); ++i)
    {
        SCOPED_TRACE(VhTestStr(VhColorTypeName(relative[i])));
        EXPECT_NE(ColorCalcOutput(ui, relative[i]), before[i]);
    }
    EXPECT_EQ(ColorCalcOutput(ui, VhColorTypeXYZ), xyzBefore);

    // Typing into one field leaves that field alone.
    ui.messages.clear();
    VhCommObject::Broadcast(VhCommMessage(VhColorCalculatorStr, calculator->GetHandle(),
                                          int32_t(VhColorTypeLab), VhString("50 10 10"), 0));
    // Eleven fields less the one being typed into leaves ten; rewriting that one would disturb the
    // user's input.
    EXPECT_EQ(ColorCalcOutputs(ui).size(), 10u);
    EXPECT_EQ(ColorCalcOutput(ui, VhColorTypeLab), "-");

    struct ColorCalcTemperatureRow
    {
        const char* name;
        double x, y, z;
    };
    const std::vector<ColorCalcTemperatureRow> rows = {
        {"D50", 96.42, 100, 82.49},
        {"D65", 95.04, 100, 108.89},
        {"illuminant A", 109.85, 100, 35.58},
        {"a bluish white", 90, 100, 130},
    };
    for (const ColorCalcTemperatureRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        calculator->SetColor(VhVector(3, VhColorTypeXYZ, row.x, row.y, row.z));
        EXPECT_EQ(ColorCalcOutputs(ui).size(), 11u);
        // If the temperature field were not sent, the text would be "-", and std::stod throws on
        // it instead of giving a number.
        const double kelvin = std::stod(ColorCalcOutput(ui, VhColorTypeKelv));
        // The calculator works with Y = 100 and LittleCMS with Y = 1, so 96.42 becomes 0.9642.
        const cmsCIEXYZ xyz = {row.x / 100, row.y / 100, row.z / 100};
        cmsCIExyY xyY;
        cmsXYZ2xyY(&xyY, &xyz);
        double expected = 0;
        // LittleCMS returns false when it finds no temperature for a white point; expected means
        // something only after this check.
        ASSERT_TRUE(cmsTempFromWhitePoint(&expected, &xyY));
        EXPECT_NEAR(kelvin, expected, 0.1);
    }
}

// Lab colours go through the printer profile's PCS-to-device side (intent setting default 0).
TEST_F(VhAppColorWindowTest, LabThroughAnOutputProfileGivesInk)
{
    VhAppColorWindow* window = NewWindow();
    // Three neutral patches, one per column, ordered from light to dark so that the ink totals can
    // be compared in a row.
    VhMatrix lab(3, 3, VhColorTypeLab);
    lab.SetColumn(0, VhVector(3, VhColorTypeLab, 90, 0, 0));
    lab.SetColumn(1, VhVector(3, VhColorTypeLab, 50, 0, 0));
    lab.SetColumn(2, VhVector(3, VhColorTypeLab, 20, 0, 0));
    window->SetColors(lab, nullptr);
    VhGlobalDataGet()->Remove("ColorWindowPCSToDCSRendering");
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(VhFileSpec(VhString(VH_MEDIUM_PROFILE)), VhICCReadAll);
    window->ConvertWithProfile(*profile);
    EXPECT_EQ(VhGlobalDataGetLong("ColorWindowPCSToDCSRendering", -1, false), 0);
    const VhMatrix ink = window->GetColors();
    ASSERT_EQ(ink.GetType(), VhColorTypeCMYK);
    // Starts below any possible total, so the lightest patch passes even if it takes no ink.
    double previous = -1;
    for (int32_t c = 0; c < 3; ++c)
    {
        double total = 0;
        for (int32_t r = 0; r < 4; ++r)
            total += ink.Get(r, c);
        EXPECT_GT(total, previous) << "darker greys take more ink";
        previous = total;
    }
    // Undo brings the Lab set back.
    Send(window, VhUndo);
    EXPECT_EQ(window->GetColors().GetType(), VhColorTypeLab);
}

// An image opens as the colours sampled from it; the set saves as a patch image again.
TEST_F(VhAppColorWindowTest, OpensAndSavesImages)
{
    // Registers the TIFF format before VhPixMap is asked to create an object for a .tif name.
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const fs::path source = VhTestFolder() / "swatches.tif";
    {
        const VhFileSpec spec(VhString(source.c_str()));
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
        ASSERT_NE(image.Get(), nullptr);
        // One flat value of 200 fills the image, so the expected colour does not depend on where
        // the samples are taken.
        image->Create(40, 20, VhColorTypeRGB, VhPixMapFormat8, 0, 200);
        image->Write(spec, nullptr);
    }
    VhAppColorWindow* window = NewWindow();
    Send(window, VhOpen, 0, source.string());
    const VhMatrix colors = window->GetColors();
    ASSERT_GT(colors.GetCols(), 0);
    EXPECT_EQ(colors.GetType(), VhColorTypeRGB);
    EXPECT_NEAR(colors.Get(0, 0), 200, 0.5);
    EXPECT_GT(window->GetKeywords().GetLong("LGOROWLENGTH", 0), 0);
    EXPECT_EQ(Registered("swatches.tif"), window);

    const fs::path saved = VhTestFolder() / "patches.tif";
    Send(window, VhSaveAs, 0, saved.string());
    ASSERT_TRUE(fs::exists(saved));
    const VhFileSpec spec(VhString(saved.c_str()));
    VhObjectPtr<VhPixMap> written(VhPixMap::CreateForFile(spec), true);
    written->Read(spec, nullptr);
    // One factor is widened first so that the product is formed in 64 bits. The image needs at
    // least one pixel for each colour.
    EXPECT_GE(int64_t(written->GetWidth()) * written->GetHeight(), colors.GetCols());
    EXPECT_NEAR(written->GetPixel(0, 0).GetValue(0), 200, 0.5);
}

// An n-colour set shows each channel in the colour its channel description gives.
TEST_F(VhAppColorWindowTest, NColourChannelsShowTheirDescribedColours)
{
    VhMatrix inks(5, 1, VhColorTypeNCLR(5));
    // Row 4 is the fifth channel and the only one with ink, so the displayed colour comes from it
    // alone. The description below uses the same zero-based number.
    inks.GetRef(4, 0) = 100;
    VhAppColorWindow* plain = NewWindow();
    plain->SetColors(inks, nullptr);
    VhDataBase described;
    VhWriteChannelInfo(&described, 4, VhString("Orange"), VhVector(3, VhColorTypeLab, 65, 50, 70),
                       VhColorTypeNCLR(5), 0);
    VhAppColorWindow* orange = NewWindow();
    orange->SetColors(inks, &described);
    const std::string a = VhTestStr(plain->GetPane().GetData());
    const std::string b = VhTestStr(orange->GetPane().GetData());
    // The pane's data is read here as raw bytes, not as hexadecimal text: 12 bytes are three
    // four-byte floats, the display colour of the first patch.
    ASSERT_GE(a.size(), 12u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a.substr(0, 12), b.substr(0, 12)) << "the display colour follows the description";
    float red = 0, green = 0;
    // Copying the bytes avoids reading a float through a character pointer, which need not be
    // aligned for it.
    std::memcpy(&red, b.data(), 4);
    std::memcpy(&green, b.data() + 4, 4);
    EXPECT_GT(red, green) << "orange shows more red than green";
}
