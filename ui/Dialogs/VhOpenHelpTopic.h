#pragma once

#include "VhString.h"

// Opens the help of a topic key with the system's shell: the language texts of "HelpPrefix", of
// the topic and of "HelpPostfix" joined. What the shell refuses to open is only logged.
void VhOpenHelpTopic(const VhString& topic);
