// The room codes in use: fresh ones drawn from the system's CSPRNG, and the
// room each names. A code is RoomPacket::CODE_LENGTH characters of
// RoomPacket::CODE_ALPHABET (32 symbols, 5 bits each: 30 random bits, about a
// billion codes), looked up in either case. Owns its table.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <unordered_map>

class RoomCodes {
public:
    // Fills buffer with size random bytes; false when it cannot.
    using RandomSource = bool (*)(void* buffer, size_t size);
    // The system's CSPRNG (getrandom, else /dev/urandom).
    static bool SystemRandom(void* buffer, size_t size);

    explicit RoomCodes(RandomSource random = SystemRandom);

    // Draws a code no room holds, gives it to room and writes it to code
    // (null-terminated, upper case). False when the random source fails or
    // (absurdly unlikely) a few draws all hit codes in use.
    bool Issue(int room, char* code, size_t capacity);
    // The room of code in either case, or -1.
    int Find(const char* code) const;
    void Release(const char* code);
    size_t Count() const { return rooms.size(); }

    // code's 30 bits, false when it is no code.
    static bool Pack(const char* code, Uint32* key);
    static void Unpack(Uint32 key, char* code);

private:
    RandomSource random;
    std::unordered_map<Uint32, int> rooms;
};
