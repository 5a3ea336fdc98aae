// The fatal-error box in a browser: the page's own dialog (its showErrorBox,
// see BackendWeb.cpp), never the browser's alert, which would freeze the page
// and cannot be styled or closed with the game's keys. The program waits,
// suspended, until the player has dismissed it.
#include <emscripten.h>

#include "platform/MessageBox.h"

namespace {

EM_ASYNC_JS(int, ShowPageErrorBox, (const char* title, const char* text), {
    if (!Module['showErrorBox']) {
        return 0;
    }
    await Module['showErrorBox'](UTF8ToString(title), UTF8ToString(text));
    return 1;
});

}  // namespace

namespace Platform {

bool ShowNativeErrorBox(const char* title, const char* text) {
    return ShowPageErrorBox(title, text) != 0;
}

}  // namespace Platform
