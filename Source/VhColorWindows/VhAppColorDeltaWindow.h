#pragma once

#include "VhCommObject.h"
#include "VhVector.h"

#include <cstdint>

// The model of the colour difference window: a reference and a sample colour compared under a
// white base by the headline differences and fourteen further metrics. Its handle addresses the
// window.
class VhAppColorDeltaWindow : public VhCommObject
{
public:
    VhAppColorDeltaWindow();

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void Open();
    // With send the window's field shows the colour too.
    virtual void SetReference(const VhVector& color, bool send);
    virtual void SetSample(const VhVector& color, bool send);
    virtual void SetWhiteBase(const VhVector& color, bool send);
    virtual void SendDifference();

    const VhVector& GetReference() const { return m_Reference; }
    const VhVector& GetSample() const { return m_Sample; }
    const VhVector& GetWhiteBase() const { return m_WhiteBase; }
    int32_t GetMonitorIndex() const { return m_MonitorIndex; }

protected:
    void SendColor(int32_t command, const VhVector& color, const char* format);

    VhVector m_Reference;
    VhVector m_Sample;
    VhVector m_WhiteBase;
    int32_t m_MonitorIndex = 0;
};

// The comparison text and the four headline values (raw, 1976, 1994, 2000) of two colours under
// a white base; what was reached before a conversion failed.
struct VhColorDeltaResult
{
    VhString text;
    double raw = 0;
    double e76 = 0;
    double e94 = 0;
    double e2000 = 0;
};
VhColorDeltaResult VhCompareColors(const VhVector& reference, const VhVector& sample,
                                   const VhVector& whiteBase);
