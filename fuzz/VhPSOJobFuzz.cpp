// Job and sheet texts reach the job manager from the panel and from job folders of other
// machines: any bytes must end in a job inside the data set folder or a VhError, and nothing
// outside that folder may change. The input is a job text, a zero byte and a sheet
// specification text.
#include "VhAppPSOJobMgr.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhObjectPtr.h"
#include "VhPSOJob.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// More sheets only repeat the same entries, and deeper blocks the same records with more
// indentation; the limits of the job and of the data base text are tested elsewhere. A sheet
// entry's key paths nest a level per separator, each level indented by a tab on every line, so
// that a sheet specification of two kilobytes became a sheet list of sixteen megabytes, written
// eighty times over by one input.
constexpr int32_t kPSOFuzzMaxSheets = 16;
constexpr int32_t kPSOFuzzMaxDepth = 16;
constexpr int32_t kPSOFuzzEndEntries = 32;

// Relative path -> "dir", "link" or the file's bytes, without following links.
std::map<std::string, std::string> PSOFuzzTree(const fs::path& folder, const fs::path& skipped)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        if (it->path() == skipped)
        {
            it.disable_recursion_pending();
            continue;
        }
        const std::string relative = it->path().lexically_relative(folder).string();
        if (it->is_symlink())
            tree[relative] = "link";
        else if (it->is_directory())
            tree[relative] = "dir";
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            tree[relative].assign(std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

// The printer test window's place: the manager only needs an owner handle.
class PSOFuzzOwner : public VhCommObject
{
public:
    PSOFuzzOwner() { SetPartner(GetHandle()); }
};

struct PSOFuzzPlace
{
    fs::path top;
    fs::path root;
    PSOFuzzOwner* owner = nullptr;
};

PSOFuzzPlace& PSOFuzzSetUp()
{
    static PSOFuzzPlace place = []
    {
        PSOFuzzPlace made;
        std::string pattern = (fs::temp_directory_path() / "vhpsojobfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        made.top = pattern;
        made.root = made.top / "data" / "root";
        fs::create_directories(made.root);
        fs::create_directories(made.top / "outside");
        std::ofstream(made.top / "outside" / "keep.txt") << "keep";
        fs::create_directory_symlink(made.top / "outside", made.top / "data" / "link");
        made.owner = new PSOFuzzOwner();
        return made;
    }();
    static const bool cleanUp = []
    {
        std::atexit(
            []
            {
                PSOFuzzPlace& made = PSOFuzzSetUp();
                made.owner->Release();
                std::error_code ignored;
                fs::remove_all(made.top, ignored);
            });
        return true;
    }();
    (void)cleanUp;
    return place;
}

// The deepest nesting of blocks below data, counted up to one level past limit.
int32_t PSOFuzzDepth(const VhDataBase& data, int32_t limit)
{
    int32_t deepest = 0;
    for (int32_t i = 0; i < data.GetCount() && deepest <= limit; ++i)
        if (const VhDataBase* sub = data.GetSubDataBaseAt(i))
            deepest = std::max(deepest, 1 + PSOFuzzDepth(*sub, limit - 1));
    return deepest;
}

VhDataBase PSOFuzzRead(const VhString& text)
{
    VhDataBase read;
    try
    {
        read.ReadFromText(text);
    }
    catch (const VhError&)
    {
    }
    return read;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string jobText = bytes.substr(0, split);
    const std::string sheetText =
        split == std::string::npos ? std::string() : bytes.substr(split + 1);
    const VhDataBase job = PSOFuzzRead(VhString(jobText.c_str()));
    if (job.GetLong("NumberOfSheets", 1) > kPSOFuzzMaxSheets) return 0;
    const VhDataBase sheets = PSOFuzzRead(VhString(sheetText.c_str()));
    // Nested as the job nests a sheet entry: merged, key paths and all.
    VhDataBase entries;
    entries.Merge(&sheets, false, false);
    if (PSOFuzzDepth(job, kPSOFuzzMaxDepth) > kPSOFuzzMaxDepth ||
        PSOFuzzDepth(entries, kPSOFuzzMaxDepth) > kPSOFuzzMaxDepth)
        return 0;

    PSOFuzzPlace& place = PSOFuzzSetUp();
    const auto before = PSOFuzzTree(place.top, place.root);
    // A manager per input: the sheet specifications it imports stay in its list, so a shared one
    // carried every input into the next and each import walked all of them.
    const VhObjectPtr<VhAppPSOJobMgr> manager(new VhAppPSOJobMgr(place.owner->GetHandle()), true);
    // Without preferences the data set folder is the default one: the fuzzer's root.
    VhPSOJob::SetDefaultDatasetFolder(VhFileSpec(VhString(place.root.c_str())));
    VhPSOJob::SetDatasetRoot(VhFileSpec(VhString(place.root.c_str())));
    try
    {
        VhPSOJob created(job, sheets);
        // The first and last entries' files: each one writes the whole sheet list, and jobs of
        // thousands of entries spent a campaign writing it.
        const int32_t entries = created.GetEntryCount();
        for (int32_t i = 0; i < entries; ++i)
        {
            if (i == kPSOFuzzEndEntries) i = std::max(i, entries - kPSOFuzzEndEntries);
            created.GetMeasurementFile(i);
        }
        created.UpdateSheets(true);
        VhPSOJob opened(job);
        opened.RefreshCurrentStatus();
    }
    catch (const VhError&)
    {
    }
    // A job folder found by the scan without a sheet list gets one from the named specification;
    // then the folder is imported as a job of its own.
    std::error_code error;
    const fs::path found = place.root / "scan" / "m" / "j";
    fs::create_directories(found, error);
    std::ofstream(found / "jobspec.txt", std::ios::binary) << jobText;
    if (sheets.GetCount() > 0)
    {
        VhDataBase named;
        named.SetKeyString(job.GetString("SheetSpecName", VhString()), VhString());
        named.SetSubDataBaseAt(0, new VhDataBase(sheets), true);
        manager->ImportSheetSpec(named.ToText());
    }
    try
    {
        manager->IterateJobSpecs();
    }
    catch (const VhError&)
    {
    }
    manager->HandleMessage(
        VhCommMessage(VhPSOJobImport, manager->GetHandle(), 0, VhString(found.c_str())));
    if (PSOFuzzTree(place.top, place.root) != before) std::abort();
    fs::remove_all(place.root, error);
    fs::create_directories(place.root, error);
    return 0;
}
