/*
 * Replaces a costly model of many inks by sampled tables: one over all channels, one for CMY, one
 * for CMYK and one for CMYK with each single extra ink. Apply weights these tables by how far
 * black and the extra inks have left zero, measured in grid steps, and adds up their results. The
 * grid sizes therefore have to be fixed before the links are sampled, because Weights and Apply
 * derive their steps from the same sizes. A build from measurements first fits a model per
 * sub-space and then samples the models like a build from given transforms, which derives absent
 * sub-models from the full one.
 */
#include "VhFastInkTrafo.h"

#include "VhBuildColorModel.h"
#include "VhColorSetAnalysis.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhProgress.h"
#include "VhStatistics.h"
#include "VhString.h"
#include "VhTrafoList.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t BlackChannel = 3;
constexpr int32_t FirstExtraChannel = 4;
// Sub-models of extra inks are fitted for channels 4 to 9 only.
constexpr int32_t FittedChannelsEnd = 10;

// The mode is the index of the last channel fed: up to 2 means CMY, 3 adds black, and a higher
// mode adds that one extra ink as the fifth input.
VhColorType FilterSrcType(int32_t mode)
{
    return mode <= 2 ? VhColorTypeCMY : mode == 3 ? VhColorTypeCMYK : VhColorTypeNCLR(5);
}

VhObjectPtr<VhTrafo> SampleLink(VhTrafo* model, int32_t grid, VhProgress* progress)
{
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    link->LinkTrafo(model, grid, progress);
    // The new pointer takes its own reference before the local one releases the link.
    return VhObjectPtr<VhTrafo>(link.Get());
}

// The samples of one sub-space with duplicates averaged and removed; empty when it has none.
void SubspaceSamples(VhMatrix& device, VhMatrix& measured)
{
    VhAverageDuplicateSamples(device, measured, 0.1, VhAveraging(0));
    // Averaging has to come first, since removing the duplicates would discard the repeated
    // measurements.
    VhRemoveDuplicateColumns(device, measured, 0.1);
}
} // namespace

FilterMultvErade::FilterMultvErade(int32_t channels, int32_t mode)
    : m_Channels(channels), m_Mode(mode)
{
}

int32_t FilterMultvErade::GetSrcDim() const
{
    return m_Mode <= 2 ? 3 : m_Mode == 3 ? 4 : 5;
}

int32_t FilterMultvErade::GetDstDim(int32_t) const
{
    return m_Channels;
}

VhColorType FilterMultvErade::GetSrcType() const
{
    return FilterSrcType(m_Mode);
}

VhColorType FilterMultvErade::GetDstType(VhColorType) const
{
    return VhDeviceColorType(m_Channels);
}

VhVector FilterMultvErade::Apply(const VhVector& in)
{
    if (in.GetSize() < GetSrcDim())
        VH_THROW_MSG(VhDimMismatch, VhString::Format("%d values for an embedding of %d channels",
                                                     in.GetSize(), GetSrcDim())
                                        .CStr());
    VhVector out(m_Channels, VhDeviceColorType(m_Channels));
    for (int32_t i = 0; i < std::min(3, m_Channels); ++i)
        out[i] = in.GetValue(i);
    if (m_Mode > 2 && m_Channels > BlackChannel) out[BlackChannel] = in.GetValue(BlackChannel);
    if (m_Mode > 3)
    {
        if (m_Mode >= m_Channels)
            VH_THROW_MSG(VhIndexError, VhString::Format("ink channel %d of a %d-channel space",
                                                        m_Mode, m_Channels)
                                           .CStr());
        // The fifth input moves to the ink's own channel: with mode 6, input 4 lands in output 6.
        out[m_Mode] = in.GetValue(FirstExtraChannel);
    }
    return out;
}

VhColorType VhFastInkTrafo::GetSrcType() const
{
    return m_Full.Get() ? m_Full.Get()->GetSrcType() : 0;
}

VhColorType VhFastInkTrafo::GetDstType(VhColorType) const
{
    return m_Full.Get() ? m_Full.Get()->GetDstType(0) : 0;
}

// A size of 0 asks for the default. The sizes must be set for the channel count of the model to be
// built, because both builds replace them by defaults when the count differs.
void VhFastInkTrafo::SetGridSizes(int32_t channels, int32_t cmyGrid, int32_t cmykGrid,
                                  int32_t inkGrid, int32_t fullGrid)
{
    const int32_t n = channels;
    const int32_t ink = inkGrid == 0 ? 5 : inkGrid;
    if (n <= 3) cmykGrid = cmyGrid;
    if (n <= 4) fullGrid = cmykGrid;
    int32_t g3 = VhLinkGridSize(3, cmyGrid);
    int32_t g4 = VhLinkGridSize(4, cmykGrid);
    int32_t g5 = VhLinkGridSize(5, ink);
    int32_t gN = VhLinkGridSize(n, fullGrid);
    if (n < 3) g3 = 2;
    if (n <= 3) g4 = 2;
    if (n <= 4) g5 = 2;
    // Below six channels the CMY, CMYK and single-ink weights already add up to 1, so the full
    // link gets nothing beyond rounding and two nodes per channel are enough.
    if (n < 6) gN = 2;
    // Default sizes never exceed the grid of the next smaller sub-space.
    if (cmykGrid == 0) g4 = std::min(g3, g4);
    if (fullGrid == 0) gN = std::min(g5, gN);
    // Undoes the reduction to two nodes for up to three channels, where the full link has to be at
    // least as fine as the CMY one.
    if (n <= 3) gN = std::max(g3, gN);
    m_Channels = n;
    m_CMYGrid = g3;
    m_CMYKGrid = g4;
    m_InkGrid = g5;
    m_FullGrid = gN;
}

void VhFastInkTrafo::ReleaseLinks()
{
    m_Full = VhObjectPtr<VhTrafo>();
    m_CMY = VhObjectPtr<VhTrafo>();
    m_CMYK = VhObjectPtr<VhTrafo>();
    m_Extra.clear();
}

void VhFastInkTrafo::BuildFromTrafos(const VhFastInkModels& models)
{
    ReleaseLinks();
    // Without a full model the object stays empty: its colour types read 0 and Apply throws.
    if (!models.full) return;
    const int32_t n = models.full->GetSrcDim();
    if (n != m_Channels) SetGridSizes(n, 0, 0, 0, 0);

    // Each link gets the share of the progress its node count takes.
    const double cmyNodes = std::pow(m_CMYGrid, 3), fullNodes = std::pow(m_FullGrid, n);
    const double cmykNodes = n > 3 ? std::pow(m_CMYKGrid, 4) : 0.0;
    const double inkNodes = std::pow(m_InkGrid, 5);
    // For six channels and grids of 17, 9, 5 and 3 nodes (CMY, CMYK, ink, full) this is 4913 +
    // 6561 + 2 * 3125 + 729 = 18453, so the CMY link takes about 27 % of the progress.
    const double total = cmyNodes + fullNodes + cmykNodes + (n > 4 ? (n - 4) * inkNodes : 0.0);
    double done = 0.0;
    const auto sample = [&](VhTrafo* model, int32_t grid, double nodes)
    {
        VhSubProgress part(models.progress, done / total, (done + nodes) / total);
        done += nodes;
        return SampleLink(model, grid, models.progress ? &part : nullptr);
    };
    // Stands in for an absent sub-model by embedding its inputs into the full space and running
    // the full model. Up to three channels there is nothing to embed.
    const auto derived = [&](int32_t mode)
    {
        if (n <= 3) return VhObjectPtr<VhTrafo>(models.full);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        chain->Append(new FilterMultvErade(n, mode), true);
        chain->Append(models.full, false);
        return VhObjectPtr<VhTrafo>(chain.Get());
    };

    // A failing link leaves no half-built model behind.
    try
    {
        m_Full = sample(models.full, m_FullGrid, fullNodes);
        // The pointer returned by derived lives until the end of the whole statement, so the raw
        // pointer stays valid while the link is sampled.
        m_CMY = sample(models.cmy ? models.cmy : derived(0).Get(), m_CMYGrid, cmyNodes);
        if (n > 3)
            m_CMYK = sample(models.cmyk ? models.cmyk : derived(3).Get(), m_CMYKGrid, cmykNodes);
        for (int32_t i = FirstExtraChannel; i < n; ++i)
        {
            const int32_t slot = i - FirstExtraChannel;
            VhTrafo* own = slot < VhFastInkModels::ExtraModels ? models.extra[slot] : nullptr;
            m_Extra.push_back(sample(own ? own : derived(i).Get(), m_InkGrid, inkNodes));
        }
    }
    catch (...)
    {
        ReleaseLinks();
        throw;
    }
    if (models.progress) models.progress->SetProgress(1.0);
}

void VhFastInkTrafo::BuildFromMeasurements(const VhMatrix& device, const VhMatrix& measured,
                                           VhProgress* progress)
{
    const int32_t n = device.GetRows();
    if (n != m_Channels) SetGridSizes(n, 0, 0, 0, 0);
    VhSubProgress part(progress, 0.0, 0.1);
    VhProgress* sub = progress ? &part : nullptr;
    const auto fit = [&](const VhMatrix& d, const VhMatrix& m, int32_t grid)
    { return VhObjectPtr<VhTrafo>(FitSubModel(d, m, grid, sub), true); };
    // A sub-space without samples of its own is sampled from the full model.
    const auto fitSubspace = [&](VhMatrix d, VhMatrix m, int32_t grid)
    {
        // The null pointer makes BuildFromTrafos derive this link from the full model.
        if (d.GetCols() == 0) return VhObjectPtr<VhTrafo>();
        SubspaceSamples(d, m);
        return fit(d, m, grid);
    };

    VhObjectPtr<VhTrafo> full = fit(device, measured, m_FullGrid);
    VhObjectPtr<VhTrafo> cmy, cmyk;
    std::vector<VhObjectPtr<VhTrafo>> extra;
    if (n > 3)
    {
        part.ContinueTo(0.15);
        VhMatrix d(device), m(measured);
        VhExtractSubspaceColors(d, m, VhColorTypeCMY);
        cmy = fitSubspace(d, m, m_CMYGrid);
        part.ContinueTo(0.2);
        // The extraction changes both matrices in place, so each sub-space starts again from the
        // full sample set.
        d = device;
        m = measured;
        VhExtractSubspaceColors(d, m, VhColorTypeCMYK);
        cmyk = fitSubspace(d, m, m_CMYKGrid);
        const int32_t end = std::min(n, FittedChannelsEnd);
        for (int32_t i = FirstExtraChannel; i < end; ++i)
        {
            // Fitting the extra inks fills the progress from 0.2 up to at most 0.5: with six
            // channels the two inks end at 0.35 and 0.5. Sampling the links takes the rest.
            part.ContinueTo(0.2 + (i - 3) * 0.3 / (n - 4));
            // Masks the extra inks other than i, which leaves CMYK and ink i. For six channels and
            // i = 4 the mask is 0, 0, 0, 0, 0, 1.
            VhVector mask(n, 0);
            for (int32_t c = 0; c < n; ++c)
                mask[c] = c >= FirstExtraChannel && c != i ? 1.0 : 0.0;
            d = device;
            m = measured;
            VhRemoveMaskedChannels(d, m, mask);
            extra.push_back(fitSubspace(d, m, m_InkGrid));
        }
    }
    part.ContinueTo(1.0);
    // These are borrowed pointers; the local owners above outlive the call that samples them.
    // FittedChannelsEnd limits the extra models to six, and models.extra needs room for that many.
    VhFastInkModels models;
    models.full = full.Get();
    models.cmy = cmy.Get();
    models.cmyk = cmyk.Get();
    for (size_t k = 0; k < extra.size(); ++k)
        models.extra[k] = extra[k].Get();
    models.progress = sub;
    BuildFromTrafos(models);
}

VhTrafo* VhFastInkTrafo::FitSubModel(const VhMatrix& device, const VhMatrix& measured, int32_t grid,
                                     VhProgress* progress)
{
    // The method follows the grid the model will be sampled on. Two nodes per channel are tested
    // first; a grid finer than the default for this channel count comes next, and the rest keep
    // the fine method.
    int32_t method = VhModelFine;
    if (grid <= 2)
        method = 2;
    else if (VhLinkGridSize(device.GetRows(), 0) < grid)
        method = 0;
    return VhBuildColorModel(device, measured, method, progress);
}

// Treats each extra ink as present by its share oj and absent by 1 - oj, and multiplies the
// shares. With steps of 25, black 10 and inks 12.5 and 5 the shares are 0.4, 0.5 and 0.2, giving
// CMY 0.6 * 0.5 * 0.8 = 0.24, CMYK 0.16 and the inks 0.4 and 0.1. The full link gets the remaining
// 0.1, the case of both inks together. Up to three channels the weights stay at their defaults.
VhFastInkWeights VhFastInkTrafo::Weights(const VhVector& in) const
{
    VhFastInkWeights w;
    const int32_t k = in.GetSize();
    if (k <= BlackChannel) return w;
    const double s4 = 100.0 / (m_CMYKGrid - 1), s5 = 100.0 / (m_InkGrid - 1);
    const double o = in.GetValue(BlackChannel) / s4;
    w.cmyk = o < 1.0 ? o : 1.0;
    w.cmy = o < 1.0 ? 1.0 - o : 0.0;
    w.extra.assign(size_t(std::max(0, k - FirstExtraChannel)), 1.0);
    for (int32_t j = FirstExtraChannel; j < k; ++j)
    {
        const double oj = std::min(in.GetValue(j) / s5, 1.0);
        w.cmy *= 1.0 - oj;
        w.cmyk *= 1.0 - oj;
        for (int32_t i = FirstExtraChannel; i < k; ++i)
            w.extra[size_t(i - FirstExtraChannel)] *= i == j ? oj : 1.0 - oj;
    }
    w.full = 1.0 - w.cmy - w.cmyk;
    for (double f : w.extra)
        w.full -= f;
    return w;
}

VhTrafo* VhFastInkTrafo::ExtraLink(int32_t channel) const
{
    const int32_t slot = channel - FirstExtraChannel;
    if (slot < 0 || slot >= int32_t(m_Extra.size()))
        VH_THROW_MSG(VhIndexError, VhString::Format("no ink link for channel %d (%d links)",
                                                    channel, int32_t(m_Extra.size()))
                                       .CStr());
    return m_Extra[size_t(slot)].Get();
}

namespace
{
VhVector ApplyLink(VhTrafo* link, const char* name, VhVector in)
{
    if (!link)
        VH_THROW_MSG(
            VhPtrInvalid,
            VhString::Format("the %s link of the fast ink model is not built", name).CStr());
    return link->Apply(in);
}

void AddWeighted(VhVector& sum, double weight, const VhVector& value)
{
    // The first link added decides the size and colour type of the sum.
    if (sum.GetSize() == 0)
    {
        sum = VhVector(value.GetSize(), value.GetType());
        for (int32_t c = 0; c < value.GetSize(); ++c)
            sum[c] = 0.0;
    }
    for (int32_t c = 0; c < std::min(sum.GetSize(), value.GetSize()); ++c)
        sum[c] += weight * value.GetValue(c);
}
} // namespace

VhVector VhFastInkTrafo::Apply(const VhVector& in)
{
    const int32_t k = in.GetSize();
    if (k <= 2) return ApplyLink(m_Full.Get(), "full", in);
    if (k == 3)
    {
        VhVector cmy(in);
        cmy.SetType(VhColorTypeCMY);
        return ApplyLink(m_CMY.Get(), "CMY", cmy);
    }
    const VhFastInkWeights w = Weights(in);
    const double s4 = 100.0 / (m_CMYKGrid - 1), s5 = 100.0 / (m_InkGrid - 1);
    VhVector out;
    // Links without weight are skipped, which saves lookups and lets a sub-space the colour does
    // not touch go unevaluated.
    if (w.cmy > 0.0)
    {
        VhVector cmy = in.GetSubVector(0, 3);
        cmy.SetType(VhColorTypeCMY);
        AddWeighted(out, w.cmy, ApplyLink(m_CMY.Get(), "CMY", cmy));
    }
    if (w.cmyk > 0.0)
    {
        VhVector cmyk = in.GetSubVector(0, 4);
        cmyk.SetType(VhColorTypeCMYK);
        // Below the first black node the link is read at that node, and the CMY link supplies the
        // end at zero black. With a step of 12.5, black 5 mixes 0.6 of CMY with 0.4 of CMYK at
        // 12.5, which averages to 5 again.
        cmyk[BlackChannel] = std::max(cmyk.GetValue(BlackChannel), s4);
        AddWeighted(out, w.cmyk, ApplyLink(m_CMYK.Get(), "CMYK", cmyk));
    }
    if (w.full > 0.0)
    {
        // The full link gets more of an ink to make up for the links that lack it. With a step of
        // 25, inks at 50 and 12.5 give the first ink's link and the full link 0.5 each; the second
        // ink is raised to 12.5 * 1 / 0.5 = 25, and half of that is 12.5 again. The division
        // relies on the test for a positive weight.
        VhVector scaled = in.GetSubVector(0, k);
        for (int32_t j = FirstExtraChannel; j < k; ++j)
            scaled[j] *= (1.0 - w.extra[size_t(j - FirstExtraChannel)]) / w.full;
        AddWeighted(out, w.full, ApplyLink(m_Full.Get(), "full", scaled));
    }
    for (int32_t i = FirstExtraChannel; i < k; ++i)
    {
        const double f = w.extra[size_t(i - FirstExtraChannel)];
        if (f <= 0.0) continue;
        VhVector five(5, VhColorTypeNCLR(5));
        for (int32_t c = 0; c < 4; ++c)
            five[c] = in.GetValue(c);
        // The ink is held at its first node or above for the same reason as black, its weight
        // having been reduced in proportion.
        five[FirstExtraChannel] = std::max(in.GetValue(i), s5);
        AddWeighted(out, f, ApplyLink(ExtraLink(i), "ink", five));
    }
    return out;
}
