/*
 * Helps window models with closing, clamping and paired begin and end messages.
 */
#include "VhAppWindowTools.h"

#include "VhCommObject.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhObjectPtr.h"

#include <algorithm>

void VhCloseWindowModel(VhCommObject* model)
{
    if (!model) return;
    model->SendToUI(VhCommMessage(VhCloseWindow, model->GetPartner(), 0, VhString(""), 0));
    // Comes after the send, which still needs the model; the caller must not use the pointer
    // afterwards unless it holds another reference.
    model->Release();
}

int32_t VhMedian3Int(int32_t a, int32_t b, int32_t c)
{
    // Clamping 12 to the limits 10 and 0 gives max(10, min(12, 0)) = max(10, 0) = 10.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

void VhUIMessageGuard::SendToUserInterface(const VhCommMessage& message)
{
    VhObjectPtr<VhCommObject> sender(new VhCommObject(0, true), true);
    sender->SendToUI(message);
}

VhUIMessageGuard::VhUIMessageGuard(const VhCommMessage& begin, const VhCommMessage& end)
    : m_Begin(begin), m_End(end)
{
    // If this throws, the object was never constructed, so the destructor does not run and no end
    // message is sent.
    SendToUserInterface(m_Begin);
}

VhUIMessageGuard::~VhUIMessageGuard()
{
    // A destructor never throws: a failed end message goes to the debug log.
    try
    {
        SendToUserInterface(m_End);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "VhUIMessageGuard: %s\n", error.GetText());
    }
}
