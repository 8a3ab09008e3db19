// The main of a fuzz target built without libFuzzer: runs the target once over every file named on
// the command line, and over every file below each folder named there. Options (arguments that
// start with '-') are libFuzzer's and are skipped, so a fuzzing command line replays its corpus.
// The test build links every target with it, against the engine it tests, so none rots unseen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
bool RunFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    // An empty input still gets a valid pointer, as libFuzzer gives it.
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &empty : reinterpret_cast<const uint8_t*>(bytes.data()),
                           bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    bool ok = true;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-') continue;
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (!std::filesystem::is_directory(path, error))
        {
            ok = RunFile(path) && ok;
            ++runs;
            continue;
        }
        for (std::filesystem::recursive_directory_iterator entry(path, error), end;
             !error && entry != end; entry.increment(error))
        {
            if (!entry->is_regular_file()) continue;
            ok = RunFile(entry->path()) && ok;
            ++runs;
        }
        if (error)
        {
            std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), error.message().c_str());
            ok = false;
        }
    }
    std::fprintf(stderr, "%d inputs run\n", runs);
    return ok ? 0 : 1;
}
