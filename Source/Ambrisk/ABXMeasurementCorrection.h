#pragma once

#include "MeasCoData.h"
#include "VhDataBase.h"
#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

class MeasCoTool;

// The object behind a correction handle of the engine interface: measurement sets, the options
// given so far, and the keyword commands that load, save and correct the sets.
class ABXMeasurementCorrection : public VhObject
{
public:
    using ProgressCallBack = int (*)(int32_t value, int32_t maximum, void* userData);

    ABXMeasurementCorrection();
    ~ABXMeasurementCorrection() override;

    // Stores an option or runs a command on the sets (keywords are case-sensitive). A failing tool
    // leaves the sets as they were; the stored option stays.
    virtual void CorrectionCommand(const VhString& keyword, const VhString& value,
                                   ProgressCallBack progress, void* userData);

    MeasCoData& GetData() { return m_Data; }
    const VhDataBase& GetOptions() const { return m_Options; }

private:
    VhString Option(const char* name, const char* defaultValue) const;
    // The tool of a command keyword with its options set; null for the keywords without one.
    MeasCoTool* MakeTool(const VhString& keyword);
    void ConvertColorSpace();

    MeasCoData m_Data;
    VhDataBase m_Options;
};
