#pragma once

#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

// A named value with a one-line text form: "name" = "value", both always quoted.
class VhData : public VhObject
{
public:
    // Null gives an empty text.
    explicit VhData(const char* name = nullptr, const char* value = nullptr);

    virtual void Set(const char* name, const char* value);
    virtual void Set(const VhString& name, const VhString& value);
    // A point is the decimal separator; a comma ends the number.
    virtual double GetDouble();
    // "%f" without trailing zeros.
    virtual void SetDouble(double value);
    virtual int32_t GetLong();
    virtual void SetLong(int32_t value);
    // Flags 1 and 4: the name equals the text; 2 and 8: the value does; 16 and 32: the name or the
    // value matches the text as a wildcard pattern.
    virtual bool Matches(const VhString& text, int32_t flags);
    virtual VhString ToText();
    // Reads name, "=" and value, each one token; a second token other than "=" throws VhFormatErr.
    virtual void Parse(const VhString& text, int32_t& position);

    const VhString& GetName() const { return m_Name; }
    const VhString& GetValue() const { return m_Value; }

private:
    VhString m_Name;
    VhString m_Value;
};
