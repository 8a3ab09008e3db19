// The checks a reading passes before the reflective measuring window accepts it: scanned strips
// must be long enough and correlate with the expected strip (realigned when scanned backwards or
// with extra patches), measured patches are compared with a profile's prediction.
#include "VhAppMeasReflectiveBase.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhStripCorrelation.h"
#include "VhSystem.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdlib>
#include <exception>

// An empty text is sent as well: CorrelateStrip and EvaluateMeasurement use one to replace the
// warning of an earlier measurement.
void VhAppMeasReflectiveBase::ShowWarning(const VhString& text)
{
    SendToWindow(VhMeasureWinShowWarning, 0, text);
}

// Nothing is thrown here, so the caller decides what the doubt means: CorrelateStrip leaves the
// strip as it was read, EvaluateMeasurement returns false.
void VhAppMeasReflectiveBase::WarnQuestionable(const char* key)
{
    VhSystem::Beep(1);
    const VhString warning = VhTranslateText(key, key);
    ShowWarning(warning);
    VhDebugPrintf(0, "- %s", warning.CStr());
}

// The member is cleared before Release, so it never points to a transform this window has given
// up, and a second call finds null and does nothing.
void VhAppMeasReflectiveBase::ReleaseEvaluationTrafo()
{
    VhTrafo* trafo = m_EvaluationTrafo;
    m_EvaluationTrafo = nullptr;
    if (trafo) trafo->Release();
}

// Tests the number of readings first, then the correlation. A wrong count throws, a poor
// correlation only warns. m_OverrideAllTests skips both tests; m_OverrideScanAlignment skips just
// the second, and measured then keeps any extra columns.
void VhAppMeasReflectiveBase::EvaluateScanMeasurement(const VhMatrix& expected, VhMatrix& measured,
                                                      bool exact)
{
    VhDebugPrintf(0, "VhAppMeasReflectiveBase::EvaluateScanMeasurement");
    if (m_OverrideAllTests) return;
    const int32_t got = measured.GetCols();
    const int32_t wanted = expected.GetCols();
    // For 20 patches, exact refuses 19 readings as well as 21. Otherwise only 19 is refused, and
    // the surplus is left for CorrelateStrip to cut off.
    if (exact ? got != wanted : got < wanted)
    {
        VhSystem::Beep(1);
        const VhString warning =
            VhTranslateText("Bad strip measurement! Please repeat the last measurement.",
                            "Bad strip measurement! Please repeat the last measurement.") +
            " " +
            VhTranslateText("Measured %1 instead of %2 patches.",
                            "Measured %1 instead of %2 patches.")
                .Replace("%1", VhString::Format("%d", got))
                .Replace("%2", VhString::Format("%d", wanted));
        ShowWarning(warning);
        VhDebugPrintf(0, "- %s", warning.CStr());
        VhSystem::Sleep(BadStripPauseMs);
        throw VhError(VhIllegalMeasurementData, warning.CStr(), __FILE__, __LINE__);
    }
    if (!m_OverrideScanAlignment) CorrelateStrip(expected, measured);
}

double VhAppMeasReflectiveBase::ScoreStrip(const VhMatrix& expected, const VhMatrix& candidate)
{
    return VhStripCorrelation(expected, candidate, false);
}

// Finds the run of columns in measured that fits the expected strip best, in either direction. It
// needs at least as many readings as patches, which EvaluateScanMeasurement has checked. On
// success measured is cut down to that run; below the minimum correlation it stays untouched.
void VhAppMeasReflectiveBase::CorrelateStrip(const VhMatrix& expected, VhMatrix& measured)
{
    const int32_t c = expected.GetCols();
    double best = -1.0;
    VhMatrix window(measured.GetRows(), c, measured.GetType());
    VhMatrix bestWindow;
    // With 3 patches and 5 readings the offsets are 0 to 2, which gives six candidates. At offset
    // 1 the forward one takes columns 1, 2, 3 and the reversed one 3, 2, 1.
    for (int32_t offset = 0; offset <= measured.GetCols() - c; ++offset)
    {
        for (const bool reversed : {false, true})
        {
            for (int32_t k = 0; k < c; ++k)
                window.SetColumn(k, measured.GetColumn(reversed ? offset + c - 1 - k : offset + k));
            const double score = ScoreStrip(expected, window);
            // Only a strictly better score wins, so on a tie the smaller offset stays, and forward
            // before reversed.
            if (score > best)
            {
                best = score;
                bestWindow = window;
            }
        }
    }
    const VhString summary =
        VhString::Format("%d Measurements, %4.2f Best Correlation\n", measured.GetCols(), best);
    VhDebugPrintf(0, "- %s", summary.CStr());
    SendToUI(VhCommMessage(VhAddLog, 0, 0, summary, 0));
    if (best < MinimumStripCorrelation)
    {
        WarnQuestionable(
            "Questionable strip measurement! Please validate or repeat the last measurement.");
        return;
    }
    // From here column k of measured stands for column k of expected, which EvaluateMeasurement
    // relies on when it compares column by column.
    measured = bestWindow;
    ShowWarning(VhString(""));
}

// Column k of device and of measured must belong to the same patch, and entry k of indexList names
// that patch on the chart. One patch that differs by QuestionableDifference or more is enough for
// false.
bool VhAppMeasReflectiveBase::EvaluateMeasurement(const VhMatrix& device, const VhMatrix& measured,
                                                  const VhString& indexList)
{
    VhDebugPrintf(0, "VhAppMeasReflectiveBase::EvaluateMeasurement");
    bool accepted = true;
    try
    {
        ShowWarning(VhString(""));
        // Without a transform there is no prediction to compare with, so the measurement is
        // accepted and measuring can move on.
        if (!m_EvaluationTrafo)
        {
            VhDebugPrintf(0, "- %s", "Measure evaluation is deactivated!");
            UpdateMarks();
            return accepted;
        }
        const VhString path = m_EvaluationProfile.GetPath();
        VhDebugPrintf(0, "- Evaluate measurement against profile: %s",
                      path.IsEmpty() ? "None" : path.CStr());
        const VhMatrix measuredLab = VhConvertColorMatrix(VhColorTypeLab, measured);
        VhMatrix predicted;
        for (int32_t i = 0; i < device.GetCols(); ++i)
        {
            const VhVector lab =
                VhConvertColor(VhColorTypeLab, m_EvaluationTrafo->Apply(device.GetColumn(i)));
            // Size and type of the matrix come from the first converted colour, so it cannot be
            // created before the loop.
            if (i == 0) predicted = VhMatrix(lab.GetSize(), device.GetCols(), lab.GetType());
            predicted.SetColumn(i, lab);
        }
        VhRefArray<VhString> tokens;
        indexList.Tokenize(tokens, " ");
        const int32_t entries = indexList.IsEmpty() ? predicted.GetCols() : tokens.GetCount();
        // E76 is the straight-line distance in Lab: equal L with offsets of 3 in a and 4 in b
        // gives 5.
        VhColorDifference metric(VhColorDifference::E76);
        for (int32_t k = 0; k < entries; ++k)
        {
            // With the list "4 5 6 7 " column 2 belongs to patch 6; with an empty list column k is
            // patch k.
            const int32_t p = indexList.IsEmpty() ? k : std::atoi(tokens.GetAt(k).CStr());
            // A list made from a partly filled grid can name places past the last patch; such
            // entries are passed over, as are patches without a reading.
            if (k >= predicted.GetCols() || p < 0 || p >= m_PatchInfo.GetCount() ||
                !m_PatchInfo.IsMeasured(p))
                continue;
            const double difference =
                metric.Difference(measuredLab.GetColumn(k), predicted.GetColumn(k));
            if (difference >= QuestionableDifference)
            {
                accepted = false;
                VhDebugPrintf(0, "- Patch %02d: %3.2f dE", p, difference);
            }
            m_PatchInfo.At(p).difference = difference;
        }
        if (!accepted)
            WarnQuestionable(
                "Questionable patch measurement! Please validate the last measured patches.");
        UpdateMarks();
        ScrollToSelection();
    }
    catch (const VhError& error)
    {
        // An error ends the evaluation but not the measuring: the result reached so far is
        // returned, which is true unless a patch had already been found questionable.
        VhDebugPrintf(0, "- evaluation ended: %s", error.GetText());
    }
    catch (const std::exception& error)
    {
        VhDebugPrintf(0, "- evaluation ended: %s", error.what());
    }
    return accepted;
}

bool VhAppMeasReflectiveBase::EvaluateAllMeasurements()
{
    return EvaluateMeasurement(m_Chart.GetData(VhColorClassDevice), m_Measurements, VhString(""));
}

void VhAppMeasReflectiveBase::SetEvaluationProfile(const VhFileSpec& profile)
{
    if (VhSystem::FileExists(profile) && !m_OverrideMeasureTest)
    {
        VhICCProfile icc;
        icc.ReadFile(profile, VhICCReadAll);
        // The new transform is built before the old one is released, so an exception while the
        // profile is read leaves the previous evaluation in place.
        VhTrafo* trafo = icc.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr);
        ReleaseEvaluationTrafo();
        m_EvaluationTrafo = trafo;
        m_EvaluationProfile = profile;
        return;
    }
    // A missing profile file or a set m_OverrideMeasureTest leads here and turns the evaluation
    // off.
    ReleaseEvaluationTrafo();
}
