#pragma once

#include <wx/dnd.h>

#include <cstdint>

class wxWindow;

// Files dropped on a window become messages for the engine, one per file with its path as text,
// queued so that they go out on consecutive timer ticks after the drop has finished.
class VhwxFileDropTarget : public wxFileDropTarget
{
public:
    VhwxFileDropTarget(int32_t command, int32_t target, int32_t value1, int32_t value2)
        : m_Target(target), m_Command(command), m_Value1(value1), m_Value2(value2)
    {
    }

    // Always accepts the drop.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;

private:
    int32_t m_Target;
    int32_t m_Command;
    int32_t m_Value1;
    int32_t m_Value2;
};

// Replaces the window's drop target, which the window owns; nothing for no window.
void VhSetFileDropTarget(wxWindow* window, int32_t command, int32_t target, int32_t value1,
                         int32_t value2);
