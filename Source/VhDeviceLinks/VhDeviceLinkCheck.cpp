/*
 * Finds out which colour exceptions a device link between two profiles can take without moving too
 * far from a plain link. Setup builds a reference link and a trial link that starts as its copy;
 * it must run before ChooseExceptions. For each candidate, ChooseExceptions makes test colours,
 * sends them through both links and the destination's device-to-PCS model, and lets
 * VhLinkDeviation measure the difference against tolerances. Candidates build on each other: the
 * trial's exceptions stay in force until the next reconfiguration, and some tests need an earlier
 * candidate to have passed, so their order matters. The functions at the end make grids, reports
 * and flag combinations and keep no state.
 */
#include "VhDeviceLinkCheck.h"

#include "VhColorDifference.h"
#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
// The names, the tolerances and the statistics of VhLinkDeviation share one row order; a change to
// one has to be made in all three.
const char* const kLinkDeviationNames[VhLinkDeviationRows] = {
    "Delta-DCS (%)", "Delta-E", "Delta-E00", "Delta-L00", "Delta-H00", "Maximum (%)"};
constexpr double kLinkCheckTolerances[VhLinkDeviationRows] = {20.0, 10.0, 4.0, 2.5, 2.5, 100.0};
constexpr double kLinkCheckBlackBypass = 80.0;

// What a candidate's trial link holds while it is tested.
constexpr uint32_t kLinkCheckBlackGroup = 0x00780007;
constexpr uint32_t kLinkCheckMaxGroup = 0x0C080000;
constexpr uint32_t kLinkCheckFullGroup = 0x00080050;
constexpr uint32_t kLinkCheckSecondaryGroup = 0x03880000;
constexpr uint32_t kLinkCheckDuplexGroup = 0x00080300;

using LinkFlags = VhColorException;

// The RGB values of cyan, magenta, yellow, red, green and blue.
constexpr double kLinkCheckPrimaries[6][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                              {255, 0, 0},   {0, 255, 0},   {0, 0, 255}};

// Test colours in the link's source colour type. The primaries keep the order cyan, magenta,
// yellow, red, green, blue, and ChooseExceptions picks them by that index.
struct LinkCheckColors
{
    VhVector black;
    VhVector white;
    VhVector primary[6];
};

LinkCheckColors LinkCheckMakeColors(VhColorType type)
{
    LinkCheckColors colors;
    colors.black = VhDefaultColor(type, VhBlackInkOnly);
    colors.white = VhWhiteColor(type);
    for (int32_t i = 0; i < 6; ++i)
    {
        const VhVector rgb(3, VhColorTypeRGB, kLinkCheckPrimaries[i][0], kLinkCheckPrimaries[i][1],
                           kLinkCheckPrimaries[i][2]);
        colors.primary[i] = VhConvertColor(type, rgb);
    }
    return colors;
}

// A grid of two steps from a start colour.
VhMatrix LinkCheckGrid(const VhVector& start, const VhVector& step1, int32_t count1,
                       const VhVector& step2, int32_t count2)
{
    VhMatrix grid;
    VhMakeLinkTestGrid(grid, start, step1, count1, step2, count2, VhVector(), 0);
    return grid;
}

// Puts one colour into each column. The first colour sets size and type for all, so the list must
// not be empty.
VhMatrix LinkCheckColumns(const std::vector<VhVector>& colors)
{
    VhMatrix out(colors.front().GetSize(), static_cast<int32_t>(colors.size()),
                 colors.front().GetType());
    for (size_t i = 0; i < colors.size(); ++i)
        out.SetColumn(static_cast<int32_t>(i), colors[i]);
    return out;
}

// Sets the parts side by side. Rows and type come from the first part, so there must be at least
// one and all need the same channel count.
VhMatrix LinkCheckJoin(const std::vector<VhMatrix>& parts)
{
    int32_t cols = 0;
    for (const VhMatrix& part : parts)
        cols += part.GetCols();
    VhMatrix out(parts.front().GetRows(), cols, parts.front().GetType());
    int32_t at = 0;
    for (const VhMatrix& part : parts)
        for (int32_t c = 0; c < part.GetCols(); ++c)
            out.SetColumn(at++, part.GetColumn(c));
    return out;
}

// The step that leads from b to a: added to b in full it gives a. The result is marked with a's
// type.
VhVector LinkCheckMinus(const VhVector& a, const VhVector& b)
{
    VhVector out = VhSubtractVectors(a, b);
    out.SetType(a.GetType());
    return out;
}
} // namespace

void VhDeviceLinkCheck::Setup(VhICCProfile* source, VhICCProfile* destination, int32_t intent,
                              int32_t linkType)
{
    if (!source || !destination)
        VH_THROW_MSG(VhArgErr, "The device-link check needs a source and a destination profile");
    // Both links' output goes through this one model, so measured colour differences come from the
    // device values alone.
    m_DestinationModel =
        VhObjectPtr<VhTrafo>(destination->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    // Only 0 and 6 are taken as given; any other type is chosen from the channel counts. Four
    // channels to three give 0, four to four give 1, three to four give 6, so a passed 1 turns
    // into 6 for a three-channel source.
    if (linkType != 0 && linkType != 6)
    {
        const int32_t sourceChannels = VhColorTypeChannels(source->GetHeader().colorSpace);
        const int32_t destinationChannels =
            VhColorTypeChannels(destination->GetHeader().colorSpace);
        if (destinationChannels <= 3)
            linkType = 0;
        else
            linkType = sourceChannels >= 4 ? 1 : 6;
    }
    m_Reference.SetLinkType(linkType);
    m_Reference.SetRenderingIntents(intent, 0, 0.0);
    m_Reference.SetSource(source, nullptr, false);
    m_Reference.SetDestination(destination, nullptr, false);
    m_Reference.SetMetric(VhColorDifference::Perceptual, 1.0);
    m_Reference.SetQuality(-1, 0, 0);
    m_Reference.Build(nullptr);
    // Copied after the build, so the trial shares all settings of the reference and differs only
    // by the exceptions set later.
    m_Trial = m_Reference;
}

void VhDeviceLinkCheck::SetupFromFiles(const VhFileSpec& source, const VhFileSpec& destination,
                                       int32_t intent, int32_t linkType)
{
    VhObjectPtr<VhICCProfile> sourceProfile(new VhICCProfile(), true);
    sourceProfile->ReadFile(source, VhICCReadAll);
    VhObjectPtr<VhICCProfile> destinationProfile(new VhICCProfile(), true);
    destinationProfile->ReadFile(destination, VhICCReadAll);
    // Setup runs only after both reads, so an exception while reading leaves an earlier setup in
    // place.
    Setup(sourceProfile.Get(), destinationProfile.Get(), intent, linkType);
}

void VhDeviceLinkCheck::ChooseExceptions(VhString& report, uint32_t& selected, uint32_t& rejected)
{
    if (!m_DestinationModel.Get())
        VH_THROW_MSG(VhPtrInvalid, "The device-link check has not been set up");
    const VhColorType s = m_Reference.GetSrcType();
    const VhColorType d = m_Reference.GetDstType(s);
    const int32_t nS = VhColorTypeChannels(s);
    const int32_t nD = VhColorTypeChannels(d);
    const LinkCheckColors colors = LinkCheckMakeColors(s);
    const VhVector& cyan = colors.primary[0];
    const VhVector& magenta = colors.primary[1];
    const VhVector& yellow = colors.primary[2];
    const VhVector& white = colors.white;

    const uint32_t candidates[] = {
        LinkFlags::PureBlack, LinkFlags::LinearizeGray, LinkFlags::BlackOverprint,
        LinkFlags::PureC,     LinkFlags::PureM,         LinkFlags::PureY,
        LinkFlags::MaxCMY,    LinkFlags::MaxRGB,        LinkFlags::FullCMY,
        LinkFlags::FullRGB,   LinkFlags::PureMY,        LinkFlags::PureCY,
        LinkFlags::PureCM,    LinkFlags::Duplex,        LinkFlags::Triplex};

    report = VhString();
    // Both sets start with this flag so that it takes part in each adjustment; it is taken out at
    // the end if no candidate passed.
    selected = LinkFlags::FilterExceptions;
    uint32_t possible = LinkFlags::FilterExceptions;
    // The exceptions last beyond the candidate that sets them. PureC, for example, is tested with
    // the group set at PureBlack, and MaxRGB with the one set at MaxCMY, so moving a case changes
    // what its neighbours are tested with.
    const auto reconfigure = [this](uint32_t group)
    {
        m_Trial.SetExceptions(0, group, 0.0, kLinkCheckBlackBypass, VhString());
        m_Trial.Build(nullptr);
    };
    // All bits of the flag must be set, so a flag made of several bits does not count when only
    // some of them are there.
    const auto isSelected = [&selected](uint32_t flag) { return (selected & flag) == flag; };
    const bool bothInks = nS >= 4 && nD >= 4;

    for (const uint32_t candidate : candidates)
    {
        // Made anew for each candidate, because disable overwrites entries. Its rows count from 1,
        // so disable({1, 5}) turns off Delta-DCS and Delta-H00; -1 makes the measurement and the
        // report pass over a row.
        VhVector tolerances(VhLinkDeviationRows, 0, kLinkCheckTolerances);
        const auto disable = [&tolerances](std::initializer_list<int32_t> rows)
        {
            for (const int32_t row : rows)
                tolerances[row - 1] = -1.0;
        };
        VhMatrix test;
        switch (candidate)
        {
        case LinkFlags::PureBlack:
            reconfigure(kLinkCheckBlackGroup);
            // Tested only when both sides have more than three channels or neither has. Otherwise
            // the test stays empty, which counts as not passed.
            if ((nS > 3) == (nD > 3)) test = LinkCheckColumns({colors.black});
            disable({1, 5});
            break;
        case LinkFlags::LinearizeGray:
            // Five steps from white to black, at 0, 25, 50, 75 and 100 percent of the way. Without
            // a passed PureBlack the test stays empty and the candidate fails.
            if (isSelected(LinkFlags::PureBlack))
                VhMakeLinkTestGrid(test, white, LinkCheckMinus(colors.black, white), 5, VhVector(),
                                   0, VhVector(), 0);
            disable({1, 4, 5});
            break;
        case LinkFlags::BlackOverprint:
            // Adds the three inks to full black in three steps each, which makes 27 colours.
            if (bothInks && m_Reference.GetLinkType() == 1)
                VhMakeLinkTestGrid(test, colors.black, cyan, 3, magenta, 3, yellow, 3);
            disable({1, 3, 5});
            break;
        case LinkFlags::PureC:
        case LinkFlags::PureM:
        case LinkFlags::PureY:
        {
            const int32_t ink = candidate == LinkFlags::PureC   ? 0
                                : candidate == LinkFlags::PureM ? 1
                                                                : 2;
            // White, the halfway colour and the full primary; the empty second step adds no
            // columns.
            test =
                LinkCheckGrid(white, LinkCheckMinus(colors.primary[ink], white), 3, VhVector(), 0);
            break;
        }
        case LinkFlags::MaxCMY:
            reconfigure(kLinkCheckMaxGroup);
            test = LinkCheckColumns({cyan, magenta, yellow});
            break;
        case LinkFlags::MaxRGB:
            test = LinkCheckColumns({colors.primary[3], colors.primary[4], colors.primary[5]});
            break;
        case LinkFlags::FullCMY:
            // If neither maximum candidate passed, both full tests stay empty and the costly
            // rebuild is left out.
            if (isSelected(LinkFlags::MaxCMY) || isSelected(LinkFlags::MaxRGB))
                reconfigure(kLinkCheckFullGroup);
            if (isSelected(LinkFlags::MaxCMY)) test = LinkCheckColumns({cyan, magenta, yellow});
            break;
        case LinkFlags::FullRGB:
            if (isSelected(LinkFlags::MaxRGB))
                test = LinkCheckColumns({colors.primary[3], colors.primary[4], colors.primary[5]});
            break;
        case LinkFlags::PureMY:
        case LinkFlags::PureCY:
        case LinkFlags::PureCM:
        {
            // One rebuild serves all three secondary candidates, so PureMY must stay the first of
            // them.
            if (candidate == LinkFlags::PureMY) reconfigure(kLinkCheckSecondaryGroup);
            const VhVector& first = candidate == LinkFlags::PureMY ? magenta : cyan;
            const VhVector& second = candidate == LinkFlags::PureCM ? magenta : yellow;
            // Nine colours from white to the overlap of both primaries. In RGB with white at 255,
            // 255, 255, the full steps towards magenta and yellow end at 255, 0, 0, which is red.
            test = LinkCheckGrid(white, LinkCheckMinus(first, white), 3,
                                 LinkCheckMinus(second, white), 3);
            break;
        }
        case LinkFlags::Duplex:
            // Triplex is tested with this group too, so the rebuild happens even if the Duplex
            // test itself stays empty.
            reconfigure(kLinkCheckDuplexGroup);
            if (bothInks && isSelected(LinkFlags::LinearizeGray))
                test = LinkCheckJoin({LinkCheckGrid(white, colors.black, 3, cyan, 3),
                                      LinkCheckGrid(white, colors.black, 3, magenta, 3),
                                      LinkCheckGrid(white, colors.black, 3, yellow, 3)});
            disable({1, 3, 5});
            break;
        case LinkFlags::Triplex:
            // Needs Duplex and the secondaries to have passed; the three grids then lay two inks
            // at a time over half black.
            if (isSelected(LinkFlags::Duplex) && isSelected(LinkFlags::PureSecondaries))
            {
                VhVector start = VhScaleVector(colors.black, 0.5);
                start.SetType(s);
                test = LinkCheckJoin({LinkCheckGrid(start, cyan, 3, magenta, 3),
                                      LinkCheckGrid(start, cyan, 3, yellow, 3),
                                      LinkCheckGrid(start, magenta, 3, yellow, 3)});
            }
            disable({1, 3, 5});
            break;
        default:
            break;
        }

        VhVector statistics;
        bool passed = false;
        // An empty test leaves the statistics empty: the candidate is not passed and the report
        // calls it skipped.
        if (test.GetCols() > 0)
        {
            const VhMatrix referenceDevice = m_Reference.ApplyMatrix(test);
            const VhMatrix trialDevice = m_Trial.ApplyMatrix(test);
            const VhMatrix referenceColors = m_DestinationModel->ApplyMatrix(referenceDevice);
            const VhMatrix trialColors = m_DestinationModel->ApplyMatrix(trialDevice);
            VhLinkDeviation(statistics, referenceDevice, referenceColors, trialDevice, trialColors,
                            tolerances);
            passed = statistics[5] <= tolerances[5];
        }
        // Collects the candidates regardless of their result, as far as the adjustment for these
        // colour types keeps them. A flag the adjustment drops is therefore not reported as
        // rejected.
        possible = VhAdjustColorExceptionFlags(possible, s, d, -1, possible | candidate);
        if (passed)
            selected = VhAdjustColorExceptionFlags(selected, s, d, -1, selected | candidate);
        report += ColorExceptionFlagName(candidate);
        report += ":\n";
        report += VhLinkDeviationReport(tolerances, statistics);
        report += "\n";
    }
    // Worked out before the next line clears the selection; otherwise FilterExceptions, held in
    // both sets, could turn up among the rejected flags.
    rejected = possible & ~selected;
    if (selected == LinkFlags::FilterExceptions) selected = 0;
}

VhMatrix& VhMakeLinkTestGrid(VhMatrix& out, const VhVector& start, const VhVector& step1,
                             int32_t count1, const VhVector& step2, int32_t count2,
                             const VhVector& step3, int32_t count3)
{
    // A count below 1 becomes 1, so an unused step with count 0 still leaves one pass of its loop.
    count1 = std::max(count1, 1);
    count2 = std::max(count2, 1);
    count3 = std::max(count3, 1);
    const int32_t n = start.GetSize();
    out = VhMatrix(n, count1 * count2 * count3, start.GetType());
    const auto addStep = [n](VhVector& color, const VhVector& step, int32_t index, int32_t count)
    {
        // Index 0 is the start colour itself. Returning here also avoids dividing by zero for a
        // count of 1; with a count of 3 the indices give 0, 0.5 and 1.
        if (index == 0) return;
        const double t = static_cast<double>(index) / (count - 1);
        // The step's size limits the loop too, so an empty step adds nothing. Sums are not
        // clamped; callers choose steps that stay in range.
        for (int32_t c = 0; c < n && c < step.GetSize(); ++c)
            color[c] += t * step[c];
    };
    for (int32_t i = 0; i < count1; ++i)
        for (int32_t j = 0; j < count2; ++j)
            for (int32_t k = 0; k < count3; ++k)
            {
                // Steps are added in place, so each column needs its own copy of the start colour.
                VhVector color = start.Unshared();
                addStep(color, step1, i, count1);
                addStep(color, step2, j, count2);
                addStep(color, step3, k, count3);
                // The third step runs fastest. With counts of 3 each, i=1, j=2, k=0 goes to column
                // (1*3+2)*3+0 = 15.
                out.SetColumn((i * count2 + j) * count3 + k, color);
            }
    return out;
}

// Each of the first five rows holds the worst value over all colours, not a mean, so one bad
// colour is enough to fail a candidate. If the device matrices differ in width, the extra columns
// are ignored.
VhVector& VhLinkDeviation(VhVector& out, const VhMatrix& referenceDevice,
                          const VhMatrix& referenceColors, const VhMatrix& trialDevice,
                          const VhMatrix& trialColors, const VhVector& tolerances)
{
    out = VhVector(VhLinkDeviationRows);
    out.Fill(0.0);
    VhColorDifference e76(VhColorDifference::E76);
    VhColorDifference e2000(VhColorDifference::E2000);
    // Turns device differences into percent of the type's range: with a scale of 255, a difference
    // of 51 gives 20.
    const double scale = VhColorTypeScale(referenceDevice.GetType());
    const int32_t cols = std::min(referenceDevice.GetCols(), trialDevice.GetCols());
    for (int32_t c = 0; c < cols; ++c)
    {
        const VhVector p = referenceDevice.GetColumn(c);
        const VhVector o = trialDevice.GetColumn(c);
        out[0] = std::max(out[0], 100.0 * p.MaxAbsDifference(o) / scale);
        VhVector pc = referenceColors.GetColumn(c);
        VhVector oc = trialColors.GetColumn(c);
        pc.SetType(referenceColors.GetType());
        oc.SetType(trialColors.GetType());
        out[1] = std::max(out[1], e76.Difference(pc, oc));
        out[2] = std::max(out[2], e2000.Difference(pc, oc));
        VhVector terms;
        e2000.DeltaComponents(terms, pc, oc);
        // The components can be negative, so their size is compared; otherwise a large drop would
        // count as no deviation.
        out[3] = std::max(out[3], std::fabs(terms[0]));
        out[4] = std::max(out[4], std::fabs(terms[2]));
    }
    // The last row tells how far the worst row uses up its tolerance. Values 10 and 8 against
    // tolerances 20 and 10 give shares 0.5 and 0.8, so 80 with a last tolerance of 100. Without a
    // full set of tolerances it stays 0.
    if (tolerances.GetSize() >= VhLinkDeviationRows && tolerances[5] > 0.0)
    {
        double share = 0.0;
        // Disabled rows are left out, which also keeps a tolerance of 0 from being divided by.
        for (int32_t row = 0; row < 5; ++row)
            if (tolerances[row] > 0.0) share = std::max(share, out[row] / tolerances[row]);
        out[5] = share * tolerances[5];
    }
    return out;
}

// Lists each active row as value and tolerance, such as "Delta-E = 8.0 (10.0)". The verdict uses
// the same comparison of the last row as ChooseExceptions, so text and selection agree.
VhString VhLinkDeviationReport(const VhVector& tolerances, const VhVector& statistics)
{
    if (statistics.GetSize() < VhLinkDeviationRows || tolerances.GetSize() < VhLinkDeviationRows)
        return VhString("=> not ok (skipped)\n");
    VhString text;
    for (int32_t row = 0; row < VhLinkDeviationRows; ++row)
        if (tolerances[row] > 0.0)
            text += VhString::Format("%s = %.1f (%.1f)\n", kLinkDeviationNames[row],
                                     statistics[row], tolerances[row]);
    text += tolerances[5] >= statistics[5] ? "=> ok\n" : "=> not ok\n";
    return text;
}

// The automatic flags join only if the request holds AutoOn, and the exclusions apply only if it
// holds AutoOff. An exclusion then beats even a flag requested by name.
uint32_t VhCombineExceptionFlags(uint32_t requested, uint32_t automatic, uint32_t excluded)
{
    uint32_t flags = (requested & LinkFlags::AutoOn) ? automatic | requested : requested;
    if (!(requested & LinkFlags::AutoOff)) return flags;
    // The single flags are set before the exclusions are cleared, so excluding PureC still leaves
    // PureM and PureY in force.
    if (flags & LinkFlags::PurePrimaries)
        flags |= LinkFlags::PureC | LinkFlags::PureM | LinkFlags::PureY;
    if (flags & LinkFlags::PureSecondaries)
        flags |= LinkFlags::PureMY | LinkFlags::PureCY | LinkFlags::PureCM;
    return flags & ~excluded;
}

// Any index other than 0 and 1 throws, so a caller gets no empty mask for a wrong index.
uint32_t VhLinkExceptionMask(int32_t index)
{
    if (index == 0) return 0x0FF8FBF1;
    if (index == 1) return 0x0FF81870;
    VH_THROW_MSG(VhArgErr, "A device link's exception mask is 0 or 1");
}
