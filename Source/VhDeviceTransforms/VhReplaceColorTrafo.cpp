#include "VhReplaceColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhNumEncoding.h"
#include "VhObject.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace
{
// Beyond this many channels the image paths are not offered.
constexpr int32_t MaxCodeChannels = 36;
// Runs gathered before the wrapped transform is called on them.
constexpr int32_t BlockRuns = 4096;

VhVectorTmpl<int32_t> CodesOf(const VhVector& color)
{
    VhVector norm;
    VhColorToNorm(norm, color);
    VhVectorTmpl<int32_t> codes;
    codes.Resize(norm.GetSize());
    for (int32_t i = 0; i < norm.GetSize(); ++i)
        codes.UncheckedRef(i) = VhDoubleToByte(norm[i], 0.0, 1.0);
    return codes;
}

int32_t CodeOf(uint8_t sample)
{
    return sample;
}

int32_t CodeOf(uint16_t sample)
{
    return sample >> 8;
}

template <typename Sample> Sample SampleOf(int32_t code);

template <> uint8_t SampleOf<uint8_t>(int32_t code)
{
    return uint8_t(std::clamp(code, 0, 255));
}

// 255 becomes 65535, 128 becomes 32896: the code in both bytes.
template <> uint16_t SampleOf<uint16_t>(int32_t code)
{
    return uint16_t(std::clamp(code, 0, 255) * 257);
}

// An entry's codes in plain arrays: the image paths match every pixel against every entry.
struct EntryCodes
{
    int32_t kind = 0;
    // -1 when the entry has more channels than an image path takes: it never matches there.
    int32_t inCount = -1;
    int32_t outCount = 0;
    int32_t tolerance = 0;
    int32_t squaredLength = 0;
    int32_t source[MaxCodeChannels] = {};
    int32_t step[MaxCodeChannels] = {};
    int32_t replacement[MaxCodeChannels] = {};
    int32_t replacementStep[MaxCodeChannels] = {};
};

void CopyCodes(const VhVectorTmpl<int32_t>& codes, int32_t* target)
{
    for (int32_t i = 0; i < codes.GetSize(); ++i)
        target[i] = codes.UncheckedGet(i);
}

EntryCodes CodesOfEntry(const VhReplaceColorEntry& entry)
{
    EntryCodes codes;
    codes.kind = entry.kind;
    if (entry.sourceCodes.GetSize() > MaxCodeChannels ||
        entry.replacementCodes.GetSize() > MaxCodeChannels)
        return codes;
    codes.inCount = entry.sourceCodes.GetSize();
    codes.outCount = entry.replacementCodes.GetSize();
    codes.tolerance = entry.toleranceCode;
    codes.squaredLength = entry.squaredCodeLength;
    CopyCodes(entry.sourceCodes, codes.source);
    CopyCodes(entry.sourceDirectionCodes, codes.step);
    CopyCodes(entry.replacementCodes, codes.replacement);
    CopyCodes(entry.replacementDirectionCodes, codes.replacementStep);
    return codes;
}

std::vector<EntryCodes> CodesOfList(const std::vector<VhReplaceColorEntry>& list)
{
    std::vector<EntryCodes> codes;
    codes.reserve(list.size());
    for (const VhReplaceColorEntry& entry : list)
        codes.push_back(CodesOfEntry(entry));
    return codes;
}

// The entry's replacement codes for the input codes, or false when they do not match.
bool MatchCodes(const EntryCodes& entry, const int32_t* in, int32_t* out, int32_t inCount,
                int32_t outCount)
{
    if (inCount != entry.inCount) return false;
    if (outCount != 0 && outCount != entry.outCount) return false;
    const int32_t tolerance = entry.tolerance;
    if (entry.kind == VhReplaceColorEntry::KindPoint)
    {
        for (int32_t i = 0; i < inCount; ++i)
            if (std::abs(in[i] - entry.source[i]) > tolerance) return false;
        for (int32_t i = 0; out && i < outCount; ++i)
            out[i] = entry.replacement[i];
        return true;
    }
    if (entry.kind != VhReplaceColorEntry::KindGradient)
        VH_THROW_MSG(VhUndefProc, VhString::Format("replacement kind %d", entry.kind).CStr());
    int32_t t = 0;
    for (int32_t i = 0; i < inCount; ++i)
    {
        const int32_t e = in[i] - entry.source[i];
        const int32_t step = entry.step[i];
        if ((e < 0 && e < step) || (e > 0 && e > step)) return false;
        t += e * step;
    }
    const int32_t length = entry.squaredLength;
    for (int32_t i = 0; i < inCount; ++i)
    {
        const int32_t onLine = entry.source[i] + (length < 1 ? 0 : entry.step[i] * t / length);
        if (std::abs(in[i] - onLine) > tolerance) return false;
    }
    for (int32_t i = 0; out && i < outCount; ++i)
        out[i] = std::clamp(
            entry.replacement[i] + (length < 1 ? 0 : entry.replacementStep[i] * t / length), 0, 255);
    return true;
}

template <typename Sample>
bool MatchSamples(const EntryCodes& entry, const Sample* in, Sample* out, int32_t inCount,
                  int32_t outCount)
{
    if (inCount < 0 || inCount > MaxCodeChannels || outCount < 0 || outCount > MaxCodeChannels)
        return false;
    int32_t codes[MaxCodeChannels];
    int32_t result[MaxCodeChannels];
    for (int32_t i = 0; i < inCount; ++i)
        codes[i] = CodeOf(in[i]);
    if (!MatchCodes(entry, codes, result, inCount, outCount)) return false;
    for (int32_t i = 0; out && i < outCount; ++i)
        out[i] = SampleOf<Sample>(result[i]);
    return true;
}
} // namespace

VhReplaceColorTrafo::VhReplaceColorTrafo(VhTrafo* trafo, bool adopt) : VhRefTrafo(trafo, adopt)
{
}

int32_t VhReplaceColorTrafo::GetSrcDim() const
{
    return GetRefTrafo() ? GetRefTrafo()->GetSrcDim() : 0;
}

int32_t VhReplaceColorTrafo::GetDstDim(int32_t srcDim) const
{
    return GetRefTrafo() ? GetRefTrafo()->GetDstDim(srcDim) : 0;
}

VhColorType VhReplaceColorTrafo::GetSrcType() const
{
    return GetRefTrafo() ? GetRefTrafo()->GetSrcType() : 0;
}

VhColorType VhReplaceColorTrafo::GetDstType(VhColorType srcType) const
{
    return GetRefTrafo() ? GetRefTrafo()->GetDstType(srcType) : 0;
}

void VhReplaceColorTrafo::SetFlags(uint32_t flags)
{
    m_Flags = flags;
}

uint32_t VhReplaceColorTrafo::GetFlags() const
{
    return m_Flags;
}

void VhReplaceColorTrafo::ClearReplacements()
{
    m_Bypass.clear();
    m_Input.clear();
    m_Output.clear();
}

std::vector<VhReplaceColorEntry>& VhReplaceColorTrafo::ListFor(int32_t list)
{
    switch (list)
    {
    case ListBypass:
        return m_Bypass;
    case ListInput:
        return m_Input;
    case ListOutput:
        return m_Output;
    default:
        break;
    }
    VH_THROW_MSG(VhArgErr,
                 VhString::Format("replacement list %d (1, 2 or 4 expected)", list).CStr());
}

void VhReplaceColorTrafo::PrepareCodes(VhReplaceColorEntry& entry) const
{
    entry.sourceCodes = CodesOf(entry.source);
    entry.replacementCodes = CodesOf(entry.replacement);
    // Directions are coded as differences of the end codes, so a channel that falls along the
    // line keeps its negative step in the image paths as in Apply.
    if (entry.kind == VhReplaceColorEntry::KindGradient)
    {
        VhVector sourceEnd(entry.source);
        sourceEnd.Add(entry.sourceDirection);
        VhVector replacementEnd(entry.replacement);
        replacementEnd.Add(entry.replacementDirection);
        entry.sourceDirectionCodes = CodesOf(sourceEnd).Minus(entry.sourceCodes);
        entry.replacementDirectionCodes = CodesOf(replacementEnd).Minus(entry.replacementCodes);
    }
    else
    {
        entry.sourceDirectionCodes.Resize(entry.sourceCodes.GetSize());
        entry.replacementDirectionCodes.Resize(entry.replacementCodes.GetSize());
    }
    entry.toleranceCode =
        VhDoubleToByte(entry.tolerance, 0.0, VhColorTypeScale(entry.source.GetType()));
    entry.squaredCodeLength = entry.sourceDirectionCodes.Dot(entry.sourceDirectionCodes);
}

void VhReplaceColorTrafo::AddReplacement(const VhVector& from, const VhVector& to, int32_t list,
                                         double tolerance)
{
    std::vector<VhReplaceColorEntry>& target = ListFor(list);
    VhReplaceColorEntry entry;
    entry.kind = VhReplaceColorEntry::KindPoint;
    entry.source = from;
    entry.replacement = to;
    entry.tolerance = tolerance;
    PrepareCodes(entry);
    target.push_back(entry);
}

void VhReplaceColorTrafo::AddGradientReplacement(const VhVector& fromStart,
                                                 const VhVector& fromEnd, const VhVector& toStart,
                                                 const VhVector& toEnd, int32_t list,
                                                 double tolerance)
{
    if (fromStart.MaxAbsDifference(fromEnd) <= tolerance)
    {
        AddReplacement(fromStart, toStart, list, tolerance);
        return;
    }
    std::vector<VhReplaceColorEntry>& target = ListFor(list);
    VhReplaceColorEntry entry;
    entry.kind = VhReplaceColorEntry::KindGradient;
    entry.source = fromStart;
    entry.replacement = toStart;
    entry.sourceDirection = fromEnd;
    entry.sourceDirection.Subtract(fromStart);
    entry.replacementDirection = toEnd;
    entry.replacementDirection.Subtract(toStart);
    entry.tolerance = tolerance;
    PrepareCodes(entry);
    target.push_back(entry);
}

bool VhReplaceColorTrafo::MatchReplacement(const VhReplaceColorEntry& entry, const VhVector& in,
                                           VhVector& out, VhColorType type) const
{
    if (in.GetSize() != entry.source.GetSize()) return false;
    if (type != 0 && type != entry.replacement.GetType()) return false;
    if (entry.kind == VhReplaceColorEntry::KindPoint)
    {
        if (!(in.MaxAbsDifference(entry.source) <= entry.tolerance)) return false;
        out = entry.replacement;
        return true;
    }
    if (entry.kind != VhReplaceColorEntry::KindGradient)
        VH_THROW_MSG(VhUndefProc, VhString::Format("replacement kind %d", entry.kind).CStr());
    const VhVector& m = entry.sourceDirection;
    const double length = VhDotProduct(m, m);
    VhVector offset(in);
    offset.Subtract(entry.source);
    const double p = length > 0.0 ? VhDotProduct(offset, m) / length : 0.0;
    VhVector projected(m);
    projected.Scale(p);
    projected.Add(entry.source);
    if (!(in.MaxAbsDifference(projected) <= entry.tolerance)) return false;
    VhVector result(entry.replacementDirection);
    result.Scale(p);
    result.Add(entry.replacement);
    out = result;
    return true;
}

bool VhReplaceColorTrafo::MatchReplacement8(const VhReplaceColorEntry& entry, const uint8_t* in,
                                            uint8_t* out, int32_t inCount, int32_t outCount) const
{
    return MatchSamples(CodesOfEntry(entry), in, out, inCount, outCount);
}

bool VhReplaceColorTrafo::MatchReplacement16(const VhReplaceColorEntry& entry, const uint16_t* in,
                                             uint16_t* out, int32_t inCount,
                                             int32_t outCount) const
{
    return MatchSamples(CodesOfEntry(entry), in, out, inCount, outCount);
}

VhVector VhReplaceColorTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    const VhColorType srcType = in.GetType();
    const VhColorType dstType = GetDstType(srcType);
    if (m_Flags & ListBypass)
        for (const VhReplaceColorEntry& entry : m_Bypass)
            if (MatchReplacement(entry, out, out, dstType)) return out;
    if (m_Flags & ListInput)
        for (const VhReplaceColorEntry& entry : m_Input)
            if (MatchReplacement(entry, out, out, srcType)) break;
    if (VhTrafo* trafo = GetRefTrafo()) out = trafo->Apply(out);
    if (m_Flags & ListOutput)
        for (const VhReplaceColorEntry& entry : m_Output)
            if (MatchReplacement(entry, out, out, dstType)) break;
    return out;
}

bool VhReplaceColorTrafo::Supports8Bit() const
{
    const VhTrafo* trafo = GetRefTrafo();
    return trafo && trafo->GetSrcDim() <= MaxCodeChannels &&
           trafo->GetDstDim(0) <= MaxCodeChannels && trafo->Supports8Bit();
}

bool VhReplaceColorTrafo::Supports16Bit() const
{
    const VhTrafo* trafo = GetRefTrafo();
    return trafo && trafo->GetSrcDim() <= MaxCodeChannels &&
           trafo->GetDstDim(0) <= MaxCodeChannels && trafo->Supports16Bit();
}

void VhReplaceColorTrafo::ApplyPlanes8(int32_t count, const uint8_t* const* src,
                                       uint8_t* const* dst, const int32_t* srcSteps,
                                       const int32_t* dstSteps, VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

void VhReplaceColorTrafo::ApplyPlanes16(int32_t count, const uint16_t* const* src,
                                        uint16_t* const* dst, const int32_t* srcSteps,
                                        const int32_t* dstSteps, VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

template <typename Sample>
void VhReplaceColorTrafo::ApplyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                                      const int32_t* srcSteps, const int32_t* dstSteps,
                                      VhProgress* progress)
{
    if (count < 1 || !src || !dst) return;
    VhTrafo* trafo = GetRefTrafo();
    if (!trafo) VH_THROW_MSG(VhUnexpectedErr, "colour replacement without a transform");
    if (m_Flags == 0)
    {
        VhApplyPlanes(*trafo, count, src, dst, srcSteps, dstSteps, progress);
        return;
    }
    if (!(sizeof(Sample) == 1 ? Supports8Bit() : Supports16Bit()))
        VH_THROW_MSG(VhUnexpectedErr, "the wrapped transform has no buffer path of this depth");
    const int32_t nIn = GetSrcDim();
    const int32_t nOut = GetDstDim(0);
    const auto sampleAt = [&](int32_t c, int32_t pixel) {
        return src[c][int64_t(pixel) * srcSteps[c]];
    };

    // Runs of equal pixels are gathered per block, and the pixels that still need the wrapped
    // transform go through it in one call: calling it per run would cost more than the run.
    struct Run
    {
        int32_t start;
        int32_t end;
        // Index into the transformed pixels, or -1 when a bypass replacement gave the result.
        int32_t batch;
    };
    const std::vector<EntryCodes> bypassCodes = CodesOfList(m_Bypass);
    const std::vector<EntryCodes> inputCodes = CodesOfList(m_Input);
    const std::vector<EntryCodes> outputCodes = CodesOfList(m_Output);
    std::vector<Run> runs;
    std::vector<Sample> batchIn;
    std::vector<Sample> batchOut;
    std::vector<Sample> bypassed;
    int32_t codes[MaxCodeChannels];
    int32_t result[MaxCodeChannels];
    const Sample* inPlanes[MaxCodeChannels];
    Sample* outPlanes[MaxCodeChannels];
    int32_t inSteps[MaxCodeChannels];
    int32_t outSteps[MaxCodeChannels];
    for (int32_t c = 0; c < MaxCodeChannels; ++c)
    {
        inSteps[c] = nIn;
        outSteps[c] = nOut;
    }

    for (int32_t blockStart = 0; blockStart < count;)
    {
        runs.clear();
        batchIn.clear();
        bypassed.clear();
        int32_t start = blockStart;
        for (; start < count && int32_t(runs.size()) < BlockRuns;)
        {
            int32_t end = start + 1;
            while (end < count)
            {
                int32_t c = 0;
                while (c < nIn && sampleAt(c, end) == sampleAt(c, start))
                    ++c;
                if (c < nIn) break;
                ++end;
            }
            for (int32_t c = 0; c < nIn; ++c)
                codes[c] = CodeOf(sampleAt(c, start));

            bool done = false;
            if (m_Flags & ListBypass)
                for (size_t i = 0; !done && i < bypassCodes.size(); ++i)
                    done = MatchCodes(bypassCodes[i], codes, result, nIn, nOut);
            if (done)
            {
                runs.push_back({start, end, -1 - int32_t(bypassed.size() / size_t(nOut))});
                for (int32_t c = 0; c < nOut; ++c)
                    bypassed.push_back(SampleOf<Sample>(result[c]));
            }
            else
            {
                runs.push_back({start, end, int32_t(batchIn.size() / size_t(nIn))});
                bool replaced = false;
                if (m_Flags & ListInput)
                    for (size_t i = 0; !replaced && i < inputCodes.size(); ++i)
                        replaced = MatchCodes(inputCodes[i], codes, result, nIn, nIn);
                for (int32_t c = 0; c < nIn; ++c)
                    batchIn.push_back(replaced ? SampleOf<Sample>(result[c]) : sampleAt(c, start));
            }
            start = end;
        }

        const int32_t batchCount = int32_t(batchIn.size() / size_t(nIn));
        batchOut.assign(size_t(batchCount) * nOut, 0);
        if (batchCount > 0)
        {
            for (int32_t c = 0; c < nIn; ++c)
                inPlanes[c] = batchIn.data() + c;
            for (int32_t c = 0; c < nOut; ++c)
                outPlanes[c] = batchOut.data() + c;
            VhApplyPlanes(*trafo, batchCount, inPlanes, outPlanes, inSteps, outSteps, nullptr);
        }

        for (const Run& run : runs)
        {
            const Sample* out = run.batch >= 0 ? batchOut.data() + size_t(run.batch) * nOut
                                               : bypassed.data() + size_t(-1 - run.batch) * nOut;
            Sample replacedOut[MaxCodeChannels];
            if (run.batch >= 0 && (m_Flags & ListOutput))
            {
                for (int32_t c = 0; c < nOut; ++c)
                    codes[c] = CodeOf(out[c]);
                for (const EntryCodes& entry : outputCodes)
                    if (MatchCodes(entry, codes, result, nOut, nOut))
                    {
                        for (int32_t c = 0; c < nOut; ++c)
                            replacedOut[c] = SampleOf<Sample>(result[c]);
                        out = replacedOut;
                        break;
                    }
            }
            for (int32_t pixel = run.start; pixel < run.end; ++pixel)
                for (int32_t c = 0; c < nOut; ++c)
                    dst[c][int64_t(pixel) * dstSteps[c]] = out[c];
        }
        blockStart = start;
    }
}

int32_t VhReplaceColorTrafo::VerifyReplacement(const VhVector& input, const VhVector& expected)
{
    int32_t bits = 0;
    try
    {
        const VhVector result = Apply(input);
        if (result.GetSize() != expected.GetSize() || result.Distance(expected) > 0.0)
            bits |= VerifyDouble;
        const VhVectorTmpl<int32_t> inCodes = CodesOf(input);
        const VhVectorTmpl<int32_t> expectedCodes = CodesOf(expected);
        const int32_t nIn = inCodes.GetSize();
        const int32_t nOut = GetDstDim(nIn);
        if (Supports8Bit())
        {
            uint8_t in8[MaxCodeChannels] = {};
            uint8_t out8[MaxCodeChannels] = {};
            for (int32_t c = 0; c < nIn; ++c)
                in8[c] = SampleOf<uint8_t>(inCodes.Get(c));
            ApplyBuffer8(1, in8, out8, 0, 0);
            bool differs = nOut != expectedCodes.GetSize();
            for (int32_t c = 0; !differs && c < nOut; ++c)
                differs = std::abs(int32_t(out8[c]) - expectedCodes.Get(c)) > 1;
            if (differs) bits |= Verify8Bit;
        }
        if (Supports16Bit())
        {
            VhVector inNorm;
            VhVector expectedNorm;
            VhColorToNorm(inNorm, input);
            VhColorToNorm(expectedNorm, expected);
            uint16_t in16[MaxCodeChannels] = {};
            uint16_t out16[MaxCodeChannels] = {};
            for (int32_t c = 0; c < nIn; ++c)
                in16[c] = VhDoubleToWord(inNorm[c], 0.0, 1.0);
            ApplyBuffer16(1, in16, out16, 0, 0);
            bool differs = nOut != expectedNorm.GetSize();
            for (int32_t c = 0; !differs && c < nOut; ++c)
                differs = std::abs(int32_t(out16[c]) -
                                   int32_t(VhDoubleToWord(expectedNorm[c], 0.0, 1.0))) >= 256;
            if (differs) bits |= Verify16Bit;
        }
    }
    catch (const VhError&)
    {
        bits |= VerifyThrew;
    }
    catch (const std::exception&)
    {
        bits |= VerifyThrew;
    }
    return bits;
}
