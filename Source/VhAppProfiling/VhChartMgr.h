#pragma once

#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

// What a chart or measurement file declares: its task ("PURPOSE"), instrument ("INSTRUMENT")
// and the colour type of its device data (0 when it has none).
struct VhChartRecord
{
    VhString fileName;
    VhString task;
    VhString instrument;
    int32_t colorSpace = 0;
};

class VhColorChart;

// The chart and measurement files of one resource folder, so that a window offers only those
// that fit the chosen task, instrument and colour space.
class VhChartMgr : public VhObject
{
public:
    VhChartMgr();

    VH_CAST_CLASS(VhChartMgr, VhObject)

    // Lists every file the resource manager knows in the folder.
    virtual void Load(const VhString& folder);
    // Reads the file again: a new name is appended, a known one replaced; a file that cannot be
    // read as a chart loses its record, without an error.
    virtual void AddFile(const VhString& name);
    virtual bool Matches(const VhChartRecord& record, const VhString& task,
                         const VhString& instrumentFamily, int32_t colorSpace) const;

    int32_t GetCount() const { return m_Records.GetCount(); }
    // VhIndexError outside 0 .. count - 1.
    VhChartRecord GetRecord(int32_t index) const { return m_Records.GetAt(index); }
    const VhString& GetFolder() const { return m_Folder; }

protected:
    // Reads one file of the folder; every exception it raises leaves the file out of the list.
    virtual void ReadChart(VhColorChart& chart, const VhString& name) const;

private:
    int32_t FindRecord(const VhString& name) const;

    VhString m_Folder;
    VhRefArray<VhChartRecord> m_Records;
};

// Reads a file of a resource folder as a chart: a file by its kind, a stored text by content.
void VhReadResourceChart(VhColorChart& chart, const VhString& folder, const VhString& name);
