#include "LanPacket.h"

namespace {

const Uint8 MAGIC[4] = {'Q', 'L', 'A', 'N'};
const size_t HEAD = 5;

bool IsVersionText(const std::string& text) {
    if (text.empty() || text.size() > LanPacket::MAX_VERSION_LENGTH) {
        return false;
    }
    for (char c : text) {
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

bool IsNameText(const std::string& text) {
    if (text.size() > LanPacket::MAX_NAME_LENGTH) {
        return false;
    }
    for (char c : text) {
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
        size = HEAD + 6 + gameVersion.size() + name.size();
    } else if (kind != QUERY) {
        return 0;
    }
    if (size > capacity) {
        return 0;
    }
    for (size_t i = 0; i < size; ++i) {
        buffer[i] = 0;
    }
    for (size_t i = 0; i < sizeof(MAGIC); ++i) {
        buffer[i] = MAGIC[i];
    }
    buffer[4] = kind;
    if (kind == QUERY) {
        return size;
    }
    Uint8* at = buffer + HEAD;
    *at++ = static_cast<Uint8>(protocol >> 8);
    *at++ = static_cast<Uint8>(protocol);
    *at++ = static_cast<Uint8>(port >> 8);
    *at++ = static_cast<Uint8>(port);
    *at++ = static_cast<Uint8>(gameVersion.size());
    for (char c : gameVersion) {
        *at++ = static_cast<Uint8>(c);
    }
    *at++ = static_cast<Uint8>(name.size());
    for (char c : name) {
        *at++ = static_cast<Uint8>(c);
    }
    return size;
}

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
    // The fixed fields, the version's length byte and the name's.
    if (data[4] != ANSWER || size < HEAD + 6) {
        return false;
    }
    const size_t versionLength = data[HEAD + 4];
    if (size < HEAD + 6 + versionLength) {
        return false;
    }
    const size_t nameLength = data[HEAD + 5 + versionLength];
    if (size != HEAD + 6 + versionLength + nameLength) {
        return false;
    }
    out->kind = ANSWER;
    out->protocol = static_cast<Uint16>((data[HEAD] << 8) | data[HEAD + 1]);
    out->port = static_cast<Uint16>((data[HEAD + 2] << 8) | data[HEAD + 3]);
    out->gameVersion.assign(reinterpret_cast<const char*>(data + HEAD + 5), versionLength);
    out->name.assign(reinterpret_cast<const char*>(data + HEAD + 6 + versionLength), nameLength);
    return out->port != 0 && IsVersionText(out->gameVersion) && IsNameText(out->name);
}

std::string LanPacket::CleanName(const std::string& name) {
    std::string clean = name.substr(0, MAX_NAME_LENGTH);
    for (char& c : clean) {
        if (c < 0x20 || c >= 0x7F) {
            c = '?';
        }
    }
    return clean;
}
