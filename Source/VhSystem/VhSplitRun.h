#pragma once

#include <cstdint>
#include <functional>

// Runs one piece of a divided job; worker is the index (0 .. threads - 1) of the thread that runs
// it, so each worker can use objects of its own.
using VhPieceRun = std::function<void(int32_t piece, int32_t worker)>;
// Told on the calling thread each time one more piece has finished: 1, 2, ... pieces. An empty
// one asks for no reports: the calling thread then sleeps until the workers are done, instead of
// waking for every piece.
using VhPiecesFinished = std::function<void(int32_t finished)>;

// Runs run for every piece 0 .. pieces - 1 once. With more than one thread, up to threads workers
// take the pieces in turn while the calling thread reports finished pieces and waits; with one
// thread, or when no thread can be started, the calling thread runs the pieces in order itself
// as worker 0. The first error of a piece or of finished stops the remaining pieces and is thrown
// here once every worker has ended; no piece runs after the call. The worker threads are kept for
// the next call.
void VhRunPieces(int32_t pieces, int32_t threads, const VhPieceRun& run,
                 const VhPiecesFinished& finished);
