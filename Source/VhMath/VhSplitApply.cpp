#include "VhSplitApply.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>

int32_t VhSplitApplyThreads(int32_t columns)
{
    const int32_t pieces = (std::max(columns, 0) + VhSplitApplyColumns - 1) / VhSplitApplyColumns;
    return std::max(1, std::min(VhProcessorCount(), pieces));
}

VhMatrix VhApplyMatrixSplit(const VhMatrix& in, const std::vector<VhObjectPtr<VhTrafo>>& chains,
                            VhProgress* progress)
{
    if (chains.empty()) VH_THROW_MSG(VhArgErr, "a divided matrix application needs a chain");
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        if (!chain.Get())
            VH_THROW_MSG(VhPtrInvalid, "a worker of a divided application has no chain");
    const int32_t columns = in.GetCols();
    if (columns <= VhSplitApplyColumns) return chains.front()->ApplyMatrix(in, progress);

    // Every piece gets its own input and output, so the workers share no matrix buffer.
    const int32_t pieces = (columns + VhSplitApplyColumns - 1) / VhSplitApplyColumns;
    std::vector<VhMatrix> inputs(static_cast<size_t>(pieces));
    std::vector<VhMatrix> outputs(static_cast<size_t>(pieces));
    for (int32_t p = 0; p < pieces; ++p)
    {
        const int32_t first = p * VhSplitApplyColumns;
        const int32_t count = std::min(VhSplitApplyColumns, columns - first);
        VhMatrix piece(in.GetRows(), count, in.GetType());
        for (int32_t c = 0; c < count; ++c)
            piece.SetColumn(c, in.GetColumn(first + c));
        inputs[size_t(p)] = piece;
    }
    VhRunPieces(
        pieces, int32_t(chains.size()),
        [&](int32_t piece, int32_t worker) {
            outputs[size_t(piece)] =
                chains[size_t(worker)]->ApplyMatrix(inputs[size_t(piece)], nullptr);
        },
        [&](int32_t finished)
        {
            if (progress) progress->SetProgress(double(finished) / double(pieces));
        });

    const VhMatrix& head = outputs.front();
    VhMatrix out(head.GetRows(), columns, head.GetType());
    for (int32_t p = 0; p < pieces; ++p)
    {
        const VhMatrix& piece = outputs[size_t(p)];
        if (piece.GetRows() != head.GetRows())
            VH_THROW_MSG(VhDimMismatch, "the workers' chains answer with different channel counts");
        for (int32_t c = 0; c < piece.GetCols(); ++c)
            out.SetColumn(p * VhSplitApplyColumns + c, piece.GetColumn(c));
    }
    return out;
}
