#pragma once

#include <wx/odcombo.h>

// The program's owner-drawn combo box. Its own class information lets the control proxy tell it
// from other combo controls.
class VhwxComboBox : public wxOwnerDrawnComboBox
{
public:
    using wxOwnerDrawnComboBox::wxOwnerDrawnComboBox;

private:
    wxDECLARE_DYNAMIC_CLASS(VhwxComboBox);
};
