#pragma once

class VhColorLinearization;
class VhTrafo;

// Curves of the transform's own-channel responses: each channel moves alone over its nominal
// range (256 steps) while the others stay at their minimum. The curves are reset first; a null
// transform or one without inputs leaves them so. A transform that changes the colour type is
// VhArgErr; an unknown type becomes the normalised type of the channel count.
void VhSampleChannelCurves(VhColorLinearization& out, VhTrafo* trafo);
