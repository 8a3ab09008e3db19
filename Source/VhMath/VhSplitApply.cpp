#include "VhSplitApply.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <mutex>

int32_t VhSplitApplyThreads(int32_t columns)
{
    return std::max(1, std::min(VhProcessorCount(), VhSplitApplyPieces(columns)));
}

int32_t VhSplitApplyPieces(int32_t columns, int32_t pieceColumns)
{
    return columns > 0 ? (columns - 1) / pieceColumns + 1 : 0;
}

VhPiecesFinished VhPieceProgress(VhProgress* progress, int32_t pieces)
{
    if (!progress) return VhPiecesFinished();
    return [progress, pieces](int32_t finished)
    { progress->SetProgress(double(finished) / double(pieces)); };
}

void VhRunColumnPieces(
    int32_t columns, int32_t threads,
    const std::function<void(int32_t first, int32_t count, int32_t worker)>& piece,
    const VhPiecesFinished& finished, int32_t pieceColumns)
{
    VhRunPieces(
        VhSplitApplyPieces(columns, pieceColumns), threads,
        [&](int32_t index, int32_t worker)
        {
            const int32_t first = index * pieceColumns;
            piece(first, std::min(pieceColumns, columns - first), worker);
        },
        finished);
}

VhMatrix VhApplyMatrixSplit(const VhMatrix& in, const std::vector<VhObjectPtr<VhTrafo>>& chains,
                            VhProgress* progress, int32_t pieceColumns)
{
    if (pieceColumns < 1) VH_THROW_MSG(VhArgErr, "a divided matrix application needs columns");
    if (chains.empty()) VH_THROW_MSG(VhArgErr, "a divided matrix application needs a chain");
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        if (!chain.Get())
            VH_THROW_MSG(VhPtrInvalid, "a worker of a divided application has no chain");
    const int32_t columns = in.GetCols();
    if (columns <= pieceColumns) return chains.front()->ApplyMatrix(in, progress);

    // Every piece gets its own input, which its worker copies out of the input (only read), and
    // writes its answer's columns straight into the result, which the first piece to finish
    // makes: the workers share the result's buffer but no element of it, and the calling thread
    // neither joins nor frees the pieces' answers afterwards.
    const int32_t pieces = VhSplitApplyPieces(columns, pieceColumns);
    const int32_t rows = in.GetRows();
    VhMatrix out;
    std::once_flag made;
    std::atomic<bool> uneven{false};
    VhColorType firstType = 0;
    VhRunColumnPieces(
        columns, int32_t(chains.size()),
        [&](int32_t first, int32_t count, int32_t worker)
        {
            VhMatrix part(rows, count, in.GetType());
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < count; ++c)
                    part(r, c) = in(r, first + c);
            const VhMatrix answer = chains[size_t(worker)]->ApplyMatrix(part, nullptr);
            std::call_once(made, [&] { out = VhMatrix::Unfilled(answer.GetRows(), columns, 0); });
            if (answer.GetRows() != out.GetRows() || answer.GetCols() != count)
            {
                uneven = true;
                return;
            }
            if (first == 0) firstType = answer.GetType();
            for (int32_t r = 0; r < answer.GetRows(); ++r)
                std::copy_n(answer.GetData() + size_t(r) * size_t(count), count, &out(r, first));
        },
        VhPieceProgress(progress, pieces), pieceColumns);
    if (uneven)
        VH_THROW_MSG(VhDimMismatch, "the workers' chains answer with matrices of different shapes");
    out.SetType(firstType);
    return out;
}
