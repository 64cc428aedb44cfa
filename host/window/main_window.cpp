/*
 * Implements the viewer's top-level window. ViewerWindow owns the engine library and engine, an
 * OpenedMovie, and an ItemTree built on it, and it creates the controls listed in kChildren plus
 * the hex view. A movie arrives through the command line, the Open dialog, a dropped file or
 * WM_COPYDATA, and each path ends in show. show clears the views, resolves the argument to a local
 * path, opens it and refills the views. A tree selection, a hex click, the offset box, find and
 * the warning list each lead to select or selected, which mark the bytes and write the details
 * box. The message loop gives Enter in the two edit boxes, and then the accelerators, the first
 * chance at each message.
 */
#include "main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "arguments.h"
#include "download.h"
#include "engine_loader.h"
#include "engine_tree.h"
#include "hex_view.h"
#include "item_tree.h"
#include "item_lines.h"
#include "opened_movie.h"
#include "options.h"
#include "platform/platform.h"
#include "window_protocol.h"

namespace vizmora {
namespace {

const wchar_t kClassName[] = L"QuillonViewerWindow";
// Posted to itself once a URL has come by WM_COPYDATA, so that the sender does not
// wait for the movie to be read or downloaded.
const UINT kOpenPending = WM_APP + 2;

// Longer messages are no URL; the catcher sends a few hundred bytes.
const DWORD kLargestCopiedUrl = 64 * 1024;
// Parent links come from the engine; a chain longer than this is no tree.
const size_t kLongestChain = 1 << 16;

// The controls in the top row are kToolbarHeight minus two gaps high, that is 22 pixels.
const int kToolbarHeight = 30;
const int kBottomHeight = 120;
const int kGap = 4;

struct ChildWindow {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    DWORD extendedStyle;
};

// Every control is created at zero size. layout gives the real positions on WM_SIZE, and the
// status bar places itself.
const ChildWindow kChildren[] = {
    {kTreeViewId, WC_TREEVIEWW, L"",
     WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE},
    {kOffsetEditId, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {kGoButtonId, L"BUTTON", L"Go to offset", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {kFindEditId, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {kFindButtonId, L"BUTTON", L"Find label", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {kDetailsId, L"EDIT", L"", WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL,
     WS_EX_CLIENTEDGE},
    {kWarningsId, L"LISTBOX", L"", WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL,
     WS_EX_CLIENTEDGE},
    {kStatusBarId, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0},
};

struct Accelerator {
    BYTE flags;
    WORD key;
    int command;
};

// TranslateAcceleratorW turns these keys into WM_COMMAND messages with the listed command ids.
const Accelerator kAccelerators[] = {
    {FCONTROL | FVIRTKEY, 'O', kOpenCommand},
    {FCONTROL | FVIRTKEY, 'G', kGoToCommand},
    {FCONTROL | FVIRTKEY, 'F', kFindCommand},
    {FVIRTKEY, VK_F3, kFindNextCommand},
};

struct MenuItem {
    int command; // 0: a separator
    const wchar_t* text;
};

const MenuItem kFileMenu[] = {{kOpenCommand, L"&Open...\tCtrl+O"}, {0, nullptr}, {kExitCommand, L"E&xit"}};
const MenuItem kGoMenu[] = {
    {kGoToCommand, L"&Go to offset...\tCtrl+G"},
    {kFindCommand, L"&Find label...\tCtrl+F"},
    {kFindNextCommand, L"Find &next\tF3"},
};

template <size_t Count>
HMENU popupMenu(const MenuItem (&items)[Count]) {
    HMENU menu = CreatePopupMenu();
    for (const MenuItem& item : items)
        AppendMenuW(menu, item.command ? MF_STRING : MF_SEPARATOR, static_cast<UINT_PTR>(item.command), item.text);
    return menu;
}

HMENU menuBar() {
    HMENU bar = CreateMenu();
    // The bar goes to CreateWindowExW, and its popups belong to it once appended.
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu(kFileMenu)), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu(kGoMenu)), L"&Go");
    return bar;
}

HACCEL acceleratorTable() {
    std::vector<ACCEL> table;
    for (const Accelerator& row : kAccelerators) table.push_back({row.flags, row.key, static_cast<WORD>(row.command)});
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

std::wstring wide(const std::string& utf8) { return platform::utf16FromUtf8(utf8); }

// Labels and the host's lines are ASCII; a stray byte shows as the Latin-1 character.
std::wstring wideBytes(const std::string& text) {
    std::wstring result;
    for (char c : text) {
        if (c == '\n') result += L'\r';
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return result;
}

std::string windowText(HWND window) {
    // Makes room for the NUL, then trims the string to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return platform::utf8FromUtf16(text);
}

// The URL of a WM_COPYDATA message: its bytes in the ANSI code page, up to a NUL if
// there is one.
std::string copiedUrl(const COPYDATASTRUCT& data) {
    const char* bytes = static_cast<const char*>(data.lpData);
    size_t length = bytes ? std::find(bytes, bytes + data.cbData, '\0') - bytes : 0;
    if (length == 0) return std::string();
    // The first call measures the wide length, and the second converts into a buffer of that size.
    int size = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), nullptr, 0);
    std::wstring url(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), &url[0], size);
    return platform::utf8FromUtf16(url);
}

std::string offsetText(uint32_t offset) {
    char text[40];
    // For example, 4096 reads "00001000h (4096)".
    std::snprintf(text, sizeof text, "%08Xh (%u)", static_cast<unsigned>(offset), static_cast<unsigned>(offset));
    return text;
}

// A list box scrolls sideways only as far as it is told.
void scrollableToWidestLine(HWND list) {
    HDC dc = GetDC(list);
    // Measures with the list's own font so that the extents match what is drawn. Eight pixels are
    // added as a margin.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        int length = static_cast<int>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&line[0])));
        SIZE size{};
        if (length > 0 && GetTextExtentPoint32W(dc, line.c_str(), length, &size)) widest = std::max(widest, size.cx);
    }
    SelectObject(dc, previous);
    ReleaseDC(list, dc);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
}

class ViewerWindow {
public:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle() const { return window_; }
    void show(const std::string& argument);
    void reportStartError(const std::string& error) { setStatus(0, error); }
    // Enter in the offset or find box acts as its button does.
    bool handleEnter(const MSG& message);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    void destroy();
    void layout(int width, int height);
    HWND child(int id) const { return GetDlgItem(window_, id); }
    void setStatus(int part, const std::string& text);

    void command(int id);
    LRESULT notify(const NMHDR& header, LPARAM lParam);
    void receive(const COPYDATASTRUCT& data);
    void openPending();
    void dropped(HDROP drop);
    void chooseFile();

    bool resolve(const std::string& argument, std::string* path, std::string* name, std::string* error);
    void clearView();
    void fillView();
    void fillWarnings();
    void select(ItemHandle item);
    void selected(ItemHandle item);
    void goToOffset(uint32_t offset);
    void goToTypedOffset();
    void findNext();

    HWND window_ = nullptr;
    EngineLibrary library_;
    IParseEngine* engine_ = nullptr;
    std::string engineError_;
    std::unique_ptr<OpenedMovie> opened_;
    std::unique_ptr<ItemTree> tree_;
    std::vector<long long> warningOffsets_;
    std::deque<std::string> pending_;
    ItemHandle selected_ = nullptr;
};

LRESULT CALLBACK ViewerWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE find no instance and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        // The instance comes from the last argument of CreateWindowExW in runViewerWindow.
        self = static_cast<ViewerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    return self ? self->handleMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ViewerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        create();
        return 0;
    case WM_SIZE:
        layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        // Of the list's notifications, only a new selection is a command.
        if (LOWORD(wParam) != kWarningsId || HIWORD(wParam) == LBN_SELCHANGE) command(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return notify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
    case WM_COPYDATA:
        receive(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        // TRUE tells the sender that the data was taken.
        return TRUE;
    case kOpenPending:
        openPending();
        return 0;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case kHexViewByteClicked:
        goToOffset(static_cast<uint32_t>(wParam));
        return 0;
    case WM_DESTROY:
        destroy();
        // The quit message ends the loop in runViewerWindow.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void ViewerWindow::create() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const ChildWindow& row : kChildren) {
        HWND control = CreateWindowExW(row.extendedStyle, row.className, row.text, WS_CHILD | WS_VISIBLE | row.style,
                                       0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                       instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    createHexView(window_, kHexViewId, instance);
    // Part 0, 360 pixels wide, carries the open and engine messages. Part 1 runs to the right edge
    // and carries messages about the selection and offsets.
    int parts[] = {360, -1};
    SendMessageW(child(kStatusBarId), SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageW(child(kOffsetEditId), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"offset (Ctrl+G)"));
    SendMessageW(child(kFindEditId), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"label (Ctrl+F)"));
    DragAcceptFiles(window_, TRUE);

    // Each step runs only when the one before succeeded. On failure opened_ and tree_ stay null,
    // and engineError_ is shown both here and by show.
    if (library_.load(&engineError_)) engine_ = library_.createEngine(&engineError_);
    if (engine_) opened_.reset(new OpenedMovie(engine_));
    if (opened_) tree_.reset(new ItemTree(child(kTreeViewId), *opened_));
    setStatus(0, engine_ ? std::string() : engineError_);
}

void ViewerWindow::destroy() {
    // Released in reverse order of building: the tree refers to the movie, and the movie to the
    // engine.
    tree_.reset();
    opened_.reset();
    if (engine_) engine_->Release();
    engine_ = nullptr;
}

// The boxes and buttons along the top, the tree and the bytes side by side, the
// field's details and the warnings below them, the status bar at the bottom.
void ViewerWindow::layout(int width, int height) {
    HWND status = child(kStatusBarId);
    // The status bar sizes itself on WM_SIZE, and its height is then taken off the bottom.
    SendMessageW(status, WM_SIZE, 0, 0);
    RECT statusRect;
    GetWindowRect(status, &statusRect);
    int bottom = height - (statusRect.bottom - statusRect.top);
    int buttonWidth = 100, editWidth = 160, y = kGap, rowHeight = kToolbarHeight - 2 * kGap;
    struct Placement {
        int id, x, y, width, height;
    };
    // The bytes get the width of a whole row; the tree gets the rest.
    int treeWidth = std::max(200, width - hexViewWidth(child(kHexViewId))), middle = bottom - kBottomHeight;
    const Placement placements[] = {
        {kOffsetEditId, kGap, y, editWidth, rowHeight},
        {kGoButtonId, 2 * kGap + editWidth, y, buttonWidth, rowHeight},
        {kFindEditId, 4 * kGap + editWidth + buttonWidth, y, editWidth, rowHeight},
        {kFindButtonId, 5 * kGap + 2 * editWidth + buttonWidth, y, buttonWidth, rowHeight},
        {kTreeViewId, 0, kToolbarHeight, treeWidth, middle - kToolbarHeight},
        {kHexViewId, treeWidth, kToolbarHeight, width - treeWidth, middle - kToolbarHeight},
        {kDetailsId, 0, middle, width / 2, kBottomHeight},
        {kWarningsId, width / 2, middle, width - width / 2, kBottomHeight},
    };
    for (const Placement& place : placements)
        MoveWindow(child(place.id), place.x, place.y, std::max(0, place.width), std::max(0, place.height), TRUE);
}

void ViewerWindow::setStatus(int part, const std::string& text) {
    SendMessageW(child(kStatusBarId), SB_SETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(wide(text).c_str()));
}

void ViewerWindow::command(int id) {
    switch (id) {
    case kOpenCommand: chooseFile(); break;
    case kExitCommand: DestroyWindow(window_); break;
    case kGoToCommand:
        SetFocus(child(kOffsetEditId));
        SendMessageW(child(kOffsetEditId), EM_SETSEL, 0, -1);
        break;
    case kFindCommand:
        SetFocus(child(kFindEditId));
        SendMessageW(child(kFindEditId), EM_SETSEL, 0, -1);
        break;
    case kGoButtonId: goToTypedOffset(); break;
    case kFindButtonId:
    case kFindNextCommand: findNext(); break;
    case kWarningsId: {
        LRESULT index = SendMessageW(child(kWarningsId), LB_GETCURSEL, 0, 0);
        // Notes and in-file warnings have the offset -1. Selecting them changes nothing.
        if (index >= 0 && static_cast<size_t>(index) < warningOffsets_.size() && warningOffsets_[index] >= 0)
            goToOffset(static_cast<uint32_t>(warningOffsets_[index]));
        break;
    }
    }
}

LRESULT ViewerWindow::notify(const NMHDR& header, LPARAM lParam) {
    // Only the tree view's notifications are handled, and only once a tree exists.
    if (header.idFrom != kTreeViewId || !tree_) return 0;
    if (header.code == TVN_SELCHANGEDW || header.code == TVN_SELCHANGEDA) {
        selected(tree_->itemOf(*reinterpret_cast<const NMTREEVIEWW*>(lParam)));
        return 0;
    }
    LRESULT answer = tree_->notify(header, lParam);
    // Opening a tag may have added warnings about it.
    if (header.code == TVN_ITEMEXPANDINGW || header.code == TVN_ITEMEXPANDINGA) fillWarnings();
    return answer;
}

// The handler only copies the URL: the sender's SendMessage returns at once, and the
// movie is read, or downloaded, when the posted message comes round.
void ViewerWindow::receive(const COPYDATASTRUCT& data) {
    // The size is checked before anything is copied from the message.
    if (data.cbData > kLargestCopiedUrl) {
        setStatus(0, "a URL of " + std::to_string(data.cbData) + " bytes was not taken");
        return;
    }
    // A queue keeps several URLs that arrive quickly in order. Each posted message opens one of
    // them.
    pending_.push_back(copiedUrl(data));
    PostMessageW(window_, kOpenPending, 0, 0);
}

void ViewerWindow::openPending() {
    if (pending_.empty()) return;
    std::string url = pending_.front();
    pending_.pop_front();
    show(url);
}

void ViewerWindow::dropped(HDROP drop) {
    // Only the first dropped file is opened.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, &path[0], length + 1));
    DragFinish(drop);
    if (!path.empty()) show(platform::utf8FromUtf16(path));
}

void ViewerWindow::chooseFile() {
    // 32768 characters allows for long paths.
    wchar_t path[32768] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = L"SWF movies (*.swf)\0*.swf\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(sizeof path / sizeof path[0]);
    // The engine keeps its plug-in directory as the current one.
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (GetOpenFileNameW(&dialog)) show(platform::utf8FromUtf16(path));
}

// A path, a file:// URL, or an http(s):// URL, which is downloaded first.
bool ViewerWindow::resolve(const std::string& argument, std::string* path, std::string* name, std::string* error) {
    switch (argumentKind(argument)) {
    case ArgumentKind::RemoteUrl:
        *name = lastComponent(argument);
        // The name shown is the URL's last component. The path is that of the cached copy.
        return downloadToCache(argument, kDefaultMaxSize, path, error);
    case ArgumentKind::FileUrl:
        if (!fileUrlPath(argument, true, path)) {
            *error = "not a well-formed file:// URL: " + argument;
            return false;
        }
        *name = lastComponent(*path);
        return true;
    case ArgumentKind::Path:
        *path = platform::absolutePath(argument);
        *name = lastComponent(argument);
        return true;
    }
    // An unknown kind fails and leaves *error as the caller set it.
    return false;
}

void ViewerWindow::show(const std::string& argument) {
    // Without an engine no movie can be opened, so the engine's error is shown.
    if (!opened_) {
        setStatus(0, engineError_);
        return;
    }
    setStatus(0, "opening " + lastComponent(argument) + "...");
    // Paints the status now, before the possibly slow download and parse.
    UpdateWindow(child(kStatusBarId));
    // The views let go of the items and bytes of the movie shown before they are freed.
    clearView();
    std::string path, name, error = "no file or URL was given";
    // An empty argument skips resolve and keeps the default error. On any failure the movie is
    // closed, and fillView then returns at once because there is no root.
    bool shown = !argument.empty() && resolve(argument, &path, &name, &error) &&
                 opened_->open(path, name, kDefaultMaxSize, &error);
    if (!shown) opened_->close();
    fillView();
    setStatus(0, shown ? name : error);
}

void ViewerWindow::clearView() {
    // Cleared before as well as after, so that a selection change raised while the tree is deleted
    // finds no old item to compare with.
    selected_ = nullptr;
    tree_->clear();
    // Deleting the tree may have changed the selection through items now gone.
    selected_ = nullptr;
    setHexBytes(child(kHexViewId), nullptr, 0);
    SetWindowTextW(child(kDetailsId), L"");
    SendMessageW(child(kWarningsId), LB_RESETCONTENT, 0, 0);
    warningOffsets_.clear();
    setStatus(1, std::string());
}

// The root and the top-level tags, the root selected.
void ViewerWindow::fillView() {
    ItemHandle root = opened_->root();
    if (!root) return;
    // The hex view borrows these bytes. clearView takes them back before the next open.
    const std::vector<uint8_t>& bytes = opened_->movie().parsed();
    setHexBytes(child(kHexViewId), bytes.data(), bytes.size());
    tree_->fill();
    select(root);
}

// Opening tags adds warnings; the list is filled again only when there are more.
void ViewerWindow::fillWarnings() {
    if (!opened_->isOpen()) return;
    const Movie& movie = opened_->movie();
    // When the counts match, the list already shows everything. With 2 notes and 3 warnings, for
    // example, nothing is redone until a sixth line appears.
    if (warningOffsets_.size() == movie.notes.size() + movie.warnings.size()) return;
    HWND list = child(kWarningsId);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    warningOffsets_.clear();
    auto add = [&](const std::string& line, long long offset) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(line).c_str()));
        warningOffsets_.push_back(offset);
    };
    for (const std::string& note : movie.notes) add("note: " + note, -1);
    for (const Warning& warning : movie.warnings)
        add("warning: " + describe(warning), warning.inFile ? -1 : static_cast<long long>(warning.offset));
    scrollableToWidestLine(list);
}

// The item and its ancestors, the root last.
std::vector<ItemHandle> chainOf(ItemHandle item) {
    std::vector<ItemHandle> chain;
    // The cap stops a cycle in the parent links from looping forever.
    for (ItemHandle step = item; step && chain.size() < kLongestChain; step = step->parent) chain.push_back(step);
    return chain;
}

// Shows the item in the tree, opening what leads to it, and selects it.
void ViewerWindow::select(ItemHandle item) {
    // reveal's TVM_SELECTITEM may already call selected through TVN_SELCHANGED. The item ==
    // selected_ test then makes the second call do nothing.
    tree_->reveal(item);
    selected(item);
    fillWarnings();
}

// The item's range marked in the bytes, and its chain of items with the leaf's bytes
// and value, as `vizmora --at OFFSET --bytes` prints them.
void ViewerWindow::selected(ItemHandle item) {
    if (!item || item == selected_) return;
    selected_ = item;
    // An end before the start means no bytes, so any mark is cleared.
    if (item->end >= item->start)
        setHexSelection(child(kHexViewId), item->start, item->end);
    else
        clearHexSelection(child(kHexViewId));
    std::vector<ItemHandle> chain = chainOf(item);
    const std::vector<uint8_t>& bytes = opened_->movie().parsed();
    std::string text;
    {
        LineWriter out(&text);
        int depth = 0;
        // Walks from the root, which is last in the chain, down to the item, with depth growing.
        // Only the item itself, when it has no children, gets its bytes written.
        for (size_t i = chain.size(); i-- > 0; ++depth) {
            bool leaf = i == 0 && childCount(engine_, chain[i]) == 0;
            LeafBytes shown = leafBytes(*chain[i], bytes.data(), bytes.size());
            writeTextLine(out, *chain[i], depth, TextStyle{}, leaf ? &shown : nullptr,
                          ByteView{bytes.data(), bytes.size()});
        }
    }
    SetWindowTextW(child(kDetailsId), wideBytes(text).c_str());
    setStatus(1, "selected " + offsetText(item->start) + " to " + offsetText(item->end));
}

void ViewerWindow::goToOffset(uint32_t offset) {
    // Hex clicks and typed offsets both land here, whether or not a movie is open.
    ItemHandle item = opened_ ? opened_->itemAt(offset) : nullptr;
    if (!item) {
        setStatus(1, "offset " + offsetText(offset) + " is outside the movie");
        return;
    }
    select(item);
}

void ViewerWindow::goToTypedOffset() {
    std::string text = windowText(child(kOffsetEditId));
    uint32_t offset = 0;
    if (!parseOffset(text, &offset)) {
        setStatus(1, "not an offset: " + text + " (decimal, 0x hex, or 8 hex digits and h)");
        return;
    }
    goToOffset(offset);
    // As a go-to dialog closes: the tree takes the keys again, its selection marked.
    SetFocus(child(kTreeViewId));
}

void ViewerWindow::findNext() {
    std::string text = windowText(child(kFindEditId));
    if (text.empty()) {
        // An empty box acts as Ctrl+F and puts the focus there.
        command(kFindCommand);
        return;
    }
    // The search starts from the current selection, so F3 moves on to the next match.
    ItemHandle found = opened_ ? opened_->findLabel(text, selected_) : nullptr;
    if (!found) {
        setStatus(1, "no label holds \"" + text + "\"");
        return;
    }
    select(found);
}

bool ViewerWindow::handleEnter(const MSG& message) {
    // Returning true makes the message loop skip translating and dispatching this key.
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
    if (message.hwnd == child(kOffsetEditId)) {
        goToTypedOffset();
        return true;
    }
    if (message.hwnd == child(kFindEditId)) {
        findNext();
        return true;
    }
    return false;
}

bool registerViewerWindow(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ViewerWindow::procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
}

} // namespace

int runViewerWindow(HINSTANCE instance, const std::string& argument, const std::string& startError,
                    int showCommand) {
    // These load the tree view and the status bar classes.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // Both classes must exist before the window, because WM_CREATE creates the hex view.
    if (!registerViewerWindow(instance) || !registerHexView(instance)) return 1;
    // The viewer outlives its window, because the loop below runs until WM_DESTROY posts the quit
    // message.
    ViewerWindow viewer;
    HWND window = CreateWindowExW(0, kClassName, wide(kViewerTitle).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 1000, 680, nullptr, menuBar(), instance, &viewer);
    if (!window) return 1;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // A start error is shown instead of opening the argument.
    if (!startError.empty())
        viewer.reportStartError(startError);
    else if (!argument.empty())
        viewer.show(argument);

    HACCEL accelerators = acceleratorTable();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Enter in the boxes comes first, then the accelerators. Only other messages are
        // translated and dispatched.
        if (viewer.handleEnter(message) || TranslateAcceleratorW(window, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyAcceleratorTable(accelerators);
    // The exit code is the WM_QUIT wParam, which is 0 from PostQuitMessage(0).
    return static_cast<int>(message.wParam);
}

} // namespace vizmora
