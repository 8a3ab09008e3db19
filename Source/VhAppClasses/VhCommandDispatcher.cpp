#include "VhCommandDispatcher.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"

#include <algorithm>
#include <array>

namespace
{
// The families of the main window's pages: the program asks for their models by itself while it
// builds and shows its pages, so a page of a family this build lacks stays inert.
constexpr std::array<int32_t, 6> g_PageCommands = {4040, 4120, 4230, 4280, 5300, 12300};

// The stand-alone windows, opened on the user's request.
constexpr std::array<int32_t, 10> g_WindowCommands = {1011, 4200, 4270,  4650,  5450,
                                                      6010, 8100, 11000, 11130, 11140};

// The commands the user interface asks about before it offers them.
constexpr std::array<int32_t, 4> g_AskedCommands = {4200, 4270, 4650, 12401};

template <size_t N> bool Holds(const std::array<int32_t, N>& commands, int32_t command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}
} // namespace

bool VhDispatchCommand(VhCommObject& application, const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    if (command == VhSupportsCommand)
    {
        const int32_t asked = message.GetValue1();
        if (Holds(g_AskedCommands, asked) && VhFindCommandFactory(asked))
            application.SendToUI(VhCommMessage(VhSupportsCommand, 0, asked, VhString("1"), 0));
        return true;
    }
    if (const VhCommandFactory factory = VhFindCommandFactory(command))
    {
        factory(message);
        return true;
    }
    if (Holds(g_PageCommands, command))
    {
        VhDebugPrintf(0, "No model for the page of command %d (%s) in this build\n", command,
                      VhCommandName(command).CStr());
        return true;
    }
    if (!Holds(g_WindowCommands, command)) return false;
    const VhString text = VhString::Format("No window for command %d (%s) in this build", command,
                                           VhCommandName(command).CStr());
    VH_THROW_MSG(VhNotFound, text.CStr());
}
