// What the viewer window and the programs that drive it agree on: its title, the ids
// of its child windows, and the private messages of its hex view. The window's tests
// find the children by these ids from another process.
#pragma once

#include <windows.h>

namespace vizmora {

// The catcher looks for a top-level window with exactly this title.
const char kViewerTitle[] = "Quillon SWF Decoder";

enum ViewerControl : int {
    kTreeViewId = 101,
    kHexViewId = 102,
    kStatusBarId = 103,
    kDetailsId = 104,
    kWarningsId = 105,
    kOffsetEditId = 106,
    kGoButtonId = 107,
    kFindEditId = 108,
    kFindButtonId = 109,
};

// The commands of the menu and the keyboard, as WM_COMMAND carries them.
enum ViewerCommand : int {
    kOpenCommand = 201,
    kExitCommand,
    kGoToCommand,
    kFindCommand,
    kFindNextCommand,
};

// The hex view answers these with its geometry, so that a program can click a byte:
// the width and height of one character cell in pixels (low and high word), the
// offset of the first byte shown, and the left margin in pixels. Byte i of a row sits
// in character column 10 + 3 * i of the hex part and 59 + i of the text part.
const UINT kHexViewGetCellSize = WM_APP + 10;
const UINT kHexViewGetFirstOffset = WM_APP + 11;
const UINT kHexViewGetMargin = WM_APP + 12;
const int kHexColumn = 10;
const int kTextColumn = 59;

} // namespace vizmora
