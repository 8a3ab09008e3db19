#pragma once

#include <wx/colour.h>

// The device-link workflow's line colour, which the layouts copy as the frame colour of their
// separator rules. The main window sets it from the language tables before it builds any
// layout; until then it is not valid.
extern wxColour gDLLineColor;
