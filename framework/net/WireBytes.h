// Big-endian fields in and out of a packet's bytes, shared by the engine's
// packet codecs (NetPacket, RoomPacket, LanPacket). Private to the network
// code, never installed. Both classes borrow the caller's buffer, which must
// outlive them; neither ever touches a byte past the size it was given.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace WireBytes {

// Version texts on the wire: printable ASCII, no spaces.
inline bool IsVersionByte(Uint8 byte) {
    return byte > 0x20 && byte < 0x7F;
}

// Whether text is a version a packet can carry: 1 to maxLength version bytes.
inline bool IsVersionText(const char* text, size_t maxLength) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > maxLength) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!IsVersionByte(static_cast<Uint8>(text[i]))) {
            return false;
        }
    }
    return true;
}

// Writes fields up to the capacity and counts on past it, so an encoder
// writes its whole packet and asks once whether it fitted.
class Writer {
public:
    Writer(Uint8* buffer, size_t capacity) : buffer(buffer), capacity(capacity), size(0) {}
    void Put(Uint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            if (size < capacity) {
                buffer[size] = static_cast<Uint8>(value >> (8 * i));
            }
            ++size;
        }
    }
    // The size the packet needs, whether it fitted or not.
    size_t Written() const { return size; }
    // The size written, or 0 when it did not fit.
    size_t Size() const { return size <= capacity ? size : 0; }

private:
    Uint8* buffer;
    size_t capacity;
    size_t size;
};

// Reads within size only, from the offset given (past the kind's byte or
// header): a read past the end fails and leaves the reader failed, so a field
// list can be read through and checked once.
class Reader {
public:
    Reader(const Uint8* data, size_t size, size_t at)
        : data(data), size(size), at(at), failed(at > size) {}
    Uint64 Get(int bytes) {
        if (failed || size - at < static_cast<size_t>(bytes)) {
            failed = true;
            return 0;
        }
        Uint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | data[at++];
        }
        return value;
    }
    const Uint8* Here() const { return data + at; }
    bool Skip(size_t bytes) {
        if (failed || size - at < bytes) {
            failed = true;
            return false;
        }
        at += bytes;
        return true;
    }
    bool Failed() const { return failed; }
    size_t At() const { return at; }

private:
    const Uint8* data;
    size_t size;
    size_t at;
    bool failed;
};

}  // namespace WireBytes
