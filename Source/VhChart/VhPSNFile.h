#pragma once

#include "VhMatrix.h"
#include "VhString.h"

class VhFileSpec;

// Reads a PSN patch list: the device values of a chart's patches (numPatches, PatchesColorspace
// and one "Patches..." record a patch) and the Lab values acquired for them (numAcquiredPatches).
// Words are separated by blanks, tabs and line ends. Ink values in 0..255 become percentages.
class PSNFormatMatrixReader
{
public:
    // Both blocks belong to the caller.
    PSNFormatMatrixReader(VhMatrix* device, VhMatrix* measured);
    virtual ~PSNFormatMatrixReader();
    PSNFormatMatrixReader(const PSNFormatMatrixReader&) = delete;
    PSNFormatMatrixReader& operator=(const PSNFormatMatrixReader&) = delete;

    virtual void ReadFile(const VhFileSpec& spec);
    // A failure leaves the blocks with what was read before it.
    virtual void ReadString(const VhString& text);
    virtual void Reset();

private:
    VhMatrix* m_Device;
    VhMatrix* m_Measured;
};
