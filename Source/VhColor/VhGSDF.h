#pragma once

// The grayscale standard display function of DICOM: luminance in cd/m2 of the just-noticeable
// difference index j, read from a table of j = 1 to 1024 with linear interpolation (so j <= 1
// gives L(1) and j >= 1024 gives L(1024)), and its inverse on the same table.
double VhGSDFLuminance(double index);
double VhGSDFIndex(double luminance);
