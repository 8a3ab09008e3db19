#pragma once

#include "VhCommMessage.h"

#include <cstdint>

class VhCommObject;

// The standard close of a window model: "VhCloseWindow" to its window, then the model's reference
// goes (the last one takes it out of the registry).
void VhCloseWindowModel(VhCommObject* model);

// Opens a new window model, whose window then holds its one reference; a failed opening releases
// the model before the error goes on.
template <class W, class Open> void VhOpenWindowModel(W* model, Open open)
{
    try
    {
        open(*model);
    }
    catch (...)
    {
        model->Release();
        throw;
    }
}

// The middle of three values: clamps a value between two limits given in either order.
int32_t VhMedian3Int(int32_t a, int32_t b, int32_t c);

// Sends one message to the user interface when work begins and another when it ends, such as
// "BeginBusyCursor" / "EndBusyCursor" or "Freeze" / "Thaw" of command "VhCustomCmd".
class VhUIMessageGuard
{
public:
    VhUIMessageGuard(const VhCommMessage& begin, const VhCommMessage& end);
    ~VhUIMessageGuard();
    VhUIMessageGuard(const VhUIMessageGuard&) = delete;
    VhUIMessageGuard& operator=(const VhUIMessageGuard&) = delete;

    // Through a temporary registered endpoint, as every model sends.
    static void SendToUserInterface(const VhCommMessage& message);

private:
    VhCommMessage m_Begin;
    VhCommMessage m_End;
};
