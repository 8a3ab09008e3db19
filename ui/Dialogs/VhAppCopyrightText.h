#pragma once

#include "VhString.h"

// The application's copyright line: the language text of "AppCopyright", with the built-in line
// as default.
VhString VhAppCopyrightText();
