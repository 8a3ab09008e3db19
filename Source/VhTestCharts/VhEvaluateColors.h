#pragma once

#include "VhDataBase.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// Evaluation methods: print, proof, proof certification, and DeltaE-2000 without a score.
enum VhEvaluationMethod : int32_t
{
    VhEvaluatePrint = 0,
    VhEvaluateProof = 1,
    VhEvaluateProofCertification = 2,
    VhEvaluateDeltaE2000 = 3,
};

// Flag bits of a patch after an evaluation.
constexpr int32_t VhEvalPatchPaper = 0x1;
constexpr int32_t VhEvalPatchPaperFailed = 0x2;
constexpr int32_t VhEvalPatchSolid = 0x4;
constexpr int32_t VhEvalPatchSolidFailed = 0x8;
constexpr int32_t VhEvalPatchSolidHueFailed = 0x10;
constexpr int32_t VhEvalPatchSecondary = 0x20;
constexpr int32_t VhEvalPatchSecondaryFailed = 0x40;
constexpr int32_t VhEvalPatchTertiary = 0x100;
constexpr int32_t VhEvalPatchTertiaryFailed = 0x200;
constexpr int32_t VhEvalPatchGray = 0x800;
constexpr int32_t VhEvalPatchGrayFailed = 0x1000;
constexpr int32_t VhEvalPatchEvaluated = 0x4000;
constexpr int32_t VhEvalPatchFailed = 0x8000;
constexpr int32_t VhEvalPatchPrimary = 0x20000;
constexpr int32_t VhEvalPatchPrimaryFailed = 0x40000;
constexpr int32_t VhEvalPatchPrimaryHueFailed = 0x80000;

// Judges a measured chart, typically a control strip, against its reference values: colour
// differences collected per patch class into 15 result rows, each with the tolerance of the
// method (not above 0: not judged; a value fails only when strictly greater), a flag word per
// patch, a score and the fraction of patches within tolerance. Embedded by value in its users.
class VhEvaluateColors
{
public:
    static constexpr int32_t RowCount = 15;
    static constexpr int32_t RowPaper = 0;
    static constexpr int32_t RowAverage = 1;
    static constexpr int32_t RowMaximum = 2;
    static constexpr int32_t RowSolid = 3;
    static constexpr int32_t RowSolidHue = 4;
    static constexpr int32_t RowPrimary = 5;
    static constexpr int32_t RowPrimaryHue = 6;
    static constexpr int32_t RowSecondary = 7;
    static constexpr int32_t RowTertiary = 8;
    static constexpr int32_t RowGrayHue = 9;
    static constexpr int32_t RowGrayMaximum = 10;
    static constexpr int32_t RowScore = 11;
    static constexpr int32_t RowPassed = 12;
    static constexpr int32_t RowWorstRatio = 13;

    VhEvaluateColors();
    // A method outside 0..3 is VhArgErr.
    explicit VhEvaluateColors(int32_t method);

    // Shares the caller's matrices: device values, reference and measured colours, one column per
    // patch.
    void SetData(const VhMatrix& device, const VhMatrix& reference, const VhMatrix& measured);
    // A method outside 0..3 is VhArgErr; it is kept all the same, with the old tolerances.
    void SetMethod(int32_t method);
    int32_t GetMethod() const { return m_Method; }

    // Empty beyond row 12.
    static VhString GetRowName(int32_t row);
    // Rows outside 0..14 are VhIndexError.
    double GetResult(int32_t row) const;
    double GetTolerance(int32_t row) const;
    // Result over tolerance, or -1 when the row has no result or is not judged.
    double GetRatio(int32_t row) const;

    void SetKeyword(const VhString& key, const VhString& text);
    VhString GetKeyword(const VhString& key, const VhString& defaultText) const;

    // Patches in device values, the same count of CIE colours in reference and measured values.
    bool HasValidData() const;
    // Drops the data and results; keeps method, tolerances and flags.
    void Clear(bool removeKeywords);
    // 0 outside the device values; VhIndexError for a patch not evaluated yet.
    int32_t GetPatchFlags(int32_t patch) const;

    // False, with nothing changed, when the data are not valid.
    bool Evaluate();

private:
    int32_t m_Method = VhEvaluatePrint;
    VhMatrix m_Device;
    VhMatrix m_Reference;
    VhMatrix m_Measured;
    VhDataBase m_Keywords;
    VhVector m_Results;
    VhVector m_Tolerances;
    VhRefArray<int32_t> m_PatchFlags;
    bool m_Dirty = true;
};
