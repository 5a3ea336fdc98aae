// The modal box that shows a fatal error before the program ends.
//
// Each platform has its own backend: a small X11 dialog on Linux, the system
// message box on Windows, and standard error where no display can be opened.
// Tests install their own presenter so that nothing ever waits on a dialog.
#pragma once

namespace Platform {

// Lets go of whatever the program holds on the display (full screen, grabs,
// a hidden pointer), which would keep the box from being dismissed.
using DisplayRelease = void (*)();

// Shows text in a modal box titled title with a warning sign and an OK
// button, and returns once the user has dismissed it or a quit signal has
// arrived (platform/QuitSignal.h). release (may be null) runs exactly once,
// before the box shows or the text goes to standard error.
void ShowErrorBox(const char* title, const char* text, DisplayRelease release);

// The platform backend behind ShowErrorBox (x11/, windows/ or web/): calls
// release once it is sure to show the box, shows it and returns true once it
// has been dismissed; or returns false at once, without calling release, when
// no box can be shown (no display).
// On X11 the box holds its own connection before release lets go of the
// program's, so that a server that resets with its last client stays up.
bool ShowNativeErrorBox(const char* title, const char* text, DisplayRelease release);

// Replaces the backend; null restores it.
using ErrorBoxPresenter = void (*)(const char* title, const char* text);
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);

}  // namespace Platform
