#pragma once

#include "VhString.h"

#include <cstdint>

// The token rules of the data-base text, shared with the named-value record; not for other modules.

// A token starting with a double quote runs to the next quote that no backslash escapes and comes
// back unquoted; one whose closing quote is missing runs to the end and keeps its quote. Any other
// token ends at a blank, tab, CR or LF.
VhString VhDataBaseReadToken(const char* text, int32_t length, int32_t& position);

// Skips blanks, tabs, CR and LF.
void VhDataBaseSkipBlanks(const char* text, int32_t length, int32_t& position);

// Reads the "=" token after a key; throws VhFormatErr naming the key when it is something else.
void VhDataBaseReadEquals(const char* text, int32_t length, int32_t& position, const VhString& key);
