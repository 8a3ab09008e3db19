#include "MeasCoTools.h"

#include "VhError.h"
#include "VhIT8Writer.h"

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

// Charts are written as IT8/CGATS text whatever the file's kind, until the chart files can write
// every kind they read.
VhColorChart MeasCoSave::Process(const VhColorChart& chart, VhDataBase*, VhProgress*)
{
    if (m_File.GetFileName().IsEmpty())
        throw VhError(VhArgErr, "No file specified", "MeasCoSave", __LINE__);
    VhColorChart result(chart);
    VhWriteChartFile(m_File, result.WriteToString());
    result.SetFileSpec(m_File);
    m_File.SetFileName(VhString());
    return result;
}
