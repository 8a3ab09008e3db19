#pragma once

#include <wx/dc.h>

// Something that can draw itself whole into any device context.
class Drawer
{
public:
    virtual ~Drawer() = default;
    virtual void Draw(wxDC& dc, int unused) = 0;
    virtual void GetExtent(int* width, int* height) = 0;
    virtual bool CanDraw() = 0;
};
