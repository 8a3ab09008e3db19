/*
 * Rewrites the LUT tags of an ICC profile in place by sending their curves or grid nodes through a
 * transform. FilterCurves and FilterGrid read normalised values, turn them into colours, pass
 * these to a virtual filter method and store the answer normalised again. The derived filters
 * change just the node step: one works on the node's value, the other on its input.
 * VhApplyInkLimitToTable, VhApplyChannelOrder and VhApplyBPCLCorrection each set up such a filter
 * for one task. A filter without a profile, or a signature without a LUT tag, changes nothing.
 */
#include "VhFilterICCProfile.h"

#include "VhBPCLCorrection.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCLutTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTagLut.h"
#include "VhInkLimitTrafo.h"
#include "VhLUTSmoothing.h"
#include "VhLinearization.h"
#include "VhMathTools.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhSystem.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <algorithm>

namespace
{
// With adopt the caller's reference passes to the member; without it one is added. The new object
// is retained before the old one is released, so storing the same object again cannot destroy it
// in between. Null empties the member.
template <typename T> void Store(T*& member, T* object, bool adopt)
{
    if (object && !adopt) object->Retain();
    T* old = member;
    member = object;
    if (old) VhTrafo::ReleaseHeld(old);
}

// Version 2 LUT tags only: 'mft1' and 'mft2' answer to VhICCLutTag.
VhICCLutTag* FindLutTag(VhICCProfile* profile, uint32_t signature)
{
    if (!profile) return nullptr;
    VhICCTag* tag = profile->FindTag(signature, true);
    return tag ? static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")) : nullptr;
}

VhVector FromNorm(const VhVector& norm, VhColorType type)
{
    VhVector out;
    return VhNormToColor(out, norm, type);
}

VhVector ToNorm(const VhVector& color)
{
    VhVector out;
    return VhColorToNorm(out, color);
}
} // namespace

VhFilterICCProfile::~VhFilterICCProfile()
{
    VhTrafo::ReleaseHeldQuietly(m_Trafo);
    VhTrafo::ReleaseHeldQuietly(m_Profile);
}

void VhFilterICCProfile::SetProfile(VhICCProfile* profile, bool adopt)
{
    Store(m_Profile, profile, adopt);
}

void VhFilterICCProfile::SetTrafo(VhTrafo* trafo, bool adopt)
{
    Store(m_Trafo, trafo, adopt);
}

// Resamples the curves with the filter built in, leaving the grid alone. On the input side the
// filter comes first, new(x) = curve(filter(x)); on the output side it comes last, new(x) =
// filter(curve(x)).
void VhFilterICCProfile::FilterCurves(uint32_t signature, bool inputSide)
{
    VhICCLutTag* tag = FindLutTag(m_Profile, signature);
    if (!tag) return;
    const VhColorType in = tag->GetInputSpace(m_Profile);
    const VhColorType out = tag->GetOutputSpace(m_Profile);
    const VhColorType side = inputSide ? in : out;
    const int32_t channels = VhColorTypeChannels(side);
    VhObjectPtr<VhVectorLinearization> current(
        inputSide ? tag->CreateInputTrafo(in) : tag->CreateOutputTrafo(out), true);
    if (!current.Get())
    {
        current = VhObjectPtr<VhVectorLinearization>(new VhVectorLinearization(), true);
        current->SetCount(channels);
    }
    // Short curves are refined to 256 samples so that they can follow the filter's shape; a curve
    // of 1024 keeps its 1024. The first curve sets the count for every channel.
    const int32_t n = std::max(current->GetCurve(0).GetValues().GetSize(), 256);
    VhMatrix curves(channels, n);
    for (int32_t i = 0; i < n; ++i)
    {
        VhVector v(channels, VhNormColorType(channels));
        // All channels get the same position, so one pass samples every channel's curve. The
        // positions include both ends, 0 and 1.
        for (int32_t c = 0; c < channels; ++c)
            v[c] = double(i) / (n - 1);
        VhVector filtered;
        if (inputSide)
            v = current->Apply(ToNorm(FilterCurveValue(filtered, FromNorm(v, side))));
        else
            v = ToNorm(FilterCurveValue(filtered, FromNorm(current->Apply(v), side)));
        for (int32_t c = 0; c < channels; ++c)
            curves(c, i) = v[c];
    }
    VhObjectPtr<VhVectorLinearization> result(new VhVectorLinearization(), true);
    result->SetCount(channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        VhVector row(n);
        for (int32_t i = 0; i < n; ++i)
            row[i] = curves(c, i);
        result->GetCurve(c).SetValues(row);
    }
    if (inputSide)
        tag->SetInputCurves(result.Get(), in, out);
    else
        tag->SetOutputCurves(result.Get(), in, out);
}

// With curves the filter sees a node's value as the table delivers it, behind the output curves;
// without them it sees the bare grid value. The tag's own curves are not changed in either case.
void VhFilterICCProfile::FilterGrid(uint32_t signature, bool withCurves, VhProgress* progress)
{
    VhICCLutTag* tag = FindLutTag(m_Profile, signature);
    if (!tag) return;
    const VhColorType in = tag->GetInputSpace(m_Profile);
    const VhColorType out = tag->GetOutputSpace(m_Profile);
    const int32_t inputs = tag->GetInputChannels();
    const int32_t grid = tag->GetGridPoints();
    // Four inputs with 33 grid points make 1,185,921 nodes. The product is built in 64 bits, but
    // nodes are addressed with int32_t, so the total must fit that type.
    int64_t total = 1;
    for (int32_t i = 0; i < inputs; ++i)
        total *= grid;
    VhObjectPtr<VhVectorLinearization> inputCurves;
    VhObjectPtr<VhVectorLinearization> outputCurves;
    if (withCurves)
    {
        inputCurves = VhObjectPtr<VhVectorLinearization>(tag->CreateInputTrafo(in), true);
        outputCurves = VhObjectPtr<VhVectorLinearization>(tag->CreateOutputTrafo(out), true);
    }
    uint32_t clock = VhSystem::GetClock();
    for (int64_t q = 0; q < total; ++q)
    {
        if (progress && VhSystem::ElapsedClock(clock) > 200)
        {
            progress->SetProgress(double(q) / double(total));
            clock = VhSystem::GetClock();
        }
        VhVector input = VhGridIndexToVector(int32_t(q), inputs, grid);
        VhVector value;
        tag->GetGridEntry(value, int32_t(q));
        if (inputCurves.Get()) input = inputCurves->Apply(input);
        if (outputCurves.Get()) value = outputCurves->Apply(value);
        VhVector filtered;
        FilterGridValue(filtered, FromNorm(input, in), FromNorm(value, out));
        // An empty answer means that the node keeps its value.
        if (filtered.GetSize() == 0) continue;
        VhVector stored = ToNorm(filtered);
        // The output curves act again when the table is used, so they are undone before storing:
        // with a curve x^2 a wanted 0.49 is stored as 0.7.
        if (outputCurves.Get()) stored = outputCurves->ApplyInverse(stored);
        tag->SetGridEntry(int32_t(q), stored);
    }
    if (progress) progress->SetProgress(1.0);
}

// Sends each channel through the transform in a vector of its own and keeps just that channel of
// the answer, because a curve can depend on its own channel alone. Without a transform the colour
// comes back unchanged.
VhVector& VhFilterICCProfile::FilterCurveValue(VhVector& out, const VhVector& color)
{
    out = color;
    if (!m_Trafo) return out;
    for (int32_t i = 0; i < color.GetSize(); ++i)
    {
        VhVector single(color.GetSize(), color.GetType());
        single[i] = color[i];
        out[i] = m_Trafo->Apply(single)[i];
    }
    return out;
}

// The empty vector given without a transform makes FilterGrid skip the node.
VhVector& VhFilterICCProfile::FilterGridValue(VhVector& out, const VhVector&, const VhVector& value)
{
    out = m_Trafo ? m_Trafo->Apply(value) : VhVector();
    return out;
}

VhVector& VhLUTTACFilterICCProfile::FilterGridValue(VhVector& out, const VhVector&,
                                                    const VhVector& value)
{
    out = GetTrafo() ? GetTrafo()->Apply(value) : value;
    return out;
}

// The transform gets the node's input and its answer replaces the old value, so it must contain
// the whole table lookup, as the chain in VhApplyChannelOrder does.
VhVector& VhLUTInputChannelOrderFilterICCProfile::FilterGridValue(VhVector& out,
                                                                  const VhVector& input,
                                                                  const VhVector& value)
{
    out = GetTrafo() ? GetTrafo()->Apply(input) : value;
    return out;
}

// The limit has to act on the amounts the table really delivers, hence the pass with the output
// curves. The filter adopts the new transform but only shares the profile.
void VhApplyInkLimitToTable(VhICCProfile* profile, uint32_t signature, double total)
{
    if (!FindLutTag(profile, signature)) return;
    VhLUTTACFilterICCProfile filter;
    filter.SetProfile(profile, false);
    filter.SetTrafo(new VhInkLimitTrafo(total, VhVector()), true);
    filter.FilterGrid(signature, true, nullptr);
}

// Permutes the device channels on the input side of the A2B tables and on the output side of the
// B2A tables. Tables that are absent are skipped.
void VhApplyChannelOrder(VhICCProfile* profile, VhChannelOrderTrafo* channelOrder)
{
    if (!profile || !channelOrder) return;
    for (uint32_t signature : {VhFourCC("A2B0"), VhFourCC("A2B1"), VhFourCC("A2B2")})
    {
        VhICCLutTag* tag = FindLutTag(profile, signature);
        if (!tag) continue;
        // The old table is read from a copy while the tag itself is rewritten.
        VhObjectPtr<VhICCTag> clone(tag->Clone(), true);
        auto* copy = static_cast<VhICCLutTag*>(clone->CastTo("VhICCLutTag"));
        VhObjectPtr<VhTrafo> grid(copy->CreateLutTrafo(2), true);
        const VhColorType in = copy->GetInputSpace(profile);
        // A node is read back as the device value its input curves put there, so that
        // channel-specific curves travel with their channel.
        VhObjectPtr<VhVectorLinearization> curves(copy->CreateInputTrafo(in), true);
        VhObjectPtr<VhVectorLinearization> uncurves(copy->CreateInputTrafo(in), true);
        if (uncurves.Get()) uncurves->Invert();
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
        // FilterGrid hands over a colour, so the chain normalises it first. With curves x^2 and x
        // and a swap of two channels, node (0.25, 0.6) becomes (0.5, 0.6), then (0.6, 0.5), then
        // (0.36, 0.5), where the old grid is read.
        chain->Append(new VhColor2NormTrafo(in), true);
        chain->Append(uncurves.Get(), false);
        chain->Append(channelOrder, false);
        chain->Append(curves.Get(), false);
        chain->Append(grid.Get(), false);
        VhLUTInputChannelOrderFilterICCProfile filter;
        filter.SetProfile(profile, false);
        filter.SetTrafo(chain.Get(), false);
        // The chain handles the input curves itself, so FilterGrid must not apply them too.
        filter.FilterGrid(signature, false, nullptr);
    }
    // The B2A tables deliver what the A2B tables now read: the inverse order, so that a round
    // trip through both still meets the same colour whatever the permutation.
    VhObjectPtr<VhChannelOrderTrafo> inverse(new VhChannelOrderTrafo(*channelOrder), true);
    // The flip is made on a copy; the caller's channel order stays as it was.
    inverse->ToggleInverse();
    VhFilterICCProfile filter;
    filter.SetProfile(profile, false);
    filter.SetTrafo(inverse.Get(), false);
    // Device values are reordered as the output curves deliver them, since each channel keeps
    // its own curve.
    for (uint32_t signature : {VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")})
        filter.FilterGrid(signature, true, nullptr);
}

void VhSmoothProfileTable(VhICCProfile* profile, uint32_t signature)
{
    if (!profile || !profile->FindTag(signature, true)) return;
    VhObjectPtr<VhTrafoList> tables(profile->CreateLutTagTrafo(signature), true);
    if (tables.Get()) VhSmoothLUTTrafos(tables.Get(), 0, 1.0);
}

// Tries rising correction strengths until the black point's device value meets or passes the
// profile's black device value. Intent 0 works on B2A0 and intent 2 on B2A2; other intents do
// nothing.
void VhApplyBPCLCorrection(VhICCProfile* profile, int32_t intent)
{
    if (!profile || (intent != 0 && intent != 2)) return;
    const uint32_t signature = intent == 0 ? VhFourCC("B2A0") : VhFourCC("B2A2");
    VhICCTag* tag = profile->FindTag(signature, true);
    if (!tag) return;
    // Every try must start from the unfiltered table, or the corrections would pile up. The tag
    // pointer is not used after this, since RemoveTag below takes that tag out of the profile.
    VhObjectPtr<VhICCTag> held(tag->Clone(), true);
    VhVector reference;
    profile->GetBlackDeviceValue(reference, 0, nullptr);
    VhObjectPtr<VhBPCLCorrection> correction(new VhBPCLCorrection(), true);
    VhFilterICCProfile filter;
    filter.SetProfile(profile, false);
    filter.SetTrafo(correction.Get(), false);
    auto sum = [](const VhVector& v) {
        double s = 0.0;
        for (int32_t i = 0; i < v.GetSize(); ++i)
            s += v[i];
        return s;
    };
    const bool rgb = reference.GetType() == VhColorTypeRGB;
    for (int32_t i = 0; i < 100; ++i)
    {
        // Round 0 tests the table as it is, so a profile that already fits is not altered. Later
        // rounds use strengths from 1/99 up to 99/99 = 1.
        if (i > 0)
        {
            correction->SetStrength(i / 99.0);
            filter.FilterCurves(signature, true);
        }
        VhVector black, device;
        profile->GetBPCBlackPoint(black, intent, &device, true);
        if (device.GetSize() == reference.GetSize() && device.SquaredDistance(reference) == 0.0)
            return;
        // RGB gets darker as its sum falls, inks as their sum rises. With an ink reference of 300
        // a device sum of 290 goes on and 300 stops, leaving the current table in the profile.
        if (rgb ? sum(device) <= sum(reference) : sum(device) >= sum(reference)) return;
        // Puts the unfiltered table back for the next try. This also runs after the last round, so
        // when no strength is enough the profile keeps its uncorrected table.
        profile->RemoveTag(signature);
        profile->AddTag(held->Clone(), true);
    }
}
