/*
 * Starts from the built-in address and port and lets one environment variable replace each,
 * independently, so an unusable port does not undo a given address.
 */
#include "LanSettings.h"

#include <cstdlib>

LanSettings LanSettings::FromEnvironment() {
    LanSettings settings;
    const char* address = std::getenv("QUELLOR_LAN_BROADCAST");
    if (address != nullptr && address[0] != '\0') {
        settings.broadcastAddress = address;
    }
    const char* port = std::getenv("QUELLOR_LAN_PORT");
    if (port != nullptr) {
        const std::string text = port;
        // Digits only, five at most: signs, spaces and trailing letters are refused, and strtoul
        // cannot overflow. 65535 is taken, 65536 fails the range check.
        if (!text.empty() && text.size() <= 5 &&
            text.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long value = std::strtoul(port, nullptr, 10);
            if (value >= 1 && value <= 65535) {
                settings.port = static_cast<Uint16>(value);
            }
        }
    }
    return settings;
}
