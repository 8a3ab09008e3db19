#pragma once

#include "VhString.h"

// The program's build number, shown in the about texts and sent with the update check.
constexpr const char* kPelto3Build = "19086";

// The application's copyright line: the language text of "AppCopyright", with the built-in line
// as default.
VhString VhAppCopyrightText();

// The one-line about text: name, " v", version, with the build " build <number>" when asked,
// then ", " and the copyright line; each part a language text with its built-in default.
VhString VhAboutText(bool withBuild);
