// Feeds arbitrary bytes to the match server's packet decoder, as anyone on
// the internet may. Besides crashes and sanitizer reports it stops on a
// broken promise of the decoder:
// - an accepted packet's counts, code and candidates are within their
//   limits, and a request is never smaller than the largest answer to it;
// - it encodes back to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RoomPacket.h"

namespace {

void Require(bool promise) {
    if (!promise) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoomPacket packet;
    if (!RoomPacket::Decode(data, size, &packet)) {
        return 0;
    }
    switch (packet.kind) {
        case RoomPacket::CREATE:
        case RoomPacket::JOIN:
            Require(size >= RoomPacket::MIN_REQUEST_SIZE);
            Require(packet.candidateCount >= 0 &&
                    packet.candidateCount <= RoomPacket::MAX_CANDIDATES);
            Require(std::strlen(packet.gameVersion) >= 1);
            break;
        case RoomPacket::PEER:
            Require(packet.candidateCount >= 1 &&
                    packet.candidateCount <= RoomPacket::MAX_PEER_CANDIDATES);
            break;
        case RoomPacket::RELAY:
            Require(packet.payload == data + 1 && packet.payloadSize == size - 1);
            Require(packet.payloadSize >= 1 && packet.payloadSize <= RoomPacket::MAX_PAYLOAD);
            break;
        default:
            break;
    }
    if (packet.kind == RoomPacket::JOIN || packet.kind == RoomPacket::CREATED) {
        Require(std::strlen(packet.code) == RoomPacket::CODE_LENGTH);
    }
    for (int i = 0; i < packet.candidateCount; ++i) {
        Require(RoomPacket::IsUsableCandidate(packet.candidates[i]));
    }
    Uint8 again[RoomPacket::MAX_SIZE];
    const size_t againSize = packet.Encode(again, sizeof(again));
    Require(againSize == size && std::memcmp(again, data, size) == 0);
    return 0;
}
