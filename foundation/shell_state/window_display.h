// What the main window shows that other threads change: the lamps, flags, counts and status
// texts of the links, the scans and the park airport. The writers set a value here and ask for a
// repaint of the band that shows it; the window thread reads the values and paints, so no
// library ever calls the window itself. Each atomic has one writer, named beside it.
// gf_resetWindowDisplay clears them all between runs.
#pragma once

#include "platform/ui/window_layer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A reader lamp: receiving, idle or stopped.
inline constexpr std::int32_t lampReceiving = 1;
inline constexpr std::int32_t lampIdle = 2;
inline constexpr std::int32_t lampStopped = 3;

// The window's bands (client pixels); each writer repaints the band that shows its value.
inline constexpr ui::Rect statusBand{0, 28, 880, 112};
inline constexpr ui::Rect controlsBand{0, 112, 880, 392};
inline constexpr ui::Rect statisticsBand{0, 392, 880, 448};
// The simulator and RealTraffic lamps reach one row below the status band (to 113); their
// repaint covers that row too, or it would keep the old colour.
inline constexpr ui::Rect statusRepaintArea{0, 28, 880, 113};

// The status texts, UTF-8, each replaced whole under the status-text mutex.
struct StatusTexts {
    std::string simulator;          // the simulator link: "{} ({}.{}.{}.{})" of the OPEN message
    std::string userTitle;          // the user aircraft
    std::string userStand;          // the user aircraft: the stand it stands on, or empty
    std::string parkAirport;        // the park airports
    std::string parkingFile;        // the park airport's file: its publisher
    std::string parkingFileStatus;  // the park airport's file: the status of its read
    std::string qualityFactor;      // the park airport's file
    std::string reservedStand;      // the park airports: the stand kept free for the user, or empty
};

struct MainWindow {
    // The RealTraffic link.
    std::atomic<bool> realTrafficNotStarted{true};  // the worker, until the run's server step
    std::atomic<bool> realTrafficConnected{false};  // the TCP server
    std::atomic<std::int32_t> trafficReaderLamp{lampStopped};
    std::atomic<std::int32_t> qnhReaderLamp{lampStopped};
    std::atomic<std::int32_t> qnhShown{0};  // hPa, the QNH reader's copy

    // The simulator link.
    std::atomic<bool> simConnected{false};      // the simulator has answered the open
    std::atomic<bool> simRunningLamp{false};    // the simulation runs
    std::atomic<bool> userAircraftLamp{false};  // the user aircraft's model (its half wingspan) is known

    // The scans.
    std::atomic<std::int32_t> liveryCount{0};          // the liveries scan
    std::atomic<std::int32_t> orbxFileCount{0};        // the start-up worker: files in "my_ORBX"
    std::atomic<std::int32_t> thirdPartyFileCount{0};  // the start-up worker: files in "my_thirdparty"
    std::atomic<std::int32_t> zippedAirportCount{0};   // the add-on airport scan: airports in "tblo.zip"

    // The traffic and the park airport, all the worker's.
    std::atomic<std::int32_t> liveCount{0};  // active, not parked
    std::atomic<std::int32_t> parkedLiveCount{0};
    std::atomic<std::int32_t> staticCount{0};
    std::atomic<std::int32_t> standCount{0};
    std::atomic<std::int32_t> wantedParked{0};
    std::atomic<std::int32_t> wantedParkedPercentage{0};
    std::atomic<std::int32_t> learnedUpdates{0};
    std::atomic<std::int32_t> candidatesPlanned{0};
    std::atomic<std::int32_t> minutesToStaticRefresh{20};
    std::atomic<float> parkedLiveAverageFit{-1.0f};
    std::atomic<float> staticAverageFit{-1.0f};
    std::atomic<bool> parkingFileRead{false};
    std::atomic<bool> parkingFileHandMade{false};
    std::atomic<bool> reservedStandFound{false};
    std::atomic<bool> softEntriesUsed{false};
    std::atomic<bool> weekEntriesUsed{false};

    // Never held while another lock is taken.
    std::mutex statusTextMutex;
    StatusTexts statusTexts;
};
inline MainWindow mainWindow;

// Replaces one status text, e.g. gf_setStatusText(&StatusTexts::userTitle, title).
void gf_setStatusText(std::string StatusTexts::*text, std::string value);
// What the painter draws from: all texts copied under the mutex.
StatusTexts gf_statusTextsCopy();

// Ask the window thread to repaint one band; nothing while there is no window.
void gf_repaintStatusBand();
void gf_repaintControlsBand();
void gf_repaintStatisticsBand();

// Status texts empty; lamps, flags and displayed numbers back to their start values.
void gf_resetWindowDisplay();
