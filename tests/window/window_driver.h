// Drives the viewer window from another process, as a person's actions and the URL
// catcher reach it: window messages that the system carries across processes, found
// by the window's exact title and its children's ids.
#pragma once

#include <windows.h>

#include <string>

namespace window_test {

// The directory of this test program, where the build puts vizmora.exe and
// grabwell.dll, with its trailing backslash.
std::string programDirectory();
// An empty directory of this name under the build's scratch folder, with its trailing
// backslash.
std::string scratchDirectory(const std::string& name);

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);

// Every top-level window titled exactly like the viewer's.
int viewerWindowCount();
// A top-level window of that class and title once it is there, or null after `timeoutMs`.
HWND waitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs = 30000);

// vizmora.exe started with a command line of its own; it is closed, and ended if it
// will not close, when this object goes.
class Viewer {
public:
    // `parameters` follow the program's quoted path on its command line as they are.
    explicit Viewer(const std::string& parameters);
    // Takes over a viewer started by someone else, found by its title.
    Viewer();
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // The window was found under its exact title.
    bool ready() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    HWND control(int id) const { return GetDlgItem(window_, id); }

    std::string title() const;
    // The first part of the status bar, read with WM_GETTEXT.
    std::string status() const;
    // Waits until the first part of the status bar holds `text` (or equals it with
    // `whole`); false when time runs out.
    bool waitForStatus(const std::string& text, bool whole = true, DWORD timeoutMs = 60000) const;
    // Items in the tree view (TVM_GETCOUNT).
    long treeCount() const;
    // The text of a child window, read with WM_GETTEXT.
    std::string text(int id) const;
    // The lines of a list box, and one of them (LB_GETCOUNT, LB_GETTEXT).
    int listCount(int id) const;
    std::string listLine(int id, int index) const;
    // Types into an edit box (WM_SETTEXT) and presses a button (BM_CLICK).
    void typeAndPress(int editId, const std::string& text, int buttonId) const;
    // Clicks the byte at `offset` in the hex view, which must show it.
    bool clickByte(uint32_t offset) const;
    // Sends a URL as the catcher does: WM_COPYDATA with the bytes and no NUL. The
    // answer, or 0 when the window did not answer within `timeoutMs`.
    LRESULT sendUrl(const std::string& ansiUrl, DWORD timeoutMs = 5000) const;
    // Writes the window as it is on the screen to a PNG file.
    bool screenshot(const std::string& path) const;

private:
    void findWindow();

    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

} // namespace window_test
