// The desktop viewer's main window, titled exactly "Quillon SWF Decoder": the tree of
// the opened movie beside its bytes, the selected field's bytes and value, the host's
// warnings, and a status bar that names the file shown or says what went wrong. It
// takes movies from its command line, File > Open, dropped files, and URLs that the
// catcher sends with WM_COPYDATA.
#pragma once

#include <windows.h>

#include <string>

namespace vizmora {

// Creates the window, shows `argument` (a path, a file:// or http(s):// URL, UTF-8)
// unless it is empty, or `startError` in the status bar unless that is empty, and
// runs the message loop until the window is closed. Answers the exit code.
int runViewerWindow(HINSTANCE instance, const std::string& argument, const std::string& startError,
                    int showCommand);

} // namespace vizmora
