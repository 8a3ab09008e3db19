/*
 * Appends the messages addressed to the object's own handle and serves them by index; index 0 is
 * the oldest since the last Clear.
 */
#include "VhMessageCollector.h"

VhMessageCollector::VhMessageCollector() : VhCommObject(0, true)
{
    SetPartner(GetHandle());
}

VhMessageCollector::~VhMessageCollector()
{
    m_Messages.RemoveAll();
}

int32_t VhMessageCollector::HandleMessage(const VhCommMessage& message)
{
    if (message.GetTarget() == GetHandle()) m_Messages.Append(message);
    // The result is 0 for kept and ignored messages alike.
    return 0;
}

int32_t VhMessageCollector::GetCount() const
{
    return m_Messages.GetCount();
}

VhCommMessage VhMessageCollector::GetMessage(int32_t index) const
{
    return m_Messages.GetAt(index);
}

void VhMessageCollector::Clear()
{
    m_Messages.RemoveAll();
}
