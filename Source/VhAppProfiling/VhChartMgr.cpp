#include "VhChartMgr.h"

#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhResourceMgr.h"

namespace
{
constexpr int32_t GrowthStep = 10000;
}

void VhReadResourceChart(VhColorChart& chart, const VhString& folder, const VhString& name)
{
    const VhResourceMgr* resources = VhResourceMgr::GetInstance();
    const VhFileSpec spec = resources->FindFileResource(folder, name);
    if (!spec.GetPath().IsEmpty())
        VhReadChartFile(chart, spec);
    else
        chart.ReadText(resources->GetResourceContent(folder, name), 0);
}

VhChartMgr::VhChartMgr()
{
    m_Records.SetGrowthStep(GrowthStep);
}

void VhChartMgr::Load(const VhString& folder)
{
    m_Folder = folder;
    const VhRefArray<VhString> names = VhResourceMgr::GetInstance()->EnumResources(folder);
    for (int32_t i = 0; i < names.GetCount(); ++i)
        AddFile(names.GetAt(i));
}

void VhChartMgr::ReadChart(VhColorChart& chart, const VhString& name) const
{
    VhReadResourceChart(chart, m_Folder, name);
}

int32_t VhChartMgr::FindRecord(const VhString& name) const
{
    for (int32_t i = 0; i < m_Records.GetCount(); ++i)
        if (m_Records.GetAt(i).fileName == name) return i;
    return -1;
}

void VhChartMgr::AddFile(const VhString& name)
{
    const int32_t known = FindRecord(name);
    VhChartRecord record;
    record.fileName = name;
    try
    {
        VhColorChart chart;
        ReadChart(chart, name);
        const VhMatrix device = chart.GetData(VhColorClassDevice);
        record.colorSpace = device.GetCols() > 0 ? device.GetType() : 0;
        if (record.colorSpace != 0)
        {
            record.instrument = chart.GetKeyword("INSTRUMENT", VhString(""));
            record.task = chart.GetKeyword("PURPOSE", VhString(""));
        }
    }
    catch (...)
    {
        // Whatever stops the reading, the file is left out and the rest of the list stands.
        if (known >= 0) m_Records.RemoveAt(known);
        return;
    }
    if (known >= 0)
        m_Records[known] = record;
    else
        m_Records.Append(record);
}

bool VhChartMgr::Matches(const VhChartRecord& record, const VhString& task,
                         const VhString& instrumentFamily, int32_t colorSpace) const
{
    if (colorSpace != 0 && colorSpace != record.colorSpace) return false;
    if (!task.IsEmpty())
    {
        if (record.task.IsEmpty())
        {
            if (!(task == "0")) return false;
        }
        else if (!(record.task == task))
            return false;
    }
    if (!instrumentFamily.IsEmpty() && !record.instrument.IsEmpty())
        return record.instrument.Find(instrumentFamily, 0, true) >= 0;
    return true;
}
