#pragma once

#include "VhColors.h"
#include "VhICCTag.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

// The named-colour tag 'ncl2': names with PCS and device coordinates. Its contents travel as a
// device block, a PCS block (one column per colour) and one name per colour; the chart code turns
// those into a chart and gives the tag its text form.
class VhNamedColor2TypeTag : public VhICCTag
{
public:
    explicit VhNamedColor2TypeTag(uint32_t signature);

    VH_CAST_CLASS(VhNamedColor2TypeTag, VhICCTag)

    // The PCS needs three channels; VhArgErr otherwise, the old types stay.
    void SetColorSpaces(VhColorType deviceSpace, VhColorType pcsType);
    VhColorType GetDeviceColorSpace() const { return m_DeviceSpace; }
    VhColorType GetPCSColorType() const { return m_PCSType; }

    // Blocks without columns when the tag holds no colour. A name is prefix + root + suffix with
    // quotes and blanks trimmed and inner blanks as '_'; empty for an empty root name.
    void GetColors(VhMatrix& device, VhMatrix& pcs, VhRefArray<VhString>& names);
    // pcs in the tag's PCS type with one column per colour; device may have no rows. Names of 32
    // bytes or more are cut to 31.
    void SetColors(const VhMatrix& device, const VhMatrix& pcs, const VhRefArray<VhString>& names);

    void SwapBytes() override;
    // Through the installed text codec; without one nothing is printed or read.
    void Print(VhXStream& out) override;
    void SetFromText(const VhString& text) override;

private:
    VhColorType m_DeviceSpace = 0;
    VhColorType m_PCSType = VhColorTypeLab;
};

// The text form of named colours is chart text, which the chart code reads and writes; it
// installs these at start.
using VhNamedColorTextWriter = VhString (*)(const VhMatrix& device, const VhMatrix& pcs,
                                            const VhRefArray<VhString>& names);
using VhNamedColorTextReader = void (*)(const VhString& text, VhColorType deviceSpace,
                                        VhColorType pcsType, VhMatrix& device, VhMatrix& pcs,
                                        VhRefArray<VhString>& names);
void VhSetNamedColorTextCodec(VhNamedColorTextWriter writer, VhNamedColorTextReader reader);
