#pragma once

#include "VhDocWriter.h"
#include "VhPsoAnalysisBase.h"

#include <vector>

// The analysis of remeasured proofs: each proof file evaluated against the reference's aims with
// the proof-certification method, shown in blocks of six proofs with a mean over all of them.
// Its report has no page header or footer.
class VhPsoProofAnalysis : public VhPsoAnalysisBase, public VhDocWriterCallback
{
public:
    static constexpr int32_t ProofsPerBlock = 6;

    explicit VhPsoProofAnalysis(const VhFileSpec& reportFile);

    // settings: "ProofPath"; false when the folder holds no file.
    bool Load(const VhString& settings, const VhRefArray<VhTestWedge>& references) override;
    void WriteReport() override;
    // Headers are the proof-file names, range [start, count, total].
    bool WriteHeaderRow(const std::vector<int32_t>& range, const std::vector<VhString>& headers,
                        const VhString& firstCell, const VhString& lastCell) override;
    // A file that cannot be read leaves the reference name empty; errors of the reference pass.
    void UseFileReference(const VhFileSpec& file, const VhRefArray<VhTestWedge>& references,
                          VhDataBase& settings) override;
    void WriteRequirements();

    // The two-line column header of a proof name: the leading tokens, then the last two.
    static VhString ProofHeaderText(const VhString& name);

    const std::vector<PsoMeasurementRecord>& GetProofRecords() const { return m_ProofRecords; }

private:
    std::vector<PsoMeasurementRecord> m_ProofRecords;
};
