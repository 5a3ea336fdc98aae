#include "ResourceList.h"

namespace {

struct NamedSize {
    const char* word;
    int points;
};

const NamedSize SIZE_WORDS[] = {
    {"Tiny", 5}, {"Small", 9}, {"Medium", 14}, {"Big", 20}, {"Huge", 40},
};

}  // namespace

ResourceList::ResourceList(std::istream& in) : in(in), fontSize(FontSize::FIRST_DEFAULT) {}

bool ResourceList::Next(ResourceEntry* entry) {
    std::string line;
    while (ReadLine(&line)) {
        if (!IsEntryLine(line)) {
            continue;
        }
        entry->path = line;
        entry->extension = ExtensionOf(line);
        entry->kind = KindOf(entry->extension);
        entry->shortName = ShortNameOf(line);
        entry->fontSize = 0;
        if (entry->kind == ResourceKind::FONT) {
            // The size line belongs to the font whatever it looks like; at
            // the end of the file it is empty and the size stays in force.
            std::string sizeLine;
            ReadLine(&sizeLine);
            fontSize = SizeOf(sizeLine, fontSize);
            entry->fontSize = fontSize;
        }
        return true;
    }
    return false;
}

// A line ends at a line feed or at the end of the file; one carriage return
// before that end is not part of it. A line of any length is read whole (the
// 255 characters of the format are the supported case, not a cut-off): it
// is one line, as CountLinesInFile counts it, so the bar's total and the
// entries read agree, and the loader gets the whole path rather than a cut
// one that could name some other file. Embedded NUL bytes stay in the line.
bool ResourceList::ReadLine(std::string* line) {
    line->clear();
    if (!std::getline(in, *line)) {
        return false;
    }
    if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

bool ResourceList::IsEntryLine(const std::string& line) {
    if (line.empty()) {
        return false;
    }
    const char first = line[0];
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

std::string ResourceList::ExtensionOf(const std::string& line) {
    const std::string::size_type dot = line.find('.');
    return dot == std::string::npos ? std::string() : line.substr(dot + 1);
}

int ResourceList::KindOf(const std::string& extension) {
    if (extension == "bmp" || extension == "jpg") {
        return ResourceKind::IMAGE;
    }
    if (extension == "wav") {
        return ResourceKind::SOUND;
    }
    if (extension == "ogg") {
        return ResourceKind::MUSIC;
    }
    if (extension == "ttf") {
        return ResourceKind::FONT;
    }
    return ResourceKind::UNKNOWN;
}

std::string ResourceList::ShortNameOf(const std::string& line) {
    std::string stem = line;
    const std::string::size_type dot = line.rfind('.');
    if (dot != std::string::npos && dot >= 1) {
        stem = line.substr(0, dot);
    }
    const std::string::size_type slash = stem.rfind('/');
    return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

int ResourceList::SizeOf(const std::string& sizeLine, int current) {
    for (const NamedSize& size : SIZE_WORDS) {
        if (sizeLine == size.word) {
            return size.points;
        }
    }
    return current;
}

ResourceNames::Verdict ResourceNames::Check(const ResourceEntry& entry) const {
    if (entry.kind == ResourceKind::UNKNOWN) {
        return UNKNOWN_RESOURCE;
    }
    if (names.count(entry.shortName) != 0) {
        return DUPLICATE_NAME;
    }
    return LOAD;
}

void ResourceNames::Add(const std::string& name) {
    names.insert(name);
}
