#pragma once

#include "VhCommMessage.h"
#include "VhCommObject.h"

// The application's command dispatcher. The user interface asks for a window by sending the window
// family's command id; the family registered a factory for it (VhCommandFactory.h), which makes
// the window model. Main thread only.
//
// Returns false for a message that is not the dispatcher's, so the application handles it:
// - "VhSupportsCommand" (3) answers the user interface with "1" for the tuner, the device-link
//   optimiser, the developer settings and the gray-profile conversion, when the engine holds a
//   factory for it; every other command is left unanswered;
// - a command of a known window family runs its factory. Without one, a stand-alone window throws
//   VhNotFound naming the command, so the user learns that the window is not part of this build;
//   a page of the main window, which the program asks for unbidden, is only logged;
// - any other command with a registered factory runs that factory.
bool VhDispatchCommand(VhCommObject& application, const VhCommMessage& message);
