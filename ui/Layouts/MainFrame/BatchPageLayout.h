#pragma once

#include <wx/bitmap.h>

class wxSizer;
class wxWindow;

// The job-type icons of the batch list, 16 x 16 without alpha: 0, 5 and 6 a profile, 1 and 2 a
// device link, 3 a link of the device-link creator, 4 an ink-saving link. Any other index gives
// the null bitmap.
wxBitmap VhBatchJobTypeBitmap(int index);
// The pictures of the batch page's buttons: 0 PDF report, 1 XML report, 2 open report, 3 preview
// profile, 4 show in the file manager, 5 show in the profile manager, 6 start, 7 stop, 8 delete.
// Any other index gives the null bitmap.
wxBitmap VhBatchButtonBitmap(int index);

// The batch page: a row of job and report buttons above the job list 10144, which takes the rest
// of the page.
wxSizer* VhCreateBatchPage(wxWindow* parent, bool callFit, bool setSizer);
