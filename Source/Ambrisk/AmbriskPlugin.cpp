#include "AmbriskPlugin.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLibrary.h"
#include "VhSystem.h"

#include <cstdio>
#include <cstring>

namespace
{
constinit AmbriskPluginImpl gBuiltInTable;
} // namespace

AmbriskPlugin* gAmbriskPlugin = &gBuiltInTable;

AmbriskPluginImpl::~AmbriskPluginImpl()
{
    VhLibrary::Delete(m_Library);
}

void AmbriskPluginImpl::LoadEnginePlugin(const VhString& path)
{
    VhLibrary* library = VhLoadLibrary(VhFileSpec(path));
    if (!library) throw VhError(VhLibraryNLoadErr, "VhLibraryNLoadErr", "AmbriskPlugin", 0);
    VhLibrary::Delete(m_Library);
    m_Library = library;
    m_Table = EngineApiTable();
#define VH_BIND(name)                                                                              \
    m_Table.name = reinterpret_cast<decltype(m_Table.name)>(library->GetProc(#name));
#define VH_BIND_INT(name, params, args, empty) VH_BIND(name)
#define VH_BIND_VALUE(name, params, args) VH_BIND(name)
#define VH_BIND_PTR(type, name, params, args) VH_BIND(name)
#define VH_BIND_VOID(name, params, args) VH_BIND(name)
    VH_ENGINE_API_LIST(VH_BIND_INT, VH_BIND_VALUE, VH_BIND_PTR, VH_BIND_VOID)
    VH_BIND(VhLimitSlopeEx)
#undef VH_BIND_INT
#undef VH_BIND_VALUE
#undef VH_BIND_PTR
#undef VH_BIND_VOID
#undef VH_BIND
}

int32_t AmbriskPluginImpl::HasEngineFunction(const char* name)
{
    if (!m_Library) return 0;
    if (!name) return 1;
    return m_Library->GetProc(name) ? 1 : 0;
}

void AmbriskPluginImpl::ReleaseEnginePlugin()
{
    if (!m_Library || this == &gBuiltInTable) return;
    delete this;
}

void AmbriskPluginImpl::BindBuiltInEngine()
{
    VhLibrary::Delete(m_Library);
    m_Library = nullptr;
    m_Table = AmbriskBuiltInTable();
}

#define VH_CALL_INT(name, params, args, empty)                                                     \
    int32_t AmbriskPluginImpl::name params                                                         \
    {                                                                                              \
        if (!m_Table.name) return empty;                                                           \
        try                                                                                        \
        {                                                                                          \
            return m_Table.name args;                                                              \
        }                                                                                          \
        catch (const VhError& error)                                                               \
        {                                                                                          \
            return error.GetCode();                                                                \
        }                                                                                          \
        catch (...)                                                                                \
        {                                                                                          \
            return VhUnexpectedErr;                                                                \
        }                                                                                          \
    }
// A call whose failure, thrown or for a missing function, is answered with empty.
#define VH_CALL_OR(type, name, params, args, empty)                                                \
    type AmbriskPluginImpl::name params                                                            \
    {                                                                                              \
        if (!m_Table.name) return empty;                                                           \
        try                                                                                        \
        {                                                                                          \
            return m_Table.name args;                                                              \
        }                                                                                          \
        catch (...)                                                                                \
        {                                                                                          \
            return empty;                                                                          \
        }                                                                                          \
    }
#define VH_CALL_VALUE(name, params, args) VH_CALL_OR(int32_t, name, params, args, 0)
#define VH_CALL_PTR(type, name, params, args) VH_CALL_OR(type, name, params, args, nullptr)
#define VH_CALL_VOID(name, params, args)                                                           \
    void AmbriskPluginImpl::name params                                                            \
    {                                                                                              \
        if (!m_Table.name) return;                                                                 \
        try                                                                                        \
        {                                                                                          \
            m_Table.name args;                                                                     \
        }                                                                                          \
        catch (...)                                                                                \
        {                                                                                          \
        }                                                                                          \
    }
VH_ENGINE_API_LIST(VH_CALL_INT, VH_CALL_VALUE, VH_CALL_PTR, VH_CALL_VOID)
#undef VH_CALL_INT
#undef VH_CALL_VALUE
#undef VH_CALL_PTR
#undef VH_CALL_VOID
#undef VH_CALL_OR

VhString AmbriskPluginPath(const char* fileName)
{
    return VhLibraryFileSpec(VhString(fileName)).GetPath();
}

void AmbriskLoadEnginePlugin(const char* fileName, const char* shownName, bool onStandardOutput)
{
    const VhString path = AmbriskPluginPath(fileName);
    const bool present = gAmbriskPlugin && VhSystem::FileExists(VhFileSpec(path));
    if (present)
    {
        try
        {
            gAmbriskPlugin->LoadEnginePlugin(path);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(0, "Colour-engine plug-in %s not bound: %s", path.CStr(),
                          error.GetText());
        }
    }
    const char* state = present ? "loaded" : "not loaded";
    if (!onStandardOutput)
    {
        VhDebugPrintf(0, "%s %s", shownName, state);
        return;
    }
    std::printf("%s %s\n", shownName, state);
    std::fflush(stdout);
}
