/*
 * Connects the engine's strings, paths, monitor list and language table with the wxWidgets
 * toolkit. Most functions stand alone and convert a value, adjust a window or tidy flags. File
 * dialogs form a chain: the description is parsed, the dialog is created in a starting folder, and
 * after OK its choice is read and the chosen folder remembered for the next dialog. File-level
 * variables hold that folder, the replaceable dialog readers and the flag that stops nested
 * yields.
 */
#include "VhwxUtils.h"

#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhMonitorList.h"
#include "VhRefArray.h"
#include "VhSystem.h"
#include "VhwxLongMessageDialog.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/fontenum.h>
#include <wx/gbsizer.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace
{
bool g_Yielding = false;
VhFileDialogReader g_FileDialogReader;
// The folder of the last file chosen in a file dialog, where the next one without a folder of
// its own opens.
VhString g_LastDialogFolder;
VhDirDialogReader g_DirDialogReader;

// Host-order UTF-16 units (from the engine's lenient decoder) to a toolkit string.
wxString FromUTF16Units(const VhString& units)
{
    // Length counts bytes, two for each unit.
    const int32_t count = units.Length() / 2;
    wxString result;
    result.reserve(size_t(count));
    const char* bytes = units.CStr();
    for (int32_t i = 0; i < count; ++i)
    {
        char16_t unit;
        // Copying the bytes avoids reading a char16_t through a char pointer that may not be
        // aligned for it.
        std::memcpy(&unit, bytes + 2 * i, sizeof unit);
        uint32_t code = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count)
        {
            char16_t low;
            std::memcpy(&low, bytes + 2 * (i + 1), sizeof low);
            if (low >= 0xDC00 && low < 0xE000)
            {
                // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, and the extra step of i keeps the low half from being read again as a
                // lone surrogate.
                code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
                ++i;
            }
        }
        // A lone surrogate is no character.
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
        result += wxUniChar(code);
    }
    return result;
}

VhFileDialogChoice ReadChoice(wxFileDialog& dialog)
{
    VhFileDialogChoice choice;
    // GetPath is meant for single-choice dialogs; one with wxFD_MULTIPLE has to be asked through
    // GetPaths.
    if (dialog.HasFlag(wxFD_MULTIPLE))
        dialog.GetPaths(choice.paths);
    else
        choice.paths.Add(dialog.GetPath());
    choice.filterIndex = dialog.GetFilterIndex();
    return choice;
}

// A handler lives as long as its window and is deleted after it.
void ForgetHandler(wxEvtHandler* handler)
{
    // OnDestroy calls this from inside the handler itself, so deletion is put off until the
    // toolkit has finished with the current event. Without an application object nothing could
    // carry out the delayed deletion.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(handler);
    else
        delete handler;
}
} // namespace

namespace
{
template <class T> T Clamp(T value, T bound1, T bound2)
{
    // Only a value outside both bounds is changed, so their order does not matter: 12 with bounds
    // 10 and 0 gives 10, while 5 stays 5. A NaN bound makes both tests false and also leaves the
    // value as it is.
    if (value < bound1 && value < bound2) return bound1 < bound2 ? bound1 : bound2;
    if (value > bound1 && value > bound2) return bound1 > bound2 ? bound1 : bound2;
    return value;
}
} // namespace

double VhClampDouble(double value, double bound1, double bound2)
{
    return Clamp(value, bound1, bound2);
}

int VhClampInt(int value, int bound1, int bound2)
{
    return Clamp(value, bound1, bound2);
}

wxString VhwxTranslate(const wxString& key, const wxString& defaultText)
{
    return VhToWxString(VhTranslateText(VhFromWxString(key), VhFromWxString(defaultText)));
}

wxString VhToWxString(const VhString& text)
{
    if (text.IsEmpty()) return wxString();
    const wxString result = wxString::FromUTF8(text.CStr(), size_t(text.Length()));
    // FromUTF8 returns an empty string for malformed input. Since the text is known not to be
    // empty here, an empty result together with counted errors selects the lenient decoder.
    if (!result.empty() || text.CountUTF8Errors() == 0) return result;
    return FromUTF16Units(text.UTF8ToUTF16());
}

VhString VhFromWxString(const wxString& text)
{
    if (text.empty()) return VhString();
    const wxScopedCharBuffer bytes = text.utf8_str();
    return VhString(bytes.data(), int32_t(bytes.length()));
}

VhString VhPathFromWxString(const wxString& path)
{
    VhFileSpec spec;
    spec.SetPath(VhFromWxString(path));
    return spec.GetPath();
}

void VhSafeYield()
{
    if (g_Yielding) return;
    // The destructor clears the flag even when an event handler throws; otherwise every later
    // yield would be refused.
    struct Guard
    {
        Guard() { g_Yielding = true; }
        ~Guard() { g_Yielding = false; }
    } guard;
    // Unlike wxYield, this variant tolerates a yield the toolkit has already begun elsewhere,
    // which g_Yielding does not know about.
    wxYieldIfNeeded();
}

bool VhIsYielding()
{
    return g_Yielding;
}

int VhShowMessageBoxAt(wxWindow* parent, const VhString& message, const VhString& caption,
                       long style, const wxPoint& position)
{
    const wxString text = VhToWxString(message);
    int monitor = VhDisplayOfWindow(parent);
    // Without a parent, or with its centre off all monitors, the first monitor is measured. If the
    // list has none, its rectangle is empty and the toolkit's client area is used instead. The
    // rectangle decides whether the text needs the long-message dialog.
    if (monitor < 0) monitor = 0;
    wxRect screen = VhMonitorGeometry(monitor);
    if (screen.IsEmpty()) screen = wxGetClientDisplayRect();
    if (VhwxLongMessageDialog::IsNeeded(text, screen))
    {
        VhwxLongMessageDialog dialog(parent, text, VhToWxString(caption), style, position, screen);
        return dialog.ShowModal();
    }
    wxMessageDialog dialog(parent, text, VhToWxString(caption), style, position);
    return dialog.ShowModal();
}

int VhDisplayOfWindow(const wxWindow* window)
{
    if (!window) return -1;
    const wxRect frame = window->GetScreenRect();
    // The centre decides, so a window straddling two monitors belongs to one of them: with left
    // -100 and width 800 it is at x = 300. Where monitors overlap, the lowest index wins.
    const wxPoint centre(frame.GetLeft() + frame.GetWidth() / 2,
                         frame.GetTop() + frame.GetHeight() / 2);
    const VhMonitorList& monitors = VhMonitorList::GetInstance();
    for (int32_t i = 0; i < monitors.GetCount(); ++i)
        if (VhMonitorGeometry(i).Contains(centre)) return i;
    return -1;
}

wxRect VhMonitorGeometry(int monitor)
{
    const VhMonitorList& monitors = VhMonitorList::GetInstance();
    if (monitor < 0 || monitor >= monitors.GetCount()) return wxRect();
    const VhRect r = monitors.GetRect(monitor);
    // The right and bottom edges lie just outside the monitor, so their differences are the sizes:
    // 1920 to 3840 is 1920 wide.
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

wxPoint VhCentredPosition(const wxRect& monitor, const wxSize& window)
{
    const int left = monitor.GetLeft();
    const int top = monitor.GetTop();
    // The edge is computed here because wxRect::GetRight returns the last column inside, one less.
    // On a monitor from 1920 to 3840, a window 800 wide gets x = (1920 + 3840 - 800) / 2 = 2480.
    const int right = left + monitor.GetWidth();
    const int bottom = top + monitor.GetHeight();
    return wxPoint((left + right - window.GetWidth()) / 2, (top + bottom - window.GetHeight()) / 2);
}

void VhCentreOnMonitor(wxWindow* window, int monitor)
{
    if (!window || monitor < 0 || monitor >= VhMonitorList::GetInstance().GetCount()) return;
    window->Move(VhCentredPosition(VhMonitorGeometry(monitor), window->GetSize()));
}

bool VhWindowRectFits(int x, int y, int width, int height, const std::vector<wxRect>& displays)
{
    if (width <= 0 || height <= 0 || displays.empty()) return false;
    const wxPoint corner(x, y);
    size_t index = 0;
    for (size_t i = 0; i < displays.size(); ++i)
    {
        if (displays[i].Contains(corner))
        {
            index = i;
            break;
        }
    }
    // If no display holds the corner, index is still 0 and this test fails for the first display
    // too. Only the corner is checked, so a window that fits may still reach past the display's
    // far edges.
    return displays[index].Contains(corner);
}

void VhApplyWindowRect(wxWindow* window, int x, int y, int width, int height)
{
    if (!window) return;
    std::vector<wxRect> displays;
    for (int i = 0; i < VhMonitorList::GetInstance().GetCount(); ++i)
        displays.push_back(VhMonitorGeometry(i));
    // A rectangle that does not fit is dropped as a whole, and the window keeps its present place
    // and size.
    if (VhWindowRectFits(x, y, width, height, displays))
        window->SetSize(x, y, width, height, wxSIZE_AUTO);
}

wxColour VhColourFromLanguage(const VhString& key, const VhString& defaultText)
{
    const VhString text = VhLanguage::GetInstance()->Translate(key, defaultText, false);
    // Both texts are tried for four numbers before either is tried for three. Opaque white is the
    // starting value, and a three-number colour stays opaque.
    int red = 255, green = 255, blue = 255, alpha = 255;
    // Each attempt scans into the same variables, so numbers a failed attempt read stay.
    if (std::sscanf(text.CStr(), "%d %d %d %d", &red, &green, &blue, &alpha) != 4 &&
        std::sscanf(defaultText.CStr(), "%d %d %d %d", &red, &green, &blue, &alpha) != 4)
    {
        alpha = 255;
        if (std::sscanf(text.CStr(), "%d %d %d", &red, &green, &blue) != 3 &&
            std::sscanf(defaultText.CStr(), "%d %d %d", &red, &green, &blue) != 3)
            alpha = 0;
    }
    // The casts keep the low eight bits, so 300 becomes 44.
    return wxColour(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                    static_cast<unsigned char>(blue), static_cast<unsigned char>(alpha));
}

wxFont VhDeriveFont(const wxFont& base, int scale, int size, int family, int style, int weight,
                    bool underlined, const wxString& face)
{
    // An invalid base is replaced by a plain 10-point font, so that the setters below have a
    // usable font to change.
    wxFont font = base.IsOk() ? base
                              : wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                       wxFONTWEIGHT_NORMAL, false, wxString());
    if (scale == 0) scale = 100;
    // Adding 50 before the division rounds to the nearest point: 150 percent of 9 is (1350 + 50) /
    // 100 = 14. A negative size enters neither branch and leaves the base's size alone.
    if (size > 0)
        font.SetPointSize((scale * size + 50) / 100);
    else if (size == 0 && scale != 100)
    {
        const int points = font.GetPointSize();
        if (points > 0) font.SetPointSize((scale * points + 50) / 100);
    }
    if (family != 0) font.SetFamily(static_cast<wxFontFamily>(family));
    if (style != 0) font.SetStyle(static_cast<wxFontStyle>(style));
    if (weight != 0) font.SetWeight(static_cast<wxFontWeight>(weight));
    // The toolkit invalidates a font given a face that is not installed.
    if (!face.empty() && wxFontEnumerator::IsValidFacename(face)) font.SetFaceName(face);
    // Underlining has no value for keeping the base's setting; false removes an underline the base
    // had.
    font.SetUnderlined(underlined);
    return font;
}

void VhSetWindowFont(wxWindow* window, int scale, int size, int family, int style, int weight,
                     bool underlined, const wxString& face)
{
    if (!window) return;
    // The base is the window's current font, so scaling accumulates over calls with size 0: 150
    // percent twice takes 10 points to 15 and then to 23.
    window->SetFont(
        VhDeriveFont(window->GetFont(), scale, size, family, style, weight, underlined, face));
}

void VhSetFixedFont(wxWindow* window, int size)
{
    // The teletype family keeps the text fixed-pitch where Courier New is not installed.
    VhSetWindowFont(window, 100, size, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                    wxFONTWEIGHT_NORMAL, false, "Courier New");
}

MakeStaticTextTransparentEvtHandler::MakeStaticTextTransparentEvtHandler(wxWindow* window)
    : m_Window(window)
{
    // Bound on the window itself, the handler is asked before the window's own event table.
    window->Bind(wxEVT_PAINT, &MakeStaticTextTransparentEvtHandler::OnPaint, this);
    // The destroy event is what ends the handler's life; nobody else holds a pointer to delete it
    // by.
    window->Bind(wxEVT_DESTROY, &MakeStaticTextTransparentEvtHandler::OnDestroy, this);
}

void MakeStaticTextTransparentEvtHandler::OnPaint(wxPaintEvent&)
{
    // The event is not skipped, so the control's own painting does not follow. The label is drawn
    // at the top-left corner whatever alignment the control has.
    wxPaintDC dc(m_Window);
    dc.SetFont(m_Window->GetFont());
    dc.DrawText(m_Window->GetLabel(), 0, 0);
}

void MakeStaticTextTransparentEvtHandler::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events travel up from child windows, so one sent for a child must not end this
    // handler while its own window lives on.
    if (event.GetEventObject() != m_Window) return;
    // Unbinding now keeps paint events away from a handler that is already due for deletion.
    m_Window->Unbind(wxEVT_PAINT, &MakeStaticTextTransparentEvtHandler::OnPaint, this);
    ForgetHandler(this);
}

DisableBackgroundEventEvtHandler::DisableBackgroundEventEvtHandler(wxWindow* window)
    : m_Window(window)
{
    window->Bind(wxEVT_ERASE_BACKGROUND, &DisableBackgroundEventEvtHandler::OnEraseBackground,
                 this);
    window->Bind(wxEVT_DESTROY, &DisableBackgroundEventEvtHandler::OnDestroy, this);
}

// Returning without Skip marks the event as handled, so the default erasing does not take place.
void DisableBackgroundEventEvtHandler::OnEraseBackground(wxEraseEvent&) {}

void DisableBackgroundEventEvtHandler::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_Window) return;
    m_Window->Unbind(wxEVT_ERASE_BACKGROUND, &DisableBackgroundEventEvtHandler::OnEraseBackground,
                     this);
    // This comes last because the handler may be deleted at once when there is no application
    // object.
    ForgetHandler(this);
}

void VhMakeStaticTextTransparent(wxWindow* window)
{
    // The pointer is not stored: the handler is bound to the window and has itself deleted in
    // OnDestroy.
    if (window) new MakeStaticTextTransparentEvtHandler(window);
}

void VhDisableBackgroundEvent(wxWindow* window)
{
    if (window) new DisableBackgroundEventEvtHandler(window);
}

void VhEnableSizerWindows(wxSizer* sizer, bool enable)
{
    if (!sizer) return;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        // Spacers are neither windows nor sizers and are passed over.
        if (item->IsWindow())
            item->GetWindow()->Enable(enable);
        else if (item->IsSizer())
            VhEnableSizerWindows(item->GetSizer(), enable);
    }
}

void VhInstallHelpAccelerator(wxWindow* window)
{
    if (!window) return;
    wxAcceleratorEntry entry(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    // This replaces the window's whole accelerator table, so shortcuts set earlier are lost. The
    // F1 entry arrives as a menu event, which VhwxTopLevelWindow turns into a help request.
    window->SetAcceleratorTable(wxAcceleratorTable(1, &entry));
}

int VhSizerFlags(const wxSizer* sizer, int flags)
{
    // Two alignments of one direction contradict each other wherever the item goes.
    if (flags & wxALIGN_RIGHT) flags &= ~wxALIGN_CENTRE_HORIZONTAL;
    if (flags & wxALIGN_BOTTOM) flags &= ~wxALIGN_CENTRE_VERTICAL;
    const int horizontal = wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL;
    const int vertical = wxALIGN_BOTTOM | wxALIGN_CENTRE_VERTICAL;
    // With wxSHAPED the item keeps its proportions and may not fill the space, so its alignment
    // still has a meaning.
    const bool expands = (flags & wxEXPAND) && !(flags & wxSHAPED);
    // wxGridBagSizer derives from wxGridSizer and has to be tested first, or the grid branch would
    // take it. A null sizer fails all the casts and is returned at the box test.
    if (dynamic_cast<const wxGridBagSizer*>(sizer)) return flags;
    if (dynamic_cast<const wxGridSizer*>(sizer))
    {
        // wxEXPAND fills the cell, as it did when it won over the alignment.
        if ((flags & wxEXPAND) && (flags & horizontal) && (flags & vertical))
            flags &= ~(horizontal | vertical);
        return flags;
    }
    const wxBoxSizer* box = dynamic_cast<const wxBoxSizer*>(sizer);
    if (!box) return flags;
    if (box->GetOrientation() == wxVERTICAL)
    {
        // Expansion is handled before the centre test below. With wxEXPAND and wxALIGN_CENTRE in a
        // vertical box, the horizontal half goes here and the vertical half, now alone, goes after
        // it.
        if (expands) flags &= ~horizontal;
        flags &= ~wxALIGN_BOTTOM;
        // wxALIGN_CENTRE is accepted as a whole.
        if (!(flags & wxALIGN_CENTRE_HORIZONTAL)) flags &= ~wxALIGN_CENTRE_VERTICAL;
    }
    else
    {
        // The same rules with the directions exchanged: in a horizontal box, wxEXPAND with
        // wxALIGN_BOTTOM becomes wxEXPAND, while wxALIGN_BOTTOM alone stays.
        if (expands) flags &= ~vertical;
        flags &= ~wxALIGN_RIGHT;
        if (!(flags & wxALIGN_CENTRE_VERTICAL)) flags &= ~wxALIGN_CENTRE_HORIZONTAL;
    }
    return flags;
}

VhFileDialogDescription VhParseFileDialogDescription(const VhString& description)
{
    VhRefArray<VhString> fields;
    description.Split(fields, '\t');
    VhString parts[4];
    // Missing fields stay empty and fields after the fourth are ignored.
    for (int32_t i = 0; i < 4 && i < fields.GetCount(); ++i)
        parts[i] = fields.GetAt(i);
    // These references edit parts in place, so the changes below reach the result.
    VhString& fileName = parts[1];
    const VhString& wildcard = parts[2];
    VhString& folder = parts[3];

    VhFileDialogDescription result;
    VhRefArray<VhString> filters;
    wildcard.Split(filters, '|');
    if (filters.GetCount() >= 3 && !fileName.IsEmpty())
    {
        const int32_t dot = fileName.ReverseFindChar('.');
        const VhString extension = dot < 0 ? VhString() : fileName.Mid(dot + 1);
        if (!extension.IsEmpty())
        {
            // Descriptions and patterns alternate, so patterns have odd positions and i / 2 is the
            // filter's number. For "Images|*.png|Text|*.txt" and "notes.txt", i = 3 matches,
            // giving filter 1 and the name "notes".
            for (int32_t i = 1; i < filters.GetCount(); i += 2)
            {
                // This is a substring search and the first hit ends the loop, so the order of the
                // filters matters. Without a hit the name keeps its extension.
                if (filters.GetAt(i).Find(extension) >= 0)
                {
                    result.filterIndex = i / 2;
                    fileName = fileName.Left(dot);
                    break;
                }
            }
        }
        if (!folder.IsEmpty())
        {
            const char last = folder[folder.Length() - 1];
            if (last != '/' && last != '\\') folder += '/';
        }
    }
    result.message = VhToWxString(parts[0]);
    result.fileName = VhToWxString(fileName);
    result.wildcard = VhToWxString(wildcard);
    result.folder = VhToWxString(folder);
    return result;
}

VhString VhFileDialogFolderOf(const VhString& lastFile)
{
    VhFileSpec file;
    file.SetPath(lastFile);
    // All four candidates are worked out before the first is tested. The first that is not empty
    // and exists wins; if none does, the result is empty.
    for (const VhString& folder :
         {lastFile.IsEmpty() ? VhString() : file.GetDirectory(), g_LastDialogFolder,
          VhSystem::GetSpecialFolder(VhFolderKindDocuments), VhFromWxString(wxGetHomeDir())})
    {
        VhFileSpec spec;
        spec.SetPath(folder);
        if (!folder.IsEmpty() && DirExists(spec)) return folder;
    }
    return VhString();
}

wxFileDialog* VhCreateFileDialog(wxWindow* parent, const VhString& description, long style)
{
    const VhFileDialogDescription parsed = VhParseFileDialogDescription(description);
    // Without a folder the toolkit opens the program's working folder, which means nothing to
    // the user.
    const wxString folder =
        parsed.folder.IsEmpty() ? VhToWxString(VhFileDialogFolderOf(VhString())) : parsed.folder;
    auto* dialog =
        new wxFileDialog(parent, parsed.message, folder, parsed.fileName, parsed.wildcard, style,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    // An index of -1 means no filter matched, and the dialog's initial filter stays selected.
    if (parsed.filterIndex >= 0) dialog->SetFilterIndex(parsed.filterIndex);
    return dialog;
}

wxFileDialog* VhCreateOpenSaveDialog(bool save, const VhString& description, wxWindow* parent)
{
    const long style =
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxSTAY_ON_TOP : wxFD_OPEN | wxSTAY_ON_TOP;
    return VhCreateFileDialog(parent, description, style);
}

VhFileDialogReader VhSetFileDialogReader(VhFileDialogReader reader)
{
    // The old reader is handed back so that a caller can put it in place again afterwards with a
    // second call.
    VhFileDialogReader previous = std::move(g_FileDialogReader);
    g_FileDialogReader = std::move(reader);
    return previous;
}

VhFileDialogChoice VhReadFileDialogChoice(wxFileDialog& dialog)
{
    VhFileDialogChoice choice =
        g_FileDialogReader ? g_FileDialogReader(dialog) : ReadChoice(dialog);
    // Remembering the folder is a side effect that VhFileDialogFolderOf relies on, so choices
    // should be read through this function, and after OK. It applies to a replacement reader's
    // answer too. The first path stands for the whole choice.
    if (!choice.paths.IsEmpty())
    {
        VhFileSpec chosen;
        chosen.SetPath(VhPathFromWxString(choice.paths[0]));
        g_LastDialogFolder = chosen.GetDirectory();
    }
    return choice;
}

VhString VhShowFileDialogForPath(wxFileDialog& dialog)
{
    if (dialog.ShowModal() != wxID_OK) return VhString();
    const VhFileDialogChoice choice = VhReadFileDialogChoice(dialog);
    // A replacement reader may return no paths even after OK, and index 0 would then be out of
    // range.
    if (choice.paths.empty()) return VhString();
    return VhPathFromWxString(choice.paths[0]);
}

VhDirDialogReader VhSetDirDialogReader(VhDirDialogReader reader)
{
    VhDirDialogReader previous = std::move(g_DirDialogReader);
    g_DirDialogReader = std::move(reader);
    return previous;
}

wxString VhReadDirDialogPath(wxDirDialog& dialog)
{
    // The path is returned in the toolkit's form, not the engine's, and does not change the
    // remembered file-dialog folder.
    return g_DirDialogReader ? g_DirDialogReader(dialog) : dialog.GetPath();
}

void VhUseCNumericLocale()
{
    // The setting holds for the whole process, but only for numbers. Under a locale with a decimal
    // comma, C functions such as sscanf would stop at the point and read "1.5" as 1.
    std::setlocale(LC_NUMERIC, "C");
}

void VhUseAliasedDrawing(wxDC& dc)
{
    // A device context not backed by a graphics context returns null here and is left unchanged.
    if (wxGraphicsContext* context = dc.GetGraphicsContext())
        context->SetAntialiasMode(wxANTIALIAS_NONE);
}
