// The paint canvas over FLTK's drawing calls, in the one fixed font of the window, so that what
// is drawn does not depend on the desktop's fonts or theme.
#pragma once

#include "platform/ui/paint_canvas.h"

#include <FL/Enumerations.H>

namespace ui::fltk {

// The window's font: DejaVu Sans, which scripts/setup installs, at one size.
inline constexpr Fl_Font windowFont = FL_FREE_FONT;
inline constexpr Fl_Fontsize windowFontSize = 12;
// Registers the font with FLTK; once, on the window thread, before anything is drawn.
void gf_registerWindowFont();

Fl_Color gf_flColour(Colour colour);

class FltkCanvas : public PaintCanvas {
public:
    void fillRect(const Rect& rect, Colour colour) override;
    void polyline(std::span<const Point> points, Colour pen) override;
    // FLTK places text by its baseline; the cell top is given, so the font's ascent is added.
    void text(int x, int y, std::wstring_view text, Colour colour) override;
};

}  // namespace ui::fltk
