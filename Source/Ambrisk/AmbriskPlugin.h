#pragma once

#include "AmbriskEngineApi.h"
#include "VhString.h"

class VhLibrary;

// The colour engine's function table: the built-in functions, or the exports of a colour-engine
// plug-in library, name by name. Calls through the table never let an exception out, so a
// plug-in's failure cannot unwind through code that did not expect it.
class AmbriskPlugin
{
public:
    virtual ~AmbriskPlugin() = default;

    // Binds every entry to the library's export of its name; VhLibraryNLoadErr (table unchanged)
    // when the file cannot be loaded.
    virtual void LoadEnginePlugin(const VhString& path) = 0;
    // With a null name whether a library is bound; with a name whether the bound library
    // exports it (0 while the built-in functions are bound).
    virtual int32_t HasEngineFunction(const char* name) = 0;
    // Unloads a bound library and deletes this table; nothing without a library.
    virtual void ReleaseEnginePlugin() = 0;
    virtual void BindBuiltInEngine() = 0;

#define VH_CALL_INT(name, params, args, empty) virtual int32_t name params = 0;
#define VH_CALL_VALUE(name, params, args) virtual int32_t name params = 0;
#define VH_CALL_PTR(type, name, params, args) virtual type name params = 0;
#define VH_CALL_VOID(name, params, args) virtual void name params = 0;
    VH_ENGINE_API_LIST(VH_CALL_INT, VH_CALL_VALUE, VH_CALL_PTR, VH_CALL_VOID)
#undef VH_CALL_INT
#undef VH_CALL_VALUE
#undef VH_CALL_PTR
#undef VH_CALL_VOID
};

class AmbriskPluginImpl : public AmbriskPlugin
{
public:
    // One entry per function in table order; null means not available.
    struct EngineApiTable
    {
#define VH_ENTRY_INT(name, params, args, empty) int32_t(*name) params = nullptr;
#define VH_ENTRY_VALUE(name, params, args) int32_t(*name) params = nullptr;
#define VH_ENTRY_PTR(type, name, params, args) type(*name) params = nullptr;
#define VH_ENTRY_VOID(name, params, args) void(*name) params = nullptr;
        VH_ENGINE_API_LIST(VH_ENTRY_INT, VH_ENTRY_VALUE, VH_ENTRY_PTR, VH_ENTRY_VOID)
#undef VH_ENTRY_INT
#undef VH_ENTRY_VALUE
#undef VH_ENTRY_PTR
#undef VH_ENTRY_VOID
        VhLimitSlopeExFunc VhLimitSlopeEx = nullptr;
    };

    // Bound to the built-in functions.
    constexpr AmbriskPluginImpl();
    ~AmbriskPluginImpl() override;
    AmbriskPluginImpl(const AmbriskPluginImpl&) = delete;
    AmbriskPluginImpl& operator=(const AmbriskPluginImpl&) = delete;

    void LoadEnginePlugin(const VhString& path) override;
    int32_t HasEngineFunction(const char* name) override;
    void ReleaseEnginePlugin() override;
    void BindBuiltInEngine() override;

    const EngineApiTable& GetTable() const
    {
        return m_Table;
    }

#define VH_CALL_INT(name, params, args, empty) int32_t name params override;
#define VH_CALL_VALUE(name, params, args) int32_t name params override;
#define VH_CALL_PTR(type, name, params, args) type name params override;
#define VH_CALL_VOID(name, params, args) void name params override;
    VH_ENGINE_API_LIST(VH_CALL_INT, VH_CALL_VALUE, VH_CALL_PTR, VH_CALL_VOID)
#undef VH_CALL_INT
#undef VH_CALL_VALUE
#undef VH_CALL_PTR
#undef VH_CALL_VOID

private:
    VhLibrary* m_Library = nullptr;
    EngineApiTable m_Table;
};

// The built-in functions; entries without one stay empty. Constant, so the process-wide table is
// bound before any code runs.
constexpr AmbriskPluginImpl::EngineApiTable AmbriskBuiltInTable()
{
    AmbriskPluginImpl::EngineApiTable table;
#define VH_BUILT_IN(name) table.name = &::name;
    VH_BUILT_IN(VhNewVhProfilerRef)
    VH_BUILT_IN(VhFreeVhProfilerRef)
    VH_BUILT_IN(VhSetProfilerData)
    VH_BUILT_IN(VhSetProfilerTrafo)
    VH_BUILT_IN(VhSaveProfile)
    VH_BUILT_IN(VhCalcProfile)
    VH_BUILT_IN(VhSetProfilerOption)
    VH_BUILT_IN(VhGetProfilerOption)
    VH_BUILT_IN(VhSetOptionProfile)
    VH_BUILT_IN(VhImportProfilerOptions)
    VH_BUILT_IN(VhExportProfilerOptions)
    VH_BUILT_IN(VhGetProfilerSeparation)
    VH_BUILT_IN(VhLinkProfiles2Trafo)
    VH_BUILT_IN(VhLinkProfiles)
    VH_BUILT_IN(VhLinkProfilesEx)
    VH_BUILT_IN(VhInitVectorDataSet)
    VH_BUILT_IN(VhAmbriskSetOption)
    VH_BUILT_IN(VhGetICCProfileTrafo)
    VH_BUILT_IN(VhConcatICCProfiles)
    VH_BUILT_IN(VhConcatICCProfileRefs)
    VH_BUILT_IN(VhConcatICCProfilesEx)
    VH_BUILT_IN(VhNewFileSpecRef)
    VH_BUILT_IN(VhFreeFileSpecRef)
    VH_BUILT_IN(VhName2FileSpec)
    VH_BUILT_IN(VhFileSpec2Name)
    VH_BUILT_IN(VhFileSpec2FullName)
    VH_BUILT_IN(VhNewICCProfileRef)
    VH_BUILT_IN(VhFreeICCProfileRef)
    VH_BUILT_IN(VhReadProfile)
    VH_BUILT_IN(VhWriteProfile)
    VH_BUILT_IN(VhWriteProfileToMemory)
    VH_BUILT_IN(VhReadProfileFromMemory)
    VH_BUILT_IN(VhNewVhLinearizationRef)
    VH_BUILT_IN(VhCalcLinearization)
    VH_BUILT_IN(VhCalcReferenceLinearization)
    VH_BUILT_IN(VhCalcGrayBalance)
    VH_BUILT_IN(VhAdjustGrayBalance)
    VH_BUILT_IN(VhLimitSlope)
    VH_BUILT_IN(VhNewVhLink8Ref)
    VH_BUILT_IN(VhColorTrafo2Link8)
    VH_BUILT_IN(VhLink8Match)
    VH_BUILT_IN(VhLink8MatchPlanes)
    VH_BUILT_IN(VhSaveLink8)
    VH_BUILT_IN(VhLoadLink8)
    VH_BUILT_IN(VhSaveLink8ToMemory)
    VH_BUILT_IN(VhLoadLink8FromMemory)
    VH_BUILT_IN(VhNewVhLink16Ref)
    VH_BUILT_IN(VhColorTrafo2Link16)
    VH_BUILT_IN(VhLink16Match)
    VH_BUILT_IN(VhLink16MatchPlanes)
    VH_BUILT_IN(VhSaveLink16)
    VH_BUILT_IN(VhLoadLink16)
    VH_BUILT_IN(VhSaveLink16ToMemory)
    VH_BUILT_IN(VhLoadLink16FromMemory)
    VH_BUILT_IN(VhNewVhMCLink8Ref)
    VH_BUILT_IN(VhDLProfiles2MCLink8)
    VH_BUILT_IN(VhDLTrafos2MCLink8)
    VH_BUILT_IN(VhNewVhMCLink16Ref)
    VH_BUILT_IN(VhDLProfiles2MCLink16)
    VH_BUILT_IN(VhDLTrafos2MCLink16)
    VH_BUILT_IN(VhNewMixProfilerRef)
    VH_BUILT_IN(VhSetMixProfilerProfile)
    VH_BUILT_IN(VhNewVhTrafoRef)
    VH_BUILT_IN(VhNewCustomTrafoRef)
    VH_BUILT_IN(VhFreeVhTrafoRef)
    VH_BUILT_IN(VhFreeVhLinearizationRef)
    VH_BUILT_IN(VhFreeVhLink8Ref)
    VH_BUILT_IN(VhFreeVhLink16Ref)
    VH_BUILT_IN(VhConcatenateTrafos)
    VH_BUILT_IN(VhGetTrafoSrcDim)
    VH_BUILT_IN(VhGetTrafoDstDim)
    VH_BUILT_IN(VhGetTrafoSrcType)
    VH_BUILT_IN(VhGetTrafoDstType)
    VH_BUILT_IN(VhDoTrafo)
    VH_BUILT_IN(VhNewExceptionTrafoRef)
    VH_BUILT_IN(VhSetTrafoOption)
    VH_BUILT_IN(VhGetProfileOption)
    VH_BUILT_IN(VhSetProfileOption)
    VH_BUILT_IN(VhNewVhCorrectionRef)
    VH_BUILT_IN(VhFreeVhCorrectionRef)
    VH_BUILT_IN(VhCorrectionSetData)
    VH_BUILT_IN(VhCorrectionGetDataInfo)
    VH_BUILT_IN(VhCorrectionGetDataSample)
    VH_BUILT_IN(VhCorrectionReadData)
    VH_BUILT_IN(VhCorrectionWriteData)
    VH_BUILT_IN(VhCorrectionWriteToMemory)
    VH_BUILT_IN(VhDoCorrection)
    VH_BUILT_IN(VhNewMemory)
    VH_BUILT_IN(VhFreeMemory)
#undef VH_BUILT_IN
    return table;
}

constexpr AmbriskPluginImpl::AmbriskPluginImpl() : m_Table(AmbriskBuiltInTable()) {}

// The process-wide table, bound to the built-in functions from the start.
extern AmbriskPlugin* gAmbriskPlugin;

// A plug-in's file: the library rule maps a name such as "AmbriskProfiler.dll" into the program's
// folder.
VhString AmbriskPluginPath(const char* fileName);
// Binds the engine's functions from the plug-in when its file exists and says so on standard
// output under the shown name, or on debug channel 0 when standard output is not the engine's
// to write on. A file that is no library leaves the built-in functions bound (logged on the
// debug channel): start-up goes on.
void AmbriskLoadEnginePlugin(const char* fileName, const char* shownName,
                             bool onStandardOutput = true);
