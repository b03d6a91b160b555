// The recording canvas and its look-ups.
#include "platform/ui/recording_canvas.h"

namespace ui {

// Turns each drawing call into a DrawCall appended to one list, and answers the look-ups by
// walking that list from its start. A record fills the fields its kind uses and leaves the others
// at their defaults, so two records compare equal when they drew the same thing. The printer
// writes a record as text, with characters from 128 up shown as '?'.
void PrintTo(const DrawCall& call, std::ostream* out) {
    switch (call.kind) {
        case DrawKind::fill:
            *out << "fill(" << call.rect.left << "," << call.rect.top << "," << call.rect.right << ","
                 << call.rect.bottom << ")";
            break;
        case DrawKind::polyline:
            *out << "polyline(";
            for (const Point& p : call.points) *out << "(" << p.x << "," << p.y << ")";
            *out << ")";
            break;
        case DrawKind::text:
            *out << "text(" << call.at.x << "," << call.at.y << ",\"";
            for (const wchar_t c : call.text) *out << (c < 128 ? static_cast<char>(c) : '?');
            *out << "\")";
            break;
    }
    *out << " colour 0x" << std::hex << call.colour << std::dec;
}

void RecordingCanvas::fillRect(const Rect& rect, Colour colour) {
    calls_.push_back({DrawKind::fill, rect, {}, {}, {}, colour});
}

void RecordingCanvas::polyline(std::span<const Point> points, Colour pen) {
    // The span only refers to the caller's points, so they are copied for the record to outlive
    // them.
    calls_.push_back({DrawKind::polyline, {}, std::vector<Point>(points.begin(), points.end()), {}, {}, pen});
}

void RecordingCanvas::text(int x, int y, std::wstring_view text, Colour colour) {
    calls_.push_back({DrawKind::text, {}, {}, Point{x, y}, std::wstring(text), colour});
}

std::optional<DrawCall> RecordingCanvas::textAt(int x, int y) const {
    std::optional<DrawCall> found;
    for (const DrawCall& call : calls_) {
        // The position must match exactly; a later text at the same place replaces the earlier
        // find.
        if (call.kind == DrawKind::text && call.at == Point{x, y}) found = call;
    }
    return found;
}

std::vector<std::wstring> RecordingCanvas::texts() const {
    std::vector<std::wstring> result;
    for (const DrawCall& call : calls_) {
        if (call.kind == DrawKind::text) result.push_back(call.text);
    }
    return result;
}

std::optional<Colour> RecordingCanvas::fillColourAt(int x, int y) const {
    std::optional<Colour> colour;
    for (const DrawCall& call : calls_) {
        // Right and bottom edges are outside: a fill from 0 to 10 covers x = 9 but not x = 10.
        if (call.kind == DrawKind::fill && x >= call.rect.left && x < call.rect.right && y >= call.rect.top &&
            y < call.rect.bottom)
            colour = call.colour;
    }
    return colour;
}

}  // namespace ui
