/*
 * Writes and reads the two packets of the local search. Both start with MAGIC and a kind byte; a
 * query is then filled with zeros to a fixed size, while an answer carries protocol, port, version
 * text and name, each text behind a length byte. Encode checks its fields before writing and
 * returns 0 on refusal, and Decode applies the same text rules to what arrives.
 */
#include "LanPacket.h"

#include "WireBytes.h"

namespace {

const Uint8 MAGIC[4] = {'Q', 'L', 'A', 'N'};
const size_t HEAD = 5;

bool IsVersionText(const std::string& text) {
    if (text.empty() || text.size() > LanPacket::MAX_VERSION_LENGTH) {
        return false;
    }
    for (char c : text) {
        if (!WireBytes::IsVersionByte(static_cast<Uint8>(c))) {
            return false;
        }
    }
    return true;
}

// Unlike the version text, a name may be empty.
bool IsNameText(const std::string& text) {
    if (text.size() > LanPacket::MAX_NAME_LENGTH) {
        return false;
    }
    for (char c : text) {
        // Bytes from 0x80 up fail either way: as negative values where char is signed, as large
        // ones where it is not.
        if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

size_t LanPacket::Encode(Uint8* buffer, size_t capacity) const {
    size_t size = QUERY_SIZE;
    if (kind == ANSWER) {
        if (port == 0 || !IsVersionText(gameVersion) || !IsNameText(name)) {
            return 0;
        }
        // The 6 is protocol and port at two bytes each plus two length bytes: a version of 3
        // characters and a name of 2 make 5 + 6 + 3 + 2 = 16.
        size = HEAD + 6 + gameVersion.size() + name.size();
    } else if (kind != QUERY) {
        return 0;
    }
    if (size > capacity) {
        return 0;
    }
    WireBytes::Writer writer(buffer, capacity);
    for (Uint8 byte : MAGIC) {
        writer.Put(byte, 1);
    }
    writer.Put(kind, 1);
    if (kind == QUERY) {
        while (writer.Written() < QUERY_SIZE) {
            writer.Put(0, 1);
        }
        return writer.Size();
    }
    writer.Put(protocol, 2);
    writer.Put(port, 2);
    writer.Put(gameVersion.size(), 1);
    for (char c : gameVersion) {
        writer.Put(static_cast<Uint8>(c), 1);
    }
    writer.Put(name.size(), 1);
    for (char c : name) {
        writer.Put(static_cast<Uint8>(c), 1);
    }
    return writer.Size();
}

// An answer's fields are stored before its port and texts are checked, so out may be used only
// when this returns true. A query sets nothing but kind.
bool LanPacket::Decode(const Uint8* data, size_t size, LanPacket* out) {
    if (size < HEAD) {
        return false;
    }
    for (size_t i = 0; i < sizeof(MAGIC); ++i) {
        if (data[i] != MAGIC[i]) {
            return false;
        }
    }
    if (data[4] == QUERY) {
        if (size != QUERY_SIZE) {
            return false;
        }
        for (size_t i = HEAD; i < size; ++i) {
            if (data[i] != 0) {
                return false;
            }
        }
        out->kind = QUERY;
        return true;
    }
    if (data[4] != ANSWER) {
        return false;
    }
    WireBytes::Reader reader(data, size, HEAD);
    const Uint16 protocolField = static_cast<Uint16>(reader.Get(2));
    const Uint16 portField = static_cast<Uint16>(reader.Get(2));
    const size_t versionLength = static_cast<size_t>(reader.Get(1));
    // The length comes from the packet itself, so this pointer is not read until the reader's
    // check below has passed.
    const char* versionText = reinterpret_cast<const char*>(reader.Here());
    reader.Skip(versionLength);
    const size_t nameLength = static_cast<size_t>(reader.Get(1));
    const char* nameText = reinterpret_cast<const char*>(reader.Here());
    reader.Skip(nameLength);
    // The texts must end exactly where the packet does; trailing bytes are refused.
    if (reader.Failed() || reader.At() != size) {
        return false;
    }
    out->kind = ANSWER;
    out->protocol = protocolField;
    out->port = portField;
    out->gameVersion.assign(versionText, versionLength);
    out->name.assign(nameText, nameLength);
    return out->port != 0 && IsVersionText(out->gameVersion) && IsNameText(out->name);
}

// Works byte by byte, so a character of two UTF-8 bytes turns into two question marks. The result
// always passes IsNameText.
std::string LanPacket::CleanName(const std::string& name) {
    std::string clean = name.substr(0, MAX_NAME_LENGTH);
    for (char& c : clean) {
        if (c < 0x20 || c >= 0x7F) {
            c = '?';
        }
    }
    return clean;
}
