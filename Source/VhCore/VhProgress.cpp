/*
 * Reports how far a long computation has got, as fractions that travel from the worker up a chain
 * of progress objects. A sub-progress stores its own fraction, maps it into its slice of the
 * parent and passes the result on, so nested stages multiply down to one number at the top. The
 * callback variant ends such a chain: it turns the fraction into per mille and throws when the
 * callback answers non-zero, which unwinds through the callers above. For weighted stages the
 * order is AddStep, then NormalizeSteps, then SelectStep or NextStep.
 */
#include "VhProgress.h"

#include "VhError.h"
#include "VhMedian3.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

void VhProgress::SetText(const VhString&) {}

void VhProgressEx::SetProgress(double fraction)
{
    m_Fraction = fraction;
}

void VhProgressEx::ProgressTo(double target, int32_t ms)
{
    // Progress is not moved backwards or repeated: a target at or below the current fraction
    // returns without any report.
    if (m_Fraction >= target) return;
    if (ms >= 50)
    {
        using Clock = std::chrono::steady_clock;
        const double from = m_Fraction;
        const Clock::time_point start = Clock::now();
        double elapsed = 0.0;
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // A sleep may overshoot the end, so the share of time is clamped; with ms = 120 the
            // reports come at about 0.42, 0.83 and 1.0 of the way.
            const double d = VhMedian3(elapsed / ms, 0.0, 1.0);
            SetProgress(from * (1.0 - d) + target * d);
        } while (elapsed < ms);
    }
    SetProgress(target);
}

double VhProgressEx::GetProgress()
{
    return m_Fraction;
}

VhSubProgress::VhSubProgress(VhProgress* parent, double start, double end)
    : m_Parent(parent), m_Start(start), m_End(end)
{
}

void VhSubProgress::SetProgress(double fraction)
{
    m_Fraction = fraction;
    // The parent gets the mapped value: a slice 0.2 to 0.6 at fraction 0.5 reports 0.4.
    if (m_Parent) m_Parent->SetProgress(GetProgress());
}

void VhSubProgress::SetText(const VhString& text)
{
    if (m_Parent) m_Parent->SetText(text);
}

double VhSubProgress::GetProgress()
{
    return m_Start + (m_End - m_Start) * m_Fraction;
}

void VhSubProgress::SetRange(double start, double end)
{
    m_Start = start;
    m_End = end;
}

void VhSubProgress::GetRange(double& start, double& end)
{
    start = m_Start;
    end = m_End;
}

void VhSubProgress::ContinueTo(double end)
{
    // The next stage starts where the last one got to in the parent's units, so the parent never
    // sees its progress go backwards.
    m_Start = VhMedian3(GetProgress(), m_Start, m_End);
    m_End = end;
    SetProgress(0.0);
}

void VhSubProgress::ClearSteps()
{
    m_Steps.clear();
}

// The first weight also puts a 0.0 in front, so n weights give n + 1 entries that later serve as
// the step boundaries.
void VhSubProgress::AddStep(double weight)
{
    if (m_Steps.empty()) m_Steps.push_back(0.0);
    m_Steps.push_back(weight);
}

void VhSubProgress::NormalizeSteps()
{
    const size_t n = m_Steps.size();
    if (n < 2) return;
    // Weights 1 and 3 are held as 0, 1, 3, sum to 0, 1, 4 and become the boundaries 0, 0.25, 1.
    // The work is done on a copy, so a throw leaves m_Steps unchanged.
    std::vector<double> sums(m_Steps);
    for (size_t i = 1; i < n; ++i)
        sums[i] += sums[i - 1];
    const double total = sums[n - 1];
    if (total == 0.0 || !std::isfinite(total))
        VH_THROW_MSG(VhArgErr, "Progress step weights must have a finite, non-zero sum");
    for (double& boundary : sums)
        boundary /= total;
    m_Steps.swap(sums);
}

void VhSubProgress::SelectStep(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) + 1 >= m_Steps.size()) VH_THROW(VhIndexError);
    m_Step = index;
    SetRange(m_Steps[index], m_Steps[index + 1]);
}

void VhSubProgress::NextStep()
{
    // Past the last step the range collapses to 1.0, so every further fraction reports the parent
    // as complete.
    if (m_Step < INT32_MAX) ++m_Step;
    if (m_Step < 0 || static_cast<size_t>(m_Step) + 1 >= m_Steps.size())
        SetRange(1.0, 1.0);
    else
        SetRange(m_Steps[m_Step], m_Steps[m_Step + 1]);
}

VhCallBackProgress::VhCallBackProgress(CallBack callBack, void* userData)
    : m_CallBack(callBack), m_UserData(userData)
{
}

void VhCallBackProgress::SetProgress(double fraction)
{
    m_Fraction = fraction;
    if (!m_CallBack) return;
    // Truncated toward zero; out-of-range values are clamped rather than overflowing.
    const double perMille = fraction * 1000.0;
    int32_t value = 0;
    if (perMille >= 2147483647.0)
        value = INT32_MAX;
    else if (perMille <= -2147483648.0)
        value = INT32_MIN;
    else if (!std::isnan(perMille))
        value = static_cast<int32_t>(perMille);
    const int result = m_CallBack(value, 1000, m_UserData);
    if (result != 0) VH_THROW_MSG(result, "e");
}
