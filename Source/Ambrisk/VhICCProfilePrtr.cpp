/*
 * Builds a printer profile from a device model or from measurements. Measurements are first
 * reduced and turned into a model; Build then writes the media points, makes a device-to-PCS and a
 * PCS-to-device table for each of three intents, and finishes with the gamut tag and gray curve,
 * which read those tables. MakePCSRendering supplies the intent step and takes its settings from
 * the members set beforehand, so the setters must be called before a build. During Build, samples
 * and curves are kept in members for reuse between tables and dropped at its end. Part of the work
 * runs on worker threads, which sample through copies of the model.
 */
#include "VhICCProfilePrtr.h"

#include "VhBuildColorModel.h"
#include "VhCIETrafo.h"
#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhGamut.h"
#include "VhGamutMapping.h"
#include "VhICC4BlackPointTrafo.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhLinearizationCurveTools.h"
#include "VhLinearizeGridPoints.h"
#include "VhMergeColorTrafo.h"
#include "VhModelForWorker.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhRampSamples.h"
#include "VhRelativePositionCurve.h"
#include "VhRenderingIntent.h"
#include "VhScaleChroma.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhStatistics.h"
#include "VhThread.h"
#include "VhTrafoList.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace
{

const VhVector& D50White()
{
    static const VhVector white(3, VhColorTypeXYZ, 96.42, 100.0, 82.49);
    return white;
}

// Releases a held object and clears the member.
template <typename T> void Drop(T*& member)
{
    // The member is cleared before the release, so nothing that runs during the release can find
    // the old pointer there.
    T* old = member;
    member = nullptr;
    if (old) VhTrafo::ReleaseHeld(old);
}

template <typename T> void Store(T*& member, T* object, bool adopt)
{
    // Retaining comes before Drop because object may be the one already held, and Drop could
    // otherwise release its last reference.
    if (object && !adopt) object->Retain();
    Drop(member);
    member = object;
}

// One reference for the caller, on top of the holder's.
template <typename T> T* Handed(const VhObjectPtr<T>& holder)
{
    // The holder gives up its own reference when the calling method returns, so without this
    // Retain the caller would get a destroyed object. A null stays null.
    T* object = holder.Get();
    if (object) object->Retain();
    return object;
}

bool HoldsFastInkModel(VhTrafo* trafo)
{
    if (trafo->CastTo("VhFastInkTrafo")) return true;
    // A list counts when the fast ink model is its sole entry, which is the shape that Build and
    // MakeMeasurementModel wrap it in.
    VhTrafoList* list = VhAsTrafoList(trafo);
    return list && list->GetCount() == 1 && list->GetAt(0)->CastTo("VhFastInkTrafo");
}

// Ink device types get curves in front of their device-to-PCS tables.
bool IsInkSpace(VhColorType type)
{
    return type == VhColorTypeCMY || type == VhColorTypeCMYK || type == VhColorTypeGray ||
           VhIsNColorType(type) || VhIsInkColorType(type);
}

// The channel curves that space a device's grid by equal colour differences, and their inverse.
void ComputeA2BInputCurves(VhColorLinearization& curves, VhTrafo* forward, int32_t grid,
                           const VhMatrix& deviceValues)
{
    VhMatrix ramp;
    VhMakeRampSamples(ramp, forward->GetSrcType(), 0);
    const VhMatrix measured = forward->ApplyMatrix(ramp);
    VhCalcColorLinearization(ramp, measured).Compute(curves);
    // Steps are bounded and the curves smoothed before Invert, since a flat or jumping stretch has
    // no usable inverse.
    VhRegularizeCurveSteps(curves, 0.1, 10.0);
    VhSmoothLinearizationCurves(curves, 0.5);
    curves.Invert();
    // Without sample values the curves rest on the ramps alone. Otherwise each is remapped to the
    // grid positions derived from the samples; a channel with fewer than two positions keeps its
    // curve.
    if (deviceValues.GetCols() <= 0) return;
    VhLinearizeGridPoints positions;
    positions.SetFromSamples(grid, deviceValues, 1);
    const VhRefArray<VhVector>& vectors = positions.GetGridVectors();
    for (int32_t i = 0; i < curves.GetCount() && i < vectors.GetCount(); ++i)
        if (vectors.GetAt(i).GetSize() >= 2)
            VhLinearizeGridPoints::RemapCurve(curves.GetCurve(i), vectors.GetAt(i));
}
} // namespace

int32_t VhIntentOfTableTag(uint32_t signature)
{
    if (signature == VhICCSigA2B0 || signature == VhICCSigB2A0) return 0;
    if (signature == VhICCSigA2B2 || signature == VhICCSigB2A2) return 2;
    // Any other signature also lands here, so a tag that is not a table reads as intent 1.
    return 1;
}

void VhSetGrayTRCTag(VhICCProfile& profile, VhTrafo* deviceToPCS)
{
    VhObjectPtr<VhTrafo> own;
    if (!deviceToPCS)
    {
        // This path reads the profile's own tables, so they must exist already. The outer holder
        // keeps the transform alive until the curve has been computed.
        own =
            VhObjectPtr<VhTrafo>(profile.CreateDeviceToPCSTrafo(14, VhICCOwnTables, nullptr), true);
        deviceToPCS = own.Get();
    }
    if (!deviceToPCS) VH_THROW_MSG(VhPtrInvalid, "the profile has no device-to-PCS transform");
    const VhColorType type = deviceToPCS->GetSrcType();
    const VhVector black = VhDefaultColor(type, 2);
    const VhVector white = VhWhiteColor(type);
    // The curve has 256 entries and follows the path from the type's black to its white through
    // the transform.
    profile.SetCurveTag(VhICCSigGrayTRC, VhRelativePositionCurve(deviceToPCS, black, white, 256));
}

VhICCProfilePrtr::VhICCProfilePrtr()
{
    // These are starting values: Build replaces the colour space by that of its model, so CMYK
    // holds just until then.
    VhICCHeader& header = GetHeader();
    header.deviceClass = VhICCClassPrinter;
    header.colorSpace = VhFourCC("CMYK");
    header.pcs = VhFourCC("Lab ");
}

VhICCProfilePrtr::~VhICCProfilePrtr()
{
    VhTrafo::ReleaseHeldQuietly(m_NColorGeneration);
    VhTrafo::ReleaseHeldQuietly(m_RefGamutTrafo);
}

void VhICCProfilePrtr::SetRefGamutTrafo(VhTrafo* trafo, bool adopt)
{
    Store(m_RefGamutTrafo, trafo, adopt);
}

void VhICCProfilePrtr::SetNColorGeneration(VhMultvEradeGeneration* generation, bool adopt)
{
    Store(m_NColorGeneration, generation, adopt);
}

// The values are stored for MakePCSRendering to read, so a change affects tables built afterwards
// and leaves existing tags alone.
void VhICCProfilePrtr::SetPerceptualRendering(int32_t compression, double chromaFactor,
                                              int32_t compression2, double mergeFactor)
{
    m_PerceptualCompression = compression;
    m_PerceptualChromaFactor = chromaFactor;
    m_PerceptualCompression2 = compression2;
    m_PerceptualMergeFactor = mergeFactor;
}

void VhICCProfilePrtr::SetSaturationRendering(int32_t compression, double chromaFactor,
                                              int32_t compression2, double mergeFactor)
{
    m_SaturationCompression = compression;
    m_SaturationChromaFactor = chromaFactor;
    m_SaturationCompression2 = compression2;
    m_SaturationMergeFactor = mergeFactor;
}

// A negative method keeps the current one: (-1, 2, -1) changes B2A1 alone.
void VhICCProfilePrtr::SetOutOfGamutMethods(int32_t methodB2A0, int32_t methodB2A1,
                                            int32_t methodB2A2)
{
    if (methodB2A0 >= 0) m_OutOfGamutB2A0 = methodB2A0;
    if (methodB2A1 >= 0) m_OutOfGamutB2A1 = methodB2A1;
    if (methodB2A2 >= 0) m_OutOfGamutB2A2 = methodB2A2;
}

int32_t VhICCProfilePrtr::GetOutOfGamutMethod(uint32_t signature) const
{
    const int32_t intent = VhIntentOfTableTag(signature);
    return intent == 0 ? m_OutOfGamutB2A0 : intent == 2 ? m_OutOfGamutB2A2 : m_OutOfGamutB2A1;
}

void VhICCProfilePrtr::SetMediaWhitePointTag(const VhVector& color)
{
    SetXYZTag(VhFourCC("wtpt"), color);
}

void VhICCProfilePrtr::SetMediaBlackPointTag(const VhVector& color)
{
    SetXYZTag(VhFourCC("bkpt"), color);
}

// A null model leaves the profile untouched. The separation may be null, and deviceValues may be
// empty, in which case the input curves are placed without samples.
void VhICCProfilePrtr::Build(VhTrafo* forward, VhTrafo* separation, int32_t gridA2B0,
                             int32_t gridA2B1, int32_t gridA2B2, int32_t gridB2A0, int32_t gridB2A1,
                             int32_t gridB2A2, int32_t gridGamut, const VhMatrix& deviceValues,
                             VhProgress* progress)
{
    if (!forward) return;
    // The PCS-to-device tables of this model share its samples until Build ends.
    struct KeepSamples
    {
        VhICCProfilePrtr& profile;
        explicit KeepSamples(VhICCProfilePrtr& p) : profile(p)
        {
            // Cleared on entry as well as in the destructor, which also runs when a table throws,
            // so that samples of one model never reach the tables of another.
            Forget();
            profile.m_KeepSamples = true;
        }
        ~KeepSamples() { Forget(); }
        void Forget()
        {
            profile.m_KeepSamples = false;
            profile.m_KeptDeviceGamut.clear();
            profile.m_KeptOutOfGamut = VhOutOfGamutShared();
            profile.m_KeptA2BCurves.clear();
        }
        KeepSamples(const KeepSamples&) = delete;
        KeepSamples& operator=(const KeepSamples&) = delete;
    } keep(*this);
    VhObjectPtr<VhTrafo> model(forward);
    // An n-colour model is evaluated through the fast ink model's small links, as a model built
    // from measurements is, and the multicolour generation finds its inks in that list.
    if (forward->GetSrcDim() > 4 && !HoldsFastInkModel(forward))
    {
        VhObjectPtr<VhFastInkTrafo> ink(new VhFastInkTrafo(), true);
        VhFastInkModels models;
        models.full = forward;
        ink->BuildFromTrafos(models);
        model = VhObjectPtr<VhTrafo>(new VhTrafoList(ink.Get()), true);
    }
    // The header comes before the tables because MakeA2BTable takes its PCS, and
    // DarkestDeviceValue its device space, from here.
    GetHeader().colorSpace = uint32_t(forward->GetSrcType());
    GetHeader().pcs = VhFourCC("Lab ");
    // A PCS-to-device table has three input axes, so its work grows with the cube of the grid. The
    // cubes weigh the progress shares, and the added 1.0 keeps the total above zero when the grids
    // are 0.
    const double wB2A0 = std::pow(double(gridB2A0), 3);
    const double wB2A1 = std::pow(double(gridB2A1), 3);
    const double wB2A2 = std::pow(double(gridB2A2), 3);
    const double total = wB2A0 + wB2A1 + wB2A2 + 1.0;
    VhSubProgress sub(progress, 0.0, 1.0);

    if (m_NColorGeneration)
    {
        VhTrafoList* list = VhAsTrafoList(model.Get());
        if (!list)
            VH_THROW_MSG(VhPtrInvalid, "the multicolour generation needs a device model list");
        m_NColorGeneration->SetupFromDevice(list);
    }
    VhVector color;
    const VhColorType space = model->GetSrcType();
    SetMediaWhitePointTag(model->Apply(VhWhiteColor(space)));
    // Written first because ComputeSeparationBlackPoint may answer with the stored tag, as for an
    // RGB model whose separation does not deliver RGB. The next line then stores whatever it
    // answers.
    SetMediaBlackPointTag(model->Apply(VhDefaultColor(space, 0)));
    SetMediaBlackPointTag(ComputeSeparationBlackPoint(color, model.Get(), separation));

    // Each device-to-PCS table and the PCS-to-device table after it, with the progress each ends
    // at.
    struct TablePair
    {
        uint32_t a2b;
        int32_t a2bGrid;
        double a2bEnd;
        uint32_t b2a;
        int32_t b2aGrid;
        int32_t outOfGamutMethod;
        double b2aEnd;
    };
    // With all three grids at 33, each cube is 35937, q1 is about 0.267 and q0 about 0.533. The
    // six tables then end at 0.05, 0.317, 0.367, 0.633, 0.683 and 0.95, leaving the last 0.05 for
    // the gamut tag and gray curve.
    const double q1 = 0.8 * wB2A1 / total, q0 = 0.8 * (wB2A1 + wB2A0) / total;
    // The colorimetric pair leads because a perceptual or saturation rendering with a reference
    // gamut reads the profile's intent 1 transform.
    const TablePair pairs[] = {
        {VhICCSigA2B1, gridA2B1, 0.05, VhICCSigB2A1, gridB2A1, m_OutOfGamutB2A1, q1 + 0.05},
        {VhICCSigA2B0, gridA2B0, q1 + 0.1, VhICCSigB2A0, gridB2A0, m_OutOfGamutB2A0, q0 + 0.1},
        {VhICCSigA2B2, gridA2B2, q0 + 0.15, VhICCSigB2A2, gridB2A2, m_OutOfGamutB2A2, 0.95}};
    constexpr size_t pairCount = std::size(pairs);
    // The tags in the order they were built; a table fitted beside the later ones is done last.
    std::vector<VhObjectPtr<VhICCTag>> built(2 * pairCount);
    // A table built in turn goes into the profile at once, for the tables after it to read.
    const auto add = [&](size_t index, VhICCLutTag* table)
    {
        // Slot 2k holds the device-to-PCS table of pair k and slot 2k + 1 its PCS-to-device table,
        // whichever thread makes them.
        built[index] = VhObjectPtr<VhICCTag>(table, true);
        AddTag(table, false);
    };
    const bool fromSamples = m_ProfilerOptions & OptionB2AFromSamples;
    const VhObjectPtr<VhTrafoList> modelList = VhModelList(model.Get());
    // A table from samples is fitted from its samples alone, so the fit runs beside the next
    // tables, which use the model; progress comes from the calling thread only.
    std::function<void(size_t, VhSubProgress*)> buildFrom = [&](size_t k, VhSubProgress* part)
    {
        if (k == pairCount) return;
        const TablePair& pair = pairs[k];
        // The device-to-PCS table is sampled from the model alone: beside the sampling of the
        // PCS-to-device table it gets a copy of the model of its own, made before either starts.
        // A rendering that compares gamuts reads the colorimetric one from the profile as it is
        // made, so then the tables are built and added one after the other.
        const VhObjectPtr<VhTrafoList> own = fromSamples && !m_RefGamutTrafo && pair.a2bGrid > 1
                                                 ? VhModelForWorker(*modelList)
                                                 : VhObjectPtr<VhTrafoList>();
        // No copy means no parallel start: the device-to-PCS table is finished and added before
        // its partner is begun.
        if (!own.Get())
        {
            if (part) part->ContinueTo(pair.a2bEnd);
            add(2 * k, MakeA2BTable(model.Get(), pair.a2b, pair.a2bGrid, deviceValues, part));
        }
        if (part) part->ContinueTo(pair.b2aEnd);
        B2ASamples samples;
        bool sampled = false;
        // The two pieces share no variable they write: one fills samples and sampled, the other a
        // slot of built, which has its full size from the start and is never reallocated. The
        // results are read after both have finished.
        if (own.Get())
            VhRunPieces(
                2, std::min(2, VhProcessorCount()),
                [&](int32_t piece, int32_t worker)
                {
                    if (piece == 0)
                        sampled =
                            SampleB2ATable(model.Get(), pair.b2a, pair.outOfGamutMethod, separation,
                                           pair.b2aGrid, worker == 0 ? part : nullptr, samples);
                    else
                        built[2 * k] = VhObjectPtr<VhICCTag>(
                            MakeA2BTable(own.Get(), pair.a2b, pair.a2bGrid, deviceValues, nullptr),
                            true);
                },
                VhPiecesFinished());
        else if (fromSamples)
            sampled = SampleB2ATable(model.Get(), pair.b2a, pair.outOfGamutMethod, separation,
                                     pair.b2aGrid, part, samples);
        // Reached when the option is off or the sampling declined. The table is then made whole on
        // this thread and is in the profile before the next pair starts.
        if (!sampled)
        {
            add(2 * k + 1, MakeB2ATable(model.Get(), pair.b2a, pair.outOfGamutMethod, separation,
                                        pair.b2aGrid, part));
            buildFrom(k + 1, part);
            return;
        }
        // The recursion handles all later pairs while this pair's samples are fitted, so up to
        // three fits can be pending in nested calls. The samples live in this call's frame, which
        // is why it must not return before both pieces are done.
        VhRunPieces(
            2, std::min(2, VhProcessorCount()),
            [&](int32_t piece, int32_t worker)
            {
                if (piece == 0)
                    buildFrom(k + 1, worker == 0 ? part : nullptr);
                else
                    built[2 * k + 1] = VhObjectPtr<VhICCTag>(FitB2ATable(samples, nullptr), true);
            },
            VhPiecesFinished());
    };
    buildFrom(0, &sub);
    // Tables made on a worker reach the profile here, in slot order and not in the order the
    // threads finished.
    for (const VhObjectPtr<VhICCTag>& tag : built)
        AddTag(tag.Get(), false);
    sub.ContinueTo(1.0);
    // This and the gray curve create their transforms from the profile, so both have to wait for
    // the loop above.
    BuildGamutTag(gridGamut, &sub);
    VhSetGrayTRCTag(*this, nullptr);
    sub.SetProgress(1.0);
}

VhObjectPtr<VhTrafo> VhICCProfilePrtr::MakeMeasurementModel(VhMatrix& device,
                                                            const VhMatrix& measuredValues,
                                                            VhProgress* progress)
{
    if (device.GetCols() != measuredValues.GetCols())
        VH_THROW_MSG(VhDimMismatch, "device values and measurements differ in count");
    if (device.GetCols() <= 0) VH_THROW_MSG(VhArgErr, "no measurements to build a profile from");
    // The caller's copy may still share its values with the original matrix, and the averaging and
    // removal below change device in place.
    device.Unshare();
    VhMatrix lab;
    VhConvertCIEColorMatrix(lab, VhColorTypeLab, measuredValues);
    // Averaging precedes the removal so that the column which survives stands for all its repeats
    // instead of for whichever came first. Both steps use the same tolerance of 0.1.
    VhAverageDuplicateSamples(device, lab, 0.1, VhAveraging(0));
    VhRemoveDuplicateColumns(device, lab, 0.1);
    if (device.GetRows() > 4)
    {
        VhObjectPtr<VhFastInkTrafo> ink(new VhFastInkTrafo(), true);
        ink->BuildFromMeasurements(device, lab, progress);
        // Wrapped in a list so that Build recognises it as a fast ink model and does not wrap it
        // again.
        return VhObjectPtr<VhTrafo>(new VhTrafoList(ink.Get()), true);
    }
    return VhObjectPtr<VhTrafo>(VhBuildColorModel(device, lab, 0, progress), true);
}

void VhICCProfilePrtr::BuildFromMeasurements(const VhMatrix& deviceValues,
                                             const VhMatrix& measuredValues, VhTrafo* separation,
                                             int32_t gridA2B0, int32_t gridA2B1, int32_t gridA2B2,
                                             int32_t gridB2A0, int32_t gridB2A1, int32_t gridB2A2,
                                             int32_t gridGamut, VhProgress* progress)
{
    // A local copy, since the model step reduces it. Build later gets this reduced set, and the
    // input curves are positioned on it.
    VhMatrix device(deviceValues);
    VhSubProgress sub(progress, 0.0, 1.0);
    sub.ContinueTo(MeasurementModelShare);
    const VhObjectPtr<VhTrafo> model = MakeMeasurementModel(device, measuredValues, &sub);
    if (!model.Get()) return;
    sub.ContinueTo(1.0);
    Build(model.Get(), separation, gridA2B0, gridA2B1, gridA2B2, gridB2A0, gridB2A1, gridB2A2,
          gridGamut, device, &sub);
}

// Three sources, in this order: the stored tag when there is no model, the model's colour for a
// default dark value when there is no separation, and otherwise the model's colour for the darkest
// value the separation delivers.
VhVector& VhICCProfilePrtr::ComputeSeparationBlackPoint(VhVector& out, VhTrafo* forward,
                                                        VhTrafo* separation)
{
    if (!forward) return GetMediaBlackPoint(out, false);
    const VhColorType space = forward->GetSrcType();
    if (!separation)
    {
        out = forward->Apply(VhDefaultColor(space, 3));
        return out;
    }
    // A separation that does not deliver RGB cannot describe the darkest input of an RGB model, so
    // the stored tag stands.
    if (space == VhColorTypeRGB && separation->GetDstType(VhColorTypeCMY) != VhColorTypeRGB)
        return GetMediaBlackPoint(out, false);
    VhVector darkest;
    double total = 0.0;
    DarkestDeviceValue(separation, darkest, total);
    out = forward->Apply(darkest);
    return out;
}

// Direction 0 leads from the PCS to the media, any other value from the media to the PCS. The list
// takes and returns XYZ whatever happens between, and the caller owns the returned reference.
VhTrafoList* VhICCProfilePrtr::MakePCSRendering(int32_t intent, int32_t direction)
{
    VhVector mediaBlack, mediaWhite;
    GetMediaBlackPoint(mediaBlack, false);
    GetMediaWhitePoint(mediaWhite, true);
    const VhVector pcsBlack(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    auto setPoints = [&](VhXYZTrafoBase& rendering)
    {
        // Black and white of the starting side come first, so swapping the pairs is all that
        // reverses the mapping.
        if (direction == 0)
            rendering.SetPoints(pcsBlack, D50White(), mediaBlack, mediaWhite);
        else
            rendering.SetPoints(mediaBlack, mediaWhite, pcsBlack, D50White());
    };
    auto makeRendering = [&](int32_t id)
    {
        VhXYZTrafoBase* rendering = VhCreateRenderingIntentTrafo(uint32_t(id), 1);
        if (!rendering) VH_THROW_MSG(VhPtrInvalid, "no rendering transform for the intent");
        setPoints(*rendering);
        return VhObjectPtr<VhTrafo>(rendering, true);
    };

    VhObjectPtr<VhTrafoList> list(new VhTrafoList(), true);
    list->Append(new VhDefaultColorTrafo(VhColorTypeXYZ, 0), true);
    // The colorimetric intents need one rendering without merging or chroma scaling: 3 stays
    // absolute, and anything else counts as relative.
    if (intent != 0 && intent != 2)
    {
        list->Append(makeRendering(intent == 3 ? 3 : 1).Get(), false);
        list->Append(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
        return Handed(list);
    }
    int32_t d = intent == 0 ? m_PerceptualCompression : m_SaturationCompression;
    int32_t c = intent == 0 ? m_PerceptualCompression2 : m_SaturationCompression2;
    double e = intent == 0 ? m_PerceptualMergeFactor : m_SaturationMergeFactor;
    const double f = intent == 0 ? m_PerceptualChromaFactor : m_SaturationChromaFactor;
    // The merge factor is the weight of the second compression. At 0 or 1 one of them drops out,
    // and making both ids equal skips the merge below.
    if (e == 0.0)
        c = d;
    else if (e == 1.0)
        d = c;
    // Compression 13 is moved to the front so that the test for it below needs to look at d alone.
    // The weight is mirrored to match: d = 1, c = 13, e = 0.25 becomes d = 13, c = 1, e = 0.75.
    if (c == 13)
    {
        e = 1.0 - e;
        c = d;
        d = 13;
    }
    VhObjectPtr<VhTrafo> first = makeRendering(d);
    if (c != d)
        list->Append(
            new VhMergeColorTrafo(first.Get(), makeRendering(c).Get(), false, e, VhColorTypeLcs),
            true);
    else
        list->Append(first.Get(), false);

    if (d == 13 && m_RefGamutTrafo)
    {
        // The own gamut comes from the profile's intent 1 table, so that table must have been
        // added before a rendering of this kind is made.
        VhObjectPtr<VhTrafo> own(CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
        VhGamut ownGamut, refGamut;
        ownGamut.Calculate(own.Get(), 0);
        refGamut.Calculate(m_RefGamutTrafo, 0);
        // Towards the media the reference's colours come into the own gamut, towards the PCS the
        // own colours into the reference's.
        VhVector chromas, factors;
        if (direction == 0)
            ownGamut.ComputeChromaScaling(refGamut, VhColorTypeLcs, chromas, factors);
        else
            refGamut.ComputeChromaScaling(ownGamut, VhColorTypeLcs, chromas, factors);
        VhObjectPtr<VhScaleChroma> scale(new VhScaleChroma(), true);
        scale->SetColorType(VhColorTypeLcs);
        scale->SetMode(1, 1);
        scale->SetChromaLimitCurve(chromas);
        scale->SetChromaFactorCurve(factors);
        list->Append(scale.Get(), false);
    }
    if (f != 1.0)
    {
        VhObjectPtr<VhScaleChroma> scale(new VhScaleChroma(), true);
        scale->SetColorType(VhColorTypeLcs);
        scale->SetMode(1, 1);
        scale->SetChromaLimitCurve(VhVector(1, 0, 100.0, 0.0));
        // The two directions use reciprocal factors so that they cancel in a round trip: f = 1.25
        // scales chroma by 0.8 towards the media and by 1.25 towards the PCS.
        scale->SetChromaFactorCurve(VhVector(1, 0, direction == 0 ? 1.0 / f : f, 0.0));
        list->Append(scale.Get(), false);
    }
    list->Append(new VhDefaultColorTrafo(0, VhColorTypeXYZ), true);
    return Handed(list);
}

void VhICCProfilePrtr::BuildA2BTag(VhTrafo* forward, uint32_t signature, int32_t grid,
                                   const VhMatrix& deviceValues, VhProgress* progress)
{
    VhObjectPtr<VhICCLutTag> tag(MakeA2BTable(forward, signature, grid, deviceValues, progress),
                                 true);
    AddTag(tag.Get(), false);
}

VhICCLutTag* VhICCProfilePrtr::MakeA2BTable(VhTrafo* forward, uint32_t signature, int32_t grid,
                                            const VhMatrix& deviceValues, VhProgress* progress)
{
    // A grid below 2 cannot span an axis, so no table is made and the answer is null. Otherwise
    // the caller owns one reference to the tag.
    if (!forward || grid < 2) return nullptr;
    const VhColorType space = forward->GetSrcType();
    const VhColorType pcs = VhColorType(GetHeader().pcs);
    VhObjectPtr<VhColorLinearization> curves;
    VhObjectPtr<VhColorLinearization> inverse;
    if (IsInkSpace(space))
    {
        // The curves are looked up by grid alone, although they also depend on the model and the
        // device values. That holds because Build clears the kept ones whenever it starts and
        // ends. Tables with equal grids can then share one set.
        const KeptA2BCurves input = KeptFor(
            m_KeptA2BCurves, grid,
            [&]
            {
                KeptA2BCurves made{
                    grid,
                    VhObjectPtr<VhColorLinearization>(new VhColorLinearization(space), true),
                    {}};
                ComputeA2BInputCurves(*made.curves, forward, grid, deviceValues);
                // The inverse is made from a copy, because the curves themselves are still needed
                // as the tag's input curves.
                made.inverse =
                    VhObjectPtr<VhColorLinearization>(new VhColorLinearization(*made.curves), true);
                made.inverse->Invert();
                return made;
            });
        curves = input.curves;
        inverse = input.inverse;
    }
    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(signature), true);
    tag->Allocate16(VhColorTypeChannels(space), 3, 256, 256, grid);
    tag->ResetToDefault(space, pcs);
    if (curves.Get()) tag->SetInputCurves(curves.Get(), space, space);

    // Each worker samples through a model, curves and a rendering of its own. A model that cannot
    // be copied, or a rendering that compares gamuts as it is made, keeps the table on one.
    const VhObjectPtr<VhTrafoList> model = VhModelList(forward);
    const int32_t intent = VhIntentOfTableTag(signature);
    // A grid node stands for a value after the input curves, so the inverse comes first to recover
    // the device value. The model then gives its colour, the rendering applies the intent, and the
    // last conversion yields the PCS of the header.
    const auto makeChain = [&](VhTrafo* own)
    {
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
        if (inverse.Get()) chain->Append(new VhColorLinearization(*inverse), true);
        chain->Append(own, false);
        chain->Append(MakePCSRendering(intent, 1), true);
        // Version 4 profiles get the perceptual black point in the perceptual and saturation
        // tables; the colorimetric table keeps its own black.
        if (signature != VhICCSigA2B1 && IsVersion4())
            chain->Append(new VhZeroToICC4PerceptualBlackPointTrafo(), true);
        chain->Append(new VhDefaultColorTrafo(0, pcs), true);
        VhNormalizeTrafoList(*chain);
        return VhObjectPtr<VhTrafo>(chain.Get());
    };
    // The first chain uses the caller's model itself and the others use copies, so there is one
    // usable chain even when no copy can be made.
    std::vector<VhObjectPtr<VhTrafo>> chains{makeChain(forward)};
    if (!m_RefGamutTrafo)
        for (const VhObjectPtr<VhTrafoList>& copy :
             VhModelCopiesForWorkers(*model, tag->GetNodeCount()))
            chains.push_back(makeChain(copy.Get()));
    tag->SetGridFromSplit(chains, progress);
    VhICCLutTag* result = tag.Get();
    result->Retain();
    return result;
}

void VhICCProfilePrtr::BuildGamutTag(int32_t grid, VhProgress* progress)
{
    if (grid < 2) return;
    VhColorType pcs = 0;
    // Each worker round-trips through transforms of its own.
    const auto makeChain = [&]
    {
        // The round trip goes from the PCS to the device and back by the relative colorimetric
        // tables. A colour the device can print returns nearly unchanged, while one outside its
        // gamut comes back shifted, and that difference is what the tag records.
        VhObjectPtr<VhTrafo> toDevice(CreatePCSToDeviceTrafo(1), true);
        VhObjectPtr<VhTrafo> toPCS(CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
        // Set through the capture, so the chains must be made before ResetToDefault below reads
        // pcs.
        pcs = toDevice->GetSrcType();
        VhObjectPtr<VhCalcIntegrityTrafo> integrity(new VhCalcIntegrityTrafo(), true);
        integrity->SetUp(toDevice.Get(), toPCS.Get(), false);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(integrity.Get()), true);
        VhNormalizeTrafoList(*chain);
        return VhObjectPtr<VhTrafo>(chain.Get());
    };
    // Widened to 64 bits before multiplying, since the cube of a large grid would overflow 32
    // bits.
    const int64_t nodes = int64_t(grid) * grid * grid;
    const std::vector<VhObjectPtr<VhTrafo>> chains = VhWorkerChains(nodes, makeChain);

    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(VhICCSigGamt), true);
    tag->Allocate16(3, 1, 2, 256, grid);
    // Stored as plain fractions: 'GRAY' would be encoded as ink, 0 meaning white.
    const VhColorType fraction = VhNormColorType(1);
    tag->ResetToDefault(pcs, fraction);
    tag->SetGridFromSplit(chains, progress);
    // ΔE up to 5 reads as in gamut, from 10 on as out of gamut, linear between.
    VhObjectPtr<VhColorLinearization> curve(new VhColorLinearization(VhNormColorType(1)), true);
    curve->SetCount(1);
    VhVector values(256);
    // Entry 12, at 0.047, still gives 0; entry 19, at 0.0745, gives about 0.49; from entry 26, at
    // 0.102, the clamp holds the value at 1.
    for (int32_t i = 0; i < 256; ++i)
        values[i] = std::clamp((i / 255.0 - 0.05) / 0.05, 0.0, 1.0);
    curve->GetCurve(0).SetValues(values);
    tag->SetOutputCurves(curve.Get(), pcs, fraction);
    AddTag(tag.Get(), false);
}

void VhICCProfilePrtr::DarkestDeviceValue(VhTrafo* separation, VhVector& darkest,
                                          double& total) const
{
    const VhColorType space = VhColorType(GetHeader().colorSpace);
    // Full cyan, magenta and yellow is the darkest input a separation can be asked for, so its
    // answer shows the device's heaviest ink use.
    const VhVector cmy(3, VhColorTypeCMY, 100.0, 100.0, 100.0);
    // The answer is converted to the header's colour space, which therefore has to be set
    // beforehand.
    VhConvertColor(darkest, space, separation->Apply(cmy));
    total = 0.0;
    // The total is the plain sum of the channels: 60, 50, 50 and 100 give 260.
    for (int32_t i = 0; i < darkest.GetSize(); ++i)
        total += darkest[i];
}
