#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

// Runs one piece of a divided job; worker is the index (0 .. threads - 1) of the thread that runs
// it, so each worker can use objects of its own.
using VhPieceRun = std::function<void(int32_t piece, int32_t worker)>;
// Told on the calling thread each time one more piece has finished: 1, 2, ... pieces. An empty
// one asks for no reports: the calling thread then sleeps until the workers are done, instead of
// waking for every piece.
using VhPiecesFinished = std::function<void(int32_t finished)>;

// Runs run for every piece 0 .. pieces - 1 once. With more than one thread the calling thread is
// worker 0 and takes pieces beside up to threads - 1 workers, each starting on a run of
// consecutive pieces of its own, and reports finished pieces between its own and then until the
// workers are done; with one thread, or when no thread can be started, it runs the pieces in
// order alone. The first error of a piece or of finished stops the remaining pieces and is thrown
// here once no piece runs; no piece runs after the call. The worker threads are kept for the next
// call; the call does not wait for a worker that comes too late to find a piece.
void VhRunPieces(int32_t pieces, int32_t threads, const VhPieceRun& run,
                 const VhPiecesFinished& finished);

// Runs run for every piece as VhRunPieces does, without reports, but every piece runs to its end
// whatever the others do, and the error thrown is that of the lowest failing piece: the one a
// single thread going through the pieces in order would have met first.
void VhRunPiecesFirstErrorInOrder(int32_t pieces, int32_t threads, const VhPieceRun& run);

// Runs lead and, beside it on a worker when there is a processor for one, other; on one thread
// lead runs first. Each is told whether it runs on the calling thread, the only one that may
// report progress. Both run to their end, and other's error is thrown before lead's: the one a
// single thread taking other first would have met.
void VhRunSideBySide(const std::function<void(bool onCaller)>& lead,
                     const std::function<void(bool onCaller)>& other);

// Runs span(first, count) over count elements of size bytes each, in pieces of 256 KiB taken by
// up to one worker per processor; a run of one piece stays on the caller. A fit's large tables
// were emptied and copied on its calling thread, where the kernel's zeroing of their fresh pages
// on first touch cost more than their arithmetic.
void VhRunSpanPieces(size_t count, size_t size,
                     const std::function<void(size_t first, size_t count)>& span);

template <class T> void VhFillInPieces(T* to, size_t count, const T& value)
{
    VhRunSpanPieces(count, sizeof(T),
                    [&](size_t first, size_t n) { std::fill_n(to + first, n, value); });
}

// to and from must not overlap.
template <class T> void VhCopyInPieces(T* to, const T* from, size_t count)
{
    VhRunSpanPieces(count, sizeof(T),
                    [&](size_t first, size_t n) { std::copy_n(from + first, n, to + first); });
}
