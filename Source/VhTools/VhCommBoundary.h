#pragma once

#include "VhString.h"

#include <cstdint>

// A message function of either side: the fields in the order command, value2, text, value1,
// target.
extern "C"
{
    typedef int32_t (*VhMessageFunc)(int32_t command, int32_t value2, const char* text,
                                     int32_t value1, int32_t target);
}

// This deliverable's message boundary: each side installs one function, and each side reaches
// the other's through a call that logs the traffic (CallApp on debug channel 4 except command 0,
// CallUI on channel 5) and counts the nesting depth. The engine exports these under the names
// without the prefix.
VhMessageFunc VhSetAppCommFunc(VhMessageFunc function);
VhMessageFunc VhSetUICommFunc(VhMessageFunc function);
// 1 when no function is installed; otherwise that function's result. Never throws: an exception
// from the installed function is logged on debug channel 3 and gives -1.
int32_t VhCallApp(int32_t command, int32_t value2, const char* text, int32_t value1,
                  int32_t target);
int32_t VhCallUI(int32_t command, int32_t value2, const char* text, int32_t value1, int32_t target);
// Calls of either direction now running.
int32_t VhCommCallDepth();

// The part of a message text that the traffic log shows: up to the first line break, or at most
// 100 bytes, with "..." where something was cut.
VhString VhCommTextExcerpt(const char* text);

// Where endpoints send to. The engine keeps the defaults, VhCallApp and VhCallUI; the user
// interface sends to the engine's bound CallApp and to its own dispatcher. Null restores a
// default.
void VhCommSetSendFunctions(VhMessageFunc toApp, VhMessageFunc toUI);
VhMessageFunc VhCommGetSendToApp();
VhMessageFunc VhCommGetSendToUI();
