#pragma once

#include "VhColorChart.h"
#include "VhDataBase.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhCommMessage;
class VhMatrix;
class VhProgress;
class VhSubProgress;

// One measurement set of a correction list.
struct MeasCoDataEntry
{
    // Figures a tool wrote about the set; they follow the set from a tool's input to its output.
    VhDataBase stats;
    VhColorChart chart;
    bool selected = false;
    int32_t id = 0;
};

// The measurement sets the correction tools work on. Copies share the sets until one of them
// writes. The considered sets are all sets when none is selected, else the selected ones.
class MeasCoData : public VhObject
{
public:
    MeasCoData();
    MeasCoData(const MeasCoData& other);
    MeasCoData& operator=(const MeasCoData& other);
    ~MeasCoData() override;

    // index < 0 flags every set; with a true flag the set becomes current.
    virtual void Select(int32_t index, bool flag);
    virtual bool IsSelected(int32_t index) const;
    virtual bool NoneSelected() const;
    // The first selected index after start; start itself when there is none.
    virtual int32_t NextSelected(int32_t start) const;
    virtual int32_t SelectedCount() const;
    virtual int32_t GetCount() const;
    // Appends a copy of the chart; current moves on by one, not to the new set.
    virtual void Add(const VhColorChart& chart, bool selected);
    // index < 0 removes the current set; an index at or past the end removes nothing.
    virtual void Remove(int32_t index);
    // Keeps the next id.
    virtual void Clear();
    // An index past the end gives an empty chart; index < 0 means the current set.
    virtual const VhColorChart& GetChart(int32_t index) const;
    virtual const VhColorChart& GetChartAt(int32_t index) const;
    virtual VhColorChart& GetChartForWrite(int32_t index);
    virtual void SetCurrentIndex(int32_t index);
    virtual int32_t GetCurrentIndex() const;
    virtual void SetName(const VhString& name);
    virtual VhString GetName() const;
    // -1 without a current set or past the end.
    virtual int32_t GetId(int32_t index) const;
    virtual VhMatrix GetDeviceData(int32_t index) const;
    virtual VhMatrix GetCIEData(int32_t index) const;
    virtual void SetDeviceData(int32_t index, const VhMatrix& data);
    virtual void SetCIEData(int32_t index, const VhMatrix& data);

    MeasCoDataEntry& GetEntry(int32_t index);
    const MeasCoDataEntry& GetEntry(int32_t index) const;

    // With all every set is looked at, else the considered sets.
    bool AllHaveDeviceData(bool all) const;
    bool AllHaveCIEData(bool all) const;
    bool DeviceDataMatch(bool all, double tolerance) const;
    bool SameDeviceType(bool all) const;
    // Set 0 takes part too, so sets of different sizes are never averaged.
    bool SameCIEPatchCount(bool all) const;

    bool IsConsidered(int32_t index) const;

private:
    int32_t ResolveIndex(int32_t index) const;
    // The indices a check looks at.
    VhRefArray<int32_t> LookedAt(bool all) const;

    VhRefArray<MeasCoDataEntry> m_Sets;
    int32_t m_Current = -1;
    VhString m_Name;
    int32_t m_NextId = 0;
};

// Base of the correction tools: each takes a list and returns a new one.
class MeasCoTool : public VhObject
{
public:
    MeasCoTool() = default;
    ~MeasCoTool() override;

    // Unknown names are VhArgErr.
    virtual void SetOption(const VhString& name, const VhString& value) = 0;
    virtual void SetParameters(const VhCommMessage& message) = 0;
    virtual VhString GetOption(const VhString& name);
    virtual bool IsReady() = 0;
    virtual VhString GetText() = 0;
    virtual VhString GetDisplayName() = 0;
    virtual bool CanRunOnAny(const MeasCoData& list);
    virtual bool CanRunOnAll(const MeasCoData& list);
    virtual bool CheckData(const VhColorChart& chart);
    // Processes every considered set that passes CheckData and carries the others over.
    virtual MeasCoData Run(const MeasCoData& list, VhProgress* progress);
    virtual VhColorChart Process(const VhColorChart& chart, VhDataBase* stats,
                                 VhProgress* progress);

protected:
    // Exactly one set, or exactly one selected set, and it passes CheckData.
    bool CanRunOnOne(const MeasCoData& list);
    static bool HasDeviceAndCIEData(const VhColorChart& chart);
    // The last half second of a run glides to the end, when a caller is listening at all.
    static void FinishProgress(VhSubProgress& progress, const VhProgress* caller);

    VhString m_Text;
};

// Mean and largest colour difference (metric 0) of the patches of two measurement blocks.
void MeasCoDifferences(const VhMatrix& before, const VhMatrix& after, double& mean, double& largest);
