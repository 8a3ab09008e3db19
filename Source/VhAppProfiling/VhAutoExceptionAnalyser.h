#pragma once

#include "VhAppDeviceLinkWindow2.h"

#include <cstdint>

class VhFileSpec;

// The automatic exception analysis of the device-link window, served by the device-link check:
// what it chooses for the pair is proposed, what could have been chosen but failed is removed.
// A missing profile is VhArgErr.
VhAutoExceptionBits VhAnalyseAutoExceptions(const VhFileSpec& source, const VhFileSpec& destination,
                                            int32_t intent, int32_t linkType);

// Gives the device-link windows of this process the device-link check, unless another analysis
// is installed.
void VhInstallAutoExceptionAnalysis();
