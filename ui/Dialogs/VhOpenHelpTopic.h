#pragma once

#include "VhString.h"

// The address of a topic key's help: the language texts of "HelpPrefix", of the topic and of
// "HelpPostfix" joined; empty when the topic has no text. A "file:" address with a relative path
// names a file beside the program and becomes that file's absolute "file://" address.
VhString VhHelpTopicAddress(const VhString& topic);
// Opens the help of a topic key with the system's shell; a topic without a text opens nothing,
// and what fails on the way is only logged.
void VhOpenHelpTopic(const VhString& topic);
