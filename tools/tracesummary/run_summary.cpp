// Counting a run and checking its movements.
#include "tools/tracesummary/run_summary.h"

#include "foundation/geo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>

namespace tracesummary {

namespace {

// Derives counts and complaints from a trace that is already in memory, walking each object's
// poses in order and comparing neighbours or the start of a still stretch. Small predicates decide
// whether one object flew, landed, took off, descended or parked; the summary and the search for a
// first callsign share them. The checks for smoothness and orphans do their own walks and return
// texts, where an empty list means no complaint. Static aircraft count as created and must be
// removed like live ones, but are left out of the movement checks.
constexpr double metresPerNm = 1852.0;
// A second faster than this many times the last few seconds is a jump, as the engine's own
// invariant has it.
constexpr double jumpFactor = 1.5;

double lf_metres(const TracedPose& a, const TracedPose& b) {
    return gf_distanceNm({a.lat, a.lon}, {b.lat, b.lon}) * metresPerNm;
}

bool lf_wasAirborne(const TracedObject& o) {
    return std::any_of(o.poses.begin(), o.poses.end(), [](const TracedPose& p) { return !p.onGround; });
}

// Whether the object changed between ground and air in that direction.
bool lf_changed(const TracedObject& o, bool fromGround) {
    // With fromGround true, a ground pose followed by an air pose is a take-off; with false the
    // reverse is a landing. An object first seen in the air has not taken off.
    for (std::size_t i = 1; i < o.poses.size(); ++i)
        if (o.poses[i - 1].onGround == fromGround && o.poses[i].onGround != fromGround) return true;
    return false;
}

bool lf_onAStand(const TracedPose& p, const std::vector<routegen::DemoStand>& stands) {
    return std::any_of(stands.begin(), stands.end(), [&](const routegen::DemoStand& s) {
        // A stand with a small or zero radius still catches aircraft within 10 m.
        return gf_distanceNm({p.lat, p.lon}, s.at) * metresPerNm <= std::max(s.radiusMetres, 10.0);
    });
}

// Stood still on the ground on a stand for `parkedSeconds`.
bool lf_parkedAtStand(const TracedObject& o, const std::vector<routegen::DemoStand>& stands) {
    // Index of the pose where the present still stretch began.
    std::size_t from = 0;
    for (std::size_t i = 1; i < o.poses.size(); ++i) {
        const TracedPose& p = o.poses[i];
        // Distance is measured from the start of the stretch, not from the previous pose, so slow
        // creeping adds up and ends it after 2 m.
        if (!p.onGround || lf_metres(o.poses[from], p) > 2.0 || !o.poses[from].onGround) {
            from = i;
            continue;
        }
        // A stretch from t=100 counts at t=120 if the aircraft is then on a stand.
        if (p.t - o.poses[from].t >= parkedSeconds && lf_onAStand(p, stands)) return true;
    }
    return false;
}

// Came down from above 2000 ft to below 1000 ft: an approach.
bool lf_descended(const TracedObject& o) {
    bool high = false;
    for (const TracedPose& p : o.poses) {
        // Once set, this stays set, so 2500 ft then 900 ft is a descent while a climb from 0 to
        // 3000 ft is not.
        high = high || p.altitudeFt > 2000.0;
        if (high && p.altitudeFt < 1000.0) return true;
    }
    return false;
}

std::size_t lf_maxAtOnce(const RunTrace& trace) {
    std::vector<std::pair<double, int>> changes;
    for (const auto& [id, o] : trace.objects) {
        changes.emplace_back(o.createdAt, 1);
        if (o.removedAt) changes.emplace_back(*o.removedAt, -1);
    }
    // Pairs sort by time, then by change, so a removal (-1) comes before a creation (+1) in the
    // same second. One object replaced by another at t=5 therefore gives at most 1, not 2.
    std::sort(changes.begin(), changes.end());
    long now = 0;
    long most = 0;
    for (const auto& [t, change] : changes) most = std::max(most, now += change);
    return static_cast<std::size_t>(most);
}

}  // namespace

LogCounts gf_readLogCounts(const std::string& logPath) {
    std::ifstream in(logPath);
    if (!in) throw std::runtime_error(logPath + ": cannot be read");
    // Ten spaces, an identity, a number between equals signs and a title. Static because building
    // a regex is costly.
    static const std::regex matched(R"(^ {10}\S.* =[0-9]+= \S.*)");
    LogCounts counts;
    for (std::string line; std::getline(in, line);) {
        // A log with Windows line ends keeps its '\r' after getline, which would otherwise end up
        // in the error texts.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 tests only the start of the line.
        if (line.rfind("==> ", 0) == 0)
            counts.errors.push_back(line.substr(4));
        else if (std::regex_match(line, matched))
            ++counts.liveriesMatched;
    }
    return counts;
}

RunSummary gf_summarise(const RunTrace& trace, const LogCounts& log, const std::vector<routegen::DemoStand>& stands) {
    RunSummary s;
    std::set<std::string> titles;
    for (const auto& [id, o] : trace.objects) {
        ++s.created;
        titles.insert(o.title);
        if (o.isStatic()) {
            ++s.staticPlaced;
            // Leaves before the movement counts, but after the creation and the title were
            // counted.
            continue;
        }
        if (lf_wasAirborne(o)) ++s.flying;
        if (lf_changed(o, false)) ++s.landed;
        if (lf_changed(o, true)) ++s.tookOff;
        if (lf_parkedAtStand(o, stands)) ++s.parkedAtStands;
    }
    s.maxAtOnce = lf_maxAtOnce(trace);
    s.distinctLiveries = titles.size();
    s.liveriesMatched = log.liveriesMatched;
    s.errors = log.errors;
    return s;
}

std::string gf_summaryText(const RunSummary& s) {
    std::string text = fmt::format(
        "Tarnwick demo summary\n"
        "  aircraft created in the simulator: {} (at most {} at once)\n"
        "  live aircraft flying:              {}\n"
        "  landed:                            {}\n"
        "  took off:                          {}\n"
        "  parked at stands:                  {}\n"
        "  static aircraft placed:            {}\n"
        "  liveries matched:                  {} ({} different liveries in the simulator)\n"
        "  errors in the log:                 {}\n",
        s.created, s.maxAtOnce, s.flying, s.landed, s.tookOff, s.parkedAtStands, s.staticPlaced, s.liveriesMatched,
        s.distinctLiveries, s.errors.size());
    std::map<std::string, std::size_t> kinds;
    // Errors that agree in their first 70 characters are counted as one kind; shorter texts are
    // taken whole.
    for (const std::string& e : s.errors) ++kinds[e.substr(0, 70)];
    for (const auto& [kind, count] : kinds) text += fmt::format("    {}x {}\n", count, kind);
    return text;
}

std::string gf_firstThat(const RunTrace& trace, const std::string& kind) {
    std::function<bool(const TracedObject&)> did;
    if (kind == "flew")
        did = lf_wasAirborne;
    else if (kind == "landed")
        did = [](const TracedObject& o) { return lf_changed(o, false); };
    else if (kind == "tookOff")
        did = [](const TracedObject& o) { return lf_changed(o, true); };
    else if (kind == "descended")
        did = lf_descended;
    else
        throw std::invalid_argument("no such kind: " + kind);
    const TracedObject* first = nullptr;
    // The comparison is strict, so of two created at the same time the one with the lower object
    // id wins.
    for (const auto& [id, o] : trace.objects)
        if (!o.isStatic() && did(o) && (first == nullptr || o.createdAt < first->createdAt)) first = &o;
    return first != nullptr ? first->atcId : std::string();
}

std::vector<std::string> gf_unsmoothMoves(const RunTrace& trace, std::size_t limit) {
    std::vector<std::string> found;
    const auto note = [&](std::string text) {
        if (found.size() < limit) found.push_back(std::move(text));
    };
    for (const auto& [id, o] : trace.objects) {
        if (o.isStatic()) continue;
        // The speeds of the last few whole seconds in motion; a new aircraft starts from rest
        // when it is released, mid-second, so its first second in motion is no reference.
        std::deque<double> recent;
        // Seconds in motion in a row; it decides when a speed may be stored and when it may be
        // judged.
        int moving = 0;
        for (std::size_t i = 0; i < o.poses.size(); ++i) {
            const TracedPose& p = o.poses[i];
            if (std::fabs(p.bankDeg) > 40.0) note(fmt::format("{} t={:.0f}: bank {:.1f}", o.atcId, p.t, p.bankDeg));
            if (std::fabs(p.pitchDeg) > 25.0) note(fmt::format("{} t={:.0f}: pitch {:.1f}", o.atcId, p.t, p.pitchDeg));
            if (i == 0) continue;
            const TracedPose& q = o.poses[i - 1];
            const double dt = p.t - q.t;
            // A gap or a near-double pose gives no usable speed, so the history starts afresh
            // after it.
            if (dt <= 0.5 || dt > 3.0) {
                recent.clear();
                moving = 0;
                continue;
            }
            // 154.3 m in one second is 0.0833 NM, or about 300 kt.
            const double knots = lf_metres(q, p) / metresPerNm / dt * 3600.0;
            const double fpm = (p.altitudeFt - q.altitudeFt) / dt * 60.0;
            if (knots > 650.0) note(fmt::format("{} t={:.0f}: moved at {:.0f} kt", o.atcId, p.t, knots));
            if (p.onGround && q.onGround && knots > 200.0)
                note(fmt::format("{} t={:.0f}: ran at {:.0f} kt on the ground", o.atcId, p.t, knots));
            if (std::fabs(fpm) > 8000.0) note(fmt::format("{} t={:.0f}: {:.0f} fpm", o.atcId, p.t, fpm));
            // Standing still restarts the count but keeps the stored speeds, so a new start is
            // judged from its third second.
            moving = knots < 1.0 ? 0 : moving + 1;
            if (moving >= 3 && !recent.empty()) {
                // The floor of 30 kt keeps normal acceleration from taxi speed out: after 10 kt,
                // up to 45 kt passes. After 100 kt, 151 kt is a jump.
                const double reference = std::max(*std::max_element(recent.begin(), recent.end()), 30.0);
                if (knots > jumpFactor * reference)
                    note(fmt::format("{} t={:.0f}: jumped at {:.0f} kt after at most {:.0f} kt", o.atcId, p.t, knots,
                                     reference));
            }
            // Stored only after the check, so that a speed is not compared with itself.
            if (moving >= 2) recent.push_back(knots);
            if (recent.size() > 5) recent.pop_front();
        }
    }
    return found;
}

std::vector<std::string> gf_orphans(const RunTrace& trace) {
    std::vector<std::string> found;
    std::map<std::string, std::vector<const TracedObject*>> byCallsign;
    for (const auto& [id, o] : trace.objects) {
        // The simulator link knows a live aircraft's object by its callsign; static aircraft
        // may share one (the learned use of one flight on two stands).
        if (!o.isStatic()) byCallsign[o.atcId].push_back(&o);
        if (!o.removedAt) found.push_back(fmt::format("object {} ({}) is still in the simulator", id, o.atcId));
        // Index of the pose where the aircraft last moved or was on the ground.
        std::size_t still = 0;
        for (std::size_t i = 1; i < o.poses.size(); ++i) {
            const TracedPose& p = o.poses[i];
            const TracedPose& q = o.poses[still];
            if (p.onGround || lf_metres(q, p) > 1.0 || std::fabs(p.altitudeFt - q.altitudeFt) > 1.0) {
                still = i;
                continue;
            }
            if (p.t - q.t >= 30.0) {
                found.push_back(fmt::format("object {} ({}) hangs still in the air from t={:.0f}", id, o.atcId, q.t));
                // One text for each object is enough, however long it hangs.
                break;
            }
        }
    }
    for (const auto& [callsign, objects] : byCallsign)
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (std::size_t j = i + 1; j < objects.size(); ++j) {
                const TracedObject& a = *objects[i];
                const TracedObject& b = *objects[j];
                // An object that was not removed lasts until the end of the trace.
                const double aEnd = a.removedAt.value_or(trace.lastSecond);
                const double bEnd = b.removedAt.value_or(trace.lastSecond);
                // Strict on both sides: one removed at t=50 and its successor created at t=50 do
                // not overlap.
                if (a.createdAt < bEnd && b.createdAt < aEnd)
                    found.push_back(fmt::format("objects {} and {} are both {} at once", a.id, b.id, callsign));
            }
    return found;
}

}  // namespace tracesummary
