#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileAbst.h"
#include "VhObjectPtr.h"
#include "VhScaleChroma.h"
#include "VhStandardColors.h"
#include "VhTrafoList.h"

void AmbrixProfiler::CalcChromaCorrection(VhProgress*)
{
    // The device-link factor lowers chroma for a positive percentage; this profile raises it.
    const double factor = 1.0 / AmbrixChromaFactor(GetOption("ChromaCompression", "0").ToLong());
    const int32_t mode = GetOption("ChromaCompressionMode", "1").ToLong();
    const VhColorType space = VhColorTypeFromName(GetOption("ChromaCompressionSpace", "Lcs"));

    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst, true);
    ApplyHeaderOptions(*profile);
    int32_t a2b0 = 0, a2b1 = 0, a2b2 = 0, b2a0 = 0, b2a1 = 0, b2a2 = 0, gamut = 0;
    CalcGridSizes(VhColorTypeLab, a2b0, a2b1, a2b2, b2a0, b2a1, b2a2, gamut);

    VhObjectPtr<VhScaleChroma> scaler(new VhScaleChroma, true);
    scaler->SetColorType(space);
    scaler->SetMode(mode, 1);
    scaler->SetChromaFactor(factor);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(new VhDefaultColorTrafo(VhColorTypeLab, space), true);
    chain->Append(scaler.Get(), false);
    chain->Append(new VhDefaultColorTrafo(space, VhColorTypeLab), true);

    profile->SetXYZTag(VhFourCC("wtpt"), VhD50XYZ());
    // The header takes the table's Lab: an XYZ header over a Lab table would be a wrong profile.
    profile->SetA2B0FromTrafo(chain.Get(), a2b0, nullptr);
    m_Profile = *profile;
}
