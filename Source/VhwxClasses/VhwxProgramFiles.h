#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

// A file the program ships, such as a string table or a picture: the name in the current folder
// when a file of that name is there, else beside the running program when it is there, else the
// empty specification; a name with a folder only where it says. The first one found is the one
// used, so a copy in the current folder stands in for the shipped one.
VhFileSpec VhFindProgramFile(const VhString& name);
