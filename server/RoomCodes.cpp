/*
 * Packs each code into an integer key, so the table holds numbers and a code typed in either case
 * finds the same room. Issue draws random bits, masks them to a key and lets the table decide
 * whether that key is free; Find and Release pack the text they are given and look it up. Text
 * that does not pack is simply not found.
 */
#include "RoomCodes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "RoomPacket.h"

namespace {

const int DRAWS = 8;
const int BITS_PER_CHARACTER = 5;
const Uint32 CODE_MASK = (1u << (BITS_PER_CHARACTER * RoomPacket::CODE_LENGTH)) - 1;

static_assert(RoomPacket::CODE_ALPHABET_SIZE == 1u << BITS_PER_CHARACTER,
              "one code character is five random bits, with no bias");

int ValueOf(char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    // The terminator counts as no symbol, so Pack stops at the end of a short string instead of
    // reading past it.
    const char* at = c == '\0' ? nullptr
                               : static_cast<const char*>(std::memchr(
                                     RoomPacket::CODE_ALPHABET, c, RoomPacket::CODE_ALPHABET_SIZE));
    return at == nullptr ? -1 : static_cast<int>(at - RoomPacket::CODE_ALPHABET);
}

}  // namespace

bool RoomCodes::SystemRandom(void* buffer, size_t size) {
    Uint8* bytes = static_cast<Uint8*>(buffer);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n > 0) {
            // getrandom may return fewer bytes than asked or be interrupted by a signal; either
            // way the loop goes on from what it has.
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == size) {
        return true;
    }
    FILE* device = std::fopen("/dev/urandom", "rb");
    if (device == nullptr) {
        return false;
    }
    const bool read = std::fread(buffer, 1, size, device) == size;
    std::fclose(device);
    return read;
}

RoomCodes::RoomCodes(RandomSource random) : random(random) {}

bool RoomCodes::Pack(const char* code, Uint32* key) {
    Uint32 value = 0;
    for (size_t i = 0; i < RoomPacket::CODE_LENGTH; ++i) {
        const int symbol = ValueOf(code[i]);
        if (symbol < 0) {
            return false;
        }
        // The first character ends in the highest bits: symbols 1 then 2 give 1 * 32 + 2 = 34.
        // Unpack goes backwards, taking 34 & 31 = 2, then 34 >> 5 = 1.
        value = (value << BITS_PER_CHARACTER) | static_cast<Uint32>(symbol);
    }
    if (code[RoomPacket::CODE_LENGTH] != '\0') {
        return false;
    }
    *key = value;
    return true;
}

void RoomCodes::Unpack(Uint32 key, char* code) {
    for (int i = static_cast<int>(RoomPacket::CODE_LENGTH) - 1; i >= 0; --i) {
        code[i] = RoomPacket::CODE_ALPHABET[key & ((1u << BITS_PER_CHARACTER) - 1)];
        key >>= BITS_PER_CHARACTER;
    }
    code[RoomPacket::CODE_LENGTH] = '\0';
}

bool RoomCodes::Issue(int room, char* code, size_t capacity) {
    if (capacity < RoomPacket::CODE_LENGTH + 1) {
        return false;
    }
    for (int draw = 0; draw < DRAWS; ++draw) {
        Uint32 bits = 0;
        if (!random(&bits, sizeof(bits))) {
            return false;
        }
        const Uint32 key = bits & CODE_MASK;
        // emplace leaves an existing entry alone, so a key in use keeps its room and another is
        // drawn.
        if (rooms.emplace(key, room).second) {
            Unpack(key, code);
            return true;
        }
    }
    return false;
}

int RoomCodes::Find(const char* code) const {
    Uint32 key = 0;
    if (!Pack(code, &key)) {
        return -1;
    }
    const auto found = rooms.find(key);
    return found == rooms.end() ? -1 : found->second;
}

void RoomCodes::Release(const char* code) {
    Uint32 key = 0;
    if (Pack(code, &key)) {
        rooms.erase(key);
    }
}
