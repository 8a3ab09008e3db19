/*
 * Reads a folder of measured proof files and writes a report that compares them with the aims of a
 * reference. Load has to run before WriteReport: it takes the device values and the reference name
 * from the first file and then stores one record per file. WriteReport evaluates these records
 * into one vector of numbers per report row, with one element per proof, and prints the vectors in
 * blocks of columns. NaN marks a proof that could not be evaluated; the mean leaves it out.
 */
#include "VhPsoProofAnalysis.h"

#include "VhColorChart.h"
#include "VhColors.h"
#include "VhEvaluateColors.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// One line of the result table. The scale multiplies both the evaluator's result and its
// tolerance, so the two stay comparable; information selects a shaded background for the row.
struct ProofReportRow
{
    const char* label;
    int32_t evaluatorRow;
    double scale;
    bool information;
};

// The order here is the printed order. The literals are split after \x94 because a hex escape
// takes in as many hex digits as follow it, and the E of the label would count as one.
constexpr ProofReportRow kProofReportRows[] = {
    {"Paper Deviation \xce\x94"
     "E",
     VhEvaluateColors::RowPaper, 1, false},
    {"Average \xce\x94"
     "E",
     VhEvaluateColors::RowAverage, 1, false},
    {"Maximum \xce\x94"
     "E",
     VhEvaluateColors::RowMaximum, 1, false},
    {"Primaries \xce\x94"
     "E",
     VhEvaluateColors::RowSolid, 1, false},
    {"Primaries \xce\x94"
     "H",
     VhEvaluateColors::RowSolidHue, 1, true},
    {"Grey \xce\x94"
     "H",
     VhEvaluateColors::RowGrayHue, 1, true},
    {"BREL Score", VhEvaluateColors::RowPassed, 100, false},
};
constexpr size_t kProofReportRowCount = sizeof(kProofReportRows) / sizeof(kProofReportRows[0]);

// Beside five proofs the page has no room for a spacer as wide as a proof column, and beside six
// none for the mean at these widths: the writer would push it past the margin or give it a
// negative width.
const char* ProofBlockWidths(bool lastBlock, int32_t count)
{
    if (lastBlock && count == VhPsoProofAnalysis::ProofsPerBlock)
        return "110 55 55 55 55 55 55 5 50";
    if (lastBlock && count == VhPsoProofAnalysis::ProofsPerBlock - 1)
        return "120 60 60 60 60 60 5 60";
    // These widths also serve a last block of up to four proofs: with four, the label, four
    // proofs, the spacer and the mean add up to 120 + 4 * 60 + 60 + 60 = 480.
    return "120 60 60 60 60 60 60 60";
}
} // namespace

VhPsoProofAnalysis::VhPsoProofAnalysis(const VhFileSpec& reportFile)
    : VhPsoAnalysisBase(reportFile, KindProof)
{
    // Called in the body, when the base class and the members are already constructed, because the
    // object hands out a pointer to itself here.
    PrepareWriter(this);
}

// The reference named by the first file sets the aims for the whole folder, so that file is opened
// twice: once for its reference and once as a proof. A file that fails to read is reported
// together with its zero-based index.
bool VhPsoProofAnalysis::Load(const VhString& settingsText,
                              const VhRefArray<VhTestWedge>& references)
{
    VhDataBase settings;
    settings.ReadFromText(settingsText);
    const VhString proofPath = settings.GetString("ProofPath", VhString());
    const std::vector<VhFileSpec> files = proofPath.IsEmpty()
                                              ? std::vector<VhFileSpec>()
                                              : VhPsoListMeasurementFolder(VhFileSpec(proofPath));
    if (files.empty()) return false;
    VhDataBase referenceSettings;
    UseFileReference(files.front(), references, referenceSettings);
    m_ProofRecords.clear();
    for (size_t i = 0; i < files.size(); ++i)
    {
        try
        {
            m_ProofRecords.push_back(ReadMeasurementRecord(files[i]));
        }
        catch (const VhError& error)
        {
            VhPsoThrowFileError(error, files[i], int32_t(i));
        }
    }
    return true;
}

void VhPsoProofAnalysis::UseFileReference(const VhFileSpec& file,
                                          const VhRefArray<VhTestWedge>& references,
                                          VhDataBase& settings)
{
    VhString name;
    try
    {
        // The device values are stored before the keyword is read, and both feed the evaluation
        // later on.
        const VhObjectPtr<VhColorChart> chart(new VhColorChart(file), true);
        m_DeviceValues = chart->GetData(VhColorTypeCMYK);
        name = chart->GetKeyword("USED_REFERENCE", VhString());
    }
    catch (const VhError&)
    {
        // The proofs themselves are read next and report their own errors.
    }
    UseReference(name, references, settings);
}

// Example: "House_Proof_A4.txt" splits into House, Proof, A4 and txt and gives "House Proof" above
// "A4 txt". Runs of separators produce no empty tokens.
VhString VhPsoProofAnalysis::ProofHeaderText(const VhString& name)
{
    std::vector<std::string> tokens;
    std::string token;
    // The loop has no end condition because the terminating zero must still pass through the body,
    // where it closes the last token.
    for (const char* p = name.CStr();; ++p)
    {
        if (*p == 0 || std::strchr(" \n\t,;._", *p))
        {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
            if (*p == 0) break;
        }
        else
            token += *p;
    }
    const size_t n = tokens.size();
    // With one or two tokens nothing would be left for the upper line, and the header stays empty.
    if (n <= 2) return VhString();
    std::string text;
    for (size_t i = 0; i + 2 < n; ++i)
    {
        if (i > 0) text += ' ';
        const std::string& t = tokens[i];
        // A blank after ten characters gives a long token a place to wrap: "Certification" becomes
        // "Certificat ion".
        text += t.size() > 10 ? t.substr(0, 10) + " " + t.substr(10) : t;
    }
    text += "\n" + tokens[n - 2] + " " + tokens[n - 1];
    return VhString(text.c_str());
}

// Converts all the headers, not just those of the range, so that the start index in the range
// still fits the list. The first cell passed in is replaced by "Page".
bool VhPsoProofAnalysis::WriteHeaderRow(const std::vector<int32_t>& range,
                                        const std::vector<VhString>& headers, const VhString&,
                                        const VhString& lastCell)
{
    std::vector<VhString> texts;
    texts.reserve(headers.size());
    for (const VhString& header : headers)
        texts.push_back(ProofHeaderText(header));
    return VhPsoAnalysisBase::WriteHeaderRow(range, texts, "Page", lastCell);
}

void VhPsoProofAnalysis::WriteRequirements()
{
    WriteRequirementTables("Requirements ISO 12647-7", VhEvaluateProof, {});
}

void VhPsoProofAnalysis::WriteReport()
{
    VhDocWriter* const w = m_Writer;
    w->SetOption("Align", "Center");
    w->Heading(VhTranslateText("Remeasurement of Proofs"), true, true, false);
    w->NewLine();
    WriteRequirements();
    w->NewLine();
    w->NewLine();

    // A proof the evaluator rejects keeps no number: its cells show "--".
    const int32_t proofs = int32_t(m_ProofRecords.size());
    std::vector<VhVector> rowValues;
    // One vector per report row, indexed by proof.
    for (size_t r = 0; r < kProofReportRowCount; ++r)
        rowValues.emplace_back(proofs);
    std::vector<VhString> names;
    std::vector<VhMatrix> measured;
    for (int32_t i = 0; i < proofs; ++i)
    {
        const PsoMeasurementRecord& record = m_ProofRecords[size_t(i)];
        names.push_back(record.name);
        measured.push_back(record.values);
        VhEvaluateColors evaluator(VhEvaluateProofCertification);
        evaluator.SetData(m_DeviceValues, m_AimValues, record.values);
        const bool evaluated = evaluator.Evaluate();
        for (size_t r = 0; r < kProofReportRowCount; ++r)
        {
            const int32_t row = kProofReportRows[r].evaluatorRow;
            if (!evaluated)
                rowValues[r][i] = std::numeric_limits<double>::quiet_NaN();
            else if (row == VhEvaluateColors::RowGrayHue)
                rowValues[r][i] = VhPsoGrayHueDeviation(evaluator, m_DeviceValues);
            else
                rowValues[r][i] = evaluator.GetResult(row) * kProofReportRows[r].scale;
        }
    }
    // Needs no data, as it is asked for tolerances alone. It uses the same method as the
    // requirement tables at the top of the report.
    const VhEvaluateColors tolerances(VhEvaluateProof);

    w->SaveState();
    // With 14 proofs the blocks start at 0, 6 and 12, and the last one holds two. Exactly six
    // proofs make a single block that is also the last.
    for (int32_t start = 0; start < proofs; start += ProofsPerBlock)
    {
        const bool lastBlock = proofs - start <= ProofsPerBlock;
        const int32_t count = lastBlock ? proofs - start : ProofsPerBlock;
        w->SetOption("CellWidths", ProofBlockWidths(lastBlock, count));
        const std::vector<int32_t> range = {start, count, proofs};
        // The last block has three columns besides the proofs: label, spacer and mean. Earlier
        // blocks have the label alone.
        w->BeginTable(lastBlock ? count + 3 : count + 1);
        w->SetOption("TextSize", "8");
        w->SetOption("Font", "Courier");
        w->SetOption("TableCellHeight", "11");
        WriteHeaderRow(range, names, VhString(), lastBlock ? VhString("Mean") : VhString());
        for (size_t r = 0; r < kProofReportRowCount; ++r)
        {
            const ProofReportRow& row = kProofReportRows[r];
            // The mean covers the valid values of all proofs, not those of the current block, and
            // stays NaN when there are none.
            std::vector<double> valid;
            for (int32_t i = 0; i < proofs; ++i)
                if (!std::isnan(rowValues[r][i])) valid.push_back(rowValues[r][i]);
            const double mean =
                valid.empty() ? std::numeric_limits<double>::quiet_NaN()
                              : VhClippedAverage(VhVector(int32_t(valid.size()), 0, valid.data()));
            const VhVector background = row.information ? VhPsoInformationBackground() : VhVector();
            w->ColoredTableCell(VhTranslateText(row.label), VhVector(), background);
            // Set for the value cells of this row and cleared after the loop, so that the shading
            // does not carry over to later tables.
            m_RowBackground = background;
            WriteValueCells(range, rowValues[r],
                            tolerances.GetTolerance(row.evaluatorRow) * row.scale,
                            lastBlock ? &mean : nullptr);
        }
        m_RowBackground = VhVector();
        w->EndTable();
        w->NewLine();
    }
    w->RestoreState();
    w->NewLine();
    WriteSolidToneTable(measured);
}
