#include "VhSystem.h"

#include "VhSystemInternal.h"

// The registry is one key = value data-base file. A value is found under the key made of the key
// path ('\' written as '/'), '/' and the value name, for example
// "Software/Varnholt/Tarrow-ProfileManager/InstallPath".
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

// The one place that reads the registry file. It finds nothing until the key = value data base
// can read the file; then this looks the key up in it.
bool LookUpRegistryValue(const VhFileSpec& file, const std::string& key, VhString& value)
{
    (void)file;
    (void)key;
    (void)value;
    return false;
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
