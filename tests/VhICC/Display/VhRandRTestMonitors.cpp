/*
 * Changes the X server's RandR monitors, output EDID and root-window properties for tests over a
 * connection of its own. The constructor connects, finds the root window and announces the RandR
 * version; if the connection fails, the setters return false. Each change is sent as a checked
 * request and waited for, so it is in force on the server when a setter returns true. The setters
 * note the monitors and outputs they touched, and the destructor uses these lists to undo them
 * before it disconnects.
 */
#include "VhRandRTestMonitors.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/uio.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace
{
// The header stores the connection as void*, which keeps the xcb headers out of the files that
// include it.
xcb_connection_t* RandRTestConnection(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

// Waits until the server has handled the request. The cookie must come from a checked request; for
// an unchecked one the error would arrive in the event queue instead.
bool RandRTestChecked(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}
} // namespace

VhRandRTestMonitors::VhRandRTestMonitors()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be released.
    if (xcb_connection_has_error(c))
    {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks to the screen that the display name selected; its root window is the target of later
    // requests.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    m_Root = it.data->root;
    // RandR expects a client to state its version before other requests, and monitors need at
    // least 1.5. The reply is fetched to complete the exchange, and its content isn't used.
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 6), nullptr);
    std::free(version);
    m_Connection = c;
}

VhRandRTestMonitors::~VhRandRTestMonitors()
{
    if (!m_Connection) return;
    // Removed with a reply awaited, so the next test meets the server as it was; a disconnect
    // alone removes them only when the server gets to it.
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    for (const uint32_t name : m_Monitors)
        RandRTestChecked(c, xcb_randr_delete_monitor_checked(c, m_Root, name));
    for (const uint32_t output : m_EDIDOutputs)
        RandRTestChecked(c, xcb_randr_delete_output_property_checked(c, output, Atom("EDID")));
    xcb_disconnect(c);
}

// Creates the atom if the server doesn't know it yet. Returns 0, which is no valid atom, when
// there is no reply.
uint32_t VhRandRTestMonitors::Atom(const std::string& name)
{
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Returns 0 both when the server doesn't answer and when no output has the name, so callers treat
// 0 as a failure.
uint32_t VhRandRTestMonitors::FindOutput(const std::string& name)
{
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    xcb_randr_get_screen_resources_current_reply_t* resources =
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, m_Root), nullptr);
    if (!resources) return 0;
    uint32_t found = 0;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources); ++i)
    {
        xcb_randr_get_output_info_reply_t* info = xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], XCB_CURRENT_TIME), nullptr);
        // The name in the reply isn't terminated, so its length has to be passed along.
        if (info && std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                size_t(xcb_randr_get_output_info_name_length(info))) == name)
            found = outputs[i];
        std::free(info);
    }
    std::free(resources);
    return found;
}

bool VhRandRTestMonitors::AddMonitor(const std::string& name, const std::string& output, int16_t x,
                                     int16_t y, uint16_t width, uint16_t height)
{
    if (!m_Connection) return false;
    const uint32_t outputId = output.empty() ? 0 : FindOutput(output);
    // Separates an unknown output from a monitor that is meant to have none; both have the id 0 at
    // this point.
    if (!output.empty() && !outputId) return false;
    // The request: its header, the window, the monitor record and its outputs. Sent whole,
    // because the request function of libxcb 1.15 asserts on its own part lengths.
    std::vector<uint8_t> request(8 + sizeof(xcb_randr_monitor_info_t) + (outputId ? 4 : 0));
    // The window follows the 4-byte request header, which xcb fills in when sending. With the
    // 24-byte record and one output id the request is 36 bytes long, without an output 32.
    std::memcpy(request.data() + 4, &m_Root, sizeof m_Root);
    // Zeroed first, so the primary flag stays off and the server reports no primary monitor.
    xcb_randr_monitor_info_t info = {};
    info.name = Atom(name);
    info.nOutput = outputId ? 1 : 0;
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    // Millimetres at 96 dots per inch, 25.4 / 96 written in whole numbers: 700 pixels give 177800
    // / 960 = 185. Multiplying first keeps the precision.
    info.width_in_millimeters = uint32_t(width) * 254 / 960;
    info.height_in_millimeters = uint32_t(height) * 254 / 960;
    std::memcpy(request.data() + 8, &info, sizeof info);
    if (outputId) std::memcpy(request.data() + 8 + sizeof info, &outputId, sizeof outputId);
    // xcb_send_request uses the two entries in front of the vector it is given, so the data sits
    // in the third and the call passes parts + 2.
    struct iovec parts[3] = {};
    parts[2].iov_base = request.data();
    parts[2].iov_len = request.size();
    const xcb_protocol_request_t protocol = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    const xcb_void_cookie_t cookie = {
        xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
    if (!RandRTestChecked(c, cookie)) return false;
    // Noted after the server accepted the monitor, so the destructor doesn't try to delete one
    // that was refused.
    m_Monitors.push_back(info.name);
    return true;
}

bool VhRandRTestMonitors::SetEDID(const std::string& output, const std::vector<uint8_t>& bytes)
{
    if (!m_Connection) return false;
    const uint32_t outputId = FindOutput(output);
    if (!outputId) return false;
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    // Noted before the request is sent, so the property is removed in the destructor whatever the
    // outcome here.
    m_EDIDOutputs.push_back(outputId);
    return RandRTestChecked(c, xcb_randr_change_output_property_checked(
                                   c, outputId, Atom("EDID"), XCB_ATOM_INTEGER, 8,
                                   XCB_PROP_MODE_REPLACE, uint32_t(bytes.size()), bytes.data()));
}

// Replaces the whole property. It isn't noted for removal, so the destructor leaves it on the root
// window.
bool VhRandRTestMonitors::SetRootBytes(const std::string& property, const std::string& bytes)
{
    if (!m_Connection) return false;
    xcb_connection_t* c = RandRTestConnection(m_Connection);
    return RandRTestChecked(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, m_Root,
                                                           Atom(property), XCB_ATOM_CARDINAL, 8,
                                                           uint32_t(bytes.size()), bytes.data()));
}
