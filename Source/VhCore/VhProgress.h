#pragma once

#include "VhString.h"

#include <cstdint>
#include <vector>

// Listener of a long computation: fractions from 0 to 1 and an optional text. A listener cancels
// by throwing a VhError (code 56, "VhCancel") from SetProgress. Not reference-counted: progress
// objects live on the stack of the computation or inside the object that owns the work.
class VhProgress
{
public:
    virtual ~VhProgress() = default;
    virtual void SetProgress(double fraction) = 0;
    virtual void SetText(const VhString& text);
};

// A progress that keeps the last fraction it was given.
class VhProgressEx : public VhProgress
{
public:
    VhProgressEx() = default;
    void SetProgress(double fraction) override;
    // Moves the reported fraction to target in 50 ms steps over ms milliseconds; blocks the caller.
    virtual void ProgressTo(double target, int32_t ms);
    virtual double GetProgress();

protected:
    double m_Fraction = 0.0;
};

// Maps its own 0..1 onto the slice start..end of a parent, optionally split into weighted steps.
class VhSubProgress : public VhProgressEx
{
public:
    VhSubProgress(VhProgress* parent, double start, double end);

    void SetProgress(double fraction) override;
    void SetText(const VhString& text) override;
    // The position in the parent's units.
    double GetProgress() override;
    virtual void SetRange(double start, double end);
    virtual void GetRange(double& start, double& end);
    virtual void ContinueTo(double end);
    virtual void ClearSteps();
    virtual void AddStep(double weight);
    virtual void NormalizeSteps();
    virtual void SelectStep(int32_t index);
    virtual void NextStep();

private:
    VhProgress* m_Parent;
    double m_Start;
    double m_End;
    std::vector<double> m_Steps;
    int32_t m_Step = 0;
};

// Forwards every fraction to a plain callback (value in per mille, maximum 1000, user data); a
// non-zero answer of the callback is thrown as the error code.
class VhCallBackProgress : public VhProgressEx
{
public:
    using CallBack = int (*)(int32_t value, int32_t maximum, void* userData);

    VhCallBackProgress(CallBack callBack, void* userData);
    void SetProgress(double fraction) override;

private:
    CallBack m_CallBack;
    void* m_UserData;
};
