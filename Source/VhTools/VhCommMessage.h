#pragma once

#include "VhString.h"

#include <cstdint>

// The five-field record that the engine and the user interface exchange. Copies share the text.
class VhCommMessage
{
public:
    VhCommMessage() = default;
    // The text comes before value2, unlike the field order.
    VhCommMessage(int32_t command, int32_t target, int32_t value1,
                  const VhString& text = VhString(), int32_t value2 = 0)
        : m_Command(command), m_Target(target), m_Value1(value1), m_Value2(value2), m_Text(text)
    {
    }

    void Set(int32_t command, int32_t target, int32_t value1, const VhString& text, int32_t value2)
    {
        m_Command = command;
        m_Target = target;
        m_Value1 = value1;
        m_Value2 = value2;
        m_Text = text;
    }

    int32_t GetCommand() const { return m_Command; }
    int32_t GetTarget() const { return m_Target; }
    int32_t GetValue1() const { return m_Value1; }
    int32_t GetValue2() const { return m_Value2; }
    VhString GetText() const { return m_Text; }
    void SetText(const VhString& text) { m_Text = text; }

private:
    int32_t m_Command = 0;
    int32_t m_Target = 0;
    int32_t m_Value1 = 0;
    int32_t m_Value2 = 0;
    VhString m_Text;
};
