#pragma once

#include "VhString.h"

#include <cstdint>

// Reads the blank-separated tokens of a drawing script (graph and 3D scene scripts) one by one.
class VhScriptTokens
{
public:
    explicit VhScriptTokens(const VhString& script) : m_Script(script) {}

    // The next token, or false when none is left. A quote-aware token that begins with '"' runs to
    // the next unescaped '"' across separators; its quotes and backslashes stay in it.
    bool Next(VhString& token, bool quoteAware = false);
    // The rest of the current line, up to its line break.
    void SkipLine();
    // The next token read as a number; a missing token reads 0.
    double NextReal();
    int32_t NextInteger();
    bool AtEnd();

private:
    VhString m_Script;
    int32_t m_Position = 0;
};

// The leading decimal number of a token with '.' as decimal point; 0 when it has none. Non-finite
// values read 0, so that no drawing coordinate becomes infinite or NaN.
double VhScriptReal(const VhString& token);

// The text argument of a drawing command: the token without the double quotes at its ends.
VhString VhScriptText(const VhString& token);
