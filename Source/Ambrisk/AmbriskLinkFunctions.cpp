#include "AmbriskEngineApi.h"
#include "AmbriskGuarded.h"
#include "VhABXTrafo.h"
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhMCMergeTrafo.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"

#include <cstring>
#include <memory>
#include <vector>

// The 8-bit and 16-bit links are one kind of link: only the conversions differ, so every other
// 16-bit function is its 8-bit twin under a second name.

namespace
{
// The engine's grids end at 65 points.
constexpr int32_t MaxGridPower = 6;
constexpr int32_t MaxPlanes = 36;

VhLinkGenericTrafo* Link(VhTrafoRef ref)
{
    return static_cast<VhLinkGenericTrafo*>(VhABXTrafoGet(VhABXTrafoOf(ref), "VhLinkGenericTrafo"));
}

// Samples a transform into the link; 2^n + 1 points for a power n > 0.
void SampleInto(VhLinkGenericTrafo& link, VhTrafo* trafo, int32_t gridPower)
{
    if (gridPower > MaxGridPower)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("grid power %d; a link has at most 2^6 + 1 points", gridPower).CStr());
    link.LinkTrafo(trafo, VhPowerGridSize(gridPower), nullptr);
}

template <typename Sample>
int32_t Match(VhTrafoRef handle, int32_t count, const void* src, void* dst, int32_t srcStride,
              int32_t dstStride, VhProgressFunc progress, void* userData)
{
    constexpr bool eight = sizeof(Sample) == 1;
    VhTrafo* trafo = VhABXTrafoGet(VhABXTrafoOf(handle));
    if (!trafo || !(eight ? trafo->Supports8Bit() : trafo->Supports16Bit())) return VhArgErr;
    if (count < 0 || (count > 0 && (!src || !dst))) return VhArgErr;
    const int32_t srcDim = trafo->GetSrcDim();
    const int32_t dstDim = trafo->GetDstDim(srcDim);
    if (srcStride < srcDim || dstStride < dstDim) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhCallBackProgress callBack(progress, userData);
            if constexpr (eight)
                trafo->ApplyBuffer8(count, static_cast<const uint8_t*>(src),
                                    static_cast<uint8_t*>(dst), srcStride - srcDim,
                                    dstStride - dstDim, &callBack);
            else
                trafo->ApplyBuffer16(count, static_cast<const uint16_t*>(src),
                                     static_cast<uint16_t*>(dst), srcStride - srcDim,
                                     dstStride - dstDim, &callBack);
            return 0;
        });
}

template <typename Sample>
int32_t MatchPlanes(VhTrafoRef handle, int32_t count, const void* const* srcPlanes,
                    void* const* dstPlanes, int32_t srcStride, int32_t dstStride,
                    VhProgressFunc progress, void* userData)
{
    constexpr bool eight = sizeof(Sample) == 1;
    VhTrafo* trafo = VhABXTrafoGet(VhABXTrafoOf(handle));
    if (!trafo || !(eight ? trafo->Supports8Bit() : trafo->Supports16Bit())) return VhArgErr;
    const int32_t srcDim = trafo->GetSrcDim();
    const int32_t dstDim = trafo->GetDstDim(srcDim);
    if (srcDim > MaxPlanes || dstDim > MaxPlanes) return VhDimMismatch;
    if (count < 0 || (count > 0 && (!srcPlanes || !dstPlanes))) return VhArgErr;
    const Sample* src[MaxPlanes] = {};
    Sample* dst[MaxPlanes] = {};
    int32_t srcSteps[MaxPlanes];
    int32_t dstSteps[MaxPlanes];
    for (int32_t c = 0; c < srcDim; ++c)
    {
        src[c] = static_cast<const Sample*>(srcPlanes[c]);
        srcSteps[c] = srcStride;
        if (count > 0 && !src[c]) return VhArgErr;
    }
    for (int32_t c = 0; c < dstDim; ++c)
    {
        dst[c] = static_cast<Sample*>(dstPlanes[c]);
        dstSteps[c] = dstStride;
        if (count > 0 && !dst[c]) return VhArgErr;
    }
    return AmbriskGuarded(
        [&]
        {
            VhCallBackProgress callBack(progress, userData);
            if constexpr (eight)
                trafo->ApplyPlanes8(count, src, dst, srcSteps, dstSteps, &callBack);
            else
                trafo->ApplyPlanes16(count, src, dst, srcSteps, dstSteps, &callBack);
            return 0;
        });
}

template <typename Trafo> VhTrafoRef NewLink()
{
    try
    {
        return VhABXTrafoNew(new Trafo, true);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

extern "C" VhTrafoRef VhNewVhLink8Ref(void)
{
    return NewLink<VhLinkGenericTrafo>();
}

extern "C" int32_t VhColorTrafo2Link8(VhTrafoRef link, VhTrafoRef trafo, int32_t gridPower)
{
    VhTrafo* source = VhABXTrafoGet(VhABXTrafoOf(trafo));
    VhLinkGenericTrafo* target = Link(link);
    if (!source || !target) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            SampleInto(*target, source, gridPower);
            return 0;
        });
}

extern "C" int32_t VhLink8Match(VhTrafoRef link, int32_t count, const void* src, void* dst,
                                int32_t srcStride, int32_t dstStride, VhProgressFunc progress,
                                void* userData)
{
    return Match<uint8_t>(link, count, src, dst, srcStride, dstStride, progress, userData);
}

extern "C" int32_t VhLink16Match(VhTrafoRef link, int32_t count, const void* src, void* dst,
                                 int32_t srcStride, int32_t dstStride, VhProgressFunc progress,
                                 void* userData)
{
    return Match<uint16_t>(link, count, src, dst, srcStride, dstStride, progress, userData);
}

extern "C" int32_t VhLink8MatchPlanes(VhTrafoRef link, int32_t count, const void* const* srcPlanes,
                                      void* const* dstPlanes, int32_t srcStride, int32_t dstStride,
                                      VhProgressFunc progress, void* userData)
{
    return MatchPlanes<uint8_t>(link, count, srcPlanes, dstPlanes, srcStride, dstStride, progress,
                                userData);
}

extern "C" int32_t VhLink16MatchPlanes(VhTrafoRef link, int32_t count, const void* const* srcPlanes,
                                       void* const* dstPlanes, int32_t srcStride, int32_t dstStride,
                                       VhProgressFunc progress, void* userData)
{
    return MatchPlanes<uint16_t>(link, count, srcPlanes, dstPlanes, srcStride, dstStride, progress,
                                 userData);
}

extern "C" int32_t VhSaveLink8(VhTrafoRef link, VhFileSpecRef spec)
{
    VhLinkGenericTrafo* target = Link(link);
    if (!target || !spec) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            target->WriteToFile(*static_cast<VhFileSpec*>(spec));
            return 0;
        });
}

extern "C" int32_t VhLoadLink8(VhTrafoRef link, VhFileSpecRef spec)
{
    VhLinkGenericTrafo* target = Link(link);
    if (!target || !spec) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            target->ReadFromFile(*static_cast<VhFileSpec*>(spec));
            return 0;
        });
}

extern "C" int32_t VhSaveLink8ToMemory(VhTrafoRef link, void* buffer, uint32_t size,
                                       uint32_t* written)
{
    VhLinkGenericTrafo* target = Link(link);
    if (!target) return VhArgErr;
    if (!buffer && !written) return 0;
    return AmbriskGuarded(
        [&]
        {
            VhObjectPtr<VhBuffer> stream(new VhBuffer, true);
            target->Write(*stream);
            uint32_t length = 0;
            const uint8_t* data = stream->GetData(&length);
            if (written) *written = length;
            if (!buffer) return 0;
            if (length > size) return static_cast<int32_t>(VhBufferTooSmall);
            if (length > 0) memcpy(buffer, data, length);
            return 0;
        });
}

extern "C" int32_t VhLoadLink8FromMemory(VhTrafoRef link, const void* data, int32_t size)
{
    VhLinkGenericTrafo* target = Link(link);
    if (!target || !data || size < 0) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhObjectPtr<VhBuffer> stream(new VhBuffer(data, static_cast<uint32_t>(size)), true);
            target->Read(*stream);
            return 0;
        });
}

extern "C" VhTrafoRef VhNewVhMCLink8Ref(void)
{
    return NewLink<VhMCMergeLinkGenericTrafo>();
}

extern "C" int32_t VhDLTrafos2MCLink8(VhTrafoRef link, int32_t count, const VhTrafoRef* trafos,
                                      const int32_t* gridPowers)
{
    auto* merge = static_cast<VhMCMergeLinkGenericTrafo*>(
        VhABXTrafoGet(VhABXTrafoOf(link), "VhMCMergeLinkGenericTrafo"));
    if (!merge || !trafos) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            merge->RemoveAll();
            merge->SetSkipZero(true);
            for (int32_t i = 0; i < count; ++i)
            {
                VhTrafo* trafo = VhABXTrafoGet(VhABXTrafoOf(trafos[i]));
                if (!trafo) continue;
                if (trafo->CastTo("VhLinkGenericTrafo"))
                {
                    merge->CheckTrafo(trafo);
                    merge->AddTrafo(trafo, false);
                    continue;
                }
                VhObjectPtr<VhLinkGenericTrafo> sampled(new VhLinkGenericTrafo, true);
                SampleInto(*sampled, trafo, gridPowers ? gridPowers[i] : 0);
                merge->CheckTrafo(sampled.Get());
                merge->AddTrafo(sampled.Get(), false);
            }
            return 0;
        });
}

extern "C" int32_t VhDLProfiles2MCLink8(VhTrafoRef link, int32_t count, const VhFileSpecRef* specs,
                                        const int32_t* gridPowers)
{
    if (!VhABXTrafoGet(VhABXTrafoOf(link), "VhMCMergeLinkGenericTrafo") || !specs) return VhArgErr;
    std::vector<std::unique_ptr<VhABXTrafo>> handles;
    const int32_t read = AmbriskGuarded(
        [&]
        {
            for (int32_t i = 0; i < count; ++i)
            {
                if (!specs[i]) continue;
                VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
                profile->ReadFile(*static_cast<VhFileSpec*>(specs[i]), VhICCReadAll);
                handles.emplace_back(VhABXTrafoNew(
                    profile->CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true));
            }
            return 0;
        });
    if (read != 0) return read;
    std::vector<VhTrafoRef> refs;
    for (const auto& handle : handles)
        refs.push_back(handle.get());
    return VhDLTrafos2MCLink8(link, static_cast<int32_t>(refs.size()), refs.data(), gridPowers);
}

extern "C" VhTrafoRef VhNewVhLink16Ref(void) __attribute__((alias("VhNewVhLink8Ref")));
extern "C" int32_t VhColorTrafo2Link16(VhTrafoRef, VhTrafoRef, int32_t)
    __attribute__((alias("VhColorTrafo2Link8")));
extern "C" int32_t VhSaveLink16(VhTrafoRef, VhFileSpecRef) __attribute__((alias("VhSaveLink8")));
extern "C" int32_t VhLoadLink16(VhTrafoRef, VhFileSpecRef) __attribute__((alias("VhLoadLink8")));
extern "C" int32_t VhSaveLink16ToMemory(VhTrafoRef, void*, uint32_t, uint32_t*)
    __attribute__((alias("VhSaveLink8ToMemory")));
extern "C" int32_t VhLoadLink16FromMemory(VhTrafoRef, const void*, int32_t)
    __attribute__((alias("VhLoadLink8FromMemory")));
extern "C" VhTrafoRef VhNewVhMCLink16Ref(void) __attribute__((alias("VhNewVhMCLink8Ref")));
extern "C" int32_t VhDLTrafos2MCLink16(VhTrafoRef, int32_t, const VhTrafoRef*, const int32_t*)
    __attribute__((alias("VhDLTrafos2MCLink8")));
extern "C" int32_t VhDLProfiles2MCLink16(VhTrafoRef, int32_t, const VhFileSpecRef*, const int32_t*)
    __attribute__((alias("VhDLProfiles2MCLink8")));
