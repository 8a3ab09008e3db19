/*
 * Checks the messages by which VhAppSpectrumWindow shows itself, passes on a color and closes.
 * Show goes to target 0 and carries the handle in value1; after that the handle itself is the
 * target. Patch name and curve travel as the text of a data base, which the test parses again
 * rather than comparing characters.
 */
#include "VhAppSpectrumWindow.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

TEST(VhAppSpectrumWindow, SendsPatchAndSpectrum)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t index;
        const char* patchName;
        int32_t sentIndex;
        const char* patchId;
        bool withSpectrum;
    };
    // An empty name is replaced by the index plus one, so 4 shows as "5". Types other than
    // reflectance send index -1 and an empty spectrum but still name the patch.
    const Row rows[] = {
        {"reflectance with a name", VhColorTypeRefl, 4, "A1", 4, "A1", true},
        {"reflectance without a name shows the number", VhColorTypeRefl, 4, "", 4, "5", true},
        {"Lab clears the spectrum", VhColorTypeLab, 4, "", -1, "5", false},
        {"CMYK clears the spectrum", VhColorTypeCMYK, 0, "P", -1, "P", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhAppSpectrumWindow* window = new VhAppSpectrumWindow();
        const int32_t handle = window->GetHandle();
        window->Show();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].command, 4690);
        EXPECT_EQ(ui.messages[0].target, 0);
        EXPECT_EQ(ui.messages[0].value1, handle);

        VhVector spectrum(3, row.type, 0.25, 0.5, 0.75);
        window->SetSpectrum(row.index, spectrum, row.patchName);
        ASSERT_EQ(ui.messages.size(), 2u);
        const VhUIRecorder::Message& sent = ui.messages[1];
        EXPECT_EQ(sent.command, VhSpectrumCurve);
        EXPECT_EQ(sent.target, handle);
        EXPECT_EQ(sent.value1, row.sentIndex);
        VhDataBase data;
        data.ReadFromText(sent.text.c_str());
        EXPECT_STREQ(data.GetString("PatchId", "?").CStr(), row.patchId);
        const VhString text = data.GetString("Spectrum", "?");
        if (row.withSpectrum)
        {
            // Size and type are set before Parse. The values used, 0.25 and 0.75, are exact in
            // binary, so the way through text need not change them.
            VhVector back(3, VhColorTypeRefl);
            back.Parse(text);
            EXPECT_DOUBLE_EQ(back.GetValue(0), 0.25);
            EXPECT_DOUBLE_EQ(back.GetValue(2), 0.75);
        }
        else
            EXPECT_TRUE(text.IsEmpty()) << text.CStr();
        window->Release();
    }
}

TEST(VhAppSpectrumWindow, CloseWindowFromTheUserInterfaceReleasesIt)
{
    VhUIRecorder ui;
    VhAppSpectrumWindow* window = new VhAppSpectrumWindow();
    const int32_t handle = window->GetHandle();
    // The broadcast ends the window, so the test neither calls Release nor touches the pointer
    // afterwards; the handle saved before is enough for the lookup.
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle, 0));
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, handle);
}
