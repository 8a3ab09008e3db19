/*
 * Converts colours between tristimulus, appearance, spectral, density and colour temperature
 * types. ConvertColor tries the short routes first and otherwise lets WalkColor repeat Step, which
 * looks at the current type and the target and moves one type closer, mostly by way of XYZ. White,
 * illuminant and observer are shared by the steps, and WhiteChanged carries a new white into the
 * two models, which are made on first use. Conversions may create those models from several
 * threads at once, but the setters take no lock and must not overlap with a conversion.
 */
#include "VhCIETrafo.h"

#include "VhCIECAM02Model.h"
#include "VhCIEValueSteps.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhLcsModel.h"
#include "VhMathTools.h"
#include "VhSpectral.h"
#include "VhXYZ2Emission.h"

#include <cmath>

namespace
{
using namespace VhCIESteps;

// Ends a walk that does not arrive, and sizes the type array of ValueRoute.
constexpr int32_t MaxSteps = 100;

// Kelvin is left out because it is no tristimulus type; Step adds it where the way to it leads
// through XYZ.
bool IsTristimulusType(VhColorType type)
{
    switch (type)
    {
    case VhColorTypeXYZ:
    case VhColorTypeXYZN:
    case VhColorTypeYxy:
    case VhColorTypeYuv:
    case VhColorTypeLab:
    case VhColorTypeLabX:
    case VhColorTypeLCh:
    case VhColorTypeLuv:
    case VhColorTypeLChu:
    case VhColorTypeLcs:
    case VhColorTypeLcsh:
    case VhColorTypeJCh:
    case VhColorTypeJab:
        return true;
    default:
        return false;
    }
}

// The types the walk knows: the tristimulus types, the spectral ones, "kelv" and "DENS".
bool IsListedType(VhColorType type)
{
    switch (type)
    {
    case VhColorTypeDENS:
    case VhColorTypeEmis:
    case VhColorTypeRefl:
    case VhColorTypeTran:
    case VhColorTypeDens:
    case VhColorTypeKelv:
        return true;
    default:
        return IsTristimulusType(type);
    }
}

[[noreturn]] void ThrowNoStep(VhColorType from, VhColorType to)
{
    VH_THROW_MSG(VhWrongDataType,
                 VhString::Format("no CIE conversion from %s to %s", VhColorTypeName(from).CStr(),
                                  VhColorTypeName(to).CStr())
                     .CStr());
}

VhVector Relabel(const VhVector& in, VhColorType type)
{
    // The values stay as they are. Step uses this between reflectance and transmission, whose
    // samples it treats alike.
    VhVector out = in;
    out.SetType(type);
    return out;
}

VhVector MakeVector(VhColorType type, Values3 v)
{
    return VhVector(3, type, v.a, v.b, v.c);
}

VhVector XYZToLab(const VhVector& xyz, const VhVector& white)
{
    return MakeVector(VhColorTypeLab, XYZToLabValues(ReadValues(xyz), white.GetData()));
}

VhVector LabToXYZ(const VhVector& lab, const VhVector& white)
{
    return MakeVector(VhColorTypeXYZ, LabToXYZValues(ReadValues(lab), white.GetData()));
}

// The type the walk's step from 'from' towards type gives when it is one of the value steps
// among XYZ, Lab and LCh (Step takes the same branches), else 0.
VhColorType ValueStep(VhColorType from, VhColorType type)
{
    switch (from)
    {
    case VhColorTypeXYZ:
        return type == VhColorTypeLab || type == VhColorTypeLabX || type == VhColorTypeLCh
                   ? VhColorTypeLab
                   : 0;
    case VhColorTypeLab:
        // LabX has a fourth value, which Values3 cannot hold, so this step is left to Step.
        if (type == VhColorTypeLabX) return 0;
        // Any other target is reached from XYZ, so Lab goes there even when the target is, say,
        // Luv.
        return type == VhColorTypeLCh ? VhColorTypeLCh : VhColorTypeXYZ;
    case VhColorTypeLCh:
        return VhColorTypeLab;
    default:
        return 0;
    }
}

// Calls f with the value step from 'from' to 'to' as a function of the three values.
template <class F> void WithValueStep(VhColorType from, VhColorType to, const double* white, F&& f)
{
    // The order of the tests matters: XYZ leads only to Lab, and only Lab leads to XYZ or LCh, so
    // what remains is LCh to Lab. f is instantiated for each step, so a loop inside f needs no
    // branch per colour.
    if (from == VhColorTypeXYZ)
        f([white](Values3 v) { return XYZToLabValues(v, white); });
    else if (to == VhColorTypeXYZ)
        f([white](Values3 v) { return LabToXYZValues(v, white); });
    else if (to == VhColorTypeLCh)
        f([](Values3 v) { return ToPolarValues(v); });
    else
        f([](Values3 v) { return ToRectangularValues(v); });
}

// The types of the value steps from 'from' towards type, after from; empty when the walk needs a
// step of another kind on the way (or type is not one the walk knows).
struct ValueRoute
{
    ValueRoute(VhColorType from, VhColorType type)
    {
        // The empty route sends the walk straight to Step, which throws before anything is
        // computed.
        if (!IsListedType(type)) return;
        VhColorType t = from;
        // From LCh towards Luv this collects Lab and XYZ, then stops because XYZ to Luv is no
        // value step. count is 2, reachedType is XYZ and reachesType stays false.
        while (t != type && count < MaxSteps)
        {
            const VhColorType next = ValueStep(t, type);
            if (next == 0) break;
            types[count++] = next;
            t = next;
        }
        // Equal types give no steps and do not count as a route, so callers have to handle them
        // separately.
        reachesType = t == type && count > 0;
        reachedType = t;
    }
    // Runs the route over v, starting from 'from'.
    Values3 Apply(VhColorType from, const double* white, Values3 v) const
    {
        for (int32_t i = 0; i < count; ++i)
        {
            WithValueStep(from, types[i], white, [&v](auto step) { v = step(v); });
            // Each step starts from the type the previous one produced.
            from = types[i];
        }
        return v;
    }

    VhColorType types[MaxSteps] = {};
    int32_t count = 0;
    bool reachesType = false;
    VhColorType reachedType = 0;
};

void WhiteUV(const VhVector& white, double& u, double& v)
{
    // A white of 96.42, 100, 82.49 gives d = 1843.89, u about 0.2092 and v about 0.4881.
    const double d = white[0] + 15.0 * white[1] + 3.0 * white[2];
    u = 4.0 * white[0] / d;
    v = 9.0 * white[1] / d;
}

VhVector XYZToLuv(const VhVector& xyz, const VhVector& white)
{
    const double x = xyz.GetValue(0);
    const double y = xyz.GetValue(1);
    const double z = xyz.GetValue(2);
    const double l = 116.0 * LabF(y / white[1]) - 16.0;
    const double d = x + 15.0 * y + 3.0 * z;
    double uw = 0.0;
    double vw = 0.0;
    WhiteUV(white, uw, vw);
    // Near black the ratios below lose their meaning, so u and v become 0 while l is kept. Written
    // as a negation, the test also catches NaN.
    if (!(d > 0.001)) return VhVector(3, VhColorTypeLuv, l, 0.0, 0.0);
    return VhVector(3, VhColorTypeLuv, l, 13.0 * l * (4.0 * x / d - uw),
                    13.0 * l * (9.0 * y / d - vw));
}

VhVector LuvToXYZ(const VhVector& luv, const VhVector& white)
{
    const double l = luv.GetValue(0);
    const double u = luv.GetValue(1);
    const double v = luv.GetValue(2);
    const double y = white[1] * LabG((l + 16.0) / 116.0);
    double x = 0.0;
    double d = 0.0;
    // Below 0.01 the divisions by 13 * l would blow up, so x and d stay 0.
    if (!(l < 0.01))
    {
        double uw = 0.0;
        double vw = 0.0;
        WhiteUV(white, uw, vw);
        // d is X + 15Y + 3Z, recovered from v' = 9Y / d. X then follows from u' = 4X / d, and Z is
        // what remains of d.
        d = 9.0 * y / (v / (13.0 * l) + vw);
        x = (u / (13.0 * l) + uw) * d / 4.0;
    }
    return VhVector(3, VhColorTypeXYZ, x, y, (d - x - 15.0 * y) / 3.0);
}

VhVector XYZToYxy(const VhVector& xyz)
{
    const double x = xyz.GetValue(0);
    const double y = xyz.GetValue(1);
    const double s = x + y + xyz.GetValue(2);
    // With almost no light the chromaticity is undefined and is set to 1/3, 1/3; Y keeps its
    // value.
    if (!(s >= 0.001)) return VhVector(3, VhColorTypeYxy, y, 1.0 / 3.0, 1.0 / 3.0);
    return VhVector(3, VhColorTypeYxy, y, x / s, y / s);
}

VhVector YxyToXYZ(const VhVector& yxy)
{
    const double y = yxy.GetValue(0);
    const double cx = yxy.GetValue(1);
    // Y is divided by this value, so it is held at 0.001 or more. Y 50 with x 0.3 and y 0.5 gives
    // X 30 and Z 20.
    const double cy = std::fmax(yxy.GetValue(2), 0.001);
    return VhVector(3, VhColorTypeXYZ, cx * y / cy, y, y * (1.0 - cx - cy) / cy);
}

VhVector XYZToYuv(const VhVector& xyz)
{
    const double x = xyz.GetValue(0);
    const double y = xyz.GetValue(1);
    const double d = x + 15.0 * y + 3.0 * xyz.GetValue(2);
    // Only an exact 0 is replaced here, since it is the one sum that cannot divide.
    if (d == 0.0) return VhVector(3, VhColorTypeYuv, y, 1.0 / 3.0, 1.0 / 3.0);
    return VhVector(3, VhColorTypeYuv, y, 4.0 * x / d, 9.0 * y / d);
}

VhVector YuvToXYZ(const VhVector& yuv)
{
    const double y = yuv.GetValue(0);
    const double u = yuv.GetValue(1);
    const double v = yuv.GetValue(2);
    // e is X + 15Y + 3Z, as in LuvToXYZ. A v of 0 gives e = 0 in place of a division by zero.
    const double e = v != 0.0 ? 9.0 * y / v : 0.0;
    const double x = u * e / 4.0;
    return VhVector(3, VhColorTypeXYZ, x, y, (e - x - 15.0 * y) / 3.0);
}

VhVector XYZToXYZN(const VhVector& xyz, const VhVector& white)
{
    return VhVector(3, VhColorTypeXYZN, xyz.GetValue(0) / white[0], xyz.GetValue(1) / white[1],
                    xyz.GetValue(2) / white[2]);
}

VhVector XYZNToXYZ(const VhVector& xyzn, const VhVector& white)
{
    return VhVector(3, VhColorTypeXYZ, xyzn.GetValue(0) * white[0], xyzn.GetValue(1) * white[1],
                    xyzn.GetValue(2) * white[2]);
}

VhVector ToPolar(const VhVector& in, VhColorType type)
{
    // The same arithmetic serves Lab, Luv, Lcs and Jab, so the caller has to name the type of the
    // result.
    return MakeVector(type, ToPolarValues(ReadValues(in)));
}

VhVector ToRectangular(const VhVector& in, VhColorType type)
{
    return MakeVector(type, ToRectangularValues(ReadValues(in)));
}

VhVector LabToLabX(const VhVector& lab)
{
    // The added fourth value starts at 0 and is dropped again by LabXToLab, so the way back
    // restores the same Lab.
    return VhVector(4, VhColorTypeLabX, lab.GetValue(0), lab.GetValue(1), lab.GetValue(2), 0.0);
}

VhVector LabXToLab(const VhVector& labx)
{
    return VhVector(3, VhColorTypeLab, labx.GetValue(0), labx.GetValue(1), labx.GetValue(2));
}

// Four channels: -log10 of each white-relative channel and of their mean, ratios kept in
// [0.0001, 1] so every channel lies in [0, 4].
VhVector XYZToDENS(const VhVector& xyz, const VhVector& white)
{
    const VhVector tristimulus(3, VhColorTypeXYZ, xyz.GetValue(0), xyz.GetValue(1),
                               xyz.GetValue(2));
    VhVector ratio = VhDivideElements(tristimulus, white);
    // Clipping comes before the logarithms: a ratio of 0 would give infinity and now gives 4, and
    // a ratio above 1 gives 0 instead of a negative density.
    ratio.Clip(0.0001, 1.0);
    // The fourth channel is taken from the mean ratio, not from the mean density: ratios 0.1, 0.1
    // and 1 give 1, 1, 0 and about 0.398.
    return VhVector(4, VhColorTypeDENS, -std::log10(ratio[0]), -std::log10(ratio[1]),
                    -std::log10(ratio[2]), -std::log10(ratio.Mean()));
}

VhVector XYZToKelvin(const VhVector& xyz)
{
    const VhVector tristimulus(3, VhColorTypeXYZ, xyz.GetValue(0), xyz.GetValue(1),
                               xyz.GetValue(2));
    return VhVector(1, VhColorTypeKelv, VhCorrelatedColorTemperature(tristimulus), 0.0);
}
} // namespace

VhCIETrafo::VhCIETrafo(VhColorType srcType, VhColorType dstType)
    : m_Illuminant(VhDaylight5000Spectrum()), m_Observer(VhXYZWeightMatrix()), m_SrcType(srcType),
      m_DstType(dstType)
{
    // The first white is derived from the starting illuminant and observer, so the three agree
    // until a setter changes one.
    VhSpectrumToXYZ(m_White, m_Illuminant, m_Observer);
}

VhCIETrafo::~VhCIETrafo()
{
    // A model that was never needed is still null, which delete accepts.
    delete m_LcsModel.load();
    delete m_CamModel.load();
}

VhColorType VhCIETrafo::GetSrcType() const
{
    return m_SrcType;
}

VhColorType VhCIETrafo::GetDstType(VhColorType srcType) const
{
    // A destination type of 0 stands for unset, so the source type is reported back.
    return m_DstType != 0 ? m_DstType : srcType;
}

VhVector VhCIETrafo::Apply(const VhVector& in)
{
    VhVector out;
    // The type carried by in decides the route; m_SrcType is not consulted.
    ConvertColor(out, m_DstType, in);
    return out;
}

void VhCIETrafo::SetSrcType(VhColorType type)
{
    m_SrcType = type;
}

void VhCIETrafo::SetDstType(VhColorType type)
{
    m_DstType = type;
}

void VhCIETrafo::SetObserver(const VhMatrix& observer)
{
    if (observer.GetRows() != 3 || observer.GetCols() != VhSpectralSamples)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("observer of %d x %d values (3 x %d needed)",
                                      observer.GetRows(), observer.GetCols(), VhSpectralSamples)
                         .CStr());
    VhVector white;
    // The illuminant stays, so the white moves with the observer. It is computed into a local
    // first, so a throw in the calculation leaves the object as it was.
    VhSpectrumToXYZ(white, m_Illuminant, observer);
    m_Observer = observer;
    m_White = white;
    WhiteChanged();
}

void VhCIETrafo::SetWhite(const VhVector& xyz, bool deriveIlluminant)
{
    if (xyz.GetType() != VhColorTypeXYZ)
        VH_THROW_MSG(VhWrongDataType, VhString::Format("white of type %s (XYZ needed)",
                                                       VhColorTypeName(xyz.GetType()).CStr())
                                          .CStr());
    if (xyz.GetSize() != 3)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("white of %d values (3 needed)", xyz.GetSize()).CStr());
    // Without this the old illuminant stays in use for the spectral steps, while Lab, Luv and the
    // models already work with the new white.
    if (deriveIlluminant)
    {
        VhVector illuminant;
        VhXYZToEmission(illuminant, xyz, m_Observer);
        m_Illuminant = illuminant;
    }
    m_White = xyz;
    // Has to follow the assignment, because the models are refreshed from m_White.
    WhiteChanged();
}

void VhCIETrafo::SetIlluminant(const VhVector& spectrum, double luminance)
{
    if (spectrum.GetType() != VhColorTypeEmis)
        VH_THROW_MSG(VhWrongDataType, VhString::Format("illuminant of type %s (emis needed)",
                                                       VhColorTypeName(spectrum.GetType()).CStr())
                                          .CStr());
    if (spectrum.GetSize() != VhSpectralSamples)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("illuminant of %d samples (%d needed)",
                                                     spectrum.GetSize(), VhSpectralSamples)
                                        .CStr());
    VhVector illuminant = spectrum;
    // A luminance of 0 or less keeps the spectrum's own scale. The white below is computed from
    // the scaled spectrum, so both describe the same light.
    if (luminance > 0.0) VhScaleSpectrumToY(illuminant, spectrum, m_Observer, luminance);
    VhVector white;
    VhSpectrumToXYZ(white, illuminant, m_Observer);
    m_Illuminant = illuminant;
    m_White = white;
    WhiteChanged();
}

void VhCIETrafo::SetViewingConditions(const VhVector& conditions)
{
    m_ViewingConditions = conditions;
    // A model not made yet needs nothing here: CamModel reads the stored conditions when it makes
    // one.
    if (VhCIECAM02Model* model = m_CamModel.load(std::memory_order_acquire))
        *model = VhCIECAM02Model(m_White, m_ViewingConditions);
}

void VhCIETrafo::WhiteChanged()
{
    // The existing models are updated in place, so their pointers stay valid. Models not made yet
    // take m_White when they are created.
    if (VhLcsModel* model = m_LcsModel.load(std::memory_order_acquire)) model->SetWhite(m_White);
    if (VhCIECAM02Model* model = m_CamModel.load(std::memory_order_acquire))
        *model = VhCIECAM02Model(m_White, m_ViewingConditions);
}

const VhCIECAM02Model& VhCIETrafo::CamModel()
{
    // The acquire load pairs with the release of the exchange below, so a thread that sees the
    // pointer also sees the finished model.
    VhCIECAM02Model* model = m_CamModel.load(std::memory_order_acquire);
    if (model) return *model;
    VhCIECAM02Model* made = new VhCIECAM02Model(m_White, m_ViewingConditions);
    // When the exchange fails it writes the stored pointer into model, which the last line then
    // returns.
    if (m_CamModel.compare_exchange_strong(model, made, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
        return *made;
    // Another thread was first: use its model.
    delete made;
    return *model;
}

VhLcsModel& VhCIETrafo::LcsModel()
{
    VhLcsModel* model = m_LcsModel.load(std::memory_order_acquire);
    if (model) return *model;
    VhLcsModel* made = new VhLcsModel(m_White);
    // The strong form is needed: a weak exchange may fail while the pointer is still null, and the
    // last line would then dereference null.
    if (m_LcsModel.compare_exchange_strong(model, made, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
        return *made;
    // Another thread was first: use its model.
    delete made;
    return *model;
}

VhVector VhCIETrafo::Step(const VhVector& in, VhColorType type)
{
    // One call makes one step, and the target only selects the branch. Reflectance towards LCh
    // gives XYZ, the next call Lab and the third LCh.
    const VhColorType from = in.GetType();
    if (!IsListedType(type)) ThrowNoStep(from, type);
    // A colour temperature is computed from XYZ, so spectral sources head for XYZ for it as well.
    const bool toTristimulus = IsTristimulusType(type) || type == VhColorTypeKelv;
    VhVector out;
    switch (from)
    {
    case VhColorTypeXYZ:
        switch (type)
        {
        // LabX and LCh are built from Lab, so all three targets share this step. The groups below
        // work the same way for LChu, Jab and Lcsh.
        case VhColorTypeLab:
        case VhColorTypeLabX:
        case VhColorTypeLCh:
            return XYZToLab(in, m_White);
        case VhColorTypeLuv:
        case VhColorTypeLChu:
            return XYZToLuv(in, m_White);
        case VhColorTypeJCh:
        case VhColorTypeJab:
            return CamModel().FromXYZ(out, in);
        case VhColorTypeLcs:
        case VhColorTypeLcsh:
            return LcsModel().FromXYZ(out, in);
        case VhColorTypeXYZN:
            return XYZToXYZN(in, m_White);
        case VhColorTypeYxy:
            return XYZToYxy(in);
        case VhColorTypeYuv:
            return XYZToYuv(in);
        case VhColorTypeDENS:
            return XYZToDENS(in, m_White);
        case VhColorTypeKelv:
            return XYZToKelvin(in);
        default:
        {
            // The spectral targets and linear density end up here. They all begin with an emission
            // spectrum made from the first three values.
            const VhVector xyz(3, VhColorTypeXYZ, in.GetValue(0), in.GetValue(1), in.GetValue(2));
            return VhXYZToEmission(out, xyz, m_Observer);
        }
        }
    case VhColorTypeXYZN:
        return XYZNToXYZ(in, m_White);
    case VhColorTypeYxy:
        return YxyToXYZ(in);
    case VhColorTypeYuv:
        return YuvToXYZ(in);
    case VhColorTypeLab:
        // Neighbours of Lab are reached directly and every other target through XYZ. The Luv, Lcs
        // and JCh cases follow the same pattern.
        if (type == VhColorTypeLCh) return ToPolar(in, VhColorTypeLCh);
        if (type == VhColorTypeLabX) return LabToLabX(in);
        return LabToXYZ(in, m_White);
    case VhColorTypeLabX:
        return LabXToLab(in);
    case VhColorTypeLCh:
        return ToRectangular(in, VhColorTypeLab);
    case VhColorTypeLuv:
        if (type == VhColorTypeLChu) return ToPolar(in, VhColorTypeLChu);
        return LuvToXYZ(in, m_White);
    case VhColorTypeLChu:
        return ToRectangular(in, VhColorTypeLuv);
    case VhColorTypeLcs:
        if (type == VhColorTypeLcsh) return ToPolar(in, VhColorTypeLcsh);
        return LcsModel().ToXYZ(out, in);
    case VhColorTypeLcsh:
        return ToRectangular(in, VhColorTypeLcs);
    case VhColorTypeJCh:
        if (type == VhColorTypeJab) return ToRectangular(in, VhColorTypeJab);
        return CamModel().ToXYZ(out, in);
    case VhColorTypeJab:
        // The model takes JCh only, so Jab always turns polar first, whatever the target.
        return ToPolar(in, VhColorTypeJCh);
    case VhColorTypeEmis:
        // An emission already contains its light, so the illuminant is not needed here. The two
        // lines below need it to relate the emission to the light.
        if (toTristimulus) return VhSpectrumToXYZ(out, in, m_Observer);
        if (type == VhColorTypeTran) return VhEmissionToTransmission(out, in, m_Illuminant);
        return VhEmissionToReflectance(out, in, m_Illuminant);
    case VhColorTypeRefl:
        // A reflectance has no light of its own, so the illuminant enters here.
        if (toTristimulus) return VhReflectanceToXYZ(out, in, m_Illuminant, m_Observer);
        if (type == VhColorTypeEmis) return VhReflectanceToEmission(out, in, m_Illuminant);
        if (type == VhColorTypeTran) return Relabel(in, VhColorTypeTran);
        if (type == VhColorTypeDens) return VhReflectanceToDensity(out, in);
        // Only DENS is left at this point, because the other listed targets have returned above.
        return VhStatusDensity(out, in);
    case VhColorTypeTran:
        if (toTristimulus) return VhReflectanceToXYZ(out, in, m_Illuminant, m_Observer);
        if (type == VhColorTypeEmis) return VhReflectanceToEmission(out, in, m_Illuminant);
        // Both density types are reached from reflectance, so a transmission is relabelled and the
        // next step goes on from there.
        return Relabel(in, VhColorTypeRefl);
    case VhColorTypeDens:
        return VhDensityToReflectance(out, in);
    case VhColorTypeKelv:
        // A temperature is first turned into a daylight spectrum for this observer, and the other
        // types are reached from that.
        return VhDaylightSpectrum(out, in.GetValue(0), m_Observer);
    default:
        ThrowNoStep(from, type);
    }
}

// The same value steps in the same order as the walk's route.
bool VhCIETrafo::ConvertValueTypes(VhVector& out, VhColorType type, const VhVector& in) const
{
    // Returns false for a pair of types it does not handle, and ConvertColor then goes on to the
    // other routes.
    return VhCIESteps::Convert(out, type, in, m_White.GetData());
}

void VhCIESteps::StoreNew(VhVector& out, VhColorType type, Values3 v)
{
    // Replaces out as a whole by a new vector of three values, whatever size it had.
    out = MakeVector(type, v);
}

VhVector& VhCIETrafo::ConvertColor(VhVector& out, VhColorType type, const VhVector& in)
{
    // This has to be caught first, since the routes below are made for differing types.
    if (in.GetType() == type)
    {
        out = in;
        return out;
    }
    if (ConvertValueTypes(out, type, in)) return out;
    // The appearance model's single steps, without the walk's copies.
    if (in.GetType() == VhColorTypeXYZ && type == VhColorTypeJCh)
        return CamModel().FromXYZ(out, in);
    if (in.GetType() == VhColorTypeJCh && type == VhColorTypeXYZ) return CamModel().ToXYZ(out, in);
    return WalkColor(out, type, in);
}

VhVector& VhCIETrafo::WalkColor(VhVector& out, VhColorType type, const VhVector& in)
{
    // The first steps among XYZ, Lab and LCh run on three values; the rest of the walk, if any,
    // takes over from their result.
    const ValueRoute route(in.GetType(), type);
    VhVector work;
    int32_t step = 0;
    if (route.count > 0)
    {
        const Values3 values = route.Apply(in.GetType(), m_White.GetData(), ReadValues(in));
        // The target was reached on plain values, so no vector had to be made on the way.
        if (route.reachesType)
        {
            StoreValues(out, type, values);
            return out;
        }
        work = MakeVector(route.reachedType, values);
        // The steps already taken count, so both parts of the walk share one limit.
        step = route.count;
    }
    else
    {
        work = in;
    }
    // Each result replaces work and its type drives the next step, while in stays untouched.
    for (; step < MaxSteps && work.GetType() != type; ++step)
        work = Step(work, type);
    // Reached when the limit ran out before the target type appeared. The error names the type of
    // in, not that of the last step.
    if (work.GetType() != type) ThrowNoStep(in.GetType(), type);
    // out is written only at the end, so it may be the same vector as in, and a throw leaves it
    // unchanged.
    out = std::move(work);
    return out;
}

VhMatrix& VhCIETrafo::ConvertColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in)
{
    const int32_t cols = in.GetCols();
    const ValueRoute route(in.GetType(), type);
    // The loop reads three rows, so fewer go the slower way below; rows after the third are
    // ignored.
    if (route.reachesType && cols > 0 && in.GetRows() >= 3)
    {
        // Straight over the buffers: the result is three rows of type, as the columns' walk
        // would make it. A result of that shape that is not the input is written in place.
        VhMatrix result;
        // Writing into the buffer that is being read would spoil the source, so both the object
        // and its data pointer are compared.
        if (&out != &in && out.GetRows() == 3 && out.GetCols() == cols &&
            out.GetData() != in.GetData())
        {
            result = std::move(out);
            // Another matrix may still share this buffer. It has to be made this result's own
            // before the raw pointer is taken, or the other matrix would change too.
            result.Unshare();
        }
        else
        {
            result = VhMatrix(3, cols, type);
        }
        result.SetType(type);
        const double* white = m_White.GetData();
        const double* src = in.GetData();
        double* dst = &result(0, 0);
        const auto columns = [&](auto step)
        {
            for (int32_t j = 0; j < cols; ++j)
            {
                // Rows lie one after another in the buffer: with 4 columns, column 1 has its
                // values at 1, 5 and 9.
                const Values3 v = step(Values3{src[j], src[j + cols], src[j + 2 * cols]});
                dst[j] = v.a;
                dst[j + cols] = v.b;
                dst[j + 2 * cols] = v.c;
            }
        };
        // A single step gets a loop of its own.
        if (route.count == 1)
            WithValueStep(in.GetType(), route.types[0], white, columns);
        else
            columns([&](Values3 v) { return route.Apply(in.GetType(), white, v); });
        out = std::move(result);
        return out;
    }

    // This is the result when there are no columns: an empty matrix that still carries the type.
    VhMatrix result(0, 0, type);
    VhVector color;
    for (int32_t j = 0; j < in.GetCols(); ++j)
    {
        ConvertColor(color, type, in.GetColumn(j));
        if (j == 0)
        {
            // The number of rows is known only after the first conversion, since LabX and DENS
            // give four values and Kelvin one.
            result = VhMatrix(color.GetSize(), in.GetCols(), color.GetType());
        }
        result.SetColumn(j, color);
    }
    out = result;
    return out;
}

namespace
{
VhCIETrafo& SharedCIETrafo()
{
    // Made once, thread-safely, and never reconfigured; its conversions change no state but the
    // first creation of its Lcs model, which is itself race-free.
    static VhCIETrafo trafo(0, 0);
    // The stored types of 0 do not matter, because callers name the target with each call.
    return trafo;
}
} // namespace

VhVector& VhConvertCIEColor(VhVector& out, VhColorType type, const VhVector& in)
{
    // Returning here keeps a plain copy from creating the shared converter.
    if (in.GetType() == type)
    {
        out = in;
        return out;
    }
    return SharedCIETrafo().ConvertColor(out, type, in);
}

VhMatrix& VhConvertCIEColorMatrix(VhMatrix& out, VhColorType type, const VhMatrix& in)
{
    if (in.GetType() == type)
    {
        out = in;
        return out;
    }
    return SharedCIETrafo().ConvertColorMatrix(out, type, in);
}

double VhCIELabF(double y)
{
    // y is in percent of the white, so 100 hands LabF the ratio 1.
    return 116.0 * LabF(y / 100.0) - 16.0;
}

double VhLightnessToY(double lightness)
{
    // Undoes VhCIELabF: lightness 100 hands LabG the argument 1, and lightness 0 hands it 16 /
    // 116.
    return 100.0 * LabG((lightness + 16.0) / 116.0);
}

VhVector& VhAdaptXYZByScaling(VhVector& out, const VhVector& xyz, const VhVector& fromWhite,
                              const VhVector& toWhite)
{
    // Starting from a copy keeps the type and any values after the third, and lets out be one of
    // the inputs.
    VhVector result = xyz;
    // Each channel keeps its share of the white: 40 under a white of 80 becomes 50 under a white
    // of 100. No channel of fromWhite may be 0.
    for (int32_t i = 0; i < 3; ++i)
        result.GetValueRef(i) = xyz.GetValue(i) * toWhite.GetValue(i) / fromWhite.GetValue(i);
    out = result;
    return out;
}
