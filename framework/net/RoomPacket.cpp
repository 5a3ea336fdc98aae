/*
 * Converts room messages to bytes and back, with matching rules in both directions. Encode checks
 * the fields its kind uses, then writes them through a Writer that counts on past a full buffer.
 * Decode clears the output and reads through a Reader whose first failed read makes later ones
 * fail too, so several reads can share one check. A field's order, width or limit has to change in
 * both functions together, or one side refuses what the other sends.
 */
#include "RoomPacket.h"

#include "WireBytes.h"

#include <cstring>

namespace {

using WireBytes::IsVersionByte;
using WireBytes::Reader;
using WireBytes::Writer;

// A failed Get returns 0, so a packet cut off in the protocol or the length ends up with length 0
// and is refused by the same test as an empty version. The text pointer is taken before Skip moves
// on, and is read only once Skip has confirmed that all the bytes are there.
bool ReadVersion(Reader* reader, RoomPacket* out) {
    out->protocol = static_cast<Uint16>(reader->Get(2));
    const size_t length = static_cast<size_t>(reader->Get(1));
    const Uint8* text = reader->Here();
    if (length == 0 || length > RoomPacket::MAX_VERSION_LENGTH || !reader->Skip(length)) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!IsVersionByte(text[i])) {
            return false;
        }
        out->gameVersion[i] = static_cast<char>(text[i]);
    }
    out->gameVersion[length] = '\0';
    return true;
}

bool ReadCode(Reader* reader, RoomPacket* out) {
    const Uint8* text = reader->Here();
    if (!reader->Skip(RoomPacket::CODE_LENGTH)) {
        return false;
    }
    for (size_t i = 0; i < RoomPacket::CODE_LENGTH; ++i) {
        // Upper case only on the wire: one code, one spelling.
        const char c = static_cast<char>(text[i]);
        if (!RoomPacket::IsCodeCharacter(c) || (c >= 'a' && c <= 'z')) {
            return false;
        }
        out->code[i] = c;
    }
    out->code[RoomPacket::CODE_LENGTH] = '\0';
    return true;
}

// The count is checked before the loop because it indexes the fixed candidates array; callers pass
// a most no greater than MAX_PEER_CANDIDATES. Failed needs its own test: with least 0, the 0 from
// a failed read would otherwise pass as an empty list.
bool ReadCandidates(Reader* reader, int least, int most, RoomPacket* out) {
    out->candidateCount = static_cast<int>(reader->Get(1));
    if (reader->Failed() || out->candidateCount < least || out->candidateCount > most) {
        return false;
    }
    for (int i = 0; i < out->candidateCount; ++i) {
        out->candidates[i].host = static_cast<Uint32>(reader->Get(4));
        out->candidates[i].port = static_cast<Uint16>(reader->Get(2));
        if (reader->Failed() || !RoomPacket::IsUsableCandidate(out->candidates[i])) {
            return false;
        }
    }
    return true;
}

// After a request's fields: zero padding up to MIN_REQUEST_SIZE, or nothing
// when the fields reach it already.
bool PaddedToTheEnd(const Uint8* data, size_t size, size_t fieldsEnd) {
    // A CREATE with a 3-byte version and no candidates has 1 + 2 + 1 + 3 + 1 = 8 bytes of fields,
    // so size must be 32 with 24 zeros after them. A JOIN whose fields take 50 bytes must be
    // exactly 50.
    const size_t expected =
        fieldsEnd < RoomPacket::MIN_REQUEST_SIZE ? RoomPacket::MIN_REQUEST_SIZE : fieldsEnd;
    if (size != expected) {
        return false;
    }
    for (size_t i = fieldsEnd; i < size; ++i) {
        if (data[i] != 0) {
            return false;
        }
    }
    return true;
}

void PutCandidates(Writer* writer, const RoomPacket& packet) {
    writer->Put(static_cast<Uint8>(packet.candidateCount), 1);
    for (int i = 0; i < packet.candidateCount; ++i) {
        writer->Put(packet.candidates[i].host, 4);
        writer->Put(packet.candidates[i].port, 2);
    }
}

// The sending side's counterpart of the checks in ReadCandidates. The range test comes first,
// since the loop would run off the array with a count that is too large.
bool CandidatesFit(const RoomPacket& packet, int least, int most) {
    if (packet.candidateCount < least || packet.candidateCount > most) {
        return false;
    }
    for (int i = 0; i < packet.candidateCount; ++i) {
        if (!RoomPacket::IsUsableCandidate(packet.candidates[i])) {
            return false;
        }
    }
    return true;
}

// Reads CODE_LENGTH + 1 characters, the terminator included. A code never set fails at its first
// character, because the null character is not in the alphabet.
bool CodeFits(const char* code) {
    for (size_t i = 0; i < RoomPacket::CODE_LENGTH; ++i) {
        if (!RoomPacket::IsCodeCharacter(code[i]) || (code[i] >= 'a' && code[i] <= 'z')) {
            return false;
        }
    }
    return code[RoomPacket::CODE_LENGTH] == '\0';
}

// Kinds that are their first byte and nothing else. Encode lists the same kinds in its last case,
// so a new one belongs in both places.
bool IsEmptyKind(Uint8 kind) {
    return kind == RoomPacket::RELAY_ASK || kind == RoomPacket::RELAYING ||
           kind == RoomPacket::DIRECT || kind == RoomPacket::STOPPING ||
           kind == RoomPacket::WATCHING;
}

bool ReadSteps(Reader* reader, size_t size, RoomPacket* out) {
    out->firstStep = static_cast<Uint32>(reader->Get(4));
    out->stepCount = static_cast<int>(reader->Get(1));
    if (reader->Failed() || out->stepCount < 1 || out->stepCount > RoomPacket::MAX_STEPS) {
        return false;
    }
    // Reads in the loop go unchecked: stepCount already keeps the index in bounds, and a short
    // packet leaves the reader failed for the final test. One step makes a packet of 1 + 4 + 1 + 4
    // = 10 bytes.
    for (int i = 0; i < out->stepCount; ++i) {
        out->steps[i][0] = static_cast<Uint16>(reader->Get(2));
        out->steps[i][1] = static_cast<Uint16>(reader->Get(2));
    }
    return !reader->Failed() && reader->At() == size;
}

}  // namespace

// A fresh packet is a CREATE with an empty version, which Encode refuses until SetGameVersion has
// filled it in.
RoomPacket::RoomPacket()
    : kind(CREATE),
      protocol(0),
      gameVersion{},
      code{},
      candidateCount(0),
      candidates{},
      reason(NO_REASON),
      stamp(0),
      payload(nullptr),
      payloadSize(0),
      firstStep(0),
      stepCount(0),
      steps{},
      watchers(0) {}

// Folds lower case first, so 'k' passes as 'K', while 'i' fails because 'I' is not in the
// alphabet. Code that needs the wire's spelling must rule out lower case itself, as ReadCode and
// CodeFits do.
bool RoomPacket::IsCodeCharacter(char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    return c != '\0' && std::memchr(CODE_ALPHABET, c, CODE_ALPHABET_SIZE) != nullptr;
}

bool RoomPacket::IsUsableCandidate(const Candidate& candidate) {
    // The top byte is the address's first number: 0x7F000001 gives 127 and passes, 224 and above
    // are refused.
    const Uint32 firstByte = candidate.host >> 24;
    return firstByte != 0 && firstByte < 224 && candidate.port != 0;
}

bool RoomPacket::SetGameVersion(const char* version) {
    if (!WireBytes::IsVersionText(version, MAX_VERSION_LENGTH)) {
        return false;
    }
    // The extra byte copies the terminator; the length check above guarantees room for it.
    std::memcpy(gameVersion, version, std::strlen(version) + 1);
    return true;
}

bool RoomPacket::SetCode(const char* typed) {
    if (std::strlen(typed) != CODE_LENGTH) {
        return false;
    }
    // All characters are checked before the first is stored, so a bad one near the end leaves the
    // old code whole.
    for (size_t i = 0; i < CODE_LENGTH; ++i) {
        if (!IsCodeCharacter(typed[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < CODE_LENGTH; ++i) {
        const char c = typed[i];
        code[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    code[CODE_LENGTH] = '\0';
    return true;
}

// The kind's byte is written before the fields are checked, so the buffer may have changed even
// when the result is 0.
size_t RoomPacket::Encode(Uint8* buffer, size_t capacity) const {
    Writer writer(buffer, capacity);
    writer.Put(kind, 1);
    switch (kind) {
        case CREATE:
        case JOIN:
        case WATCH: {
            // strnlen stops at the array's end. Without a terminator the length comes out as
            // MAX_VERSION_LENGTH + 1 and is refused below.
            const size_t length = strnlen(gameVersion, sizeof(gameVersion));
            if (length == 0 || length > MAX_VERSION_LENGTH ||
                (kind != WATCH && !CandidatesFit(*this, 0, MAX_CANDIDATES)) ||
                (kind != CREATE && !CodeFits(code))) {
                return 0;
            }
            for (size_t i = 0; i < length; ++i) {
                if (!IsVersionByte(static_cast<Uint8>(gameVersion[i]))) {
                    return 0;
                }
            }
            writer.Put(protocol, 2);
            writer.Put(length, 1);
            for (size_t i = 0; i < length; ++i) {
                writer.Put(static_cast<Uint8>(gameVersion[i]), 1);
            }
            if (kind != CREATE) {
                for (size_t i = 0; i < CODE_LENGTH; ++i) {
                    writer.Put(static_cast<Uint8>(code[i]), 1);
                }
            }
            if (kind != WATCH) {
                PutCandidates(&writer, *this);
            }
            // Written, not Size, has to drive this loop: it keeps growing past the capacity, while
            // Size stays 0 once the buffer has overflowed and the loop would never end.
            while (writer.Written() < MIN_REQUEST_SIZE) {
                writer.Put(0, 1);
            }
            return writer.Size();
        }
        case CREATED:
            if (!CodeFits(code)) {
                return 0;
            }
            for (size_t i = 0; i < CODE_LENGTH; ++i) {
                writer.Put(static_cast<Uint8>(code[i]), 1);
            }
            return writer.Size();
        case PEER:
            if (!CandidatesFit(*this, 1, MAX_PEER_CANDIDATES)) {
                return 0;
            }
            PutCandidates(&writer, *this);
            return writer.Size();
        case REFUSED:
            // The range relies on NO_SUCH_ROOM and VERSION being the first and last reasons; one
            // added outside it needs new bounds here and in Decode.
            if (reason < NO_SUCH_ROOM || reason > VERSION) {
                return 0;
            }
            writer.Put(reason, 1);
            return writer.Size();
        case RELAY:
            if (payload == nullptr || payloadSize == 0 || payloadSize > MAX_PAYLOAD) {
                return 0;
            }
            // The payload bypasses the Writer, so its room is checked here. The limit on
            // payloadSize above keeps the sum from wrapping.
            if (capacity < 1 + payloadSize) {
                return 0;
            }
            std::memcpy(buffer + 1, payload, payloadSize);
            return 1 + payloadSize;
        case ECHO:
        case ECHOED:
            writer.Put(stamp, 4);
            return writer.Size();
        case STEPS:
            if (stepCount < 1 || stepCount > MAX_STEPS) {
                return 0;
            }
            writer.Put(firstStep, 4);
            writer.Put(static_cast<Uint8>(stepCount), 1);
            for (int i = 0; i < stepCount; ++i) {
                writer.Put(steps[i][0], 2);
                writer.Put(steps[i][1], 2);
            }
            return writer.Size();
        case WATCHERS:
            writer.Put(watchers, 2);
            return writer.Size();
        case RELAY_ASK:
        case RELAYING:
        case DIRECT:
        case STOPPING:
        case WATCHING:
            return writer.Size();
    }
    return 0;
}

bool RoomPacket::Decode(const Uint8* data, size_t size, RoomPacket* out) {
    if (data == nullptr || size == 0 || size > MAX_SIZE) {
        return false;
    }
    *out = RoomPacket();
    // The output has just been reset, so fields this kind does not carry hold their defaults, not
    // values from an earlier packet.
    const Uint8 kind = data[0];
    Reader reader(data, size, 1);
    if (IsEmptyKind(kind)) {
        out->kind = static_cast<Kind>(kind);
        return size == 1;
    }
    switch (kind) {
        case CREATE:
        case JOIN:
            out->kind = static_cast<Kind>(kind);
            // Short-circuiting keeps the wire order: version, then the code for JOIN alone, then
            // candidates. Each reader starts where the last one stopped.
            if (!ReadVersion(&reader, out) || (kind == JOIN && !ReadCode(&reader, out)) ||
                !ReadCandidates(&reader, 0, MAX_CANDIDATES, out)) {
                return false;
            }
            return PaddedToTheEnd(data, size, reader.At());
        case WATCH:
            out->kind = WATCH;
            if (!ReadVersion(&reader, out) || !ReadCode(&reader, out)) {
                return false;
            }
            return PaddedToTheEnd(data, size, reader.At());
        case STEPS:
            out->kind = STEPS;
            return ReadSteps(&reader, size, out);
        case WATCHERS:
            out->kind = WATCHERS;
            out->watchers = static_cast<Uint16>(reader.Get(2));
            return !reader.Failed() && reader.At() == size;
        case CREATED:
            out->kind = CREATED;
            return ReadCode(&reader, out) && reader.At() == size;
        case PEER:
            out->kind = PEER;
            return ReadCandidates(&reader, 1, MAX_PEER_CANDIDATES, out) && reader.At() == size;
        case REFUSED: {
            out->kind = REFUSED;
            const Uint8 reason = static_cast<Uint8>(reader.Get(1));
            // The raw byte is checked before the cast, so reason never holds a value outside the
            // enum.
            if (reader.Failed() || reader.At() != size || reason < NO_SUCH_ROOM ||
                reason > VERSION) {
                return false;
            }
            out->reason = static_cast<Reason>(reason);
            return true;
        }
        case ECHO:
        case ECHOED:
            out->kind = static_cast<Kind>(kind);
            out->stamp = static_cast<Uint32>(reader.Get(4));
            return !reader.Failed() && reader.At() == size;
        case RELAY:
            out->kind = RELAY;
            // A RELAY without payload is refused, as in Encode. The MAX_SIZE test at the top
            // already limits the payload to MAX_PAYLOAD.
            if (size < 2) {
                return false;
            }
            out->payload = data + 1;
            out->payloadSize = size - 1;
            return true;
        default:
            return false;
    }
}
