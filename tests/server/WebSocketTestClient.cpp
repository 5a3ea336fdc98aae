/*
 * Speaks the client half of HTTP/1.1 and WebSocket framing over IPv4 loopback sockets. A test may
 * set a local address, then connects, and from there the frame methods share one descriptor:
 * writes end in SendRaw and reads go through ReadExactly. Connect, Receive, AwaitClose and HttpGet
 * each turn their timeout into a deadline, so that the waits inside them draw on one budget. The
 * closed flag is set by the end of the stream, a read error or a close frame, and Receive delivers
 * nothing after that. HttpGet stands apart from the class and uses a socket of its own.
 */
#include "WebSocketTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace test {

namespace {

// Milliseconds cut to 32 bits, so the value wraps about every 49.7 days. Compare two of them by
// subtraction, not with < or >.
Uint32 NowMs() {
    return static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

int Remaining(Uint32 deadline) {
    const Uint32 now = NowMs();
    // Unsigned subtraction survives the wrap: deadline 5 and now 4294967290 give 11. A deadline 30
    // ms past gives -30 as an int and becomes 0, since poll would take a negative timeout as no
    // limit.
    return static_cast<int>(deadline - now) > 0 ? static_cast<int>(deadline - now) : 0;
}

// Gives a connected descriptor that the caller must close, or -1 with nothing left open.
int OpenTcp(Uint16 port, Uint32 timeoutMs, const std::string& local = std::string()) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Binding must come before connect, which would otherwise choose the source address. The port
    // stays 0, so the kernel picks a free one.
    if (!local.empty()) {
        sockaddr_in from;
        std::memset(&from, 0, sizeof(from));
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, local.c_str(), &from.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // 2500 ms becomes 2 s and 500000 us. On Linux the send timeout also bounds connect, so it has
    // to be set before that call; a timeout of 0 would mean no limit.
    timeval wait = {static_cast<time_t>(timeoutMs / 1000),
                    static_cast<suseconds_t>(timeoutMs % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const Uint8* data, size_t size) {
    while (size > 0) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error here instead of a SIGPIPE that would end the test program.
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads until the end of the headers ("\r\n\r\n"), byte by byte so that
// nothing after them is taken.
bool ReadHeaders(int fd, std::string* headers, Uint32 deadline) {
    // The cap ends the read when a peer sends headers without end.
    while (headers->size() < 16384) {
        pollfd wait = {fd, POLLIN, 0};
        // The socket has no receive timeout, so poll has to bound the wait before each recv.
        if (poll(&wait, 1, Remaining(deadline)) <= 0) {
            return false;
        }
        char c = 0;
        if (recv(fd, &c, 1, 0) != 1) {
            return false;
        }
        headers->push_back(c);
        if (headers->size() >= 4 && headers->compare(headers->size() - 4, 4, "\r\n\r\n") == 0) {
            return true;
        }
    }
    return false;
}

// Changes ASCII letters only, whatever the locale, and works on its own copy.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

WebSocketTestClient::~WebSocketTestClient() {
    if (fd >= 0) {
        close(fd);
    }
}

bool WebSocketTestClient::ConnectTcp(Uint16 port, Uint32 timeoutMs) {
    fd = OpenTcp(port, timeoutMs, local);
    return fd >= 0;
}

void WebSocketTestClient::ShrinkReceiveBuffer(int bytes) {
    // With little room in the kernel, a test that stops reading makes the server's sends back up
    // sooner.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

void WebSocketTestClient::SendAtOnce() {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

bool WebSocketTestClient::Connect(Uint16 port, Uint32 timeoutMs, const std::string& path,
                                  const std::string& subprotocol) {
    // Taken before connecting, so time spent there is no longer available for the answer's
    // headers.
    const Uint32 deadline = NowMs() + timeoutMs;
    if (!ConnectTcp(port, timeoutMs)) {
        return false;
    }
    std::string request = "GET " + path +
                          " HTTP/1.1\r\n"
                          "Host: 127.0.0.1\r\n"
                          "Upgrade: websocket\r\n"
                          "Connection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n";
    if (!subprotocol.empty()) {
        request += "Sec-WebSocket-Protocol: " + subprotocol + "\r\n";
    }
    request += "\r\n";
    std::string headers;
    // On failure the socket stays open in fd, and the destructor closes it.
    if (!WriteAll(fd, reinterpret_cast<const Uint8*>(request.data()), request.size()) ||
        !ReadHeaders(fd, &headers, deadline)) {
        return false;
    }
    // Header names may come in any case, so the whole answer is lowered, the accept value with it;
    // that is why the value below is in lower case. The subprotocol is searched for as given, so
    // it has to be lower case to match.
    headers = Lower(headers);
    // The accept value of the key above, as the WebSocket standard's example.
    return headers.compare(0, 12, "http/1.1 101") == 0 &&
           headers.find("sec-websocket-accept: s3pplmbitxaq9kygzzhzrbk+xoo=") !=
               std::string::npos &&
           (subprotocol.empty() ||
            headers.find("sec-websocket-protocol: " + subprotocol) != std::string::npos);
}

bool WebSocketTestClient::SendFrameHead(Uint8 opcode, Uint64 size) {
    // The top bit marks the final fragment, so each message is a single frame.
    std::vector<Uint8> head = {static_cast<Uint8>(0x80 | opcode)};
    if (size < 126) {
        head.push_back(static_cast<Uint8>(0x80 | size));
    } else if (size < 65536) {
        // 126 announces a two-byte length, high byte first: size 300 gives 0xFE, 0x01, 0x2C, the
        // top bit of the first being the mask flag.
        head.push_back(0x80 | 126);
        head.push_back(static_cast<Uint8>(size >> 8));
        head.push_back(static_cast<Uint8>(size));
    } else {
        // 127 announces eight length bytes, high byte first: 70000 ends in 0x01, 0x11, 0x70 after
        // five zeros.
        head.push_back(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            head.push_back(static_cast<Uint8>(size >> shift));
        }
    }
    // A zero mask: the payload goes as it is.
    head.insert(head.end(), {0, 0, 0, 0});
    return SendRaw(head);
}

bool WebSocketTestClient::SendFrame(Uint8 opcode, const std::vector<Uint8>& payload) {
    // Fixed, so that runs repeat exactly, and not zero, so that the server has to unmask to get
    // the payload back.
    const Uint8 mask[4] = {0x37, 0xFA, 0x21, 0x3D};
    std::vector<Uint8> frame = {static_cast<Uint8>(0x80 | opcode)};
    const size_t size = payload.size();
    if (size < 126) {
        frame.push_back(static_cast<Uint8>(0x80 | size));
    } else if (size < 65536) {
        frame.push_back(0x80 | 126);
        frame.push_back(static_cast<Uint8>(size >> 8));
        frame.push_back(static_cast<Uint8>(size));
    } else {
        frame.push_back(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            // Widened first, because shifting a 32-bit size_t by 56 would be undefined.
            frame.push_back(static_cast<Uint8>(static_cast<Uint64>(size) >> shift));
        }
    }
    frame.insert(frame.end(), mask, mask + 4);
    for (size_t i = 0; i < size; ++i) {
        // The mask repeats every four bytes: 0x48 at index 0 or 4 goes out as 0x48 ^ 0x37 = 0x7F.
        frame.push_back(payload[i] ^ mask[i % 4]);
    }
    return SendRaw(frame);
}

// False when not connected; an empty vector sends nothing and succeeds.
bool WebSocketTestClient::SendRaw(const std::vector<Uint8>& bytes) {
    return fd >= 0 && WriteAll(fd, bytes.data(), bytes.size());
}

// Gathers partial reads until size bytes are in. Running out of time leaves closed unset, while
// the end of the stream or a read error sets it, which is how callers tell the two apart.
bool WebSocketTestClient::ReadExactly(Uint8* data, size_t size, Uint32 deadline) {
    while (size > 0) {
        pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, Remaining(deadline)) <= 0) {
            return false;
        }
        const ssize_t got = recv(fd, data, size, 0);
        if (got <= 0) {
            closed = true;
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WebSocketTestClient::Receive(Frame* out, Uint32 timeoutMs) {
    const Uint32 deadline = NowMs() + timeoutMs;
    while (fd >= 0 && !closed) {
        Uint8 head[2];
        if (!ReadExactly(head, 2, deadline)) {
            return false;
        }
        // The low seven bits are the length itself up to 125; 126 and 127 mean that it follows in
        // 2 or 8 bytes.
        Uint64 size = head[1] & 0x7F;
        if (size >= 126) {
            Uint8 extended[8];
            const size_t bytes = size == 126 ? 2 : 8;
            if (!ReadExactly(extended, bytes, deadline)) {
                return false;
            }
            // The marker has to be cleared before the real length is built, high byte first: 0x01,
            // 0x2C gives 300.
            size = 0;
            for (size_t i = 0; i < bytes; ++i) {
                size = size << 8 | extended[i];
            }
        }
        // A server's frames are never masked, and ours are never large.
        if ((head[1] & 0x80) != 0 || size > (1u << 20)) {
            return false;
        }
        out->opcode = head[0] & 0x0F;
        out->payload.assign(static_cast<size_t>(size), 0);
        if (size > 0 && !ReadExactly(out->payload.data(), out->payload.size(), deadline)) {
            return false;
        }
        // The pong returns the ping's payload, as the standard asks. The loop goes on with the
        // same deadline, so pings cannot stretch the wait, but out may hold a ping's content when
        // the call then fails.
        if (out->opcode == PING) {
            SendFrame(PONG, out->payload);
            continue;
        }
        if (out->opcode == CLOSE) {
            // Only the flag changes: no close frame is sent back, and the socket stays open until
            // the destructor.
            closed = true;
            return false;
        }
        return true;
    }
    return false;
}

bool WebSocketTestClient::AwaitClose(Uint32 timeoutMs) {
    const Uint32 deadline = NowMs() + timeoutMs;
    Frame frame;
    while (!closed && Remaining(deadline) > 0) {
        // The result is ignored because false can mean a timeout or a close; the closed flag
        // decides. Each round gets only the time still left.
        Receive(&frame, static_cast<Uint32>(Remaining(deadline)));
    }
    return closed;
}

HttpAnswer HttpGet(Uint16 port, const std::string& path, const std::string& extraHeaders,
                   Uint32 timeoutMs) {
    HttpAnswer answer;
    const Uint32 deadline = NowMs() + timeoutMs;
    const int fd = OpenTcp(port, timeoutMs);
    if (fd < 0) {
        return answer;
    }
    // Each extra header line must bring its own "\r\n". "Connection: close" makes the server end
    // the stream, which is what marks the end of the body here.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
                                "Connection: close\r\n\r\n";
    std::string text;
    if (WriteAll(fd, reinterpret_cast<const Uint8*>(request.data()), request.size())) {
        char buffer[4096];
        for (;;) {
            pollfd wait = {fd, POLLIN, 0};
            // Running out of time only stops the reading; what has arrived is still parsed below.
            if (poll(&wait, 1, Remaining(deadline)) <= 0) {
                break;
            }
            const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos || text.compare(0, 9, "HTTP/1.1 ") != 0) {
        return answer;
    }
    // Skips the nine characters of "HTTP/1.1 "; atoi stops at the space, so "404 Not Found" gives
    // 404.
    answer.status = std::atoi(text.c_str() + 9);
    // The + 2 keeps the last header's line end, so every header line in the result ends in "\r\n".
    answer.headers = Lower(text.substr(0, end + 2));
    answer.body = text.substr(end + 4);
    return answer;
}

}  // namespace test
