// What a paint draws on: filled rectangles, 1-pixel polylines and text, in client pixels, with
// Windows colour values. A backend hands one out for the length of a WM_PAINT.
#pragma once

#include "platform/ui/window_layer.h"

#include <span>
#include <string_view>

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

class PaintCanvas {
public:
    virtual ~PaintCanvas() = default;
    // Fills left..right-1 by top..bottom-1.
    virtual void fillRect(const Rect& rect, Colour colour) = 0;
    // Joins the points with a 1-pixel pen; the last point itself is not drawn, as a Win32 pen
    // leaves it.
    virtual void polyline(std::span<const Point> points, Colour pen) = 0;
    // The text with its cell's top-left corner at (x, y), on a transparent background.
    virtual void text(int x, int y, std::wstring_view text, Colour colour) = 0;
};

}  // namespace ui
