#include "VhwxProfileCompareDlg.h"

#include "ProfileCompareLayout.h"
#include "VhwxPictures.h"

#include <wx/statbmp.h>

VhwxProfileCompareDlg::VhwxProfileCompareDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Compare Profiles")
{
    // The picture is there even without its file, so the layout always has its first cell.
    const wxBitmap picture = VhReadPngBitmap("ProfileMgr.png");
    new wxStaticBitmap(this, 10094, picture.IsOk() ? picture : wxBitmap());
    ProfileCompareLayout(this, true, true);
}
