#pragma once

#include "VhMatrix.h"
#include "VhObjectPtr.h"

#include <cstdint>
#include <vector>

class VhProgress;
class VhTrafo;
class VhTrafoList;

// A chain applied to a path of colours (one per column, in path order) so that the device values
// an inverse search finds stay continuous along the path: the path is resampled to 2^j + 1
// colours, the ends are evaluated first and every midpoint then searches within bounds predicted
// from its evaluated neighbours, starting from their mean; the results are resampled back to the
// path's length. Paths of up to two colours are applied as they are. The inverse's own limit
// function and start value are back as they were afterwards. No chain is VhArgErr.
VhMatrix VhApplyAlongPath(VhTrafo* chain, const VhMatrix& path);
// The same with each level's midpoints over the workers, worker w through chains[w]: the chains
// must answer alike and share no state their Apply changes, and the result is then that of the
// first alone.
VhMatrix VhApplyAlongPath(const std::vector<VhObjectPtr<VhTrafo>>& chains, const VhMatrix& path);

// Replaces the front of a chain, up to and including its last inverse colour transform, by a link
// sampled from it at the quality: kind 0 a plain link, 1 a link with its nodes averaged, 2 a link
// that solves its nodes from coarse to fine grids. The chain then records its input, runs the
// members that stood before the inverse, feeds the recorded input to the link and continues with
// the members that followed the inverse. A chain without an inverse is left as it is, as is every
// chain when building the link fails. A kind outside 0..2 is VhArgErr, whatever the chain.
void VhLinkChainThroughInverse(VhTrafoList* chain, int32_t quality, int32_t kind,
                               VhProgress* progress);
// As above with the link sampled in pieces over the workers, chains[w] on worker w: the searches
// keep state in the inverse and the members before it, so each chain must be built alike from
// members of its own. The first chain is the one rebuilt, with the link it alone would get; the
// others are left as they are. No chains, or a null first one, change nothing.
void VhLinkChainThroughInverse(const std::vector<VhObjectPtr<VhTrafoList>>& chains, int32_t quality,
                               int32_t kind, VhProgress* progress);
