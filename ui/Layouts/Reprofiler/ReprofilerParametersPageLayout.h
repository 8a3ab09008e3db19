#pragma once

class wxSizer;
class wxWindow;

// The notebook page "RPSettings1" of the re-optimisation settings: perceptual compression,
// measurement processing, black point and ink limit in one row above a preview graph.
wxSizer* ReprofilerParametersPageLayout(wxWindow* parent, bool callFit, bool setSizer);
