/*
 * Builds the main window's menu bar and keyboard shortcuts from constant tables, and handles the
 * menu items that open a folder, open the readme or check for updates. The standard and partner
 * editions have separate tables. A bar is filled with translated rows and attached to the window;
 * then one item is disabled and the accelerator table that m_Edition selects is installed. Labels
 * and accelerators are separate lists tied together only by command ids, so a changed shortcut has
 * to be changed in both. The folder and readme handlers share one helper that reports library
 * errors.
 */
#include "VhwxPelto3Dlg.h"

#include "VhCommandNames.h"
#include "VhError.h"
#include "VhErrorText.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhModuleMgr.h"
#include "VhSystem.h"
#include "VhAppCopyrightText.h"
#include "VhUpdateCheck.h"
#include "VhwxApp.h"
#include "VhwxPeltoSplashDlg.h"
#include "VhwxUtils.h"

#include <wx/accel.h>
#include <wx/menu.h>

namespace
{
// No command may use id 0: BuildMenu takes such a row for a separator and ignores its other
// fields.
const int kSeparator = 0;

struct MenuRow
{
    // kSeparator for a separator line.
    int id;
    // Goes through VhTranslateText when the menu is built; null only in separator rows, where it
    // is not read.
    const char* key;
    // Appended to the translated text: "Ctrl+1", "F1"; null for none.
    const char* shortcut;
};

// The shortcuts shown here must agree with kShortcuts: Ctrl+1 beside 10514 is the entry for '1'
// and 10514 there. Ctrl+B, a second key for 10528, is in the accelerator table only.
const MenuRow kNavigationMenu[] = {
    {25007, "Home", "Ctrl+0"},
    {kSeparator, nullptr, nullptr},
    {10514, "Printer profiling", "Ctrl+1"},
    {10517, "DeviceLink profiling", "Ctrl+2"},
    {10519, "DeviceLink edit", "Ctrl+3"},
    {10521, "Parvane", "Ctrl+4"},
    {kSeparator, nullptr, nullptr},
    {10524, "ColorMatch", "Ctrl+5"},
    {10526, "Profile Manager", "Ctrl+6"},
    {kSeparator, nullptr, nullptr},
    {10528, "Batch overview", "Ctrl+8"},
    {kSeparator, nullptr, nullptr},
    {25008, "Preferences...", nullptr},
};

const MenuRow kToolsMenu[] = {
    {5051, "Import Configuration...", nullptr},
    {5052, "Export Configuration...", nullptr},
    {kSeparator, nullptr, nullptr},
    {25004, "Cleanup Configurations...", nullptr},
    {kSeparator, nullptr, nullptr},
    {25001, "Open EditTargets folder...", nullptr},
    {25002, "Open Testcharts folder...", nullptr},
    {12400, "Decrypt ICC-Profile...", nullptr},
    {VhwxPelto3Dlg::kOptimizeOutputProfile, "Optimize Output-Profile...", nullptr},
    {4270, "Optimize DeviceLink-Profile...", nullptr},
    {4650, "Globals...", nullptr},
};

const MenuRow kHelpMenu[] = {
    {5009, "Help", "F1"},
    {25005, "HelpQuickStartText", nullptr},
    {kSeparator, nullptr, nullptr},
    {5015, "WhatsNewText", nullptr},
    {5020, "readme.txt", nullptr},
    {kSeparator, nullptr, nullptr},
    {25003, "Check for update...", nullptr},
    {34, "Save support data", nullptr},
    {kSeparator, nullptr, nullptr},
    {5014, "About", nullptr},
};

// GTK makes a shortcut in an item's label a live key of its own, so the batch item carries no
// "Ctrl+7": the accelerator table, which has no Ctrl+7, decides.
const MenuRow kPartnerNavigationMenu[] = {
    {10517, "DLProfilingButtonCaption", "Ctrl+1"},
    {10521, "PVProfilingButtonCaption", "Ctrl+2"},
    {10519, "DLEditingButtonCaption", "Ctrl+3"},
    {10514, "PrinterProfilingButtonCaption", "Ctrl+4"},
    {kSeparator, nullptr, nullptr},
    {10524, "ColorMatch", "Ctrl+5"},
    {10526, "Profile Manager", "Ctrl+6"},
    {kSeparator, nullptr, nullptr},
    {10528, "Batch overview", nullptr},
    {kSeparator, nullptr, nullptr},
    {25008, "Preferences...", nullptr},
};

// Equals kToolsMenu without the folder items 25001 and 25002 and the separator before them. An
// item meant for both editions has to be added to both tables.
const MenuRow kPartnerToolsMenu[] = {
    {5051, "Import Configuration...", nullptr},
    {5052, "Export Configuration...", nullptr},
    {kSeparator, nullptr, nullptr},
    {25004, "Cleanup Configurations...", nullptr},
    {12400, "Decrypt ICC-Profile...", nullptr},
    {VhwxPelto3Dlg::kOptimizeOutputProfile, "Optimize Output-Profile...", nullptr},
    {4270, "Optimize DeviceLink-Profile...", nullptr},
    {4650, "Globals...", nullptr},
};

const MenuRow kPartnerHelpMenu[] = {
    {25003, "Check for update...", nullptr},
    {34, "Save support data", nullptr},
    {kSeparator, nullptr, nullptr},
    {5014, "About", nullptr},
};

// One accelerator, with its fields in the order wxAcceleratorEntry::Set takes them.
struct Shortcut
{
    int flags;
    int key;
    int command;
};

const Shortcut kShortcuts[] = {
    {wxACCEL_NORMAL, WXK_F1, 5009}, {wxACCEL_CTRL, '1', 10514}, {wxACCEL_CTRL, '2', 10517},
    {wxACCEL_CTRL, '3', 10519},     {wxACCEL_CTRL, '4', 10521}, {wxACCEL_CTRL, '5', 10524},
    {wxACCEL_CTRL, '6', 10526},     {wxACCEL_CTRL, '0', 25007}, {wxACCEL_CTRL, '8', 10528},
    {wxACCEL_CTRL, 'B', 10528},
};

// The same key can run another command than in kShortcuts: Ctrl+1 sends 10517 here and 10514
// there. Ctrl+0 and F1 are absent, as the partner menus have no row for 25007 or 5009.
const Shortcut kPartnerShortcuts[] = {
    {wxACCEL_CTRL, '1', 10517}, {wxACCEL_CTRL, '2', 10521}, {wxACCEL_CTRL, '3', 10519},
    {wxACCEL_CTRL, '4', 10514}, {wxACCEL_CTRL, '5', 10524}, {wxACCEL_CTRL, '6', 10526},
    {wxACCEL_CTRL, '8', 10528}, {wxACCEL_CTRL, 'B', 10528},
};

// N is deduced from the array, so a table can grow without a count to update. The caller owns the
// returned menu until it appends it to a bar. Texts are translated here, once, so a finished bar
// keeps its language until a new one is built.
template <size_t N> wxMenu* BuildMenu(const MenuRow (&rows)[N])
{
    auto* menu = new wxMenu;
    for (const MenuRow& row : rows)
    {
        if (row.id == kSeparator)
        {
            menu->AppendSeparator();
            continue;
        }
        // wxWidgets reads the part of a label after a tab as its shortcut: row 10514 becomes the
        // translated "Printer profiling", a tab and "Ctrl+1". Only the key is translated, not the
        // shortcut.
        wxString text = VhToWxString(VhTranslateText(row.key));
        if (row.shortcut) text += wxString("\t") + row.shortcut;
        menu->Append(row.id, text);
    }
    return menu;
}

template <size_t N> wxAcceleratorTable AcceleratorTable(const Shortcut (&shortcuts)[N])
{
    wxAcceleratorEntry entries[N];
    for (size_t i = 0; i < N; ++i)
        entries[i].Set(shortcuts[i].flags, shortcuts[i].key, shortcuts[i].command);
    // The table keeps its own copy of the entries, so the local array may end with this function.
    return wxAcceleratorTable(int(N), entries);
}

// A folder or file of the program's folder in the file browser or its application. A missing
// one is no news worth a message; one the desktop cannot open is told with its path, for the
// user to open it by hand.
void OpenInShell(wxWindow* parent, int32_t folderKind, const char* name)
{
    // Building the path is inside the try too, so a VhError from there is treated like one from
    // ShellOpen. Other exception types pass through to the caller.
    try
    {
        VhFileSpec spec;
        spec.SetFolder(folderKind);
        spec.SetFileName(name);
        VhSystem::ShellOpen(spec);
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhFileNotOpen)
            VhwxApp::GetInstance()->ShowMessageBox(parent, VhErrorUserText(error), VhShowAlert,
                                                   wxDefaultPosition, false);
    }
}
} // namespace

// Appending hands each menu to the bar and SetMenuBar hands the bar to the frame, so nothing is
// deleted here.
void VhwxPelto3Dlg::BuildMenuBar()
{
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu(kNavigationMenu), VhToWxString(VhTranslateText("Navigation")));
    bar->Append(BuildMenu(kToolsMenu), VhToWxString(VhTranslateText("Tools")));
    bar->Append(BuildMenu(kHelpMenu), VhToWxString(VhTranslateText("HelpMenu")));
    SetMenuBar(bar);
    DisableWindowlessItems();
    SetupAccelerators();
}

// SetupAccelerators looks at m_Edition, not at the bar just built, so m_Edition must already be
// kPartnerEdition here. Otherwise the label would show Ctrl+1 for 10517 while the accelerator
// table sent 10514.
void VhwxPelto3Dlg::BuildPartnerMenuBar()
{
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu(kPartnerNavigationMenu), VhToWxString(VhTranslateText("Navigation")));
    bar->Append(BuildMenu(kPartnerToolsMenu), VhToWxString(VhTranslateText("Tools")));
    bar->Append(BuildMenu(kPartnerHelpMenu), VhToWxString(VhTranslateText("HelpMenu")));
    SetMenuBar(bar);
    DisableWindowlessItems();
    SetupAccelerators();
}

// Items of a new menu start enabled, so both builders have to call this for each bar they make.
void VhwxPelto3Dlg::DisableWindowlessItems()
{
    // The engine's profile tuner has no window in this program: a click would open nothing.
    EnableMenuItem(kOptimizeOutputProfile, false);
}

void VhwxPelto3Dlg::SetupAccelerators()
{
    // The edition comes from one flag, so a tag is always one of the two tables' editions.
    if (m_Edition == kPartnerEdition)
        SetAcceleratorTable(AcceleratorTable(kPartnerShortcuts));
    else
        SetAcceleratorTable(AcceleratorTable(kShortcuts));
}

void VhwxPelto3Dlg::OnOpenEditTargetsFolder(wxCommandEvent&)
{
    OpenInShell(this, VhFolderKindTestCharts, "EditTargets/");
}

void VhwxPelto3Dlg::OnOpenTestchartsFolder(wxCommandEvent&)
{
    OpenInShell(this, VhFolderKindTestCharts, "Testcharts/");
}

void VhwxPelto3Dlg::OnOpenReadme(wxCommandEvent&)
{
    OpenInShell(this, VhFolderKindProgram, "readme.txt");
}

// The item is in both help menus, so the edition is decided here and not by the table.
void VhwxPelto3Dlg::OnCheckForUpdate(wxCommandEvent&)
{
    if (m_Edition != kPartnerEdition)
    {
        CheckForUpdate(true);
        return;
    }
    // Errors of the partner's framework module go to the program's exception handler.
    VhCallGenericModule("TULVFrameworkPlugin", "8", VhString());
    Raise();
}

// Returns at once in the partner edition, whoever calls. The manual flag is only passed on to
// VhRunUpdateCheck; the menu handler gives true.
void VhwxPelto3Dlg::CheckForUpdate(bool manual)
{
    if (m_Edition == kPartnerEdition) return;
    VhwxPeltoSplashDlg::CloseCurrent();
    // The panel would stand over the check's dialog.
    ShowSlidePanel(false);
    VhRunUpdateCheck("Pelto3", VhProgramVersion(), VhProgramBuild(), manual, this);
    ShowSlidePanel(true);
}
