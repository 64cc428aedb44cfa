// The viewer's hex view: a child window that draws the movie's bytes 16 a row, with
// offsets and ASCII, marks a range, and tells its parent which byte was clicked.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vizmora {

// Sent to the parent when a byte is clicked: wParam is its offset.
const UINT kHexViewByteClicked = WM_APP + 1;

// Registers the window class; true when it is there.
bool registerHexView(HINSTANCE instance);
HWND createHexView(HWND parent, int id, HINSTANCE instance);

// The width that shows a whole row, scroll bar and border included.
int hexViewWidth(HWND view);

// The bytes shown; they stay the caller's and must live until replaced.
void setHexBytes(HWND view, const uint8_t* bytes, size_t size);
// Marks [start..end] (inclusive) and scrolls its first byte into view.
void setHexSelection(HWND view, uint32_t start, uint32_t end);
void clearHexSelection(HWND view);

} // namespace vizmora
