#pragma once

#include "VhColors.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// Black kinds of VhDefaultColor.
constexpr int32_t VhBlackAllInks = 0;
constexpr int32_t VhBlackFourColor = 1;
constexpr int32_t VhBlackInkOnly = 2;
constexpr int32_t VhBlackThreeColor = 3;

// Flags of VhFormatColor.
constexpr int32_t VhFormatColorWithName = 1;
constexpr int32_t VhFormatColorFixedWidth = 2;

// The black of a type; the kind matters only for inks (CMYK, n-colour and other channel types).
VhVector VhDefaultColor(VhColorType type, int32_t kind);
VhVector VhWhiteColor(VhColorType type);
// The colour that shows one channel; a channel outside the type gives an empty untyped vector.
VhVector VhChannelColor(VhColorType type, int32_t channel);
// In place: hues into [0, 360), chroma scaled into the a/b ranges keeping the hue, then every
// channel into its range; values within tolerance of a bound snap onto it (a negative tolerance
// lets them overshoot). A colour without a type class is VhWrongDataType.
void VhLimitColor(VhVector& color, double tolerance);
// Channel values separated by blanks in the C locale, with the printf format when one is given,
// else one chosen from the channel range.
VhString VhFormatColor(const VhVector& color, const char* format, int32_t flags);
// A light source name ("D50", "D50UV", "A", "F2", "Equal") or numbers, optionally with a colour
// type's display name in the text. Without strict, unreadable text gives an empty vector.
VhVector VhParseColor(VhColorType type, const VhString& text, bool strict);
// A rough English name of the colour's hue and lightness; the empty string when it cannot be
// converted.
VhString VhColorNameOf(const VhVector& color);
// name, or name-2, name-3 ... whichever the list does not hold yet; the result is added to it.
VhString VhMakeUniqueName(VhRefArray<VhString>& list, const VhString& name);
// The values before first and after last extended linearly, clamped to 0 .. the curve's maximum.
VhVector VhExtrapolateCurveEnds(const VhVector& curve, int32_t first, int32_t last);
