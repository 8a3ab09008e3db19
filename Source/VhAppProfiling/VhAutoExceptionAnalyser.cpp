/*
 * Connects the device-link check to the automatic exception analysis, with a fresh check for each
 * pair of profiles; the report text is dropped.
 */
#include "VhAutoExceptionAnalyser.h"

#include "VhDeviceLinkCheck.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <utility>

VhAutoExceptionBits VhAnalyseAutoExceptions(const VhFileSpec& source, const VhFileSpec& destination,
                                            int32_t intent, int32_t linkType)
{
    VhDeviceLinkCheck check;
    check.SetupFromFiles(source, destination, intent, linkType);
    VhString report;
    VhAutoExceptionBits bits;
    check.ChooseExceptions(report, bits.proposed, bits.removed);
    return bits;
}

void VhInstallAutoExceptionAnalysis()
{
    // Setting returns the analysis installed before, which is put back if there was one.
    VhAutoExceptionAnalysis previous = VhSetAutoExceptionAnalysis(&VhAnalyseAutoExceptions);
    if (previous) VhSetAutoExceptionAnalysis(std::move(previous));
}
