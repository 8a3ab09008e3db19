/*
 * Searches device values that reproduce a target colour, if wanted with few channels. A device
 * transform, set directly or through a profile, must be in place before Optimize runs. Optimize
 * takes a start from the caller or from a full inverse, solves for the allowed channels or for
 * small combinations of them, and with a positive absolute tolerance then empties, fills or
 * removes channels as long as the colour stays acceptable. A bit mask travels through all these
 * steps and names the channels that are still free to move. The inverses are kept between calls
 * and dropped when the transform, metric or ink limits change.
 */
#include "SpotColorOptimizer.h"

#include "VhChannelAnalysis.h"
#include "VhColorDifference.h"
#include "VhColorSetAnalysis.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhInkLimitSeparation.h"
#include "VhInkLimitTrafo.h"
#include "VhInverseBuilders.h"
#include "VhParametricInvColorTrafo.h"
#include "VhSpotColorsMgr.h"
#include "VhTrafoList.h"

#include <limits>
#include <mutex>

namespace
{
constexpr int32_t kSpotDefaultMetric = VhColorDifference::E76;
constexpr int32_t kSpotDefaultMaxChannels = 2;
// EnumerateChannelCombinations has one nested loop per channel of a combination, so a larger value
// needs another loop there.
constexpr int32_t kSpotLargestCombination = 3;
// Channel values within this share of a range end snap onto it at the end.
constexpr double kSpotFinalSnap = 0.001;
// The channel search starts with a tenth of the type's scale, not the inverse's half.
constexpr double kSpotStartStepShare = 0.1;
constexpr double kSpotInkLimitTotal = 400.0;
constexpr double kSpotOneInkTolerance = 1e-8;
constexpr double kSpotLimitRounding = 1e-9;

// The reports of the optimisers, and the full inverses they share: both used from any thread.
std::mutex gSpotReportMutex;
std::mutex gSpotInverseMutex;

// The static is constructed once even with several threads, but its contents are not guarded here:
// callers hold gSpotReportMutex while they use the reference.
VhDataBase& SpotReportDataBase()
{
    static VhObjectPtr<VhDataBase> dataBase(new VhDataBase(), true);
    return *dataBase;
}

// The range test comes before the shift, so a black channel of -1 simply counts as not in the
// mask. Bit n stands for channel n: mask 5 holds channels 0 and 2.
bool SpotHasChannel(int32_t mask, int32_t channel)
{
    return channel >= 0 && channel < 32 && (static_cast<uint32_t>(mask) >> channel) & 1u;
}

int32_t SpotWithout(int32_t mask, int32_t channel)
{
    return static_cast<int32_t>(static_cast<uint32_t>(mask) & ~(1u << channel));
}

VhString SpotFormatValues(const VhVector& values)
{
    VhString text;
    for (int32_t i = 0; i < values.GetSize(); ++i)
        text += VhString::Format("%.1f ", values[i]);
    return text;
}

// Sizes are compared first, so only vectors of equal, nonzero length reach MaxAbsDifference. The
// match is exact: the smallest change of an ink limit counts as different.
bool SpotSameValues(const VhVector& a, const VhVector& b)
{
    return a.GetSize() == b.GetSize() && (a.GetSize() == 0 || a.MaxAbsDifference(b) == 0.0);
}
} // namespace

SpotColorOptimizer::SpotColorOptimizer()
{
    m_SaveInfo = VhGlobalDataGetBool("SpotColorOptimizerSaveInfo", false, false);
    // With no channel allowed, no tolerance and no channel maximum, SolveWithChannels returns its
    // start unchanged, so until Configure is called again Optimize gives back the starting colour.
    Configure(0, kSpotDefaultMetric, 0.0, 1.0, 0);
    LoadClipSettings();
}

SpotColorOptimizer::~SpotColorOptimizer() = default;

VhVector SpotColorOptimizer::Apply(const VhVector& in)
{
    return Optimize(in, VhVector());
}

void SpotColorOptimizer::Configure(int32_t allowed, int32_t metric, double absTolerance,
                                   double relTolerance, int32_t maxChannels)
{
    // The metric is built into both inverses, so they cannot outlive a change of it. The
    // tolerances and channel counts are read per call and need no rebuild.
    if (metric != m_Metric) DropInverses();
    m_Metric = metric;
    m_AbsTolerance = absTolerance;
    m_RelTolerance = relTolerance;
    m_MaxChannels = maxChannels;
    // A positive absolute tolerance overrides the caller's mask: -1 has all 32 bits set, which
    // frees every channel, and the reduction steps decide later which ones to drop.
    m_AllowedChannels = absTolerance > 0.0 ? -1 : allowed;
}

void SpotColorOptimizer::SetProfile(VhICCProfile* profile, int32_t intent)
{
    if (!profile) VH_THROW_MSG(VhArgErr, "The spot-colour optimiser needs a profile");
    VhVector black;
    double total = 400.0;
    profile->GetBlackDeviceValue(black, intent, &total);
    VhString description;
    profile->GetDescription(description);
    VhTrafo* model = VhSpotColorsMgr::Instance().GetDeviceToPCSTrafo(profile, intent, 0, 0);
    // SetDeviceTrafo clears the profile name and key, so both are assigned after it. In the other
    // order the key would be lost and BuildInverse would build a private inverse instead of
    // sharing one.
    SetDeviceTrafo(model, false);
    SetInkMaximum(black, total);
    m_ProfileName = description;
    m_ProfileKey = VhProfileContentKey(*profile);
    m_Intent = intent;
}

void SpotColorOptimizer::SetDeviceTrafo(VhTrafo* trafo, bool adopt)
{
    // Both inverses were built on the previous transform. Setting the same pointer again keeps
    // them.
    if (trafo != m_DeviceTrafo.Get()) DropInverses();
    m_DeviceTrafo = VhObjectPtr<VhTrafo>(trafo, adopt);
    m_ProfileName = VhString();
    m_ProfileKey = VhString();
    // Reset before the null check, so that without a transform no channel is treated as black.
    m_BlackChannel = -1;
    if (!trafo) return;
    VhFindCMYKChannels(trafo, nullptr, nullptr, nullptr, &m_BlackChannel);
    const VhColorType deviceType = trafo->GetSrcType();
    m_Min = VhColorMinVector(deviceType);
    m_Max = VhColorMaxVector(deviceType);
    // The optimiser runs against the transform's direction: colours come in and device values go
    // out, so source and destination types change places.
    SetSrcType(trafo->GetDstType(deviceType));
    SetDstType(deviceType);
}

void SpotColorOptimizer::SetInkMaximum(const VhVector& inkMaximum, double totalInk)
{
    if (!SpotSameValues(inkMaximum, m_InkMaximum) || totalInk != m_TotalInk) DropInverses();
    m_InkMaximum = inkMaximum;
    m_TotalInk = totalInk;
}

void SpotColorOptimizer::LoadClipSettings()
{
    m_ClipLo = VhGlobalDataGetDouble("SpotColorOptimizerClipLo", 5.0, false);
    m_ClipHi = VhGlobalDataGetDouble("SpotColorOptimizerClipHi", 95.0, false);
    m_BlackClipLo = VhGlobalDataGetDouble("SpotColorOptimizerBlackChannelClipLo", 10.0, false);
    m_SingleClipLo = VhGlobalDataGetDouble("SpotColorOptimizerSingleChannelClipLo", 50.0, false);
    m_SingleClipHi = VhGlobalDataGetDouble("SpotColorOptimizerSingleChannelClipHi", 95.0, false);
}

// m_Inverse may point into m_OwnInverse or at an entry of the shared manager, so it is cleared
// together with the owner and never left dangling. A shared entry stays in the manager for other
// optimisers.
void SpotColorOptimizer::DropInverses()
{
    m_OwnInverse = VhObjectPtr<VhTrafo>();
    m_Inverse = nullptr;
    m_ChannelInverse = VhObjectPtr<VhInvColorTrafoChannels>();
}

// Position of a channel within its range, 0 at the minimum and 1 at the maximum: 30 in a range of
// 0 to 100 gives 0.3. A channel with an empty range counts as 0, which avoids the division.
double SpotColorOptimizer::Share(const VhVector& value, int32_t channel) const
{
    const double range = m_Max[channel] - m_Min[channel];
    return range != 0.0 ? (value[channel] - m_Min[channel]) / range : 0.0;
}

VhVector SpotColorOptimizer::DeviceColor(const VhVector& device)
{
    if (!m_DeviceTrafo.Get())
        VH_THROW_MSG(VhPtrInvalid, "The spot-colour optimiser has no device transform");
    return m_DeviceTrafo->Apply(device);
}

double SpotColorOptimizer::Difference(int32_t metric, const VhVector& a, const VhVector& b) const
{
    VhColorDifference difference(metric);
    return difference.Difference(a, b);
}

int32_t SpotColorOptimizer::CountChannels(int32_t mask) const
{
    // The bound matters because a mask of -1 has bits beyond the real channels: for a four-channel
    // device it counts 4, not 32.
    const int32_t channels = m_DeviceTrafo.Get() ? m_DeviceTrafo->GetSrcDim() : 0;
    int32_t count = 0;
    for (int32_t i = 0; i < channels && i < 32; ++i)
        if (SpotHasChannel(mask, i)) ++count;
    return count;
}

// Appends to the list without clearing it, so Optimize can collect several sizes in one list.
// Indices rise from a to c, so a set appears once: channels 0, 1 and 3 taken in pairs give the
// masks 3, 9 and 10.
void SpotColorOptimizer::EnumerateChannelCombinations(VhRefArray<int32_t>& list, int32_t n,
                                                      int32_t allowed, int32_t channelCount) const
{
    if (n < 1 || n > kSpotLargestCombination)
        VH_THROW_MSG(VhUndefProc,
                     VhString::Format("Combinations of %d channels are not tried", n).CStr());
    std::vector<int32_t> channels;
    for (int32_t i = 0; i < channelCount && i < 32; ++i)
        if (SpotHasChannel(allowed, i)) channels.push_back(i);
    const int32_t count = static_cast<int32_t>(channels.size());
    const bool blackAllowed = SpotHasChannel(allowed, m_BlackChannel);
    const auto bit = [&channels](int32_t index) { return int32_t(1u << channels[index]); };
    for (int32_t a = 0; a < count; ++a)
    {
        if (n == 1)
        {
            list.Append(bit(a));
            continue;
        }
        for (int32_t b = a + 1; b < count; ++b)
        {
            if (n == 2)
            {
                list.Append(bit(a) | bit(b));
                continue;
            }
            for (int32_t c = b + 1; c < count; ++c)
            {
                // A difference of 2 between first and last means three consecutive channel
                // numbers. Such a triple is left out if black is allowed but not part of it: with
                // channels 0 to 3 and black at 3, the triple 0, 1, 2 goes and the masks 11, 13 and
                // 14 remain.
                const bool neighbours = channels[c] - channels[a] == 2;
                const bool withBlack = channels[a] == m_BlackChannel ||
                                       channels[b] == m_BlackChannel ||
                                       channels[c] == m_BlackChannel;
                if (neighbours && !withBlack && blackAllowed) continue;
                list.Append(bit(a) | bit(b) | bit(c));
            }
        }
    }
}

VhVector SpotColorOptimizer::SolveWithChannels(const VhVector& target, const VhVector& start,
                                               int32_t mask)
{
    if (!m_DeviceTrafo.Get())
        VH_THROW_MSG(VhPtrInvalid, "The spot-colour optimiser has no device transform");
    // With nothing free to move there is nothing to search, so the start is the answer.
    if (CountChannels(mask) == 0) return start;
    // Built on first use and kept for later searches. Transform, metric and ink limits are fixed
    // into it here, which is why their setters call DropInverses.
    if (!m_ChannelInverse.Get())
    {
        VhObjectPtr<VhInvColorTrafoChannels> inverse(new VhInvColorTrafoChannels, true);
        VhObjectPtr<VhInkLimitTrafo> limit(new VhInkLimitTrafo(kSpotInkLimitTotal, m_InkMaximum),
                                           true);
        if (VhIsDeviceColorType(m_InkMaximum.GetType()))
            limit->SetColorType(m_InkMaximum.GetType());
        limit->SetInkMax(m_InkMaximum);
        limit->SetChannelLimit(m_TotalInk);
        inverse->SetInkLimit(limit.Get(), false);
        inverse->SetRefTrafo(m_DeviceTrafo.Get(), false);
        inverse->SetMetric(m_Metric);
        inverse->SetStartStep(kSpotStartStepShare * VhColorTypeScale(start.GetType()));
        m_ChannelInverse = inverse;
    }
    // The inverse still holds the channels of the previous search, so they are cleared before
    // those of this mask are added.
    m_ChannelInverse->ClearChannels();
    for (int32_t i = 0; i < start.GetSize() && i < 32; ++i)
        if (SpotHasChannel(mask, i)) m_ChannelInverse->AddChannel(i);
    m_ChannelInverse->SetReferenceValue(start);
    m_ChannelInverse->SetStartValue(start);
    return m_ChannelInverse->Apply(target);
}

// Two limits must hold: the candidate may not be much farther from the target than the reference
// is, nor stray far from the reference itself. With d1 = 2, a relative tolerance of 0.5 and an
// absolute one of 1, it must lie within 4 of the target and within 3 of the reference. If d1 and
// the absolute tolerance are both 0, nothing passes.
bool SpotColorOptimizer::IsAcceptable(const VhVector& target, const VhVector& reference,
                                      const VhVector& candidate)
{
    const double d1 = Difference(m_Metric, target, reference);
    // A value that reaches its limit but for rounding is not below it.
    return Difference(m_Metric, target, candidate) <
               d1 + m_RelTolerance * d1 + m_AbsTolerance - kSpotLimitRounding &&
           Difference(m_Metric, reference, candidate) <
               m_RelTolerance * d1 + 2.0 * m_AbsTolerance - kSpotLimitRounding;
}

// Black is judged by its device value and the other channels by their share of the range. With
// limits of 10 and 50, black at 12 stays, while another channel at 40 of 100 may be tried for
// removal.
bool SpotColorOptimizer::IsRemovalCandidate(const VhVector& value, int32_t channel,
                                            int32_t mask) const
{
    if (!SpotHasChannel(mask, channel) || channel >= value.GetSize()) return false;
    if (channel == m_BlackChannel) return value[channel] < m_BlackClipLo;
    return Share(value, channel) < m_SingleClipLo / 100.0;
}

// Only channels still in the mask are touched, and one that snaps leaves the mask. In a range of 0
// to 100, 0.05 becomes 0 and 99.95 becomes 100, while 0.1 stays as it is.
void SpotColorOptimizer::SnapToRangeEnds(VhVector& value, int32_t& mask) const
{
    value.Unshare();
    for (int32_t i = 0; i < value.GetSize() && i < 32; ++i)
    {
        if (!SpotHasChannel(mask, i)) continue;
        // Measured from the nearer end, so that both ends snap alike; a value at the threshold
        // but for rounding stays.
        const double range = m_Max[i] - m_Min[i];
        if (Share(value, i) < kSpotFinalSnap - kSpotLimitRounding)
        {
            value[i] = m_Min[i];
            mask = SpotWithout(mask, i);
        }
        else if (range != 0.0 &&
                 (m_Max[i] - value[i]) / range < kSpotFinalSnap - kSpotLimitRounding)
        {
            value[i] = m_Max[i];
            mask = SpotWithout(mask, i);
        }
    }
}

VhString SpotColorOptimizer::FormatReport(const char* prefix, const VhVector& target,
                                          const VhVector& device)
{
    const VhVector color = DeviceColor(device);
    return VhString::Format("%s%s, dE76: %.02f, dE2000: %.02f, dE(%d): %.02f\n", prefix,
                            SpotFormatValues(device).CStr(),
                            Difference(VhColorDifference::E76, target, color),
                            Difference(VhColorDifference::E2000, target, color), m_Metric,
                            Difference(m_Metric, target, color));
}

// Solves again from a start whose changed channels have been taken out of the mask. On failure
// current and outMask keep their values, so callers can pass their working state directly. On
// success a second attempt also moves near-end channels of the solution to their ends.
bool SpotColorOptimizer::TryReduce(const VhVector& target, const VhVector& start, VhVector& current,
                                   int32_t mask, int32_t& outMask)
{
    // Taken before current changes, so both attempts are measured against the same colour and the
    // second cannot drift away from the first.
    const VhVector reference = DeviceColor(current);
    VhVector solution = SolveWithChannels(target, start, mask);
    if (m_SaveInfo) m_Info += FormatReport("TEST: ", target, solution);
    if (!IsAcceptable(target, reference, DeviceColor(solution))) return false;
    current = solution;
    outMask = mask;
    if (m_SaveInfo) m_Info += "OK\n";
    bool snapped = false;
    // current was just assigned from solution, so the two are separated before the clipping below
    // writes to solution.
    solution.Unshare();
    for (int32_t i = 0; i < solution.GetSize() && i < 32; ++i)
    {
        if (!SpotHasChannel(mask, i)) continue;
        const double share = Share(solution, i);
        if (share < m_ClipLo / 100.0)
        {
            mask = SpotWithout(mask, i);
            // A channel already at its end leaves the mask but does not by itself call for another
            // solve. With clip limits of 5 and 95, a value of 3 in a range of 0 to 100 becomes 0
            // and 97 becomes 100.
            snapped = snapped || solution[i] != m_Min[i];
            solution[i] = m_Min[i];
        }
        else if (share > m_ClipHi / 100.0)
        {
            mask = SpotWithout(mask, i);
            snapped = snapped || solution[i] != m_Max[i];
            solution[i] = m_Max[i];
        }
    }
    if (!snapped) return true;
    const VhVector again = SolveWithChannels(target, solution, mask);
    if (m_SaveInfo) m_Info += FormatReport("TEST: ", target, again);
    if (IsAcceptable(target, reference, DeviceColor(again)))
    {
        current = again;
        outMask = mask;
        if (m_SaveInfo) m_Info += "OK\n";
    }
    // A rejected second attempt is no failure: the first solution and its mask are already stored.
    return true;
}

// Without a profile key the inverse belongs to this object. With one it lives in the manager,
// where optimisers with equal keys share it. Either way m_Inverse remembers it for the next call.
VhTrafo* SpotColorOptimizer::BuildInverse()
{
    if (m_Inverse) return m_Inverse;
    if (!m_DeviceTrafo.Get())
        VH_THROW_MSG(VhPtrInvalid, "The spot-colour optimiser has no device transform");
    const auto build = [this]()
    {
        VhObjectPtr<VhTrafoList> model(new VhTrafoList(m_DeviceTrafo.Get(), nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, false),
                                       true);
        VhObjectPtr<VhMaxKSeparation> separation(
            new VhMaxKSeparation(m_InkMaximum, m_TotalInk, 0.0), true);
        return VhCreateInverseTrafo(model.Get(), m_Metric, separation.Get(), nullptr);
    };
    if (m_ProfileKey.IsEmpty())
    {
        m_OwnInverse = VhObjectPtr<VhTrafo>(build(), true);
        m_Inverse = m_OwnInverse.Get();
        return m_Inverse;
    }
    // Keyed by what the inverse depends on: a recomputed profile under an old name gets its own.
    const VhString key1 = "SpotColorOptimizerInvTrafo";
    const VhString key3 = VhString::Format("%d,%d,%s,%g", m_Intent, m_Metric,
                                           SpotFormatValues(m_InkMaximum).CStr(), m_TotalInk);
    VhSpotColorsMgr& manager = VhSpotColorsMgr::Instance();
    // Held over the test, the build and the fetch, so two threads cannot both find the entry
    // missing and build it. The mutex is not recursive, so a caller must not hold it already;
    // Optimize locks it only after this method has returned.
    std::lock_guard<std::mutex> lock(gSpotInverseMutex);
    if (!manager.HasTrafo(key1, m_ProfileKey, key3))
        manager.PutTrafo(key1, m_ProfileKey, key3, build(), true);
    m_Inverse = manager.GetTrafo(key1, m_ProfileKey, key3);
    return m_Inverse;
}

// Refreshes the ranges, clip settings and report text on each call and reuses the channel inverse,
// so one object must not run two calls at the same time.
VhVector SpotColorOptimizer::Optimize(const VhVector& target, const VhVector& start)
{
    if (!m_DeviceTrafo.Get())
        VH_THROW_MSG(VhPtrInvalid, "The spot-colour optimiser has no device transform");
    const VhColorType deviceType = m_DeviceTrafo->GetSrcType();
    int32_t t = m_AllowedChannels;
    VhVector g = start;
    m_Min = VhColorMinVector(deviceType);
    m_Max = VhColorMaxVector(deviceType);
    LoadClipSettings();
    m_Info = VhString();

    // A start of another colour type, or an empty one such as Apply passes, is replaced by the
    // full inverse's answer.
    if (g.GetType() != deviceType || g.GetSize() == 0)
    {
        VhTrafo* inverse = BuildInverse();
        if (m_OwnInverse.Get())
            g = inverse->Apply(target);
        else
        {
            // The shared inverse keeps state per search.
            std::lock_guard<std::mutex> lock(gSpotInverseMutex);
            g = inverse->Apply(target);
        }
        g.Unshare();
        if (start.GetType() == g.GetType() && start.GetSize() == g.GetSize())
            for (int32_t i = 0; i < g.GetSize() && i < 32; ++i)
                if (SpotHasChannel(m_AllowedChannels, i)) g[i] = start[i];
    }
    if (m_SaveInfo)
    {
        m_Info += "\nstart ";
        m_Info += SpotFormatValues(g);
        m_Info += "\n";
    }
    if (!VhIsKnownColorType(deviceType)) return g;

    const int32_t channels = g.GetSize();
    VhVector m;
    if (m_AbsTolerance > 0.0 || m_MaxChannels > 0)
    {
        const int32_t largest = m_MaxChannels < 1 ? kSpotDefaultMaxChannels : m_MaxChannels;
        VhRefArray<int32_t> combinations;
        for (int32_t n = 1; n <= largest; ++n)
            EnumerateChannelCombinations(combinations, n, t, m_DeviceTrafo->GetSrcDim());
        // A search for a single channel ranks its results by a metric of its own setting, while
        // the solving itself still uses m_Metric.
        const int32_t searchMetric =
            m_MaxChannels == 1
                ? VhGlobalDataGetLong("SpotColorOptimizerColorDifferenceSingleChannel",
                                      VhColorDifference::E2000, false)
                : m_Metric;
        const VhVector white = VhWhiteColor(deviceType);
        VhVector best;
        int32_t bestMask = 0;
        double bestError = std::numeric_limits<double>::infinity();
        for (int32_t k = 0; k < combinations.GetCount(); ++k)
        {
            const int32_t combination = combinations.GetAt(k);
            VhVector o = g.Unshared();
            // Channels outside the combination start at their value in the device white instead of
            // the value from g.
            for (int32_t i = 0; i < channels && i < white.GetSize(); ++i)
                if (!SpotHasChannel(combination, i)) o[i] = white[i];
            const VhVector solution = SolveWithChannels(target, o, combination);
            const double error = Difference(searchMetric, target, DeviceColor(solution));
            // The comparison is strict and the list runs from small to large combinations, so on a
            // tie the one with fewer channels wins.
            if (error < bestError)
            {
                bestError = error;
                best = solution;
                bestMask = combination;
            }
        }
        if (m_MaxChannels < 1)
        {
            m = SolveWithChannels(target, g, t);
            // Both errors are in m_Metric, since the separate search metric applies only when
            // m_MaxChannels is 1. The combination must beat the solution with all allowed channels
            // to replace it.
            if (best.GetSize() > 0 && bestError < Difference(m_Metric, target, DeviceColor(m)))
            {
                m = best;
                t = bestMask;
            }
        }
        else
        {
            if (best.GetSize() == 0)
                VH_THROW_MSG(VhIndexError, "No channel is allowed for the spot colour");
            m = best;
            t = bestMask;
        }
    }
    else
        m = SolveWithChannels(target, g, t);
    m.Unshare();
    if (m_SaveInfo) m_Info += FormatReport("  --> ", target, m);

    if (m_AbsTolerance > 0.0)
    {
        // Channels already at a range end are frozen there, so the steps below neither move nor
        // remove them.
        for (int32_t i = 0; i < channels && i < 32; ++i)
            if (SpotHasChannel(t, i) && (m[i] <= m_Min[i] || m[i] >= m_Max[i]))
                t = SpotWithout(t, i);

        // Weak channels emptied, then strong ones filled, each as one step.
        VhVector o = m.Unshared();
        int32_t mask = t;
        for (int32_t i = 0; i < channels && i < 32; ++i)
            if (SpotHasChannel(t, i) && i != m_BlackChannel && Share(m, i) < m_ClipLo / 100.0)
            {
                mask = SpotWithout(mask, i);
                o[i] = m_Min[i];
            }
        if (!SpotSameValues(o, m)) TryReduce(target, o, m, mask, t);
        o = m.Unshared();
        // Starts again from t, because after a rejected step mask still lacks the weak channels
        // that were not emptied.
        mask = t;
        for (int32_t i = 0; i < channels && i < 32; ++i)
            if (SpotHasChannel(t, i) && Share(m, i) > m_ClipHi / 100.0)
            {
                mask = SpotWithout(mask, i);
                o[i] = m_Max[i];
            }
        if (!SpotSameValues(o, m)) TryReduce(target, o, m, mask, t);

        // Channels removed one at a time, the closest removal first, while one is acceptable.
        if (m_MaxChannels != 1 && !(VhClassifyColor(m, kSpotOneInkTolerance) & VhPatchOneInk))
            for (;;)
            {
                VhVector kept;
                int32_t keptMask = 0;
                double keptError = std::numeric_limits<double>::infinity();
                for (int32_t j = 0; j < channels && j < 32; ++j)
                {
                    if (!IsRemovalCandidate(m, j, t)) continue;
                    VhVector candidate = m.Unshared();
                    candidate[j] = m_Min[j];
                    int32_t candidateMask = SpotWithout(t, j);
                    // Must begin as a copy of m: TryReduce takes its reference colour from this
                    // argument before it overwrites it.
                    VhVector result = m.Unshared();
                    if (!TryReduce(target, candidate, result, candidateMask, candidateMask))
                        continue;
                    const double error = Difference(m_Metric, target, DeviceColor(result));
                    if (error < keptError)
                    {
                        keptError = error;
                        kept = result;
                        keptMask = candidateMask;
                    }
                }
                if (kept.GetSize() == 0) break;
                m = kept.Unshared();
                t = keptMask;
            }

        // Nearly full channels filled, black last.
        for (int32_t index = channels - 1; index >= 0; --index)
        {
            int32_t j = index;
            if (m_BlackChannel > 0 && index == m_BlackChannel)
                j = 0;
            else if (m_BlackChannel > 0 && index == 0)
                j = m_BlackChannel;
            if (!SpotHasChannel(t, j) || Share(m, j) <= m_SingleClipHi / 100.0) continue;
            VhVector filled = m.Unshared();
            filled[j] = m_Max[j];
            // A success updates m and t at once, so the next channel is judged by the new values.
            TryReduce(target, filled, m, SpotWithout(t, j), t);
        }
    }

    SnapToRangeEnds(m, t);
    if (m_SaveInfo)
    {
        // All optimisers write under the same name, so a report replaces the one stored before it.
        std::lock_guard<std::mutex> lock(gSpotReportMutex);
        SpotReportDataBase().SetString("SpotColorOptimizer", m_Info);
    }
    return m;
}

// Treats each column as one target. Columns beyond those of starts get an empty start and so begin
// from the full inverse.
VhMatrix SpotColorOptimizer::OptimizeMatrix(const VhMatrix& targets, const VhMatrix& starts)
{
    VhMatrix result;
    for (int32_t i = 0; i < targets.GetCols(); ++i)
    {
        VhVector target = targets.GetColumn(i);
        // The type is copied from the matrix, since Optimize decides by the type of the start
        // whether it can be used.
        target.SetType(targets.GetType());
        VhVector start;
        if (i < starts.GetCols())
        {
            start = starts.GetColumn(i);
            start.SetType(starts.GetType());
        }
        const VhVector device = Optimize(target, start);
        // The first result sets the row count and type, so without target columns the matrix stays
        // as constructed.
        if (i == 0) result = VhMatrix(device.GetSize(), targets.GetCols(), device.GetType());
        for (int32_t r = 0; r < result.GetRows() && r < device.GetSize(); ++r)
            result(r, i) = device[r];
    }
    return result;
}

VhString SpotColorOptimizer::GetStoredReport()
{
    std::lock_guard<std::mutex> lock(gSpotReportMutex);
    return SpotReportDataBase().GetString("SpotColorOptimizer", VhString());
}
