// One run of the stand-in: read the files, replay the datagrams, record the TCP lines.
#pragma once

#include "tools/rtfeed/feed_options.h"

#include <ostream>

namespace rtfeed {

struct FeedSummary {
    int trafficSent = 0;
    int weatherSent = 0;
    int sendErrors = 0;
    int fileProblems = 0;
    int recordedLines = 0;
    int connections = 0;
    int exitCode = 0;  // 0 done, 1 bad lines or failed sends, 2 could not start
};

FeedSummary gf_runFeed(const FeedOptions& options, std::ostream& report);

}  // namespace rtfeed
