// PLACEHOLDER: resource manager, to be replaced by the real implementation.
#include "ResourceManager.h"

ResourceManager::ResourceManager(std::string) {}
ResourceManager::~ResourceManager() {}
SDL_Surface* ResourceManager::GetImage(std::string) {
    return nullptr;
}
Mix_Chunk* ResourceManager::GetSound(std::string) {
    return nullptr;
}
Mix_Music* ResourceManager::GetMusic(std::string) {
    return nullptr;
}
TTF_Font* ResourceManager::GetFont(std::string) {
    return nullptr;
}
int ResourceManager::IsResType(std::string) const {
    return 0;
}
std::string ResourceManager::StripToRawName(std::string line) const {
    return line;
}
void ResourceManager::DrawLoadingBar(int) const {}
