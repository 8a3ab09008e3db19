/*
 * Has the engine render a rectangle into a local buffer through CallAppEntry, then shrinks the
 * picture if needed and hands it to the control. The engine must have finished writing when the
 * call returns, because the pixels are read at once and the buffer ends with the try block.
 */
#include "VhwxEngineImage.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhString.h"
#include "VhwxEngine.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <vector>

void VhSetBitmapFromEngineImage(wxStaticBitmap* control, int32_t x0, int32_t y0, int32_t x1,
                                int32_t y1, int32_t target)
{
    if (!control) return;
    // Widened before subtracting, since the difference of two int32_t values may not fit in 32
    // bits.
    const int64_t width = int64_t(x1) - x0;
    const int64_t height = int64_t(y1) - y0;
    // wxImage counts its bytes in an int.
    if (width <= 0 || height <= 0 || width * height * 3 > std::numeric_limits<int>::max())
    {
        control->SetBitmap(wxBitmap());
        return;
    }
    try
    {
        const int w = int(width);
        const int h = int(height);
        // Zeroed, so the picture is black wherever the engine writes nothing.
        std::vector<unsigned char> pixels(size_t(width * height * 3), 0);
        const VhString request =
            VhString::Format("%d %d %d %d %" PRIuPTR " %zu", x0, y0, x1, y1,
                             reinterpret_cast<uintptr_t>(pixels.data()), pixels.size());
        CallAppEntry(VhViewImageRequestData, 0, request.CStr(), 0, target);
        wxImage image(w, h, pixels.data(), true);
        const wxSize box = control->GetSize();
        // For a 400 x 200 picture in a 100 x 100 control, 100 * 200 is less than 100 * 400, so the
        // width decides and the result is 100 x 50.
        if (box.x < w || box.y < h)
        {
            // A control too small for a single row still shows one.
            if (int64_t(box.x) * h < int64_t(box.y) * w)
                image.Rescale(std::max(box.x, 1), std::max(int(int64_t(box.x) * h / w), 1));
            else
                image.Rescale(std::max(int(int64_t(box.y) * w / h), 1), std::max(box.y, 1));
        }
        control->SetBitmap(wxBitmap(image));
    }
    catch (...)
    {
        VhDebugPrintf(3, "The engine image could not be shown\n");
    }
}
