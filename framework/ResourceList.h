// Reads a resource list file: one media path per line, each entry yielded
// with its kind, extension, short name and (for fonts) point size.
//
// The reader only classifies; it loads nothing and never ends the program.
// What to do with an unknown extension or a repeated short name is decided
// by its user (the ResourceManager) through ResourceNames::Check. The stream
// is borrowed and must outlive the reader.
#pragma once

#include <istream>
#include <set>
#include <string>

namespace ResourceKind {
const int UNKNOWN = -1;
const int IMAGE = 0;
const int SOUND = 1;
const int MUSIC = 2;
const int FONT = 3;
}  // namespace ResourceKind

namespace FontSize {
// In force until a font entry's size line names one of the five sizes
// ("Tiny" 5, "Small" 9, "Medium" 14, "Big" 20, "Huge" 40): Medium.
const int FIRST_DEFAULT = 14;
}  // namespace FontSize

struct ResourceEntry {
    std::string path;       // the whole entry line, handed to the loader unchanged
    int kind;               // a ResourceKind value, UNKNOWN for any other extension
    std::string extension;  // everything after the first dot
    std::string shortName;  // the key the manager stores the object under
    int fontSize;           // point size; meaningful for fonts only
};

class ResourceList {
public:
    explicit ResourceList(std::istream& in);
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;

    // Skips to the next entry line and fills entry; a font entry also
    // consumes its size line. False once the stream is exhausted.
    bool Next(ResourceEntry* entry);

    // An entry line begins with an ASCII letter, whatever the locale says.
    static bool IsEntryLine(const std::string& line);
    static std::string ExtensionOf(const std::string& line);
    static int KindOf(const std::string& extension);
    // Cut at the last dot at index 1 or later, then after the last '/'.
    static std::string ShortNameOf(const std::string& line);
    // The point size a size line selects, or current if it names none.
    static int SizeOf(const std::string& sizeLine, int current);

private:
    bool ReadLine(std::string* line);

    std::istream& in;
    int fontSize;
};

// The short names that already hold a loaded object, across all four kinds,
// and the test every entry passes before it is loaded.
class ResourceNames {
public:
    enum Verdict { LOAD, UNKNOWN_RESOURCE, DUPLICATE_NAME };

    Verdict Check(const ResourceEntry& entry) const;
    // Call only for a loaded object: a null one (audio off) claims no name.
    void Add(const std::string& name);

private:
    std::set<std::string> names;
};
