// Splitting URLs the way the stream control opens them.

#include "platform/http/urlparts.h"
#include "platform/http/wininet.h"
#include "platform/kernel/lasterror.h"

#include <gtest/gtest.h>

namespace {

TEST(InternetCrackUrlTest, SplitsSchemeHostPortAndPathWithItsQuery) {
    const struct {
        const char16_t* url;
        int scheme;
        const char16_t* host;
        uint16_t port;
        const char16_t* path;
    } cases[] = {
        {u"http://192.168.0.90:8080/vexo-cgi/mjpg/video.cgi?resolution=320x240&camera=2",
         INTERNET_SCHEME_HTTP, u"192.168.0.90", 8080,
         u"/vexo-cgi/mjpg/video.cgi?resolution=320x240&camera=2"},
        {u"http://camera.example/nph-update.cgi", INTERNET_SCHEME_HTTP, u"camera.example", 80,
         u"/nph-update.cgi"},
        {u"https://camera.example/a", INTERNET_SCHEME_HTTPS, u"camera.example", 443, u"/a"},
        {u"http://camera.example", INTERNET_SCHEME_HTTP, u"camera.example", 80, u"/"},
        {u"http://[::1]:18400/x?y=1", INTERNET_SCHEME_HTTP, u"[::1]", 18400, u"/x?y=1"},
        // Credentials in the URL are not the camera's: the control sends its own.
        {u"http://user:secret@10.0.0.5/live", INTERNET_SCHEME_HTTP, u"10.0.0.5", 80, u"/live"},
        // The path goes out as written: no dot segments resolved, a fragment is not sent.
        {u"http://h/a/../b.cgi?x=1#top", INTERNET_SCHEME_HTTP, u"h", 80, u"/a/../b.cgi?x=1"},
    };
    for (const auto& each : cases) {
        CrackedUrl parts;
        ASSERT_TRUE(InternetCrackUrlW(each.url, parts)) << std::string(each.url, each.url + 10);
        EXPECT_EQ(parts.scheme, each.scheme);
        EXPECT_EQ(parts.host, each.host);
        EXPECT_EQ(parts.port, each.port);
        EXPECT_EQ(parts.path, each.path);
    }
}

TEST(InternetCrackUrlTest, RefusesWhatIsNotAnHttpUrl) {
    const struct {
        const char16_t* url;
        uint32_t error;
    } cases[] = {
        {u"", ERROR_INVALID_PARAMETER},
        {u"ftp://camera.example/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {u"camera.example/video.cgi", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {u"http://", ERROR_INTERNET_INVALID_URL},
        {u"http://host:99999/", ERROR_INTERNET_INVALID_URL},
    };
    for (const auto& each : cases) {
        CrackedUrl parts;
        parts.host = u"untouched";
        SetLastError(0);
        EXPECT_FALSE(InternetCrackUrlW(each.url, parts));
        EXPECT_EQ(GetLastError(), each.error);
        EXPECT_EQ(parts.host, u"untouched");
    }
    CrackedUrl parts;
    EXPECT_FALSE(InternetCrackUrlW(nullptr, parts));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The URL a request goes to: its host is the connection's, whatever its name or object hold.
TEST(ComposeRequestUrlTest, SendsTheObjectWholeToTheHostGiven) {
    const struct {
        const char* host;
        const char* object;
        const char* url; // nullptr: refused
    } cases[] = {
        {"camera.example", "/a b.cgi?x=#1", "http://camera.example:80/a%20b.cgi?x=%231"},
        {"::1", "video", "http://[::1]:80/video"},
        {"other.example/x@camera.example", "/", nullptr},
        {"other.example#", "/", nullptr},
        {"other.example?", "/", nullptr},
        {"camera example", "/", nullptr},
    };
    for (const auto& each : cases) {
        std::string url;
        EXPECT_EQ(ComposeRequestUrl(false, each.host, 80, each.object, url), each.url != nullptr)
            << each.host;
        if (each.url)
            EXPECT_EQ(url, each.url);
    }
}

} // namespace
