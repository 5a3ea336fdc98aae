// Placeholder until the X11 dialog lands: reports that no box was shown.
namespace Platform {
bool ShowNativeErrorBox(const char*, const char*) {
    return false;
}
}  // namespace Platform
