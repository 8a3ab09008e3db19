/*
 * Forwards progress to a window and turns a cancel request into an exception raised inside the
 * running work.
 */
#include "VhAppProgress.h"

#include "VhCommBoundary.h"
#include "VhError.h"
#include "VhMessageThread.h"

VhAppProgress::VhAppProgress(int32_t target, int32_t command) : m_Target(target), m_Command(command)
{
}

void VhAppProgress::SetProgress(double fraction)
{
    // Reading and clearing in one atomic step makes one request cancel exactly once.
    if (m_Cancel.exchange(false)) throw VhError(VhCancel, "VhCancel", "VhAppProgress", 24);
    VhProgressEx::SetProgress(fraction);
    VhCallUI(m_Command, 0, m_Text.CStr(), VhProgressPerMille(fraction), m_Target);
}

void VhAppProgress::SetText(const VhString& text)
{
    m_Text = text;
    SetProgress(m_Fraction);
}
