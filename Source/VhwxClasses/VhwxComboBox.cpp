/*
 * Defines the class information that run-time kind tests of this control use.
 */
#include "VhwxComboBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(VhwxComboBox, wxOwnerDrawnComboBox);
