#pragma once

#include <cstdint>

class VhTrafo;
class VhTrafoList;

// Inverses of a forward device model (a list from device values to colours) whose searches run on
// a lookup-table sample of the model, not on the model. The caller takes over one reference of
// the list returned. A negative metric keeps the inverse's default.

// Colour -> device values by a search over the device channels: a list of the converter into the
// metric's colour type, the inverse and a converter into the device type.
VhTrafoList* VhBuildPlainInverse(VhTrafoList* list, int32_t metric);
// Colour -> CMY by a search, then CMY -> device values through the separation (and the
// multicolour generation): for devices of more than three channels. Without a separation, three
// channels or fewer give the plain inverse. The generation, a VhMultvEradeGeneration (else
// VhArgErr), is set up from the forward model first: it is changed for good.
VhTrafoList* VhBuildSeparationInverse(VhTrafoList* list, int32_t metric, VhTrafo* separation,
                                      VhTrafo* generation);
