/*
 * Reads the command line into Options, led by one table that names each option and the member it
 * sets. Parse stores the raw values first and then runs ParseNetwork, ParseOnline and
 * ParseComputer, which refuse combinations that exclude each other and derive ports, hosts and the
 * level. Each of them returns false with a sentence in *error at the first problem.
 * ResolveFilesFrom and ApplyTo use the stored values, so they belong after Parse, while Help and
 * Usage print the same table and need no parsed options.
 */
#include "Options.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "NetSession.h"
#include "NetworkPort.h"

namespace {

// What an option sets: a switch (flag), a text (value) or a whole number
// (number), the others null; or both flag and value for an option whose
// value may be left out (argument in brackets).
struct OptionEntry {
    const char* name;
    // More than a word for the help: null makes the option a switch, a leading '[' makes the value
    // optional, and FILE has ResolveFilesFrom treat it as a path.
    const char* argument;
    // Pointers to members, not to data: they say which field to set, and Parse applies them to its
    // own object with this->*.
    bool Options::*flag;
    std::string Options::*value;
    int Options::*number;
    // Line breaks are allowed; Help indents what follows them.
    const char* help;
};

// A switch has no argument at all, so null is tested before the first character is read.
bool IsOptional(const OptionEntry& entry) {
    return entry.argument != nullptr && entry.argument[0] == '[';
}

// An argument named FILE is a file name, resolved against the folder the
// game was started from.
const char* const FILE_ARGUMENT = "FILE";

// The order here is the order in Help and Usage. Parse follows the pointers without testing them
// all, so a row must fit its kind: a bracketed argument needs both flag and value, a switch its
// flag, and any other argument either value or number. A FILE row needs value, which
// ResolveFilesFrom uses too.
const OptionEntry OPTION_TABLE[] = {
    {"--help", nullptr, &Options::help, nullptr, nullptr, "print this help and exit"},
    {"--version", nullptr, &Options::version, nullptr, nullptr,
     "print the game's version and exit"},
    {"--record", FILE_ARGUMENT, nullptr, &Options::recordFile, nullptr,
     "play as usual and write every step of the match to FILE"},
    {"--replay", FILE_ARGUMENT, nullptr, &Options::replayFile, nullptr,
     "play back the match in FILE, from the game screen on;\n"
     "after its last step the picture stays until Escape"},
    {"--fullscreen", nullptr, &Options::fullscreen, nullptr, nullptr, "start in full screen"},
    {"--window", nullptr, &Options::window, nullptr, nullptr, "start in a window (the default)"},
    {"--no-sound", nullptr, &Options::noSound, nullptr, nullptr,
     "start with sound off, without opening the sound device;\n"
     "F5 opens it later"},
    {"--redraw-limit", "N", nullptr, nullptr, &Options::redrawLimit,
     "after each step's first picture, redraw at most N times\n"
     "a second and sleep in between (0, the default: no limit)"},
    {"--host", "[PORT]", &Options::hosting, &Options::hostPort, nullptr,
     "wait on UDP port PORT for a player to --join, and play\n"
     "player 1 (left) against him"},
    {"--join", "[HOST[:PORT]]", &Options::joining, &Options::joinAddress, nullptr,
     "join the game hosted on the machine HOST, as player 2;\n"
     "without HOST, pick one of the games found on the local\n"
     "network"},
    {"--online", "[CODE]", &Options::online, &Options::roomCode, nullptr,
     "play over the internet through a match server: without\n"
     "CODE create a room and show its code to pass on, with\n"
     "CODE join the room of the player who passed it on"},
    {"--watch", "CODE", nullptr, &Options::watchCode, nullptr,
     "watch the match in the room CODE through the match\n"
     "server, from its start, also once it has begun"},
    {"--server", "HOST[:PORT]", nullptr, &Options::serverAddress, nullptr,
     "the match server of --online and --watch (UDP port PORT,\n"
     "24611 by default); quellor-server runs one"},
    {"--computer", "[LEVEL]", &Options::computer, &Options::computerLevelName, nullptr,
     "play alone: you are player 1 (either key set or a pad),\n"
     "the computer player 2; LEVEL is easy, normal (the\n"
     "default) or hard. C on the title screen starts it at normal"},
};
const int OPTION_COUNT = sizeof(OPTION_TABLE) / sizeof(OPTION_TABLE[0]);
// Where the help lines start; a help text's line breaks continue there.
const size_t HELP_COLUMN = 21;

// Names must match in full; there are no abbreviations. The result points into the table itself,
// which lets Parse work out the row's index from it.
const OptionEntry* FindOption(const std::string& name) {
    for (const OptionEntry& entry : OPTION_TABLE) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// A whole number from 0 to max written in decimal digits only; false for
// anything else.
bool ReadNumber(const std::string& text, int max, int* number) {
    // Nine digits make at most 999999999, which fits an int of 32 bits, so the sum below cannot
    // overflow. *number is written only on success.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    if (result > max) {
        return false;
    }
    *number = result;
    return true;
}

// A decimal port from 1 to 65535.
bool ParsePort(const std::string& text, unsigned* port) {
    // strtoul alone would accept a sign or leading spaces, as in "+80", so anything but digits is
    // turned away first. Five digits at most also keep the value far from overflow.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > 65535) {
        return false;
    }
    *port = static_cast<unsigned>(value);
    return true;
}

// HOST or HOST:PORT into its parts; an IPv6 address with a port is written
// in brackets ([::1]:PORT). False for a bad port or no HOST.
bool SplitHostPort(const std::string& address, std::string* host, unsigned* port) {
    // The last colon is the one that could start a port; the branches below decide whether it
    // really does. *port is written only if a port is given, so the caller sets its default
    // beforehand.
    std::string::size_type colon = address.rfind(':');
    if (!address.empty() && address[0] == '[') {
        const std::string::size_type close = address.find(']');
        // After the closing bracket there may be nothing or a colon that is also the last one. In
        // "[a::b]:5000" the bracket is at 5 and the last colon at 6, so a port follows.
        if (close == std::string::npos || (close + 1 != address.size() && close + 1 != colon)) {
            return false;
        }
        *host = address.substr(1, close - 1);
        // For "[a::b]" the last colon found is the one at 3, inside the address; it must be
        // dropped or "b]" would be read as a port.
        colon = close + 1 == address.size() ? std::string::npos : colon;
    } else if (colon != std::string::npos && address.find(':') != colon) {
        // Several colons and no brackets: an IPv6 address without a port.
        *host = address;
        // Without this the last group of the address would be taken for its port.
        colon = std::string::npos;
    } else {
        *host = address.substr(0, colon);
    }
    if (colon != std::string::npos && !ParsePort(address.substr(colon + 1), port)) {
        return false;
    }
    // ":5000" has a valid port but no host and fails here.
    return !host->empty();
}

}  // namespace

// Handles three cases: --online, --watch, and neither, where a server may still be named for the
// title screen. Kinds of play that exclude each other are refused before any code or address is
// read.
bool Options::ParseOnline(std::string* error) {
    const bool elsewhere = hosting || joining || computer || !replayFile.empty();
    const bool watching = !watchCode.empty();
    if (watching && (online || elsewhere)) {
        *error = "option --watch excludes --online, --host, --join, --computer and --replay";
        return false;
    }
    // A match that is hosted, joined, replayed or against the computer uses no match server, so
    // giving one is an error and there is nothing more to work out.
    if (!online && !watching && elsewhere) {
        if (!serverAddress.empty()) {
            *error = "option --server goes with --online or --watch";
            return false;
        }
        return true;
    }
    // --watch with any of these was refused at the top, so only --online is left to check.
    if (online && elsewhere) {
        *error = "option --online excludes --host, --join, --computer and --replay";
        return false;
    }
    const std::string option = watching ? "--watch" : "--online";
    std::string* code = watching ? &watchCode : &roomCode;
    // The string is both input and output, so what ReadRoomCode writes replaces what was typed. An
    // empty code is possible only with --online, where it asks for a new room.
    if (!code->empty() && !NetSession::ReadRoomCode(*code, code)) {
        *error = "option " + option + " needs a CODE of 6 letters and digits (no 0, O, 1 or I), " +
                 "not \"" + *code + "\"";
        return false;
    }
    // Set before SplitHostPort, which leaves it alone if the address names no port: HOST keeps
    // 24611, HOST:5000 gives 5000.
    serverPort = DEFAULT_SERVER_PORT;
    // An address given with --server goes before the built-in one.
    const std::string address = serverAddress.empty() ? DEFAULT_SERVER : serverAddress;
    // Without --online the server is the title's online screen's, if any.
    if (address.empty() && !online && !watching) {
        return true;
    }
    if (address.empty()) {
        *error = "option " + option +
                 " needs a match server: start one with quellor-server and give its "
                 "address with --server HOST[:PORT]";
        return false;
    }
    if (!SplitHostPort(address, &serverHost, &serverPort)) {
        *error = "option --server needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"" +
                 address + "\"";
        return false;
    }
    return true;
}

bool Options::ParseNetwork(std::string* error) {
    // Set before any parsing, as ParsePort writes only a valid port: --host alone and an address
    // without a port both keep this one.
    port = DEFAULT_PORT;
    if (hosting && joining) {
        *error = "options --host and --join exclude each other";
        return false;
    }
    if ((hosting || joining) && !replayFile.empty()) {
        *error = "a network game cannot be a --replay";
        return false;
    }
    // An empty hostPort means that PORT was left out, which is allowed.
    if (hosting && !hostPort.empty() && !ParsePort(hostPort, &port)) {
        *error = "option --host needs a PORT from 1 to 65535, not \"" + hostPort + "\"";
        return false;
    }
    // Covers two cases: no --join at all, and --join without HOST, where joinHost stays empty and
    // a game is picked from those found on the local network.
    if (joinAddress.empty()) {
        return true;
    }
    // Where the port starts: after the last colon of a name or an IPv4
    // address, after the closing bracket of an IPv6 one; a bare IPv6
    // address (more than one colon) has none.
    std::string::size_type colon = std::string::npos;
    if (joinAddress[0] == '[') {
        const std::string::size_type close = joinAddress.find(']');
        // npos is tested first because npos + 1 wraps round to 0, which would look like a position
        // within the text.
        const bool portFollows = close != std::string::npos && close + 1 < joinAddress.size();
        // A bracket that closes at position 1 is "[]", an address with nothing in it. Text after
        // the bracket must begin with a colon.
        if (close == std::string::npos || close == 1 ||
            (portFollows && joinAddress[close + 1] != ':')) {
            *error = "option --join needs [ADDRESS] or [ADDRESS]:PORT for an IPv6 address, not \"" +
                     joinAddress + "\"";
            return false;
        }
        joinHost = joinAddress.substr(1, close - 1);
        colon = portFollows ? close + 1 : std::string::npos;
    } else if (joinAddress.find(':') != joinAddress.rfind(':')) {
        joinHost = joinAddress;
    } else {
        // At most one colon is left here. "HOST:5000" splits at 4; without a colon the position is
        // npos, and substr then takes the whole text as the host.
        colon = joinAddress.rfind(':');
        joinHost = joinAddress.substr(0, colon);
    }
    // A colon with nothing after it fails too, since ParsePort refuses an empty text.
    if (colon != std::string::npos && !ParsePort(joinAddress.substr(colon + 1), &port)) {
        *error = "option --join needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"" +
                 joinAddress + "\"";
        return false;
    }
    // Catches ":5000", whose port has just been accepted.
    if (joinHost.empty()) {
        *error = "option --join needs a HOST";
        return false;
    }
    return true;
}

// Runs last, so --computer together with --online or --watch has already been refused by
// ParseOnline and needs no test here.
bool Options::ParseComputer(std::string* error) {
    if (!computer) {
        return true;
    }
    if (hosting || joining) {
        *error = "a network game cannot be against the --computer";
        return false;
    }
    if (!replayFile.empty()) {
        *error = "a --replay needs no --computer: it holds player 2's keys";
        return false;
    }
    // Without a LEVEL, computerLevel keeps the value it already has.
    if (!computerLevelName.empty() &&
        !ComputerPlayer::ParseLevel(computerLevelName, &computerLevel)) {
        *error = "option --computer needs a LEVEL of easy, normal or hard, not \"" +
                 computerLevelName + "\"";
        return false;
    }
    return true;
}

// Takes both "--name=value" and "--name value". When it returns false, the options read up to the
// error have already been stored, so the object is partly filled.
bool Options::Parse(int argc, const char* const* argv, std::string* error) {
    // One mark for each row of the table, by its index.
    bool seen[OPTION_COUNT] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Only the first '=' divides, so a value may contain more: "--record=a=b" names the file
        // "a=b". Without one, equals is npos and the name is the whole argument.
        const std::string::size_type equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionEntry* entry = FindOption(name);
        if (entry == nullptr) {
            *error = "unknown option \"" + argument + "\"";
            return false;
        }
        // The distance from the table's start is the row's index, which holds because FindOption
        // returns a pointer into that table.
        bool& alreadySeen = seen[entry - OPTION_TABLE];
        if (alreadySeen) {
            *error = "option " + name + " given twice";
            return false;
        }
        alreadySeen = true;
        // The flag records that the option was given, even if its value is missing. The next word
        // is taken as the value unless it starts with "--": in "--host --window" the port stays
        // empty and --window is read as an option of its own.
        if (IsOptional(*entry)) {
            this->*entry->flag = true;
            if (equals != std::string::npos) {
                this->*entry->value = argument.substr(equals + 1);
            } else if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                // Advancing i uses the word up, so the loop does not read it again as an option.
                this->*entry->value = argv[++i];
            }
            continue;
        }
        if (entry->argument == nullptr) {
            if (equals != std::string::npos) {
                *error = "option " + name + " takes no value";
                return false;
            }
            this->*entry->flag = true;
            continue;
        }
        // A value is required from here on. One that begins with "--" counts as missing in both
        // forms, so a file of such a name has to be given with its folder, as in "./--match".
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        // An option where the value should be is a forgotten value.
        const bool forgotten = value.empty() || value.compare(0, 2, "--") == 0;
        // The upper limit is the redraw limit's for every option that sets a number, so another
        // one with a different range would need a limit of its own.
        if (entry->number != nullptr) {
            if (forgotten || !ReadNumber(value, MAX_REDRAW_LIMIT, &(this->*entry->number))) {
                *error = "option " + name + " needs a number from 0 to " +
                         std::to_string(MAX_REDRAW_LIMIT);
                return false;
            }
            continue;
        }
        if (forgotten) {
            *error = "option " + name + " needs a " + entry->argument;
            return false;
        }
        // Switches, optional values and numbers have been dealt with above, so the row is one that
        // sets a text.
        this->*entry->value = value;
    }
    if (fullscreen && window) {
        *error = "options --fullscreen and --window exclude each other";
        return false;
    }
    // && stops at the first check that fails, so *error holds that check's sentence and no later
    // one replaces it.
    return ParseNetwork(error) && ParseOnline(error) && ParseComputer(error);
}

void Options::ResolveFilesFrom(const std::string& startDir) {
    namespace fs = std::filesystem;
    // A folder from its root: "/home/ann", and on Windows also "C:\Users".
    if (startDir.empty() || !fs::path(startDir).has_root_directory()) {
        // Without a folder from its root there is nothing firm to resolve against, so the names
        // stay as typed.
        return;
    }
    const char last = startDir.back();
    for (const OptionEntry& entry : OPTION_TABLE) {
        // The text is compared, so each row with the argument FILE is treated as a path, here
        // --record and --replay.
        if (entry.argument == nullptr || std::strcmp(entry.argument, FILE_ARGUMENT) != 0) {
            continue;
        }
        // A reference, so the assignment below changes the option itself.
        std::string& file = this->*entry.value;
        // Windows' "\dir\x" and "D:x" are not relative to the folder either.
        const fs::path path(file);
        // From "/games" the name "a.rec" becomes "/games/a.rec", and from "/" it becomes "/a.rec"
        // without a doubled slash. An option not given stays empty and must not turn into the
        // folder. A resolved name starts at the root, so a second call leaves it alone.
        if (!file.empty() && !path.has_root_directory() && !path.has_root_name()) {
            file = startDir + (last == '/' || last == '\\' ? "" : "/") + file;
        }
    }
}

// Sets three fields and leaves the rest of settings as the caller filled them.
void Options::ApplyTo(FrameworkSettings* settings) const {
    // A window unless asked otherwise; --window only states the default.
    settings->fullscreen = fullscreen;
    // Off from the start leaves the device closed: a missing or busy one
    // does not stop the game, and F5 opens it later.
    settings->audioDisabled = noSound;
    // 0 is passed on as it is and stands for no limit.
    settings->redrawLimit = redrawLimit;
}

std::string Options::Help() {
    std::string help =
        "Usage: quellor [OPTION]...\n"
        "A duel for two players at one keyboard, or for one against the computer.\n"
        "Without options the game starts with its title screen; Escape on the game\n"
        "screen ends it.\n"
        "\n";
    for (const OptionEntry& entry : OPTION_TABLE) {
        std::string left = std::string("  ") + entry.name;
        if (entry.argument != nullptr) {
            left += std::string(" ") + entry.argument;
        }
        // Pads to column 21, or adds one space where the name is too long: "  --computer [LEVEL]"
        // has 20 characters and gets one, "  --join [HOST[:PORT]]" has 22 and its help starts at
        // 23.
        left.resize(left.size() < HELP_COLUMN ? HELP_COLUMN : left.size() + 1, ' ');
        help += left;
        // Copied character by character so that each line break can be followed by the indent that
        // lines the next line up with the help column.
        for (const char* c = entry.help; *c != '\0'; ++c) {
            help += *c;
            if (*c == '\n') {
                help += std::string(HELP_COLUMN, ' ');
            }
        }
        help += "\n";
    }
    help +=
        "\n"
        "A replay plays at the game's own pace, 25 steps a second, and F1 still saves\n"
        "screenshots. The keys are listed in quellor(6).\n";
    return help;
}

// Builds the short list of options, wrapped between items and never inside one.
std::string Options::Usage() {
    // Wrapped before column 80, continued under the first option.
    const size_t width = 79;
    const std::string start = "Usage: quellor";
    std::string usage = start;
    size_t lineStart = 0;
    for (const OptionEntry& entry : OPTION_TABLE) {
        std::string item = std::string(" [") + entry.name;
        if (entry.argument != nullptr) {
            item += std::string(" ") + entry.argument;
        }
        item += "]";
        // Counts the current line only: with 70 characters on it, an item of 9 still fits and one
        // of 10 starts a new line.
        if (usage.size() - lineStart + item.size() > width) {
            usage += "\n";
            // Taken after the line break, so the break itself is not counted in the new line's
            // length.
            lineStart = usage.size();
            // 14 spaces, the length of "Usage: quellor". Each item brings its own leading space,
            // so the brackets line up with the first one above.
            usage += std::string(start.size(), ' ');
        }
        usage += item;
    }
    return usage + "\nTry \"quellor --help\" for more.\n";
}
