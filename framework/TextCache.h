/// @class TextCache
/// The texts the framework has rendered, kept so that drawing the same text
/// again (a score, a message, every frame) costs a blit instead of a render.
///
/// An entry is keyed by font, text, colour and kind of rendering; the cache
/// holds at most its capacity of entries and drops the least recently used one
/// to make room. It owns the surfaces it hands out: a surface returned by Get
/// stays valid until the next Get, Forget or Clear. Fonts stay the caller's:
/// before a font is closed its entries must be forgotten (Framework::FreeFont
/// does both), or a font opened later at the same address would be served the
/// old font's pictures. For the same reason a font's style, outline or hinting
/// must not change while texts of it are cached.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>

/// How a text is rendered: in one flat colour, or smoothed over what lies below.
enum class TextKind {
    SOLID,   ///< One flat colour (TTF_RenderText_Solid).
    BLENDED  ///< Smoothed edges (TTF_RenderText_Blended).
};

class TextCache {
public:
    /// The framework's bound: texts kept at most.
    static constexpr std::size_t DEFAULT_CAPACITY = 64;

    /// A capacity below 1 is taken as 1: the surface just rendered must fit.
    explicit TextCache(std::size_t capacity = DEFAULT_CAPACITY);
    /// Frees every surface it holds.
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The text rendered in the font, colour and kind, rendered now on a miss.
    /// Null when the font engine gives no surface (an empty text, a null font);
    /// failures are not cached, so the next call tries again.
    SDL_Surface* Get(TTF_Font* font, const std::string& text, SDL_Color color, TextKind kind);
    /// Drops and frees every entry of the font.
    void Forget(TTF_Font* font);
    /// Drops and frees every entry; needed before the font engine or SDL quits.
    void Clear();

    /// The texts held now.
    std::size_t GetSize() const;
    /// The most texts held at once.
    std::size_t GetCapacity() const;

private:
    struct Key {
        TTF_Font* font;
        std::string text;
        Uint32 color;  // r, g and b; SDL_Color's fourth byte is not drawn
        TextKind kind;
        bool operator<(const Key& other) const;
    };
    struct Entry {
        Key key;
        SDL_Surface* surface;
    };
    using Entries = std::list<Entry>;

    void Erase(Entries::iterator entry);

    std::size_t capacity;
    Entries entries;  // most recently used first
    std::map<Key, Entries::iterator> index;
};
