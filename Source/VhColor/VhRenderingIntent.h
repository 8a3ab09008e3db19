#pragma once

#include "VhXYZTrafoBase.h"

#include <cstdint>

// Rendering intents by id: 0 to 3 are the ICC intents (perceptual, relative colorimetric,
// saturation, absolute colorimetric), 9 to 19 and 21 to 30 the engine's own; 20 stands for the
// intent in a profile's header. Every other id is "Unknown RI" and behaves as a perceptual one
// that only converts to XYZ.

// "Unknown RI" for ids that are not defined.
const char* VhRenderingIntentName(uint32_t id);
// The ICC intent (0..3) whose profile tables the intent uses.
int32_t VhRenderingIntentClass(uint32_t id);
// Ids 0 to 3 only.
bool VhIsBaseRenderingIntent(uint32_t id);
// False for the intents of the absolute colorimetric class.
bool VhIsRelativeRenderingIntent(uint32_t id);
// False for the colorimetric intents 1, 3, 12, 17, 18, 19 and 27.
bool VhIsCompressingRenderingIntent(uint32_t id);
// The transform that realises the intent in XYZ, with a reference for the caller; options bit 0
// is the neutral-black mode (ignored by the colorimetric intents). Null only when memory ran out.
VhXYZTrafoBase* VhCreateRenderingIntentTrafo(uint32_t id, int32_t options);
