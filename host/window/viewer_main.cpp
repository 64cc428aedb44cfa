// vizmora.exe, the desktop viewer. It takes at most one argument, the movie to show: a
// path, a file:// URL or an http(s):// URL, never an option, since the URL catcher
// passes whatever URL a web page gives it.
#include <windows.h>

#include <string>
#include <vector>

#include "arguments.h"
#include "main_window.h"
#include "platform/platform.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    std::vector<std::string> arguments = platform::utf8Arguments(0, nullptr);
    std::string argument, error;
    if (arguments.size() == 1)
        argument = arguments[0];
    else if (arguments.size() > 1)
        error = "vizmora.exe shows one movie: give it one path or URL (" + std::to_string(arguments.size()) +
                " arguments were given)";
    // The engine makes its plug-in directory the current one: a relative path is made
    // absolute before the first engine exists.
    if (!argument.empty() && vizmora::argumentKind(argument) == vizmora::ArgumentKind::Path)
        argument = platform::absolutePath(argument);
    return vizmora::runViewerWindow(instance, argument, error, showCommand);
}
