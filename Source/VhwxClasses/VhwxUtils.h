#pragma once

#include "VhString.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class wxDirDialog;
class wxMenu;
class wxTopLevelWindow;

// The one conversion between the engine's UTF-8 texts and the toolkit's strings. Malformed UTF-8
// is decoded leniently, as the engine's own conversion does, instead of giving an empty text.
wxString VhToWxString(const VhString& text);
VhString VhFromWxString(const wxString& text);
// VhTranslate for window texts.
wxString VhwxTranslate(const wxString& key, const wxString& defaultText);
// A path as the engine stores it: '/' separators, doubled '/' collapsed except a leading "//".
VhString VhPathFromWxString(const wxString& path);

// The value clamped into the closed interval between the bounds, given in either order; a value
// that is not a number comes back unchanged.
double VhClampDouble(double value, double bound1, double bound2);
int VhClampInt(int value, int bound1, int bound2);

// Processes pending toolkit events once; a call made while one runs returns at once.
void VhSafeYield();
// True while VhSafeYield runs.
bool VhIsYielding();

// A modal message box; returns the ShowModal result. The position is passed to the toolkit,
// which leaves the placement of a message box to the window manager on this platform.
int VhShowMessageBoxAt(wxWindow* parent, const VhString& message, const VhString& caption,
                       long style, const wxPoint& position = wxDefaultPosition);

// Index in the monitor list of the monitor that holds the window's centre, -1 when none or no
// window. The list is simulated while the engine's settings say so.
int VhDisplayOfWindow(const wxWindow* window);
// The monitor's rectangle on the desktop; empty for an index that names no monitor.
wxRect VhMonitorGeometry(int monitor);
// Top-left corner that centres a window of that outer size on the monitor (halves truncated
// toward zero).
wxPoint VhCentredPosition(const wxRect& monitor, const wxSize& window);
// Centres the window on monitor n; nothing for no window or an index that names no monitor.
void VhCentreOnMonitor(wxWindow* window, int monitor);
// Whether a stored window rectangle may be applied: a positive size and a top-left corner that
// lies on one of the displays.
bool VhWindowRectFits(int x, int y, int width, int height, const std::vector<wxRect>& displays);
// Moves and sizes the window when VhWindowRectFits says so for the current displays, so that a
// window never opens off-screen.
void VhApplyWindowRect(wxWindow* window, int x, int y, int width, int height);

// A colour from the language table: "red green blue [alpha]" in decimal; the default text when the
// table's text does not parse; alpha 0 when neither does.
wxColour VhColourFromLanguage(const VhString& key, const VhString& defaultText);

// A font derived from the base: scale in percent (0 = 100), point size (0 = keep, scaled; below 0
// = keep unscaled); a family, style or weight of 0 and an empty or not installed face keep the
// base's.
wxFont VhDeriveFont(const wxFont& base, int scale, int size, int family, int style, int weight,
                    bool underlined, const wxString& face);
void VhSetWindowFont(wxWindow* window, int scale, int size, int family, int style, int weight,
                     bool underlined, const wxString& face);
// A fixed-pitch font of that size: Courier New where installed.
void VhSetFixedFont(wxWindow* window, int size);

// Paints a static text's label without its background, so what lies behind shows through.
class MakeStaticTextTransparentEvtHandler : public wxEvtHandler
{
public:
    explicit MakeStaticTextTransparentEvtHandler(wxWindow* window);

private:
    void OnPaint(wxPaintEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    wxWindow* m_Window;
};

// Swallows the window's erase-background events.
class DisableBackgroundEventEvtHandler : public wxEvtHandler
{
public:
    explicit DisableBackgroundEventEvtHandler(wxWindow* window);

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    wxWindow* m_Window;
};

// The handlers are asked before the window's own event table and go with the window.
void VhMakeStaticTextTransparent(wxWindow* window);
void VhDisableBackgroundEvent(wxWindow* window);
// Enables or disables every window of the sizer and of its nested sizers.
void VhEnableSizerWindows(wxSizer* sizer, bool enable);
// F1 sends wxID_HELP to the window.
void VhInstallHelpAccelerator(wxWindow* window);

// Sizer flags without the combinations the toolkit rejects for an item of that sizer (alignment
// along a box sizer's own direction, alignment that wxEXPAND overrides); every other flag stays.
int VhSizerFlags(const wxSizer* sizer, int flags);

// What a file-dialog description asks for: message, default file name, wildcard and default
// folder, separated by tabs. filterIndex is -1 when the file name's extension selects no filter.
struct VhFileDialogDescription
{
    wxString message;
    wxString fileName;
    wxString wildcard;
    wxString folder;
    int filterIndex = -1;
};
VhFileDialogDescription VhParseFileDialogDescription(const VhString& description);
// A new file dialog (the caller shows and deletes it) named "filedlg". A description without a
// folder opens it in VhFileDialogFolderOf(no file).
wxFileDialog* VhCreateFileDialog(wxWindow* parent, const VhString& description, long style);
// The folder a file dialog opens in: the folder of the file the page used last while that folder
// exists, else the folder of the last file chosen in any file dialog of the program, else the
// user's documents folder (the home folder where there is none).
VhString VhFileDialogFolderOf(const VhString& lastFile);
wxFileDialog* VhCreateOpenSaveDialog(bool save, const VhString& description, wxWindow* parent);

// The choice of a file dialog that ended with OK: the chosen paths and the filter index.
struct VhFileDialogChoice
{
    wxArrayString paths;
    int filterIndex = 0;
};
// The native dialog keeps the choice in its widget, which only a user fills; tests answer file
// dialogs through a replacement reader. Returns the previous reader; an empty one restores the
// default.
using VhFileDialogReader = std::function<VhFileDialogChoice(wxFileDialog& dialog)>;
VhFileDialogReader VhSetFileDialogReader(VhFileDialogReader reader);
VhFileDialogChoice VhReadFileDialogChoice(wxFileDialog& dialog);

// Shows the file dialog modally: the first chosen path in the engine's form ('/' separators)
// when it ends with OK, empty otherwise.
VhString VhShowFileDialogForPath(wxFileDialog& dialog);

// The folder of a folder dialog that ended with OK, read through a replaceable reader as the
// file dialogs' choice is. Returns the previous reader; an empty one restores the default.
using VhDirDialogReader = std::function<wxString(wxDirDialog& dialog)>;
VhDirDialogReader VhSetDirDialogReader(VhDirDialogReader reader);
wxString VhReadDirDialogPath(wxDirDialog& dialog);

// Numbers exchanged as text with the engine are read and written in the C locale; the toolkit
// sets the user's locale when it starts, so this is called after it has.
void VhUseCNumericLocale();

// Whole-pixel drawing on the device context: no blending along edges, so neighbouring shapes
// of one colour leave no seam. Nothing for a context that does not blend.
void VhUseAliasedDrawing(wxDC& dc);
