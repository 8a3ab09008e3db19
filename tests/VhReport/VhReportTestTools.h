#pragma once

#include "VhDocWriter.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"

#include <clocale>
#include <string>
#include <vector>

inline std::string FromVh(const VhString& text)
{
    return std::string(text.CStr(), size_t(text.Length()));
}

// A text writer that also notes every filled rectangle with the "Color" in force.
class FillProbe : public VhTextWriter
{
public:
    struct Fill
    {
        double x, y, width, height;
        std::string color;
    };

    void FillRect(double x, double y, double width, double height) override
    {
        fills.push_back({x, y, width, height, FromVh(GetOption("Color", "none"))});
    }

    std::vector<Fill> fills;
};

// Runs a test body under a decimal-comma locale and puts the C locale back.
class LocaleScope
{
public:
    explicit LocaleScope(const char* name) { m_Set = std::setlocale(LC_ALL, name) != nullptr; }
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool IsSet() const { return m_Set; }

private:
    bool m_Set = false;
};

