/*
 * Walks a menu bar along a path, makes the menus that are missing, and appends an entry to the
 * last one. VhAddMenuItem cuts the entry's label off the path and leaves the rest to
 * VhFindOrCreateMenu. New menus and items pass to the bar or menu they are appended to, which then
 * owns them.
 */
#include "VhwxMenuPaths.h"

#include "VhError.h"
#include "VhRefArray.h"
#include "VhwxUtils.h"

#include <wx/bitmap.h>
#include <wx/menu.h>

namespace
{
// The placeholder picture of entries added with a bitmap.
constexpr int kMenuPathBitmapWidth = 8;
constexpr int kMenuPathBitmapHeight = 16;
} // namespace

wxMenu* VhFindOrCreateMenu(wxMenuBar* bar, const VhString& path)
{
    VhRefArray<VhString> parts;
    path.Split(parts, '/');
    const wxString title = VhToWxString(parts.GetAt(0));
    wxMenu* menu = nullptr;
    const int found = bar->FindMenu(title);
    if (found == wxNOT_FOUND)
    {
        menu = new wxMenu;
        bar->Append(menu, title);
    }
    else
        menu = bar->GetMenu(size_t(found));
    // A matched entry without submenu makes menu null and ends the walk. That can only happen
    // while existing menus are followed, so a null result leaves the bar unchanged.
    for (int32_t i = 1; i < parts.GetCount() && menu; ++i)
    {
        const VhString part = parts.GetAt(i);
        wxMenuItem* match = nullptr;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (VhFromWxString(item->GetItemLabel()).Compare(part) == 0)
            {
                match = item;
                break;
            }
        if (match)
            menu = match->GetSubMenu();
        else
        {
            wxMenu* submenu = new wxMenu;
            menu->AppendSubMenu(submenu, VhToWxString(part), wxEmptyString);
            menu = submenu;
        }
    }
    return menu;
}

void VhAddMenuItem(wxMenuBar* bar, int id, const VhString& path, int bitmapFlag,
                   const VhString& help)
{
    if (path.IsEmpty()) VH_THROW_MSG(VhIndexError, "A menu path needs at least one part");
    const int32_t slash = path.ReverseFindChar('/');
    // "Tools/Inspect/Header" splits into "Tools/Inspect" and "Header"; plain "Header" goes under
    // "Tools".
    const VhString menuPath = slash < 0 ? VhString("Tools") : path.Left(slash);
    const VhString label = slash < 0 ? path : path.Mid(slash + 1);
    wxMenu* menu = VhFindOrCreateMenu(bar, menuPath);
    if (!menu) return;
    // A path ending in '/' has an empty label and so adds a separator; id, help and picture are
    // then unused.
    if (label.IsEmpty() || label.Compare("-") == 0)
    {
        menu->AppendSeparator();
        return;
    }
    auto* item = new wxMenuItem(menu, id, VhToWxString(label), VhToWxString(help));
    if (bitmapFlag >= 0) item->SetBitmap(wxBitmap(kMenuPathBitmapWidth, kMenuPathBitmapHeight));
    menu->Append(item);
}
