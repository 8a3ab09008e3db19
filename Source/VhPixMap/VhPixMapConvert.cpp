/*
 * Runs colour transforms over the samples of an image in place, in 8 or 16 bits. Each pixel loop
 * is reached in the same order: check the transform's dimensions against the channels, settle the
 * sample format, then lock, transform and release one row at a time. AdjustChannel and
 * BlendChannel build a linked transform and hand it to ApplyChannelTrafo and MergeChannel, which
 * do the pixel work.
 */
#include "VhPixMap.h"

#include "VhChannelBlendTrafo.h"
#include "VhError.h"
#include "VhLinkGenericTrafo.h"
#include "VhTrafo.h"

namespace
{
// The loops below know two sample layouts, bytes and 16-bit words; any other format is refused
// before a row is locked.
void CheckPlain(int32_t format)
{
    if (format != VhPixMapFormat8 && format != VhPixMapFormat16)
        VH_THROW_MSG(VhFormatErr, VhString::Format("samples of pixel format %d", format).CStr());
}
} // namespace

void VhPixMap::CheckChannel(int32_t channel) const
{
    if (channel < 0 || channel >= m_ChannelCount)
        VH_THROW_MSG(VhIndexError, VhString::Format("channel %d of an image of %d channels",
                                                    channel, m_ChannelCount)
                                       .CStr());
}

void VhPixMap::ApplyTrafo(VhTrafo& trafo)
{
    const int32_t n = trafo.GetSrcDim();
    const int32_t m = trafo.GetDstDim(0);
    // Source and result share the same pixels, so both sides must fit: a 4 to 3 transform fits an
    // image of 4 channels, a 3 to 4 transform does not fit one of 3.
    if (n > m_ChannelCount || m > m_ChannelCount || n <= 0 || m <= 0)
        VH_THROW_MSG(VhFormatErr, VhString::Format("transform of %d to %d channels on %d channels",
                                                   n, m, m_ChannelCount)
                                      .CStr());
    ConvertFormat(0);
    CheckPlain(m_Format);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* row = LockRowForUpdate(y);
        // Made anew for each row, so the lock ends before the next turn asks for another; a store
        // refuses a second lock.
        VhStoreLockScope scope(GetData());
        // The gaps are the samples left over in a pixel: with 4 channels and a 3 to 1 transform, 1
        // on the source side and 3 on the result side.
        if (m_Format == VhPixMapFormat8)
            trafo.ApplyBuffer8(m_Width, row, row, m_ChannelCount - n, m_ChannelCount - m, nullptr);
        else
        {
            auto* words = reinterpret_cast<uint16_t*>(row);
            trafo.ApplyBuffer16(m_Width, words, words, m_ChannelCount - n, m_ChannelCount - m,
                                nullptr);
        }
    }
}

void VhPixMap::ApplyChannelTrafo(VhTrafo& trafo, int32_t channel)
{
    if (trafo.GetSrcDim() != 1 || trafo.GetDstDim(0) != 1)
        VH_THROW_MSG(VhFormatErr, VhString::Format("channel transform of %d to %d channels",
                                                   trafo.GetSrcDim(), trafo.GetDstDim(0))
                                      .CStr());
    // A negative channel stands for all channels and skips the check; each channel then goes
    // through the transform on its own.
    if (channel >= 0) CheckChannel(channel);
    ConvertFormat(0);
    CheckPlain(m_Format);
    const int32_t first = channel >= 0 ? channel : 0;
    const int32_t last = channel >= 0 ? channel : m_ChannelCount - 1;
    // One sample per pixel is used and the rest skipped: with 3 channels and channel 1, the work
    // starts at sample 1 and goes on to 4 and 7.
    const int32_t gap = m_ChannelCount - 1;
    for (int32_t y = 0; y < m_Height; ++y)
    {
        uint8_t* row = LockRowForUpdate(y);
        VhStoreLockScope scope(GetData());
        for (int32_t c = first; c <= last; ++c)
        {
            if (m_Format == VhPixMapFormat8)
                trafo.ApplyBuffer8(m_Width, row + c, row + c, gap, gap, nullptr);
            else
            {
                auto* words = reinterpret_cast<uint16_t*>(row) + c;
                trafo.ApplyBuffer16(m_Width, words, words, gap, gap, nullptr);
            }
        }
    }
}

void VhPixMap::MergeChannel(VhPixMap& source, VhTrafo& trafo, int32_t channel,
                            int32_t sourceChannel, int32_t firstRow, int32_t firstSourceRow,
                            int32_t rowCount)
{
    // Both images are locked at the same time below, and one store gives out one lock.
    if (&source == this) VH_THROW_MSG(VhArgErr, "an image merged with itself");
    if (trafo.GetSrcDim() != 2 || trafo.GetDstDim(0) != 1)
        VH_THROW_MSG(VhFormatErr, VhString::Format("merge transform of %d to %d channels",
                                                   trafo.GetSrcDim(), trafo.GetDstDim(0))
                                      .CStr());
    CheckChannel(channel);
    source.CheckChannel(sourceChannel);
    // The sums are made in 64 bits, so a large firstRow plus rowCount cannot wrap past the test.
    // The source may be wider than this image; its further columns are ignored.
    if (rowCount < 0 || firstRow < 0 || firstSourceRow < 0 ||
        int64_t(firstRow) + rowCount > m_Height ||
        int64_t(firstSourceRow) + rowCount > source.GetHeight() || source.GetWidth() < m_Width)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("%d rows from %d of a %d x %d source into row %d of %d x %d",
                                      rowCount, firstSourceRow, source.GetWidth(),
                                      source.GetHeight(), firstRow, m_Width, m_Height)
                         .CStr());
    // This image takes on the source's format, so m_Format describes both row pointers below.
    ConvertFormat(source.GetFormat());
    CheckPlain(m_Format);
    const int32_t dstSteps[1] = {m_ChannelCount};
    // Unlike the gaps above, these steps are whole pixel distances, one per image, since the
    // channel counts may differ. Input 0 is this image's own sample, input 1 the source's, and the
    // result replaces input 0.
    const int32_t srcSteps[2] = {m_ChannelCount, source.GetChannelCount()};
    for (int32_t k = 0; k < rowCount; ++k)
    {
        const uint8_t* other = source.LockRowForRead(firstSourceRow + k);
        // Made before the second lock is taken, so the source is released even if LockRowForUpdate
        // throws.
        VhStoreLockScope sourceScope(source.GetData());
        uint8_t* row = LockRowForUpdate(firstRow + k);
        VhStoreLockScope scope(GetData());
        if (m_Format == VhPixMapFormat8)
        {
            const uint8_t* src[2] = {row + channel, other + sourceChannel};
            uint8_t* dst[1] = {row + channel};
            trafo.ApplyPlanes8(m_Width, src, dst, srcSteps, dstSteps, nullptr);
        }
        else
        {
            auto* words = reinterpret_cast<uint16_t*>(row);
            const auto* otherWords = reinterpret_cast<const uint16_t*>(other);
            const uint16_t* src[2] = {words + channel, otherWords + sourceChannel};
            uint16_t* dst[1] = {words + channel};
            trafo.ApplyPlanes16(m_Width, src, dst, srcSteps, dstSteps, nullptr);
        }
    }
}

// A negative channel adjusts all channels, as ApplyChannelTrafo reads it.
void VhPixMap::AdjustChannel(int32_t channel, double opacity, int32_t mode, double value)
{
    VhObjectPtr<VhApplyChannelTrafo> operation(new VhApplyChannelTrafo(opacity, mode, value), true);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    operation->LinkInto(*link);
    ApplyChannelTrafo(*link, channel);
}

// All m_Height rows are merged from row 0 on, so MergeChannel refuses a source that is narrower or
// lower than this image.
void VhPixMap::BlendChannel(VhPixMap& source, int32_t channel, int32_t sourceChannel,
                            double opacity, int32_t mode, double value)
{
    VhObjectPtr<VhMergeChannelTrafo> operation(new VhMergeChannelTrafo(opacity, mode, value), true);
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    operation->LinkInto(*link);
    MergeChannel(source, *link, channel, sourceChannel, 0, 0, m_Height);
}
