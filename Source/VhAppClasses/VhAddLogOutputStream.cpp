#include "VhAddLogOutputStream.h"

#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhError.h"

#include <cstdint>

VhAddLogOutputStream::VhAddLogOutputStream(bool clearFirst, int32_t command, int32_t target,
                                           bool enabled)
    : m_ClearFirst(clearFirst), m_Command(command), m_Target(target), m_Enabled(enabled)
{
}

void VhAddLogOutputStream::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (!m_Enabled) return;
    if (count > uint32_t(INT32_MAX)) VH_THROW(VhArgErr);
    const VhString text(static_cast<const char*>(buffer), int32_t(count));
    if (m_ClearFirst) VhCallUI(VhClearLogCommand, 0, "", 0, 0);
    VhCallUI(m_Command != 0 ? m_Command : int32_t(VhAddLog), 0, text.CStr(), 0, m_Target);
    if (countWritten) *countWritten = count;
}

VhAddLogOutputStream* VhGetAddLogOutputStream()
{
    // Never freed: debug outputs may still hold it while the process ends.
    static VhAddLogOutputStream* instance = new VhAddLogOutputStream(true, 0, 0, false);
    return instance;
}
