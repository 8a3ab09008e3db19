/*
 * Maps rendering intent ids to names, ICC classes and XYZ transforms. Name and class come from one
 * table indexed by id, while the compressing test and the factory use switches of their own. A new
 * intent therefore needs its table entry in the right position as well as a look at both switches.
 * Undefined ids get fallbacks instead of errors.
 */
#include "VhRenderingIntent.h"

#include "VhCompressionTrafo.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"

#include <new>

namespace
{
struct IntentInfo
{
    const char* name;
    int32_t iccClass;
};

constexpr const char* UnknownName = "Unknown RI";

// Ids 0 to 30; the gaps are undefined ids.
constexpr IntentInfo Intents[] = {
    {"Perceptual", 0},
    {"RelativeColorimetric", 1},
    {"Saturation", 2},
    {"AbsoluteColorimetric", 3},
    {UnknownName, 0},
    {UnknownName, 0},
    {UnknownName, 0},
    {UnknownName, 0},
    {UnknownName, 0},
    {"BlackCompensationPerceptual", 0},
    {"BlackCompensation", 0},
    {"AbsolutePerceptual", 3},
    {"AbsLightenerCompensation", 3},
    {"GamutCompression", 0},
    {"PerceptualCompression", 0},
    {"RelativeCompression", 0},
    {"AbsoluteCompression", 0},
    {"VhRelative", 1},
    {"VhAbsolute", 3},
    {"RelativeLightness", 1},
    {UnknownName, 0},
    {"CustomRendering1", 0},
    {"CustomRendering2", 0},
    {"CustomRendering3", 0},
    {"CustomRendering4", 0},
    {"CustomRendering5", 0},
    {"MinimumBlackCompression", 3},
    {"MinimumWhiteCompression", 1},
    {"MinimumCompression", 0},
    {"XYZ Scaling", 0},
    {"VhTestCompression", 0},
};

// Follows the table, now 31 entries, so the bounds checks below adapt when it grows.
constexpr uint32_t IntentCount = sizeof(Intents) / sizeof(Intents[0]);

// Several ids share a transform and differ only in name or class. Ids 3 and 18 have no case and
// take the default, as undefined ids do.
VhXYZTrafoBase* Create(uint32_t id, int32_t options)
{
    switch (id)
    {
    case 0:
    case 13:
    case 14:
        return new VhPercCompressionTrafo(options);
    case 1:
    case 11:
    case 17:
        // Source and destination white are the same D50 here, and the options are not passed on.
        return new VhWhiteXYZTrafo(VhD50XYZ(), VhD50XYZ(), 0);
    case 2:
    case 16:
        return new VhAbsCompressionTrafo(options);
    case 9:
    case 10:
        return new VhBlackCompensationTrafo(options);
    case 12:
        return new VhBrightenerCorrectionTrafo();
    case 15:
        return new VhRelCompressionTrafo(options);
    case 19:
        return new VhWhiteYTrafo();
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        return new VhCustomRenderingXYZTrafo(int32_t(id), options);
    case 26:
        // Id 26 sets only the first flag, 27 only the second and 28 both.
        return new VhMinCompressionTrafo(options, true, false);
    case 27:
        return new VhMinCompressionTrafo(options, false, true);
    case 28:
        return new VhMinCompressionTrafo(options, true, true);
    case 29:
        return new VhXYZTrafoBase(options);
    case 30:
        return new VhTestCompressionTrafo(options);
    default:
        return new VhDummyXYZTrafo(0);
    }
}
} // namespace

const char* VhRenderingIntentName(uint32_t id)
{
    // The id is unsigned, so a negative number converted to it becomes huge and fails this test as
    // well.
    return id < IntentCount ? Intents[id].name : UnknownName;
}

int32_t VhRenderingIntentClass(uint32_t id)
{
    // Class 0 for undefined ids makes them count as relative below.
    return id < IntentCount ? Intents[id].iccClass : 0;
}

bool VhIsBaseRenderingIntent(uint32_t id)
{
    return id <= 3;
}

bool VhIsRelativeRenderingIntent(uint32_t id)
{
    return VhRenderingIntentClass(id) != 3;
}

// Does not follow the ICC class: id 11 has class 3 like id 3, yet counts as compressing. An id not
// listed here, defined or not, is compressing.
bool VhIsCompressingRenderingIntent(uint32_t id)
{
    switch (id)
    {
    case 1:
    case 3:
    case 12:
    case 17:
    case 18:
    case 19:
    case 27:
        return false;
    default:
        return true;
    }
}

VhXYZTrafoBase* VhCreateRenderingIntentTrafo(uint32_t id, int32_t options)
{
    try
    {
        // Only memory exhaustion turns into null; other exceptions from a constructor reach the
        // caller.
        return Create(id, options);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
