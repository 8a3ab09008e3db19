#pragma once

#include "VhString.h"

// The scrambled form of string files: a marker that UTF-8 text cannot contain, then the bytes
// mixed with a fixed pseudo-random sequence. It hides texts from casual reading only.
VhString VhScrambleText(const VhString& text);
// A scrambled text back in plain form; any other text passes through unchanged. scrambled (may be
// null) tells which of the two it was.
VhString VhUnscrambleText(const VhString& text, bool* scrambled);
