#pragma once

class wxSizer;
class wxWindow;

// The splash dialog: its picture pane 10283, which the dialog makes before the call, with a
// border of 5 all round. Throws VhError 3 when the pane is missing.
wxSizer* SplashDialogLayout(wxWindow* parent, bool callFit, bool setSizer);

// The task slide panel: three sections under the header strips 10513, 10516 and 10523 with the
// 64 x 64 task buttons 10514 and 10517 to 10528 (odd ids from 10517 on the second row and the
// third, even ids from 10524) and their captions, and the footer strip 10530 below. The panel
// makes the four strips before the call; the build throws VhError 3 when one is missing.
wxSizer* SlidePanelLayout(wxWindow* parent, bool callFit, bool setSizer);

// The home panel: an empty vertical box.
wxSizer* HomePanelLayout(wxWindow* parent, bool callFit, bool setSizer);
