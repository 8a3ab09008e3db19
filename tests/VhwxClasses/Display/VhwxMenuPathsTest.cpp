/*
 * Checks how VhAddMenuItem turns a slash-separated path into menus, submenus and entries of a
 * wxMenuBar. The table test builds a new bar per row from the starting titles, applies the
 * additions in order and compares a text dump of the whole bar with the expected text, so a stray
 * or doubled menu fails just as a missing entry does. The second test covers paths that lack a
 * usable part, then the bitmap and help text of a normal entry.
 */
#include "VhwxMenuPaths.h"

#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A menu's entries in order: "label=id", "-" for a separator, "label{...}" for a submenu.
std::string MenuPathsDumpMenu(wxMenu* menu)
{
    std::string out;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (!out.empty()) out += ' ';
        // Separators have no submenu, so without this first test they would reach the last branch
        // and be printed with a label and an id.
        if (item->IsSeparator())
            out += '-';
        else if (item->GetSubMenu())
            out += item->GetItemLabel().ToStdString() + "{" +
                   MenuPathsDumpMenu(item->GetSubMenu()) + "}";
        else
            out += item->GetItemLabel().ToStdString() + "=" + std::to_string(item->GetId());
    }
    return out;
}

std::string MenuPathsDumpBar(wxMenuBar* bar)
{
    std::string out;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        if (!out.empty()) out += ' ';
        // GetMenuLabel keeps the '&' of a title. That lets the "&Tools" row show that the existing
        // menu was reused, with no second "Tools" beside it.
        out += bar->GetMenuLabel(i).ToStdString() + "{" + MenuPathsDumpMenu(bar->GetMenu(i)) + "}";
    }
    return out;
}

struct MenuPathsAddition
{
    int id;
    const char* path;
};
} // namespace

TEST(VhwxMenuPaths, EntriesGoWhereTheirPathsName)
{
    struct MenuPathsRow
    {
        const char* name;
        std::vector<const char*> menus;
        std::vector<MenuPathsAddition> additions;
        const char* expected;
    };
    const MenuPathsRow rows[] = {
        {"an empty bar gets the menu, its submenu and the entry",
         {},
         {{5001, "Tools/Inspect/Header"}},
         "Tools{Inspect{Header=5001}}"},
        {"a second entry reuses the menus and goes after the first",
         {},
         {{5001, "Tools/Inspect/Header"}, {5002, "Tools/Inspect/Tags"}},
         "Tools{Inspect{Header=5001 Tags=5002}}"},
        {"an entry without '/' goes to Tools", {"File"}, {{7, "Save"}}, "File{} Tools{Save=7}"},
        {"the label '-' and an empty label add separators",
         {},
         {{14, "Edit/Copy\tCtrl-C"}, {0, "Edit/-"}, {16, "Edit/"}},
         "Edit{Copy\tCtrl-C=14 - -}"},
        {"a part naming a plain entry adds nothing",
         {},
         {{7, "File/Save"}, {8, "File/Save/Again"}},
         "File{Save=7}"},
        {"a top-level title with a mnemonic is found",
         {"&Tools"},
         {{9, "Tools/Run"}},
         "&Tools{Run=9}"},
        {"deeper parts match exactly",
         {},
         {{1, "A/&Sub/X"}, {2, "A/Sub/Y"}},
         "A{&Sub{X=1} Sub{Y=2}}"},
    };
    VhwxStartToolkit([] { return new VhwxApp; });
    for (const MenuPathsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto bar = std::make_unique<wxMenuBar>();
        // Append hands the new menu to the bar, which deletes it together with itself at the end
        // of the row.
        for (const char* title : row.menus)
            bar->Append(new wxMenu, title);
        // The additions of a row share one bar, so order matters: 5002 finds the Tools and Inspect
        // menus that 5001 made and adds just its own entry.
        for (const MenuPathsAddition& addition : row.additions)
            VhAddMenuItem(bar.get(), addition.id, addition.path, -1, "");
        EXPECT_EQ(MenuPathsDumpBar(bar.get()), row.expected);
    }
}

TEST(VhwxMenuPaths, PathsWithoutPartsAreIndexErrors)
{
    VhwxStartToolkit([] { return new VhwxApp; });
    wxMenuBar bar;
    EXPECT_EQ(VhErrorCodeOf([&] { VhAddMenuItem(&bar, 1, "", -1, ""); }), VhIndexError);
    // A leading '/' makes the first part empty, which is an error. It is not the same as a path
    // without '/', which goes to Tools.
    EXPECT_EQ(VhErrorCodeOf([&] { VhAddMenuItem(&bar, 1, "/Entry", -1, ""); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { VhFindOrCreateMenu(&bar, ""); }), VhIndexError);
    // The refused calls must fail before they touch the bar, so no half-built menu stays behind.
    EXPECT_EQ(bar.GetMenuCount(), 0u);

    VhAddMenuItem(&bar, 3, "View/Header", 0, "help");
    wxMenuItem* item = bar.FindItem(3);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetBitmap().IsOk());
    EXPECT_EQ(item->GetHelp(), "help");
}
