/*
 * Drives the viewer through the messages another process can send it. Viewer windows are found by
 * their exact title, and the search can be limited to one process. Every query goes through a
 * bounded SendMessageTimeout, and text comes back as UTF-16 that is converted to UTF-8. A Viewer
 * either starts vizmora.exe or adopts a running one, waits for its window, and closes it when
 * destroyed. Screenshots copy the window's screen area into a 32-bit bitmap, which zlib then packs
 * into a minimal PNG.
 */
#include "window_driver.h"

#include <commctrl.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "window_protocol.h"

namespace window_test {
namespace {

// Each wait loop adds only this sleep to its count, so time spent inside each check makes the real
// wait longer than the timeout.
const DWORD kPollMs = 50;
// The bound on every ask; a hung or slow window costs at most this long and then reads as 0.
const DWORD kAnswerMs = 10000;

// The EnumWindows state, passed through the callback's LPARAM.
struct TitledWindows {
    DWORD process; // 0: any
    std::vector<HWND> found;
};

// Returns TRUE every time, so the enumeration goes through every top-level window.
BOOL CALLBACK collectTitled(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<TitledWindows*>(context);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A process of 0 accepts any owner.
    if (std::string(title) == vizmora::kViewerTitle && (search->process == 0 || owner == search->process))
        search->found.push_back(window);
    return TRUE;
}

// Windows come back in EnumWindows order, and findWindow takes the first one.
std::vector<HWND> viewerWindows(DWORD process) {
    TitledWindows search{process, {}};
    EnumWindows(collectTitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message whose answer is a number, with a bound on the wait.
LRESULT ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    // A failure and a timeout both give 0, so an answer of 0 cannot be told apart from no answer.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &answer)) return 0;
    return static_cast<LRESULT>(answer);
}

std::string textOf(HWND window) {
    // WM_GETTEXT is carried across processes with its buffer.
    std::wstring text(4096, L'\0');
    // WM_GETTEXT answers with the number of characters copied, not counting the NUL.
    LRESULT length = ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return narrow(text);
}

// Writes the most significant byte first: 300 (0x12C) becomes 00 00 01 2C.
void putBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// A PNG chunk is the data's length, then the type and the data, then a CRC-32 over the type and
// the data only; an empty IEND has length 0 and the CRC of its four letters.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
}

// An 8-bit RGB PNG of top-down BGRA pixels.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra) {
    // Each row is a filter byte of 0 followed by three bytes per pixel, reordered from BGRA to RGB
    // with alpha dropped; a 2×1 image gives 7 bytes.
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            // y is widened before the multiply, so a large capture does not overflow int.
            const uint8_t* pixel = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            rows += static_cast<char>(pixel[2]);
            rows += static_cast<char>(pixel[1]);
            rows += static_cast<char>(pixel[0]);
        }
    }
    // compressBound gives compress2 room for the worst case; compress2 then overwrites packedSize
    // with the real length, which the resize keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // The length is given explicitly because these bytes contain NULs that would end a C string.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The chunks go in the order PNG requires: IHDR, then the data, then IEND.
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", std::string());
    FILE* file = _wfopen(widen(path).c_str(), L"wb");
    if (!file) return false;
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose is checked as well, since buffered bytes can still fail to reach the file when it
    // closes.
    return std::fclose(file) == 0 && written;
}

} // namespace

// A null module gives this executable's path; the result keeps everything up to and including the
// last backslash.
std::string programDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string directory = narrow(path);
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

// Both directories are created if missing (an existing one is left as it is), then the plain files
// in the named one are deleted and subdirectories are kept. For example, "open" gives the program
// directory plus "window-scratch\open\".
std::string scratchDirectory(const std::string& name) {
    std::string parent = programDirectory() + "window-scratch\\";
    CreateDirectoryW(widen(parent).c_str(), nullptr);
    std::string directory = parent + name + "\\";
    CreateDirectoryW(widen(directory).c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widen(directory + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Directory entries, including "." and "..", are skipped.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((widen(directory) + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return directory;
}

// The first call measures and the second converts; the explicit length means no NUL is counted,
// and an empty input gives an empty result.
std::wstring widen(const std::string& utf8) {
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return wide;
}

std::string narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

// Counts viewer windows of any process.
int viewerWindowCount() { return static_cast<int>(viewerWindows(0).size()); }

// Polls FindWindowW, which matches only top-level windows.
HWND waitForWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += kPollMs) {
        if (HWND window = FindWindowW(className, title)) return window;
        Sleep(kPollMs);
    }
    return nullptr;
}

// CreateProcessW may write into the command line, hence the mutable buffer. If the start fails,
// process_ stays zeroed and no window is sought, so ready() is false.
Viewer::Viewer(const std::string& parameters) {
    std::wstring commandLine = L"\"" + widen(programDirectory() + "vizmora.exe") + L"\" " + widen(parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
        return;
    // The search is limited to the new process's id.
    findWindow();
}

// process_ is still zeroed here, so any viewer's window is accepted and the search can run its
// full minute. The owner is then opened with just enough rights to wait on it and end it; hThread
// stays null.
Viewer::Viewer() {
    findWindow();
    DWORD owner = 0;
    if (window_) GetWindowThreadProcessId(window_, &owner);
    process_.hProcess = owner ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, owner) : nullptr;
    process_.dwProcessId = owner;
}

Viewer::~Viewer() {
    // Posted rather than sent, so a hung viewer cannot block the destructor.
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (process_.hProcess) {
        // Gives the viewer 30 seconds to close before ending it with exit code 1.
        if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hProcess);
    }
    if (process_.hThread) CloseHandle(process_.hThread);
}

void Viewer::findWindow() {
    // Polls for up to a minute, stopping early only once a process it holds has exited.
    for (DWORD waited = 0; waited < 60000; waited += kPollMs) {
        std::vector<HWND> found = viewerWindows(process_.dwProcessId);
        if (!found.empty()) {
            window_ = found[0];
            return;
        }
        if (process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return;
        Sleep(kPollMs);
    }
}

std::string Viewer::title() const { return textOf(window_); }

std::string Viewer::status() const { return textOf(control(vizmora::kStatusBarId)); }

// With whole false, "Ready" matches a status of "Ready - 3 items".
bool Viewer::waitForStatus(const std::string& text, bool whole, DWORD timeoutMs) const {
    for (DWORD waited = 0; waited < timeoutMs; waited += kPollMs) {
        std::string shown = status();
        if (whole ? shown == text : shown.find(text) != std::string::npos) return true;
        Sleep(kPollMs);
    }
    return false;
}

long Viewer::treeCount() const { return static_cast<long>(ask(control(vizmora::kTreeViewId), TVM_GETCOUNT)); }

std::string Viewer::text(int id) const { return textOf(control(id)); }

int Viewer::listCount(int id) const { return static_cast<int>(ask(control(id), LB_GETCOUNT)); }

std::string Viewer::listLine(int id, int index) const {
    // The length comes first so the buffer can hold the line plus its NUL; LB_ERR or a failed send
    // gives an empty string.
    LRESULT length = ask(control(id), LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length <= 0) return std::string();
    std::wstring line(static_cast<size_t>(length) + 1, L'\0');
    length = ask(control(id), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&line[0]));
    line.resize(static_cast<size_t>(length > 0 ? length : 0));
    return narrow(line);
}

// Both messages are sent and wait for their answers, so the text is in place before the click.
void Viewer::typeAndPress(int editId, const std::string& text, int buttonId) const {
    std::wstring wide = widen(text);
    ask(control(editId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    ask(control(buttonId), BM_CLICK);
}

bool Viewer::clickByte(uint32_t offset) const {
    HWND hex = control(vizmora::kHexViewId);
    // The cell's width is in the low word and its height in the high word.
    LRESULT cell = ask(hex, vizmora::kHexViewGetCellSize);
    auto first = static_cast<uint32_t>(ask(hex, vizmora::kHexViewGetFirstOffset));
    int margin = static_cast<int>(ask(hex, vizmora::kHexViewGetMargin));
    int width = LOWORD(cell), height = HIWORD(cell);
    // A zero size means the hex view did not answer.
    if (width == 0 || height == 0 || offset < first) return false;
    // The point is the middle of the byte's two hex digits, at three character columns per byte.
    // With a cell 8 wide and 16 high, a first offset of 0x100 and an offset of 0x123, the byte's
    // column is 3 and y = 2 × 16 + 8 = 40.
    int x = margin + (vizmora::kHexColumn + 3 * static_cast<int>(offset % 16)) * width + width / 2;
    int y = static_cast<int>((offset - first) / 16) * height + height / 2;
    // Sent straight to the hex view, so the real mouse never moves.
    ask(hex, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ask(hex, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return true;
}

LRESULT Viewer::sendUrl(const std::string& ansiUrl, DWORD timeoutMs) const {
    COPYDATASTRUCT data{};
    // The length covers exactly the URL's bytes, with no NUL.
    data.cbData = static_cast<DWORD>(ansiUrl.size());
    data.lpData = const_cast<char*>(ansiUrl.data());
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, timeoutMs,
                             &answer))
        answer = 0;
    return static_cast<LRESULT>(answer);
}

bool Viewer::screenshot(const std::string& path) const {
    // The window is brought to the front and fully repainted so the copied screen area shows it;
    // the half-second sleep gives the repaint time to land.
    SetForegroundWindow(window_);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    RECT bounds;
    if (!GetWindowRect(window_, &bounds)) return false;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from the screen, so anything lying over the window is captured too.
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    // GetDIBits needs the bitmap out of any device context, so the old object is put back first.
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height gives top-down rows, the order writePng reads.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // GetDIBits returns the number of rows it copied, so every row must have been read.
    bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return read && writePng(path, width, height, pixels);
}

} // namespace window_test
