#pragma once

#include <filesystem>
#include <string>

// The test's own connection to its virtual display: finds top-level windows by title, closes them
// as a window manager would, and takes screenshots.
class VhTestDisplay
{
public:
    VhTestDisplay();
    ~VhTestDisplay();
    VhTestDisplay(const VhTestDisplay&) = delete;
    VhTestDisplay& operator=(const VhTestDisplay&) = delete;

    bool IsOpen() const { return m_Display != nullptr; }
    // A viewable top-level window with that title, or 0.
    unsigned long FindWindow(const std::string& title);
    // Asks the window to close (WM_DELETE_WINDOW).
    void Close(unsigned long window);
    // The window's size on the display; false when it has none.
    bool GetSize(unsigned long window, int& width, int& height);
    // Resizes the window as a user would through a window manager.
    void Resize(unsigned long window, int width, int height);
    // The whole screen as a PNG file.
    bool SaveScreenshot(const std::filesystem::path& path);

private:
    void* m_Display;
};
