/*
 * Turns match messages into bytes and back. Decode resets the output packet, picks a helper by the
 * first byte, and that helper checks the size before it reads the fields. Handshakes are judged on
 * their own, while INPUTS and HASH are also held against the receiver's window. Encode writes the
 * same layouts, so a change to a field's width or order must be made on both sides and in the size
 * constants.
 */
#include "NetPacket.h"

#include "WireBytes.h"

#include <cstring>

namespace {

// These sizes include the kind byte: here kind 1, refusal 1, protocol 2 and length 1 make 5.
const size_t HANDSHAKE_HEAD = 5;
const size_t INPUTS_HEAD = 10;
const size_t HASH_SIZE = 13;

using WireBytes::IsVersionByte;
using WireBytes::Reader;
using WireBytes::Writer;

// Whether steps first to last (64-bit, so nothing wraps) lie within the
// window's span round its base.
bool InWindow(Uint64 first, Uint64 last, const NetPacket::Window& window) {
    // The span is added to first, not taken from base, which would wrap below zero early in a
    // match. With base 10 and span 1024, steps 0 to 1034 pass.
    return first + window.span >= window.base && last <= Uint64(window.base) + window.span;
}

bool DecodeHandshake(const Uint8* data, size_t size, NetPacket* out) {
    if (size < HANDSHAKE_HEAD) {
        return false;
    }
    Reader reader(data, size, 1);
    const Uint8 refusal = static_cast<Uint8>(reader.Get(1));
    out->protocol = static_cast<Uint16>(reader.Get(2));
    const size_t length = static_cast<size_t>(reader.Get(1));
    // The length must account for the datagram's exact size, so the loop below stays inside both
    // data and gameVersion.
    if (length == 0 || length > NetPacket::MAX_VERSION_LENGTH || size != HANDSHAKE_HEAD + length) {
        return false;
    }
    // A REFUSE must name a known reason, and the other two kinds must carry none.
    if (out->kind == NetPacket::REFUSE) {
        if (refusal != NetPacket::VERSION_MISMATCH && refusal != NetPacket::MATCH_FULL) {
            return false;
        }
    } else if (refusal != NetPacket::NONE) {
        return false;
    }
    out->refusal = static_cast<NetPacket::Refusal>(refusal);
    for (size_t i = 0; i < length; ++i) {
        if (!IsVersionByte(data[HANDSHAKE_HEAD + i])) {
            return false;
        }
        out->gameVersion[i] = static_cast<char>(data[HANDSHAKE_HEAD + i]);
    }
    out->gameVersion[length] = '\0';
    return true;
}

bool DecodeInputs(const Uint8* data, size_t size, const NetPacket::Window& window, NetPacket* out) {
    if (size < INPUTS_HEAD) {
        return false;
    }
    Reader reader(data, size, 1);
    out->ack = static_cast<Uint32>(reader.Get(4));
    out->firstStep = static_cast<Uint32>(reader.Get(4));
    out->count = static_cast<int>(reader.Get(1));
    // The count is checked first, as it sizes both the read and the inputs array: 3 inputs need
    // exactly 16 bytes.
    if (out->count < 1 || out->count > NetPacket::MAX_INPUTS ||
        size != INPUTS_HEAD + 2 * static_cast<size_t>(out->count)) {
        return false;
    }
    // The last step is worked out in 64 bits: first step 4294967295 with count 2 ends at
    // 4294967296 instead of wrapping to 0.
    if (out->ack > window.ackLimit ||
        !InWindow(out->firstStep, Uint64(out->firstStep) + out->count - 1, window)) {
        return false;
    }
    for (int i = 0; i < out->count; ++i) {
        out->inputs[i] = static_cast<Uint16>(reader.Get(2));
        // One bit outside the mask refuses the whole packet, not just that input.
        if ((out->inputs[i] & ~window.inputMask) != 0) {
            return false;
        }
    }
    return true;
}

bool DecodeHash(const Uint8* data, size_t size, const NetPacket::Window& window, NetPacket* out) {
    if (size != HASH_SIZE) {
        return false;
    }
    Reader reader(data, size, 1);
    out->step = static_cast<Uint32>(reader.Get(4));
    out->hash = reader.Get(8);
    return InWindow(out->step, out->step, window);
}

}  // namespace

NetPacket::NetPacket()
    : kind(HELLO),
      refusal(NONE),
      protocol(0),
      gameVersion{},
      ack(0),
      firstStep(0),
      count(0),
      inputs{},
      step(0),
      hash(0) {}

bool NetPacket::SetGameVersion(const char* version) {
    if (!WireBytes::IsVersionText(version, MAX_VERSION_LENGTH)) {
        return false;
    }
    std::memcpy(gameVersion, version, std::strlen(version) + 1);
    return true;
}

size_t NetPacket::Encode(Uint8* buffer, size_t capacity) const {
    Writer writer(buffer, capacity);
    writer.Put(kind, 1);
    switch (kind) {
        case HELLO:
        case WELCOME:
        case REFUSE: {
            const size_t length = strnlen(gameVersion, sizeof(gameVersion));
            // The two comparisons are equal in just the wrong cases: a REFUSE without a reason, or
            // a HELLO or WELCOME with one.
            if (length == 0 || length > MAX_VERSION_LENGTH ||
                (kind == REFUSE) == (refusal == NONE)) {
                return 0;
            }
            writer.Put(refusal, 1);
            writer.Put(protocol, 2);
            writer.Put(length, 1);
            for (size_t i = 0; i < length; ++i) {
                writer.Put(static_cast<Uint8>(gameVersion[i]), 1);
            }
            return writer.Size();
        }
        case INPUTS:
            // Checked before the loop, which would otherwise read past the inputs array.
            if (count < 1 || count > MAX_INPUTS) {
                return 0;
            }
            writer.Put(ack, 4);
            writer.Put(firstStep, 4);
            writer.Put(static_cast<Uint8>(count), 1);
            for (int i = 0; i < count; ++i) {
                writer.Put(inputs[i], 2);
            }
            return writer.Size();
        case HASH:
            writer.Put(step, 4);
            writer.Put(hash, 8);
            return writer.Size();
    }
    // Reached only when kind holds none of the listed values.
    return 0;
}

bool NetPacket::Decode(const Uint8* data, size_t size, const Window& window, NetPacket* out) {
    if (data == nullptr || size == 0 || size > MAX_SIZE) {
        return false;
    }
    *out = NetPacket();
    switch (data[0]) {
        case HELLO:
        case WELCOME:
        case REFUSE:
            // The cast is sound because the case labels have already limited the byte to these
            // three kinds.
            out->kind = static_cast<Kind>(data[0]);
            return DecodeHandshake(data, size, out);
        case INPUTS:
            out->kind = INPUTS;
            return DecodeInputs(data, size, window, out);
        case HASH:
            out->kind = HASH;
            return DecodeHash(data, size, window, out);
        default:
            return false;
    }
}
