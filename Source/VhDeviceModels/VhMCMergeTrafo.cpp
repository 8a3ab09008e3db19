/*
 * Feeds a colour through the members in order, each one after the first receiving the running
 * colour followed by its own slice of the input channels. Apply does this for a single colour and
 * ApplyPlanes for planes of samples; both step a position through the input by ExtraChannels, so
 * the order of adding decides which channels a member reads. Dimensions are asked of the members
 * on each call rather than stored. The first member added sets the output width against which
 * CheckTrafo measures the later ones.
 */
#include "VhMCMergeTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhObject.h"

#include <algorithm>

// An exact fit gives 0: such a member only reworks the running colour. CheckTrafo tests the same
// condition on adding, but the channel count is asked anew here.
int32_t VhMCMergeTrafoBase::ExtraChannels(int32_t i, int32_t width) const
{
    const int32_t extra = GetTrafo(i)->GetSrcDim() - width;
    if (extra < 0)
        VH_THROW_MSG(VhInvalidTrafo,
                     VhString::Format("merge member %d takes fewer channels than the %d it adds to",
                                      i, width)
                         .CStr());
    return extra;
}

int32_t VhMCMergeTrafoBase::GetSrcDim() const
{
    if (GetCount() == 0) return 0;
    VhTrafo* first = GetTrafo(0);
    const int32_t width = first->GetDstDim(first->GetSrcDim());
    int32_t channels = first->GetSrcDim();
    // Only the extras count, since the leading inputs of a later member are filled by the running
    // colour. With a first member of 4 channels giving 3 and a second taking 5, the merge has 4 +
    // (5 - 3) = 6 channels.
    for (int32_t i = 1; i < GetCount(); ++i)
        channels += ExtraChannels(i, width);
    return channels;
}

int32_t VhMCMergeTrafoBase::GetDstDim(int32_t srcDim) const
{
    return GetCount() == 0 ? srcDim : GetTrafo(GetCount() - 1)->GetDstDim(srcDim);
}

VhColorType VhMCMergeTrafoBase::GetSrcType() const
{
    if (GetCount() == 0) return 0;
    // A lone member keeps its own type; with more, no member's type describes the joined input, so
    // a device type of the total channel count stands in.
    if (GetCount() == 1) return GetTrafo(0)->GetSrcType();
    return VhDeviceColorType(GetSrcDim());
}

// The first member answers for the whole chain. CheckTrafo compares channel counts and not types,
// so members have to agree on the output type themselves.
VhColorType VhMCMergeTrafoBase::GetDstType(VhColorType srcType) const
{
    return GetCount() == 0 ? srcType : GetTrafo(0)->GetDstType(srcType);
}

void VhMCMergeTrafoBase::RemoveAll()
{
}

void VhMCMergeTrafoBase::SetSkipZero(bool on)
{
    m_SkipZero = on;
}

void VhMCMergeTrafoBase::CheckTrafo(VhTrafo* trafo) const
{
    // The first member has nothing to be measured against and is accepted as it is.
    if (!trafo || GetCount() == 0) return;
    VhTrafo* first = GetTrafo(0);
    if (trafo->GetDstDim(0) != first->GetDstDim(0))
        VH_THROW_MSG(VhInvalidTrafo, VhString::Format("merge member gives %d channels, not %d",
                                                      trafo->GetDstDim(0), first->GetDstDim(0))
                                         .CStr());
    if (trafo->GetSrcDim() < first->GetDstDim(0))
        VH_THROW_MSG(VhInvalidTrafo, VhString::Format("merge member takes %d channels, under %d",
                                                      trafo->GetSrcDim(), first->GetDstDim(0))
                                         .CStr());
}

VhVector VhMCMergeTrafoBase::Apply(const VhVector& in)
{
    const int32_t channels = GetSrcDim();
    const int32_t width = GetDstDim(channels);
    if (GetCount() == 0) return in;
    if (in.GetSize() != channels)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("merge of %d channels given %d", channels,
                                                     in.GetSize())
                                        .CStr());
    // Tests what a member really returned, not what it announced: the next member's extra channels
    // are written from index width on, so another size would misplace them.
    const auto checkWidth = [width](const VhVector& r) {
        if (r.GetSize() != width)
            VH_THROW_MSG(VhInvalidTrafo, VhString::Format("merge member gave %d channels, not %d",
                                                          r.GetSize(), width)
                                             .CStr());
    };
    VhTrafo* first = GetTrafo(0);
    VhVector r(in);
    r.Resize(first->GetSrcDim());
    r.SetType(first->GetSrcType());
    r = first->Apply(r);
    checkWidth(r);
    int32_t pos = first->GetSrcDim();
    for (int32_t i = 1; i < GetCount(); ++i)
    {
        VhTrafo* member = GetTrafo(i);
        const int32_t extra = ExtraChannels(i, width);
        // Stays true for a member without extra channels, so skip-zero leaves that member out as
        // well.
        bool zero = true;
        for (int32_t j = 0; j < extra && zero; ++j)
            zero = in[pos + j] == 0.0;
        if (!(m_SkipZero && zero))
        {
            VhVector wide(r);
            wide.Resize(width + extra);
            // The copied running colour still has the output type, while the member expects its
            // own source type.
            wide.SetType(member->GetSrcType());
            for (int32_t j = 0; j < extra; ++j)
                wide.GetValueRef(width + j) = in[pos + j];
            r = member->Apply(wide);
        }
        // Moves on for a skipped member too, otherwise the following members would read its
        // channels.
        pos += extra;
        checkWidth(r);
    }
    return r;
}

bool VhMCMergeLinkGenericTrafo::Supports8Bit() const
{
    return true;
}

bool VhMCMergeLinkGenericTrafo::Supports16Bit() const
{
    return true;
}

void VhMCMergeLinkGenericTrafo::RemoveAll()
{
    m_Members.RemoveAll();
}

int32_t VhMCMergeLinkGenericTrafo::GetCount() const
{
    return m_Members.GetCount();
}

VhTrafo* VhMCMergeLinkGenericTrafo::GetTrafo(int32_t i) const
{
    if (i < 0 || i >= m_Members.GetCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("merge member %d of %d", i,
                                                    m_Members.GetCount())
                                       .CStr());
    return m_Members.GetAt(i).Get();
}

void VhMCMergeLinkGenericTrafo::AddTrafo(VhTrafo* trafo, bool adopt)
{
    if (!trafo) return;
    // Takes hold of the reference before the check, so that an adopted member which CheckTrafo
    // refuses is released when the exception leaves this scope.
    VhObjectPtr<VhTrafo> held(trafo, adopt);
    CheckTrafo(trafo);
    m_Members.Append(held);
}

void VhMCMergeLinkGenericTrafo::ApplyPlanes8(int32_t count, const uint8_t* const* src,
                                             uint8_t* const* dst, const int32_t* srcSteps,
                                             const int32_t* dstSteps, VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

void VhMCMergeLinkGenericTrafo::ApplyPlanes16(int32_t count, const uint16_t* const* src,
                                              uint16_t* const* dst, const int32_t* srcSteps,
                                              const int32_t* dstSteps, VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

template <typename Sample>
void VhMCMergeLinkGenericTrafo::ApplyPlanes(int32_t count, const Sample* const* src,
                                            Sample* const* dst, const int32_t* srcSteps,
                                            const int32_t* dstSteps, VhProgress* progress)
{
    if (GetCount() == 0) return;
    const int32_t channels = GetSrcDim();
    const int32_t width = GetDstDim(0);
    // The plane table serves the merged input first and each member's input later, and either can
    // be the wider. A first member of 1 channel giving 3 and a second taking 5 merge only 3
    // channels, yet the second needs 5 entries.
    int32_t widest = std::max(channels, width);
    for (int32_t i = 1; i < GetCount(); ++i)
        widest = std::max(widest, GetTrafo(i)->GetSrcDim());
    if (widest > MaxInputChannels)
        VH_THROW_MSG(VhBufferTooSmall,
                     VhString::Format("merge of %d channels (at most %d in buffers)", widest,
                                      MaxInputChannels)
                         .CStr());

    const Sample* planes[MaxInputChannels] = {};
    int32_t steps[MaxInputChannels] = {};
    for (int32_t c = 0; c < channels; ++c)
    {
        planes[c] = src[c];
        steps[c] = srcSteps[c];
    }
    VhTrafo* first = GetTrafo(0);
    // Writes the destination while later members still have source planes to read, so dst must not
    // overlap the extra planes.
    VhApplyPlanes(*first, count, planes, dst, steps, dstSteps, progress);
    // From here on the running result is read back from the destination.
    for (int32_t c = 0; c < width; ++c)
    {
        planes[c] = dst[c];
        steps[c] = dstSteps[c];
    }
    int32_t pos = first->GetSrcDim();
    for (int32_t i = 1; i < GetCount(); ++i)
    {
        const int32_t extra = ExtraChannels(i, width);
        bool zero = true;
        for (int32_t j = 0; j < extra; ++j)
        {
            planes[width + j] = src[pos + j];
            steps[width + j] = srcSteps[pos + j];
            // Searches only while skip-zero is on and no ink has been found. The decision covers
            // the whole buffer: one non-zero sample runs the member over all count colours, where
            // Apply decides for each colour. The 64-bit product keeps large offsets from
            // overflowing.
            for (int32_t p = 0; m_SkipZero && zero && p < count; ++p)
                zero = src[pos + j][int64_t(p) * srcSteps[pos + j]] == 0;
        }
        pos += extra;
        if (m_SkipZero && zero) continue;
        VhApplyPlanes(*GetTrafo(i), count, planes, dst, steps, dstSteps, progress);
    }
}
