#pragma once

#include "VhString.h"

// The application's copyright line: the language text of "AppCopyright", with the built-in line
// as default.
VhString VhAppCopyrightText();

// The program's version and build number, which the build defines: each the language text of
// "AppVersion" and "AppVersionRelease" with the build's own as default. The about texts show them
// and the update check sends them.
VhString VhProgramVersion();
VhString VhProgramBuild();

// The one-line about text: name, " v", version, with the build " build <number>" when asked,
// then ", " and the copyright line; each part a language text with its built-in default.
VhString VhAboutText(bool withBuild);
