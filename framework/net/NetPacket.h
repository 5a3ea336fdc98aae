// One message between the two machines of a network match, and its wire
// form. Whatever arrives from the network goes through Decode, which checks
// every field (kind, exact size, text, counts, input bits, step numbers
// within a window round what the receiver expects) and refuses anything
// else: a packet that decodes is safe to act on, one that does not is
// dropped.
//
// Wire form: the kind's byte first, then the kind's fields in big-endian
// order, nothing after them.
//   HELLO, WELCOME, REFUSE: refusal (1), protocol (2), version length (1),
//                           version (1 to 15 printable ASCII bytes)
//   INPUTS: ack (4), first step (4), count (1, 1 to MAX_INPUTS), inputs (2 each)
//   HASH:   step (4), hash (8)
#pragma once

#include <SDL.h>

#include <cstddef>

class NetPacket {
public:
    enum Kind : Uint8 { HELLO = 1, WELCOME = 2, REFUSE = 3, INPUTS = 4, HASH = 5 };
    // Why a host turned a machine away; NONE in a HELLO or WELCOME.
    enum Refusal : Uint8 { NONE = 0, VERSION_MISMATCH = 1, MATCH_FULL = 2 };

    static constexpr size_t MAX_VERSION_LENGTH = 15;
    static constexpr int MAX_INPUTS = 64;
    // The longest packet: INPUTS with MAX_INPUTS inputs.
    static constexpr size_t MAX_SIZE = 10 + 2 * MAX_INPUTS;

    // What the receiver accepts. Step numbers of INPUTS and HASH must lie
    // within span steps of base (an INPUTS' last step too); an ack may not
    // pass ackLimit (the sender cannot have what was never sent); inputs may
    // only use the bits of inputMask.
    struct Window {
        Uint32 base;
        Uint32 span;
        Uint32 ackLimit;
        Uint16 inputMask;
    };

    NetPacket();

    // Writes the wire form to buffer and returns its size, or 0 when the
    // packet is not one Decode would accept or the buffer is too small.
    size_t Encode(Uint8* buffer, size_t capacity) const;
    // True and the packet in out when data is a whole valid packet within
    // the window; false otherwise, with out left in no particular state.
    static bool Decode(const Uint8* data, size_t size, const Window& window, NetPacket* out);

    Kind kind;
    // HELLO, WELCOME, REFUSE: the sender's versions, and for REFUSE why.
    Refusal refusal;
    Uint16 protocol;
    // Null-terminated.
    char gameVersion[MAX_VERSION_LENGTH + 1];
    // INPUTS: the sender's inputs of steps firstStep to firstStep + count - 1,
    // and ack, how many of the receiver's steps the sender holds (all of
    // steps 0 to ack - 1).
    Uint32 ack;
    Uint32 firstStep;
    int count;
    Uint16 inputs[MAX_INPUTS];
    // HASH: the sender's state hash at the start of step.
    Uint32 step;
    Uint64 hash;

    // Sets gameVersion; false (and nothing set) when the text is empty, too
    // long or not printable ASCII without spaces.
    bool SetGameVersion(const char* version);
};
