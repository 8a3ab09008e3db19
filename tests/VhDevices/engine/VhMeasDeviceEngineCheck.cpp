// Checks the device interface across the engine library's boundary, as a real plug-in meets it:
// this program links the engine library alone and loads the test instrument built against it.
// Arguments: the engine library, the instrument plug-in.
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhPlugin.h"
#include "VhVector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <cxxabi.h>
#include <dlfcn.h>

namespace
{
// A failed check is counted and the run goes on, so one run can report several; main turns the
// count into its exit code.
int g_EngineCheckFailures = 0;
VhModuleCreateFunc g_EngineCheckCreate = nullptr;

void ExpectEngine(bool condition, const std::string& what)
{
    if (condition) return;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++g_EngineCheckFailures;
}

// Handed to the plug-in as its registration callback. It keeps the create function of a class
// based on VhMeasDevice, and main looks at it only after the script has declared one.
int32_t RegisterEngineCheckClass(VhModuleCreateFunc create, VhModuleDestroyFunc, const char*,
                                 const char* baseName)
{
    if (std::strcmp(baseName, "VhMeasDevice") == 0) g_EngineCheckCreate = create;
    return 0;
}

// The device this program makes keeps the base class's Query, as the instrument's bare one does.
class EngineCheckDevice : public VhMeasDevice
{
public:
    void Open() override {}
    void Close() override {}
    int32_t GetMode() override { return 0; }
    void SetPatchColor(const VhVector&) override {}
    void Measure(VhVectorData&) override {}
};

// An object with virtual functions begins with the address of its vtable, whose entries are read
// here as plain pointers. A virtual function added or moved ahead of Query in the base class
// shifts the slot. The result is a code address, so it outlives the local device.
void* BaseQueryOfProgram()
{
    EngineCheckDevice device;
    // The Itanium vtable: slot 11 holds Query.
    return (*reinterpret_cast<void* const* const*>(&device))[11];
}

// The demangler allocates its result with malloc, hence the free. A name it cannot read comes back
// as it is, and a null one as an empty string.
std::string Demangled(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const std::string result = status == 0 && text ? text : (name ? name : "");
    std::free(text);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <engine library> <instrument plug-in>\n", argv[0]);
        return 2;
    }
    // RTLD_NOLOAD loads nothing: it returns a handle only if this library is already in the
    // process.
    void* engine = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    ExpectEngine(engine != nullptr, "the engine library is the one linked");
    // The names are mangled, with the length in front, and "_ZTI" makes them typeinfo symbols.
    // Exceptions are matched by typeinfo, so VhError must have one that both sides can see. The
    // handle is tested first because glibc takes a null handle as a search through everything
    // loaded.
    for (const char* type :
         {"12VhMeasDevice", "17VhMeasDeviceLayer", "12VhVectorData", "8VhVector", "7VhError"})
    {
        ExpectEngine(engine && dlsym(engine, (std::string("_ZTI") + type).c_str()),
                     std::string("the engine exports the typeinfo of ") + type);
    }

    void* plugin = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    ExpectEngine(plugin != nullptr, std::string("the plug-in loads: ") + (plugin ? "" : dlerror()));
    if (!plugin) return 1;
    const auto registerModules =
        reinterpret_cast<VhRegisterModulesFunc>(dlsym(plugin, "RegisterModules"));
    using ControlFunc = int32_t (*)(const char*, const char*, char*, int32_t);
    const auto control = reinterpret_cast<ControlFunc>(dlsym(plugin, "VhTestInstrumentControl"));
    ExpectEngine(registerModules && control, "the plug-in has its exports");
    // The later steps call through both pointers, so the program ends here instead of counting on.
    if (!registerModules || !control) return 1;
    registerModules(&RegisterEngineCheckClass);
    // The two fail lines are used up one per Open: the first call throws a VhError, the second a
    // std::runtime_error. No answer is wanted, hence the null buffer.
    control(
        "Script",
        "class|Probe\nfail|Probe|Open|2|the port is busy\nfail|Probe|Open|runtime|driver fault\n"
        "answer|Probe|Name|Probe 1\n",
        nullptr, 0);
    ExpectEngine(g_EngineCheckCreate != nullptr, "the plug-in registers its class");
    if (!g_EngineCheckCreate) return 1;

    VhMeasDevice* device = static_cast<VhMeasDevice*>(g_EngineCheckCreate(nullptr));
    try
    {
        device->Open();
        // Reached only if Open returns normally, which counts as a failure.
        ExpectEngine(false, "the first Open throws");
    }
    catch (const VhError& error)
    {
        ExpectEngine(error.GetCode() == VhUnexpectedErr, "the VhError keeps its code");
        ExpectEngine(std::strcmp(error.GetText(), "the port is busy") == 0,
                     "the VhError keeps its text");
    }
    try
    {
        device->Open();
        ExpectEngine(false, "the second Open throws");
    }
    catch (const std::runtime_error& error)
    {
        ExpectEngine(std::strcmp(error.what(), "driver fault") == 0,
                     "the exception keeps its text");
    }
    // The script has no answer for "Version", so the reply has to come from the base class.
    char answer[100] = {};
    device->Query("Version", nullptr, answer, sizeof(answer));
    ExpectEngine(std::strcmp(answer, "19086") == 0, "the base Query answers through the plug-in");
    device->Destroy();

    char address[32] = {};
    control("BaseQuery", "", address, sizeof(address));
    void* programQuery = BaseQueryOfProgram();
    char programAddress[32];
    std::snprintf(programAddress, sizeof(programAddress), "%p", programQuery);
    // Both addresses are compared as text, so the plug-in has to print its own in the form "%p"
    // gives. Equal text means both sides share one copy of the function.
    ExpectEngine(std::strcmp(address, programAddress) == 0,
                 std::string("one VhMeasDevice::Query: plug-in ") + address + ", program " +
                     programAddress);
    // dladdr names the file and the symbol an address belongs to, which shows that the shared copy
    // is the library's and not the program's.
    Dl_info info{};
    ExpectEngine(dladdr(programQuery, &info) != 0, "dladdr finds the base Query");
    ExpectEngine(info.dli_fname && std::strstr(info.dli_fname, "libVhProfilerDLL"),
                 std::string("the base Query lies in the engine library: ") +
                     (info.dli_fname ? info.dli_fname : "?"));
    // rfind with position 0 tests for a prefix, so the parameter list may follow.
    ExpectEngine(Demangled(info.dli_sname).rfind("VhMeasDevice::Query(", 0) == 0,
                 "the symbol is VhMeasDevice::Query: " + Demangled(info.dli_sname));
    control("Script", "", nullptr, 0);
    char live[16] = {};
    // Asked after Destroy, so the count must be back at zero.
    control("Live", "", live, sizeof(live));
    ExpectEngine(std::strcmp(live, "0") == 0, "the plug-in's device is gone");
    std::printf("%s\n", g_EngineCheckFailures == 0 ? "all checks passed" : "checks failed");
    return g_EngineCheckFailures == 0 ? 0 : 1;
}
