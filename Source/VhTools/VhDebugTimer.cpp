/*
 * Keeps nested timers on three parallel arrays, where the last element of each belongs to the
 * innermost timer. Start pushes on all three and Stop pops all three, so their lengths stay equal
 * and GetCount can ask just one.
 */
#include "VhDebugTimer.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhSystem.h"

VhDebugTimer::VhDebugTimer(const VhString& name, int32_t channel)
{
    if (!name.IsEmpty()) Start(name, channel);
}

VhDebugTimer::~VhDebugTimer()
{
    // Nothing may leave a destructor; a throw from Stop ends the loop, and the timers still left
    // go unlogged.
    try
    {
        while (GetCount() > 0)
            Stop();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "VhDebugTimer: %s", error.GetText());
    }
    catch (...)
    {
    }
}

void VhDebugTimer::Start(const VhString& name, int32_t channel)
{
    m_Starts.Append(VhSystem::GetClock());
    m_Names.Append(name);
    m_Channels.Append(channel);
}

void VhDebugTimer::Stop(const VhString& text)
{
    const int32_t last = GetCount() - 1;
    if (last < 0) VH_THROW(VhIndexError);
    const uint32_t elapsed = VhSystem::ElapsedClock(m_Starts.GetAt(last));
    const VhString name = text.IsEmpty() ? m_Names.GetAt(last) : text;
    const int32_t channel = m_Channels.GetAt(last);
    m_Starts.RemoveLast();
    m_Names.RemoveLast();
    m_Channels.RemoveLast();
    VhDebugPrintf(channel, "%s: %u ms\n", name.CStr(), elapsed);
}
