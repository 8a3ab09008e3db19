#pragma once

#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhTrafo.h"

#include <cstdint>

// Folds several transforms that share one output space into one transform over a wider input:
// the first member maps the first input channels, every further member takes the running result
// and its own extra input channels back into the same space. With skip-zero a member whose extra
// channels are all 0 is left out.
class VhMCMergeTrafoBase : public VhTrafo
{
public:
    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;

    virtual void RemoveAll();
    virtual void SetSkipZero(bool on);
    virtual int32_t GetCount() const = 0;
    // No reference is added.
    virtual VhTrafo* GetTrafo(int32_t i) const = 0;
    // A member must give the first member's output width and take at least that many inputs.
    virtual void CheckTrafo(VhTrafo* trafo) const;

protected:
    VhMCMergeTrafoBase() = default;

    // The extra input channels of member i >= 1; fewer inputs than the output width throw.
    int32_t ExtraChannels(int32_t i, int32_t width) const;

    bool m_SkipZero = false;
};

// The merge over sampled links, with 8- and 16-bit buffer paths: each member after the first
// rewrites the destination in place from the running result there and its extra planes.
class VhMCMergeLinkGenericTrafo : public VhMCMergeTrafoBase
{
public:
    // The buffer paths take at most this many merged input channels.
    static constexpr int32_t MaxInputChannels = 36;

    VhMCMergeLinkGenericTrafo() = default;

    VH_CAST_CLASS(VhMCMergeLinkGenericTrafo, VhMCMergeTrafoBase)
    bool Supports8Bit() const override;
    bool Supports16Bit() const override;
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override;
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override;

    void RemoveAll() override;
    int32_t GetCount() const override;
    VhTrafo* GetTrafo(int32_t i) const override;
    // Null is ignored; without adopt the merge retains the transform, with adopt it takes over
    // the caller's reference.
    virtual void AddTrafo(VhTrafo* trafo, bool adopt);

private:
    template <typename Sample>
    void ApplyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                     const int32_t* srcSteps, const int32_t* dstSteps, VhProgress* progress);

    VhRefArray<VhObjectPtr<VhTrafo>> m_Members;
};
