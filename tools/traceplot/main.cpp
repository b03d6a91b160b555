// tarnwick-traceplot: turns a tarnwick-simhost trace into PNG plots, for looking at how the AI
// aircraft flew: for each object a top view of its path in metres with the raw traffic points over
// it and its nose marked every few seconds, and its altitude, heading, bank and pitch over time with
// its flight states marked. --from and --to keep a part of the trace (a landing's ground part).
#include "tools/traceplot/plots.h"
#include "tools/traceplot/trace_data.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

int main(int argc, char** argv) {
    CLI::App app{"tarnwick-traceplot: PNG plots of the AI aircraft in a tarnwick-simhost trace"};
    std::string tracePath, feedPath, statesPath, object, outDir = ".";
    double delay = 30.0;
    double from = std::numeric_limits<double>::lowest();
    double to = std::numeric_limits<double>::max();
    app.add_option("--trace", tracePath, "the stand-in's trace (JSON Lines)")->required();
    app.add_option("--traffic", feedPath, "the traffic feed file the aircraft came from (tarnwick-rtfeed format)");
    app.add_option("--states", statesPath, "flight states as JSON Lines {t, atcId, state}");
    app.add_option("--object", object, "only the object with this ATC ID");
    app.add_option("--delay", delay, "seconds between a raw point's arrival and its being flown")
        ->capture_default_str();
    app.add_option("--out", outDir, "folder for the PNG files")->capture_default_str();
    app.add_option("--from", from, "plot only from this second of the stand-in's time");
    app.add_option("--to", to, "plot only up to this second of the stand-in's time");
    CLI11_PARSE(app, argc, argv);
    try {
        const traceplot::Poses poses = traceplot::gf_readPoses(tracePath);
        const traceplot::RawPoints raw =
            feedPath.empty() ? traceplot::RawPoints{} : traceplot::gf_readRawPoints(feedPath);
        const traceplot::StateMarks states =
            statesPath.empty() ? traceplot::StateMarks{} : traceplot::gf_readStateMarks(statesPath);
        std::filesystem::create_directories(outDir);
        int written = 0;
        for (const auto& [atcId, path] : poses) {
            if (!object.empty() && atcId != object) continue;
            std::vector<traceplot::Pose> shown;
            for (const traceplot::Pose& p : path)
                if (p.t >= from && p.t <= to) shown.push_back(p);
            if (shown.empty()) continue;
            std::vector<traceplot::RawPoint> points;
            if (const auto rawIt = raw.find(atcId); rawIt != raw.end())
                for (const traceplot::RawPoint& r : rawIt->second)
                    if (r.t + delay >= from && r.t + delay <= to) points.push_back(r);
            const auto stateIt = states.find(atcId);
            const std::vector<traceplot::StateMark> marks =
                stateIt != states.end() ? stateIt->second : traceplot::gf_marksFromPoses(shown);
            const std::filesystem::path base = std::filesystem::path(outDir) / atcId;
            traceplot::gf_plotTopView(base.string() + "_top.png", atcId, shown, points);
            traceplot::gf_plotProfiles(base.string() + "_profile.png", atcId, shown, points, marks, delay);
            std::cout << base.string() << "_top.png\n" << base.string() << "_profile.png\n";
            written += 2;
        }
        if (written == 0)
            std::cerr << "tarnwick-traceplot: no AI object in the trace" << (object.empty() ? "" : " with that ATC ID")
                      << "\n";
        return written > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tarnwick-traceplot: " << e.what() << "\n";
        return 1;
    }
}
