/*
 * Runs a chain of transforms as one. Questions about channel counts and colour types are passed
 * along the members, and a vector goes through them in turn. For pixel planes, the 8-bit and
 * 16-bit entries share one template, which hands a single member the caller's planes directly and
 * otherwise alternates between two intermediate buffers, so that a stage reads one and writes the
 * other. Members are added through Insert, which settles who owns the reference, and Member turns
 * a null entry into an error.
 */
#include "VhTrafoList.h"

#include "VhError.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
// Runs shorter than this go pixel by pixel without heap buffers.
constexpr int32_t MinBlockPixels = 10;

void CheckStageChannels(int32_t channels)
{
    if (channels > VhTrafo::MaxBufferChannels)
        VH_THROW_MSG(
            VhBufferTooSmall,
            VhString::Format("transform list stage of %d channels (buffers hold at most %d)",
                             channels, VhTrafo::MaxBufferChannels)
                .CStr());
}

// Planes of an interleaved buffer of the given channel count.
template <typename Sample> struct VhInterleavedPlanes
{
    Sample* planes[VhTrafo::MaxBufferChannels] = {};
    int32_t steps[VhTrafo::MaxBufferChannels] = {};

    void Set(Sample* buffer, int32_t channels)
    {
        for (int32_t k = 0; k < channels; ++k)
        {
            planes[k] = buffer + k;
            steps[k] = channels;
        }
    }
};
} // namespace

VhTrafoList::VhTrafoList()
{
    m_Members.SetGrowthStep(10000);
}

VhTrafoList::VhTrafoList(VhTrafo* t1, VhTrafo* t2, VhTrafo* t3, VhTrafo* t4, VhTrafo* t5,
                         VhTrafo* t6, bool adopt)
    : VhTrafoList()
{
    VhTrafo* trafos[] = {t1, t2, t3, t4, t5, t6};
    // Null arguments leave no gap: (a, null, b) gives a list of two, with a applied before b.
    for (VhTrafo* trafo : trafos)
        Append(trafo, adopt);
}

VhTrafoList::~VhTrafoList() = default;

VhTrafo* VhTrafoList::Member(int32_t i) const
{
    VhTrafo* trafo = m_Members.PeekAt(i).Get();
    if (!trafo)
        VH_THROW_MSG(VhPtrInvalid, VhString::Format("transform list member %d is null", i).CStr());
    return trafo;
}

int32_t VhTrafoList::GetSrcDim() const
{
    return GetCount() == 0 ? 0 : Member(0)->GetSrcDim();
}

int32_t VhTrafoList::GetDstDim(int32_t srcDim) const
{
    const int32_t n = GetCount();
    // Each member is asked with the count the one before it delivers: with 3 going in and a first
    // member answering 4, the second is asked with 4. An empty list returns the argument, as it
    // passes its input through.
    for (int32_t i = 0; i < n; ++i)
        srcDim = Member(i)->GetDstDim(srcDim);
    return srcDim;
}

VhColorType VhTrafoList::GetSrcType() const
{
    return GetCount() == 0 ? 0 : Member(0)->GetSrcType();
}

VhColorType VhTrafoList::GetDstType(VhColorType srcType) const
{
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        srcType = Member(i)->GetDstType(srcType);
    return srcType;
}

VhVector VhTrafoList::Apply(const VhVector& in)
{
    VhVector out(in);
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        out = Member(i)->Apply(out);
    return out;
}

VhMatrix VhTrafoList::ApplyMatrix(const VhMatrix& in, VhProgress* progress)
{
    if (GetCount() == 0) return in;
    // The base version calls Apply per column, taking each sample through the whole chain before
    // the next. Running whole matrices member by member would leave a VhUseRefVectorTrafo with
    // just the last column its VhSetRefVectorTrafo recorded.
    return VhTrafo::ApplyMatrix(in, progress);
}

VhString VhTrafoList::GetParam(int32_t id)
{
    if (id != 1) return VhString();
    const int32_t n = GetCount();
    // One member that is not a per-channel curve is enough to deny it for the chain. An empty list
    // answers "1", in keeping with its identity mapping.
    for (int32_t i = 0; i < n; ++i)
        if (!(Member(i)->GetParam(1) == VhString("1"))) return VhString();
    return VhString("1");
}

bool VhTrafoList::Supports8Bit() const
{
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
    {
        VhTrafo* trafo = m_Members.PeekAt(i).Get();
        if (trafo && !trafo->Supports8Bit()) return false;
    }
    return true;
}

bool VhTrafoList::Supports16Bit() const
{
    if (GetCount() != 1) return false;
    VhTrafo* trafo = m_Members.PeekAt(0).Get();
    return trafo && trafo->Supports16Bit();
}

void VhTrafoList::ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                               const int32_t* srcSteps, const int32_t* dstSteps,
                               VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

void VhTrafoList::ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                                const int32_t* srcSteps, const int32_t* dstSteps,
                                VhProgress* progress)
{
    ApplyPlanes(count, src, dst, srcSteps, dstSteps, progress);
}

template <typename Sample>
void VhTrafoList::ApplyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                              const int32_t* srcSteps, const int32_t* dstSteps,
                              VhProgress* progress)
{
    const int32_t members = GetCount();
    if (members == 1)
    {
        VhTrafo* trafo = m_Members.PeekAt(0).Get();
        // A lone member works straight from source to destination, and this is the one path that
        // passes progress on.
        if (trafo) VhApplyPlanes(*trafo, count, src, dst, srcSteps, dstSteps, progress);
        return;
    }
    if (members == 0 || count <= 0) return;

    // Channel counts at every stage; each must fit the 64-entry plane tables.
    const int32_t srcDim = GetSrcDim();
    CheckStageChannels(srcDim);
    std::vector<int32_t> stageDims(static_cast<size_t>(members));
    std::vector<VhTrafo*> stages(static_cast<size_t>(members));
    int32_t dim = srcDim;
    for (int32_t j = 0; j < members; ++j)
    {
        // Fetched up front, so a null member or an oversized stage throws before any destination
        // sample is written.
        stages[static_cast<size_t>(j)] = Member(j);
        dim = stages[static_cast<size_t>(j)]->GetDstDim(dim);
        CheckStageChannels(dim);
        stageDims[static_cast<size_t>(j)] = dim;
    }
    const int32_t dstDim = dim;

    if (count < MinBlockPixels)
    {
        // Two one-pixel buffers in turn, so no member has to work in place.
        Sample pixel[2][MaxBufferChannels] = {};
        VhInterleavedPlanes<Sample> planes[2];
        int32_t unitSteps[MaxBufferChannels];
        for (int32_t k = 0; k < MaxBufferChannels; ++k)
        {
            planes[0].planes[k] = pixel[0] + k;
            planes[1].planes[k] = pixel[1] + k;
            unitSteps[k] = 1;
        }
        for (int32_t p = 0; p < count; ++p)
        {
            for (int32_t k = 0; k < srcDim; ++k)
                pixel[0][k] = src[k][static_cast<ptrdiff_t>(p) * srcSteps[k]];
            int32_t current = 0;
            for (int32_t j = 0; j < members; ++j)
            {
                VhApplyPlanes(*stages[static_cast<size_t>(j)], 1, planes[current].planes,
                              planes[1 - current].planes, unitSteps, unitSteps, nullptr);
                // The buffer just written becomes the next input. With 3 members current goes 0,
                // 1, 0, 1, so the result is read from pixel[1]; with 2 it is back in pixel[0].
                current = 1 - current;
            }
            for (int32_t k = 0; k < dstDim; ++k)
                dst[k][static_cast<ptrdiff_t>(p) * dstSteps[k]] = pixel[current][k];
        }
        return;
    }

    int32_t maxEven = 0;
    int32_t maxOdd = 0;
    for (int32_t j = 0; j + 1 < members; ++j)
    {
        // Stage j writes the even or odd buffer by its own parity, and the last stage is left out
        // because it writes to dst. Stage counts 4, 3, 6, 3 give maxEven 6 and maxOdd 3; with two
        // members maxOdd stays 0 and the odd buffer is empty and unused.
        int32_t& target = (j % 2 == 0) ? maxEven : maxOdd;
        target = std::max(target, stageDims[static_cast<size_t>(j)]);
    }
    // Multiplied in size_t, because the number of samples can exceed the int32_t range.
    std::vector<Sample> bufferEven(static_cast<size_t>(count) * static_cast<size_t>(maxEven));
    std::vector<Sample> bufferOdd(static_cast<size_t>(count) * static_cast<size_t>(maxOdd));
    VhInterleavedPlanes<Sample> even;
    VhInterleavedPlanes<Sample> odd;
    // The step is the widest stage's count. In a buffer 6 wide, a stage of 4 channels uses planes
    // 0 to 3 and leaves two samples per pixel unused; writer and reader share the table and so
    // agree.
    even.Set(bufferEven.data(), maxEven);
    odd.Set(bufferOdd.data(), maxOdd);

    for (int32_t j = 0; j < members; ++j)
    {
        const Sample* const* from = src;
        const int32_t* fromSteps = srcSteps;
        if (j > 0)
        {
            // Stage j reads what stage j - 1 wrote, hence the opposite parity. Three members run
            // src to even, even to odd, odd to dst.
            const VhInterleavedPlanes<Sample>& in = (j % 2 == 1) ? even : odd;
            from = in.planes;
            fromSteps = in.steps;
        }
        Sample* const* to = dst;
        const int32_t* toSteps = dstSteps;
        if (j + 1 < members)
        {
            VhInterleavedPlanes<Sample>& out = (j % 2 == 1) ? odd : even;
            to = out.planes;
            toSteps = out.steps;
        }
        VhApplyPlanes(*stages[static_cast<size_t>(j)], count, from, to, fromSteps, toSteps,
                      nullptr);
    }
}

void VhTrafoList::Insert(int32_t index, VhTrafo* trafo, bool adopt)
{
    if (!trafo) return;
    // The holder releases an adopted reference again when storing fails.
    VhObjectPtr<VhTrafo> holder(trafo, adopt);
    m_Members.Insert(index, holder);
}

void VhTrafoList::Append(VhTrafo* trafo, bool adopt)
{
    Insert(GetCount(), trafo, adopt);
}

void VhTrafoList::Prepend(VhTrafo* trafo, bool adopt)
{
    Insert(0, trafo, adopt);
}

void VhTrafoList::AppendList(VhTrafoList* list, bool flatten)
{
    if (!list) return;
    // Counted once before the loop, so that appending a list to itself ends: two members become
    // four, and the loop does not chase the ones it adds.
    const int32_t n = list->GetCount();
    for (int32_t i = 0; i < n; ++i)
    {
        VhTrafo* trafo = list->m_Members.PeekAt(i).Get();
        if (!trafo) continue;
        // With flatten, [a, [b, [c]]] adds a, b and c; without it, a and the inner list, which is
        // then shared and not copied.
        auto* inner = flatten ? static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList")) : nullptr;
        if (inner)
            AppendList(inner, true);
        else
            Append(trafo, false);
    }
}

void VhTrafoList::RemoveAll()
{
    m_Members.RemoveAll();
}

void VhTrafoList::RemoveFirst()
{
    if (GetCount() == 0) VH_THROW_MSG(VhIndexError, "removing from an empty transform list");
    m_Members.RemoveAt(0);
}

void VhTrafoList::RemoveLast()
{
    if (GetCount() == 0) VH_THROW_MSG(VhIndexError, "removing from an empty transform list");
    m_Members.RemoveLast();
}

int32_t VhTrafoList::GetCount() const
{
    return m_Members.GetCount();
}

VhTrafo* VhTrafoList::GetAt(int32_t i) const
{
    if (i < 0 || i >= GetCount())
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("transform list index %d outside 0..%d", i, GetCount() - 1).CStr());
    // The pointer is good for as long as someone holds a reference, so removing the member from
    // this list may end its life.
    return m_Members.PeekAt(i).Get();
}

VhTrafo* VhTrafoList::GetFirst() const
{
    if (GetCount() == 0) VH_THROW_MSG(VhIndexError, "first member of an empty transform list");
    return m_Members.PeekAt(0).Get();
}

VhTrafo* VhTrafoList::GetLast() const
{
    if (GetCount() == 0) VH_THROW_MSG(VhIndexError, "last member of an empty transform list");
    return m_Members.PeekAt(GetCount() - 1).Get();
}

VhTrafoList* VhAsTrafoList(VhTrafo* trafo)
{
    return trafo ? static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList")) : nullptr;
}

VhTrafo* VhFindTrafoOfClass(VhTrafo* trafo, const char* className)
{
    if (!trafo || !className) return nullptr;
    // The transform itself is tested before its members, so looking for "VhTrafoList" in nested
    // lists returns the outermost one.
    if (trafo->CastTo(className)) return trafo;
    VhTrafoList* list = VhAsTrafoList(trafo);
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (VhTrafo* found = VhFindTrafoOfClass(list->GetAt(i), className)) return found;
    return nullptr;
}
