#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <string>

// Pixels drawn into a memory device context of that size, which starts filled with background.
inline wxImage VhwxRenderPixels(const wxSize& size, const wxColour& background,
                                const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

inline wxColour VhwxPixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline std::string VhwxColourText(const wxColour& colour)
{
    return std::to_string(colour.Red()) + " " + std::to_string(colour.Green()) + " " +
           std::to_string(colour.Blue());
}

// Saves a picture for people to look at under the build folder; nothing is compared with it.
inline bool VhwxSaveScreenshot(const wxImage& image, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::filesystem::path folder = std::filesystem::path(VH_TEST_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    return image.SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()),
                          wxBITMAP_TYPE_PNG);
}
