#pragma once

#include "VhColorType.h"
#include "VhFileSpec.h"

#include <cstddef>
#include <cstdint>

class VhColorChart;
class VhICCProfile;

// Reads a chart from any measurement file the chart reads itself, from ICC profiles and from
// Photoshop swatch files. A named-colour profile gives its named colours (and its last 'psid'
// entry as REFERENCE_PROFILE), any other profile the characterization data it carries (device
// and measured blocks, their keywords). As for every chart file the keywords are replaced and the
// blocks read overwrite those of their type; the others stay. A broken profile is the profile
// reader's VhError.
void VhReadChartFile(VhColorChart& chart, const VhFileSpec& spec);
// Adds the named colours of a profile's 'ncl2' tag to the chart; nothing without the tag.
void VhAddProfileNamedColors(VhColorChart& chart, VhICCProfile& profile);
// Writes a chart by the file's kind: a named-colour profile, a swatch file (the block GetData (0)
// chooses), a patch image (one pixel per patch; VhPtrInvalid when no image class is registered
// for the kind, before anything is written), every other kind through VhColorChart::WriteFile.
// A failed write leaves no file and an older one unchanged.
void VhSaveChartFile(const VhColorChart& chart, const VhFileSpec& spec);

// Photoshop colour swatches: one or two sections (version 1, then version 2 with a name after each
// colour). Lab colours go into a 'Lab ' block, the others into a device block of the first such
// colour's type, each patch named in a version-2 section; a version-2 section replaces what the
// first section gave. Counts and name lengths beyond the bytes left, and a section cut short, are
// VhFormatErr; the chart changes only when the whole data was read.
void VhReadSwatchData(VhColorChart& chart, const uint8_t* data, size_t size);
void VhReadSwatchFile(VhColorChart& chart, const VhFileSpec& spec);
// Both sections of the blocks (type -1: all in order; else GetData (type)): CIE blocks as Lab,
// names from the sample names or "COLOR_%d". More than 65,535 colours are VhFormatErr before a
// byte is written.
void VhWriteSwatchFile(const VhColorChart& chart, const VhFileSpec& spec, VhColorType type);
// The chart as a named-colour profile: 'desc' the file name, 'cprt' the engine's notice and,
// when the chart names a REFERENCE_PROFILE, a 'psid' with that name.
void VhWriteNamedColorProfile(const VhColorChart& chart, const VhFileSpec& spec);
