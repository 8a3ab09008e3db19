#include "VhICCProfileAbst.h"

#include "VhColors.h"

VhICCProfileAbst::VhICCProfileAbst()
{
    m_Header.deviceClass = VhICCClassAbstract;
    m_Header.colorSpace = VhColorTypeXYZ;
    m_Header.pcs = VhColorTypeXYZ;
}
