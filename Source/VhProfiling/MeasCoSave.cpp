#include "MeasCoTools.h"

#include "VhChartFile.h"
#include "VhError.h"

void MeasCoSave::SetOption(const VhString& name, const VhString& value)
{
    if (name != "Name") VH_THROW(VhArgErr);
    if (!value.IsEmpty())
        m_File = VhFileSpec(value.Unquoted());
    else if (m_File.GetFileName().IsEmpty())
        m_Text = "No file specified";
}

void MeasCoSave::SetParameters(const VhCommMessage&)
{
    VH_THROW(VhArgErr);
}

bool MeasCoSave::IsReady()
{
    return !m_File.GetFileName().IsEmpty();
}

bool MeasCoSave::CanRunOnAny(const MeasCoData& list)
{
    return list.GetCount() == 1 || list.SelectedCount() == 1;
}

// Written by the file's kind, as every chart file: CGATS text, CxF3, CSC, a named-colour profile,
// swatches or a patch image.
VhColorChart MeasCoSave::Process(const VhColorChart& chart, VhDataBase*, VhProgress*)
{
    if (m_File.GetFileName().IsEmpty())
        throw VhError(VhArgErr, "No file specified", "MeasCoSave", __LINE__);
    VhColorChart result(chart);
    VhSaveChartFile(result, m_File);
    result.SetFileSpec(m_File);
    m_File.SetFileName(VhString());
    return result;
}
