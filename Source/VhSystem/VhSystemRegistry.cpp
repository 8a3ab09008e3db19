#include "VhSystem.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhSystemInternal.h"

// The registry is one key = value data-base file. A value is found under the key path made of the
// registry key ('\' written as '/'), '/' and the value name, for example
// "Software/Varnholt/Tarrow-ProfileManager/InstallPath": nested blocks in the file.
namespace
{
std::string RegistryKey(const VhString& keyPath, const VhString& valueName)
{
    std::string key = VhStd(keyPath);
    for (char& c : key)
        if (c == '\\') c = '/';
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key + "/" + VhStd(valueName);
}

// A file that is missing or cannot be read holds no values.
bool LookUpRegistryValue(const VhFileSpec& file, const std::string& key, VhString& value)
{
    if (!VhSystem::FileExists(file)) return false;
    try
    {
        VhDataBase registry;
        registry.ReadFile(file);
        const VhString path = VhFromStd(key);
        if (!registry.HasKey(path)) return false;
        value = registry.GetString(path, VhString(""));
        return true;
    }
    catch (const VhError&)
    {
        return false;
    }
}
} // namespace

VhFileSpec VhSystem::GetRegistryFile()
{
    // The maker's configuration folder, named without creating it: a read must not make folders.
    const std::string config = VhStd(GetPlatformFolder(VhPlatformFolder::ConfigHome));
    VhFileSpec spec;
    spec.SetPath(VhFromStd(config.empty() ? std::string("Registry.txt")
                                          : config + "/Varnholt/Registry.txt"));
    return spec;
}

VhString VhSystem::ReadRegistryString(const VhString& keyPath, const VhString& valueName)
{
    VhString value;
    if (!LookUpRegistryValue(GetRegistryFile(), RegistryKey(keyPath, valueName), value))
        return VhString("");
    // Values are limited as the registry limited them.
    if (value.Length() > 1024) return VhString("");
    return value;
}

VhFileSpec VhSystem::FindInstalledApplication(const VhString& name, const VhString& vendor)
{
    const VhString maker = vendor.IsEmpty() ? VhString("Varnholt") : vendor;
    const VhString folder = ReadRegistryString(
        VhString("Software\\") + maker + VhString("\\") + name, VhString("InstallPath"));
    if (folder.IsEmpty()) return VhFileSpec();
    // Programs carry no ".exe" here.
    VhFileSpec spec;
    spec.SetDirAndName(folder, name);
    return FileExists(spec) ? spec : VhFileSpec();
}
