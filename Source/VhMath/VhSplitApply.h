#pragma once

#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhSplitRun.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class VhProgress;

// Columns in one piece of a divided matrix application: fixed, so that which columns go together
// does not depend on the number of processors.
constexpr int32_t VhSplitApplyColumns = 32;

// Workers worth starting for a matrix of that many columns: one per processor, but no more than
// there are pieces, and at least 1.
int32_t VhSplitApplyThreads(int32_t columns);

// Pieces of pieceColumns that many columns make, the last one maybe shorter.
int32_t VhSplitApplyPieces(int32_t columns, int32_t pieceColumns = VhSplitApplyColumns);
// The report of a divided job of that many pieces that gives progress the share finished; none
// is asked for without a progress.
VhPiecesFinished VhPieceProgress(VhProgress* progress, int32_t pieces);
// Runs piece(first, count, worker) for every piece of the columns, the pieces taken by threads
// workers (VhRunPieces, which finished and the errors follow).
void VhRunColumnPieces(
    int32_t columns, int32_t threads,
    const std::function<void(int32_t first, int32_t count, int32_t worker)>& piece,
    const VhPiecesFinished& finished, int32_t pieceColumns = VhSplitApplyColumns);

// Runs span(first, end) over that many columns in pieces of pieceColumns, on up to one worker per
// processor, for columns that each stand alone; a single piece runs on the caller.
void VhRunColumnSpans(int32_t columns, int32_t pieceColumns,
                      const std::function<void(int32_t first, int32_t end)>& span);

// Columns first .. first + count - 1 of in, as a matrix of their own: a piece's input.
VhMatrix VhPieceColumns(const VhMatrix& in, int32_t first, int32_t count);

// One chain per worker that a divided application of that many columns starts, each made by
// make(); the chains are made in order on the calling thread.
template <class Make> std::vector<VhObjectPtr<VhTrafo>> VhWorkerChains(int64_t columns, Make make)
{
    std::vector<VhObjectPtr<VhTrafo>> chains;
    const int32_t workers = VhSplitApplyThreads(int32_t(std::min<int64_t>(columns, INT32_MAX)));
    for (int32_t w = 0; w < workers; ++w)
        chains.push_back(make());
    return chains;
}

// The columns of in through chains[w] on worker w, in pieces of pieceColumns that the workers
// take (VhRunPieces); a caller whose columns each take long may ask for shorter pieces, which
// leave less work to the last workers.
//
// Each chain must share no state that its Apply changes with the others. Each piece is the
// ApplyMatrix of its own columns, so the result is that of one chain on one thread whenever the
// chains answer alike and no column depends on those before it. Progress is the share of finished
// pieces, reported from the calling thread; an error of a piece or of the progress ends the call
// once the workers have stopped.
VhMatrix VhApplyMatrixSplit(const VhMatrix& in, const std::vector<VhObjectPtr<VhTrafo>>& chains,
                            VhProgress* progress, int32_t pieceColumns = VhSplitApplyColumns);
