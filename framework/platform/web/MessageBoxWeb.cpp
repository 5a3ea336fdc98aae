// The fatal-error box in a browser: the page's own dialog (its showErrorBox,
// see web/BackendWeb.cpp), never the browser's alert, which would freeze the page
// and cannot be styled or closed with the game's keys. The program waits,
// suspended, until the player has dismissed it.
#include <emscripten.h>

#include "platform/MessageBox.h"

namespace {

EM_JS(int, PageHasErrorBox, (), { return Module['showErrorBox'] ? 1 : 0; });

EM_ASYNC_JS(void, ShowPageErrorBox, (const char* title, const char* text),
            { await Module['showErrorBox'](UTF8ToString(title), UTF8ToString(text)); });

}  // namespace

namespace Platform {

bool ShowNativeErrorBox(const char* title, const char* text, DisplayRelease release) {
    if (!PageHasErrorBox()) {
        return false;
    }
    if (release != nullptr) {
        release();
    }
    ShowPageErrorBox(title, text);
    return true;
}

}  // namespace Platform
