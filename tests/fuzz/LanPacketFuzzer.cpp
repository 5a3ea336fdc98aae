// Feeds arbitrary bytes to the local network search's decoder, as any
// machine on the network may. Besides crashes and sanitizer reports it stops
// on a broken promise of the decoder:
// - an accepted packet encodes back to the very same bytes;
// - an accepted answer is never longer than a query.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "LanPacket.h"

namespace {

void Require(bool promise) {
    if (!promise) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LanPacket packet;
    if (!LanPacket::Decode(data, size, &packet)) {
        return 0;
    }
    Uint8 again[LanPacket::QUERY_SIZE + 1];
    const size_t length = packet.Encode(again, sizeof(again));
    Require(length == size);
    Require(std::memcmp(again, data, size) == 0);
    Require(packet.kind == LanPacket::QUERY || size <= LanPacket::QUERY_SIZE);
    return 0;
}
