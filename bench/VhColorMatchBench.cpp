// Image colour conversion, TIFF file to TIFF file, through the engine's image road (the image
// colour conversion window's model without the window) beside LittleCMS on the same files with the
// same profiles and intent (relative colorimetric), in turn on every round: the engine as a whole
// process (VhColorMatchDriver) and in this process, LittleCMS as tificc and as tificc's strip loop
// in this process. Rows: 8- and 16-bit RGB from Debian's sRGB, and 8-bit CMYK from that profile,
// into a FOGRA39 printer profile the engine builds from Debian's FOGRA39L.ti3, and 8-bit CMYK from
// it into colprof's FOGRA29 profile; 20 and 100 megapixels, uncompressed and LZW. Each row gives
// the medians of three rounds in seconds, the peak memory of both processes beside the pixels of
// input and output plus 64 MB, and the largest difference of an output code from tificc's.
//
// The files are made once in $VH_BENCH_WORK (or the temporary folder)/VhColorMatchBench and kept;
// the 100-megapixel rows (up to 1.4 GB of files each) run only with --big. Each row leaves the
// command lines of both processes in <row>.commands there, for bench/color_match_profile.sh.
// Under taskset -c 13 every process converts on one core; without it the engine's threads take
// every core.

#include "VhAppColorMatch.h"
#include "VhApplication.h"
#include "VhBenchHome.h"
#include "VhBenchImages.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMapTiff.h"
#include "VhPixMapTools.h"
#include "VhProfileList.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The process environment, passed on to the children so that they see the same PATH and home
// folder as the bench.
extern char** environ;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each row runs this many rounds inside a single benchmark iteration, and the counters report
// medians over them.
constexpr int32_t kColorMatchRounds = 3;
// The same number goes to the driver, to tificc and to cmsCreateTransform, where 1 is relative
// colorimetric.
constexpr int32_t kColorMatchIntent = 1;
constexpr double kColorMatchSpareMB = 64.0;

// One test case. The name serves as the benchmark's name and, with its slashes replaced, as the
// base of its files.
struct ColorMatchBenchRow
{
    const char* name;
    VhColorType type;
    int32_t depth;
    // Width and height alike, in pixels.
    int32_t side;
    bool lzw;
};

// A side of 4472 gives 19,998,784 pixels, a little under 20 megapixels, and 10000 gives exactly
// 100. main leaves out the rows with a side of 10000 unless --big is given.
const ColorMatchBenchRow kColorMatchRows[] = {
    {"rgb8/20MP/none", VhColorTypeRGB, 8, 4472, false},
    {"rgb8/20MP/lzw", VhColorTypeRGB, 8, 4472, true},
    {"rgb16/20MP/none", VhColorTypeRGB, 16, 4472, false},
    {"rgb16/20MP/lzw", VhColorTypeRGB, 16, 4472, true},
    {"cmyk8/20MP/none", VhColorTypeCMYK, 8, 4472, false},
    {"cmyk8/20MP/lzw", VhColorTypeCMYK, 8, 4472, true},
    {"rgb8/100MP/none", VhColorTypeRGB, 8, 10000, false},
    {"rgb8/100MP/lzw", VhColorTypeRGB, 8, 10000, true},
    {"rgb16/100MP/none", VhColorTypeRGB, 16, 10000, false},
    {"rgb16/100MP/lzw", VhColorTypeRGB, 16, 10000, true},
    {"cmyk8/100MP/none", VhColorTypeCMYK, 8, 10000, false},
    {"cmyk8/100MP/lzw", VhColorTypeCMYK, 8, 10000, true},
};

// An unset or empty VH_BENCH_WORK falls back to the temporary folder. The icc folder is created
// along with it, because the profile functions write there without checking.
fs::path WorkFolder()
{
    const char* work = std::getenv("VH_BENCH_WORK");
    const fs::path folder =
        fs::path(work && *work ? work : fs::temp_directory_path().c_str()) / "VhColorMatchBench";
    fs::create_directories(folder / "icc");
    return folder;
}

// The drivers are looked for beside the bench's own executable, whatever the current folder is.
// The link under /proc makes this specific to Linux.
fs::path ProgramFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Filled by RunProcess. If the program can't be started or waited for, the fields keep their
// former values, so they count only when it returns true.
struct ColorMatchRun
{
    double seconds = 0;
    double peakMB = 0;
    std::string output;
};

// The program's wall time, peak memory and first line of output; false when it failed. GNU time
// starts it and reports its peak: a child of this process would count this process's memory as
// its own up to its exec.
bool RunProcess(const std::vector<std::string>& arguments, const fs::path& outputFile,
                ColorMatchRun& run)
{
    // The peak goes to a file of its own, so it can't mix with the output of the measured program.
    const fs::path peakFile = outputFile.string() + ".peak";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    // The pointers refer to the strings in timed, which therefore has to stay unchanged until the
    // spawn. posix_spawnp wants pointers to non-const char and a null at the end.
    std::vector<char*> argv;
    for (const std::string& argument : timed)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    // Standard output goes to outputFile, emptied first, and standard error is discarded. The
    // actions take effect in the child only.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock covers starting the process, its whole run and its exit, with the small cost of
    // the time program on top.
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // GNU time's %M is in kilobytes, so 204800 becomes 200 MB. An unreadable file leaves 0.
    double kilobytes = 0;
    std::ifstream(peakFile) >> kilobytes;
    run.peakMB = kilobytes / 1024.0;
    std::ifstream text(outputFile);
    std::getline(text, run.output);
    // GNU time exits with the status of the program it ran, so this tests that program. A child
    // ended by a signal also counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wraps each argument in single quotes, so that a shell reading the line keeps a path with spaces
// as one argument.
std::string Quoted(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
    {
        if (!line.empty()) line.push_back(' ');
        line.push_back('\'');
        line.append(argument);
        line.push_back('\'');
    }
    return line;
}

// The engine's FOGRA39 profile, built once by the printer window's default preset.
fs::path PrinterProfile(const fs::path& folder)
{
    // An existing profile is used as it is, so after a change to the profile builder the file has
    // to be deleted to be built again.
    const fs::path profile = folder / "icc" / "fogra39_vh.icc";
    if (fs::exists(profile)) return profile;
    ColorMatchRun run;
    // An empty path tells BM_ColorMatch to skip the row.
    if (!RunProcess({(ProgramFolder() / "VhPrinterProfileBuildDriver").string(), "--preset",
                     "/usr/share/color/icc/FOGRA39L.ti3", profile.string()},
                    folder / "build.out", run))
        return fs::path();
    return profile;
}

// The model in this process sees only the profiles in the icc folder, so every profile a row uses
// has to lie there. An existing copy isn't refreshed.
fs::path CopiedProfile(const fs::path& folder, const fs::path& from, const char* name)
{
    const fs::path to = folder / "icc" / name;
    if (!fs::exists(to)) fs::copy_file(from, to);
    return to;
}

// Written strip by strip through the engine's writer, so that no whole image is held; a file
// that exists was finished, since an unfinished write leaves nothing behind.
fs::path SourceImage(const fs::path& folder, const ColorMatchBenchRow& row)
{
    // The row rgb8/20MP/lzw becomes rgb8_20MP_lzw.tif; a slash would otherwise name a subfolder.
    std::string name = row.name;
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path path = folder / (name + ".tif");
    if (fs::exists(path)) return path;
    const int32_t channels = VhColorTypeChannels(row.type);
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->SetSize(row.side, row.side, row.type,
                   row.depth == 16 ? VhPixMapFormat16 : VhPixMapFormat8);
    image->SetCompression(row.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    const VhFileSpec spec(VhString(path.c_str()));
    image->OpenWrite(spec);
    // Asked of the writer once size, format, compression and file are set, so that each WriteRows
    // call below hands over one strip.
    const int32_t rows = image->GetRowsPerStrip();
    // Counts samples, not bytes: an RGB row of 4472 pixels has 13416. Both the 8- and the 16-bit
    // buffers are sized in these units.
    const size_t rowSamples = size_t(row.side) * size_t(channels);
    std::vector<uint8_t> strip8;
    std::vector<uint16_t> strip16;
    // Starts from the same number for each file.
    uint32_t state = 12345;
    for (int32_t y = 0; y < row.side; y += rows)
    {
        // The last strip holds only the rows that are left. With strips of 100 rows and 4472 rows
        // in all, the strip starting at 4400 has 72.
        const int32_t count = std::min(rows, row.side - y);
        if (row.depth == 16)
        {
            strip16.resize(rowSamples * size_t(count));
            for (int32_t r = 0; r < count; ++r)
                VhMakeGradientRow(strip16.data() + size_t(r) * rowSamples, row.side, y + r,
                                  channels, state);
            image->WriteRows(reinterpret_cast<const uint8_t*>(strip16.data()), y, count, true);
        }
        else
        {
            strip8.resize(rowSamples * size_t(count));
            for (int32_t r = 0; r < count; ++r)
                VhMakeGradientRow(strip8.data() + size_t(r) * rowSamples, row.side, y + r, channels,
                                  state);
            image->WriteRows(strip8.data(), y, count, true);
        }
    }
    image->CloseWrite();
    return path;
}

// The largest difference between two images' codes, read strip by strip.
int32_t LargestDifference(const fs::path& a, const fs::path& b)
{
    VhObjectPtr<VhPixMapTiff> first(new VhPixMapTiff, true);
    VhObjectPtr<VhPixMapTiff> second(new VhPixMapTiff, true);
    first->OpenRead(VhFileSpec(VhString(a.c_str())));
    second->OpenRead(VhFileSpec(VhString(b.c_str())));
    // Images of different size, colour type or depth can't be compared code by code. The result is
    // then -1, which no real comparison gives.
    if (first->GetWidth() != second->GetWidth() || first->GetHeight() != second->GetHeight() ||
        first->GetColorType() != second->GetColorType() ||
        first->GetBytesPerSample() != second->GetBytesPerSample())
        return -1;
    const bool wide = first->GetBytesPerSample() == 2;
    VhObjectPtr<VhPixMapStream> one(new VhPixMapStream(first.Get(), false, true), true);
    VhObjectPtr<VhPixMapStream> two(new VhPixMapStream(second.Get(), false, true), true);
    // One megabyte is an even number of bytes, so a 16-bit sample is never split between two
    // reads.
    std::vector<uint8_t> x(size_t(1) << 20), y(x.size());
    int32_t largest = 0;
    // The length of the first stream governs both, which holds because the size and format were
    // found equal above.
    for (uint64_t left = one->GetLength(); left > 0;)
    {
        const uint32_t count = uint32_t(std::min<uint64_t>(left, x.size()));
        uint32_t got = 0;
        one->Read(x.data(), count, &got);
        two->Read(y.data(), count, &got);
        for (uint32_t i = 0; i < count; i += wide ? 2 : 1)
        {
            // 16-bit samples are put together with the low byte first: the bytes 0x34 and 0x12
            // give 0x1234, or 4660. In 8-bit images each byte is one code.
            const int32_t p = wide ? x[i] | x[i + 1] << 8 : x[i];
            const int32_t q = wide ? y[i] | y[i + 1] << 8 : y[i];
            largest = std::max(largest, std::abs(p - q));
        }
        left -= count;
    }
    // The streams were made over the two images, so they are let go before the images are closed.
    one = VhObjectPtr<VhPixMapStream>();
    two = VhObjectPtr<VhPixMapStream>();
    first->CloseRead();
    second->CloseRead();
    return largest;
}

// tificc's conversion of a stripped TIFF in this process: the same tags, transform and strip loop.
void ConvertLikeTificc(const fs::path& from, const fs::path& to, const fs::path& inProfile,
                       const fs::path& outProfile, const ColorMatchBenchRow& row)
{
    TIFF* in = TIFFOpen(from.c_str(), "r");
    TIFF* out = TIFFOpen(to.c_str(), "w");
    // A failure here ends the whole bench, because no timing or comparison of this row would mean
    // anything without the files.
    if (!in || !out) std::abort();
    cmsHPROFILE source = cmsOpenProfileFromFile(inProfile.c_str(), "r");
    cmsHPROFILE destination = cmsOpenProfileFromFile(outProfile.c_str(), "r");
    // CMYK is taken as 8-bit whatever the depth, which fits the table, where only RGB rows have 16
    // bits. A 16-bit CMYK row would need its own format here.
    const cmsUInt32Number inFormat = row.type == VhColorTypeCMYK ? TYPE_CMYK_8
                                     : row.depth == 16           ? TYPE_RGB_16
                                                                 : TYPE_RGB_8;
    const cmsUInt32Number outFormat = row.depth == 16 ? TYPE_CMYK_16 : TYPE_CMYK_8;
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, inFormat, destination, outFormat, kColorMatchIntent, 0);
    // The transform keeps what it needs, so the profiles can be closed before it is used.
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    uint32_t width = 0, height = 0, rows = 0;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    // The defaulted calls supply the standard's value when the tag is absent: no compression, and
    // for the strip height a number so large that the image is one strip.
    TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rows);
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    // The output is four-ink CMYK in each row of the table, including the RGB sources.
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(out, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, row.depth);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    // The same strip height as the input, so strip s of one file covers the same image rows as
    // strip s of the other.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
    // The output profile is embedded, as tificc does with -e, so both write the same kind of file.
    std::ifstream profile(outProfile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(profile)),
                                  std::istreambuf_iterator<char>());
    TIFFSetField(out, TIFFTAG_ICCPROFILE, uint32_t(bytes.size()), bytes.data());
    // The two sizes differ with the channels: an 8-bit RGB strip has 3 bytes a pixel and its CMYK
    // result has 4.
    std::vector<uint8_t> inStrip(size_t(TIFFStripSize(in))), outStrip(size_t(TIFFStripSize(out)));
    const uint32_t strips = TIFFNumberOfStrips(in);
    for (uint32_t s = 0; s < strips; ++s)
    {
        if (TIFFReadEncodedStrip(in, s, inStrip.data(), tmsize_t(inStrip.size())) < 0) std::abort();
        // The last strip may be shorter. For 4472 rows in strips of 100, strip 44 gets min(100,
        // 4472 - 4400), or 72 rows, and only those are converted.
        const uint32_t stripRows = std::min(rows, height - s * rows);
        cmsDoTransform(transform, inStrip.data(), outStrip.data(), width * stripRows);
        if (TIFFWriteEncodedStrip(out, s, outStrip.data(), tmsize_t(outStrip.size())) < 0)
            std::abort();
    }
    cmsDeleteTransform(transform);
    TIFFWriteDirectory(out);
    TIFFClose(out);
    TIFFClose(in);
}

// The window's model in this process, with both profiles installed from the bench's folder.
class ColorMatchInProcess
{
public:
    ColorMatchInProcess(const fs::path& icc, const fs::path& source, const fs::path& in,
                        const fs::path& out, const fs::path& destination)
    {
        // The bench's icc folder becomes the only system folder and the other folder list is
        // emptied, so profiles installed on the machine don't appear in the lists. This comes
        // before the model is made.
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(icc.c_str())));
        VhProfileListMgr::Instance()->SetSystemFolders(folders);
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        m_Model = new VhAppColorMatch();
        // The source file goes first, and the profile lists are read from the model only after
        // that.
        Send(VhColorMatchSrcFile, 0, source.string());
        // Each index is looked up in the list it is meant for, since the two lists may hold a
        // profile at different places.
        Send(12304, IndexOf(m_Model->GetSourceList(), in), "");
        Send(12305, IndexOf(m_Model->GetDestinationList(), out), "");
        Send(VhColorMatchRendering, kColorMatchIntent, "");
        Send(VhColorMatchDstFile, 0, destination.string());
    }
    // The model is released while the profile list still exists. The next round's constructor then
    // sets up the list from the beginning.
    ~ColorMatchInProcess()
    {
        m_Model->Release();
        VhProfileListMgr::DestroyInstance();
    }
    // The class holds a raw pointer that its destructor releases, so a copy would release the
    // model twice.
    ColorMatchInProcess(const ColorMatchInProcess&) = delete;
    ColorMatchInProcess& operator=(const ColorMatchInProcess&) = delete;

    // The only part the bench times. Choosing files, profiles and intent has already happened in
    // the constructor.
    void Convert() { Send(VhColorMatchStart, 0, ""); }

private:
    // Sends a command as a broadcast message that carries the model's handle.
    void Send(int32_t command, int32_t value1, const std::string& text)
    {
        VhCommObject::Broadcast(
            VhCommMessage(command, m_Model->GetHandle(), value1, VhString(text.c_str()), 0));
    }
    // Compares file names without their folders, and gives -1 when the profile isn't listed.
    static int32_t IndexOf(const VhProfileList& list, const fs::path& profile)
    {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.PeekAt(i).GetFileName() == VhString(profile.filename().c_str())) return i;
        return -1;
    }

    // Being a member, the application exists before the constructor's body makes the model, and it
    // goes only after the destructor's body has released it.
    VhApplication m_Application;
    VhAppColorMatch* m_Model = nullptr;
};

// Takes a copy, so the caller's order stays as it was. 3.1, 2.9, 5.0 sorts to 2.9, 3.1, 5.0 and
// gives 3.1; an even count gives the upper of the two middle values, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The seconds the driver gives for its conversion, from "open x s, convert y s".
double DriverSeconds(const std::string& output)
{
    // The 8 skips the word convert and its space, and atof stops at the unit: "open 0.20 s,
    // convert 1.35 s" gives 1.35. Output without the word gives 0.
    const size_t at = output.find("convert ");
    return at == std::string::npos ? 0 : std::atof(output.c_str() + at + 8);
}

// Prepares the profiles and the source image before the timing loop, so a first run's work on them
// isn't counted. All measurements leave through the counters.
void BM_ColorMatch(benchmark::State& state, const ColorMatchBenchRow& row)
{
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const fs::path folder = WorkFolder();
    const fs::path printer = PrinterProfile(folder);
    if (printer.empty())
    {
        state.SkipWithError("the FOGRA39 profile could not be built");
        return;
    }
    const fs::path srgb = CopiedProfile(folder, "/usr/share/color/icc/sRGB.icc", "sRGB.icc");
    const fs::path fogra29 =
        CopiedProfile(folder, fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc", "fogra29_v2.icc");
    // RGB rows go from sRGB into the engine's printer profile. CMYK rows start from that printer
    // profile and end in the FOGRA29 one.
    const bool cmyk = row.type == VhColorTypeCMYK;
    const fs::path in = cmyk ? printer : srgb;
    const fs::path out = cmyk ? fogra29 : printer;
    const fs::path source = SourceImage(folder, row);
    const fs::path engineFile = folder / "engine.tif";
    const fs::path tificcFile = folder / "tificc.tif";
    const fs::path lcmsFile = folder / "lcms.tif";
    const std::string intent = std::to_string(kColorMatchIntent);
    const std::vector<std::string> engine = {(ProgramFolder() / "VhColorMatchDriver").string(),
                                             source.string(),
                                             in.string(),
                                             out.string(),
                                             engineFile.string(),
                                             intent};
    std::vector<std::string> tificc = {
        "tificc", "-n", "-e", "-t" + intent, "-i" + in.string(), "-o" + out.string()};
    // tificc writes 8-bit samples unless told otherwise, and LargestDifference would then give -1
    // for the 16-bit rows.
    if (row.depth == 16) tificc.push_back("-w16");
    tificc.push_back(source.string());
    tificc.push_back(tificcFile.string());
    {
        // Written before the first run, the engine's command on the first line and tificc's on the
        // second.
        std::string name = row.name;
        std::replace(name.begin(), name.end(), '/', '_');
        std::ofstream(folder / (name + ".commands")) << Quoted(engine) << "\n"
                                                     << Quoted(tificc) << "\n";
    }

    // One entry per round: the engine's whole process, the conversion time its driver prints,
    // tificc's whole process, and the two conversions in this process.
    std::vector<double> engineSeconds, engineInside, tificcSeconds, engineHere, lcmsHere;
    double enginePeak = 0, tificcPeak = 0;
    for (auto _ : state)
        for (int32_t round = 0; round < kColorMatchRounds; ++round)
        {
            // The competitors take turns within a round, so a slow spell of the machine touches
            // them all and not just one.
            ColorMatchRun run;
            if (!RunProcess(engine, folder / "engine.out", run))
            {
                state.SkipWithError("the engine's driver failed");
                return;
            }
            engineSeconds.push_back(run.seconds);
            engineInside.push_back(DriverSeconds(run.output));
            // Memory is reported as the highest peak of all rounds, not as a median.
            enginePeak = std::max(enginePeak, run.peakMB);
            if (!RunProcess(tificc, folder / "tificc.out", run))
            {
                state.SkipWithError("tificc failed");
                return;
            }
            tificcSeconds.push_back(run.seconds);
            tificcPeak = std::max(tificcPeak, run.peakMB);
            {
                // The model is set up before the clock starts, and the block destroys it before
                // the LittleCMS conversion is timed.
                ColorMatchInProcess model(folder / "icc", source, in, out, folder / "here.tif");
                const Clock::time_point start = Clock::now();
                model.Convert();
                engineHere.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            // Unlike the engine's time in this process, this one includes opening the profiles and
            // making the transform.
            const Clock::time_point start = Clock::now();
            ConvertLikeTificc(source, lcmsFile, in, out, row);
            lcmsHere.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    // For rgb8 at 20 megapixels the input is about 57.2 MB and the output 76.3 MB, so limitMB
    // comes to about 197.5. It is reported beside the peaks and isn't enforced.
    const double pixels = double(row.side) * double(row.side);
    const double inputMB = pixels * VhColorTypeChannels(row.type) * row.depth / 8 / 1048576.0;
    const double outputMB = pixels * 4 * row.depth / 8 / 1048576.0;
    state.counters["engine_s"] = Median(engineSeconds);
    state.counters["tificc_s"] = Median(tificcSeconds);
    // Above 1 means that the engine was quicker: 3.0 s for tificc against 1.5 s gives 2.
    state.counters["ratio"] = Median(tificcSeconds) / Median(engineSeconds);
    state.counters["driver_s"] = Median(engineInside);
    state.counters["engineIn_s"] = Median(engineHere);
    state.counters["lcmsIn_s"] = Median(lcmsHere);
    state.counters["engineMB"] = enginePeak;
    state.counters["tificcMB"] = tificcPeak;
    state.counters["limitMB"] = inputMB + outputMB + kColorMatchSpareMB;
    // Each round overwrites the output files, so these compare the results of the last one. A
    // value of -1 means that the images differ in size or format.
    state.counters["maxDiff"] = LargestDifference(engineFile, tificcFile);
    state.counters["lcmsDiff"] = LargestDifference(lcmsFile, tificcFile);
    // Only the converted files go. The source images and profiles stay for the next run.
    for (const fs::path& file : {engineFile, tificcFile, lcmsFile, folder / "here.tif"})
        fs::remove(file);
}
} // namespace

int main(int argc, char** argv)
{
    // The engine keeps its preferences in the home folder: the bench's, and its driver's, stay in
    // its own.
    VhBenchUseHome(WorkFolder() / "home");
    // --big belongs to this program, so it is taken out of the arguments before Google Benchmark
    // parses them.
    bool big = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--big") == 0)
            big = true;
        else
            rest.push_back(argv[i]);
    // Rows are registered while running because the choice depends on --big. Real time is used
    // because CPU time would leave out the work of the child processes.
    for (const ColorMatchBenchRow& row : kColorMatchRows)
        if (big || row.side < 10000)
            benchmark::RegisterBenchmark((std::string("BM_ColorMatch/") + row.name).c_str(),
                                         BM_ColorMatch, row)
                ->Unit(benchmark::kSecond)
                ->Iterations(1)
                ->UseRealTime();
    // Initialize removes the flags it recognises from this list and lowers the count to match.
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
