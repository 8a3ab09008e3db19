// Device links of this engine beside LittleCMS's linkicc and ArgyllCMS's collink, each judged by
// LittleCMS alone (VhDeviceLinkPeersEval.h): the plain links from sRGB and AdobeRGB, a
// keep-separation link between two presses, a press linked to itself, plain, with the press's own
// ink limit and with 260 %, and the ink-saving methods. The engine's links are made as the user
// makes them: the device-link window (4230) and the ink-saving window (4280) driven by their
// messages and saved through the batch job list, or the colour engine's link function
// (VhLinkProfiles), each in a process of its own so that its time and peak memory are its own.
// The peers run from argument vectors.
//
// The printer profiles come from Debian's FOGRA39L.ti3 and TR006.ti3 (icc-profiles-free), by
// ArgyllCMS colprof -qm with a Lab connection space (set "colprof") and with an XYZ one (-ax, set
// "colprof-xyz"), and by this engine's printer-profile computation with the printer window's
// default preset (VhPrinterProfileBuildDriver --preset); they and the peers' links are cached in
// the cache folder and made only once.
//   VhDeviceLinkPeersBench [--cache DIR] [--set colprof|colprof-xyz|engine] [--case TEXT]
//                          [--timing]
// --timing adds the 17^4 keep-separation link on one processor beside collink's; pin the run
// (taskset -c 13) for it.

#include "AmbriskEngineApi.h"
#include "VhAppABXBatchProfiler.h"
#include "VhAppDeviceLinkWindow2.h"
#include "VhAppInkSaveWindow.h"
#include "VhApplication.h"
#include "VhBenchHome.h"
#include "VhCommBoundary.h"
#include "VhCommandNames.h"
#include "VhDeviceLinkPeersEval.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhProfileList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct PeersRun
{
    bool ok = false;
    double seconds = 0.0;
    long peakKB = 0;
};

double PeersSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pins the calling process to the first processor it may use.
void PinToOneProcessor()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
        {
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof(set), &set);
            return;
        }
}

PeersRun PeersWait(pid_t pid, std::chrono::steady_clock::time_point start)
{
    PeersRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid)
    {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.seconds = PeersSecondsSince(start);
        run.peakKB = usage.ru_maxrss;
    }
    return run;
}

// A program from an argument vector, its output dropped, in the given folder.
PeersRun PeersSpawn(const std::vector<std::string>& arguments, const fs::path& folder, bool pin)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    cpu_set_t saved;
    const bool restore = pin && sched_getaffinity(0, sizeof(saved), &saved) == 0;
    if (pin) PinToOneProcessor();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    if (restore) sched_setaffinity(0, sizeof(saved), &saved);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return PeersRun();
    return PeersWait(pid, start);
}

// A peer's link, made once: its run's time and memory are kept beside it.
PeersRun PeersCachedLink(const std::vector<std::string>& arguments, const fs::path& link, bool pin)
{
    const fs::path note = fs::path(link).replace_extension(".run");
    PeersRun run;
    if (fs::exists(link) && fs::exists(note))
    {
        std::ifstream in(note);
        in >> run.seconds >> run.peakKB;
        run.ok = bool(in);
        if (run.ok) return run;
    }
    fs::remove(link);
    run = PeersSpawn(arguments, link.parent_path(), pin);
    run.ok = run.ok && fs::exists(link);
    if (run.ok) std::ofstream(note) << run.seconds << " " << run.peakKB << "\n";
    return run;
}

int32_t PeersDropUI(int32_t, int32_t, const char*, int32_t, int32_t)
{
    return 0;
}

enum class PeersWindow
{
    DeviceLink,
    InkSaving,
    // The colour engine's VhLinkProfiles, relative colorimetric, 17 grid points.
    LinkFunction
};

struct PeersCase
{
    const char* name;
    // Source and destination by their installed names: "sRGB", "AdobeRGB", "FOGRA39", "TR006",
    // and "FOGRA39Lab", colprof's Lab-connection profile of FOGRA39 whatever the set.
    const char* source;
    const char* destination;
    PeersWindow window;
    // Device-link window and link function: link type; the window's black-point and total-ink
    // texts ("" leaves the window's).
    int32_t linkType;
    const char* blackPoint;
    const char* inkTotal;
    // Ink-saving window: the method and the CMY replaced by black (negative leaves the window's).
    int32_t method;
    int32_t replaceCMY;
    // The peers' own arguments; an empty list: no such peer.
    std::vector<std::string> linkicc;
    std::vector<std::string> collink;
    // The total the links must hold; 0: the destination's own limit.
    double inkLimit;
    // Only in this set of profiles; null: in every set.
    const char* onlySet = nullptr;
};

// The case the one-processor timing builds at 17^4 nodes.
constexpr const char* kPeersTimingCase = "FOGRA39 -> TR006, keep separation";

const std::vector<PeersCase>& PeersCases()
{
    using W = PeersWindow;
    static const std::vector<std::string> keepK{"-qm", "-G", "-kt", "-ir"};
    static const std::vector<std::string> maxK{"-qm", "-G", "-kx", "-ir"};
    static const std::vector<PeersCase> cases = {
        {"sRGB -> FOGRA39, plain",
         "sRGB",
         "FOGRA39",
         W::DeviceLink,
         0,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"sRGB -> FOGRA39, own separation",
         "sRGB",
         "FOGRA39",
         W::DeviceLink,
         6,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"AdobeRGB -> FOGRA39, plain",
         "AdobeRGB",
         "FOGRA39",
         W::DeviceLink,
         0,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"FOGRA39 -> TR006, keep separation",
         "FOGRA39",
         "TR006",
         W::DeviceLink,
         1,
         "",
         "",
         0,
         -1,
         {"-t11"},
         keepK,
         0.0},
        {"FOGRA39 self, keep separation",
         "FOGRA39",
         "FOGRA39",
         W::DeviceLink,
         1,
         "",
         "",
         0,
         -1,
         {},
         keepK,
         0.0},
        {"FOGRA39 self, plain",
         "FOGRA39",
         "FOGRA39",
         W::DeviceLink,
         0,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"TR006 self, keep separation",
         "TR006",
         "TR006",
         W::DeviceLink,
         1,
         "",
         "",
         0,
         -1,
         {},
         keepK,
         0.0},
        {"TR006 self, plain",
         "TR006",
         "TR006",
         W::DeviceLink,
         0,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"FOGRA39Lab -> FOGRA39, keep separation",
         "FOGRA39Lab",
         "FOGRA39",
         W::DeviceLink,
         1,
         "",
         "",
         0,
         -1,
         {"-t11"},
         keepK,
         0.0,
         "colprof-xyz"},
        {"sRGB -> FOGRA39, link function",
         "sRGB",
         "FOGRA39",
         W::LinkFunction,
         0,
         "",
         "",
         0,
         -1,
         {"-t1"},
         {"-qm", "-G", "-ir"},
         0.0},
        {"FOGRA39 self, link function type 1",
         "FOGRA39",
         "FOGRA39",
         W::LinkFunction,
         1,
         "",
         "",
         0,
         -1,
         {},
         keepK,
         0.0},
        {"FOGRA39 self, keep separation, black point Auto",
         "FOGRA39",
         "FOGRA39",
         W::DeviceLink,
         1,
         "100 100 100 100 Auto",
         "",
         0,
         -1,
         {},
         keepK,
         0.0},
        {"FOGRA39 self, total ink 260",
         "FOGRA39",
         "FOGRA39",
         W::DeviceLink,
         1,
         "100 100 100 100 Auto",
         "260",
         0,
         -1,
         {"-t11", "-k260"},
         {"-qm", "-G", "-kt", "-ir", "-l260"},
         260.0},
        // As the window's slider sends the total: black point, total and black total together.
        {"FOGRA39 self, total ink 260 by the slider",
         "FOGRA39",
         "FOGRA39",
         W::DeviceLink,
         1,
         "54 54 52 100 Auto",
         "260",
         0,
         -1,
         {"-t11", "-k260"},
         {"-qm", "-G", "-kt", "-ir", "-l260"},
         260.0},
        {"FOGRA39 ink saving, Standard",
         "FOGRA39",
         "FOGRA39",
         W::InkSaving,
         0,
         "",
         "",
         0,
         -1,
         {},
         maxK,
         0.0},
        {"FOGRA39 ink saving, Replace CMY 100",
         "FOGRA39",
         "FOGRA39",
         W::InkSaving,
         0,
         "",
         "",
         0,
         100,
         {},
         maxK,
         0.0},
        {"FOGRA39 ink saving, MaxK",
         "FOGRA39",
         "FOGRA39",
         W::InkSaving,
         0,
         "",
         "",
         3,
         -1,
         {},
         maxK,
         0.0},
        {"FOGRA39 ink saving, Standard, total ink 260",
         "FOGRA39",
         "FOGRA39",
         W::InkSaving,
         0,
         "",
         "260 Lock",
         0,
         -1,
         {"-t11", "-k260"},
         {"-qm", "-G", "-kt", "-ir", "-l260"},
         260.0},
    };
    return cases;
}

struct PeersProfiles
{
    std::string set;
    fs::path folder;
    fs::path FileOf(const std::string& name) const
    {
        if (name == "sRGB") return "/usr/share/color/icc/sRGB.icc";
        if (name == "AdobeRGB") return "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
        if (name == "FOGRA39Lab") return folder.parent_path() / "colprof" / "FOGRA39.icc";
        return folder / (name + ".icc");
    }
};

fs::path PeersProgramFolder()
{
    return fs::canonical("/proc/self/exe").parent_path();
}

// The two presses' profiles of a set, made when the cache lacks them; the XYZ set needs
// colprof's Lab-connection FOGRA39 beside its own.
bool PeersMakeProfiles(const PeersProfiles& profiles)
{
    if (profiles.set == "colprof-xyz" &&
        !PeersMakeProfiles({"colprof", profiles.folder.parent_path() / "colprof"}))
        return false;
    fs::create_directories(profiles.folder);
    const std::pair<const char*, const char*> presses[] = {{"FOGRA39", "FOGRA39L"},
                                                           {"TR006", "TR006"}};
    for (const auto& [name, data] : presses)
    {
        const fs::path target = profiles.FileOf(name);
        if (fs::exists(target)) continue;
        const fs::path ti3 = profiles.folder / (std::string(name) + ".ti3");
        fs::copy_file(fs::path("/usr/share/color/icc") / (std::string(data) + ".ti3"), ti3,
                      fs::copy_options::overwrite_existing);
        std::printf("making the %s profile of %s ...\n", profiles.set.c_str(), name);
        std::fflush(stdout);
        const std::string description = std::string(name) + " " + profiles.set + " -qm";
        const PeersRun run =
            profiles.set == "colprof"
                ? PeersSpawn({"colprof", "-qm", "-D", description, "-O", target.string(),
                              (profiles.folder / name).string()},
                             profiles.folder, false)
            : profiles.set == "colprof-xyz"
                ? PeersSpawn({"colprof", "-qm", "-ax", "-D", description, "-O", target.string(),
                              (profiles.folder / name).string()},
                             profiles.folder, false)
                : PeersSpawn({(PeersProgramFolder() / "VhPrinterProfileBuildDriver").string(),
                              "--preset", ti3.string(), target.string()},
                             profiles.folder, false);
        if (!run.ok || !fs::exists(target)) return false;
    }
    return true;
}

// Passes over the batch job list, as the program's idle messages do, until every job has
// ended.
void PeersFinishBatchJobs()
{
    VhAppABXBatchProfiler* batch = VhAppABXBatchProfiler::PeekInstance();
    if (!batch) return;
    const auto ended = [batch]
    {
        for (const VhAppABXBatchProfiler::Job& job : batch->GetJobs())
            if (!(job.status & (VhAppABXBatchProfiler::Done | VhAppABXBatchProfiler::Failed)))
                return false;
        return !batch->HasRunningJob();
    };
    while (!ended())
    {
        VhCommObject::Broadcast(VhCommMessage(0, batch->GetHandle(), 0, VhString(""), 0));
        usleep(10000);
    }
}

// The user's folders of a child; its parent removes them when the child has ended, after the
// engine wrote its settings there on the way out.
fs::path PeersChildHome(pid_t pid)
{
    return fs::temp_directory_path() / ("VhDeviceLinkPeers" + std::to_string(pid));
}

// The child's side of the engine's link: the user's folders in a home of its own, the case's
// profiles installed, the window opened, set by its messages and saved. Exit code 0 on success.
int PeersProjectChild(const PeersCase& c, const PeersProfiles& profiles, const fs::path& link,
                      int32_t gridSize)
{
    try
    {
        const fs::path home = PeersChildHome(getpid());
        VhBenchUseHome(home);
        const fs::path icc = home / "data" / "icc";
        fs::create_directories(icc);
        for (const char* name : {c.source, c.destination})
            fs::copy_file(profiles.FileOf(name), icc / (std::string(name) + ".icc"),
                          fs::copy_options::overwrite_existing);
        if (c.window == PeersWindow::LinkFunction)
        {
            const auto spec = [](const fs::path& path)
            {
                VhFileSpecRef ref = VhNewFileSpecRef();
                VhName2FileSpec(ref, path.c_str());
                return ref;
            };
            VhFileSpecRef refs[] = {spec(link), spec(profiles.FileOf(c.source)),
                                    spec(profiles.FileOf(c.destination))};
            const int32_t result =
                VhLinkProfiles(refs[0], refs[1], refs[2], 17, 1, c.linkType, nullptr, nullptr);
            for (VhFileSpecRef ref : refs)
                VhFreeFileSpecRef(ref);
            return result == 0 && fs::exists(link) ? 0 : 1;
        }
        VhApplication application;
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(icc.c_str())));
        VhProfileListMgr::Instance()->SetFolders(folders);
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        VhSetUICommFunc(&PeersDropUI);
        // The save goes to the batch job list, as the program's saves do.
        VhGlobalDataSetLong("BatchProfiling", 1);
        fs::remove(link);
        const VhString path(link.c_str());
        if (c.window == PeersWindow::DeviceLink)
        {
            auto* window = new VhAppDeviceLinkWindow2();
            window->OpenWindow(0);
            const int32_t handle = window->GetHandle();
            const auto send = [handle](int32_t command, int32_t value1, const char* text)
            { VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text), 0)); };
            const VhString src = VhString(c.source) + ".icc",
                           dst = VhString(c.destination) + ".icc";
            // The type first, as a user who picks the link before the profiles: the window's
            // preset keeps its own black point ("Auto") then.
            send(VhDeviceLinkDLType, c.linkType, "");
            send(VhDeviceLinkICCSrc, VhFindFileNameInList(window->GetSourceList(), src), "");
            send(VhDeviceLinkICCDst, VhFindFileNameInList(window->GetDestinationList(), dst), "");
            send(VhDeviceLinkDLType, c.linkType, "");
            send(VhDeviceLinkRendering, 1, "");
            if (*c.blackPoint) send(VhDeviceLinkKPoint, 0, c.blackPoint);
            // The black point's total (4251) lowers the window's total; the total alone
            // (4250) never falls below it.
            if (*c.inkTotal) send(VhDeviceLinkBlackTAC, 0, c.inkTotal);
            if (*c.inkTotal) send(VhDeviceLinkTAC, 0, c.inkTotal);
            if (gridSize > 0) send(VhDeviceLinkGridSize, gridSize, "");
            window->SaveProfile(path, 0, 0);
            send(VhCloseWindow, 0, "");
        }
        else
        {
            auto* window = new VhAppInkSaveWindow();
            window->OpenWindow(0);
            const int32_t handle = window->GetHandle();
            const auto send = [handle](int32_t command, int32_t value1, const char* text)
            { VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text), 0)); };
            send(VhDeviceLinkICCDst, 0, "");
            send(VhInkSaveMethod, c.method, "");
            if (c.replaceCMY >= 0) send(VhDeviceLinkReplaceCMY, c.replaceCMY, "");
            if (*c.inkTotal) send(VhDeviceLinkTAC, 0, c.inkTotal);
            if (gridSize > 0) send(VhDeviceLinkGridSize, gridSize, "");
            window->SaveProfile(path, 0, 0);
            send(VhCloseWindow, 0, "");
        }
        PeersFinishBatchJobs();
        return fs::exists(link) ? 0 : 1;
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "%s: %s\n", c.name, error.GetText());
    }
    return 1;
}

PeersRun PeersProjectLink(const PeersCase& c, const PeersProfiles& profiles, const fs::path& link,
                          int32_t gridSize, bool pin)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (pin) PinToOneProcessor();
        _exit(PeersProjectChild(c, profiles, link, gridSize));
    }
    const PeersRun run = PeersWait(pid, start);
    if (pid > 0) fs::remove_all(PeersChildHome(pid));
    return run;
}

void PeersPrintHeader()
{
    std::printf("%-9s %5s %5s %5s %6s %6s %6s %6s %6s %4s %4s %6s %6s %6s %5s %5s %6s %6s %7s "
                "%6s\n",
                "peer", "n", "mean", "p95", "max", "plain", "K-CMY", "purity", "TAC", "over", "rev",
                "save%", "imgmax", "img%", "K100m", "K100", "K100mx", "K100c", "time s", "MB");
}

void PeersPrintRow(const char* peer, const VhLinkScore& s, const PeersRun& run)
{
    if (!run.ok || !s.valid)
    {
        std::printf("%-9s failed\n", peer);
        return;
    }
    std::printf("%-9s %5d %5.2f %5.2f %6.2f %6.2f %6.2f %6.2f %6.1f %4d %4d %6.2f %6.2f %6.2f "
                "%5.2f %5.2f %6.2f %6.1f %7.2f %6.1f\n",
                peer, s.inGamut, s.mean, s.p95, s.max, s.plainMax, s.kOnlyCMY, s.purity, s.maxTotal,
                s.overLimit, s.reversals, 100.0 * s.saving, s.imageMax, 100.0 * s.imageSaving,
                s.fullBlackMean, s.fullBlackP95, s.fullBlackMax, s.fullBlackCMY, run.seconds,
                double(run.peakKB) / 1024.0);
}

// CMYK inputs in percent, RGB ones 0..255; the RGB rows add the source's and the print's
// lightness.
void PeersPrintProbes(const VhLinkJudge& judge, const char* peer, const fs::path& link)
{
    static const std::vector<std::vector<double>> cmykProbes = {
        {0, 0, 100, 100},  {0, 0, 100, 50}, {0, 100, 100, 100}, {100, 100, 0, 100},
        {0, 60, 100, 100}, {100, 0, 0, 0},  {0, 0, 0, 60}};
    static const std::vector<std::vector<double>> rgbProbes = {{32, 32, 32}, {128, 128, 128}};
    const bool cmyk = judge.Channels() == 4;
    std::printf("  %-7s", peer);
    for (const std::vector<double>& probe : cmyk ? cmykProbes : rgbProbes)
    {
        std::vector<double> in = probe;
        std::string name;
        for (double& v : in)
        {
            if (!name.empty()) name += '/';
            name += std::to_string(int32_t(v));
            if (!cmyk) v /= 255.0;
        }
        std::array<double, 4> out{};
        double sourceL = 0.0, printedL = 0.0;
        const double e = judge.Probe(link.string(), in, out, sourceL, printedL);
        std::printf(" %s->%.1f/%.1f/%.1f/%.1f (%.1f", name.c_str(), out[0], out[1], out[2], out[3],
                    e);
        if (!cmyk) std::printf(", L* %.2f->%.2f", sourceL, printedL);
        std::printf(")");
    }
    std::printf("\n");
}

std::string PeersSlug(const std::string& text)
{
    std::string slug;
    for (char ch : text)
        slug += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return slug;
}

void PeersRunSet(const PeersProfiles& profiles, const std::string& filter)
{
    std::printf("\n== printer profiles made by %s\n", profiles.set.c_str());
    for (const PeersCase& c : PeersCases())
    {
        if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos) continue;
        if (c.onlySet && profiles.set != c.onlySet) continue;
        const fs::path src = profiles.FileOf(c.source), dst = profiles.FileOf(c.destination);
        const bool cmyk = std::strcmp(c.source, "sRGB") != 0 && std::strcmp(c.source, "AdobeRGB");
        const double limit = c.inkLimit > 0.0 ? c.inkLimit : VhProfileInkLimit(dst.string());
        const VhLinkJudge judge(src.string(), dst.string(), cmyk, limit);
        std::printf("\n%s (ink limit %.0f %%)\n", c.name, limit);
        if (!judge.Ready())
        {
            std::printf("LittleCMS cannot read the profiles\n");
            continue;
        }
        PeersPrintHeader();
        const std::string stem = profiles.set + "_" + PeersSlug(c.name);
        const fs::path project = profiles.folder / (stem + "_project.icc");
        PeersPrintRow("project", judge.Score(project.string()),
                      PeersProjectLink(c, profiles, project, 0, false));
        struct Peer
        {
            const char* name;
            std::string program;
            const std::vector<std::string>& options;
        };
        const Peer peers[] = {{"linkicc", "linkicc", c.linkicc}, {"collink", "collink", c.collink}};
        std::vector<std::pair<const char*, fs::path>> made{{"project", project}};
        for (const Peer& peer : peers)
        {
            if (peer.options.empty()) continue;
            std::string key;
            for (const std::string& o : peer.options)
                key += o;
            const fs::path link =
                profiles.folder /
                (profiles.set + "_" + peer.name + "_" +
                 PeersSlug(std::string(c.source) + "_" + c.destination + key) + ".icc");
            std::vector<std::string> arguments{peer.program};
            arguments.insert(arguments.end(), peer.options.begin(), peer.options.end());
            if (peer.program == "linkicc")
                arguments.insert(arguments.end(),
                                 {"-o", link.string(), src.string(), dst.string()});
            else
                arguments.insert(arguments.end(), {src.string(), dst.string(), link.string()});
            PeersPrintRow(peer.name, judge.Score(link.string()),
                          PeersCachedLink(arguments, link, false));
            made.push_back({peer.name, link});
        }
        for (const auto& [name, link] : made)
            PeersPrintProbes(judge, name, link);
    }
}

// The 17^4 keep-separation link on one processor, this engine's window beside collink.
void PeersRunTiming(const PeersProfiles& profiles)
{
    const auto keep =
        std::find_if(PeersCases().begin(), PeersCases().end(),
                     [](const PeersCase& c) { return std::strcmp(c.name, kPeersTimingCase) == 0; });
    if (keep == PeersCases().end()) return;
    const PeersCase& c = *keep;
    const fs::path project = profiles.folder / (profiles.set + "_timing_project.icc");
    const PeersRun own = PeersProjectLink(c, profiles, project, 17, true);
    const fs::path peer = profiles.folder / (profiles.set + "_timing_collink.icc");
    fs::remove(peer);
    const PeersRun argyll = PeersSpawn({"collink", "-qm", "-G", "-kt", "-ir", "-r", "17",
                                        profiles.FileOf("FOGRA39").string(),
                                        profiles.FileOf("TR006").string(), peer.string()},
                                       profiles.folder, true);
    std::printf("\n17^4 keep-separation link FOGRA39 -> TR006 (%s), one processor: project %.2f s "
                "%.1f MB%s, collink -G -kt -r 17 %.2f s %.1f MB%s\n",
                profiles.set.c_str(), own.seconds, double(own.peakKB) / 1024.0,
                own.ok ? "" : " (failed)", argyll.seconds, double(argyll.peakKB) / 1024.0,
                argyll.ok ? "" : " (failed)");
}
} // namespace

int main(int argc, char** argv)
{
    std::string cache, onlySet, filter;
    bool timing = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--cache" && i + 1 < argc)
            cache = argv[++i];
        else if (a == "--set" && i + 1 < argc)
            onlySet = argv[++i];
        else if (a == "--case" && i + 1 < argc)
            filter = argv[++i];
        else if (a == "--timing")
            timing = true;
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--cache DIR] [--set colprof|colprof-xyz|engine] "
                         "[--case TEXT] [--timing]\n",
                         argv[0]);
            return 2;
        }
    }
    if (cache.empty())
    {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        cache = (xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : "/tmp") / ".cache")
                    .append("VhDeviceLinkPeersBench")
                    .string();
    }
    for (const char* set : {"colprof", "colprof-xyz", "engine"})
    {
        if (!onlySet.empty() && onlySet != set) continue;
        PeersProfiles profiles{set, fs::path(cache) / set};
        if (!PeersMakeProfiles(profiles))
        {
            std::printf("the %s profiles could not be made\n", set);
            continue;
        }
        PeersRunSet(profiles, filter);
        if (timing) PeersRunTiming(profiles);
    }
    return 0;
}
