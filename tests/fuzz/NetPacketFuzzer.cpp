// Feeds arbitrary bytes to the network packet decoder, as a machine on the
// network may. The first two bytes pick the receiver's window (how many of
// the other side's inputs it holds, how many it has sent), the rest is the
// packet. Besides crashes and sanitizer reports it stops on a broken promise
// of the decoder:
// - an accepted packet is exactly as long as its kind says, its steps lie
//   within the window and its inputs within the mask;
// - it encodes back to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "NetPacket.h"

namespace {

const Uint16 INPUT_MASK = 0x3F;

void Require(bool promise) {
    if (!promise) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    NetPacket::Window window;
    window.base = static_cast<Uint32>(data[0]) * 1000u;
    window.span = 1024;
    window.ackLimit = static_cast<Uint32>(data[1]) * 1000u;
    window.inputMask = INPUT_MASK;
    const Uint8* packetData = data + 2;
    const size_t packetSize = size - 2;

    NetPacket packet;
    if (!NetPacket::Decode(packetData, packetSize, window, &packet)) {
        return 0;
    }
    if (packet.kind == NetPacket::INPUTS) {
        Require(packet.count >= 1 && packet.count <= NetPacket::MAX_INPUTS);
        Require(packet.ack <= window.ackLimit);
        Require(Uint64(packet.firstStep) + window.span >= window.base);
        Require(Uint64(packet.firstStep) + packet.count - 1 <= Uint64(window.base) + window.span);
        for (int i = 0; i < packet.count; ++i) {
            Require((packet.inputs[i] & ~INPUT_MASK) == 0);
        }
    } else if (packet.kind == NetPacket::HASH) {
        Require(Uint64(packet.step) + window.span >= window.base);
        Require(packet.step <= Uint64(window.base) + window.span);
    } else {
        const size_t length = std::strlen(packet.gameVersion);
        Require(length >= 1 && length <= NetPacket::MAX_VERSION_LENGTH);
    }
    Uint8 again[NetPacket::MAX_SIZE];
    const size_t againSize = packet.Encode(again, sizeof(again));
    Require(againSize == packetSize && std::memcmp(again, packetData, packetSize) == 0);
    return 0;
}
