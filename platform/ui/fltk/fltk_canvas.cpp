// Drawing rectangles, lines and text with FLTK.
#include "platform/ui/fltk/fltk_canvas.h"

#include "platform/text/utf16.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ui::fltk {
namespace {

int lf_sign(int v) { return (v > 0) - (v < 0); }

// One segment without its end point. Straight segments are filled rectangles, exact to the
// pixel; the window draws no others.
void lf_segment(const Point& from, const Point& to) {
    if (from.y == to.y) {
        const int left = from.x < to.x ? from.x : to.x + 1;
        fl_rectf(left, from.y, std::abs(to.x - from.x), 1);
    } else if (from.x == to.x) {
        const int top = from.y < to.y ? from.y : to.y + 1;
        fl_rectf(from.x, top, 1, std::abs(to.y - from.y));
    } else {
        const int dx = to.x - from.x;
        const int dy = to.y - from.y;
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const int endX = alongX ? to.x - lf_sign(dx) : to.x;
        const int endY = alongX ? to.y : to.y - lf_sign(dy);
        fl_line(from.x, from.y, endX, endY);
    }
}

}  // namespace

void gf_registerWindowFont() { Fl::set_font(windowFont, " DejaVu Sans"); }

Fl_Color gf_flColour(Colour colour) { return fl_rgb_color(gf_red(colour), gf_green(colour), gf_blue(colour)); }

void FltkCanvas::fillRect(const Rect& rect, Colour colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    fl_rectf(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, gf_red(colour), gf_green(colour),
             gf_blue(colour));
}

void FltkCanvas::polyline(std::span<const Point> points, Colour pen) {
    fl_color(gf_flColour(pen));
    fl_line_style(FL_SOLID, 1);
    for (std::size_t i = 1; i < points.size(); ++i) lf_segment(points[i - 1], points[i]);
    fl_line_style(0);
}

void FltkCanvas::text(int x, int y, std::wstring_view text, Colour colour) {
    std::string utf8;
    try {
        utf8 = text::gf_wideToUtf8(text);
    } catch (const text::ConversionError&) {
        return;  // the caller converted it from UTF-8, so this cannot come from the program
    }
    fl_font(windowFont, windowFontSize);
    fl_color(gf_flColour(colour));
    fl_draw(utf8.c_str(), static_cast<int>(utf8.size()), x, y + fl_height() - fl_descent());
}

}  // namespace ui::fltk
