#pragma once

#include "VhColorType.h"

#include <cstdint>

class VhString;
class VhVector;

constexpr VhColorType VhColorTypeLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType VhColorTypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');
constexpr VhColorType VhColorTypeCMYK = VhMakeColorType('C', 'M', 'Y', 'K');

// The classes are colour types too; each is its own class.
constexpr VhColorType VhColorClassCIE = VhMakeColorType('C', 'I', 'E', ' ');
constexpr VhColorType VhColorClassDevice = VhMakeColorType('D', 'C', 'S', ' ');
constexpr VhColorType VhColorClassOther = VhMakeColorType('O', 'T', 'H', 'R');
constexpr VhColorType VhColorClassNorm = VhMakeColorType('n', 'm', '\0', '\0');

constexpr VhColorType VhColorTypeXYZN = VhMakeColorType('X', 'Y', 'Z', 'N');
constexpr VhColorType VhColorTypeLabX = VhMakeColorType('L', 'a', 'b', 'X');
constexpr VhColorType VhColorTypeLuv = VhMakeColorType('L', 'u', 'v', ' ');
constexpr VhColorType VhColorTypeLCh = VhMakeColorType('L', 'C', 'h', ' ');
constexpr VhColorType VhColorTypeLChu = VhMakeColorType('L', 'C', 'h', 'u');
constexpr VhColorType VhColorTypeLcs = VhMakeColorType('L', 'c', 's', ' ');
constexpr VhColorType VhColorTypeLcsh = VhMakeColorType('L', 'c', 's', 'h');
constexpr VhColorType VhColorTypeJab = VhMakeColorType('J', 'a', 'b', ' ');
constexpr VhColorType VhColorTypeJCh = VhMakeColorType('J', 'C', 'h', ' ');
constexpr VhColorType VhColorTypeYxy = VhMakeColorType('Y', 'x', 'y', ' ');
constexpr VhColorType VhColorTypeYuv = VhMakeColorType('Y', 'u', 'v', ' ');
constexpr VhColorType VhColorTypeRefl = VhMakeColorType('r', 'e', 'f', 'l');
constexpr VhColorType VhColorTypeTran = VhMakeColorType('t', 'r', 'a', 'n');
constexpr VhColorType VhColorTypeEmis = VhMakeColorType('e', 'm', 'i', 's');
constexpr VhColorType VhColorTypeDens = VhMakeColorType('d', 'e', 'n', 's');
constexpr VhColorType VhColorTypeKelv = VhMakeColorType('k', 'e', 'l', 'v');
constexpr VhColorType VhColorTypeRGB = VhMakeColorType('R', 'G', 'B', ' ');
constexpr VhColorType VhColorTypeGray = VhMakeColorType('G', 'R', 'A', 'Y');
constexpr VhColorType VhColorTypeHSV = VhMakeColorType('H', 'S', 'V', ' ');
constexpr VhColorType VhColorTypeHLS = VhMakeColorType('H', 'L', 'S', ' ');
constexpr VhColorType VhColorTypeCMY = VhMakeColorType('C', 'M', 'Y', ' ');
constexpr VhColorType VhColorTypeDENS = VhMakeColorType('D', 'E', 'N', 'S');

// "1CLR" .. "9CLR", "ACLR" .. "FCLR" for 1 to 15 channels.
constexpr VhColorType VhColorTypeNCLR(int32_t n)
{
    return VhMakeColorType(static_cast<char>(n < 10 ? '0' + n : 'A' + n - 10), 'C', 'L', 'R');
}

// The largest channel count of the generated "mc" and "nm" families.
constexpr int32_t VhMaxColorChannels = 1295;

// Signature makers; a count above 1295 (or below 0) is VhDimMismatch.
VhColorType VhDeviceColorType(int32_t channels);
VhColorType VhMultichannelColorType(int32_t channels);
VhColorType VhNColorType(int32_t channels);
VhColorType VhNormColorType(int32_t channels);
VhColorType VhNormColorTypeOf(VhColorType type);

// Queries accept any value; an unknown one has class 0, 0 channels and bounds 0..100.
VhColorType VhColorTypeClass(VhColorType type);
int32_t VhColorTypeChannels(VhColorType type);
VhString VhColorTypeName(VhColorType type);
// Whole-text match of a display name first, then a display name standing as a word in the text.
VhColorType VhColorTypeFromName(const VhString& text);
// Style 0: generic names ("Lab_a"); 1: fixed names ("Red", "MCH_0"); 2: short fixed names ("R",
// "MCH_1"). A channel outside the type gives the empty string.
VhString VhColorChannelName(VhColorType type, int32_t channel, int32_t style);
double VhColorChannelMin(VhColorType type, int32_t channel);
double VhColorChannelMax(VhColorType type, int32_t channel);
// Both of the above from one look-up of the type.
void VhColorChannelBounds(VhColorType type, int32_t channel, double& low, double& high);
double VhColorChannelMaxICC8(VhColorType type, int32_t channel);
double VhColorChannelMaxICC16(VhColorType type, int32_t channel);
double VhColorTypeScale(VhColorType type);

// Channel bounds in an encoding: 0 nominal, 1 8-bit ICC, 2 16-bit ICC (others are VhArgErr).
constexpr int32_t VhColorEncodingNominal = 0;
constexpr int32_t VhColorEncodingICC8 = 1;
constexpr int32_t VhColorEncodingICC16 = 2;
VhVector VhColorRangeMin(VhColorType type, int32_t encoding);
VhVector VhColorRangeMax(VhColorType type, int32_t encoding);
VhVector VhColorMinVector(VhColorType type);
VhVector VhColorMaxVector(VhColorType type);

VhColorType VhPolarColorType(VhColorType type, VhColorType fallback);
VhColorType VhCartesianColorType(VhColorType type, VhColorType fallback);

bool VhIsCIEColorType(VhColorType type);
bool VhIsDeviceColorType(VhColorType type);
bool VhIsNColorType(VhColorType type);
bool VhIsInkColorType(VhColorType type);
bool VhIsNormColorType(VhColorType type);
bool VhIsSpectralColorType(VhColorType type);
bool VhIsDensityOrSpectralColorType(VhColorType type);
bool VhIsWhiteRelativeColorType(VhColorType type);
bool VhIsColorTypeClass(VhColorType type);
bool VhIsKnownColorType(VhColorType type);
bool VhSameColorTypeClass(VhColorType a, VhColorType b);
bool VhColorTypesMatch(VhColorType a, VhColorType b);
bool VhColorTypeMatchesClass(VhColorType a, VhColorType b);
bool VhColorTypesCompatible(VhColorType a, VhColorType b);

// The range queries answer vectors. VhVector.h includes this header at its top, so the vector type
// comes last here and every includer of either header sees both.
#include "VhVector.h"
