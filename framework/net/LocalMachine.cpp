/*
 * Passes both questions about this machine straight to the platform layer, keeping nothing.
 */
#include "LocalMachine.h"

#include "platform/NetTransport.h"

bool LocalMachine::GetAddresses(std::vector<std::string>* addresses) {
    return Platform::NetLocalAddresses(addresses);
}

std::string LocalMachine::GetName() {
    return Platform::NetMachineName();
}
