#pragma once

#include <cstdint>

class wxStaticBitmap;

// Shows the engine's rendering of the rectangle x0 <= x < x1, y0 <= y < y1 of the image that the
// target model holds, scaled down to fit the control with its aspect ratio kept. An empty
// rectangle empties the control. The engine writes RGB rows into a buffer of the program; the
// request names the buffer's address and size in bytes, and the engine writes only when the size
// is the rectangle's.
void VhSetBitmapFromEngineImage(wxStaticBitmap* control, int32_t x0, int32_t y0, int32_t x1,
                                int32_t y1, int32_t target);
