#pragma once

#include "VhStream.h"
#include "VhString.h"

#include <atomic>
#include <cstdint>

// A stream whose writes go to a log window of the user interface: each write is one message of
// the stream's command (3001 "VhAddLog" when 0), after a 3000 that clears the window when the
// clear-first flag is set. Writes are dropped while the stream is switched off.
class VhAddLogOutputStream : public VhStreamImplemented
{
public:
    VhAddLogOutputStream(bool clearFirst, int32_t command, int32_t target, bool enabled);

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;

    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }
    void SetTarget(int32_t target) { m_Target = target; }

private:
    bool m_ClearFirst;
    int32_t m_Command;
    int32_t m_Target;
    VhString m_Buffer;
    std::atomic<bool> m_Enabled;
};

// The process-wide instance: clear-first, command 0, target 0, switched off. Made on first use.
VhAddLogOutputStream* VhGetAddLogOutputStream();
