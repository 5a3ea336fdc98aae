#include "MediaFiles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace test {

namespace {

const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The directory of the scratch dir that lives now, for the exit hook: a death
// test's child leaves through exit() and never runs the destructor.
std::string liveScratchDir;
bool exitHookInstalled = false;

void RemoveLiveScratchDir() {
    if (!liveScratchDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(liveScratchDir, ignored);
        liveScratchDir.clear();
    }
}

void MakeParentDirs(const std::string& file) {
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent);
    }
}

void PutLe16(std::string* out, unsigned value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string* out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quellor-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::abort();
    }
    path = pattern;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
    liveScratchDir = path;
    if (!exitHookInstalled) {
        std::atexit(RemoveLiveScratchDir);
        exitHookInstalled = true;
    }
}

ScratchDir::~ScratchDir() {
    std::filesystem::current_path(previous);
    RemoveLiveScratchDir();
}

void WriteFile(const std::string& file, const std::string& bytes) {
    MakeParentDirs(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteBmp(const std::string& file, int w, int h, SDL_Color color) {
    MakeParentDirs(file);
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, color.r, color.g, color.b));
    SDL_SaveBMP(surface, file.c_str());
    SDL_FreeSurface(surface);
}

void WriteWav(const std::string& file, int frames) {
    const unsigned channels = 2;
    const unsigned bytesPerSample = 2;
    const std::uint32_t rate = 44100;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(frames) * channels * bytesPerSample;
    std::string wav = "RIFF";
    PutLe32(&wav, 36 + dataSize);
    wav += "WAVEfmt ";
    PutLe32(&wav, 16);
    PutLe16(&wav, 1);  // PCM
    PutLe16(&wav, channels);
    PutLe32(&wav, rate);
    PutLe32(&wav, rate * channels * bytesPerSample);
    PutLe16(&wav, channels * bytesPerSample);
    PutLe16(&wav, bytesPerSample * 8);
    wav += "data";
    PutLe32(&wav, dataSize);
    wav.append(dataSize, '\0');
    WriteFile(file, wav);
}

bool WriteFont(const std::string& file) {
    if (!std::filesystem::exists(FONT_FILE)) {
        return false;
    }
    MakeParentDirs(file);
    std::error_code failed;
    std::filesystem::create_symlink(FONT_FILE, file, failed);
    return !failed;
}

const char* SystemFontPath() {
    return FONT_FILE;
}

}  // namespace test
