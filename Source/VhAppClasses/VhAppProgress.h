#pragma once

#include "VhProgress.h"
#include "VhString.h"

#include <atomic>
#include <cstdint>

// A progress that reports straight to a window of the user interface: every fraction goes out as
// the window's progress command with the value in per mille and the current text.
class VhAppProgress : public VhProgressEx
{
public:
    VhAppProgress(int32_t target, int32_t command);

    // Throws "VhCancel" (and clears the flag) when a cancel was asked for.
    void SetProgress(double fraction) override;
    // Sends the text at once with the current fraction.
    void SetText(const VhString& text) override;

    // Set by the owning window model; the next SetProgress cancels.
    void SetCancel(bool cancel) { m_Cancel = cancel; }
    bool IsCancelled() const { return m_Cancel; }
    int32_t GetTarget() const { return m_Target; }
    int32_t GetCommand() const { return m_Command; }

private:
    int32_t m_Target;
    int32_t m_Command;
    std::atomic<bool> m_Cancel{false};
    VhString m_Text;
};
