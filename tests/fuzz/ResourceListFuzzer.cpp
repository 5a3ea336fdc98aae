// Feeds arbitrary bytes to the resource list reader as a list file and walks
// the entries the way ResourceManager does: each one judged by ResourceNames,
// the walk stopping where the manager would end the program. Loading is stood
// in for by claiming the name, except that with audio off sounds and music
// load as null and claim nothing; every input is walked both ways.
//
// Besides crashes, hangs and sanitizer reports it stops on a broken promise
// of the reader: entries begin with an ASCII letter and hold no line feed,
// the kind follows the extension, the short name is the file name, font sizes
// are the five known ones, and there are never more entries than lines that
// begin with a letter (else the loading bar would run past 100 %).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ResourceList.h"

namespace {

void Require(bool promise) {
    if (!promise) {
        std::abort();
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An independent count of the lines that begin with a letter, as the
// framework's line count sees them: lines split at line feeds only.
int LetterInitialLines(const std::string& bytes) {
    int lines = 0;
    bool atLineStart = true;
    for (char c : bytes) {
        if (atLineStart && IsAsciiLetter(c)) {
            ++lines;
        }
        atLineStart = c == '\n';
    }
    return lines;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckEntry(const ResourceEntry& entry) {
    Require(!entry.path.empty() && IsAsciiLetter(entry.path[0]));
    Require(entry.path.find('\n') == std::string::npos);
    Require(entry.kind >= ResourceKind::UNKNOWN && entry.kind <= ResourceKind::FONT);
    Require(EndsWith(entry.path, entry.extension));
    Require(entry.shortName.find('/') == std::string::npos);
    Require(entry.kind == ResourceList::KindOf(ResourceList::ExtensionOf(entry.path)));
    Require(entry.shortName == ResourceList::ShortNameOf(entry.path));
    if (entry.kind == ResourceKind::UNKNOWN) {
        return;
    }
    // A known entry is [directories/]shortName.extension, with one dot only.
    const std::string fileName = entry.shortName + "." + entry.extension;
    Require(EndsWith(entry.path, fileName));
    Require(entry.path.size() == fileName.size() ||
            entry.path[entry.path.size() - fileName.size() - 1] == '/');
    Require(entry.extension.find('.') == std::string::npos);
    if (entry.kind == ResourceKind::FONT) {
        const int size = entry.fontSize;
        Require(size == 5 || size == 9 || size == 14 || size == 20 || size == 40);
    }
}

void Walk(const std::string& bytes, bool audioOff, int letterLines) {
    std::istringstream in(bytes);
    ResourceList list(in);
    ResourceNames names;
    ResourceEntry entry;
    int entries = 0;
    while (list.Next(&entry)) {
        ++entries;
        Require(entries <= letterLines);
        CheckEntry(entry);
        if (names.Check(entry) != ResourceNames::LOAD) {
            return;
        }
        const bool loadsNull =
            audioOff && (entry.kind == ResourceKind::SOUND || entry.kind == ResourceKind::MUSIC);
        if (!loadsNull) {
            names.Add(entry.shortName);
        }
        Require(names.Check(entry) ==
                (loadsNull ? ResourceNames::LOAD : ResourceNames::DUPLICATE_NAME));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int letterLines = LetterInitialLines(bytes);
    Walk(bytes, false, letterLines);
    Walk(bytes, true, letterLines);
    return 0;
}
