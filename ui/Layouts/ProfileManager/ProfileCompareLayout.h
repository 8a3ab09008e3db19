#pragma once

class wxSizer;
class wxWindow;

// The content of the profile comparison dialog: the picture 10094, which the dialog creates
// beforehand, the rendering, sample and reference rows, the table of gamut volumes, the result
// line and OK. Without the picture it raises VhPtrInvalid and creates nothing.
wxSizer* ProfileCompareLayout(wxWindow* parent, bool callFit, bool setSizer);
