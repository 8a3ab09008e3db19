#pragma once

#include <wx/arrstr.h>

#include <initializer_list>

// The item texts of a choice or radio box as a layout table lists them.
inline wxArrayString LayoutItems(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}
