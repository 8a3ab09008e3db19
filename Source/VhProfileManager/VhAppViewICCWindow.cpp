/*
 * Turns the messages of a profile inspector window into edits of one open profile and sends the
 * results back as messages. A tag reaches the screen through OpenTag, which offers the view modes
 * of its type, and then OpenPanel, which reuses or creates the panel for a signature and mode. The
 * window names tags by their index, so edits that change the tags send the whole list again.
 * Copied tags lie in one clipboard outside the models, so a tag can be copied in one inspector and
 * pasted in another. Panels point to the profile and its tags, so they are released before it and
 * pruned when their tag goes.
 */
#include "VhAppViewICCWindow.h"

#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"

#include <algorithm>
#include <set>

namespace
{
// The command that asks the program for an inspector window bound to the model's handle.
constexpr int32_t kViewICCOpenWindow = 4980;

// Holds one reference to every copied tag until the library is unloaded.
class VhViewICCClipboard
{
public:
    VhViewICCClipboard() = default;
    // Copying is barred because a second object holding the same pointers would release each tag
    // twice.
    VhViewICCClipboard(const VhViewICCClipboard&) = delete;
    VhViewICCClipboard& operator=(const VhViewICCClipboard&) = delete;
    ~VhViewICCClipboard() { Clear(); }

    void Clear()
    {
        for (VhICCTag* tag : tags)
            tag->Release();
        tags.clear();
    }

    // Each entry is a clone with one reference, which Clear gives back. Pasting clones it again,
    // so one copy serves several pastes.
    std::vector<VhICCTag*> tags;
};

VhViewICCClipboard& ViewICCClipboard()
{
    // Built on the first call and destroyed with the other statics, which releases the tags still
    // held then.
    static VhViewICCClipboard clipboard;
    return clipboard;
}

struct VhViewICCMenuEntry
{
    // A non-zero command added to the menu also needs a case in HandleMessage, which silently
    // drops commands it does not know.
    int32_t command;
    const char* path;
};

// The inspector's menu; "View/Header" is the header row's command, which the window offers itself.
constexpr VhViewICCMenuEntry kViewICCMenu[] = {
    {VhSave, "File/Save\tCtrl-S"},
    {VhSaveCopyAs, "File/Save Copy..."},
    {VhCopyMsg, "Edit/Copy\tCtrl-C"},
    {VhCut, "Edit/Cut\tCtrl-X"},
    {VhPaste, "Edit/Paste\tCtrl-V"},
    {VhDelete, "Edit/Delete"},
    {0, "Edit/-"},
    {VhViewICCEditSignature, "Edit/Signature..."},
    {VhViewICCOpenHeader, "View/Header"},
};

// The commands a broadcast may carry to every inspector: the application-wide close.
bool IsViewICCBroadcastCommand(int32_t command)
{
    // Saving and editing commands must stay out of this test, because a broadcast would carry them
    // out in each open inspector at once.
    return command == VhCloseWindow;
}

// A text's first four characters as a signature, missing ones as blanks.
uint32_t ViewICCSignatureOfText(const VhString& text)
{
    uint32_t code = 0;
    const int32_t length = text.Length();
    // The first character lands in the highest byte: "7" becomes 0x37202020. The cast to unsigned
    // char matters for characters above 127, whose sign bits would otherwise overwrite the
    // characters shifted in before.
    for (int32_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? static_cast<unsigned char>(text.GetAt(i)) : ' ');
    return code;
}

VhString ViewICCTagLine(VhICCTag* tag)
{
    VhString signature;
    VhString type;
    signature.SetFourCC(tag->GetSignature());
    type.SetFourCC(tag->GetType());
    VhString info;
    // The point counts exist for LUT tags only. For other types, or when the cast gives null, the
    // last column stays empty but its tab is still sent, so a line has five columns either way.
    if (tag->GetType() == VhICCTypeLut8 || tag->GetType() == VhICCTypeLut16)
        if (auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")))
            info = VhString::Format("Input: %d, Output: %d, LUT: %d points", lut->GetInputEntries(),
                                    lut->GetOutputEntries(), lut->GetGridPoints());
    // The size is shown rounded up to a multiple of four: 13 bytes give 16 / 4 * 4 = 16, while 12
    // give 15 / 4 * 4 = 12. Adding in 64 bits keeps a very large size from overflowing.
    const int64_t size = (int64_t(tag->GetElementSize()) + 3) / 4 * 4;
    return VhString::Format("%s\t%s\t%d\t%d\t%s", signature.CStr(), type.CStr(), int32_t(size),
                            int32_t(tag->GetOffset()), info.CStr());
}
} // namespace

VhAppViewICCWindow::VhAppViewICCWindow(const VhString& windowName)
    : VhCommObject(0, true), m_WindowName(windowName)
{
    SetPartner(GetHandle());
}

VhAppViewICCWindow::~VhAppViewICCWindow()
{
    // The panels hold plain pointers to the profile and its tags, so their references go first and
    // the profile's last.
    for (VhAppViewICCPanel* panel : m_Panels)
        panel->Release();
    if (m_Profile) m_Profile->Release();
}

int32_t VhAppViewICCWindow::GetClipboardCount()
{
    return static_cast<int32_t>(ViewICCClipboard().tags.size());
}

bool VhAppViewICCWindow::Accepts(const VhCommMessage& message)
{
    if (message.GetTarget() == GetHandle()) return true;
    return message.GetTarget() == 0 && IsViewICCBroadcastCommand(message.GetCommand());
}

int32_t VhAppViewICCWindow::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhOpen:
        OpenProfile(message.GetText());
        break;
    case VhSave:
        SaveProfile(VhString());
        break;
    case VhSaveCopyAs:
        SaveProfile(message.GetText());
        break;
    case VhCut:
        CutTags();
        break;
    case VhCopyMsg:
        CopyTags();
        break;
    case VhPaste:
        PasteTags();
        break;
    case VhDelete:
        DeleteTags();
        break;
    case VhCloseWindow:
        VhCloseWindowModel(this);
        break;
    case VhViewICCOpenTag:
        OpenTag(message.GetValue1());
        break;
    case VhViewICCSetMode:
        SetMode(message.GetValue1());
        break;
    case VhViewICCEditSignature:
        EditSignature(message.GetValue1(), message.GetText());
        break;
    case VhViewICCOpenHeader:
        OpenPanel(0, VhViewICCModeHeader);
        break;
    case VhViewICCCommit:
        Commit();
        break;
    default:
        break;
    }
    return 0;
}

void VhAppViewICCWindow::SendToWindow(int32_t command, int32_t value1, const VhString& text)
{
    SendToUI(VhCommMessage(command, GetHandle(), value1, text, 0));
}

void VhAppViewICCWindow::OpenWindow()
{
    // The window does not exist yet, so this message has target 0 and carries the model's handle
    // as its value. The menu entries are addressed to that handle and must therefore follow.
    SendToUI(VhCommMessage(kViewICCOpenWindow, 0, GetHandle(), VhString(""), 0));
    for (const VhViewICCMenuEntry& entry : kViewICCMenu)
        SendToWindow(VhAddTool, entry.command, entry.path);
}

void VhAppViewICCWindow::OpenProfile(const VhString& path)
{
    // A file name in m_FileSpec is the mark of an open profile; it is set further down, after the
    // read has succeeded.
    if (!m_FileSpec.GetFileName().IsEmpty())
        VH_THROW_MSG(VhUndefProc, "The inspector holds a profile already");
    const VhFileSpec spec(path, 0);
    VhICCProfile* profile = new VhICCProfile();
    try
    {
        profile->ReadFile(spec, VhICCReadAll);
    }
    catch (...)
    {
        // Neither m_Profile nor m_FileSpec has been touched at this point, so after a failed read
        // the same inspector can try another file.
        profile->Release();
        throw;
    }
    m_Profile = profile;
    SendTagList();
    OpenPanel(0, VhViewICCModeHeader);
    m_FileSpec = spec;
    SendToWindow(VhWindowTitle, 0, spec.GetFileName());
    uint8_t id[16];
    VhComputeProfileFileDigests(spec, id, nullptr);
    VhString info("ProfileID: ");
    // Two digits per byte keep leading zeros, 0x0A printing as 0A, so the 16 bytes give 32 digits.
    for (uint8_t byte : id)
        info += VhString::Format("%02X", byte);
    SendToWindow(VhViewICCProfileInfo, 0, info);
    AnnounceFile(spec);
}

void VhAppViewICCWindow::AnnounceFile(const VhFileSpec& spec)
{
    if (VhApplication* application = VhGetApplication())
        application->HandleMessage(
            VhCommMessage(VhAddRecentFile, application->GetHandle(), 0, spec.GetPath(), 0));
}

void VhAppViewICCWindow::SaveProfile(const VhString& path)
{
    // Works on a copy of the file spec, so saving under another path leaves m_FileSpec, and with
    // it the target of the next plain save, as it was.
    VhFileSpec spec(m_FileSpec);
    if (!path.IsEmpty()) spec.SetPath(path);
    if (spec.GetFileName().IsEmpty() || !m_Profile) return;
    m_Profile->WriteFile(spec, 0, false);
    AnnounceFile(spec);
}

void VhAppViewICCWindow::SendTagList()
{
    // The empty text marks the start of a new list. It goes out even without a profile or tags,
    // when no lines follow.
    SendToWindow(VhViewICCAddTag, 0, VhString(""));
    const int32_t count = m_Profile ? m_Profile->GetTagCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (VhICCTag* tag = m_Profile->GetTagAt(i))
            SendToWindow(VhViewICCAddTag, 0, ViewICCTagLine(tag));
}

void VhAppViewICCWindow::SendModes(uint32_t typeSignature)
{
    // Both lists run in parallel, and the chooser answers with a position in them, not with a
    // mode. For a LUT type position 3 means mode 4 (input curves), for a curve type mode 3.
    m_Modes = {VhViewICCModeText, VhViewICCModeHexEdit, VhViewICCModeHexView};
    m_ModeNames = {"Text", "Hex-Edit", "Hex-View"};
    if (typeSignature == VhICCTypeCurve)
    {
        m_Modes.push_back(VhViewICCModeCurve);
        m_ModeNames.push_back("Curve");
    }
    else if (typeSignature == VhICCTypeLut8 || typeSignature == VhICCTypeLut16)
    {
        m_Modes.insert(m_Modes.end(), {VhViewICCModeInputCurves, VhViewICCModeOutputCurves});
        m_ModeNames.insert(m_ModeNames.end(), {"Input Curves", "Output Curves"});
    }
    else if (typeSignature == VhICCTypeVideoCardGamma)
    {
        m_Modes.push_back(VhViewICCModeInputCurves);
        m_ModeNames.push_back("Input Curves");
    }
    SendToWindow(VhViewICCAddMode, 0, VhString(""));
    for (size_t i = 0; i < m_Modes.size(); ++i)
        SendToWindow(VhViewICCAddMode, m_Modes[i], m_ModeNames[i]);
}

void VhAppViewICCWindow::OpenTag(int32_t index)
{
    if (!m_Profile) return;
    VhICCTag* tag = m_Profile->GetTagAt(index);
    if (!tag) VH_THROW_MSG(VhArgErr, "The tag list has no tag at that place");
    // The signature is kept instead of the pointer or index, so SetMode can look the tag up afresh
    // and notice when it has gone.
    m_CurrentTag = tag->GetSignature();
    SendModes(tag->GetType());
    const auto remembered = m_ModeMemory.find(tag->GetType());
    const int32_t mode =
        remembered == m_ModeMemory.end() ? VhViewICCModeUnchosen : remembered->second;
    // A type without a remembered mode has the unchosen value, which matches no entry, so the
    // chooser is sent no selection and the tag opens as a text dump.
    for (size_t j = 0; j < m_Modes.size(); ++j)
        if (m_Modes[j] == mode) SendToWindow(VhViewICCSetMode, int32_t(j), VhString(""));
    OpenPanel(tag->GetSignature(), mode);
}

void VhAppViewICCWindow::SetMode(int32_t chooserIndex)
{
    if (!m_Profile || m_CurrentTag == 0) return;
    VhICCTag* tag = m_Profile->FindTag(m_CurrentTag, true);
    if (!tag) VH_THROW_MSG(VhArgErr, "The tag shown is no longer in the profile");
    // The index refers to the list the last SendModes built, which is why it is checked against
    // m_Modes before use.
    if (chooserIndex < 0 || chooserIndex >= int32_t(m_Modes.size())) VH_THROW(VhIndexError);
    // The choice is stored per tag type, not per tag: picking Hex-View on one curve tag makes the
    // next curve tag open in Hex-View too.
    m_ModeMemory[tag->GetType()] = m_Modes[chooserIndex];
    OpenPanel(tag->GetSignature(), m_Modes[chooserIndex]);
}

void VhAppViewICCWindow::OpenPanel(uint32_t tagSignature, int32_t mode)
{
    if (!m_Profile) return;
    VhICCTag* tag = tagSignature ? m_Profile->FindTag(tagSignature, true) : nullptr;
    // There is at most one panel per signature and mode. A match is only brought to the front,
    // without Refresh, and the header counts as signature 0.
    for (VhAppViewICCPanel* panel : m_Panels)
        if (panel->GetTagSignature() == tagSignature && panel->GetMode() == mode)
        {
            m_ActivePanel = panel;
            SendToWindow(VhViewICCActivate, panel->GetHandle(), VhString(""));
            return;
        }
    VhAppViewICCPanel* panel = nullptr;
    switch (mode)
    {
    case VhViewICCModeHexEdit:
        panel = new VhAppViewICCHexEditPanel(this, m_Profile, tag, mode);
        break;
    case VhViewICCModeHexView:
        panel = new VhAppViewICCHexViewPanel(this, m_Profile, tag, mode);
        break;
    case VhViewICCModeCurve:
        panel = new VhAppViewICCCurvePanel(this, m_Profile, tag, mode);
        break;
    case VhViewICCModeInputCurves:
    case VhViewICCModeOutputCurves:
        panel = new VhAppViewICCMFTCurvesPanel(this, m_Profile, tag, mode);
        break;
    case VhViewICCModeHeader:
        panel = new VhAppViewICCHeaderPanel(this, m_Profile);
        break;
    default:
        panel = new VhAppViewICCTextDumpPanel(this, m_Profile, tag, mode);
        break;
    }
    // The panel joins the list before Refresh runs, so if Refresh throws, the destructor still
    // releases it.
    m_Panels.push_back(panel);
    m_ActivePanel = panel;
    panel->Refresh();
}

void VhAppViewICCWindow::Commit()
{
    if (m_ActivePanel) m_ActivePanel->Commit();
    const uint32_t committed = m_ActivePanel ? m_ActivePanel->GetTagSignature() : 0;
    // Other panels on the committed tag would show its old contents, so they are reset; panels on
    // other tags are left alone. With no active panel nothing was committed and all of them are
    // reset.
    for (VhAppViewICCPanel* panel : m_Panels)
        if (panel != m_ActivePanel && (!m_ActivePanel || panel->GetTagSignature() == committed))
            panel->Reset();
    SendTagList();
}

void VhAppViewICCWindow::EditSignature(int32_t index, const VhString& text)
{
    if (!m_Profile || index >= m_Profile->GetTagCount()) return;
    VhICCTag* tag = m_Profile->GetTagAt(index);
    const uint32_t signature = ViewICCSignatureOfText(text);
    // Returning here for an unchanged signature also keeps the search below from reporting the tag
    // as a duplicate of itself.
    if (signature == tag->GetSignature()) return;
    for (int32_t i = 0; i < m_Profile->GetTagCount(); ++i)
        if (m_Profile->GetTagAt(i)->GetSignature() == signature)
            VH_THROW_MSG(VhArgErr, "Another tag of the profile has that signature");
    tag->SetSignature(signature);
    SendTagList();
}

std::vector<int32_t> VhAppViewICCWindow::QuerySelection()
{
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    std::vector<int32_t> indices;
    // The replies are counted right after this send, so the window has to answer into the
    // collector before the send returns.
    SendToWindow(VhViewICCQuerySelection, collector->GetHandle(), VhString(""));
    for (int32_t i = 0; i < collector->GetCount(); ++i)
        if (collector->GetMessage(i).GetCommand() == VhReply)
            indices.push_back(collector->GetMessage(i).GetValue1());
    return indices;
}

void VhAppViewICCWindow::CopyTags()
{
    if (!m_Profile) return;
    VhViewICCClipboard& clipboard = ViewICCClipboard();
    // The clipboard is emptied before the window is asked, so copying with nothing selected leaves
    // it empty.
    clipboard.Clear();
    for (int32_t index : QuerySelection())
        clipboard.tags.push_back(m_Profile->GetTagAt(index)->Clone());
}

void VhAppViewICCWindow::PasteTags()
{
    if (!m_Profile) return;
    // Every copy gets its signature before the profile changes, so a refusal changes nothing.
    std::set<uint32_t> taken;
    for (int32_t i = 0; i < m_Profile->GetTagCount(); ++i)
        taken.insert(m_Profile->GetTagAt(i)->GetSignature());
    std::vector<uint32_t> signatures;
    for (VhICCTag* entry : ViewICCClipboard().tags)
    {
        uint32_t signature = entry->GetSignature();
        // A taken signature is replaced by the first free number as text: if "wtpt" is taken, the
        // copy becomes "1" padded with blanks, then "2" on the next paste. Number 100 is never
        // tried as a signature; reaching it means 1 to 99 were all refused.
        for (int32_t number = 1; taken.count(signature) && number <= 100; ++number)
        {
            if (number == 100)
                VH_THROW_MSG(VhArgErr, "The signatures 1 to 99 are all taken; nothing is pasted");
            signature = ViewICCSignatureOfText(VhString::Format("%d", number));
        }
        // Recording the new signature also keeps two tags of the same paste from getting the same
        // one.
        taken.insert(signature);
        signatures.push_back(signature);
    }
    for (size_t i = 0; i < signatures.size(); ++i)
    {
        VhICCTag* copy = ViewICCClipboard().tags[i]->Clone();
        copy->SetSignature(signatures[i]);
        m_Profile->AddTag(copy, true);
    }
    SendTagList();
    ShowFirstTag();
}

void VhAppViewICCWindow::DeleteTags()
{
    if (!m_Profile) return;
    const std::vector<int32_t> indices = QuerySelection();
    // All indices are turned into signatures before the first removal, since a removal can shift
    // the tags behind it.
    std::vector<uint32_t> signatures;
    for (int32_t index : indices)
        signatures.push_back(m_Profile->GetTagAt(index)->GetSignature());
    for (auto it = signatures.rbegin(); it != signatures.rend(); ++it)
        m_Profile->RemoveTag(*it);
    PrunePanels();
}

void VhAppViewICCWindow::CutTags()
{
    if (!m_Profile) return;
    // Each of the two calls asks the window for its selection, so the selection must not change
    // between them.
    CopyTags();
    DeleteTags();
}

void VhAppViewICCWindow::PrunePanels()
{
    // Counting down lets an entry be erased without skipping its neighbour. The test comes before
    // the decrement, so the unsigned index ends cleanly at 0.
    for (size_t i = m_Panels.size(); i-- > 0;)
    {
        VhAppViewICCPanel* panel = m_Panels[i];
        const uint32_t signature = panel->GetTagSignature();
        if (signature == 0 || m_Profile->FindTag(signature, true)) continue;
        // The list and m_ActivePanel let go of the panel before its reference is released, so
        // neither is left pointing at a dead object.
        m_Panels.erase(m_Panels.begin() + std::ptrdiff_t(i));
        if (panel == m_ActivePanel) m_ActivePanel = nullptr;
        panel->Release();
    }
    SendTagList();
    ShowFirstTag();
}

void VhAppViewICCWindow::ShowFirstTag()
{
    if (m_Profile->GetTagCount() > 0)
        OpenTag(0);
    else
        OpenPanel(0, VhViewICCModeHeader);
}
