/*
 * Builds the batch page and turns compiled-in pixel arrays into the bitmaps it shows. Two tables
 * pair each picture's size with its pixel planes, and one bounds-checked lookup serves both public
 * bitmap functions, converting the pixels afresh on each call. The page builder fills a row of
 * buttons from left to right and sets the job list below it.
 */
#include "BatchPageLayout.h"

#include "BatchBitmapsPixels.h"
#include "LayoutBitmaps.h"
#include "VhwxLayout.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace
{
// Points at arrays it does not own. Width times height gives the pixel count: rgb must hold three
// bytes for each pixel, and alpha one byte, or be null for a picture without alpha.
struct BatchPicture
{
    int width;
    int height;
    const unsigned char* rgb;
    const unsigned char* alpha;
};

// One entry per button index, in the order VhBatchButtonBitmap numbers them.
const BatchPicture kBatchButtonPictures[] = {
    {BatchBitmapsPixels::kWidthButton0, BatchBitmapsPixels::kHeightButton0,
     BatchBitmapsPixels::kRgbButton0, nullptr},
    {BatchBitmapsPixels::kWidthButton1, BatchBitmapsPixels::kHeightButton1,
     BatchBitmapsPixels::kRgbButton1, BatchBitmapsPixels::kAlphaButton1},
    {BatchBitmapsPixels::kWidthButton2, BatchBitmapsPixels::kHeightButton2,
     BatchBitmapsPixels::kRgbButton2, nullptr},
    {BatchBitmapsPixels::kWidthButton3, BatchBitmapsPixels::kHeightButton3,
     BatchBitmapsPixels::kRgbButton3, BatchBitmapsPixels::kAlphaButton3},
    {BatchBitmapsPixels::kWidthButton4, BatchBitmapsPixels::kHeightButton4,
     BatchBitmapsPixels::kRgbButton4, BatchBitmapsPixels::kAlphaButton4},
    {BatchBitmapsPixels::kWidthButton5, BatchBitmapsPixels::kHeightButton5,
     BatchBitmapsPixels::kRgbButton5, BatchBitmapsPixels::kAlphaButton5},
    {BatchBitmapsPixels::kWidthButton6, BatchBitmapsPixels::kHeightButton6,
     BatchBitmapsPixels::kRgbButton6, BatchBitmapsPixels::kAlphaButton6},
    {BatchBitmapsPixels::kWidthButton7, BatchBitmapsPixels::kHeightButton7,
     BatchBitmapsPixels::kRgbButton7, nullptr},
    {BatchBitmapsPixels::kWidthButton8, BatchBitmapsPixels::kHeightButton8,
     BatchBitmapsPixels::kRgbButton8, nullptr},
};

// An entry's position is the index callers pass to VhBatchJobTypeBitmap, so reordering the table
// changes which icon a job type gets.
const BatchPicture kBatchJobPictures[] = {
    {BatchBitmapsPixels::kWidthJob0, BatchBitmapsPixels::kHeightJob0,
     BatchBitmapsPixels::kRgbJob0, nullptr},
    {BatchBitmapsPixels::kWidthJob1, BatchBitmapsPixels::kHeightJob1,
     BatchBitmapsPixels::kRgbJob1, nullptr},
    {BatchBitmapsPixels::kWidthJob2, BatchBitmapsPixels::kHeightJob2,
     BatchBitmapsPixels::kRgbJob2, nullptr},
    {BatchBitmapsPixels::kWidthJob3, BatchBitmapsPixels::kHeightJob3,
     BatchBitmapsPixels::kRgbJob3, nullptr},
    {BatchBitmapsPixels::kWidthJob4, BatchBitmapsPixels::kHeightJob4,
     BatchBitmapsPixels::kRgbJob4, nullptr},
    {BatchBitmapsPixels::kWidthJob5, BatchBitmapsPixels::kHeightJob5,
     BatchBitmapsPixels::kRgbJob5, nullptr},
    {BatchBitmapsPixels::kWidthJob6, BatchBitmapsPixels::kHeightJob6,
     BatchBitmapsPixels::kRgbJob6, nullptr},
};

// The compiler deduces N from the table, so a new entry widens the accepted range by itself. With
// the nine button pictures, index 8 is converted and index 9 gives the null bitmap.
template <size_t N> wxBitmap BatchPictureAt(const BatchPicture (&pictures)[N], int index)
{
    if (index < 0 || size_t(index) >= N) return wxNullBitmap;
    const BatchPicture& picture = pictures[index];
    return LayoutBitmapFromPixels(picture.width, picture.height, picture.rgb, picture.alpha);
}

// picture is an index into the button table, not a window id. It is checked only in the lookup, so
// a number outside the table hands the button the null bitmap and reports nothing.
void AddBatchButton(wxWindow* parent, wxSizer* row, int id, int picture, const char* tip)
{
    auto* button = new wxBitmapButton(parent, id, VhBatchButtonBitmap(picture), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    button->SetToolTip(tip);
    VhLayoutAdd(row, button);
}

// Divides groups of buttons. The row is horizontal, so wxGROW stretches the line over the row's
// height.
void AddBatchLine(wxWindow* parent, wxSizer* row, int id)
{
    VhLayoutAdd(row,
                new wxStaticLine(parent, id, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL,
                                 "staticLine"),
                0, wxGROW | wxALL);
}
} // namespace

wxBitmap VhBatchJobTypeBitmap(int index)
{
    return BatchPictureAt(kBatchJobPictures, index);
}

wxBitmap VhBatchButtonBitmap(int index)
{
    return BatchPictureAt(kBatchButtonPictures, index);
}

wxSizer* VhCreateBatchPage(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Ids rise from left to right but picture numbers do not: button 10132 shows picture 6, while
    // 10136 shows picture 0.
    AddBatchButton(parent, row, 10132, 6, "Start job");
    AddBatchButton(parent, row, 10133, 7, "Stop job");
    AddBatchLine(parent, row, 10134);
    AddBatchButton(parent, row, 10135, 8, "Delete job");
    // The only stretching item of the row: it takes the spare width, which keeps the job buttons
    // at the left edge and the report and profile buttons at the right.
    VhLayoutAddSpacer(row, 100, 10, 1);
    AddBatchButton(parent, row, 10136, 0, "Create Report");
    AddBatchButton(parent, row, 10137, 1, "Create Report");
    AddBatchButton(parent, row, 10138, 2, "Open Report");
    AddBatchLine(parent, row, 10139);
    AddBatchButton(parent, row, 10140, 3, "Create Preview Profile");
    AddBatchLine(parent, row, 10141);
    AddBatchButton(parent, row, 10142, 5, "Show Profile In ProfileManager");
    AddBatchButton(parent, row, 10143, 4, "Show Profile In File Manager");
    VhLayoutAdd(top, row, 0, wxGROW | wxALL);
    // No columns are inserted here, so the report-style list has none until other code adds them.
    VhLayoutAdd(top,
                new wxListCtrl(parent, 10144, wxDefaultPosition, wxSize(400, 200),
                               wxLC_REPORT | wxSUNKEN_BORDER, wxDefaultValidator, "listCtrl"),
                1, wxGROW | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
