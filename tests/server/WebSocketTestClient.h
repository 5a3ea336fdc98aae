// A browser's side of the match server's WebSocket for the tests: a plain
// TCP socket to 127.0.0.1 that makes the upgrade request and then writes
// masked frames and reads the server's, one at a time. Written by hand, not
// with the server's library, so that the tests can also send what no proper
// client would (garbage, text, oversized frames) and stop reading at will.
// Every wait is bounded in time. Owns its socket.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace test {

class WebSocketTestClient {
public:
    enum Opcode : Uint8 { TEXT = 1, BINARY = 2, CLOSE = 8, PING = 9, PONG = 10 };
    struct Frame {
        Uint8 opcode = 0;
        std::vector<Uint8> payload;
    };

    WebSocketTestClient() = default;
    ~WebSocketTestClient();
    WebSocketTestClient(const WebSocketTestClient&) = delete;
    WebSocketTestClient& operator=(const WebSocketTestClient&) = delete;

    // The loopback address to connect from (127.0.0.1 when not set): the
    // server limits connections per address.
    void SetLocalAddress(const std::string& address) { local = address; }
    // Opens the TCP connection only (for what comes before an upgrade).
    bool ConnectTcp(Uint16 port, Uint32 timeoutMs);
    // Connects and upgrades on path with subprotocol (none when empty);
    // true when the server switched protocols with that subprotocol.
    bool Connect(Uint16 port, Uint32 timeoutMs, const std::string& path = "/room",
                 const std::string& subprotocol = "quellor-room");
    // Makes the kernel's receive buffer small (before ConnectTcp/Connect has
    // no effect: call it after).
    void ShrinkReceiveBuffer(int bytes);
    // Sends each frame at once, not after the last one's acknowledgement
    // (TCP_NODELAY), as browsers do; once connected.
    void SendAtOnce();

    // One whole frame of opcode, masked as a client's must be.
    bool SendFrame(Uint8 opcode, const std::vector<Uint8>& payload);
    bool SendBinary(const std::vector<Uint8>& payload) { return SendFrame(BINARY, payload); }
    // A frame header announcing size bytes, then only what is given.
    bool SendFrameHead(Uint8 opcode, Uint64 size);
    bool SendRaw(const std::vector<Uint8>& bytes);
    // The next data frame (pings are answered on the way); false when none
    // came in time, or the connection closed (then IsClosed).
    bool Receive(Frame* out, Uint32 timeoutMs);
    // Waits for the server to end the connection (a close frame or the end
    // of the stream), reading and dropping what comes before.
    bool AwaitClose(Uint32 timeoutMs);
    bool IsClosed() const { return closed; }

private:
    bool ReadExactly(Uint8* data, size_t size, Uint32 deadline);

    std::string local;
    int fd = -1;
    bool closed = false;
};

// An HTTP/1.1 GET of path from 127.0.0.1:port with the given extra header
// lines; the status (0 when no answer), the headers in lower case and the
// body.
struct HttpAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};
HttpAnswer HttpGet(Uint16 port, const std::string& path, const std::string& extraHeaders,
                   Uint32 timeoutMs);

}  // namespace test
