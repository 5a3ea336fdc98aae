// quellor-server's TCP side on the loopback: browsers' WebSocket players
// (the tests' own client) share relayed rooms with a desktop player (ENet)
// or with each other, every packet arriving byte for byte; the upgrade is
// refused elsewhere than /room or without the room's subprotocol; and the
// static site is served with its types and precompressed files, and
// nothing outside its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RoomPacket.h"
#include "RoomTestClient.h"
#include "ServerProcess.h"
#include "WebSocketTestClient.h"

namespace {

using test::RoomTestClient;
using test::WebSocketTestClient;
using Bytes = std::vector<Uint8>;

const Uint32 WAIT_MS = 3000;

Bytes Encoded(const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    // A size of 0 fails the test but does not end it; the caller then gets an empty message.
    EXPECT_GT(size, 0u);
    return Bytes(buffer, buffer + size);
}

// A browser's request: no candidates, it has no UDP address.
RoomPacket Request(RoomPacket::Kind kind, const char* code = nullptr) {
    RoomPacket packet;
    packet.kind = kind;
    packet.protocol = 3;
    EXPECT_TRUE(packet.SetGameVersion("1.2"));
    if (code != nullptr) {
        EXPECT_TRUE(packet.SetCode(code));
    }
    return packet;
}

RoomPacket Echo(Uint32 stamp) {
    RoomPacket packet;
    packet.kind = RoomPacket::ECHO;
    packet.stamp = stamp;
    return packet;
}

// The next packet to a WebSocket client, which must be a binary message of kind.
RoomPacket NextOnWeb(WebSocketTestClient* client, RoomPacket::Kind kind, Bytes* bytes = nullptr) {
    // Takes the very next frame and skips nothing, so a packet of another kind in between fails
    // the test. The tests rely on this to show that nothing unexpected was sent. The checks are
    // EXPECTs, since a function that returns a value cannot use ASSERT.
    WebSocketTestClient::Frame frame;
    RoomPacket packet;
    EXPECT_TRUE(client->Receive(&frame, WAIT_MS)) << "nothing came";
    EXPECT_EQ(frame.opcode, WebSocketTestClient::BINARY);
    EXPECT_TRUE(RoomPacket::Decode(frame.payload.data(), frame.payload.size(), &packet));
    EXPECT_EQ(packet.kind, kind);
    // The raw payload, for callers that compare a relayed packet byte for byte.
    if (bytes != nullptr) {
        *bytes = frame.payload;
    }
    return packet;
}

// The ENet counterpart of NextOnWeb, as strict about the next packet; what it returns holds both
// the raw bytes and the decoded packet.
RoomTestClient::Received NextOnEnet(RoomTestClient* client, RoomPacket::Kind kind) {
    RoomTestClient::Received received;
    EXPECT_TRUE(client->Receive(&received, WAIT_MS)) << "nothing came";
    EXPECT_EQ(received.packet.kind, kind);
    return received;
}

// The first byte carries the kind and the rest is filler, so size must be at least 1.
Bytes RelayOf(size_t size, Uint8 fill) {
    Bytes bytes(size, fill);
    bytes[0] = RoomPacket::RELAY;
    return bytes;
}

// A browser creates a room; returns its code.
std::string CreateOnWeb(WebSocketTestClient* creator) {
    creator->SendBinary(Encoded(Request(RoomPacket::CREATE)));
    return NextOnWeb(creator, RoomPacket::CREATED).code;
}

TEST(WebSocketLoopbackTest, BrowserAndDesktopPlayThroughTheRelayByteForByte) {
    // Declared before the clients and so destroyed after them: they go while the server still
    // runs.
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, WAIT_MS)) << server.Output();

    WebSocketTestClient browser;
    ASSERT_TRUE(browser.Connect(server.Port(), WAIT_MS)) << "WebSocket on the UDP port's number";
    const std::string code = CreateOnWeb(&browser);
    // Ends the test here, as the JOIN below is built from this code.
    ASSERT_EQ(code.size(), RoomPacket::CODE_LENGTH);

    RoomTestClient desktop;
    ASSERT_TRUE(desktop.Connect(server.Port(), WAIT_MS));
    RoomPacket join = Request(RoomPacket::JOIN, code.c_str());
    // The desktop player does offer a candidate, so the room could not be relayed merely for lack
    // of one on its side. A PEER sent first would fail the kind check in NextOnEnet.
    join.candidateCount = 1;
    join.candidates[0] = {0xC0A80102, 24610};
    desktop.Send(join);
    // No PEER: a browser cannot be reached directly.
    NextOnEnet(&desktop, RoomPacket::RELAYING);
    // Both RELAYING packets must be taken before the relay checks, which expect RELAY as the next
    // packet.
    NextOnWeb(&browser, RoomPacket::RELAYING);

    // From the kind and a single byte of filler up to the largest packet.
    const Bytes fromBrowser[] = {RelayOf(2, 7), RelayOf(40, 0x11),
                                 RelayOf(RoomPacket::MAX_SIZE, 0xFE)};
    for (const Bytes& bytes : fromBrowser) {
        browser.SendBinary(bytes);
        const RoomTestClient::Received got = NextOnEnet(&desktop, RoomPacket::RELAY);
        EXPECT_EQ(got.bytes, bytes);
    }
    // The unreliable round sends 13 bytes, all zero after the kind, so a relay that stopped at a
    // zero byte would be caught; the reliable round sends the largest packet.
    for (bool reliable : {false, true}) {
        const Bytes bytes = RelayOf(reliable ? RoomPacket::MAX_SIZE : 13, reliable ? 0xA5 : 0x00);
        desktop.SendBytes(bytes, reliable);
        Bytes got;
        NextOnWeb(&browser, RoomPacket::RELAY, &got);
        EXPECT_EQ(got, bytes);
    }

    // Each side times its own round trip to the server.
    browser.SendBinary(Encoded(Echo(0xDEADBEEF)));
    // The stamp has its top bit set and four different bytes, so a lost half, a swapped byte order
    // or a sign error would show.
    EXPECT_EQ(NextOnWeb(&browser, RoomPacket::ECHOED).stamp, 0xDEADBEEFu);
    desktop.Send(Echo(17));
    EXPECT_EQ(NextOnEnet(&desktop, RoomPacket::ECHOED).packet.stamp, 17u);

    // Two kinds of nonsense: counted, not carried, the room plays on.
    browser.SendFrame(WebSocketTestClient::TEXT, {RoomPacket::RELAY, 1, 2});
    browser.SendBinary({RoomPacket::CREATED, 'A'});
    // Since NextOnEnet takes the very next packet, getting these bytes also proves that neither
    // piece of nonsense was carried. The text frame began with the RELAY byte, so passing it on
    // would have put RELAY, 1, 2 in front of this packet.
    const Bytes after = RelayOf(5, 0x33);
    browser.SendBinary(after);
    EXPECT_EQ(NextOnEnet(&desktop, RoomPacket::RELAY).bytes, after);

    // The browser's connection ends: so does the desktop player's match.
    browser.SendFrame(WebSocketTestClient::CLOSE, {0x03, 0xE8});
    // The close frame's payload, 0x03E8, is code 1000, a normal closure. The desktop player sends
    // nothing here: the server has to end its connection.
    EXPECT_TRUE(desktop.AwaitDisconnect(WAIT_MS));
    // The room's last line comes once both are gone.
    const std::string closed = "room " + code + " closed (left): relayed";
    // Looks up to 100 times, 20 ms apart, so for about 2 seconds. Each call of Output reads what
    // the server has logged since the last one.
    for (int i = 0; i < 100 && server.Output().find(closed) == std::string::npos; ++i) {
        usleep(20000);
    }
    EXPECT_NE(server.Output().find(closed), std::string::npos) << server.Output();
}

TEST(WebSocketLoopbackTest, TwoBrowsersPlayAndHearTheServerStop) {
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, WAIT_MS)) << server.Output();
    WebSocketTestClient creator;
    WebSocketTestClient joiner;
    ASSERT_TRUE(creator.Connect(server.Port(), WAIT_MS));
    ASSERT_TRUE(joiner.Connect(server.Port(), WAIT_MS));
    const std::string code = CreateOnWeb(&creator);
    joiner.SendBinary(Encoded(Request(RoomPacket::JOIN, code.c_str())));
    NextOnWeb(&joiner, RoomPacket::RELAYING);
    NextOnWeb(&creator, RoomPacket::RELAYING);

    // The size grows evenly with i: 2 bytes at i = 0, and 2 + (MAX_SIZE - 2) = MAX_SIZE at i = 49.
    // The filler is i itself, so a packet delivered twice or late differs from the one expected.
    for (int i = 0; i < 50; ++i) {
        // Sizes up to the largest, with a frame header of either length.
        const Bytes bytes = RelayOf(2 + static_cast<size_t>(i) * (RoomPacket::MAX_SIZE - 2) / 49,
                                    static_cast<Uint8>(i));
        // Even packets go from creator to joiner, odd ones back, so both directions see small and
        // large sizes.
        WebSocketTestClient* from = i % 2 == 0 ? &creator : &joiner;
        WebSocketTestClient* to = i % 2 == 0 ? &joiner : &creator;
        from->SendBinary(bytes);
        Bytes got;
        NextOnWeb(to, RoomPacket::RELAY, &got);
        ASSERT_EQ(got, bytes) << "packet " << i;
    }

    server.Signal(SIGTERM);
    // Each player must be told of the stop before its connection is closed.
    NextOnWeb(&creator, RoomPacket::STOPPING);
    NextOnWeb(&joiner, RoomPacket::STOPPING);
    EXPECT_TRUE(creator.AwaitClose(WAIT_MS));
    EXPECT_TRUE(joiner.AwaitClose(WAIT_MS));
    // Starts at -1, so that a status Wait did not set cannot pass for success.
    int status = -1;
    ASSERT_TRUE(server.Wait(WAIT_MS, &status)) << server.Output();
    // 0 means that the server handled the signal and exited by itself; killed by SIGTERM (15) it
    // would give 128 + 15 = 143.
    EXPECT_EQ(status, 0) << server.Output();
}

TEST(WebSocketLoopbackTest, UpgradesOnlyTheRoomPathWithItsSubprotocol) {
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, WAIT_MS)) << server.Output();
    // Each row has one thing wrong, the path or the subprotocol, and the other as it should be, so
    // a refusal can be laid to that one.
    const struct {
        const char* what;
        const char* path;
        const char* subprotocol;
    } refused[] = {
        {"another path", "/other", "quellor-room"},
        {"the site's root", "/", "quellor-room"},
        {"no subprotocol", "/room", ""},
        {"another subprotocol", "/room", "chat"},
    };
    for (const auto& r : refused) {
        WebSocketTestClient client;
        EXPECT_FALSE(client.Connect(server.Port(), WAIT_MS, r.path, r.subprotocol)) << r.what;
    }
    WebSocketTestClient good;
    // Connects with the default path and subprotocol, which shows that the refusals above did not
    // come from a server that accepts nobody.
    EXPECT_TRUE(good.Connect(server.Port(), WAIT_MS));
    // A player in no room is not answered an ECHO.
    good.SendBinary(Encoded(Echo(1)));
    WebSocketTestClient::Frame frame;
    // Silence can only be shown by waiting, so a passing run spends the whole 300 ms here.
    EXPECT_FALSE(good.Receive(&frame, 300));
}

// A site folder of the test's own, removed at the end.
class Site {
public:
    Site() {
        // An array and not a literal, because mkdtemp writes the name it chose over the X's.
        char pattern[] = "/tmp/quellor-site-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        // A std::string must not be built from a null pointer; with this path the later writes
        // fail and are reported.
        folder = made != nullptr ? made : "/nonexistent";
        char outsidePattern[] = "/tmp/quellor-outside-XXXXXX";
        const int fd = mkstemp(outsidePattern);
        EXPECT_GE(fd, 0);
        // Only the new file's name is needed, as Write opens it again by path.
        close(fd);
        // Set before the call of Write, which compares its path with outside to keep this file out
        // of files.
        outside = outsidePattern;
        Write(outside, "not for the site");
        // Made here because fopen creates no folders, and the test adds a file under data/.
        mkdir((folder + "/data").c_str(), 0755);
    }
    ~Site() {
        // The order matters: rmdir removes only empty folders, so the files go first, then data,
        // then the folder itself. Removing a link leaves its target, so the outside file is
        // removed on its own.
        for (const std::string& file : files) {
            std::remove(file.c_str());
        }
        rmdir((folder + "/data").c_str());
        rmdir(folder.c_str());
        std::remove(outside.c_str());
    }
    // A name may contain a subfolder, but data is the only one that exists.
    void Add(const std::string& name, const std::string& content) {
        Write(folder + "/" + name, content);
    }
    void Link(const std::string& name, const std::string& target) {
        EXPECT_EQ(symlink(target.c_str(), (folder + "/" + name).c_str()), 0);
        files.push_back(folder + "/" + name);
    }

    std::string folder;
    std::string outside;

private:
    void Write(const std::string& path, const std::string& content) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // ASSERT only returns from Write; the test goes on, marked as failed.
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
        if (path != outside) {
            files.push_back(path);
        }
    }
    std::vector<std::string> files;
};

TEST(WebSocketLoopbackTest, ServesTheSiteWithItsTypesAndNothingOutside) {
    // Declared before the server, so the folder is removed only after the server is gone.
    Site site;
    site.Add("index.html", "<!doctype html>page");
    site.Add("quellor.js", "var plain;");
    // Not real gzip: the server passes the bytes on as they are.
    site.Add("quellor.js.gz", "packed bytes");
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end, leaving the file empty.
    site.Add("quellor.wasm", std::string("\0asm", 4));
    site.Add("quellor.data", "data");
    site.Add("style.css", "body{}");
    site.Add("icon.png", "png");
    site.Add("favicon.ico", "ico");
    site.Add("manifest.json", "{}");
    site.Add("data/readme.txt", "text");
    // A link inside the folder to the file outside it; /escape.txt is among the refused paths
    // below.
    site.Link("escape.txt", site.outside);

    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {"--web", site.folder}, WAIT_MS))
        << server.Output();
    const Uint16 port = server.Port();

    // The last rows show that a ".." which stays inside the folder is resolved, that a query does
    // not change the file chosen, and that a type unknown to the server falls back to
    // application/octet-stream.
    const struct {
        const char* path;
        const char* type;
        const char* body;
    } served[] = {
        {"/", "text/html", "<!doctype html>page"},
        {"/index.html", "text/html", "<!doctype html>page"},
        {"/quellor.js", "text/javascript", "var plain;"},
        {"/quellor.wasm", "application/wasm", nullptr},
        {"/quellor.data", "application/octet-stream", "data"},
        {"/style.css", "text/css", "body{}"},
        {"/icon.png", "image/png", "png"},
        {"/favicon.ico", "image/x-icon", "ico"},
        {"/manifest.json", "application/json", "{}"},
        {"/data/readme.txt", "application/octet-stream", "text"},
        {"/data/../index.html", "text/html", "<!doctype html>page"},
        {"/index.html?room=ABCDEF", "text/html", "<!doctype html>page"},
    };
    for (const auto& s : served) {
        const test::HttpAnswer answer = test::HttpGet(port, s.path, "", WAIT_MS);
        EXPECT_EQ(answer.status, 200) << s.path;
        // The search is case-sensitive, so it counts on header names in lower case.
        EXPECT_NE(answer.headers.find(std::string("content-type: ") + s.type), std::string::npos)
            << s.path << "\n"
            << answer.headers;
        // The plain file is expected here even for /quellor.js, which has a packed copy beside it.
        EXPECT_EQ(answer.headers.find("content-encoding"), std::string::npos) << s.path;
        // The wasm row has no body to compare, since a C string cannot hold its leading zero byte.
        if (s.body != nullptr) {
            EXPECT_EQ(answer.body, s.body) << s.path;
        }
    }

    // The precompressed copy, to a client that takes it, with the original's type.
    const test::HttpAnswer packed =
        test::HttpGet(port, "/quellor.js", "Accept-Encoding: deflate, gzip\r\n", WAIT_MS);
    EXPECT_EQ(packed.status, 200);
    EXPECT_EQ(packed.body, "packed bytes");
    EXPECT_NE(packed.headers.find("content-encoding: gzip"), std::string::npos) << packed.headers;
    EXPECT_NE(packed.headers.find("content-type: text/javascript"), std::string::npos);
    // style.css has no .gz beside it, so a client that takes gzip must still get the plain file,
    // with no encoding named.
    const test::HttpAnswer noCopy =
        test::HttpGet(port, "/style.css", "Accept-Encoding: gzip\r\n", WAIT_MS);
    EXPECT_EQ(noCopy.body, "body{}");
    EXPECT_EQ(noCopy.headers.find("content-encoding"), std::string::npos);

    // Missing files, folders, the link and climbing paths, plain and percent-encoded, and /room
    // asked for without an upgrade.
    const char* refused[] = {
        "/missing.html",
        "/data/",
        "/data",
        "/escape.txt",
        "/../etc/passwd",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/data/../../etc/passwd",
        "/room",
    };
    for (const char* path : refused) {
        const test::HttpAnswer answer = test::HttpGet(port, path, "", WAIT_MS);
        // Any status but 200 will do. The bodies are checked as well, so that an error answer
        // carrying the file's content fails too; "root:" is how a line of the passwd file starts.
        EXPECT_NE(answer.status, 200) << path;
        EXPECT_EQ(answer.body.find("not for the site"), std::string::npos) << path;
        EXPECT_EQ(answer.body.find("root:"), std::string::npos) << path;
    }
    // Raw "..", as a client that does not tidy its paths sends it.
    const std::string outsideName = site.outside.substr(site.outside.rfind('/') + 1);
    // The site folder and the outside file both lie directly in /tmp, so one step up plus the bare
    // file name would reach exactly that file if the server followed it.
    const test::HttpAnswer climb = test::HttpGet(port, "/../" + outsideName, "", WAIT_MS);
    EXPECT_NE(climb.status, 200);
    EXPECT_EQ(climb.body.find("not for the site"), std::string::npos);
}

TEST(WebSocketLoopbackTest, WithoutASiteServesNoFiles) {
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, WAIT_MS)) << server.Output();
    const test::HttpAnswer answer = test::HttpGet(server.Port(), "/", "", WAIT_MS);
    // An exact 404: without --web the server must still answer HTTP, not just drop the connection.
    EXPECT_EQ(answer.status, 404);
}

}  // namespace
