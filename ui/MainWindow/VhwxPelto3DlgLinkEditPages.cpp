/*
 * Traffic runs two ways here between one model and the controls of its pages. A message arrives in
 * HandleLinkCreatorMessage, which writes its value to the controls or, when it tells what is
 * supported, passes it to EnableLinkCreatorCommand. A user's change arrives in
 * OnLinkCreatorCommand, which reads the controls and sends the result to the model whose handle is
 * kept for the link-creator group. Both ways share one table of check boxes and bits, so a flag
 * word has the same meaning when it is shown, when it enables boxes and when it is sent.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhLanguage.h"
#include "VhwxControlProxy.h"

#include <wx/filedlg.h>

#include <cstdint>
#include <cstdlib>

// Pages 4 and 5: a device link edited through a measured chart, its colour exceptions, and its
// save page. The link-creator model's messages set the controls; the controls' events become
// messages to it.

namespace
{
// An exception check box and its bit in the link creator's flags.
struct LinkEditException
{
    int id;
    int bit;
};

// The bits have gaps and the rows do not follow the ids, so a box must be looked up by its row's
// contents, not by position. A flag word of 17 has bits 0 and 4 set and stands for 10249 and
// 10253.
const LinkEditException kLinkEditExceptions[] = {
    {10249, 0}, {10250, 2}, {10253, 4}, {10255, 5},
    {10254, 6}, {10251, 8}, {10252, 9}, {10256, 12},
};

// The fields of the patch information that message 3012 fills, by its value1.
struct LinkEditInfoField
{
    int32_t which;
    int id;
};

const LinkEditInfoField kLinkEditInfoFields[] = {
    {0, 10237}, {1, 10244}, {2, 10245}, {5, 10246}, {7, 10247}, {8, 10248},
};

const int kLinkEditGrid = 10235;
const int kLinkEditFitBox = 10228;

// The shift works on an unsigned value, so bit 31 reads like the others; bit has to lie in 0 to
// 31.
bool LinkEditBitSet(uint32_t flags, int bit)
{
    return (flags >> bit) & 1u;
}
} // namespace

void VhwxPelto3Dlg::HandleLinkCreatorMessage(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    const int32_t value1 = message.GetValue1();
    const VhString& text = message.GetText();
    switch (message.GetCommand())
    {
    case VhSupportsCommand:
        EnableLinkCreatorCommand(message);
        break;
    case VhColorSetData:
        UpdateComparisonGrid(kLinkEditGrid, kLinkEditFitBox, 0, kGridColours, message);
        break;
    case VhColorSetCmpData:
        UpdateComparisonGrid(kLinkEditGrid, kLinkEditFitBox, 0, kGridReference, message);
        break;
    case VhColorCmpMarkColors:
        UpdateComparisonGrid(kLinkEditGrid, kLinkEditFitBox, 0, kGridMarks, message);
        break;
    case VhColorSetInfo:
    {
        // Remembers the field that was filled so that the layout runs around it. A value1 of 7
        // leaves 10247 here; a value1 without a row, such as 3, leaves 0 and the layout falls back
        // to 10244.
        int shown = 0;
        for (const LinkEditInfoField& field : kLinkEditInfoFields)
            if (field.which == value1)
            {
                control(field.id).SetLocalizedText(text, VhString());
                shown = field.id;
            }
        // The value fields share one sizer.
        control(shown ? shown : 10244).Layout(0);
        break;
    }
    case VhColorOpenCmpFile:
        control(10229).SetLocalizedText(text, VhString());
        break;
    case VhLinkCreatorProfileSize:
        SelectProfileSize(10299, value1);
        break;
    case VhLinkCreatorProfileFormat:
        SelectProfileFormat(10297, value1);
        break;
    case VhLinkCreatorException:
        // Every box in the table is set from its bit, so a clear bit also removes a tick.
        for (const LinkEditException& box : kLinkEditExceptions)
            control(box.id).SetBool(LinkEditBitSet(uint32_t(value1), box.bit));
        break;
    case VhLinkCreatorExceptionRange:
        // Changed without an event: the field's change would send the value straight back.
        control(10259).ChangeValue(value1);
        control(10260).ChangeValue(value1);
        break;
    case VhLinkCreatorProfileName:
        control(10295).ChangeLocalizedText(text, VhString());
        break;
    case VhLinkCreatorSrcProfile:
    case VhLinkCreatorDstProfile:
    {
        // Both lists share the branches below. A profile other than 0 is handed on with its text;
        // 0 with a text rewrites entry 0; 0 without a text writes "Unknown" into an empty list,
        // and otherwise passes on 0 as the profile.
        const int list = message.GetCommand() == VhLinkCreatorSrcProfile ? 10232 : 10234;
        if (value1 != 0)
            SetProfileItem(list, value1, text);
        else if (!text.IsEmpty())
            // The entry that chooses no profile says what is missing, as the model words it.
            control(list).SetItem(0, VhTranslateText(text, text));
        else if (control(list).GetCount() == 0)
            control(list).SetItem(0, VhTranslateText("Unknown", "Unknown"));
        else
            SetProfileItem(list, 0, text);
        // Counted after the branches, since they may have added the list's first entry.
        control(list).Enable(control(list).GetCount() >= 1);
        break;
    }
    default:
        break;
    }
}

void VhwxPelto3Dlg::EnableLinkCreatorCommand(const VhCommMessage& message)
{
    const auto control = [this](int id) { return VhwxControlProxy(this, id); };
    // The message's value1 names the command and its text carries the state: "0" disables and "1"
    // enables. For the exceptions the same text is read as a bit mask instead.
    const bool flag = message.GetText().ToLong() != 0;
    switch (message.GetValue1())
    {
    case VhLinkCreatorSave:
        control(kNextButton).Enable(flag);
        break;
    case VhLinkCreatorException:
    {
        // All 32 bits, whether the text writes them signed or not.
        const uint32_t mask = uint32_t(std::strtoll(message.GetText().CStr(), nullptr, 10));
        // A text of "-1" becomes 0xFFFFFFFF and enables all eight boxes, while "5" enables just
        // 10249 and 10250.
        for (const LinkEditException& box : kLinkEditExceptions)
            control(box.id).Enable(LinkEditBitSet(mask, box.bit));
        break;
    }
    case VhLinkCreatorExceptionRange:
        for (const int id : {10258, 10259, 10260})
            control(id).Enable(flag);
        break;
    case VhICCProfilerOption:
        if (message.GetValue2() == 3)
        {
            control(10302).Show(flag);
            Layout();
        }
        break;
    default:
        break;
    }
}

void VhwxPelto3Dlg::OnLinkCreatorCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A view option ends here, so its id is not compared with those below.
    if (OnViewOption(id)) return;
    const int32_t model = m_ModelHandles[kLinkCreatorGroup];
    const auto control = [this](int at) { return VhwxControlProxy(this, at); };
    for (const LinkEditException& changed : kLinkEditExceptions)
        if (changed.id == id)
        {
            // Unlike the device link's flags, these carry no bit for "some exception".
            uint32_t flags = 0;
            // The model gets the complete mask, not just the box that changed: with 10250 and
            // 10251 ticked, bits 2 and 8 give 260.
            for (const LinkEditException& box : kLinkEditExceptions)
                if (control(box.id).GetBool()) flags |= uint32_t(1) << box.bit;
            SendToApp(VhCommMessage(VhLinkCreatorException, model, int32_t(flags)));
            return;
        }

    switch (id)
    {
    case kNextButton:
        if (GetCurrentPage() == 4)
            ShowPage(5);
        else if (GetCurrentPage() == 5)
        {
            // The preview counts as offered when shown, the report only when also enabled.
            const int32_t flags =
                GetSaveFlags({10301, 0, false, 0}) | GetSaveFlags({0, 10300, true, 0});
            SaveProfile(VhLinkCreatorSave, model, 10295, flags);
        }
        break;
    case 10227:
    {
        wxFileDialog dialog(this, "Select a file", wxString(), wxString(), "*.*", wxFD_OPEN,
                            wxDefaultPosition, wxDefaultSize, "filedlg");
        // An empty path sends no message, so the comparison stays as it was.
        const VhString path = ChosenPath(dialog);
        if (!path.IsEmpty()) SendToApp(VhCommMessage(VhColorOpenCmpFile, model, 0, path));
        break;
    }
    case 10232:
        SendToApp(VhCommMessage(VhLinkCreatorSrcProfile, model, control(id).GetValue()));
        break;
    case 10234:
        SendToApp(VhCommMessage(VhLinkCreatorDstProfile, model, control(id).GetValue()));
        break;
    case 10259:
    case 10260:
        FollowPair(id, 10259, 10260, VhLinkCreatorExceptionRange, model);
        break;
    case 10295:
        SendControlText(id, VhLinkCreatorProfileName, model);
        break;
    case 10297:
        SendProfileFormat(id, VhLinkCreatorProfileFormat, model);
        break;
    case 10299:
        SendProfileSize(id, VhLinkCreatorProfileSize, model);
        break;
    case 10302:
        SendEmbedProfiles(id, model);
        break;
    default:
        break;
    }
}
