// Drawing the plots with cairo.
#include "tools/traceplot/plots.h"

#include <fmt/format.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace traceplot {

namespace {

// Draws two images for one aircraft: a top view in metres and a stack of panels over time. Both
// gather their values into ranges, settle them, build a Frame that maps values to pixels, and draw
// the axes first and the data over them. Ranges must be settled before a Frame uses them, because
// the mapping divides by their span. Colour, line width and dashes live in the cairo context and
// stay set from one helper to the next.
constexpr double metresPerDegree = 111132.95;
constexpr double noseMarkSeconds = 5.0;

// Starts inverted, so the first value taken sets both ends; low above high means that nothing was
// taken.
struct Range {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    void take(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Never empty, with a little room at both ends.
    void settle() {
        if (low > high) low = high = 0.0;
        // Equal values would make the pixel mapping divide by zero. A constant altitude of 500
        // becomes 499 to 501, then 498.9 to 501.1 with the margin; an empty range ends as -1.1 to
        // 1.1.
        if (high - low < 1e-9) {
            low -= 1.0;
            high += 1.0;
        }
        const double margin = (high - low) * 0.05;
        low -= margin;
        high += margin;
    }
};

// A rectangle of the image showing x and y ranges.
struct Frame {
    double left, top, width, height;
    Range x, y;
    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
    // Image rows count downwards, so the value is subtracted from the bottom edge: with top 40 and
    // height 820, the low end lands on 860 and the high end on 40.
    double py(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Rounds a sixth of the span up to 1, 2 or 5 times a power of ten, so at most about seven grid
// lines fit. A span of 1000 gives 166.7, magnitude 100, and a step of 200. The span must be above
// zero, which settled ranges ensure.
double lf_step(double span) {
    const double rough = span / 6.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (rough <= f * magnitude) return f * magnitude;
    return 10.0 * magnitude;
}

void lf_text(cairo_t* cr, double x, double y, const std::string& text, double size = 11.0) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void lf_axes(cairo_t* cr, const Frame& f, const std::string& xLabel, const std::string& yLabel) {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_set_line_width(cr, 1.0);
    const double xs = lf_step(f.x.high - f.x.low);
    // Starts at the first multiple of the step inside the range: from 130 with step 200, at 200.
    for (double v = std::ceil(f.x.low / xs) * xs; v <= f.x.high; v += xs) {
        cairo_move_to(cr, f.px(v), f.top);
        cairo_line_to(cr, f.px(v), f.top + f.height);
    }
    const double ys = lf_step(f.y.high - f.y.low);
    for (double v = std::ceil(f.y.low / ys) * ys; v <= f.y.high; v += ys) {
        cairo_move_to(cr, f.left, f.py(v));
        cairo_line_to(cr, f.left + f.width, f.py(v));
    }
    // Cairo applies the colour when stroking, so the grid must be stroked before the darker border
    // colour is set.
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_rectangle(cr, f.left, f.top, f.width, f.height);
    cairo_stroke(cr);
    for (double v = std::ceil(f.x.low / xs) * xs; v <= f.x.high; v += xs)
        lf_text(cr, f.px(v) - 12.0, f.top + f.height + 14.0, fmt::format("{:g}", v), 10.0);
    // These labels start 52 pixels left of the frame, so its left margin must be wider than that;
    // the callers leave 60 and 70.
    for (double v = std::ceil(f.y.low / ys) * ys; v <= f.y.high; v += ys)
        lf_text(cr, f.left - 52.0, f.py(v) + 4.0, fmt::format("{:g}", v), 10.0);
    lf_text(cr, f.left + f.width / 2.0 - 20.0, f.top + f.height + 30.0, xLabel);
    lf_text(cr, f.left, f.top - 6.0, yLabel);
}

void lf_polyline(cairo_t* cr, const Frame& f, const std::vector<std::pair<double, double>>& points) {
    if (points.empty()) return;
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, f.px(points.front().first), f.py(points.front().second));
    for (const auto& [x, y] : points) cairo_line_to(cr, f.px(x), f.py(y));
    cairo_stroke(cr);
}

void lf_dots(cairo_t* cr, const Frame& f, const std::vector<std::pair<double, double>>& points) {
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.1);
    for (const auto& [x, y] : points) {
        // Without a new sub-path, cairo_arc would join each dot to the previous point with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, f.px(x), f.py(y), 2.6, 0.0, 2.0 * std::numbers::pi);
    }
    cairo_fill(cr);
}

// Also the place where a surface that could not be created shows up, since cairo keeps the error
// in the surface.
void lf_write(cairo_surface_t* surface, const std::string& path) {
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(fmt::format("cannot write {}", path));
}

std::pair<Surface, Context> lf_canvas(int width, int height) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    // A new image surface starts out black.
    cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
    cairo_paint(cr.get());
    cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    return {std::move(surface), std::move(cr)};
}

}  // namespace

void gf_plotTopView(const std::string& pngPath, const std::string& title, const std::vector<Pose>& poses,
                    const std::vector<RawPoint>& raw) {
    if (poses.empty()) return;
    const double lat0 = poses.front().lat;
    const double lon0 = poses.front().lon;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
    // long, about 55566 m. The first pose's latitude serves for the whole plot, so distances are
    // approximate far north or south of it.
    const double east = std::cos(lat0 * std::numbers::pi / 180.0) * metresPerDegree;
    const auto metres = [&](double lat, double lon) {
        return std::pair{(lon - lon0) * east, (lat - lat0) * metresPerDegree};
    };
    std::vector<std::pair<double, double>> path, dots;
    Range x, y;
    for (const Pose& p : poses) path.push_back(metres(p.lat, p.lon));
    for (const RawPoint& r : raw) dots.push_back(metres(r.lat, r.lon));
    for (const auto& [px, py] : path) x.take(px), y.take(py);
    for (const auto& [px, py] : dots) x.take(px), y.take(py);
    x.settle();
    y.settle();
    // One metre is as long north as east.
    constexpr double side = 820.0;
    // The shorter range is widened around its middle to match the longer one, as the frame is
    // square: x 0 to 1000 with y 0 to 200 makes y -400 to 600.
    const double span = std::max(x.high - x.low, y.high - y.low);
    const double xMid = (x.low + x.high) / 2.0, yMid = (y.low + y.high) / 2.0;
    x = {xMid - span / 2.0, xMid + span / 2.0};
    y = {yMid - span / 2.0, yMid + span / 2.0};
    auto [surface, cr] = lf_canvas(900, 900);
    const Frame frame{60.0, 40.0, side, side, x, y};
    lf_axes(cr.get(), frame, "east (m)", "north (m)");
    lf_polyline(cr.get(), frame, path);
    // Where the nose points, every few seconds: a pushback shows its tail first.
    const double nose = span / 40.0;
    double lastMark = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < poses.size(); ++i) {
        // Measured from the last marked pose, so poses one second apart get a mark on every fifth;
        // the first pose is always marked.
        if (poses[i].t - lastMark < noseMarkSeconds) continue;
        lastMark = poses[i].t;
        // Heading runs clockwise from north, so the sine is the east part and the cosine the north
        // part: 90 points right. At a fortieth of the span, a mark is 20.5 pixels long at any
        // scale.
        const double heading = poses[i].headingDeg * std::numbers::pi / 180.0;
        const auto [px, py] = path[i];
        cairo_move_to(cr.get(), frame.px(px), frame.py(py));
        cairo_line_to(cr.get(), frame.px(px + nose * std::sin(heading)), frame.py(py + nose * std::cos(heading)));
    }
    cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
    cairo_set_line_width(cr.get(), 1.0);
    cairo_stroke(cr.get());
    lf_dots(cr.get(), frame, dots);
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    lf_text(cr.get(), 60.0, 20.0, title + ": path (blue), nose (black), raw traffic points (red)", 13.0);
    lf_write(surface.get(), pngPath);
}

void gf_plotProfiles(const std::string& pngPath, const std::string& title, const std::vector<Pose>& poses,
                     const std::vector<RawPoint>& raw, const std::vector<StateMark>& marks, double delaySeconds) {
    if (poses.empty()) return;
    struct Panel {
        const char* name;
        std::function<double(const Pose&)> value;
    };
    const std::vector<Panel> panels{{"altitude (ft)", [](const Pose& p) { return p.altitudeFt; }},
                                    {"heading (deg)", [](const Pose& p) { return p.headingDeg; }},
                                    {"bank (deg)", [](const Pose& p) { return p.bankDeg; }},
                                    {"pitch (deg, nose up negative)", [](const Pose& p) { return p.pitchDeg; }}};
    // Taken from the poses alone, so raw points and state marks outside the flown time are left
    // out instead of stretching the axis.
    Range t;
    for (const Pose& p : poses) t.take(p.t);
    t.settle();
    constexpr double panelHeight = 190.0;
    auto [surface, cr] = lf_canvas(1100, 60 + static_cast<int>(panels.size()) * 240);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        Range v;
        std::vector<std::pair<double, double>> line;
        for (const Pose& p : poses) {
            line.emplace_back(p.t, panels[i].value(p));
            v.take(line.back().second);
        }
        std::vector<std::pair<double, double>> dots;
        if (i == 0)
            for (const RawPoint& r : raw)
                if (r.t + delaySeconds >= t.low && r.t + delaySeconds <= t.high) {
                    // Shifted by the delay to line up with the flown path: a point at 100 s with a
                    // delay of 30 is drawn at 130 s. Its altitude widens the range too, so the dot
                    // stays inside the frame.
                    dots.emplace_back(r.t + delaySeconds, r.altitudeFt);
                    v.take(r.altitudeFt);
                }
        v.settle();
        // Panels start every 240 pixels, at 50, 290, 530 and 770, which leaves 50 pixels under
        // each for its time labels and the next panel's name.
        const Frame frame{70.0, 50.0 + 240.0 * static_cast<double>(i), 1000.0, panelHeight, t, v};
        lf_axes(cr.get(), frame, "time (s)", panels[i].name);
        cairo_set_source_rgb(cr.get(), 0.2, 0.6, 0.2);
        cairo_set_line_width(cr.get(), 1.0);
        const double dashes[] = {4.0, 3.0};
        cairo_set_dash(cr.get(), dashes, 2, 0.0);
        for (const StateMark& m : marks) {
            if (m.t < t.low || m.t > t.high) continue;
            cairo_move_to(cr.get(), frame.px(m.t), frame.top);
            cairo_line_to(cr.get(), frame.px(m.t), frame.top + frame.height);
        }
        cairo_stroke(cr.get());
        // The dashes would otherwise carry over to the curve and to the next panel's axes.
        cairo_set_dash(cr.get(), nullptr, 0, 0.0);
        // State names appear in the top panel only, cycling through six rows so that close marks
        // overlap less: mark 7 goes in the second row, 23 pixels below the top.
        if (i == 0)
            for (std::size_t k = 0; k < marks.size(); ++k)
                if (marks[k].t >= t.low && marks[k].t <= t.high)
                    lf_text(cr.get(), frame.px(marks[k].t) + 2.0, frame.top + 12.0 + 11.0 * static_cast<double>(k % 6),
                            marks[k].name, 9.0);
        // The curve covers the state lines, and the raw points lie on top of both.
        lf_polyline(cr.get(), frame, line);
        lf_dots(cr.get(), frame, dots);
    }
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    lf_text(cr.get(), 70.0, 20.0, title + ": flown (blue), raw altitudes (red), states (green)", 13.0);
    lf_write(surface.get(), pngPath);
}

}  // namespace traceplot
