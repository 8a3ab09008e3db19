#pragma once

#include "VhEvaluate.h"
#include "VhTrafo.h"

#include <memory>

// A transform given by a formula that assigns the output channels from the input channels, such
// as "x1=0;x2=0;". Channel k is the variable "x" followed by the character '0' + k, so names reach
// the first ten channels only. A formula that uses "xi" first runs once per channel with "xi"
// bound to that channel. A formula with a "[" token works on matrices: the input is the column "x".
// Apply parses the formula again and writes the evaluator's variables: one thread at a time.
class VhEvaluateTrafo : public VhTrafo
{
public:
    explicit VhEvaluateTrafo(const VhString& formula);

    VhVector Apply(const VhVector& in) override;
    // Every column on its own: a formula may keep state in its variables.
    VhMatrix ApplyMatrix(const VhMatrix& in, VhProgress* progress = nullptr) override;

    virtual void SetVariable(const VhString& name, double value);
    virtual double GetVariable(const VhString& name);
    virtual bool UsesVariable(const VhString& name);

    // The y values bound as y0, y1, ... (and "yi" in the per-channel pass).
    void SetYValues(const VhVector& values) { m_YValues = values; }

private:
    VhVector ApplyNumbers(const VhVector& in);
    VhVector ApplyMatrixFormula(const VhVector& in);

    VhString m_Formula;
    std::unique_ptr<VhEvaluateDouble> m_Numbers;
    std::unique_ptr<VhEvaluateMatrix> m_Matrices;
    VhVector m_YValues;
};
