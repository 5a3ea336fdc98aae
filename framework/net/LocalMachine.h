/// @file
/// LocalMachine, what a player tells a friend about this machine.

/// @class LocalMachine
/// This machine's own IPv4 addresses and name, as the operating system
/// lists them: what a hosting player passes on so that the other can join.
#pragma once

#include <string>
#include <vector>

class LocalMachine {
public:
    /// The IPv4 addresses of this machine's interfaces other than the
    /// loopback, dotted ("192.168.1.20"), each once. False (and an empty
    /// list) where the platform cannot list them.
    static bool GetAddresses(std::vector<std::string>* addresses);
    /// The machine's name; empty when unknown.
    static std::string GetName();
};
