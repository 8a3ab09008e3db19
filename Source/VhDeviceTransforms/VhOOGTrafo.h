#pragma once

#include "VhColorTypeTrafo.h"
#include "VhObjectPtr.h"

#include <mutex>

// Marks colours that the forward transform cannot reproduce: when the check transform takes the
// forward result further from the input than the "OOGLimit" setting (by the "OOGMethod" metric),
// the result becomes the "OOGColor" setting. The settings are read once per object; transforms
// run in worker threads, so that first read is guarded.
class VhOOGTrafo : public VhColorTypeTrafo
{
public:
    // Without adopt both are retained; with adopt the caller's references are taken over.
    VhOOGTrafo(VhTrafo* forward, VhTrafo* check, bool adopt);
    VhOOGTrafo(const VhOOGTrafo&) = delete;
    VhOOGTrafo& operator=(const VhOOGTrafo&) = delete;

    VH_CAST_CLASS(VhOOGTrafo, VhColorTypeTrafo)
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    // A missing transform is VhPtrInvalid; an "OOGMethod" that names no metric is VhArgErr.
    VhVector Apply(const VhVector& in) override;

private:
    void ReadLimits(double& limit, int32_t& method);
    VhVector MarkingColor();

    VhObjectPtr<VhTrafo> m_Forward;
    VhObjectPtr<VhTrafo> m_Check;
    std::mutex m_SettingsLock;
    double m_Limit = -1.0;
    int32_t m_Method = -1;
    VhVector m_MarkingColor;
};
