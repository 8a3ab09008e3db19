#pragma once

#include "VhCommMessage.h"
#include "VhString.h"

#include <cstdint>
#include <optional>

// Asks the user interface a question (1003, 1004, 1007, 1008 ...) with target 0 and a message
// collector's handle in value1; the answer arrives inside the send. Returns the first answer, or
// nothing when none came.
std::optional<VhCommMessage> VhAskUserIfAnswered(int32_t command, const VhString& text);
// As VhAskUserIfAnswered; VhIndexError when no answer came.
VhCommMessage VhAskUser(int32_t command, const VhString& text);
// 1003: true when the first answer's value1 is not 0.
bool VhAskUserYesNo(const VhString& question);
