// A canvas for tests: it records every drawing call in order, with look-ups for the texts and
// fills a test probes.
#pragma once

#include "platform/ui/paint_canvas.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ui {

enum class DrawKind { fill, polyline, text };

struct DrawCall {
    DrawKind kind = DrawKind::fill;
    Rect rect;                  // fill
    std::vector<Point> points;  // polyline
    Point at;                   // text
    std::wstring text;
    Colour colour = 0;
    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

void PrintTo(const DrawCall& call, std::ostream* out);

class RecordingCanvas : public PaintCanvas {
public:
    void fillRect(const Rect& rect, Colour colour) override;
    void polyline(std::span<const Point> points, Colour pen) override;
    void text(int x, int y, std::wstring_view text, Colour colour) override;

    const std::vector<DrawCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // The last text drawn with its cell at (x, y) (what stays visible), if any.
    std::optional<DrawCall> textAt(int x, int y) const;
    // Every text drawn, in order.
    std::vector<std::wstring> texts() const;
    // The colour the last fill covering (x, y) left there, if any fill covers it.
    std::optional<Colour> fillColourAt(int x, int y) const;

private:
    std::vector<DrawCall> calls_;
};

}  // namespace ui
