/*
 * Gives a test a working folder of its own and fills it with files made on the spot. The scratch
 * root is found or made on first use and then remembered; a ScratchDir makes its folder under it,
 * enters it and later goes back. The writers turn colours, samples or plain bytes into files at
 * the paths they are given, making parent folders first.
 */
#include "MediaFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SystemCalls.h"

namespace test {

const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {

namespace fs = std::filesystem;

// Holds the folder that all scratch folders of one run live in. The process
// that made it passes it on to its death tests' children through the
// environment and removes it when it exits.
const char* const ROOT_VARIABLE = "QUELLOR_TEST_SCRATCH";
std::string ownRoot;

void RemoveOwnRoot() {
    std::error_code ignored;
    fs::remove_all(ownRoot, ignored);
}

// Looks in three places in turn: the path kept from an earlier call, the environment variable, and
// a new temporary folder. A process that takes the path from the environment returns early, so it
// neither sets ownRoot nor registers the removal, and its exit leaves the folder to the process
// that made it.
const std::string& ScratchRoot() {
    static std::string root;
    if (!root.empty()) {
        return root;
    }
    const char* inherited = std::getenv(ROOT_VARIABLE);
    if (inherited != nullptr && *inherited != '\0') {
        root = inherited;
        return root;
    }
    std::error_code failed;
    const fs::path temp = fs::temp_directory_path(failed);
    root = failed ? std::string() : MakeTempDir(temp.string(), "quellor-");
    if (root.empty()) {
        std::abort();
    }
    ownRoot = root;
    SetEnv(ROOT_VARIABLE, root);
    std::atexit(RemoveOwnRoot);
    return root;
}

// The running test's name, which a death test's child shares with its
// parent; a second folder in the same test gets a number.
std::string ScratchName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? std::string("outside-tests")
                                       : std::string(info->test_suite_name()) + "." + info->name();
    // A parameterised test has slashes in its name, such as Prefix/Suite.Case/0, which would
    // otherwise make nested folders.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    static std::string lastName;
    static int sameTest = 0;
    // Counts only names that follow one another: three folders in test A.B are called A.B, A.B-1
    // and A.B-2, and the next test starts again from 0.
    sameTest = name == lastName ? sameTest + 1 : 0;
    lastName = name;
    return sameTest == 0 ? name : name + "-" + std::to_string(sameTest);
}

void MakeParentDirs(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) {
        std::error_code ignored;
        fs::create_directories(parent, ignored);
    }
}

// A 32-bit surface without alpha, which SDL saves as a 24-bit BMP.
SDL_Surface* MakeRgbSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

void FillPixels(SDL_Surface* surface, int x, int w, int h, SDL_Color colour) {
    SDL_Rect area = {static_cast<Sint16>(x), 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
}

// Low byte first on any machine, as WAV files need: 0x1234 becomes 34 12.
void PutLe16(std::string* out, Uint16 value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8));
}

// The low half goes first too: 44100, which is 0xAC44, becomes 44 AC 00 00.
void PutLe32(std::string* out, Uint32 value) {
    PutLe16(out, static_cast<Uint16>(value & 0xFFFF));
    PutLe16(out, static_cast<Uint16>(value >> 16));
}

}  // namespace

ScratchDir::ScratchDir() : path(ScratchRoot() + "/" + ScratchName()) {
    std::error_code failed;
    previous = fs::current_path(failed).string();
    fs::create_directories(path, failed);
    // Emptied rather than made anew: a death test's parent may be working
    // inside this very folder.
    std::vector<fs::path> leftovers;
    // The names are collected before anything is deleted, so that the folder does not change under
    // the iterator.
    for (const fs::directory_entry& entry : fs::directory_iterator(path, failed)) {
        leftovers.push_back(entry.path());
    }
    for (const fs::path& leftover : leftovers) {
        fs::remove_all(leftover, failed);
    }
    fs::current_path(path, failed);
    if (failed) {
        ADD_FAILURE() << "Cannot set up the scratch folder " << path << ": " << failed.message();
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Left before it is removed, since some systems refuse to delete a working directory. With two
    // objects alive, the later one has to go first for previous to lead back correctly.
    fs::current_path(previous, ignored);
    fs::remove_all(path, ignored);
}

std::string ScratchDir::File(const std::string& name) const {
    return path + "/" + name;
}

void WriteFile(const std::string& file, const std::string& bytes) {
    MakeParentDirs(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

// File by file: the C++ library of Windows' compilers fails to copy a
// folder tree into a folder that exists.
bool CopyFolder(const std::string& from, const std::string& to) {
    std::error_code failed;
    fs::create_directories(to, failed);
    fs::recursive_directory_iterator entry(from, failed);
    for (; !failed && entry != fs::recursive_directory_iterator(); entry.increment(failed)) {
        // A file from/a/b.bmp goes to to/a/b.bmp. The iterator gives a folder before its contents,
        // so the target's folder has its turn first.
        const fs::path target = fs::path(to) / entry->path().lexically_relative(from);
        if (entry->is_directory(failed)) {
            fs::create_directories(target, failed);
        } else {
            fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, failed);
        }
    }
    return !failed;
}

bool WriteBmp(const std::string& file, SDL_Surface* surface) {
    MakeParentDirs(file);
    return SDL_SaveBMP(surface, file.c_str()) == 0;
}

void WriteBmp(const std::string& file, int w, int h, SDL_Color colour) {
    SDL_Surface* surface = MakeRgbSurface(w, h);
    FillPixels(surface, 0, w, h, colour);
    WriteBmp(file, surface);
    SDL_FreeSurface(surface);
}

void WriteBmpRow(const std::string& file, const std::vector<SDL_Color>& colours) {
    SDL_Surface* row = MakeRgbSurface(static_cast<int>(colours.size()), 1);
    for (size_t x = 0; x < colours.size(); ++x) {
        FillPixels(row, static_cast<int>(x), 1, 1, colours[x]);
    }
    WriteBmp(file, row);
    SDL_FreeSurface(row);
}

std::string WavBytes(int frames, Sint16 amplitude) {
    const Uint16 channels = 2;
    const Uint16 bytesPerSample = 2;
    const Uint32 rate = 44100;
    const Uint32 dataSize = static_cast<Uint32>(frames) * channels * bytesPerSample;
    std::string wav = "RIFF";
    // The size counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data
    // header, and the samples. With 441 frames dataSize is 441 * 2 * 2 = 1764, the field holds
    // 1800 and the whole file has 1808 bytes.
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
    for (int i = 0; i < frames; ++i) {
        // Frames 0 to 49 carry the amplitude and 50 to 99 its negative, so a wave takes 100
        // frames, or 441 Hz at this rate.
        const Sint16 sample = (i / 50) % 2 == 0 ? amplitude : static_cast<Sint16>(-amplitude);
        PutLe16(&wav, static_cast<Uint16>(sample));
        PutLe16(&wav, static_cast<Uint16>(sample));
    }
    return wav;
}

void WriteWav(const std::string& file, int frames, Sint16 amplitude) {
    WriteFile(file, WavBytes(frames, amplitude));
}

bool WriteFont(const std::string& file) {
    std::error_code failed;
    // A link can be made to a font that is not there, so its presence is checked first.
    if (!fs::exists(FONT_FILE, failed)) {
        return false;
    }
    MakeParentDirs(file);
    fs::create_symlink(FONT_FILE, file, failed);
    if (failed) {
        // A system without symbolic links (Windows) gets a copy.
        failed.clear();
        // Neither the link nor this copy replaces an existing file, so a name already taken gives
        // false.
        fs::copy_file(FONT_FILE, file, failed);
    }
    return !failed;
}

}  // namespace test
