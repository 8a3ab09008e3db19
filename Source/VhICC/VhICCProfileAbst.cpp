/*
 * Sets up an XYZ-to-XYZ abstract profile and turns a 3 x 3 matrix into its lookup tag.
 */
#include "VhICCProfileAbst.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhICCTagLut.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhString.h"

VhICCProfileAbst::VhICCProfileAbst()
{
    m_Header.deviceClass = VhICCClassAbstract;
    m_Header.colorSpace = VhColorTypeXYZ;
    m_Header.pcs = VhColorTypeXYZ;
}

void VhICCProfileAbst::SetMatrix(const VhMatrix& matrix)
{
    // The shape is checked before anything changes, so a refused matrix leaves header and tags as
    // they were.
    if (matrix.GetRows() != 3 || matrix.GetCols() != 3)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("An abstract profile's matrix is 3 x 3, not "
                                                     "%d x %d",
                                                     matrix.GetRows(), matrix.GetCols())
                                        .CStr());
    m_Header.colorSpace = VhColorTypeXYZ;
    m_Header.pcs = VhColorTypeXYZ;
    VhObjectPtr<VhICCLutTag> tag(new VhICCLutTag(VhICCSigA2B0), true);
    tag->Allocate16(3, 3, 2, 2, 2);
    // The reset needs the allocated table and comes before SetMatrix, so that the caller's matrix
    // is the last one written.
    tag->ResetToDefault(VhColorTypeXYZ, VhColorTypeXYZ);
    tag->SetMatrix(matrix);
    AddTag(tag.Get(), false);
}
