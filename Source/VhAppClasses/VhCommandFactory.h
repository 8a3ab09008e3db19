#pragma once

#include "VhCommMessage.h"

#include <cstdint>

// What the application does with a command of the user interface that opens a window: it makes
// the window model (which then asks the user interface to open its window) or runs the action.
using VhCommandFactory = void (*)(const VhCommMessage& message);

// The dispatcher's table, filled by the window families themselves, so a new family is a new
// registration, not an edit of the dispatcher. A second registration of a command replaces the
// first; null removes it. Returns the factory registered before. Main thread (or static
// initialisation) only.
VhCommandFactory VhRegisterCommandFactory(int32_t command, VhCommandFactory factory);
// Null when no family registered the command.
VhCommandFactory VhFindCommandFactory(int32_t command);

// Registers at static initialisation: static VhCommandRegistration reg(4200, &OpenTuner);
struct VhCommandRegistration
{
    VhCommandRegistration(int32_t command, VhCommandFactory factory)
    {
        VhRegisterCommandFactory(command, factory);
    }
};
