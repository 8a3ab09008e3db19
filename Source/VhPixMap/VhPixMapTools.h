#pragma once

#include "VhColorTrafo.h"
#include "VhPixMap.h"

#include <cstdint>

class VhProgress;
class VhTrafo;

// Converts a whole image into destination through the transform: CopyFrom without one, the
// buffer path when the transform has one, else pixel by pixel into an 8-bit destination.
void VhConvertPixMap(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo,
                     VhProgress* progress);
// The buffer path: the destination gets the source's size and resolution, the transform's output
// colour type and the source's depth; its profile, metadata and properties stay. A transform
// without buffer operations is VhArgErr; one whose channels do not fit the images VhFormatErr.
// Bands of rows go through the transform in one call each; progress is reported per row.
void VhConvertPixMapRows(VhPixMap& destination, VhPixMap& source, VhTrafo* trafo,
                         VhProgress* progress);
// A colour converter from the image's type to the destination type whose last channels take the
// display colours of the image's Photoshop resources (n-colour images only). The caller owns the
// one reference.
VhDefaultColorTrafo* VhMakeDisplayTrafo(const VhPixMap& pixmap, VhColorType destinationType);
