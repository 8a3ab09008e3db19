#pragma once

#include "VhDocWriter.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhString.h"

#include <array>
#include <cstdint>

class VhEvaluateColors;
class VhReprofilerStrip;
class VhToneValueCurves;

// The report of a re-optimisation run: the writer for the report file's kind (text, PDF, HTML or
// XML; any other kind raises VhGeneralErr), the page header of every page, the report's sections
// and the finish. Nothing is written to disk before Finish.
class GenReport : public VhDocWriterCallback
{
public:
    explicit GenReport(const VhString& path);
    ~GenReport() override;
    GenReport(const GenReport&) = delete;
    GenReport& operator=(const GenReport&) = delete;

    // The header of every page after the first: program, version and date, page number, a rule.
    void BeginPage(VhDocWriter* writer, int32_t page) override;
    void EndPage(VhDocWriter* writer, int32_t page) override;

    VhDocWriter* GetWriter() const { return m_Writer.Get(); }
    const VhFileSpec& GetFile() const { return m_File; }

    // The document title and the first page's header.
    void WriteTitle();
    // Files with an empty path (measurement, device link) are left out.
    void WriteFiles(const VhFileSpec& measurement, const VhFileSpec& reference,
                    const VhFileSpec& optimized, const VhFileSpec& deviceLink);
    // Blank-separated tokens: adoption key, mode key, brightener, measurement correction ("-" when
    // off), the quoted creation date of the profile and, for a device link, of the link.
    void WriteSettings(const VhString& settings);
    void WriteEvaluationNote(bool comparison);
    // Measured Lab, the reference's and the re-optimised profile's predictions, a column a patch.
    void WriteMeasurementTable(const VhMatrix& measured, const VhMatrix& reference,
                               const VhMatrix& optimized);
    // The one-patch statistics: three quoted Lab triples (paper, reference, re-optimised).
    void WriteLabChart(const VhString& statistics);
    void WriteIsoTable(const VhEvaluateColors& evaluation, bool comparison);
    // Paper, average, maximum and primaries differences, each judged against its limit.
    void WriteIsoTable(const std::array<double, 4>& results, bool comparison);
    // The statistics of two or more patches: mean and maximum before, after, and the gain.
    void WriteComparison(const VhString& statistics, bool profileMode);
    void WriteTviSection(const VhReprofilerStrip& strip, const VhToneValueCurves& actual,
                         const VhToneValueCurves& target);
    // A bar's length on a scale of width points for a maximum: full beyond it, else truncated.
    static int32_t BarLength(double value, double maximum, int32_t width);

    // Ends and saves the document, frees the writer and, when asked, opens the saved file.
    void Finish(bool open);

private:
    void DrawScale(int32_t width, int32_t height, int32_t maximum, const VhString& unit);
    void DrawBar(double x, double y, double width, double height, double labelX,
                 const VhString& text);
    void DrawTviChart(const VhToneValueCurves& actual, const VhToneValueCurves& target,
                      int32_t channel, double width, double height);
    void WriteTviTable(const VhToneValueCurves& actual, const VhToneValueCurves& target,
                       int32_t channel);
    void WriteNoteRow(const char* key);
    void WriteSettingsRow(const VhString& label, const VhString& value, double height);

    VhFileSpec m_File;
    VhObjectPtr<VhDocWriter> m_Writer;
};
