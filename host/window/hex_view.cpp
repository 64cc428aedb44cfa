/*
 * Implements a child window class that draws a borrowed byte buffer sixteen bytes a row in a
 * fixed-pitch font. A HexState is allocated at WM_NCCREATE, kept in GWLP_USERDATA, reached by
 * every function through stateOf, and freed at WM_NCDESTROY. Scrolling is counted in whole rows:
 * topRow is the only scroll position, and each change goes through scrollTo, which clamps it,
 * updates the scroll bar and repaints. A click is mapped back through byteAt to an offset that is
 * sent to the parent. The parent can also query the cell size, first offset and margin with
 * private messages.
 */
#include "hex_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

#include "window_protocol.h"

namespace vizmora {
namespace {

const wchar_t kClassName[] = L"QuillonHexView";
const int kMargin = 4;
const int kBytesPerRow = 16;
const int kWheelRows = 3;
const COLORREF kMarkBackground = RGB(0x33, 0x66, 0xCC);
const COLORREF kMarkText = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kOffsetText = RGB(0x80, 0x80, 0x80);

// The marked range is inclusive at both ends. cellWidth and cellHeight keep their defaults only
// when the font's metrics cannot be read.
struct HexState {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool marked = false;
    uint32_t markStart = 0;
    uint32_t markEnd = 0;
    size_t topRow = 0;
    HFONT font = nullptr;
    int cellWidth = 8;
    int cellHeight = 16;
};

HexState* stateOf(HWND view) { return reinterpret_cast<HexState*>(GetWindowLongPtrW(view, GWLP_USERDATA)); }

// Rounds up to whole rows, so 17 bytes make 2 rows and 0 bytes make 0 rows.
size_t rowCount(const HexState& state) { return (state.size + kBytesPerRow - 1) / kBytesPerRow; }

// Counts only whole rows and never fewer than 1, so that page arithmetic never sees zero. For
// example, 100 pixels at height 16 gives 6 rows.
int visibleRows(HWND view, const HexState& state) {
    RECT client;
    GetClientRect(view, &client);
    return std::max(1, static_cast<int>(client.bottom / state.cellHeight));
}

// With 100 rows and 6 shown, the top row can be at most 94. When everything fits, it is 0.
size_t lastTopRow(HWND view, const HexState& state) {
    size_t rows = rowCount(state), shown = static_cast<size_t>(visibleRows(view, state));
    return rows > shown ? rows - shown : 0;
}

void updateScrollBar(HWND view, const HexState& state) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // An empty buffer still gets a range of 0 to 0. SIF_DISABLENOSCROLL then keeps the bar visible
    // but disabled instead of hiding it.
    info.nMax = static_cast<int>(std::max<size_t>(rowCount(state), 1) - 1);
    info.nPage = static_cast<UINT>(visibleRows(view, state));
    info.nPos = static_cast<int>(state.topRow);
    SetScrollInfo(view, SB_VERT, &info, TRUE);
}

void scrollTo(HWND view, HexState& state, size_t row) {
    // Every scroll request, however far out of range, is clamped here, so callers may pass
    // unclamped rows.
    state.topRow = std::min(row, lastTopRow(view, state));
    updateScrollBar(view, state);
    InvalidateRect(view, nullptr, TRUE);
}

bool isMarked(const HexState& state, size_t offset) {
    return state.marked && offset >= state.markStart && offset <= state.markEnd;
}

void drawCell(HDC dc, const HexState& state, int column, int y, const wchar_t* text, int length, bool marked) {
    SetBkColor(dc, marked ? kMarkBackground : GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, marked ? kMarkText : GetSysColor(COLOR_WINDOWTEXT));
    ExtTextOutW(dc, kMargin + column * state.cellWidth, y, ETO_OPAQUE, nullptr, text, static_cast<UINT>(length),
                nullptr);
}

// "0000ABC0  41 42 ...  AB..": the offset, each byte in hex, then as a character.
void drawRow(HDC dc, const HexState& state, size_t row, int y) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    size_t first = row * kBytesPerRow;
    wchar_t offset[16];
    std::swprintf(offset, 16, L"%08lX", static_cast<unsigned long>(first));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, kOffsetText);
    ExtTextOutW(dc, kMargin, y, 0, nullptr, offset, 8, nullptr);
    // The last row may be partial, so the loop also stops at the end of the buffer.
    for (int i = 0; i < kBytesPerRow && first + i < state.size; ++i) {
        uint8_t byte = state.bytes[first + i];
        bool marked = isMarked(state, first + i);
        // The blank after a byte is marked too when the next byte is, so a range reads as one band.
        bool nextMarked = i + 1 < kBytesPerRow && first + i + 1 < state.size && isMarked(state, first + i + 1);
        wchar_t hex[3] = {kDigits[byte >> 4], kDigits[byte & 15], L' '};
        drawCell(dc, state, kHexColumn + 3 * i, y, hex, 2, marked);
        drawCell(dc, state, kHexColumn + 3 * i + 2, y, hex + 2, 1, marked && nextMarked);
        // Only printable ASCII, 0x20 through 0x7E, is shown as itself. Every other byte shows as a
        // dot.
        wchar_t character = byte >= 0x20 && byte < 0x7F ? static_cast<wchar_t>(byte) : L'.';
        drawCell(dc, state, kTextColumn + i, y, &character, 1, marked);
    }
}

void paint(HWND view, HexState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view, &paint);
    HGDIOBJ previousFont = SelectObject(dc, state.font);
    // One extra row is drawn so that a partly visible row at the bottom is painted too.
    int rows = visibleRows(view, state) + 1;
    for (int i = 0; i < rows && state.topRow + i < rowCount(state); ++i)
        drawRow(dc, state, state.topRow + i, i * state.cellHeight);
    SelectObject(dc, previousFont);
    EndPaint(view, &paint);
}

void measureFont(HWND view, HexState& state) {
    // A negative height asks for a character height of 13 logical units. If the font cannot be
    // made, the stock fixed font is used instead.
    state.font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    if (!state.font) state.font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    HDC dc = GetDC(view);
    HGDIOBJ previous = SelectObject(dc, state.font);
    TEXTMETRICW metrics;
    // When the metrics fail, the default cell of 8 by 16 stays.
    if (GetTextMetricsW(dc, &metrics)) {
        state.cellWidth = std::max<int>(1, metrics.tmAveCharWidth);
        state.cellHeight = std::max<int>(1, metrics.tmHeight);
    }
    SelectObject(dc, previous);
    ReleaseDC(view, dc);
}

// The byte under a point of the client area, in the hex or the text part; -1 for none.
long long byteAt(const HexState& state, int x, int y) {
    if (x < kMargin || y < 0) return -1;
    int column = (x - kMargin) / state.cellWidth;
    int index = -1;
    // Dividing by 3 gives each byte its two digits and the blank after them. For example, column
    // kHexColumn+5 is byte 1. When a column falls in the text part, the second test overrides.
    if (column >= kHexColumn && column < kHexColumn + 3 * kBytesPerRow) index = (column - kHexColumn) / 3;
    if (column >= kTextColumn && column < kTextColumn + kBytesPerRow) index = column - kTextColumn;
    if (index < 0) return -1;
    // The row comes from y counted from topRow. An offset past the end of the buffer answers -1.
    size_t offset = (state.topRow + static_cast<size_t>(y / state.cellHeight)) * kBytesPerRow + index;
    return offset < state.size ? static_cast<long long>(offset) : -1;
}

// Answers the requested top row without clamping it; scrollTo clamps. The thumb position is read
// through GetScrollInfo's 32-bit nTrackPos rather than the 16-bit HIWORD of the request.
size_t scrolledRow(HWND view, const HexState& state, WPARAM request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, SB_VERT, &info);
    size_t row = state.topRow, page = static_cast<size_t>(visibleRows(view, state));
    switch (LOWORD(request)) {
    case SB_LINEUP: return row > 0 ? row - 1 : 0;
    case SB_LINEDOWN: return row + 1;
    case SB_PAGEUP: return row > page ? row - page : 0;
    case SB_PAGEDOWN: return row + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return lastTopRow(view, state);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<size_t>(std::max(0, info.nTrackPos));
    }
    return row;
}

LRESULT CALLBACK hexViewProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    HexState* state = stateOf(view);
    switch (message) {
    case WM_NCCREATE:
        // Returning through DefWindowProcW after the break lets WM_NCCREATE answer TRUE, so
        // creation goes on.
        state = new HexState;
        SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        measureFont(view, *state);
        break;
    case WM_NCDESTROY:
        // The stock font is shared and is not deleted. Only a font made by measureFont is.
        if (state && state->font != GetStockObject(ANSI_FIXED_FONT)) DeleteObject(state->font);
        delete state;
        SetWindowLongPtrW(view, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        paint(view, *state);
        return 0;
    case WM_SIZE:
        scrollTo(view, *state, state->topRow);
        return 0;
    case WM_VSCROLL:
        scrollTo(view, *state, scrolledRow(view, *state, wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // One notch of +120 gives -3 rows, that is, three rows up. A notch of -120 gives three
        // rows down.
        int rows = -GET_WHEEL_DELTA_WPARAM(wParam) * kWheelRows / WHEEL_DELTA;
        size_t top = state->topRow;
        // Moving up is guarded so the top row never goes below 0.
        scrollTo(view, *state, rows < 0 ? (top > size_t(-rows) ? top - size_t(-rows) : 0) : top + rows);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(view);
        long long offset = byteAt(*state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (offset >= 0) SendMessageW(GetParent(view), kHexViewByteClicked, static_cast<WPARAM>(offset), 0);
        return 0;
    }
    case kHexViewGetCellSize:
        // The width goes in the low word and the height in the high word.
        return MAKELRESULT(state->cellWidth, state->cellHeight);
    case kHexViewGetFirstOffset:
        return static_cast<LRESULT>(state->topRow * kBytesPerRow);
    case kHexViewGetMargin:
        return kMargin;
    }
    return DefWindowProcW(view, message, wParam, lParam);
}

} // namespace

bool registerHexView(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = hexViewProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
}

HWND createHexView(HWND parent, int id, HINSTANCE instance) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0,
                           0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

int hexViewWidth(HWND view) {
    const HexState* found = stateOf(view);
    if (!found) return 0;
    const HexState& state = *found;
    // Allows the text column, the sixteen characters and one spare cell, plus the scroll bar and
    // the client-edge borders.
    return 2 * kMargin + (kTextColumn + kBytesPerRow + 1) * state.cellWidth + GetSystemMetrics(SM_CXVSCROLL) +
           4 * GetSystemMetrics(SM_CXEDGE);
}

void setHexBytes(HWND view, const uint8_t* bytes, size_t size) {
    HexState& state = *stateOf(view);
    state.bytes = bytes;
    // A null buffer is shown as empty whatever size is given. Any mark is dropped and the view
    // goes back to the top.
    state.size = bytes ? size : 0;
    state.marked = false;
    scrollTo(view, state, 0);
}

void setHexSelection(HWND view, uint32_t start, uint32_t end) {
    HexState& state = *stateOf(view);
    state.marked = true;
    state.markStart = start;
    state.markEnd = end;
    // For example, with 30 rows shown and the start on row 100 out of view, the top becomes row
    // 90.
    size_t row = start / kBytesPerRow;
    size_t shown = static_cast<size_t>(visibleRows(view, state));
    // A row already in view stays where it is; otherwise it comes a third of the way down.
    bool inView = row >= state.topRow && row < state.topRow + shown;
    scrollTo(view, state, inView ? state.topRow : (row > shown / 3 ? row - shown / 3 : 0));
}

void clearHexSelection(HWND view) {
    HexState& state = *stateOf(view);
    // Clears the mark without moving the scroll position.
    state.marked = false;
    InvalidateRect(view, nullptr, TRUE);
}

} // namespace vizmora
