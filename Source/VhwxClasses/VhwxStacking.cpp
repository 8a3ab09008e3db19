/*
 * Restacks a window through GDK on GTK builds and through the toolkit's Raise elsewhere.
 */
#include "VhwxStacking.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void VhwxRaiseWithoutFocus(wxTopLevelWindow& window)
{
    if (!window.IsShown()) return;
#ifdef __WXGTK__
    // The GdkWindow is null until the widget is realised, and then nothing is raised.
    if (GdkWindow* native = gtk_widget_get_window(window.GetHandle())) gdk_window_raise(native);
#else
    window.Raise();
#endif
}
