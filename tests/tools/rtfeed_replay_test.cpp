// Replaying feeds against UDP sockets on loopback, and recording the TCP server's lines.
#include "platform/net/tcp_socket.h"
#include "platform/net/udp_socket.h"
#include "platform/net/wsa_error.h"
#include "support/temp_folder.h"
#include "tools/rtfeed/feed_options.h"
#include "tools/rtfeed/feed_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs whole feeds through gf_runFeed and checks what reaches real loopback sockets, what the
// record file holds, and what the summary and report say. Where a test has to receive or answer,
// the run goes on a second thread while the test thread collects datagrams or plays the TCP
// server. The receiving sockets are bound first, on ports the system picks, and those ports are
// then passed in as options. The run's result is read through its future, which also waits for the
// thread to finish.
class RtfeedRun : public ::testing::Test {
protected:
    // Returns the full path, ready to be passed as an option's value.
    std::string write(const std::string& name, const std::string& text) {
        folder_.write(name, text);
        return path(name);
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    testing_support::TempFolder folder_;
};

// Ten fields are written out and the loop adds 19 placeholders, which makes 29 in all; the id
// appears in two of them, so lines can be told apart.
std::string trafficLine(int id) {
    std::string line = "RTTFC," + std::to_string(id) + ",52.3,4.76,2500,-800,0,57,160,KLM" + std::to_string(id);
    for (int i = 10; i < 29; ++i) {
        line += ",x";
    }
    return line;
}

struct Datagram {
    int error;
    std::string text;
    // The length the socket reported, which can exceed the text kept when the datagram did not fit
    // the buffer.
    std::size_t length;
    net::Endpoint sender;
};

// A loopback receiver that collects datagrams until none arrives for a while.
struct Collector {
    net::UdpSocket socket;
    std::uint16_t port = 0;

    Collector() {
        EXPECT_EQ(socket.open(), 0);
        // Port 0 lets the system choose a free port, which is read back below, so tests do not
        // compete for fixed numbers.
        EXPECT_EQ(socket.bind({net::loopbackAddress, 0}), 0);
        // This silence is what ends collect, so the run must start, and send each next datagram,
        // within 300 ms.
        EXPECT_EQ(socket.setReceiveTimeout(300ms), 0);
        port = socket.localEndpoint().value_or(net::Endpoint{}).port;
    }
    std::vector<Datagram> collect() {
        std::vector<Datagram> got;
        // Deliberately smaller than the 20000 bytes of the oversize test, so that datagram cannot
        // fit.
        std::vector<char> buffer(16384);
        for (;;) {
            const net::ReceiveResult r = socket.receiveFrom(buffer);
            // Only the timeout ends the loop; another error is stored as an entry for the test to
            // examine.
            if (r.error == net::WSAETIMEDOUT) {
                return got;
            }
            // The reported length may be 20000 while the buffer holds 16384, so the copy is capped
            // to stay inside the buffer.
            got.push_back({r.error, std::string(buffer.data(), std::min(r.length, buffer.size())), r.length, r.sender});
        }
    }
};

// Goes through the real parser, so the runs get the same defaults and checks as a command line.
rtfeed::FeedOptions options(std::vector<std::string> arguments) {
    const rtfeed::OptionsResult r = rtfeed::gf_parseFeedOptions(arguments);
    EXPECT_EQ(r.error, "");
    return r.options;
}

TEST_F(RtfeedRun, ReplaysTrafficAndWeatherInOrderFromTheGivenSender) {
    Collector traffic;
    Collector weather;
    const std::string file = write("feed.rtf", "# test\n0 " + trafficLine(10001) + "\n0.5 " + trafficLine(10002) +
                                                   "\nbad line\n1 " + trafficLine(10003) + "\n");
    std::ostringstream report;
    // Written on the run's thread and read only after run.get(), which orders the two accesses.
    std::chrono::steady_clock::duration took{};
    auto run = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        const rtfeed::FeedSummary summary = rtfeed::gf_runFeed(
            options({"--traffic", file, "--qnh", "998", "--speed", "10", "--repeat", "--from", "127.0.0.2",
                     "--traffic-port", std::to_string(traffic.port), "--weather-port", std::to_string(weather.port)}),
            report);
        took = std::chrono::steady_clock::now() - start;
        return summary;
    });
    const std::vector<Datagram> lines = traffic.collect();
    // Collected after the traffic; datagrams that came in meanwhile wait in the bound socket's
    // queue.
    const std::vector<Datagram> qnh = weather.collect();
    const rtfeed::FeedSummary summary = run.get();
    // At speed 10 the last line is due after 0.1 s; at real speed it would take 1 s.
    EXPECT_GE(took, 90ms);
    // The upper bound lies well above the expected 0.1 s but below the 1 s of an unscaled replay.
    EXPECT_LT(took, 800ms);

    // Three good lines, each sent twice because of --repeat.
    ASSERT_EQ(lines.size(), 6u);
    const int ids[] = {10001, 10001, 10002, 10002, 10003, 10003};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].error, 0);
        EXPECT_EQ(lines[i].text, trafficLine(ids[i]));
        EXPECT_EQ(lines[i].sender.address, 0x7F000002u);
    }
    // Without an interval the pressure goes out once, and --repeat doubles that too.
    ASSERT_EQ(qnh.size(), 2u);
    EXPECT_EQ(qnh[0].text, "{\"QNH\": 998}");
    EXPECT_EQ(qnh[0].sender.address, 0x7F000002u);
    EXPECT_EQ(summary.trafficSent, 6);
    EXPECT_EQ(summary.weatherSent, 2);
    // The bad line is skipped and counted, and the line after it is still sent.
    EXPECT_EQ(summary.fileProblems, 1);
    EXPECT_EQ(summary.exitCode, 1);  // the bad line is reported
    EXPECT_NE(report.str().find("feed.rtf line 4: offset \"bad\" is not a number of seconds"), std::string::npos)
        << report.str();
}

// The program's own drop rules decide about short lines, so they go out too.
TEST_F(RtfeedRun, ShortTrafficLineIsSentWithAWarning) {
    Collector traffic;
    const std::string file = write("feed.rtf", "0 RTTFC,10001,52.3\n");
    std::ostringstream report;
    auto run = std::async(std::launch::async, [&] {
        return rtfeed::gf_runFeed(options({"--traffic", file, "--traffic-port", std::to_string(traffic.port)}), report);
    });
    const std::vector<Datagram> got = traffic.collect();
    // The warning leaves the exit code at 0, unlike the unreadable offset in the test above.
    EXPECT_EQ(run.get().exitCode, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "RTTFC,10001,52.3");
    EXPECT_NE(report.str().find("feed.rtf line 1: a traffic line of 3 comma-separated fields"), std::string::npos)
        << report.str();
}

TEST_F(RtfeedRun, OversizedDatagramArrivesAsMessageTooLong) {
    Collector traffic;
    std::ostringstream report;
    auto run = std::async(std::launch::async, [&] {
        // An oversized datagram is enough to do by itself, so no feed file is given.
        return rtfeed::gf_runFeed(options({"--oversize", "20000", "--traffic-port", std::to_string(traffic.port)}),
                                  report);
    });
    const std::vector<Datagram> got = traffic.collect();
    EXPECT_EQ(run.get().exitCode, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].error, net::WSAEMSGSIZE);
    // The full size is reported although only the first 16384 bytes fit.
    EXPECT_EQ(got[0].length, 20000u);
}

TEST_F(RtfeedRun, SenderAddressThatCannotBeBoundStopsTheRun) {
    std::ostringstream report;
    // The address belongs to a range reserved for documentation, so binding to it should fail on
    // any machine; 10049 is the Windows code for an address that is not available. No second
    // thread is needed, as the run ends before it sends.
    const rtfeed::FeedSummary summary =
        rtfeed::gf_runFeed(options({"--qnh", "1013", "--from", "192.0.2.1", "--weather-port", "50000"}), report);
    EXPECT_EQ(summary.exitCode, 2);
    EXPECT_NE(report.str().find("cannot open the sending socket on 192.0.2.1: 10049"), std::string::npos)
        << report.str();
}

TEST_F(RtfeedRun, MissingTrafficFileStopsTheRun) {
    std::ostringstream report;
    // Code 2 means the run could not take place, whereas a bad line inside a readable file gives
    // 1.
    EXPECT_EQ(rtfeed::gf_runFeed(options({"--traffic", path("none.rtf")}), report).exitCode, 2);
    EXPECT_NE(report.str().find("cannot read " + path("none.rtf")), std::string::npos);
}

// Listens as soon as it is constructed, so the recorder can connect before the test gets to
// accept.
struct Server {
    net::TcpListener listener;
    std::uint16_t port = 0;
    Server() {
        EXPECT_EQ(listener.open(), 0);
        EXPECT_EQ(listener.bind({net::loopbackAddress, 0}), 0);
        EXPECT_EQ(listener.listen(), 0);
        port = listener.localEndpoint().value_or(net::Endpoint{}).port;
    }
};

TEST_F(RtfeedRun, RecorderWritesEveryReceivedLineAndReplaysOnceConnected) {
    Server server;
    Collector traffic;
    const std::string file = write("feed.rtf", "0 " + trafficLine(10001) + "\n");
    const std::string record = path("record.txt");
    std::ostringstream report;
    // A future from std::async waits for its thread when destroyed, so the --duration limit also
    // bounds how long a failed assertion can hold up the test.
    auto run = std::async(std::launch::async, [&] {
        return rtfeed::gf_runFeed(
            options({"--traffic", file, "--record", record, "--tcp-port", std::to_string(server.port), "--traffic-port",
                     std::to_string(traffic.port), "--duration", "10"}),
            report);
    });
    net::AcceptResult client = server.listener.accept(5000ms);
    ASSERT_EQ(client.error, 0);
    const std::vector<Datagram> got = traffic.collect();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, trafficLine(10001));
    ASSERT_EQ(client.stream.send("Qs121=1230;0;1.570796;35000000;250500;0.912000;0.083000\r\n"
                                 "Qs123=1766318400000\r\nex"),
              0);
    std::this_thread::sleep_for(20ms);  // the last line arrives in two pieces
    // The recorder must keep "ex" until the line end arrives; otherwise the pieces would count as
    // two lines and the total would be 4.
    ASSERT_EQ(client.stream.send("it\r\n"), 0);
    client.stream.close();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);  // ends with the server, not the limit
    const rtfeed::FeedSummary summary = run.get();
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_EQ(summary.recordedLines, 3);
    EXPECT_EQ(summary.connections, 1);
    // Each CR LF received reads back as a single line feed.
    EXPECT_EQ(testing_support::readFile(record),
              "Qs121=1230;0;1.570796;35000000;250500;0.912000;0.083000\nQs123=1766318400000\nexit\n");
}

TEST_F(RtfeedRun, AbortResetsTheConnectionAndConnectsAgain) {
    Server server;
    const std::string record = path("record.txt");
    std::ostringstream report;
    auto run = std::async(std::launch::async, [&] {
        return rtfeed::gf_runFeed(options({"--record", record, "--tcp-port", std::to_string(server.port),
                                           "--abort-after", "0.1", "--duration", "10"}),
                                  report);
    });
    net::AcceptResult first = server.listener.accept(5000ms);
    ASSERT_EQ(first.error, 0);
    ASSERT_EQ(first.stream.send("Qs121=first\r\n"), 0);
    char buffer[16];
    // The peer sees a reset rather than the orderly end that a normal close would give.
    EXPECT_EQ(first.stream.receive(buffer, 5000ms).error, net::WSAECONNRESET);
    int sendError = 0;
    // A send after the reset may not fail at once, so it is tried up to 100 times.
    for (int i = 0; i < 100 && sendError == 0; ++i) {
        sendError = first.stream.send("Qs121=lost\r\n");  // the program sees its send fail
    }
    EXPECT_NE(sendError, 0);

    net::AcceptResult second = server.listener.accept(5000ms);
    ASSERT_EQ(second.error, 0);
    ASSERT_EQ(second.stream.send("exit\r\n"), 0);
    second.stream.close();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    const rtfeed::FeedSummary summary = run.get();
    EXPECT_EQ(summary.connections, 2);
    // Lines from both connections are there, so connecting again does not empty the file, and
    // nothing sent after the reset got in.
    EXPECT_EQ(testing_support::readFile(record), "Qs121=first\nexit\n");
    EXPECT_NE(report.str().find("reset the connection on purpose"), std::string::npos);
}

TEST_F(RtfeedRun, DurationEndsARunWhoseServerNeverAnswers) {
    net::Endpoint gone;
    {
        // The server lives only inside this block, which leaves a port number where nobody listens
        // any more.
        Server server;
        gone = server.listener.localEndpoint().value();
    }
    std::ostringstream report;
    const auto start = std::chrono::steady_clock::now();
    const rtfeed::FeedSummary summary = rtfeed::gf_runFeed(
        options({"--record", path("record.txt"), "--tcp-port", std::to_string(gone.port), "--duration", "0.3"}),
        report);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(summary.connections, 0);
    EXPECT_NE(report.str().find("10061 Connection refused"), std::string::npos) << report.str();
    // The record file is created even though no connection was ever made.
    EXPECT_TRUE(std::filesystem::exists(path("record.txt")));
}

}  // namespace
