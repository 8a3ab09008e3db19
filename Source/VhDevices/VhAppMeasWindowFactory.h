#pragma once

class VhAppMeasReflectiveBase;
class VhString;

// A new measuring-window model of the instrument class registered under the device name, with
// that name set; the caller owns its one reference. An empty name stands for the device
// manager's selection. Names are compared byte for byte; one no instrument class answers to
// raises VhUndefProc and makes nothing.
VhAppMeasReflectiveBase* CreateMeasWindow(const VhString& deviceName);
