/*
 * Hands the program's entry point and application object to wxWidgets.
 */
#include "VhProfilerwxApp.h"

wxIMPLEMENT_APP(VhProfilerwxApp);
