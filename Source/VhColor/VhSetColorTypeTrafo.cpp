/*
 * Changes the type label of colours while leaving their values alone, both for single vectors and
 * for planar 8-bit and 16-bit buffers. The two buffer entry points share one template, which takes
 * its channel counts from the types because the buffers carry none. Vectors bring their own size,
 * so they also work when a type has no channels.
 */
#include "VhSetColorTypeTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhProgress.h"

#include <algorithm>
#include <cstddef>

VhSetColorTypeTrafo::VhSetColorTypeTrafo(VhColorType srcType, VhColorType dstType)
    : m_SrcType(srcType), m_DstType(dstType)
{
}

int32_t VhSetColorTypeTrafo::GetSrcDim() const
{
    return VhColorTypeChannels(m_SrcType);
}

int32_t VhSetColorTypeTrafo::GetDstDim(int32_t srcDim) const
{
    const int32_t channels = VhColorTypeChannels(m_DstType);
    return channels > 0 ? channels : srcDim;
}

VhColorType VhSetColorTypeTrafo::GetSrcType() const
{
    return m_SrcType;
}

VhColorType VhSetColorTypeTrafo::GetDstType(VhColorType) const
{
    return m_DstType;
}

VhVector VhSetColorTypeTrafo::Apply(const VhVector& in)
{
    // Sized from the vector, not from the source type. Four values sent to a three-channel type
    // lose the fourth; three sent to a four-channel type gain a trailing 0.
    const int32_t channels = GetDstDim(in.GetSize());
    VhVector out(channels, m_DstType);
    for (int32_t i = 0; i < channels; ++i)
        out[i] = i < in.GetSize() ? in[i] : 0.0;
    return out;
}

bool VhSetColorTypeTrafo::Supports8Bit() const
{
    // With a type of 0 the number of planes could not be derived from the types.
    return m_SrcType != 0 && m_DstType != 0;
}

bool VhSetColorTypeTrafo::Supports16Bit() const
{
    return Supports8Bit();
}

template <typename Sample>
void VhSetColorTypeTrafo::CopyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                                     const int32_t* srcSteps, const int32_t* dstSteps) const
{
    const int32_t n = GetSrcDim();
    const int32_t m = GetDstDim(n);
    // Checked before the loop, so a refused call has written nothing.
    if (n > MaxBufferChannels || m > MaxBufferChannels)
        VH_THROW_MSG(VhBufferTooSmall, VhString::Format("%d to %d channels (at most %d in buffers)",
                                                        n, m, MaxBufferChannels)
                                           .CStr());
    const int32_t copied = std::min(n, m);
    // Steps count samples, not bytes, and each channel has its own: interleaved three-channel data
    // uses step 3 with plane pointers one sample apart. Widening pixel to ptrdiff_t before
    // multiplying avoids 32-bit overflow in large images.
    for (int32_t pixel = 0; pixel < count; ++pixel)
        for (int32_t c = 0; c < m; ++c)
            dst[c][ptrdiff_t(pixel) * dstSteps[c]] =
                c < copied ? src[c][ptrdiff_t(pixel) * srcSteps[c]] : Sample(0);
}

void VhSetColorTypeTrafo::ApplyPlanes8(int32_t count, const uint8_t* const* src,
                                       uint8_t* const* dst, const int32_t* srcSteps,
                                       const int32_t* dstSteps, VhProgress* progress)
{
    CopyPlanes(count, src, dst, srcSteps, dstSteps);
    // Progress is optional and reported once, after all pixels are done.
    if (progress) progress->SetProgress(1.0);
}

void VhSetColorTypeTrafo::ApplyPlanes16(int32_t count, const uint16_t* const* src,
                                        uint16_t* const* dst, const int32_t* srcSteps,
                                        const int32_t* dstSteps, VhProgress* progress)
{
    CopyPlanes(count, src, dst, srcSteps, dstSteps);
    if (progress) progress->SetProgress(1.0);
}
