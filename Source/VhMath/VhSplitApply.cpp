/*
 * Divides work on a matrix's columns into pieces of fixed width and runs them on several threads.
 * VhRunColumnPieces turns piece numbers into column ranges for VhRunPieces, and VhRunColumnSpans
 * is its simpler form for work that needs no worker number. VhApplyMatrixSplit uses it to send
 * each piece through the chain of its worker, then checks the shapes of the answers and joins them
 * in a second parallel run. Piece p starts at column p * pieceColumns throughout, which is what
 * puts each result back in its place.
 */
#include "VhSplitApply.h"

#include "VhError.h"
#include "VhProgress.h"
#include "VhSplitRun.h"
#include "VhThread.h"

#include <algorithm>

int32_t VhSplitApplyThreads(int32_t columns)
{
    // 100 columns make 4 pieces, so at most 4 workers; no columns make 0 pieces, which the outer
    // max raises to 1.
    return std::max(1, std::min(VhProcessorCount(), VhSplitApplyPieces(columns)));
}

int32_t VhSplitApplyPieces(int32_t columns, int32_t pieceColumns)
{
    // Rounds up without adding to columns first, which could overflow near the largest int32_t: 64
    // columns make 2 pieces of 32, and 65 make 3.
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
            // The last piece takes what is left: 70 columns in pieces of 32 give counts of 32, 32
            // and 6.
            piece(first, std::min(pieceColumns, columns - first), worker);
        },
        finished);
}

void VhRunColumnSpans(int32_t columns, int32_t pieceColumns,
                      const std::function<void(int32_t first, int32_t end)>& span)
{
    if (pieceColumns < 1) VH_THROW_MSG(VhArgErr, "column pieces need columns");
    const int32_t pieces = VhSplitApplyPieces(columns, pieceColumns);
    VhRunColumnPieces(
        columns, pieces > 1 ? std::min(VhProcessorCount(), pieces) : 1,
        [&](int32_t first, int32_t count, int32_t) { span(first, first + count); },
        VhPiecesFinished(), pieceColumns);
}

VhMatrix VhPieceColumns(const VhMatrix& in, int32_t first, int32_t count)
{
    const int32_t rows = in.GetRows();
    VhMatrix part(rows, count, in.GetType());
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < count; ++c)
            part(r, c) = in(r, first + c);
    return part;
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

    // Every piece gets its own input and output, so the workers share no matrix buffer; each
    // worker copies its piece's columns out of the input, which it only reads.
    const int32_t pieces = VhSplitApplyPieces(columns, pieceColumns);
    // The vector gets its full size before the workers start, so each piece assigns its own
    // element and nothing is reallocated meanwhile.
    std::vector<VhMatrix> outputs(static_cast<size_t>(pieces));
    // One worker per chain: the worker number indexes chains, so the thread count must not exceed
    // their number.
    VhRunColumnPieces(
        columns, int32_t(chains.size()),
        [&](int32_t first, int32_t count, int32_t worker)
        {
            outputs[size_t(first / pieceColumns)] =
                chains[size_t(worker)]->ApplyMatrix(VhPieceColumns(in, first, count), nullptr);
        },
        VhPieceProgress(progress, pieces), pieceColumns);

    const int32_t outRows = outputs.front().GetRows();
    for (int32_t p = 0; p < pieces; ++p)
    {
        const VhMatrix& piece = outputs[size_t(p)];
        // The join below copies by these sizes, so a chain that answers with another row or column
        // count must be stopped here.
        if (piece.GetRows() != outRows ||
            piece.GetCols() != std::min(pieceColumns, columns - p * pieceColumns))
            VH_THROW_MSG(VhDimMismatch,
                         "the workers' chains answer with matrices of different shapes");
    }
    // Joined over the workers in runs of whole pieces, each piece let go by the worker that
    // copied it: the calling thread neither zeroes nor copies the result, nor frees the pieces,
    // whose blocks came from the workers' heaps. A piece's part of a row is one run of values in
    // either matrix.
    VhMatrix out = VhMatrix::Unfilled(outRows, columns, outputs.front().GetType());
    constexpr size_t joinBytes = size_t(1) << 15;
    // A join covers about 32 KiB of results, and at least one piece. With 3 output rows and 32
    // columns, a piece holds 768 bytes, so 42 go into one join, and 313 pieces make 8 joins.
    // Counting at least one row avoids a division by zero for empty answers.
    const int32_t perJoin = int32_t(std::max<size_t>(
        1, joinBytes / (sizeof(double) * size_t(std::max(outRows, 1)) * size_t(pieceColumns))));
    const int32_t joins = (pieces + perJoin - 1) / perJoin;
    VhRunPieces(
        joins, std::min(VhProcessorCount(), joins),
        [&](int32_t join, int32_t)
        {
            const int32_t end = std::min(pieces, (join + 1) * perJoin);
            for (int32_t p = join * perJoin; p < end; ++p)
            {
                VhMatrix& piece = outputs[size_t(p)];
                const int32_t width = piece.GetCols();
                for (int32_t r = 0; r < outRows; ++r)
                    std::copy_n(piece.GetData() + size_t(r) * size_t(width), width,
                                &out(r, p * pieceColumns));
                piece = VhMatrix();
            }
        },
        VhPiecesFinished());
    return out;
}
