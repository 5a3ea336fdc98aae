/*
 * Serves the site's files over HTTP and carries room packets over WebSockets, all from
 * libwebsockets callbacks run by Service. A WebSocket takes a slot in connections, which
 * RoomServer knows as player maxConnections + slot. Receive joins a message's parts, gives it to
 * RoomServer and passes it on to the target that names, here or on ENet. Outgoing packets wait in
 * the slot's queue until Write sends them. Attach must come before the first WebSocket, since
 * Established refuses one while rooms is null.
 */
#include "WebServer.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "EnetServer.h"
#include "RoomPacket.h"
#include "RoomServer.h"

namespace {

const char ROOM_PATH[] = "/room";
// What libwebsockets reads of a frame at once; larger messages come in parts.
const size_t RX_CHUNK = 4096;
// The kernel's send buffer of each TCP connection: small, so that a reader
// that stops reading shows in our own queue soon, not after megabytes.
const int SEND_BUFFER = 32 * 1024;
// Connections still in their HTTP request share a pool of header buffers
// (4 KB each); more wait for one.
const unsigned short HEADER_POOL = 256;
// TCP connections beyond the WebSocket players: page loads and handshakes.
const unsigned int EXTRA_FDS = 64;

struct MimeType {
    const char* extension;
    const char* type;
};
const MimeType MIME_TYPES[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
};

// ServeFile passes the requested path, not that of the .gz copy, so a packed /app.js still goes
// out as text/javascript. Endings are compared case-sensitively.
const char* MimeTypeOf(const std::string& path) {
    for (const MimeType& mime : MIME_TYPES) {
        const size_t length = std::strlen(mime.extension);
        if (path.size() > length &&
            path.compare(path.size() - length, length, mime.extension) == 0) {
            return mime.type;
        }
    }
    return "application/octet-stream";
}

// A request path is served only when none of its parts is "..", and no
// part holds what a file name of the site never does.
bool IsPlainPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 1;
    // With <= the empty part after a trailing slash is looked at too. "/a/.." has size 5: "a" ends
    // at 2, the next part starts at 3 and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (part == ".." || part == ".") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The real path of a regular file inside folder (itself a real path), or
// empty: symbolic links out of the site are not followed.
std::string FileInside(const std::string& folder, const std::string& path) {
    const std::string wanted = folder + path;
    char* real = realpath(wanted.c_str(), nullptr);
    if (real == nullptr) {
        return std::string();
    }
    std::string file(real);
    std::free(real);
    struct stat info;
    // The slash belongs to the comparison: for the folder /srv/site, a file in /srv/site2 would
    // otherwise pass as inside.
    if (file.compare(0, folder.size() + 1, folder + "/") != 0 || stat(file.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return std::string();
    }
    return file;
}

// Gives the address in host byte order, as RoomServer::Connected wants it. False, with host and
// port untouched, for a descriptor that is not connected or not IPv4.
bool PeerOf(int fd, Uint32* host, Uint16* port) {
    sockaddr_in address;
    socklen_t size = sizeof(address);
    std::memset(&address, 0, sizeof(address));
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET) {
        return false;
    }
    *host = ntohl(address.sin_addr.s_addr);
    *port = ntohs(address.sin_port);
    return true;
}

// The context's user pointer is the WebServer that Open put in info.user.
WebServer* ServerOf(lws* wsi) {
    return static_cast<WebServer*>(lws_context_user(lws_get_context(wsi)));
}

}  // namespace

// libwebsockets takes plain function pointers, so both callbacks are static and find their
// WebServer through the context. A nonzero result refuses or closes the connection.
struct WebCallbacks {
    static int Http(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
        WebServer* server = ServerOf(wsi);
        if (server != nullptr) {
            switch (reason) {
                case LWS_CALLBACK_FILTER_NETWORK_CONNECTION: {
                    const auto* args = static_cast<const lws_filter_network_conn_args*>(user);
                    const int fd = args != nullptr
                                       ? args->accept_fd
                                       : static_cast<int>(reinterpret_cast<lws_intptr_t>(in));
                    // Asked at accept, before any request is read, so the limit per address covers
                    // page loads and WebSockets alike.
                    return server->AcceptTcp(fd) ? 0 : 1;
                }
                case LWS_CALLBACK_WSI_DESTROY:
                    server->tcpPeers.erase(lws_get_socket_fd(wsi));
                    break;
                case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
                    // A WebSocket without the room's subprotocol.
                    return -1;
                case LWS_CALLBACK_HTTP:
                    return server->ServeFile(wsi, static_cast<const char*>(in));
                case LWS_CALLBACK_HTTP_FILE_COMPLETION:
                    // Nonzero from lws_http_transaction_completed means the connection must close;
                    // zero keeps it open for the next request.
                    return lws_http_transaction_completed(wsi) ? -1 : 0;
                default:
                    break;
            }
        }
        return lws_callback_http_dummy(wsi, reason, user, in, len);
    }

    static int Room(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
        WebServer* server = ServerOf(wsi);
        // The session's slot, plus one: libwebsockets zeroes it.
        int* slot = static_cast<int*>(user);
        // Some callbacks come without a session, and then there is no slot to look at.
        if (server == nullptr || slot == nullptr) {
            return 0;
        }
        switch (reason) {
            case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: {
                char uri[sizeof(ROOM_PATH) + 1];
                // sizeof(ROOM_PATH) is 6 with its terminator, so only a length of 5 matches. A
                // longer path gives another length, or a negative one when it does not fit.
                const int length = lws_hdr_copy(wsi, uri, sizeof(uri), WSI_TOKEN_GET_URI);
                const bool room = length == static_cast<int>(sizeof(ROOM_PATH)) - 1 &&
                                  std::strcmp(uri, ROOM_PATH) == 0;
                // A full server refuses during the handshake. Established looks again, as another
                // handshake may have taken the last slot in between.
                return room && !server->freeSlots.empty() ? 0 : -1;
            }
            case LWS_CALLBACK_ESTABLISHED:
                return server->Established(wsi, slot) ? 0 : -1;
            case LWS_CALLBACK_RECEIVE:
                return *slot > 0 ? server->Receive(*slot - 1, static_cast<const Uint8*>(in), len)
                                 : -1;
            case LWS_CALLBACK_SERVER_WRITEABLE:
                return *slot > 0 ? server->Write(*slot - 1) : -1;
            case LWS_CALLBACK_CLOSED:
                // Zero when Established refused the session: it holds no slot, so there is none to
                // give back.
                if (*slot > 0) {
                    server->Closed(*slot - 1);
                    *slot = 0;
                }
                return 0;
            default:
                return 0;
        }
    }
};

namespace {

// Plain HTTP goes to the first entry, and the null entry ends the list. The sizeof(int) is the
// session memory that Room gets as its slot.
const lws_protocols PROTOCOLS[] = {
    {"http", WebCallbacks::Http, 0, 0, 0, nullptr, 0},
    {"quellor-room", WebCallbacks::Room, sizeof(int), RX_CHUNK, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

WebServer::WebServer(const ServerLimits& limits)
    : limits(limits), context(nullptr), vhost(nullptr), rooms(nullptr), enet(nullptr) {}

WebServer::~WebServer() {
    Close();
}

// False when folder is no directory, the context cannot be made or nothing listens. With an empty
// folder name WebSockets still work, and every file request gets a 404.
bool WebServer::Open(Uint16 port, const std::string& folder) {
    site.clear();
    if (!folder.empty()) {
        char* real = realpath(folder.c_str(), nullptr);
        struct stat info;
        if (real == nullptr || stat(real, &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::free(real);
            return false;
        }
        // Kept resolved, because FileInside compares resolved paths with it.
        site = real;
        std::free(real);
    }
    connections.assign(static_cast<size_t>(limits.maxWebConnections), Connection());
    freeSlots.clear();
    // Filled from the highest down, as Established takes from the back: slot 0 goes first.
    for (int slot = limits.maxWebConnections - 1; slot >= 0; --slot) {
        freeSlots.push_back(slot);
    }
    tcpPeers.clear();

    // Pings keep a quiet player's connection known to be alive; one that
    // answers none for webIdleMs is gone.
    static lws_retry_bo_t idle;
    // Static because libwebsockets keeps the pointer to this policy for as long as the context
    // lives.
    std::memset(&idle, 0, sizeof(idle));
    // The default 30000 ms gives a ping after 11 quiet seconds and a hang-up after 31.
    idle.secs_since_valid_ping = static_cast<uint16_t>(limits.webIdleMs / 3000 + 1);
    idle.secs_since_valid_hangup = static_cast<uint16_t>(limits.webIdleMs / 1000 + 1);

    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof(info));
    info.port = port;
    info.protocols = PROTOCOLS;
    // PeerOf knows IPv4 only.
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.user = this;
    info.gid = -1;
    info.uid = -1;
    // The default 5000 ms becomes 6 s; the added second keeps a limit under 1000 ms from becoming
    // 0.
    const unsigned int handshakeSecs = limits.webHandshakeMs / 1000 + 1;
    info.timeout_secs = handshakeSecs;
    info.timeout_secs_ah_idle = handshakeSecs;
    info.keepalive_timeout = static_cast<int>(handshakeSecs);
    info.max_http_header_pool = HEADER_POOL;
    info.fd_limit_per_thread = static_cast<unsigned int>(limits.maxWebConnections) + EXTRA_FDS;
    info.retry_and_idle_policy = &idle;
    context = lws_create_context(&info);
    if (context == nullptr) {
        return false;
    }
    vhost = lws_get_vhost_by_name(context, "default");
    // A port of 0 here means that nothing listens. Close also clears rooms, so Attach is needed
    // after a failed Open.
    if (vhost == nullptr || Port() == 0) {
        Close();
        return false;
    }
    return true;
}

Uint16 WebServer::Port() const {
    if (vhost == nullptr) {
        return 0;
    }
    const int port = lws_get_vhost_listen_port(vhost);
    return port > 0 && port <= 65535 ? static_cast<Uint16>(port) : 0;
}

// Both are borrowed. enetSide may be null: Receive then hands the bytes meant for an ENet player
// straight back to RoomServer.
void WebServer::Attach(RoomServer* served, EnetServer* enetSide) {
    rooms = served;
    enet = enetSide;
}

void WebServer::Service() {
    if (context != nullptr) {
        // A negative wait: handle what is ready and return at once.
        lws_service(context, -1);
    }
}

void WebServer::Close() {
    if (context != nullptr) {
        // The connections close now; RoomServer is not told (it is stopping).
        rooms = nullptr;
        // This runs Closed for the sessions still open, which is why rooms is cleared first.
        lws_context_destroy(context);
        context = nullptr;
        vhost = nullptr;
    }
}

void WebServer::Tick(Uint32 now) {
    for (size_t slot = 0; slot < connections.size(); ++slot) {
        const Connection& c = connections[slot];
        // Only a connection with something left to send or a close under way can stall; a quiet
        // one is left to the pings. now must come from enet_time_get, like lastProgress, and the
        // unsigned difference holds across the clock's wrap.
        if (c.wsi != nullptr && !c.killed && (c.closing || !c.queue.empty()) &&
            now - c.lastProgress >= limits.webStallMs) {
            Kill(static_cast<int>(slot));
        }
    }
}

bool WebServer::AcceptTcp(int fd) {
    Uint32 host = 0;
    Uint16 port = 0;
    if (!PeerOf(fd, &host, &port)) {
        return false;
    }
    // Sockets closed since are found out here: their entries are only
    // checked when their address connects again.
    int open = 0;
    for (auto it = tcpPeers.begin(); it != tcpPeers.end();) {
        Uint32 otherHost = 0;
        Uint16 otherPort = 0;
        if (it->second.host != host) {
            // An entry counts only while its descriptor still has the recorded peer, since the
            // system reuses numbers. One under fd itself is left from an earlier socket.
            ++it;
        } else if (it->first != fd && PeerOf(it->first, &otherHost, &otherPort) &&
                   otherHost == it->second.host && otherPort == it->second.port) {
            ++open;
            ++it;
        } else {
            it = tcpPeers.erase(it);
        }
    }
    // The new socket is not in open: at the default 32, the 33rd from one address is refused, and
    // leaves no entry.
    if (open >= limits.maxPerAddress) {
        return false;
    }
    tcpPeers[fd] = TcpPeer{host, port};
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER, sizeof(SEND_BUFFER));
    return true;
}

int WebServer::ServeFile(lws* wsi, const char* uri) {
    std::string path(uri != nullptr ? uri : "");
    if (path == "/") {
        path = "/index.html";
    }
    std::string file;
    if (!site.empty() && IsPlainPath(path)) {
        file = FileInside(site, path);
    }
    // A missing site, a refused path and a missing file all get the same answer.
    if (file.empty()) {
        lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    // A precompressed copy beside the file, to a client that takes gzip.
    static const char GZIP_HEADERS[] = "content-encoding: gzip\r\nvary: accept-encoding\r\n";
    // Sent with the plain file too, so that a cache does not give one form to a client that needs
    // the other.
    static const char PLAIN_HEADERS[] = "vary: accept-encoding\r\n";
    const char* headers = PLAIN_HEADERS;
    char accepted[128] = {};
    // A header too long for accepted fails to copy, and the plain file is served.
    if (lws_hdr_copy(wsi, accepted, sizeof(accepted), WSI_TOKEN_HTTP_ACCEPT_ENCODING) > 0 &&
        std::strstr(accepted, "gzip") != nullptr) {
        const std::string packed = FileInside(site, path + ".gz");
        if (!packed.empty()) {
            file = packed;
            headers = GZIP_HEADERS;
        }
    }
    const int served = lws_serve_http_file(wsi, file.c_str(), MimeTypeOf(path), headers,
                                           static_cast<int>(std::strlen(headers)));
    // Above zero the file has gone out whole and the request ends here; at zero the rest follows
    // from the event loop, and LWS_CALLBACK_HTTP_FILE_COMPLETION ends it.
    if (served < 0 || (served > 0 && lws_http_transaction_completed(wsi))) {
        return -1;
    }
    return 0;
}

bool WebServer::Established(lws* wsi, int* slot) {
    if (freeSlots.empty() || rooms == nullptr) {
        return false;
    }
    Uint32 host = 0;
    Uint16 port = 0;
    if (!PeerOf(lws_get_socket_fd(wsi), &host, &port)) {
        return false;
    }
    // Taken once nothing below can refuse, so the returns above leave the slot free and the
    // session's number at 0.
    const int s = freeSlots.back();
    freeSlots.pop_back();
    Connection& c = connections[static_cast<size_t>(s)];
    c = Connection();
    c.wsi = wsi;
    // Receive lets no message grow past MAX_SIZE, so joining its parts need not allocate again.
    c.incoming.reserve(RoomPacket::MAX_SIZE);
    *slot = s + 1;
    // Called with the slot filled in, so RoomServer can already send to the player. By default
    // slot 3 is player 2256 + 3 = 2259.
    rooms->Connected(limits.maxConnections + s, host, port, enet_time_get());
    return true;
}

void WebServer::Closed(int slot) {
    Connection& c = connections[static_cast<size_t>(slot)];
    const int player = limits.maxConnections + slot;
    std::deque<Message> unsent;
    unsent.swap(c.queue);
    // Cleared before RoomServer hears of it: SlotOf then finds no connection, and nothing more is
    // queued for this player.
    c = Connection();
    freeSlots.push_back(slot);
    if (rooms == nullptr) {
        return;
    }
    // Bytes counted as queued but never sent are given back before the player is reported gone.
    for (const Message& message : unsent) {
        if (message.relayed) {
            rooms->Delivered(player, message.bytes.size() - LWS_PRE);
        }
    }
    rooms->Disconnected(player, enet_time_get());
}

int WebServer::Receive(int slot, const Uint8* data, size_t len) {
    Connection& c = connections[static_cast<size_t>(slot)];
    const int player = limits.maxConnections + slot;
    if (rooms == nullptr || c.killed) {
        return -1;
    }
    // Text or binary is noted at the message's first part and kept until its last.
    if (c.incoming.empty() && !c.incomingTooLarge && lws_is_first_fragment(c.wsi)) {
        c.incomingText = !lws_frame_is_binary(c.wsi);
    }
    const Uint32 now = enet_time_get();
    if (c.incoming.size() + len > RoomPacket::MAX_SIZE) {
        // Larger than any packet: nobody but a hostile client sends it, and
        // the rest of it is not worth reading. Counted as malformed (an
        // empty packet never decodes), then the connection goes.
        rooms->Received(player, nullptr, 0, now);
        return -1;
    }
    c.incoming.insert(c.incoming.end(), data, data + len);
    // A frame larger than RX_CHUNK comes in several calls, so a final fragment may still have
    // payload to come.
    if (!lws_is_final_fragment(c.wsi) || lws_remaining_packet_payload(c.wsi) != 0) {
        return 0;
    }
    const bool text = c.incomingText;
    c.incomingText = false;
    if (text) {
        // Only binary messages carry packets.
        c.incoming.clear();
        rooms->Received(player, nullptr, 0, now);
        return 0;
    }
    // RoomServer may drop this very player in here; Drop and Kill only mark the connection, so c
    // and its buffer stay valid.
    const int target = rooms->Received(player, c.incoming.data(), c.incoming.size(), now);
    if (target >= limits.maxConnections) {
        Relay(target, c.incoming.data(), c.incoming.size());
    } else if (target >= 0 && enet != nullptr) {
        enet->Relay(target, c.incoming.data(), c.incoming.size());
    } else if (target >= 0) {
        // RoomServer has already counted the packet towards target; with no ENet side to carry it,
        // the count is undone at once.
        rooms->Delivered(target, c.incoming.size());
    }
    c.incoming.clear();
    return 0;
}

int WebServer::Write(int slot) {
    Connection& c = connections[static_cast<size_t>(slot)];
    const int player = limits.maxConnections + slot;
    while (!c.queue.empty()) {
        // The socket takes no more for now: ask for another writable callback and keep the rest
        // queued in order.
        if (lws_send_pipe_choked(c.wsi)) {
            lws_callback_on_writable(c.wsi);
            return 0;
        }
        Message& message = c.queue.front();
        const size_t size = message.bytes.size() - LWS_PRE;
        const int written =
            lws_write(c.wsi, message.bytes.data() + LWS_PRE, size, LWS_WRITE_BINARY);
        // The message stays in the queue, so Closed gives its bytes back if they were counted.
        if (written < static_cast<int>(size)) {
            return -1;
        }
        c.queued -= size;
        c.lastProgress = enet_time_get();
        if (message.relayed && rooms != nullptr) {
            rooms->Delivered(player, size);
        }
        c.queue.pop_front();
    }
    // Reached only with an empty queue, so what was queued before Drop goes out ahead of the
    // close.
    if (c.closing) {
        lws_close_reason(c.wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    return 0;
}

// -1 for an ENet player, a number past the table or a slot with no connection.
int WebServer::SlotOf(int player) const {
    const int slot = player - limits.maxConnections;
    if (slot < 0 || slot >= static_cast<int>(connections.size()) ||
        connections[static_cast<size_t>(slot)].wsi == nullptr) {
        return -1;
    }
    return slot;
}

void WebServer::Enqueue(int slot, const Uint8* data, size_t size, bool relayed) {
    Connection& c = connections[static_cast<size_t>(slot)];
    const int player = limits.maxConnections + slot;
    // At the default 65536, 65000 bytes queued and 600 more make 65600: the packet is refused and
    // the connection killed. One already closing refuses quietly, so that its queue can still
    // drain.
    if (c.killed || c.closing || c.queued + size > limits.maxWebQueuedBytes) {
        if (relayed && rooms != nullptr) {
            rooms->Delivered(player, size);
        }
        if (!c.killed && !c.closing) {
            // A reader this far behind is not playing any more.
            Kill(slot);
        }
        return;
    }
    // The stall clock starts with the first waiting message; otherwise the quiet time before it
    // would count as a stall.
    if (c.queue.empty()) {
        c.lastProgress = enet_time_get();
    }
    Message message;
    // libwebsockets writes the frame's header into the LWS_PRE bytes ahead of the data, so sizes
    // elsewhere subtract them.
    message.bytes.resize(LWS_PRE + size);
    std::memcpy(message.bytes.data() + LWS_PRE, data, size);
    message.relayed = relayed;
    c.queue.push_back(std::move(message));
    c.queued += size;
    // Only asks for a callback; the sending happens in Write.
    lws_callback_on_writable(c.wsi);
}

void WebServer::Send(int player, const Uint8* data, size_t size) {
    const int slot = SlotOf(player);
    if (slot >= 0) {
        Enqueue(slot, data, size, false);
    }
}

// Unlike Send, the size has been counted by RoomServer, so a player already gone must still be
// answered with Delivered.
void WebServer::Relay(int player, const Uint8* data, size_t size) {
    const int slot = SlotOf(player);
    if (slot >= 0) {
        Enqueue(slot, data, size, true);
    } else if (rooms != nullptr) {
        rooms->Delivered(player, size);
    }
}

void WebServer::Drop(int player) {
    const int slot = SlotOf(player);
    if (slot < 0) {
        return;
    }
    Connection& c = connections[static_cast<size_t>(slot)];
    if (!c.closing && !c.killed) {
        c.closing = true;
        // Gives the queue a fresh webStallMs to drain before Tick kills the connection.
        c.lastProgress = enet_time_get();
        lws_callback_on_writable(c.wsi);
    }
}

void WebServer::Kill(int slot) {
    Connection& c = connections[static_cast<size_t>(slot)];
    c.killed = true;
    // The close comes later from the event loop, not inside this call, so callers may go on using
    // the connection. Until Closed frees the slot, killed makes Receive and Enqueue refuse.
    lws_set_timeout(c.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}
