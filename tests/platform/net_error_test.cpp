// Socket error texts and the errno mapping.
#include "platform/net/wsa_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Pins the text given for a socket error code and the code given for an errno value. A text is the
// number, a blank and a wording, and an unlisted number still gets a text with a fallback wording.
// The scan over the code range relies on that fallback to tell listed codes from the rest.
TEST(NetErrorText, KnownCodesGiveCodeBlankAndFixedWording) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {10004, "10004 Interrupted system call"},
        {10035, "10035 Operation would block"},
        {10040, "10040 Messenger too long"},
        {10048, "10048 Address already in use"},
        {10049, "10049 Can't assign requested address"},
        {10053, "10053 Software caused connection abort"},
        {10054, "10054 Connection reset by peer"},
        {10058, "10058 Can't send numLines socket shutdown"},
        {10059, "10059 Too many references, can't splice"},
        {10060, "10060 Connection timed out"},
        {10061, "10061 Connection refused"},
        {10093, "10093 WSAStartup not yet called"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::gf_wsaErrorText(c.code), c.text);
    }
}

TEST(NetErrorText, UnknownCodesSaySo) {
    EXPECT_EQ(net::gf_wsaErrorText(12345), "12345 Unknown errror code");
    EXPECT_EQ(net::gf_wsaErrorText(0), "0 Unknown errror code");
    EXPECT_EQ(net::gf_wsaErrorText(-1), "-1 Unknown errror code");
    // 10109 lies close to the listed 10101, so a look-up that accepted a whole range of codes
    // would fail here.
    EXPECT_EQ(net::gf_wsaErrorText(10109), "10109 Unknown errror code");
}

TEST(NetErrorText, TableHoldsExactlyTheFortyNineCodes) {
    int known = 0;
    for (int code = 0; code < 20000; ++code) {
        const std::string text = net::gf_wsaErrorText(code);
        // The fallback wording is the only sign of an unlisted code; if it changes, this search
        // counts every number as known.
        if (text.find("Unknown errror code") == std::string::npos) {
            ++known;
            const bool inRange = code == 10004 || code == 10009 || code == 10013 || code == 10014 || code == 10022 ||
                                 code == 10024 || (code >= 10035 && code <= 10071) || code == 10091 || code == 10092 ||
                                 code == 10093 || code == 10101 || code == 11001 || code == 11004;
            EXPECT_TRUE(inRange) << code;
        }
    }
    // The condition above allows 6 + 37 + 6 = 49 codes, as 10035 to 10071 makes 37. Known codes
    // must lie in that set, so a count of 49 means none is missing.
    EXPECT_EQ(known, 49);
}

TEST(NetErrorText, ErrnoValuesMapToTheCodesCallersRetryOn) {
    // EPIPE and ECONNRESET share one code, so callers meet a lost peer in one branch; ENOENT comes
    // out as WSAEINVAL.
    const struct {
        int posix;
        int code;
    } cases[] = {
        {EINTR, net::WSAEINTR},           {EAGAIN, net::WSAEWOULDBLOCK},
        {EMSGSIZE, net::WSAEMSGSIZE},     {EADDRINUSE, net::WSAEADDRINUSE},
        {ECONNRESET, net::WSAECONNRESET}, {EPIPE, net::WSAECONNRESET},
        {ETIMEDOUT, net::WSAETIMEDOUT},   {ECONNREFUSED, net::WSAECONNREFUSED},
        {ENOTSOCK, net::WSAENOTSOCK},     {EBADF, net::WSAEBADF},
        {ENOENT, net::WSAEINVAL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::gf_wsaCodeFromErrno(c.posix), c.code) << c.posix;
    }
}

}  // namespace
