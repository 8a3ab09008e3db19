#pragma once

#include "VhCommObject.h"

#include <cstdint>

// The model of the splash window: shown at start, closed by the first idle message after its
// display time or by "VhCloseWindow". It owns itself and releases itself when it closes.
class VhAppSplashDlg : public VhCommObject
{
public:
    explicit VhAppSplashDlg(uint32_t displayMs);

    int32_t HandleMessage(const VhCommMessage& message) override;
    // Asks the user interface to open the window and starts the display time.
    virtual void Show();

    uint32_t GetDisplayTime() const { return m_DisplayMs; }

private:
    void Close();

    uint32_t m_StartTime = 0;
    uint32_t m_DisplayMs;
    bool m_Closed = false;
};
