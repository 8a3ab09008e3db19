#include "VhwxPelto3PrefsDlg.h"

#include "VhLanguage.h"
#include "VhwxUtils.h"

VhwxPelto3PrefsDlg::VhwxPelto3PrefsDlg(wxWindow* parent)
    : wxDialog(
          parent, wxID_ANY,
          VhToWxString(VhLanguage::GetInstance()->Translate("Preferences", "Preferences", true)),
          wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "PrefsDlg")
{
    SetSizerAndFit(CreateButtonSizer(wxOK | wxCANCEL));
}
