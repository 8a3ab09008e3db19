#pragma once

#include <wx/dialog.h>

// The profile comparison dialog as far as its layout: the picture 10094 and the content around
// it. It stands in until the comparison itself fills the texts.
class VhwxProfileCompareDlg : public wxDialog
{
public:
    explicit VhwxProfileCompareDlg(wxWindow* parent);
};
