#include "VhCommandDispatcher.h"

#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"

#include <algorithm>
#include <array>

namespace
{
// The window families the user interface may ask the application for.
constexpr std::array<int32_t, 16> g_WindowCommands = {1011,  4040,  4120,  4200, 4230, 4270,
                                                      4280,  4650,  5300,  5450, 6010, 8100,
                                                      11000, 11130, 11140, 12300};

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
    if (!Holds(g_WindowCommands, command)) return false;
    const VhString text = VhString::Format("No window for command %d (%s) in this build", command,
                                           VhCommandName(command).CStr());
    VH_THROW_MSG(VhNotFound, text.CStr());
}
