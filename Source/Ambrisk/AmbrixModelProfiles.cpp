#include "AmbrixProfiler.h"

#include "VhColorType.h"
#include "VhError.h"
#include "VhICCProfileAuto.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafo.h"

void AmbrixProfiler::CalcProfileFromModel(VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    if (!m_DeviceModel) VH_THROW_MSG(VhArgErr, "no device model to make a profile from");
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    ApplyHeaderOptions(*profile);
    int32_t a2b0 = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(m_DeviceModel->GetSrcType(), a2b0, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);
    // A model on a normalised colour type samples badly through split curves: its grid alone.
    if (m_DeviceModel->GetParam(1).ToLong() != 0)
        profile->BuildFromParts(m_DeviceModel, nullptr, nullptr, a2b0, 256, 256, &sub);
    else
        profile->BuildFromTrafo(m_DeviceModel, a2b0, 256, 256, &sub);
    m_Profile = *profile;
}
