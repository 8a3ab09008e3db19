#pragma once

#include <wx/bitmap.h>

// The program's 16 x 16 window icon, "Icon16", built into the program.
wxBitmap VhPelto3Icon16();
