// The modal box that shows a fatal error before the program ends.
//
// Each platform has its own backend: a small X11 dialog on Linux, the system
// message box on Windows, and standard error where no display can be opened.
// Tests install their own presenter so that nothing ever waits on a dialog.
#pragma once

namespace Platform {

// Shows text in a modal box titled title with a warning sign and an OK
// button, and returns once the user has dismissed it.
void ShowErrorBox(const char* title, const char* text);

// The platform backend behind ShowErrorBox (MessageBoxX11.cpp or
// MessageBoxWindows.cpp): shows the box and returns true once it has been
// dismissed, or returns false at once when no box can be shown (no display).
bool ShowNativeErrorBox(const char* title, const char* text);

// Replaces the backend; null restores it.
using ErrorBoxPresenter = void (*)(const char* title, const char* text);
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);

}  // namespace Platform
