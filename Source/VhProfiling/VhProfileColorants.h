#pragma once

class VhDataBase;
class VhICCProfile;

// The channel descriptions of a chart from the profile's colorant table of that side ('clot' for
// the output side, 'clrt' otherwise); nothing without the table.
void VhWriteColorantsToChart(VhDataBase* keywords, VhICCProfile& profile, bool output);
