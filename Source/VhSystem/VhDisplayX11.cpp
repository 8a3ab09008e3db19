// The display backend over the X server: monitors, EDID and ramps through RandR, the current
// profile through the root window's _ICC_PROFILE atoms. It speaks xcb on a connection of its own
// for every call, so no Xlib error handler is shared with the toolkit.
#include "VhDisplayBackend.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhMD5.h"
#include "VhSystem.h"
#include "VhSystemInternal.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace
{
// xcb allocates replies and errors with malloc and leaves them to the caller, so they must go
// through free and not delete.
struct XcbFree
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

// One connection with RandR at 1.2 or above; Valid() is false without a server or without RandR.
class X11Connection
{
public:
    X11Connection()
    {
        int screenNumber = 0;
        // xcb_connect returns an object even when it fails, never null. The failure shows in
        // xcb_connection_has_error, and the object still has to be disconnected, which is why the
        // destructor does so unconditionally.
        m_Connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_Connection)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_Connection));
        // The display string may name a screen other than the first; its number is reached by
        // stepping through the list. If the server has fewer screens, rem reaches 0 and the
        // connection stays invalid.
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem) return;
        m_Root = screens.data->root;
        // This data belongs to the connection and must not be freed, hence the plain pointer
        // instead of an XcbReply.
        const xcb_query_extension_reply_t* randr =
            xcb_get_extension_data(m_Connection, &xcb_randr_id);
        if (!randr || !randr->present) return;
        // The request announces 1.6 as the highest version used here, and the reply says what the
        // server offers. A 1.4 server gives a valid connection without monitor objects, a 1.5
        // server one with them.
        XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
            m_Connection, xcb_randr_query_version(m_Connection, 1, 6), nullptr));
        if (!version || (version->major_version == 1 && version->minor_version < 2)) return;
        m_HasMonitors = version->major_version > 1 || version->minor_version >= 5;
        // Set last, so each early return above leaves the connection invalid.
        m_Valid = true;
    }
    ~X11Connection() { xcb_disconnect(m_Connection); }
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool Valid() const { return m_Valid; }
    bool HasMonitors() const { return m_HasMonitors; }
    xcb_connection_t* Get() const { return m_Connection; }
    xcb_window_t Root() const { return m_Root; }

    // XCB_ATOM_NONE when the atom does not exist and may not be made.
    xcb_atom_t Atom(const std::string& name, bool create) const
    {
        // The third argument is the protocol's only-if-exists flag: 1 makes the server answer
        // XCB_ATOM_NONE for an unknown name instead of creating an atom that would stay until the
        // server resets.
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_Connection,
            xcb_intern_atom(m_Connection, create ? 0 : 1, uint16_t(name.size()), name.data()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

private:
    xcb_connection_t* m_Connection = nullptr;
    xcb_window_t m_Root = 0;
    bool m_Valid = false;
    bool m_HasMonitors = false;
};

// A list entry together with the server ids that the EDID and ramp requests need. An id of 0 means
// there is none, and the methods below test for that before they send a request.
struct X11Monitor
{
    VhDisplayMonitor info;
    xcb_randr_output_t output = 0;
    xcb_randr_crtc_t crtc = 0;
};

std::string X11AtomName(const X11Connection& x, xcb_atom_t atom)
{
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(x.Get(), xcb_get_atom_name(x.Get(), atom), nullptr));
    if (!reply) return std::string();
    // The name in the reply has no terminating NUL, so its length has to be passed along.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       size_t(xcb_get_atom_name_name_length(reply.get())));
}

// The output's name and its CRTC (0 when it has none).
std::string X11OutputName(const X11Connection& x, xcb_randr_output_t output, xcb_randr_crtc_t* crtc)
{
    XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        x.Get(), xcb_randr_get_output_info(x.Get(), output, XCB_CURRENT_TIME), nullptr));
    // Without a reply *crtc is left alone, so a monitor keeps its initial 0 and counts as having
    // no ramp.
    if (!info) return std::string();
    if (crtc) *crtc = info->crtc;
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                       size_t(xcb_randr_get_output_info_name_length(info.get())));
}

// The server's RandR 1.5 monitors.
std::vector<X11Monitor> X11ListMonitors(const X11Connection& x)
{
    std::vector<X11Monitor> out;
    // The last argument asks for active monitors only.
    XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        x.Get(), xcb_randr_get_monitors(x.Get(), x.Root(), 1), nullptr));
    if (!reply) return out;
    for (xcb_randr_monitor_info_iterator_t it =
             xcb_randr_get_monitors_monitors_iterator(reply.get());
         it.rem; xcb_randr_monitor_info_next(&it))
    {
        const xcb_randr_monitor_info_t* m = it.data;
        X11Monitor monitor;
        // The server reports a position and a size, while the rectangle takes two corners: a 1920
        // x 1080 monitor at x = 1920, y = 0 becomes (1920, 0, 3840, 1080).
        monitor.info.rect = VhRect(m->x, m->y, m->x + m->width, m->y + m->height);
        monitor.info.primary = m->primary != 0;
        // A monitor may span several outputs; the first one stands for it and supplies the name,
        // the EDID and the CRTC of the ramp. A monitor without outputs is named by its own atom
        // and keeps 0 for both ids.
        if (xcb_randr_monitor_info_outputs_length(m) > 0)
        {
            monitor.output = xcb_randr_monitor_info_outputs(m)[0];
            monitor.info.name = VhFromStd(X11OutputName(x, monitor.output, &monitor.crtc));
        }
        else
            monitor.info.name = VhFromStd(X11AtomName(x, m->name));
        out.push_back(monitor);
    }
    return out;
}

// The active CRTCs, for servers before RandR 1.5.
std::vector<X11Monitor> X11ListCrtcs(const X11Connection& x)
{
    std::vector<X11Monitor> out;
    // The "current" form returns what the server already knows and does not make it probe the
    // hardware again, which can be slow.
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            x.Get(), xcb_randr_get_screen_resources_current(x.Get(), x.Root()), nullptr));
    if (!resources) return out;
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
        x.Get(), xcb_randr_get_output_primary(x.Get(), x.Root()), nullptr));
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    for (int i = 0; i < count; ++i)
    {
        XcbReply<xcb_randr_get_crtc_info_reply_t> info(xcb_randr_get_crtc_info_reply(
            x.Get(), xcb_randr_get_crtc_info(x.Get(), crtcs[i], resources->config_timestamp),
            nullptr));
        // A CRTC without a mode drives nothing. Skipping it also means that list positions are not
        // CRTC numbers.
        if (!info || info->mode == XCB_NONE) continue;
        X11Monitor monitor;
        monitor.crtc = crtcs[i];
        monitor.info.rect = VhRect(info->x, info->y, info->x + info->width, info->y + info->height);
        // Cloned outputs share one CRTC and make a single entry, named after the first output.
        if (xcb_randr_get_crtc_info_outputs_length(info.get()) > 0)
        {
            monitor.output = xcb_randr_get_crtc_info_outputs(info.get())[0];
            monitor.info.name = VhFromStd(X11OutputName(x, monitor.output, nullptr));
            // Compared with the first output only; without a primary reply no entry is marked.
            monitor.info.primary = primary && primary->output == monitor.output;
        }
        out.push_back(monitor);
    }
    return out;
}

// GetMonitors and Find both build their list here, so an index means the same position in both.
// The list is built again on each call, so a monitor added or removed in between can shift the
// indices.
std::vector<X11Monitor> X11Monitors(const X11Connection& x)
{
    if (!x.Valid()) return {};
    if (x.HasMonitors())
    {
        std::vector<X11Monitor> monitors = X11ListMonitors(x);
        // An empty answer, or none at all, falls through to the CRTC list.
        if (!monitors.empty()) return monitors;
    }
    return X11ListCrtcs(x);
}

// The first monitor has no number in its atom name: 0 gives "_ICC_PROFILE" and 1 gives
// "_ICC_PROFILE_1". This is the usual convention on X, so other programs find the profile under
// the same name.
std::string X11ProfileAtomName(int32_t monitor)
{
    return monitor == 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(monitor);
}

std::string X11Digest(const std::string& bytes)
{
    VhMD5Context context;
    VhMD5Init(&context);
    VhMD5Update(&context, bytes.data(), uint32_t(bytes.size()));
    uint8_t digest[16];
    VhMD5Final(digest, &context);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Two digits per byte, high half first, make 32 characters in all: the byte 0x3f adds '3' and
    // then 'f'.
    for (const uint8_t byte : digest)
    {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

bool X11ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal outcome and does not set bad; only a read error
    // does. After a false result bytes may hold part of the file.
    return !in.bad();
}

// A file of the colour folder with the same bytes (same size, same MD5), else a file named by the
// MD5 in the per-user temporary folder; empty when neither can be had.
std::string X11ProfileFileFor(const std::string& bytes)
{
    const std::string digest = X11Digest(bytes);
    const std::string folder = VhStd(VhSystem::GetPlatformFolder(VhPlatformFolder::ColourProfiles));
    std::error_code error;
    // With the error argument, a folder that cannot be opened gives an empty range instead of an
    // exception.
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        {
            std::error_code entryError;
            // The size is compared first, so only files of equal length are read and hashed. A
            // failing file_size returns the largest possible value, which does not match, so such
            // an entry is skipped too.
            if (!entry.is_regular_file(entryError) || entry.file_size(entryError) != bytes.size())
                continue;
            std::string other;
            if (X11ReadWholeFile(entry.path().string(), other) && X11Digest(other) == digest)
                return entry.path().string();
        }
    const std::string temporary = VhStd(VhSystem::GetPlatformFolder(VhPlatformFolder::Temporary));
    if (temporary.empty()) return std::string();
    const std::string target = temporary + "/" + digest + ".icc";
    std::string existing;
    // The name alone is not enough; a file from an earlier call is reused only if its content is
    // identical.
    if (X11ReadWholeFile(target, existing) && existing == bytes) return target;
    // Written under a unique name in the same folder and renamed when complete. A rename within
    // one file system replaces the target in one step, so other processes do not see a
    // half-written profile under the final name.
    std::string part = temporary + "/" + digest + "-XXXXXX";
    // mkstemp replaces the six X characters in place, so part holds the real name afterwards.
    const int fd = mkstemp(part.data());
    if (fd < 0) return std::string();
    size_t written = 0;
    // write may take fewer bytes than asked for; the loop goes on from where it stopped and gives
    // up on 0 or an error.
    while (written < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // close stands first in the condition so that the descriptor is closed even after a short
    // write.
    const bool whole = close(fd) == 0 && written == bytes.size();
    // rename is tried only for a complete file; in either case of failure the partial file is
    // removed.
    if (!whole || rename(part.c_str(), target.c_str()) != 0)
    {
        unlink(part.c_str());
        return std::string();
    }
    return target;
}

class X11DisplayBackend : public VhDisplayBackend
{
public:
    std::vector<VhDisplayMonitor> GetMonitors() override
    {
        X11Connection x;
        std::vector<VhDisplayMonitor> out;
        for (const X11Monitor& monitor : X11Monitors(x))
            out.push_back(monitor.info);
        return out;
    }

    bool ReadEDID(int32_t monitor, std::vector<uint8_t>& bytes) override
    {
        X11Connection x;
        const std::optional<X11Monitor> m = Find(x, monitor);
        // An entry without an output has nothing to ask for an EDID.
        if (!m || !m->output) return false;
        const xcb_atom_t edid = x.Atom("EDID", false);
        if (edid == XCB_ATOM_NONE) return false;
        // A quarter more than a block, so a longer EDID is seen as such.
        XcbReply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
            x.Get(),
            xcb_randr_get_output_property(x.Get(), m->output, edid, XCB_ATOM_ANY, 0, 80, 0, 0),
            nullptr));
        // A property that the output lacks comes back with type and format 0, so this test covers
        // it as well.
        if (!reply || reply->type != XCB_ATOM_INTEGER || reply->format != 8) return false;
        const uint8_t* data = xcb_randr_get_output_property_data(reply.get());
        bytes.assign(data, data + reply->num_items);
        // The request reads at most 80 units of four bytes, 320 in all. A 384-byte EDID thus
        // delivers 320 bytes with bytes_after = 64; the vector gets the full length of 384, and
        // its last 64 bytes are zeros.
        bytes.resize(size_t(reply->num_items) + reply->bytes_after);
        return true;
    }

    bool GetProfile(int32_t monitor, VhFileSpec& profile) override
    {
        X11Connection x;
        if (!Find(x, monitor)) return false;
        // Only looked up, not created: when the atom does not exist, no profile can be stored
        // under it.
        const xcb_atom_t atom = x.Atom(X11ProfileAtomName(monitor), false);
        if (atom == XCB_ATOM_NONE) return false;
        // The property length is given in units of four bytes, so UINT32_MAX / 4 asks for the
        // whole property at once.
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            x.Get(), xcb_get_property(x.Get(), 0, x.Root(), atom, XCB_ATOM_ANY, 0, UINT32_MAX / 4),
            nullptr));
        // A missing property comes back with format 0 and ends here.
        if (!reply || reply->format != 8) return false;
        const int length = xcb_get_property_value_length(reply.get());
        if (length <= 0) return false;
        const std::string bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                size_t(length));
        // The server holds only the bytes of the profile and no path, so a file with the same
        // content is found or made.
        const std::string path = X11ProfileFileFor(bytes);
        if (path.empty())
        {
            VhDebugPrintf(0, "no file for the %d bytes of %s", length,
                          X11ProfileAtomName(monitor).c_str());
            return false;
        }
        profile = VhFileSpec(VhFromStd(path));
        return true;
    }

    VhString GetColorFolder() override
    {
        return VhSystem::GetPlatformFolder(VhPlatformFolder::ColourProfiles);
    }

    void InstallProfile(const VhFileSpec& profile) override
    {
        VhSystem::InstallColorProfile(profile);
    }

    // Stores the content of the file, not its path, in a property of the root window. The property
    // outlives this connection, and GetProfile reads it back.
    void AssociateProfile(int32_t monitor, const VhFileSpec& installed) override
    {
        const std::string path = VhStd(installed.GetNativePath());
        std::string bytes;
        // Read before connecting, so an unreadable file throws without changing anything on the
        // server. The stream does not promise to set errno, hence the fallback to EIO.
        if (!X11ReadWholeFile(path, bytes))
            VhThrowPathError(errno ? errno : EIO, "AssociateColorProfileWithDevice failed for",
                             path);
        X11Connection x;
        if (!Find(x, monitor))
            VhThrowSystemError(ENODEV,
                               VhString::Format("no X display for monitor %d", monitor).CStr());
        const xcb_atom_t atom = x.Atom(X11ProfileAtomName(monitor), true);
        // The checked request makes xcb wait for the server's verdict, so a refusal shows up here
        // and not in some later call. With format 8 the count is in bytes.
        XcbReply<xcb_generic_error_t> error(xcb_request_check(
            x.Get(), xcb_change_property_checked(x.Get(), XCB_PROP_MODE_REPLACE, x.Root(), atom,
                                                 XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()),
                                                 bytes.data())));
        // A broken connection yields no error object, so it needs a test of its own. xcb also
        // shuts the connection down when a request exceeds the server's maximum length, as a very
        // large profile could.
        if (error || atom == XCB_ATOM_NONE || xcb_connection_has_error(x.Get()))
            VhThrowSystemError(error ? error->error_code : EIO,
                               VhString::Format("AssociateColorProfileWithDevice failed for \"%s\"",
                                                VhStd(installed.GetFileName()).c_str())
                                   .CStr());
    }

    int32_t GetRampSize(int32_t monitor) override
    {
        X11Connection x;
        const std::optional<X11Monitor> m = Find(x, monitor);
        return m ? RampSize(x, *m) : 0;
    }

    void ReadRamp(int32_t monitor, std::vector<uint16_t>& ramp) override
    {
        X11Connection x;
        const std::optional<X11Monitor> m = Find(x, monitor);
        const int32_t size = m ? RampSize(x, *m) : 0;
        // A size above 0 implies that the monitor was found, and ThrowNoRamp does not return, so m
        // may be dereferenced below.
        if (size <= 0) ThrowNoRamp(monitor);
        XcbReply<xcb_randr_get_crtc_gamma_reply_t> reply(xcb_randr_get_crtc_gamma_reply(
            x.Get(), xcb_randr_get_crtc_gamma(x.Get(), m->crtc), nullptr));
        // The size came from a separate request and may have changed since; a mismatch would make
        // the copies below run past the reply's arrays.
        if (!reply || reply->size != size) ThrowNoRamp(monitor);
        // These point into the reply, which therefore has to live until the copies are done.
        const uint16_t* channels[3] = {xcb_randr_get_crtc_gamma_red(reply.get()),
                                       xcb_randr_get_crtc_gamma_green(reply.get()),
                                       xcb_randr_get_crtc_gamma_blue(reply.get())};
        ramp.clear();
        // The channels are laid end to end: with a size of 256 the result has 768 entries, green
        // starting at 256 and blue at 512.
        for (const uint16_t* channel : channels)
            ramp.insert(ramp.end(), channel, channel + size);
    }

    void WriteRamp(int32_t monitor, const std::vector<uint16_t>& ramp) override
    {
        X11Connection x;
        const std::optional<X11Monitor> m = Find(x, monitor);
        const int32_t size = m ? RampSize(x, *m) : 0;
        if (size <= 0) ThrowNoRamp(monitor);
        // xcb reads size entries from each of the three pointers below, so a shorter vector would
        // be read beyond its end. For a size of 256 exactly 768 entries pass.
        if (ramp.size() != size_t(3 * size))
            VH_THROW_MSG(VhInvalidGammaTable,
                         VhString::Format("a ramp of %d entries for a CRTC of %d",
                                          int32_t(ramp.size() / 3), size)
                             .CStr());
        // Waits for the answer, so a refused ramp throws from this call. The three pointers follow
        // the layout that ReadRamp produces.
        XcbReply<xcb_generic_error_t> error(xcb_request_check(
            x.Get(), xcb_randr_set_crtc_gamma_checked(x.Get(), m->crtc, uint16_t(size), ramp.data(),
                                                      ramp.data() + size, ramp.data() + 2 * size)));
        // A lost connection leaves error null and is reported with the code -1.
        if (error || xcb_connection_has_error(x.Get()))
            VH_THROW_MSG(
                VhInvalidGammaTable,
                VhString::Format("the X server refused the ramp of monitor %d (X error %d)",
                                 monitor, error ? int(error->error_code) : -1)
                    .CStr());
    }

private:
    // The monitor in this connection's list; none without a display or outside the list.
    static std::optional<X11Monitor> Find(const X11Connection& x, int32_t monitor)
    {
        std::vector<X11Monitor> monitors = X11Monitors(x);
        // The negative test comes first because the cast would turn -1 into a huge index.
        if (monitor < 0 || size_t(monitor) >= monitors.size()) return std::nullopt;
        // Returned as a copy, since the list ends with this call.
        return monitors[size_t(monitor)];
    }

    static int32_t RampSize(const X11Connection& x, const X11Monitor& monitor)
    {
        // Without a CRTC there is no ramp to ask about; the callers treat 0 as "no ramp".
        if (!monitor.crtc) return 0;
        XcbReply<xcb_randr_get_crtc_gamma_size_reply_t> reply(xcb_randr_get_crtc_gamma_size_reply(
            x.Get(), xcb_randr_get_crtc_gamma_size(x.Get(), monitor.crtc), nullptr));
        return reply ? reply->size : 0;
    }

    // Being noreturn, it lets ReadRamp and WriteRamp go on after their size test without another
    // branch.
    [[noreturn]] static void ThrowNoRamp(int32_t monitor)
    {
        VH_THROW_MSG(VhVideocardHasNoGammaTable,
                     VhString::Format("no video-card ramp for monitor %d", monitor).CStr());
    }
};
} // namespace

std::shared_ptr<VhDisplayBackend> VhCreateX11DisplayBackend()
{
    // The backend holds no state of its own, as its X requests open a connection per call, so
    // several instances can exist side by side.
    return std::make_shared<X11DisplayBackend>();
}
