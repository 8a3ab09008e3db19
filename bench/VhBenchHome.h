#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// The engine's application and windows read and write the user's settings, profiles, logs and
// documents: a benchmark or driver points them all into a home of its own, so that nothing it
// does reaches the user's.
inline void VhBenchUseHome(const std::filesystem::path& home)
{
    const std::pair<const char*, const char*> folders[] = {{"XDG_DATA_HOME", "data"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_DOCUMENTS_DIR", "Documents"}};
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    for (const auto& [name, sub] : folders)
    {
        std::filesystem::create_directories(home / sub);
        setenv(name, (home / sub).c_str(), 1);
    }
}

// A home of the process's own in the temporary folder, removed again when it goes.
class VhBenchPrivateHome
{
public:
    explicit VhBenchPrivateHome(const std::string& name)
        : m_Path(std::filesystem::temp_directory_path() /
                 (name + "-" + std::to_string(getpid())))
    {
        VhBenchUseHome(m_Path);
    }
    VhBenchPrivateHome(const VhBenchPrivateHome&) = delete;
    VhBenchPrivateHome& operator=(const VhBenchPrivateHome&) = delete;
    ~VhBenchPrivateHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path Profiles() const { return m_Path / "data" / "icc"; }

private:
    std::filesystem::path m_Path;
};
