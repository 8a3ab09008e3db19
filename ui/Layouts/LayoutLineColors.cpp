/*
 * Holds the one definition of the line colour that layouts share.
 */
#include "LayoutLineColors.h"

wxColour gDLLineColor;
