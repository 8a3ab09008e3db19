/*
 * Turns source device colours into destination device colours through a list of transforms
 * assembled from the link's settings. Build gathers the source model, the destination side, the
 * colour exceptions and the ink limits, and puts the finished list into m_Chain; Apply runs that
 * list and starts the build itself when the list is empty. The setters defined here store values
 * and leave m_Chain alone, so a change made after a build takes effect with the next Build.
 * Several members keep state for the current colour: a feeder early in the list records the
 * colour, and its target further on works with that record, which makes the order of the list
 * essential.
 */
#include "VhDeviceLinkTrafo.h"

#include "VhAutoSeparation.h"
#include "VhColorDifference.h"
#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceLinkBlack.h"
#include "VhDeviceLinkRefTrafos.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGamutMapping.h"
#include "VhICCProfile.h"
#include "VhInkLimitSeparation.h"
#include "VhInkLimitTrafo.h"
#include "VhInverseBuilders.h"
#include "VhLink.h"
#include "VhLinkGenericTrafo.h"
#include "VhMergeColorTrafo.h"
#include "VhMultvEradeGeneration.h"
#include "VhParametricInvColorTrafo.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhScaleChroma.h"
#include "VhSplitApply.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace
{
// Index of black in an ink vector; BuildChain reads the ink limits with it after checking that
// there are at least four of them.
constexpr int32_t kLinkBlack = VhLinkBlackChannel;
// Extra input channels at or below this leave a colour to the merge transform.
constexpr double kLinkMergeThreshold = 0.1;
// Metric that SetMetric puts in for zero or a negative value.
constexpr int32_t kLinkPerceptualMetric = VhColorDifference::Perceptual;
// Intents 9 and 10 compensate the black points of perceptual and relative tables.
constexpr int32_t kLinkBPCPerceptual = 9;
constexpr int32_t kLinkBPCRelative = 10;
// The first and second word masks are exact complements: together they give 0xFFFFFFFF and they
// share no bit. A flag in m_OptimizeExceptionFlags therefore lands in one of the two exceptions
// and not in both; a bit moved in one mask has to move in the other as well.
constexpr uint32_t kLinkFirstWordMask = 0xF007040E;
constexpr uint32_t kLinkSecondWordMask = 0x0FF8FBF1;
// The second word mask without the two bits of kLinkMaxMask: 0x0FF8FBF1 less 0x0C000000 is
// 0x03F8FBF1. It filters the flags of the exception that follows an optimised RGB link.
constexpr uint32_t kLinkOptimizeRGBMask = 0x03F8FBF1;
// The flags that step 20 of BuildChain applies again on the final inks after a multicolour
// generation.
constexpr uint32_t kLinkMaxMask = 0x0C000000;

// Indexed by link type, so the order has to match the case numbers in BuildChain. An entry left
// out at the end would be a null pointer, which VhDeviceLinkTypeName would hand to its caller.
const char* const kLinkTypeNames[VhDeviceLinkTrafo::LinkTypeCount] = {
    "ICCTrafo",         "KeepSeparation",    "MaximizeBlack",
    "MinimizeBlack",    "ReduceBlackBy20",   "OptimizeICCTrafo",
    "CustomSeparation", "InkControl",        "InkSaving",
    "InkSaving2",       "KeepBlack",         "PreferBlack",
    "OptimizeBlack",    "OverlaySeparation", "Normalize",
    "OptimizeCMYK",     "OptimizeCMYSeparation", "BlackOnly",
    "KeepSeparation+Shadows"};

// Base intents skip the compression step of BuildChain and cannot be mixed with another intent.
bool LinkIsBaseIntent(int32_t intent)
{
    return VhIsBaseRenderingIntent(static_cast<uint32_t>(intent));
}

// True for intents that are not relative; BuildChain adds the PureWhite exception for the relative
// ones.
bool LinkIsAbsoluteIntent(int32_t intent)
{
    return !VhIsRelativeRenderingIntent(static_cast<uint32_t>(intent));
}

// With adopt true the pointer takes over the reference the caller holds, as for an object fresh
// from new; with false the caller keeps its own.
VhObjectPtr<VhTrafo> LinkHeld(VhTrafo* trafo, bool adopt)
{
    return VhObjectPtr<VhTrafo>(trafo, adopt);
}

// A feeder of target: records the colour entering it as target's reference vector.
VhTrafo* LinkFeeder(VhTrafo* target)
{
    return new VhSetRefVectorTrafo(target, false);
}

// Makes an exception with its linearizations, limits, flags and tolerance set, and returns it with
// one reference for the caller, who has to adopt it. The guard releases the object if one of the
// setters throws.
VhColorException* LinkMakeException(VhColorType srcType, VhColorType dstType,
                                    const VhColorLinearization& srcLin,
                                    const VhColorLinearization& dstLin,
                                    const VhCurveLinearization& blackCurve,
                                    const VhVector& inkLimits, double total, uint32_t flags,
                                    double range)
{
    auto* exception = new VhColorException(srcType, dstType);
    VhObjectPtr<VhColorException> guard(exception, true);
    exception->SetLinearizations(srcLin, dstLin, blackCurve);
    exception->SetInkLimit(inkLimits, total);
    exception->SetFlags(flags);
    exception->SetTolerance(range);
    // Balances the release by the guard at the end of the function; without it the returned
    // pointer would dangle.
    exception->Retain();
    return exception;
}

// The destination side of a link: the inverse (or a direct transform), the members that steer
// the inverse colour by colour and the black clip it ends in.
struct LinkSide
{
    // Search for the inks of a colour. Either this or direct is set; step 15 of BuildChain throws
    // when both or neither are.
    VhObjectPtr<VhTrafo> inverse;
    // Ready transform from colour to inks, used without a search.
    VhObjectPtr<VhTrafo> direct;
    // Stands ahead of the source model, so it sees the source device colour, and hands the inverse
    // its reference inks.
    VhObjectPtr<VhTrafo> refTrafo;
    // Counterpart of refTrafo that stands behind the source model and derives the reference from
    // the colour found there. A destination with four or more channels that uses an inverse needs
    // exactly one of the two.
    VhObjectPtr<VhPCSSetRefColorTrafo> pcsRefTrafo;
    // Plain pointer to the object refTrafo owns, set for link type 18 and valid as long as
    // refTrafo is held.
    VhCompensateTACSetRefColorTrafo* compensation = nullptr;
    // Null when no flag falls into the second word. Each side has its own, since it remembers the
    // current colour.
    VhObjectPtr<VhColorException> secondException;
    // Filled in by step 14 for sides with an inverse; it stays null beside a direct transform.
    VhObjectPtr<VhDLClipColorTrafo> clip;
};

// Samples a chain into a link table of the given grid quality, chains[w] on worker w (all built
// alike); one reference for the caller.
VhTrafo* LinkSampled(const std::vector<VhObjectPtr<VhTrafo>>& chains, int32_t quality,
                     VhProgress* progress)
{
    auto* lut = new VhLinkGenericTrafo();
    VhObjectPtr<VhTrafo> guard(lut, true);
    lut->LinkTrafoSplit(chains, quality, progress);
    // The guard gives up its reference on return, so this one is what the caller receives.
    lut->Retain();
    return lut;
}
// Nodes of a sampled end: the grid size of the quality in every channel.
int32_t VhLinkSampledNodes(int32_t channels, int32_t quality)
{
    const int32_t grid = VhLinkGridSize(channels, quality);
    // Multiplied in 64 bits and then clamped: a grid of 17 over 4 channels gives 83521 nodes,
    // while over 8 channels it gives 6975757441, which is returned as INT32_MAX.
    int64_t nodes = 1;
    for (int32_t k = 0; k < channels; ++k)
        nodes *= grid;
    return int32_t(std::min<int64_t>(nodes, INT32_MAX));
}
} // namespace

const char* VhDeviceLinkTypeName(int32_t type)
{
    // A type outside the table gives an empty string, so callers need no test for null.
    if (type < 0 || type >= VhDeviceLinkTrafo::LinkTypeCount) return "";
    return kLinkTypeNames[type];
}

VhDeviceLinkTrafo::VhDeviceLinkTrafo()
{
    // Gives link types 6, 13, 14 and 16, which read m_Separation, something to work with when
    // SetSeparation is not called.
    m_Separation = VhObjectPtr<VhTrafo>(new VhGCRSeparation(VhVector(), 2.0, 0.0, 100.0, 400.0),
                                        true);
}

VhDeviceLinkTrafo::~VhDeviceLinkTrafo() = default;

// Copies the settings member by member along with the built chain, so the target can be applied
// without a new build. A member added to the class has to be added here too, or the copy keeps its
// old value.
VhDeviceLinkTrafo& VhDeviceLinkTrafo::operator=(const VhDeviceLinkTrafo& other)
{
    // On self-assignment the RemoveAll below would empty the chain before the loop could read it.
    if (this == &other) return *this;
    VhTrafo::operator=(other);
    m_Chain.RemoveAll();
    for (int32_t i = 0; i < other.m_Chain.GetCount(); ++i)
        m_Chain.Append(other.m_Chain.GetAt(i), false);
    m_LinkType = other.m_LinkType;
    m_Intent = other.m_Intent;
    m_Intent2 = other.m_Intent2;
    m_IntentMergeFactor = other.m_IntentMergeFactor;
    m_ChromaScale = other.m_ChromaScale;
    m_SrcBlackDevice = other.m_SrcBlackDevice;
    m_SrcBlackPoint = other.m_SrcBlackPoint;
    m_InkLimits = other.m_InkLimits;
    m_DstBlackPoint = other.m_DstBlackPoint;
    m_TotalLimit = other.m_TotalLimit;
    m_ReplaceCMY = other.m_ReplaceCMY;
    m_AddBlack = other.m_AddBlack;
    m_AddCMY = other.m_AddCMY;
    m_LinkFlags = other.m_LinkFlags;
    m_MulticolourMode = other.m_MulticolourMode;
    m_KeepSourceBlack = other.m_KeepSourceBlack;
    m_ExceptionFlags = other.m_ExceptionFlags;
    m_OptimizeExceptionFlags = other.m_OptimizeExceptionFlags;
    m_ExceptionList = other.m_ExceptionList;
    m_ExceptionRange = other.m_ExceptionRange;
    m_BlackBypass = other.m_BlackBypass;
    m_Metric = other.m_Metric;
    m_Tolerance = other.m_Tolerance;
    m_InkRange = other.m_InkRange;
    m_InkRangeClipping = other.m_InkRangeClipping;
    m_Quality = other.m_Quality;
    m_SrcTrafo = other.m_SrcTrafo;
    m_DstTrafo = other.m_DstTrafo;
    m_DstInverseTrafo = other.m_DstInverseTrafo;
    m_AbstractTrafo = other.m_AbstractTrafo;
    m_MergeTrafo = other.m_MergeTrafo;
    m_Separation = other.m_Separation;
    m_InkModel = other.m_InkModel;
    m_SrcProfile = other.m_SrcProfile;
    m_DstProfile = other.m_DstProfile;
    m_SrcProfileIntent = other.m_SrcProfileIntent;
    m_DstProfileIntent = other.m_DstProfileIntent;
    m_SrcLinearization = other.m_SrcLinearization;
    m_DstLinearization = other.m_DstLinearization;
    m_BlackCurve = other.m_BlackCurve;
    return *this;
}

// Reads the type from the built chain. Unlike Apply, neither this nor GetDstType starts a build,
// so the types of a link are known after Build.
VhColorType VhDeviceLinkTrafo::GetSrcType() const
{
    return m_Chain.GetSrcType();
}

VhColorType VhDeviceLinkTrafo::GetDstType(VhColorType srcType) const
{
    return m_Chain.GetDstType(srcType);
}

// Runs the chain, then lets the merge transform replace the result where the input uses just the
// channels that transform knows. The chain runs first because the size of its output decides
// whether the merge transform fits.
VhVector VhDeviceLinkTrafo::Apply(const VhVector& in)
{
    // An empty chain is the sign that nothing has been built; errors of the build reach the caller
    // of Apply.
    if (m_Chain.GetCount() == 0) Build(nullptr);
    VhVector out = m_Chain.Apply(in);
    if (!m_MergeTrafo.Get() || m_MergeTrafo->GetDstDim(0) != out.GetSize()) return out;
    const int32_t n = m_MergeTrafo->GetSrcDim();
    // Inputs shorter than the merge transform's source keep the chain's result. With a merge
    // transform of 4 channels and an input of 6, the values 0.05 and 0.1 in the last two let the
    // merge transform take over, while 0.2 in either keeps the chain's result. An input of exactly
    // 4 has no extra channel to test and is merged.
    if (in.GetSize() < n) return out;
    for (int32_t i = n; i < in.GetSize(); ++i)
        if (in[i] > kLinkMergeThreshold) return out;
    VhVector cut = in.GetSubVector(0, n);
    // The shortened vector has to carry the merge transform's own source type, not that of the
    // longer input.
    cut.SetType(m_MergeTrafo->GetSrcType());
    return m_MergeTrafo->Apply(cut);
}

// Brings a black or limit colour into the device type trafo starts from. A matching type is taken
// as it is, RGB gets its default black, another typed colour is converted, and an untyped one is
// replaced by the default four-colour black. Without a transform the result is an empty vector.
VhVector VhDeviceLinkTrafo::ToDeviceColor(VhTrafo* trafo, const VhVector& color)
{
    if (!trafo) return VhVector();
    const VhColorType type = trafo->GetSrcType();
    VhVector out;
    if (color.GetType() == type)
        out = color;
    else if (type == VhColorTypeRGB)
        out = VhDefaultColor(VhColorTypeRGB, VhBlackFourColor);
    else if (color.GetType() != 0 && VhColorTypeClass(color.GetType()) != 0)
        out = VhConvertColor(type, color);
    else
        out = VhDefaultColor(type, VhBlackFourColor);
    // The inks are balanced against the transform for the link types that build a separation of
    // their own; types 0, 5 and 6 keep the values as given.
    if (out.GetSize() >= 4 && m_LinkType != 0 && m_LinkType != 5 && m_LinkType != 6)
    {
        VhAutoSeparation automatic(trafo, false, VhAutoSeparation::AutoWhiteAdaptation);
        VhVector balanced;
        automatic.Balance(balanced, out, VhVector());
        out = balanced;
    }
    return out;
}

// Puts default linearizations and an identity black curve in place. SetRenderingIntents needs this
// because VhComputeLinkLinearizations works with the intent, so results for an earlier intent no
// longer apply.
void VhDeviceLinkTrafo::ResetLinearizations()
{
    m_SrcLinearization = VhColorLinearization();
    m_DstLinearization = VhColorLinearization();
    m_BlackCurve.SetIdentity();
}

// Brings the pair of intents into one form: m_Intent has the larger share and the factor, the
// share of m_Intent2, lies between 0 and 0.5. Intents 3 and 5 with 0.7 become 5 and 3 with 0.3.
// Expects a factor from 0 to 1.
void VhDeviceLinkTrafo::SetRenderingIntents(int32_t intent, int32_t intent2, double factor)
{
    if (intent == intent2 || factor == 0.0 || factor == 1.0)
    {
        // Here one intent does all the work: factor 0 keeps the first and factor 1 takes the
        // second. Both members then hold the same intent, which BuildChain reads as no mixing.
        if (factor != 0.0) intent = intent2;
        intent2 = intent;
        factor = 0.0;
    }
    else if (LinkIsBaseIntent(intent) || LinkIsBaseIntent(intent2))
    {
        // A base intent has no compression transform to blend, so the intent with the larger share
        // wins outright; at exactly 0.5 the first one stays.
        if (factor > 0.5) intent = intent2;
        intent2 = intent;
        factor = 0.0;
    }
    else if (factor > 0.5)
    {
        std::swap(intent, intent2);
        factor = 1.0 - factor;
    }
    m_Intent = intent;
    m_Intent2 = intent2;
    m_IntentMergeFactor = factor;
    ResetLinearizations();
}

// Link type 7 uses all three amounts, types 9 and 13 the first two, and type 8 the first alone.
// The other types ignore them.
void VhDeviceLinkTrafo::SetInkAdjustments(double replaceCMY, double addBlack, double addCMY)
{
    m_ReplaceCMY = replaceCMY;
    m_AddBlack = addBlack;
    m_AddCMY = addCMY;
}

// The exception flags go into the first word whole, while the optimise flags are split over the
// two words by their masks. The range becomes the exceptions' tolerance. A negative blackBypass
// asks for an automatic threshold, one below 100 sets it directly. A list that is not empty
// creates the first exception even without a flag.
void VhDeviceLinkTrafo::SetExceptions(uint32_t exceptionFlags, uint32_t optimizeExceptionFlags,
                                      double range, double blackBypass, const VhString& list)
{
    m_ExceptionFlags = exceptionFlags;
    m_OptimizeExceptionFlags = optimizeExceptionFlags;
    m_ExceptionRange = range;
    m_BlackBypass = blackBypass;
    m_ExceptionList = list;
}

// Both values become the ink penalty of the inverse, so they have no effect on links with a direct
// transform.
void VhDeviceLinkTrafo::SetInkRangeOptimization(double inkRange, double inkRangeClipping)
{
    m_InkRange = inkRange;
    m_InkRangeClipping = inkRangeClipping;
}

// A negative tolerance leaves the inverse with the error limit it has by itself.
void VhDeviceLinkTrafo::SetMetric(int32_t metric, double tolerance)
{
    m_Metric = metric <= 0 ? kLinkPerceptualMetric : metric;
    m_Tolerance = tolerance;
}

// Quality below 0 keeps the models unsampled, 0 samples both ends, and above 0 the link as a whole
// is optimised too when its colour types allow it. A multicolour mode of 0 or less turns the
// generation off. In the link flags, bit 2 resets the linearizations and bit 4 changes the mode of
// the ink limit.
void VhDeviceLinkTrafo::SetQuality(int32_t quality, int32_t multicolourMode, int32_t linkFlags)
{
    m_Quality = quality;
    m_MulticolourMode = multicolourMode <= 0 ? 0 : multicolourMode;
    m_LinkFlags = linkFlags;
}

void VhDeviceLinkTrafo::SetSeparation(VhTrafo* separation, bool adopt)
{
    m_Separation = LinkHeld(separation, adopt);
}

void VhDeviceLinkTrafo::SetMergeTrafo(VhTrafo* trafo, bool adopt)
{
    m_MergeTrafo = LinkHeld(trafo, adopt);
}

// An ink model takes the place of the source profile's model at the head of the source chain. As
// it does not come from the profile, BuildChain then makes no further models of the source for its
// workers.
void VhDeviceLinkTrafo::SetInkModel(VhTrafo* model, bool adopt)
{
    m_InkModel = LinkHeld(model, adopt);
}

// Intent to ask of a profile. Base intents pass through, 9 with 9 gives 0 and 10 with 10 gives 1.
// Everything else gives 3, a mix of 9 and 10 included, and leaves the compression to the link.
int32_t VhDeviceLinkTrafo::ProfileIntent() const
{
    if (LinkIsBaseIntent(m_Intent)) return m_Intent;
    if (m_Intent == kLinkBPCPerceptual && m_Intent2 == kLinkBPCPerceptual) return 0;
    if (m_Intent == kLinkBPCRelative && m_Intent2 == kLinkBPCRelative) return 1;
    return 3;
}

// True for link type 0 with intent 9 or 10 unmixed.
bool VhDeviceLinkTrafo::UsesProfileBlackPoint() const
{
    return m_LinkType == 0 && m_Intent == m_Intent2 &&
           (m_Intent == kLinkBPCPerceptual || m_Intent == kLinkBPCRelative);
}

void VhDeviceLinkTrafo::Build(VhProgress* progress)
{
    BuildChain(progress);
    // Some builds report no progress or stop early, such as those with a direct transform or a
    // quality of 0, so the end is reported here.
    if (progress) progress->SetProgress(1.0);
}

// Assembles the chain in the numbered steps, each relying on the ones before it. It throws
// VhArgErr without a source model, VhUnexpectedErr when the destination or the steering of the
// inverse is incomplete, and VhUndefProc for an unknown type. m_Chain is replaced at the very end,
// so a throw leaves the previous chain in place, though the ink limits and linearizations may
// already have changed.
void VhDeviceLinkTrafo::BuildChain(VhProgress* progress)
{
    VhTrafo* srcModel = m_InkModel.Get() ? m_InkModel.Get() : m_SrcTrafo.Get();
    // 1. Types.
    if (!srcModel) VH_THROW_MSG(VhArgErr, "The device link has no source model");
    const VhColorType srcType = srcModel->GetSrcType();
    // A forward model takes destination inks in, so its source type counts; an inverse gives them
    // out, so there it is the type of the result.
    VhColorType dstType = 0;
    if (m_DstTrafo.Get())
        dstType = m_DstTrafo->GetSrcType();
    else if (m_DstInverseTrafo.Get())
        dstType = m_DstInverseTrafo->GetDstType(0);
    else
        VH_THROW_MSG(VhUnexpectedErr, "The device link has no destination model");
    const int32_t srcChannels = VhColorTypeChannels(srcType);

    // 2. The metric's colour type.
    const VhColorType workType = VhColorDifference(m_Metric).GetColorType(VhColorTypeLcs);

    // 3. The two chains.
    VhObjectPtr<VhTrafoList> a(new VhTrafoList(), true);
    // Chain a leads from source device values to colour, b from destination device values to
    // colour. When the destination has an inverse alone, b stays empty, and the later steps test
    // its count for that.
    VhObjectPtr<VhTrafoList> b(new VhTrafoList(), true);
    a->Append(srcModel, false);
    if (m_DstTrafo.Get()) b->Append(m_DstTrafo.Get(), false);

    // 4. Multicolour generation.
    VhObjectPtr<VhMultvEradeGeneration> generator;
    // The real inks of the destination. From here on dstType may become the smaller set the
    // generator starts from, which the inverse, limits and exceptions work in; step 20 returns to
    // finalType.
    const VhColorType finalType = dstType;
    if (dstType != VhColorTypeCMYK && VhColorTypeChannels(dstType) > 3 && m_MulticolourMode > 0 &&
        m_DstTrafo.Get())
    {
        generator = VhObjectPtr<VhMultvEradeGeneration>(
            new VhMultvEradeGeneration(m_MulticolourMode, -1.0, -1.0), true);
        // Reads the plain destination model from b, so it has to run before b is emptied and
        // rebuilt with the generator in front of that model.
        generator->SetupFromDevice(b.Get());
        dstType = generator->GetSrcType();
        b->RemoveAll();
        b->Append(new VhDefaultColorTrafo(dstType, dstType), true);
        b->Append(generator.Get(), false);
        b->Append(m_DstTrafo.Get(), false);
    }
    const int32_t dstChannels = VhColorTypeChannels(dstType);

    // 5. Channel linearizations.
    if (m_LinkFlags & 2)
        ResetLinearizations();
    else if ((m_SrcLinearization.GetSrcType() != srcType ||
              m_DstLinearization.GetSrcType() != dstType) &&
             b->GetCount() > 0)
        VhComputeLinkLinearizations(a.Get(), b.Get(), m_Intent, m_SrcLinearization,
                                    m_DstLinearization, m_BlackCurve);

    // 6. Ink limits.
    if (m_InkLimits.GetType() != dstType)
    {
        // The ink limits have to be in dstType before step 7, which derives the destination black
        // from them.
        if (dstType == VhColorTypeRGB)
            SetInkLimits(VhDefaultColor(VhColorTypeRGB, VhBlackAllInks), 0.0,
                         VhAutoSeparation::ModeLock);
        else if (VhIsInkColorType(m_InkLimits.GetType()) && VhIsInkColorType(dstType))
        {
            // Limits given for other inks are converted, and the total is raised to at least their
            // sum. Limits of 100, 100, 100 and 90 lift a total of 300 to 390, so a colour at all
            // its single limits is not cut by the total.
            m_InkLimits = VhConvertColor(dstType, m_InkLimits);
            m_TotalLimit = std::max(m_TotalLimit, m_InkLimits.Sum());
        }
        else
            SetInkLimits(VhDefaultColor(dstType, VhBlackFourColor), 0.0,
                         VhAutoSeparation::ModeAuto);
    }

    // 7. Compression intents.
    if (!LinkIsBaseIntent(m_Intent))
    {
        // A measured black point takes precedence; failing that, the device black is brought into
        // the model's own type and goes through the chain.
        VhVector srcBlack = VhIsCIEColorType(m_SrcBlackPoint.GetType())
                                ? m_SrcBlackPoint
                                : ToDeviceColor(srcModel, m_SrcBlackDevice);
        VhVector dstBlack = VhIsCIEColorType(m_DstBlackPoint.GetType())
                                ? m_DstBlackPoint
                                : ToDeviceColor(b.Get(), m_InkLimits);
        // The set-up measures a and b as they are now, so it comes before the compression is added
        // to a.
        VhObjectPtr<VhCompressionTrafo> first(new VhCompressionTrafo(), true);
        first->SetUp(a.Get(), b.Get(), static_cast<uint32_t>(m_Intent), srcBlack, dstBlack);
        if (m_Intent == m_Intent2)
            a->Append(first.Get(), false);
        else
        {
            // The second compression has to be set up before a grows as well, or it would start
            // from colours the first one has already compressed.
            VhObjectPtr<VhCompressionTrafo> second(new VhCompressionTrafo(), true);
            second->SetUp(a.Get(), b.Get(), static_cast<uint32_t>(m_Intent2), srcBlack, dstBlack);
            a->Append(new VhMergeColorTrafo(first.Get(), second.Get(), false, m_IntentMergeFactor,
                                            VhColorTypeLcs),
                      true);
        }
    }

    // 8. Chroma.
    if (m_ChromaScale != 1.0)
    {
        // The list adopts the object at once, and the settings that follow act on the same object
        // through this pointer.
        auto* chroma = new VhScaleChroma();
        a->Append(chroma, true);
        chroma->SetColorType(VhColorTypeLcs);
        chroma->SetMode(1, 0);
        chroma->SetChromaFactor(m_ChromaScale);
        chroma->SetChromaLimit(100.0);
    }

    // 9. Both chains end in the metric's colour type.
    if (m_AbstractTrafo.Get()) a->Append(m_AbstractTrafo.Get(), false);
    // The inverse compares colours from a with colours from b, so both have to arrive in the type
    // the metric works in.
    a->Append(new VhDefaultColorTrafo(0, workType), true);
    // An empty b stays empty, because its count tells the steps below whether there is a forward
    // model.
    if (b->GetCount() > 0) b->Append(new VhDefaultColorTrafo(0, workType), true);

    // 10 and 11. Flag words and exceptions.
    uint32_t firstWord = m_ExceptionFlags | (m_OptimizeExceptionFlags & kLinkFirstWordMask);
    // The second word is kept apart because it can steer the search of the inverse, while the
    // first is applied to finished colours.
    const uint32_t secondWord = m_OptimizeExceptionFlags & kLinkSecondWordMask;
    // Relative intents therefore have a first exception even when no flag was requested.
    if (!LinkIsAbsoluteIntent(m_Intent)) firstWord |= VhColorException::PureWhite;
    VhObjectPtr<VhColorException> firstException;
    // Each side of the destination keeps its own second exception: it holds state per colour.
    auto makeSecondException = [&]
    {
        if (secondWord == 0) return VhObjectPtr<VhColorException>();
        return VhObjectPtr<VhColorException>(
            LinkMakeException(srcType, dstType, m_SrcLinearization, m_DstLinearization,
                              m_BlackCurve, m_InkLimits, m_TotalLimit, secondWord,
                              m_ExceptionRange),
            true);
    };
    if (firstWord != 0 || !m_ExceptionList.IsEmpty())
    {
        firstException = VhObjectPtr<VhColorException>(
            LinkMakeException(srcType, dstType, m_SrcLinearization, m_DstLinearization,
                              m_BlackCurve, m_InkLimits, m_TotalLimit, firstWord,
                              m_ExceptionRange),
            true);
        // The list supplies parameters beyond the flag word.
        firstException->SetParameters(m_ExceptionList);
        // It works on the finished colours one at a time, so a model of the destination of its
        // own judges those whose inks the total cuts.
        if (dstChannels > 3 && (m_DstProfile.Get() || m_DstTrafo.Get()))
        {
            // With a destination profile at hand the model gets tables of its own; otherwise the
            // destination transform is shared. It ends in the metric's type like the two chains,
            // so the distances are comparable.
            VhObjectPtr<VhTrafoList> model(new VhTrafoList(), true);
            if (m_DstProfile.Get())
                model->Append(m_DstProfile->CreateDeviceToPCSTrafo(m_DstProfileIntent,
                                                                   VhICCOwnTables, nullptr),
                              true);
            else
                model->Append(m_DstTrafo.Get(), false);
            model->Append(new VhDefaultColorTrafo(0, workType), true);
            firstException->SetLimitModel(model.Get(), m_Metric);
        }
    }
    // Belongs to the first side, which is also the one steps 14 to 19 look at.
    const VhObjectPtr<VhColorException> secondException = makeSecondException();

    // 12. Reference flags.
    int32_t refFlags = m_LinkFlags;
    // Either flag word can ask for an unused black to stay unused; the reference transforms learn
    // of it through their own flags.
    if ((m_ExceptionFlags | m_OptimizeExceptionFlags) & VhColorException::PreserveZeroBlack)
        refFlags |= VhLinkRefPreserveZeroBlack;
    // With fewer than four limits there is no black among them, and full scale is used.
    const double blackLimit = m_InkLimits.GetSize() >= 4 ? m_InkLimits[kLinkBlack] : 100.0;

    // 13. The destination side. The searches keep state in the inverse and the members that
    // steer it, so a link optimised on several workers gets one side for each.
    const bool optimising = m_Quality > 0 && (srcType == VhColorTypeRGB ||
                                              (srcType == VhColorTypeCMYK && dstChannels >= 4));
    // The sides' separation inverses all search one sample of the destination.
    VhInverseSample sideSample;
    // The source chain for a side of its own: a profile's tables keep the cell they interpolate
    // in, so each side gets its own model of the source profile, the steps after it shared.
    auto ownSource = [&]
    {
        // Chain a itself is returned when its head is not the model made from the source profile,
        // for example when an ink model is set.
        if (!m_SrcProfile.Get() || srcModel != m_SrcTrafo.Get() || a->GetAt(0) != srcModel)
            return a;
        VhObjectPtr<VhTrafoList> own(new VhTrafoList(), true);
        own->Append(
            m_SrcProfile->CreateDeviceToPCSTrafo(m_SrcProfileIntent, VhICCOwnTables, nullptr),
            true);
        // Starts at 1 because step 0 is the model just replaced.
        for (int32_t i = 1; i < a->GetCount(); ++i)
            own->Append(a->GetAt(i), false);
        return own;
    };
    // Makes one destination side for the link type. The caller passes in a second exception of the
    // side's own; first tells whether the side may use chain a directly.
    auto makeSide = [&](const VhObjectPtr<VhColorException>& ownSecond, bool first)
    {
        LinkSide side;
        side.secondException = ownSecond;
        VhObjectPtr<VhTrafo>& inverse = side.inverse;
        VhObjectPtr<VhTrafo>& direct = side.direct;
        VhObjectPtr<VhTrafo>& refTrafo = side.refTrafo;
        VhObjectPtr<VhPCSSetRefColorTrafo>& pcsRefTrafo = side.pcsRefTrafo;
        VhCompensateTACSetRefColorTrafo*& compensation = side.compensation;
        auto separationInverse = [&](VhTrafo* separation) {
            return VhObjectPtr<VhTrafo>(
                VhCreateInverseTrafo(b.Get(), m_Metric, separation, nullptr, &sideSample), true);
        };
        if (dstChannels < 4)
        {
            const bool compressing = !LinkIsBaseIntent(m_Intent) && m_Intent != kLinkBPCPerceptual &&
                                     m_Intent != kLinkBPCRelative;
            // Three channels leave no freedom in the inks, so a search is needed just for link
            // type 5 or an intent with its own compression. Type 0 with intent 9 takes the
            // destination's own inverse, and step 15 throws if there is none.
            if (dstChannels == 3 && (m_LinkType == 5 || compressing) && b->GetCount() > 0)
                inverse = VhObjectPtr<VhTrafo>(new VhInvColorTrafoEx(), true);
            else
                direct = m_DstInverseTrafo;
        }
        else
        {
            // The link type matters in full for destinations with four or more channels, so it is
            // checked in this branch.
            if (m_LinkType < 0 || m_LinkType >= LinkTypeCount)
                VH_THROW_MSG(VhUndefProc, "Unknown device-link type");
            auto keepSeparation = [] {
                return VhObjectPtr<VhTrafo>(new VhInvColorTrafoKeepSeparation(1), true);
            };
            auto preferBlack = [] {
                return VhObjectPtr<VhTrafo>(new VhInvColorTrafoPreferBlack(0.0, 100.0, 0.0, 100.0),
                                            true);
            };
            switch (m_LinkType)
            {
            // The profile's own tables decide the separation, with no search.
            case 0:
                direct = m_DstInverseTrafo;
                break;
            // These types give the inverse the source inks as its reference through refTrafo and
            // differ in the search that starts from them. Type 1 has two searches, chosen by
            // m_KeepSourceBlack.
            case 1:
            case 12:
            case 15:
                if (m_LinkType == 1)
                    inverse = m_KeepSourceBlack
                                  ? VhObjectPtr<VhTrafo>(new VhInvColorTrafoOptimizeCMY(), true)
                                  : keepSeparation();
                else
                    inverse = m_LinkType == 12
                                  ? VhObjectPtr<VhTrafo>(new VhInvColorTrafoOptimizeBlack(), true)
                                  : VhObjectPtr<VhTrafo>(new VhInvColorTrafoOptimizeCMYK(), true);
                refTrafo = VhObjectPtr<VhTrafo>(new VhSetRefColorTrafo(inverse.Get()), true);
                break;
            // The black strategy is built into a sampled inverse. Types 2 and 3 make their
            // separation from the ink limits, type 6 uses the one that was set.
            case 2:
            case 3:
            case 6:
            {
                VhObjectPtr<VhTrafo> separation =
                    m_LinkType == 2 ? VhObjectPtr<VhTrafo>(new VhMaxKSeparation(m_InkLimits, m_TotalLimit, 0.0), true)
                    : m_LinkType == 3 ? VhObjectPtr<VhTrafo>(new VhMinKSeparation(m_InkLimits, m_TotalLimit), true)
                                      : m_Separation;
                VhObjectPtr<VhTrafo> list = separationInverse(separation.Get());
                if (side.secondException.Get() && srcType != VhColorTypeRGB)
                {
                    // With a second exception and a source other than RGB, the separation's result
                    // becomes a reference the exception can alter, and a search then finds inks
                    // near it that match the colour. Without one the separation serves as the
                    // direct transform.
                    inverse = keepSeparation();
                    pcsRefTrafo = VhObjectPtr<VhPCSSetRefColorTrafo>(
                        new VhPCSSetRefColorTrafo(inverse.Get()), true);
                    pcsRefTrafo->SetPCSToDevice(list.Get());
                    pcsRefTrafo->SetException(side.secondException.Get());
                }
                else
                    direct = list;
                break;
            }
            case 4:
                inverse = preferBlack();
                refTrafo =
                    VhObjectPtr<VhTrafo>(new VhBlackMinus20SetRefColorTrafo(inverse.Get()), true);
                break;
            case 5:
                // The first guess for the inks comes from the destination's own inverse, which the
                // search then refines.
                if (!m_DstInverseTrafo.Get())
                    VH_THROW_MSG(VhUnexpectedErr, "This device-link type needs a destination profile");
                inverse = keepSeparation();
                pcsRefTrafo =
                    VhObjectPtr<VhPCSSetRefColorTrafo>(new VhPCSSetRefColorTrafo(inverse.Get()), true);
                pcsRefTrafo->SetPCSToDevice(m_DstInverseTrafo.Get());
                pcsRefTrafo->SetException(side.secondException.Get());
                break;
            case 7:
                inverse = keepSeparation();
                refTrafo = VhObjectPtr<VhTrafo>(
                    new VhInkControlSetRefColorTrafo(inverse.Get(), m_ReplaceCMY, m_AddBlack, m_AddCMY,
                                                     refFlags),
                    true);
                break;
            case 8:
                inverse = VhObjectPtr<VhTrafo>(new VhInvColorTrafoBlackAmount(0.0), true);
                refTrafo = VhObjectPtr<VhTrafo>(
                    new VhInkSavingSetRefColorTrafo(m_ReplaceCMY, blackLimit, refFlags, inverse.Get(),
                                                    false),
                    true);
                break;
            // Both types share one reference transform; type 13 gives it the set separation, type
            // 9 none.
            case 9:
            case 13:
                inverse = preferBlack();
                refTrafo = VhObjectPtr<VhTrafo>(
                    new VhOverlaySeparationSetRefColorTrafo(
                        m_LinkType == 13 ? m_Separation.Get() : nullptr, m_ReplaceCMY, m_AddBlack,
                        blackLimit, refFlags, inverse.Get(), false),
                    true);
                break;
            // Both types send the source black through the curve of step 5 and differ in the
            // search that follows.
            case 10:
            case 11:
                inverse = m_LinkType == 10
                              ? VhObjectPtr<VhTrafo>(new VhInvColorTrafoOptimizeCMY(), true)
                              : preferBlack();
                refTrafo = VhObjectPtr<VhTrafo>(
                    new VhBlackLinearizeSetRefColorTrafo(m_BlackCurve, inverse.Get(), false), true);
                break;
            // Needs two inverses: the one from the separation to work out a normalised reference,
            // and the search that starts from that reference.
            case 14:
            {
                inverse = keepSeparation();
                VhObjectPtr<VhTrafo> list = separationInverse(m_Separation.Get());
                refTrafo = VhObjectPtr<VhTrafo>(
                    new VhNormalizedPCSCalcRefColorTrafo(inverse.Get(), list.Get(), false, refFlags),
                    true);
                break;
            }
            case 16:
            {
                auto* cmyk = new VhInvColorTrafoOptimizeCMYK();
                inverse = VhObjectPtr<VhTrafo>(cmyk, true);
                cmyk->SetStartStep(10.0);
                auto* plusK = new VhCMYKPlusKSetRefColorTrafo(inverse.Get());
                refTrafo = VhObjectPtr<VhTrafo>(plusK, true);
                VhObjectPtr<VhTrafo> list = separationInverse(m_Separation.Get());
                // Full way from source values to separated inks, giving the reference transform a
                // separation to work from. Sides after the first use their own source chain here,
                // because the tables remember the last cell and workers would disturb each other.
                VhObjectPtr<VhTrafoList> separationList(
                    new VhTrafoList(first ? a.Get() : ownSource().Get(), list.Get(), nullptr,
                                    nullptr, nullptr, nullptr, false),
                    true);
                plusK->SetSeparationList(separationList.Get());
                break;
            }
            case 17:
                inverse = VhObjectPtr<VhTrafo>(new VhInvColorTrafoOptimizeBlack(), true);
                refTrafo = VhObjectPtr<VhTrafo>(new VhSetBlackOnlyRefColorTrafo(inverse.Get()), true);
                break;
            case 18:
                inverse = keepSeparation();
                // Kept in the side besides refTrafo, because step 17 tunes it once the core
                // exists.
                compensation = new VhCompensateTACSetRefColorTrafo(inverse.Get());
                refTrafo = VhObjectPtr<VhTrafo>(compensation, true);
                break;
            default:
                break;
            }
        }
        return side;
    };
    std::vector<LinkSide> sides;
    // The first side is made for every link; the ones after it are for parallel searches and need
    // an inverse.
    sides.push_back(makeSide(secondException, true));
    if (optimising && sides.front().inverse.Get())
    {
        // The number of workers follows the node count of the optimised table, so this choice of
        // grid has to agree with the one in step 18.
        const int32_t workers = VhSplitApplyThreads(VhLinkSampledNodes(
            srcChannels, m_Quality == 1 ? 0 : m_Quality == 2 ? -1 : -4));
        for (int32_t w = 1; w < workers; ++w)
            sides.push_back(makeSide(makeSecondException(), false));
    }
    // The sides are built alike, so the first one answers the questions about which members exist.
    const VhObjectPtr<VhTrafo> inverse = sides.front().inverse;
    const VhObjectPtr<VhTrafo> direct = sides.front().direct;
    const VhObjectPtr<VhPCSSetRefColorTrafo> pcsRefTrafo = sides.front().pcsRefTrafo;

    // 14. The inverse's set-up.
    const bool fast = (m_Quality > 0 && srcType == VhColorTypeRGB) ||
                      (srcType == VhColorTypeCMYK && dstChannels >= 4);
    // Makes a new limit at each call, as its users on different workers must not share one. The
    // 400 is a starting value that the total limit replaces.
    auto makeInkLimit = [&]
    {
        VhObjectPtr<VhInkLimitTrafo> inkLimit(new VhInkLimitTrafo(400.0, VhVector()), true);
        if (m_InkLimits.GetType() == dstType) inkLimit->SetInkMax(m_InkLimits);
        inkLimit->SetTotalLimit(m_TotalLimit);
        inkLimit->SetMode((m_LinkFlags & 4) ? 5 : 3);
        if (VhIsDeviceColorType(dstType) && dstType != VhColorTypeRGB)
            inkLimit->SetColorType(dstType);
        return inkLimit;
    };
    if (inverse.Get())
    {
        // Up to four channels at both ends use one grid quality, more channels another, since the
        // nodes multiply with each channel.
        const int32_t gridQuality = srcChannels <= 4 && dstChannels <= 4 ? -2 : 0;
        // The two tests are equal when both transforms exist or when neither does, and either case
        // stops the build.
        if (dstChannels >= 4 &&
            (sides.front().refTrafo.Get() != nullptr) == (pcsRefTrafo.Get() != nullptr))
            VH_THROW_MSG(VhUnexpectedErr, "The device link needs one reference-colour transform");
        const VhObjectPtr<VhInkLimitTrafo> inkLimit = makeInkLimit();
        // The second Prepend lands in front of the first, so b now runs type conversion, ink
        // limit, model, metric type. The sampling below counts on these four places.
        b->Prepend(inkLimit.Get(), false);
        b->Prepend(new VhDefaultColorTrafo(dstType, 0), true);
        for (LinkSide& side : sides)
        {
            side.clip = VhObjectPtr<VhDLClipColorTrafo>(new VhDLClipColorTrafo(m_BlackCurve), true);
            // The first side shares the limit that is part of b; the others get one each.
            side.clip->SetInkLimitTrafo(&side == &sides.front() ? inkLimit.Get()
                                                                : makeInkLimit().Get());
        }
        // The ends are sampled in pieces over the workers when they are a profile's model and
        // plain steps: each worker gets a model of its own, as the tables keep the cell they
        // interpolate in.
        const bool plainEnds = LinkIsBaseIntent(m_Intent) && m_ChromaScale == 1.0 &&
                               !m_AbstractTrafo.Get() && !generator.Get();
        // With a compression, a chroma factor, an abstract transform or a generator in the chains
        // there is one sampler, as those steps have no copy per worker.
        const int32_t samplers =
            plainEnds ? VhSplitApplyThreads(VhLinkSampledNodes(srcChannels, gridQuality)) : 1;
        // Sources with more than four channels are not sampled, and their model runs directly for
        // each colour.
        if (srcChannels <= 4 && m_Quality >= 0)
        {
            std::vector<VhObjectPtr<VhTrafo>> chains{VhObjectPtr<VhTrafo>(a.Get())};
            // A count of 2 means the profile's model and the conversion to the metric's type,
            // which is exactly what the workers' chains below repeat.
            if (m_SrcProfile.Get() && srcModel == m_SrcTrafo.Get() && a->GetCount() == 2)
                for (int32_t w = 1; w < samplers; ++w)
                {
                    VhObjectPtr<VhTrafo> model(m_SrcProfile->CreateDeviceToPCSTrafo(
                                                   m_SrcProfileIntent, VhICCOwnTables, nullptr),
                                               true);
                    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(model.Get()), true);
                    chain->Append(new VhDefaultColorTrafo(0, workType), true);
                    chains.push_back(VhObjectPtr<VhTrafo>(chain.Get()));
                }
            // When the optimisation is to follow, sampling the ends gets the first tenth of the
            // progress; otherwise it gets all of it.
            VhSubProgress sub(progress, 0.0, fast ? 0.05 : 0.5);
            VhObjectPtr<VhTrafo> lut(LinkSampled(chains, gridQuality, progress ? &sub : nullptr),
                                     true);
            // From here on a is a single table. The lambda that makes the cores refers to this
            // variable, so it picks up the table.
            a = VhObjectPtr<VhTrafoList>(new VhTrafoList(lut.Get()), true);
        }
        if (m_Quality >= 0)
        {
            std::vector<VhObjectPtr<VhTrafo>> chains{VhObjectPtr<VhTrafo>(b.Get())};
            // Four steps with the destination model in third place confirm that b has the shape
            // the chains below rebuild.
            if (m_DstProfile.Get() && b->GetCount() == 4 && b->GetAt(2) == m_DstTrafo.Get())
                for (int32_t w = 1; w < samplers; ++w)
                {
                    VhObjectPtr<VhTrafo> model(m_DstProfile->CreateDeviceToPCSTrafo(
                                                   m_DstProfileIntent, VhICCOwnTables, nullptr),
                                               true);
                    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
                    chain->Append(new VhDefaultColorTrafo(dstType, 0), true);
                    // Each worker's chain needs the limit as well, or its nodes would differ from
                    // those sampled through b.
                    chain->Append(makeInkLimit().Get(), false);
                    chain->Append(model.Get(), false);
                    chain->Append(new VhDefaultColorTrafo(0, workType), true);
                    chains.push_back(VhObjectPtr<VhTrafo>(chain.Get()));
                }
            VhSubProgress sub(progress, fast ? 0.05 : 0.5, fast ? 0.1 : 1.0);
            VhObjectPtr<VhTrafo> lut(LinkSampled(chains, gridQuality, progress ? &sub : nullptr),
                                     true);
            b = VhObjectPtr<VhTrafoList>(new VhTrafoList(lut.Get()), true);
        }
        for (LinkSide& side : sides)
        {
            auto* inv = static_cast<VhInvColorTrafo*>(side.inverse->CastTo("VhInvColorTrafo"));
            // The inverses of all sides search the same destination chain, and what they remember
            // per colour stays in themselves.
            inv->SetRefTrafo(b.Get(), false);
            inv->SetMetric(m_Metric);
            if (m_Tolerance >= 0.0) inv->SetErrorLimit(m_Tolerance);
            // The black clip goes in as the limit function, ahead of a second exception when
            // that steers the inverse too.
            VhColorException* second = side.secondException.Get();
            // With a pcsRefTrafo the exception has already been handed to that transform in step
            // 13, so the clip is the sole limit function.
            if (second && !side.pcsRefTrafo.Get())
            {
                // Inside the search, FilterExceptions brings Purify with it; step 19 does the
                // opposite for an exception outside.
                if (secondWord & VhColorException::FilterExceptions)
                    second->SetFlags(secondWord | VhColorException::Purify);
                inv->SetLimitFunction(new VhTrafoList(side.clip.Get(), second), true);
            }
            else
                inv->SetLimitFunction(side.clip.Get(), false);
            inv->SetInkPenalty(m_InkRange, m_InkRangeClipping);
            // A value the ink limit cuts trades grey for black before the cut, so that it keeps
            // its colour within the limit.
            inv->SetGreyTrade(dstChannels >= 4);
        }
    }

    // 15.
    if ((inverse.Get() != nullptr) == (direct.Get() != nullptr))
        VH_THROW_MSG(VhUnexpectedErr, "The device link needs an inverse or a direct transform");

    // 16. The core.
    const bool exceptionInInverse = inverse.Get() && secondException.Get() && !pcsRefTrafo.Get();
    // Puts one side together with the shared ends. The feeders and refTrafo come before a because
    // they need the source device colour, which a turns into a colour value; pcsRefTrafo comes
    // after a because it needs that value.
    auto makeCore = [&](LinkSide& side)
    {
        VhObjectPtr<VhTrafoList> core(new VhTrafoList(), true);
        core->Append(new VhDefaultColorTrafo(srcType, 0), true);
        if (side.clip.Get()) core->Append(LinkFeeder(side.clip.Get()), true);
        if (exceptionInInverse) core->Append(LinkFeeder(side.secondException.Get()), true);
        if (side.pcsRefTrafo.Get()) core->Append(LinkFeeder(side.pcsRefTrafo.Get()), true);
        if (side.refTrafo.Get()) core->Append(side.refTrafo.Get(), false);
        core->Append(a.Get(), false);
        if (side.pcsRefTrafo.Get()) core->Append(side.pcsRefTrafo.Get(), false);
        if (b->GetCount() > 0)
        {
            // Colours outside the destination's gamut are mapped before the inverse sees them.
            // This needs the forward model, so it is left out when b is empty.
            VhObjectPtr<VhMapNearGamutTrafo> nearGamut(new VhMapNearGamutTrafo(b.Get()), true);
            core->Append(nearGamut.Get(), false);
        }
        if (side.direct.Get()) core->Append(side.direct.Get(), false);
        if (side.inverse.Get()) core->Append(side.inverse.Get(), false);
        core->Append(new VhDefaultColorTrafo(0, dstType), true);

        // 17. Shadow compensation.
        if (side.compensation && side.inverse.Get() && srcChannels > 3 && dstChannels > 3)
            VhTuneShadowCompensation(core.Get(), side.inverse.Get(), side.compensation);
        return core;
    };
    // Serves as the result unless the optimisation below replaces it.
    VhObjectPtr<VhTrafoList> core = makeCore(sides.front());

    // 18. Link optimisation.
    if (optimising && inverse.Get())
    {
        const int32_t grid = m_Quality == 1 ? 0 : m_Quality == 2 ? -1 : -4;
        // An optimised link meets the conditions of fast too, so this part runs from 0.1 to 1.0.
        VhSubProgress sub(progress, fast ? 0.1 : 1.0, 1.0);
        // The cores are made here: they share the ends, whose reference counts are not atomic.
        std::vector<VhLinkInverseWorker> workers;
        for (LinkSide& side : sides)
            workers.push_back(VhLinkInverseWorker{
                &side == &sides.front() ? VhObjectPtr<VhTrafo>(core.Get())
                                        : VhObjectPtr<VhTrafo>(makeCore(side).Get()),
                static_cast<VhInvColorTrafo*>(side.inverse->CastTo("VhInvColorTrafo"))});
        VhObjectPtr<VhTrafo> optimised(
            VhLinkInverseTrafo(workers, grid, progress ? &sub : nullptr), true);
        // Without a result the searching core stays in use, which gives the link the same role at
        // a higher cost per colour.
        if (optimised.Get())
        {
            const uint32_t mask =
                srcType == VhColorTypeRGB ? kLinkOptimizeRGBMask : kLinkSecondWordMask;
            // Interpolation between nodes blurs the exceptions met at the nodes, so they are
            // applied once more behind the table, with Purify and a narrow tolerance of 0.001 in
            // place of the usual range.
            VhObjectPtr<VhColorException> third(
                LinkMakeException(srcType, dstType, m_SrcLinearization, m_DstLinearization,
                                  m_BlackCurve, m_InkLimits, m_TotalLimit,
                                  (mask & secondWord) | VhColorException::Purify, 0.001),
                true);
            core = VhObjectPtr<VhTrafoList>(new VhTrafoList(), true);
            core->Append(new VhDefaultColorTrafo(srcType, 0), true);
            // The feeder stands before the table so that the exception still knows the source
            // colour when the inks come out.
            core->Append(LinkFeeder(third.Get()), true);
            core->Append(optimised.Get(), false);
            core->Append(third.Get(), false);
        }
    }

    // 19. The members around the core.
    const uint32_t allFlags = firstWord | secondWord;
    // True for direct links and for those with a pcsRefTrafo; in the remaining case the inverse
    // already applies the exception as part of its limit function.
    const bool secondOutside = secondException.Get() && !exceptionInInverse;
    VhObjectPtr<VhFullBlackColorTrafo> fullBlack;
    if (allFlags & VhColorException::FullBlack)
        fullBlack = VhObjectPtr<VhFullBlackColorTrafo>(new VhFullBlackColorTrafo(), true);
    VhObjectPtr<VhPostProcessColorTrafo> post;
    VhObjectPtr<VhPreProcessColorTrafo> pre;
    // Needs a black channel, and either one of the two black flags or a bypass below 100. A
    // negative bypass passes this test and is worked out below.
    if (dstChannels > 3 && ((firstWord & (VhColorException::BlackOverprint |
                                          VhColorException::Preserve100Black)) ||
                            m_BlackBypass < 100.0))
    {
        // The automatic threshold is measured on the core as it now stands, after any
        // optimisation.
        const double threshold = m_BlackBypass >= 0.0
                                     ? m_BlackBypass
                                     : VhAutoBlackBypass(core.Get(), b.Get(), m_LinkType, m_Intent);
        post = VhObjectPtr<VhPostProcessColorTrafo>(
            new VhPostProcessColorTrafo(firstWord, threshold, m_BlackCurve), true);
        pre = VhObjectPtr<VhPreProcessColorTrafo>(new VhPreProcessColorTrafo(firstWord, threshold),
                                                  true);
    }
    // Behind the core the exception filters instead of purifying. With neither flag set its flags
    // stay untouched.
    if (secondOutside &&
        (secondException->GetFlags() &
         (VhColorException::Purify | VhColorException::FilterExceptions)))
        secondException->SetFlags((secondWord & ~VhColorException::Purify) |
                                  VhColorException::FilterExceptions);

    // The members after the core, which the tone-value exception measures with it.
    VhObjectPtr<VhTrafoList> tail(new VhTrafoList(), true);
    if (post.Get()) tail->Append(post.Get(), false);
    // Cuts the total before the exceptions run, so the first exception has the last word on the
    // inks.
    tail->Append(new VhInkLimitTrafo(m_TotalLimit, VhVector()), true);
    if (secondOutside) tail->Append(secondException.Get(), false);
    if (firstException.Get()) tail->Append(firstException.Get(), false);

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList(), true);
    chain->Append(new VhDefaultColorTrafo(srcType, 0), true);
    // Recorded before any other step can alter the input; the matching member is appended near the
    // end of the chain.
    if (fullBlack.Get()) chain->Append(LinkFeeder(fullBlack.Get()), true);
    VhObjectPtr<VhTrafoList> measured(new VhTrafoList(), true);
    // The feeders stand ahead of the pre-processing, which may change the colour, so their targets
    // in the tail see the one that entered.
    if (firstException.Get()) measured->Append(LinkFeeder(firstException.Get()), true);
    if (secondOutside) measured->Append(LinkFeeder(secondException.Get()), true);
    if (post.Get())
    {
        measured->Append(LinkFeeder(post.Get()), true);
        measured->Append(pre.Get(), false);
    }
    measured->Append(core.Get(), false);
    measured->AppendList(tail.Get(), false);
    if (allFlags & VhColorException::PreserveTVI)
    {
        // Tone values are measured over the core together with all that follows it, so this is
        // made once the list is complete. It then goes in front of that list and corrects the
        // input, while the list itself is unchanged.
        VhObjectPtr<VhColorException> tvi(
            VhPreserveTVIException(measured.Get(), m_SrcTrafo.Get() ? m_SrcTrafo.Get() : srcModel,
                                   b.Get()),
            true);
        chain->Append(tvi.Get(), false);
    }
    chain->AppendList(measured.Get(), false);
    if (fullBlack.Get()) chain->Append(fullBlack.Get(), false);
    chain->Append(new VhDefaultColorTrafo(0, dstType), true);

    // 20. Multicolour generation at the end.
    if (generator.Get())
    {
        chain->Append(generator.Get(), false);
        // The generator distributes the inks anew over more channels, so the total has to be
        // enforced again on its result.
        chain->Append(new VhInkLimitTrafo(m_TotalLimit, VhVector()), true);
        chain->Append(new VhDefaultColorTrafo(0, finalType), true);
        if (allFlags & kLinkMaxMask)
        {
            // These flags concern the final inks, which the earlier exceptions, made for dstType,
            // did not see.
            VhObjectPtr<VhColorException> fourth(new VhColorException(srcType, finalType), true);
            fourth->SetFlags((allFlags & kLinkMaxMask) | VhColorException::FilterExceptions);
            fourth->SetTolerance(m_ExceptionRange);
            chain->Prepend(new VhDefaultColorTrafo(srcType, 0), true);
            // Prepended last and therefore first in the chain, so it records the untouched source
            // colour.
            chain->Prepend(LinkFeeder(fourth.Get()), true);
            chain->Append(fourth.Get(), false);
        }
    }

    // Nothing above touches m_Chain, so the old link stays usable until the new one is complete.
    m_Chain.RemoveAll();
    m_Chain.AppendList(chain.Get(), false);
}

// Builds a link between two profiles in one call and returns it with one reference for the caller.
// If a step throws, the smart pointer releases the unfinished link.
VhDeviceLinkTrafo* VhCreateDeviceLinkTrafo(const VhFileSpec& sourceFile,
                                           const VhFileSpec& destinationFile, int32_t intent,
                                           int32_t linkType)
{
    VhObjectPtr<VhDeviceLinkTrafo> link(new VhDeviceLinkTrafo(), true);
    // Type and intents go in before the files, so ProfileIntent and UsesProfileBlackPoint already
    // give their final answers when the files are set.
    link->SetLinkType(linkType);
    // With a factor of 0 the second intent is ignored and both members get the first.
    link->SetRenderingIntents(intent, 0, 0.0);
    link->SetSourceFile(sourceFile);
    link->SetDestinationFile(destinationFile);
    link->Build(nullptr);
    VhDeviceLinkTrafo* result = link.Get();
    // Keeps the link alive when the local pointer releases its own reference on return.
    result->Retain();
    return result;
}
