/*
 * Calendar times, a millisecond clock, replaceable system hooks and process-wide heap settings for
 * the rest of the program. Dates are plain local-time fields: they are read from the system or
 * from text, compared field by field, and turned into seconds only when a difference is needed.
 * Sleep, beep, keep-awake and key queries go through hook slots shared under one mutex; each call
 * copies its hook first and runs the copy unlocked. An empty slot falls back to a built-in action,
 * or to "not held" for keys.
 */
#include "VhSystem.h"

#include "VhDebug.h"
#include "VhError.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// The function-local static is set by whichever call comes first, so an initializer elsewhere that
// asks for the clock before g_StartTaken is set still gets a valid start.
Clock::time_point ProcessStart()
{
    static const Clock::time_point start = Clock::now();
    return start;
}
// Taken during start-up, so the clock counts from the start of the process.
const Clock::time_point g_StartTaken = ProcessStart();

// Guards the four slots below. It is held only while a slot is copied or swapped, never while a
// hook runs, so a hook may itself install another one.
std::mutex g_HookMutex;
VhSystem::SleepFunction g_Sleep;
VhSystem::KeepAwakeFunction g_KeepAwake;
VhSystem::BeepFunction g_Beep;
VhSystem::KeyStateFunction g_KeyState;

// Hands back the old hook so that a caller can put it back later.
template <class F> F Replace(F& slot, F function)
{
    std::lock_guard<std::mutex> lock(g_HookMutex);
    F previous = std::move(slot);
    slot = std::move(function);
    return previous;
}

// Returns a copy, since the slot may be replaced while the caller runs it. For the same reason an
// old hook can still be running after Replace has returned.
template <class F> F Current(const F& slot)
{
    std::lock_guard<std::mutex> lock(g_HookMutex);
    return slot;
}

VhDateTime FromTm(const struct tm& t)
{
    return VhDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// One number as scanf's "%d" reads it, saturated to 32 bits; false when none starts here.
bool ReadNumber(const std::string& text, size_t& pos, int32_t& value)
{
    while (pos < text.size() && isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    // The sign and digits are read through p, so a lone sign leaves pos in front of it; only the
    // white space stays skipped.
    size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || !isdigit(static_cast<unsigned char>(text[p]))) return false;
    int64_t n = 0;
    // Capped at 2147483648, one above INT32_MAX, on every digit: n * 10 cannot overflow 64 bits
    // however long the number is, and -2147483648 still comes out exact.
    for (; p < text.size() && isdigit(static_cast<unsigned char>(text[p])); ++p)
        n = std::min<int64_t>(n * 10 + (text[p] - '0'), int64_t(INT32_MAX) + 1);
    n = negative ? -n : std::min<int64_t>(n, INT32_MAX);
    value = int32_t(n);
    pos = p;
    return true;
}
} // namespace

VhDateTime::VhDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second)
    : year(year), month(month), day(day), hour(hour), minute(minute), second(second)
{
}

VhDateTime VhDateTime::Now()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    if (now == time_t(-1) || !localtime_r(&now, &local)) VH_THROW(VhUndefProc);
    return FromTm(local);
}

// Separators become blanks, so "2024-03-05 14:30" yields five numbers and second 0. Reading stops
// at the first thing that is no number. Fewer than three numbers throw before any field changes;
// an hour without a minute is dropped. Ranges are left to IsValid, and the zone fields keep their
// values.
void VhDateTime::Parse(const VhString& text)
{
    std::string s(text.CStr(), size_t(text.Length()));
    for (char& c : s)
        if (c == '-' || c == ':') c = ' ';
    int32_t values[6] = {};
    size_t pos = 0;
    int32_t count = 0;
    while (count < 6 && ReadNumber(s, pos, values[count]))
        ++count;
    if (count < 3) VH_THROW(VhFormatErr);
    if (count < 5) values[3] = values[4] = 0;
    if (count < 6) values[5] = 0;
    year = values[0];
    month = values[1];
    day = values[2];
    hour = values[3];
    minute = values[4];
    second = values[5];
}

// Checks each field on its own: day 31 passes in every month, and the year is not looked at.
bool VhDateTime::IsValid() const
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The first differing field decides, from year down to second. The zone is ignored, so 0 does not
// imply operator==, which compares the zone too.
int32_t VhDateTime::Compare(const VhDateTime& other) const
{
    const int32_t a[] = {year, month, day, hour, minute, second};
    const int32_t b[] = {other.year, other.month,  other.day,
                         other.hour, other.minute, other.second};
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

int64_t VhDateTime::ToTime() const
{
    const time_t now = time(nullptr);
    struct tm fields = {};
    if (!localtime_r(&now, &fields)) return int64_t(now);
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = day;
    fields.tm_mon = month - 1;
    fields.tm_year = year - 1900;
    // Standard time throughout, so that a difference never gains or loses a summer hour.
    fields.tm_isdst = 0;
    // Reads the fields as local time, whatever the zone fields say, and carries excess over: April
    // 31 counts as May 1.
    return int64_t(mktime(&fields));
}

int64_t VhDateTime::SecondsSince(const VhDateTime& other) const
{
    return ToTime() - other.ToTime();
}

bool operator==(const VhDateTime& a, const VhDateTime& b)
{
    return a.Compare(b) == 0 && a.zoneHours == b.zoneHours && a.zoneMinutes == b.zoneMinutes &&
           a.zoneDesignator == b.zoneDesignator;
}

VhString VhDateTime::ToDateString() const
{
    return VhString::Format("%04d-%02d-%02d", year, month, day);
}

VhString VhDateTime::ToDateTimeString() const
{
    return VhString::Format("%d-%d-%d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

// Null separators give the compact form, such as 20240305T140709. The designator 'Z' stands alone;
// another nonzero one is followed by the offset, so '+' with 5 and 30 and ":" ends in +05:30.
VhString VhDateTime::ToISO8601(const char* dateSeparator, const char* timeSeparator) const
{
    const char* ds = dateSeparator ? dateSeparator : "";
    const char* ts = timeSeparator ? timeSeparator : "";
    VhString text = VhString::Format("%04d%s%02d%s%02d", year, ds, month, ds, day);
    text += VhString::Format("T%02d%s%02d%s%02d", hour, ts, minute, ts, second);
    if (zoneDesignator != 0)
    {
        text += zoneDesignator;
        if (zoneDesignator != 'Z')
            text += VhString::Format("%02d%s%02d", zoneHours, ts, zoneMinutes);
    }
    return text;
}

VhString VhDateTime::ToFileString(bool withSeconds) const
{
    return ToFileStringWithSeparator(" ", withSeconds);
}

// Puts dashes between the time parts, as in "20240305 14-07-09" with a blank as separator.
VhString VhDateTime::ToFileStringWithSeparator(const char* separator, bool withSeconds) const
{
    VhString text = VhString::Format("%d%02d%02d%s%02d-%02d", year, month, day,
                                     separator ? separator : "", hour, minute);
    if (withSeconds) text += VhString::Format("-%02d", second);
    return text;
}

VhDateTime VhSystem::GetFileTime(const VhFileSpec& spec)
{
    struct stat st = {};
    if (stat(spec.GetNativePath().CStr(), &st) != 0) VH_THROW(VhNotFound);
    struct tm local = {};
    if (!localtime_r(&st.st_mtime, &local)) VH_THROW(VhUndefProc);
    return FromTm(local);
}

uint32_t VhSystem::GetClock()
{
    (void)g_StartTaken;
    const auto elapsed = Clock::now() - ProcessStart();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// A now of 0 means the present clock. With start 1000, a now of 900 gives 0; with start
// 4000000000, a now of 500 gives 500.
uint32_t VhSystem::ElapsedClock(uint32_t start, uint32_t now)
{
    if (now == 0) now = GetClock();
    if (now >= start) return now - start;
    // A value from half the start upward is taken as a clock that went backwards, not one that
    // wrapped.
    return now >= start / 2 ? 0 : now;
}

void VhSystem::Sleep(int32_t milliseconds)
{
    if (milliseconds <= 0) return;
    if (const SleepFunction sleep = Current(g_Sleep))
        sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void VhSystem::Beep(int32_t kind)
{
    if (const BeepFunction beep = Current(g_Beep))
    {
        beep(kind);
        return;
    }
    // No sound device is assumed; the log shows what would have sounded.
    if (kind == 1)
        VhDebugPrintf(0, "Beep: 250 Hz, 250 ms");
    else
        VhDebugPrintf(0, "Beep: 2150 Hz, 50 ms");
}

void VhSystem::KeepAwake(bool on)
{
    if (const KeepAwakeFunction keepAwake = Current(g_KeepAwake))
        keepAwake(on);
    else
        VhDebugPrintf(0, "KeepAwake: %s (no power service attached)", on ? "on" : "off");
}

bool VhSystem::IsKeyDown(int32_t key, int32_t secondKey)
{
    const KeyStateFunction keyState = Current(g_KeyState);
    auto held = [&](int32_t code)
    {
        const bool known = code == VhKeyLeftShift || code == VhKeyRightShift || code == VhKeyAlt ||
                           code == VhKeyControl || code == VhKeyRightControl;
        // Without a hook, or for a code not listed above, a key counts as not held.
        return known && keyState && keyState(code);
    };
    return held(key) && (secondKey == 0 || held(secondKey));
}

VhString VhSystem::GetOSName()
{
    struct utsname name = {};
    if (uname(&name) != 0) return VhString("Linux");
    return VhString::Format("%s %s", name.sysname, name.release);
}

// As with the setters below, an empty function brings back the built-in behaviour.
VhSystem::SleepFunction VhSystem::SetSleepFunction(SleepFunction function)
{
    return Replace(g_Sleep, std::move(function));
}

VhSystem::KeepAwakeFunction VhSystem::SetKeepAwakeFunction(KeepAwakeFunction function)
{
    return Replace(g_KeepAwake, std::move(function));
}

VhSystem::BeepFunction VhSystem::SetBeepFunction(BeepFunction function)
{
    return Replace(g_Beep, std::move(function));
}

VhSystem::KeyStateFunction VhSystem::SetKeyStateFunction(KeyStateFunction function)
{
    return Replace(g_KeyState, std::move(function));
}

int32_t VhGetPlatformId()
{
    return 0x20000;
}

// Packs up to three leading numbers of the kernel release into the upper three bytes: "1.2.300-x"
// becomes 0x0102FF00. Computed once; 0 when uname fails.
int32_t VhGetSystemVersion()
{
    static const int32_t version = []
    {
        struct utsname name = {};
        if (uname(&name) != 0) return 0;
        int32_t parts[3] = {};
        const char* p = name.release;
        for (int i = 0; i < 3 && *p; ++i)
        {
            char* end = nullptr;
            const long n = strtol(p, &end, 10);
            if (end == p) break;
            // The top byte stops at 127 so that the packed value stays a positive int32_t.
            const long top = i == 0 ? 127 : 255;
            parts[i] = int32_t(n < 0 ? 0 : n > top ? top : n);
            p = *end == '.' ? end + 1 : end;
            if (*end != '.') break;
        }
        return ((parts[0] * 256 + parts[1]) * 256 + parts[2]) * 256;
    }();
    return version;
}

void VhKeepFreedBlocksInHeap()
{
#if defined(__GLIBC__)
    // The largest threshold glibc takes; images beyond it are still mapped on their own.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Free memory at the top of the heap goes back to the kernel only beyond 256 MiB, so that
    // later allocations find pages already mapped.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
