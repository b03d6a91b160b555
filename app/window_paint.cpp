// Painting the title, status, statistics and message-line bands.
#include "app/window_paint.h"

#include "airportparking/park_file_state.h"
#include "app/control_labels.h"
#include "app/resources.h"
#include "app/window_colours.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_conversion.h"
#include "foundation/text_helpers.h"
#include "foundation/version_data.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <string>

namespace {

// Paints the window from top to bottom in one call of gf_paintWindow: backgrounds first, then
// lines, then texts, since later drawing covers earlier. lf_shown copies the status texts and lamp
// states once at the start and the band painters share that copy, while counts are loaded from the
// mainWindow atomics as they are drawn. The painters only read this state. Their texts go through
// gf_drawText, which skips empty ones and converts the rest to wide characters.
constexpr int windowWidth = 880;
constexpr int windowHeight = 516;
constexpr ui::Rect titleBand{0, 0, 880, 28};
// The bottom edge is also where gf_paintWindow starts the black filler below the bands, so
// changing it moves both.
constexpr ui::Rect messageBandPainted{0, 448, 881, 477};

void lf_line(ui::PaintCanvas& canvas, int x1, int y1, int x2, int y2, ui::Colour pen) {
    const std::array<ui::Point, 2> points{{{x1, y1}, {x2, y2}}};
    canvas.polyline(points, pen);
}

// The values one paint shows, taken once at its start.
struct Shown {
    StatusTexts texts;
    bool simConnected = false;
    bool simRunning = false;
    bool userModelKnown = false;
    // While this is true the RT lamp is black, whatever the other RealTraffic fields hold.
    bool realTrafficNotStarted = true;
    bool realTrafficConnected = false;
    std::int32_t trafficLamp = lampStopped;
    std::int32_t qnhLamp = lampStopped;
};

Shown lf_shown() {
    Shown s;
    // Each flag is loaded on its own, so two of them may stem from slightly different moments.
    // Within one paint, though, a value is the same wherever it is used, so a lamp and the text
    // beside it agree.
    s.texts = gf_statusTextsCopy();
    s.simConnected = mainWindow.simConnected.load();
    s.simRunning = mainWindow.simRunningLamp.load();
    s.userModelKnown = mainWindow.userAircraftLamp.load();
    s.realTrafficNotStarted = mainWindow.realTrafficNotStarted.load();
    s.realTrafficConnected = mainWindow.realTrafficConnected.load();
    s.trafficLamp = mainWindow.trafficReaderLamp.load();
    s.qnhLamp = mainWindow.qnhReaderLamp.load();
    return s;
}

void lf_paintTitle(ui::PaintCanvas& canvas) {
    gf_drawText(canvas, 3, 7, fmt::format("Version {}", g_programVersion.toString()), colours::limeGreen);
    gf_drawText(canvas, 390, 7, productTitle, colours::limeGreen);
    gf_drawText(canvas, 632, 7, makerNotice, colours::limeGreen);
}

void lf_paintGrid(ui::PaintCanvas& canvas) {
    lf_line(canvas, 0, 140, 880, 140, colours::black);
    // The rows are 28 high, from 140 to 308. These lines stop at x 642, where the vertical line
    // below closes the ruled part.
    for (const int y : {168, 196, 224, 252, 280}) lf_line(canvas, 0, y, 642, y, colours::black);
    lf_line(canvas, 0, 308, 880, 308, colours::black);
    lf_line(canvas, 642, 140, 642, 308, colours::black);
}

// A count, or "..." in its place while it is still 0.
void lf_countText(ui::PaintCanvas& canvas, int x, std::string_view label, std::int32_t count, ui::Colour none) {
    if (count == 0)
        gf_drawText(canvas, x, 91, fmt::format("{}...", label), none);
    else
        gf_drawText(canvas, x, 91, fmt::format("{}{}", label, count), colours::limeGreen);
}

// The callers leave out a stopped reader, so yellow here means a reader that is running but not
// receiving.
ui::Colour lf_readerColour(std::int32_t lamp) { return lamp == lampReceiving ? colours::limeGreen : colours::yellow; }

void lf_paintStatus(ui::PaintCanvas& canvas, const Shown& s) {
    ui::Colour simLamp = colours::red;
    // Green needs a running simulator and a known aircraft title; a connection with either one
    // lacking is yellow, and no connection is red. The simulator's name below takes the same
    // colour.
    if (s.simConnected) simLamp = s.simRunning && !s.texts.userTitle.empty() ? colours::limeGreen : colours::yellow;
    canvas.fillRect(ui::Rect{397, 30, 426, 113}, simLamp);
    gf_drawText(canvas, 398, 63, "Sim", colours::limeGreen);
    if (s.simConnected) {
        std::string simulator = s.texts.simulator;
        if (!s.texts.userStand.empty()) simulator += ", user stand " + s.texts.userStand;
        gf_drawText(canvas, 5, 35, simulator, simLamp);
        // The title follows the lamp only when the model is known. With a green lamp and an
        // unknown model it is still yellow.
        gf_drawText(canvas, 5, 63, s.texts.userTitle, s.userModelKnown ? simLamp : colours::yellow);
    }

    // A livery count of 0 stands out in red, while the two add-on counts use yellow for it.
    lf_countText(canvas, 5, "# liveries: ", mainWindow.liveryCount.load(), colours::red);
    lf_countText(canvas, 141, "# simaddon: ", mainWindow.orbxFileCount.load(), colours::yellow);
    lf_countText(canvas, 278, "# thirdp: ", mainWindow.thirdPartyFileCount.load(), colours::yellow);

    ui::Colour rtLamp = colours::black;
    if (!s.realTrafficNotStarted) {
        // Tested from the weakest state up: started but not connected is red, connected and
        // receiving traffic is green, and connected without traffic coming in is yellow.
        rtLamp = !s.realTrafficConnected          ? colours::red
                 : s.trafficLamp == lampReceiving ? colours::limeGreen
                                                  : colours::yellow;
    }
    canvas.fillRect(ui::Rect{425, 30, 454, 113}, rtLamp);
    gf_drawText(canvas, 430, 63, "RT", colours::limeGreen);
    if (s.realTrafficConnected) {
        // Each label appears only while RealTraffic is connected and its own reader is not
        // stopped, so one can show without the other.
        if (s.qnhLamp != lampStopped) gf_drawText(canvas, 458, 63, "Weather", lf_readerColour(s.qnhLamp));
        if (s.trafficLamp != lampStopped) gf_drawText(canvas, 458, 91, "Traffic", lf_readerColour(s.trafficLamp));
    }
    // The Sim lamp reaches to x 426 and the RT lamp starts at 425, so the dividing line must be
    // drawn after both fills or it would be covered.
    lf_line(canvas, 425, 29, 425, 112, colours::black);
}

void lf_paintReaderValues(ui::PaintCanvas& canvas, const Shown& s) {
    if (!s.realTrafficConnected) return;
    // An idle reader keeps its last value on show; in other states than receiving and idle the
    // value is left out.
    const bool qnhLive = s.qnhLamp == lampReceiving || s.qnhLamp == lampIdle;
    const std::int32_t qnh = mainWindow.qnhShown.load();
    // A value below 1 is not shown, so a field still at 0 does not appear as a pressure.
    if (qnhLive && qnh >= 1) gf_drawText(canvas, 642, 63, fmt::format("qnh: {:4}", qnh), colours::limeGreen);
    if (s.trafficLamp == lampReceiving || s.trafficLamp == lampIdle)
        gf_drawText(canvas, 642, 91, fmt::format("live: {:3}", mainWindow.liveCount.load()), colours::limeGreen);
}

std::string_view lf_searchMark(bool soft, bool week) {
    // The pair has to be tested first; behind either single test it would not be reached.
    if (soft && week) return "*WS*";
    if (soft) return "*S*";
    if (week) return "*W*";
    return "";
}

void lf_paintStatistics(ui::PaintCanvas& canvas, const Shown& s) {
    const StatusTexts& t = s.texts;
    // The band fills in stages: it stays empty without a park airport, shows just the airport in
    // yellow until the parking file is read, and shows the details after that.
    if (t.parkAirport.empty()) return;
    const bool fileRead = ParkFileRead.load();
    gf_drawText(canvas, 5, 399, t.parkAirport, fileRead ? colours::limeGreen : colours::yellow);
    if (!fileRead) return;
    const ui::Colour lime = colours::limeGreen;
    gf_drawText(canvas, 90, 399,
                fmt::format(" {}, {}{}, wk={}", t.parkingFile, t.parkingFileStatus,
                            mainWindow.parkingFileHandMade.load() ? " (h)" : "", RtTrafficWeek.load()),
                lime);
    const bool weekUsed = mainWindow.weekEntriesUsed.load();
    gf_drawText(canvas, 370, 399, lf_searchMark(mainWindow.softEntriesUsed.load(), weekUsed), lime);
    gf_drawText(canvas, 430, 399, fmt::format("qf: {}", t.qualityFactor), lime);
    // The stand's name is shown even when it was not found, and red then tells the two cases
    // apart.
    if (!t.reservedStand.empty())
        gf_drawText(canvas, 571, 399, fmt::format("reserved stand: {}", t.reservedStand),
                    mainWindow.reservedStandFound.load() ? lime : colours::red);
    gf_drawText(canvas, 748, 399, fmt::format("# updates: {:4}", mainWindow.learnedUpdates.load()), lime);

    gf_drawText(canvas, 5, 427, fmt::format("# stands: {:3}", mainWindow.standCount.load()), lime);
    gf_drawText(canvas, 111, 427, fmt::format("parked live: {:3}", mainWindow.parkedLiveCount.load()), lime);
    // An average of 0 is left out, so the label does not appear without a value to go with it.
    if (const float fit = mainWindow.parkedLiveAverageFit.load(); fit > 0.0f)
        gf_drawText(canvas, 249, 427, fmt::format("average fit: {}", gf_floatText(fit)), lime);
    const std::int32_t wanted = mainWindow.wantedParked.load();
    // Without a wanted number the figures for static aircraft have no meaning, so the return skips
    // the static count, the planned candidates, the average fit and the percentage.
    if (wanted <= 0) {
        gf_drawText(canvas, 708, 427, "no max park live", lime);
        return;
    }
    gf_drawText(canvas, 430, 427, fmt::format("static: {:3}", mainWindow.staticCount.load()), lime);
    if (const std::int32_t planned = mainWindow.candidatesPlanned.load(); planned != 0)
        gf_drawText(canvas, 500, 427, fmt::format(" ({})", planned), colours::yellow);
    // Also left out when week entries were used, even if an average is stored.
    if (const float fit = mainWindow.staticAverageFit.load(); !weekUsed && fit > 0.0f)
        gf_drawText(canvas, 571, 427, fmt::format(" ({})", gf_floatText(fit)), lime);
    // A wanted number of 40 at 25 percent gives "max park:  40 (=25 %)"; the fixed width of 3
    // keeps the text from shifting as digits are added.
    gf_drawText(canvas, 708, 427,
                fmt::format("max park: {:3} (={} %)", wanted, mainWindow.wantedParkedPercentage.load()), lime);
}

void lf_paintMessageLine(ui::PaintCanvas& canvas) {
    const MessageLine line = gf_messageLineCopy();
    // An error takes precedence: it turns the band red and hides a notice present at the same
    // time.
    if (!line.error.empty()) {
        canvas.fillRect(messageBandPainted, colours::red);
        gf_drawText(canvas, 3, 455, line.error, colours::yellow);
        return;
    }
    canvas.fillRect(messageBandPainted, colours::limeGreen);
    if (!line.notice.empty()) gf_drawText(canvas, 3, 455, line.notice, colours::yellow);
}

}  // namespace

void gf_drawText(ui::PaintCanvas& canvas, int x, int y, std::string_view text, ui::Colour colour) {
    // Callers pass status texts that may be empty, such as the search mark when neither kind of
    // entry was used.
    if (text.empty()) return;
    std::wstring wide;
    try {
        // The conversion throws on bytes that are not valid UTF-8, and only then is the text read
        // as ANSI. The order matters, because an ANSI reading would garble correct UTF-8 instead
        // of failing.
        wide = utf8_to_wide(text);
    } catch (const std::exception&) {
        // Livery titles and paths may come in the ANSI code page.
        wide = utf8_to_wide(gf_ansiToUtf8(text));
    }
    canvas.text(x, y, wide, colour);
}

void gf_paintWindow(ui::PaintCanvas& canvas) {
    // Taken before anything is drawn, so the status, reader and statistics painters work from the
    // same copy.
    const Shown shown = lf_shown();
    canvas.fillRect(titleBand, colours::black);
    canvas.fillRect(statusBand, colours::black);
    canvas.fillRect(controlsBand, colours::lightBlue);
    canvas.fillRect(statisticsBand, colours::black);
    canvas.fillRect(messageBandPainted, colours::limeGreen);
    // The client area is taller than the bands; below them shows the class's black background.
    canvas.fillRect(ui::Rect{0, messageBandPainted.bottom, windowWidth, windowHeight}, colours::black);
    for (const int y : {28, 113, 449, 392}) lf_line(canvas, 0, y, windowWidth, y, colours::white);
    lf_paintTitle(canvas);
    lf_paintGrid(canvas);
    lf_paintStatus(canvas, shown);
    lf_paintReaderValues(canvas, shown);
    gf_paintControlLabels(canvas);
    lf_paintStatistics(canvas, shown);
    lf_paintMessageLine(canvas);
}
