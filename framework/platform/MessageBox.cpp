// ShowErrorBox on every platform: a test's presenter if one is set, else the
// platform's own box, else standard error.
#include "platform/MessageBox.h"

#include <cstdio>

namespace Platform {

namespace {
ErrorBoxPresenter presenterOverride = nullptr;
}

void SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    presenterOverride = presenter;
}

void ShowErrorBox(const char* title, const char* text, DisplayRelease release) {
    if (presenterOverride != nullptr) {
        if (release != nullptr) {
            release();
        }
        presenterOverride(title, text);
        return;
    }
    if (!ShowNativeErrorBox(title, text, release)) {
        if (release != nullptr) {
            release();
        }
        std::fprintf(stderr, "%s: %s\n", title, text);
        std::fflush(stderr);
    }
}

}  // namespace Platform
