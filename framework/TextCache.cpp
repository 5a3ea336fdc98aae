/*
 * Pairs a list of rendered surfaces, ordered by last use, with a map from key to list position.
 * Get either moves a found entry to the front or renders and inserts a new one. Forget, Clear and
 * eviction all remove through Erase, which keeps list and map in step.
 */
#include "TextCache.h"

#include <iterator>
#include <tuple>
#include <utility>

namespace {

// Red 1, green 2, blue 3 packs to 0x010203.
Uint32 PackRgb(SDL_Color color) {
    return (static_cast<Uint32>(color.r) << 16) | (static_cast<Uint32>(color.g) << 8) |
           static_cast<Uint32>(color.b);
}

SDL_Surface* Render(TTF_Font* font, const std::string& text, SDL_Color color, TextKind kind) {
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    return kind == TextKind::BLENDED ? TTF_RenderText_Blended(font, text.c_str(), color)
                                     : TTF_RenderText_Solid(font, text.c_str(), color);
}

}  // namespace

bool TextCache::Key::operator<(const Key& other) const {
    return std::tie(font, color, kind, text) <
           std::tie(other.font, other.color, other.kind, other.text);
}

TextCache::TextCache(std::size_t capacity) : capacity(capacity < 1 ? 1 : capacity) {}

TextCache::~TextCache() {
    Clear();
}

SDL_Surface* TextCache::Get(TTF_Font* font, const std::string& text, SDL_Color color,
                            TextKind kind) {
    Key key{font, text, PackRgb(color), kind};
    const auto found = index.find(key);
    if (found != index.end()) {
        // splice relinks the node without copying it, so the iterator kept in the map stays valid.
        entries.splice(entries.begin(), entries, found->second);
        return found->second->surface;
    }
    SDL_Surface* surface = Render(font, text, color, kind);
    if (surface == nullptr) {
        return nullptr;
    }
    // Room is made only after the render succeeded, so a failed one evicts nothing.
    if (entries.size() >= capacity) {
        Erase(std::prev(entries.end()));
    }
    entries.push_front(Entry{key, surface});
    index.emplace(std::move(key), entries.begin());
    return surface;
}

void TextCache::Forget(TTF_Font* font) {
    for (auto entry = entries.begin(); entry != entries.end();) {
        // Taken first, because Erase invalidates entry.
        const auto next = std::next(entry);
        if (entry->key.font == font) {
            Erase(entry);
        }
        entry = next;
    }
}

void TextCache::Clear() {
    while (!entries.empty()) {
        Erase(entries.begin());
    }
}

std::size_t TextCache::GetSize() const {
    return entries.size();
}

std::size_t TextCache::GetCapacity() const {
    return capacity;
}

void TextCache::Erase(Entries::iterator entry) {
    SDL_FreeSurface(entry->surface);
    // The map goes first: the key it is given lives in the list node destroyed next.
    index.erase(entry->key);
    entries.erase(entry);
}
