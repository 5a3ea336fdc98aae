// The two messages of a search for games on the local network, and their
// wire form. A searching machine broadcasts a QUERY; every hosted game that
// hears it sends an ANSWER back to the sender. Decode checks every field and
// refuses anything else, so whatever decodes is safe to act on.
//
// The QUERY is padded to QUERY_SIZE and every ANSWER is shorter: a game
// never sends more than it was asked with, so a forged sender address
// cannot turn it into an amplifier.
//
// Wire form (big-endian, nothing after the fields):
//   both:   magic "QLAN" (4), kind (1)
//   QUERY:  zeros up to QUERY_SIZE
//   ANSWER: protocol (2), port (2), version length (1), version (1 to 15
//           printable ASCII bytes without spaces), name length (1), name
//           (0 to MAX_NAME_LENGTH printable ASCII bytes)
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

class LanPacket {
public:
    enum Kind : Uint8 { QUERY = 40, ANSWER = 41 };

    static constexpr size_t QUERY_SIZE = 64;
    static constexpr size_t MAX_VERSION_LENGTH = 15;
    static constexpr size_t MAX_NAME_LENGTH = 32;
    // The longest ANSWER, shorter than a QUERY.
    static constexpr size_t MAX_ANSWER_SIZE = 11 + MAX_VERSION_LENGTH + MAX_NAME_LENGTH;
    static_assert(MAX_ANSWER_SIZE <= QUERY_SIZE, "an answer never outgrows its query");

    // Writes the wire form to buffer and returns its size, or 0 when the
    // packet is not one Decode would accept or the buffer is too small.
    size_t Encode(Uint8* buffer, size_t capacity) const;
    // True and the packet in out when data is a whole valid packet.
    static bool Decode(const Uint8* data, size_t size, LanPacket* out);

    // Name as an ANSWER may carry it: cut to MAX_NAME_LENGTH, and each byte
    // that is not printable ASCII made a '?'.
    static std::string CleanName(const std::string& name);

    Kind kind = QUERY;
    // ANSWER: the hosted game's protocol, version and UDP port, and the
    // name of its machine.
    Uint16 protocol = 0;
    Uint16 port = 0;
    std::string gameVersion;
    std::string name;
};
