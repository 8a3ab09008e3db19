/*
 * Carries out the engine's orders on its dialogs: HandleMessage sets the title itself and leaves
 * the other commands to VhwxWinBase, and CloseWindow ends or hides the modal dialog. The modeless
 * dialog takes everything from its template base, while the modal one joins wxDialog and
 * VhwxWinBase directly and so binds its events in its own constructor.
 */
#include "VhwxDialog.h"

#include "VhCommandNames.h"
#include "VhwxUtils.h"

VhwxDialog::VhwxDialog(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& position, const wxSize& size, long style,
                       const wxString& name)
    : VhwxTopLevelWindow(engineHandle, parent, id, title, position, size, style, name)
{
}

VhwxModalDialog::VhwxModalDialog(int32_t engineHandle, wxWindow* parent, wxWindowID id,
                                 const wxString& title, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name)
    : wxDialog(parent, id, title, position, size, VhWindowBaseStyle(style), name),
      VhwxWinBase(engineHandle)
{
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandClose(event); });
    BindWindowEvents(this);
    VhInstallHelpAccelerator(this);
}

int32_t VhwxModalDialog::HandleMessage(const VhCommMessage& message)
{
    // A message that arrives while the window is going is answered with 0 and changes nothing.
    if (IsGoing()) return 0;
    if (message.GetCommand() == VhWindowTitle)
    {
        SetTitle(VhToWxString(message.GetText()));
        return 0;
    }
    return VhwxWinBase::HandleMessage(message);
}

void VhwxModalDialog::CloseWindow()
{
    SaveGeometryIfRestored();
    const int code = GetReturnCode() != 0 ? GetReturnCode() : wxID_CLOSE;
    // Outside its modal loop the dialog only hides, keeping the code for whoever shows it again.
    if (IsModal())
        EndModal(code);
    else
    {
        // EndModal stores the code itself; on this path it has to be stored by hand.
        SetReturnCode(code);
        Hide();
    }
}
