#pragma once

#include "VhColorTrafo.h"
#include "VhCommObject.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>

// The model of the colour calculator: one colour shown in eleven colour types, the CIE ones
// relative to a chosen white base. Its handle addresses the window.
class VhAppColorCalcWindow : public VhCommObject
{
public:
    VhAppColorCalcWindow();

    int32_t HandleMessage(const VhCommMessage& message) override;
    // Shows the D50 white and sends the white-base list.
    virtual void Open();
    virtual void SetColor(const VhVector& color);
    // One text per output type except the one the user typed into.
    virtual void SendConversions();

    const VhVector& GetColor() const { return m_Color; }
    VhColorType GetEnteredType() const { return m_EnteredType; }

private:
    void SetWhiteBase(const VhString& text);

    VhColorType m_EnteredType = 0;
    VhVector m_Color;
    VhObjectPtr<VhDefaultColorTrafo> m_Converter;
};
