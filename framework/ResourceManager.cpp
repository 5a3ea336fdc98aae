#include "ResourceManager.h"

#include <fstream>

#include "Framework.h"
#include "ResourceList.h"

namespace {

const int BAR_HEIGHT = 10;

// The object stored under name, or null for an absent or null entry.
template <typename Object>
Object* Find(const std::map<std::string, Object*>& table, const std::string& name) {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

// Division first, as the bar has always been scaled: 7 entries give steps of
// 14 and more than 100 lines a bar that never grows. A total of 0 (the list
// changed between the count and the read) draws an empty bar instead of
// dividing by zero.
int LoadingPercent(int count, int total) {
    if (total <= 0) {
        return 0;
    }
    return (100 / total) * count;
}

}  // namespace

ResourceManager::ResourceManager(std::string fileName) {
    framework->Output("Initializing resource manager...");
    const int total = framework->CountLinesInFile(fileName, true);
    std::ifstream file(fileName.c_str());
    if (!file.good()) {
        framework->Error("Can't open resource input file: " + fileName + "!");
    }

    ResourceList list(file);
    ResourceNames taken;
    ResourceEntry entry;
    int count = 0;
    while (list.Next(&entry)) {
        ++count;
        switch (taken.Check(entry)) {
            case ResourceNames::UNKNOWN_RESOURCE:
                framework->Output("Extension:" + entry.extension);
                Fail("Unknown resource!");
            case ResourceNames::DUPLICATE_NAME:
                Fail("Two resources with same name: " + entry.shortName + "!");
            case ResourceNames::LOAD:
                break;
        }
        if (Load(entry)) {
            taken.Add(entry.shortName);
        }
        DrawLoadingBar(LoadingPercent(count, total));
    }
    framework->Output("Resource manager initialized!");
}

// Frees everything it loaded: nothing else holds these objects, and a
// program that runs screen after screen would otherwise keep every screen's
// media until it ends. Music first (Mix_FreeMusic halts it if it plays), then
// sounds (Mix_FreeChunk stops the channels playing them).
ResourceManager::~ResourceManager() {
    framework->Output("Shutting down resource manager...");
    FreeAll();
    framework->Output("Resource manager shut down!");
}

void ResourceManager::FreeAll() {
    for (const auto& song : songs) {
        if (song.second != nullptr) {
            Mix_FreeMusic(song.second);
        }
    }
    for (const auto& sound : sounds) {
        if (sound.second != nullptr) {
            Mix_FreeChunk(sound.second);
        }
    }
    for (const auto& font : fonts) {
        framework->FreeFont(font.second);
    }
    for (const auto& image : images) {
        framework->FreeImage(image.second);
    }
    songs.clear();
    sounds.clear();
    fonts.clear();
    images.clear();
}

bool ResourceManager::Load(const ResourceEntry& entry) {
    // A name only ever reaches a table a second time over a null entry, so
    // nothing is overwritten and lost here.
    const std::string& name = entry.shortName;
    switch (entry.kind) {
        case ResourceKind::IMAGE:
            images[name] = framework->LoadImageA(entry.path, true);
            return images[name] != nullptr;
        case ResourceKind::SOUND:
            sounds[name] = framework->LoadSound(entry.path);
            return sounds[name] != nullptr;
        case ResourceKind::MUSIC:
            songs[name] = framework->LoadMusic(entry.path);
            return songs[name] != nullptr;
        case ResourceKind::FONT:
            fonts[name] = framework->LoadFont(entry.path, entry.fontSize);
            return fonts[name] != nullptr;
        default:
            return false;
    }
}

void ResourceManager::Fail(std::string message) {
    FreeAll();
    framework->Error(message);
}

SDL_Surface* ResourceManager::GetImage(std::string name) {
    SDL_Surface* image = Find(images, name);
    if (image == nullptr) {
        framework->Error("Failed to get image: " + name + "!");
    }
    return image;
}

// While audio is off the sound entries hold null, and callers hand what they
// get to the playback calls unchecked, which then do nothing.
Mix_Chunk* ResourceManager::GetSound(std::string name) {
    Mix_Chunk* sound = Find(sounds, name);
    if (sound == nullptr && !framework->GetAudioDisabled()) {
        framework->Error("Failed to get sound: " + name + "!");
    }
    return sound;
}

Mix_Music* ResourceManager::GetMusic(std::string name) {
    Mix_Music* music = Find(songs, name);
    if (music == nullptr && !framework->GetAudioDisabled()) {
        framework->Error("Failed to get song: " + name + "!");
    }
    return music;
}

TTF_Font* ResourceManager::GetFont(std::string name) {
    TTF_Font* font = Find(fonts, name);
    if (font == nullptr) {
        framework->Error("Failed to get font: " + name + "!");
    }
    return font;
}

int ResourceManager::IsResType(std::string line) const {
    const std::string extension = ResourceList::ExtensionOf(line);
    const int kind = ResourceList::KindOf(extension);
    if (kind == ResourceKind::UNKNOWN) {
        framework->Output("Extension:" + extension);
        framework->Error("Unknown resource!");
    }
    return kind;
}

std::string ResourceManager::StripToRawName(std::string line) const {
    return ResourceList::ShortNameOf(line);
}

// The bar scales by whole hundredths of the width, so at 640 pixels a full
// bar is 600 wide. The percentage is held to 0..100: the width field is 16
// bits and a wild value would wrap around to some arbitrary width.
void ResourceManager::DrawLoadingBar(int percent) const {
    if (percent < 0) {
        percent = 0;
    } else if (percent > 100) {
        percent = 100;
    }
    SDL_Rect bar;
    bar.x = 0;
    bar.y = static_cast<Sint16>(framework->GetScreenH() - BAR_HEIGHT);
    bar.w = static_cast<Uint16>((framework->GetScreenW() / 100) * percent);
    bar.h = BAR_HEIGHT;
    framework->FillRect(nullptr, Color::black);
    framework->FillRect(&bar, Color::white);
    framework->Flip();
}
