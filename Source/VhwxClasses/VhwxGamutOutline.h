#pragma once

#include "VhString.h"

class VhwxGraphPane;

// Draws one profile's gamut outline in the a*b* plane from the gamut view's record: the name,
// the line colour "r g b", the outline points as pairs of a* and b*, "end", then optionally
// "White" with the white point's a* and b*, all separated by tabs. Appends graph commands to the
// pane's script; nothing without a pane. (VhDrawGamutOutline is taken: it names the pane's id
// in the command list.)
void VhwxDrawGamutOutline(VhwxGraphPane* pane, const VhString& record);
