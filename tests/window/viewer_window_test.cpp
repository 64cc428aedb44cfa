// The desktop viewer as people and the URL catcher use it, driven from this process
// through window messages: the movie given on the command line, a file:// URL, a
// second movie sent to the running window, a movie from a local web server, a
// missing file, and the catcher's own CatchUrl, with and without a running window.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <string>

#include "identifiers.h"
#include "window_driver.h"
#include "window_protocol.h"

namespace window_test {
namespace {

using namespace vizmora;

const std::string kCorpus = QUILLON_CORPUS;
// 19 tags: the tree starts with the root, Header, Tags and the tags (Tags is open).
const std::string kShapes = kCorpus + "/freehep/fh_shapes_v7_550x400.swf";
const long kShapesTreeItems = 3 + 19;
// 11 tags.
const std::string kBitmaps = kCorpus + "/freehep/fh_bitmaps_v6.swf";
const long kBitmapsTreeItems = 3 + 11;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// "Z:/a b/c.swf" as "file:///Z:/a%20b/c.swf".
std::string fileUrl(const std::string& path) {
    std::string url = "file:///";
    for (char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c == '\\' ? '/' : c);
    return url;
}

bool copyFile(const std::string& from, const std::string& to) {
    return CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE) != 0;
}

bool fileExists(const std::string& path) { return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string httpBase() {
    const char* port = std::getenv("QUILLON_HTTP_PORT");
    return port ? std::string("http://127.0.0.1:") + port + "/" : std::string();
}

// The catcher of this build, loaded by path, and one of its objects.
class Catcher {
public:
    Catcher() : module_(LoadLibraryW(widen(programDirectory() + "grabwell.dll").c_str())) {
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!getClassObject ||
            FAILED(getClassObject(grabwell::kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return;
        factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object_));
        factory->Release();
    }
    ~Catcher() {
        if (object_) object_->Release();
        if (module_) FreeLibrary(module_);
    }
    bool ready() const { return object_ != nullptr; }

    // CatchUrl through IDispatch, as a script calls it; the URL in UTF-8.
    HRESULT catchUrl(const std::string& url) {
        wchar_t name[] = L"CatchUrl";
        LPOLESTR names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        HRESULT result = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(result)) return result;
        std::wstring wide = widen(url);
        VARIANT argument;
        VariantInit(&argument);
        V_VT(&argument) = VT_BSTR;
        V_BSTR(&argument) = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        DISPPARAMS params{&argument, nullptr, 1, 0};
        result = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                 nullptr);
        VariantClear(&argument);
        return result;
    }

private:
    HMODULE module_;
    IDispatch* object_ = nullptr;
};

class ViewerWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, viewerWindowCount()) << "a viewer window is left over"; }
};

TEST_F(ViewerWindow, ShowsTheMovieGivenAsItsArgument) {
    Viewer viewer(inQuotes(kShapes));
    ASSERT_TRUE(viewer.ready());
    EXPECT_EQ(kViewerTitle, viewer.title());
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    EXPECT_EQ(kShapesTreeItems, viewer.treeCount());

    // Go to offset: the leaf that `vizmora --at 00000037h --bytes` names, with its bytes
    // and the value of its bits.
    viewer.typeAndPress(kOffsetEditId, "00000037h", kGoButtonId);
    EXPECT_EQ("[00000000..00000240] Whole File\r\n"
              "  [00000015..00000240] Tags\r\n"
              "    [0000001A..0000003D] tagDefineShape\r\n"
              "      [0000001C..0000003D] TagData  (deferred)\r\n"
              "        [00000036..00000038] StraightEdgeRecord\r\n"
              "          [00000036..00000038] DeltaY(1600)  : A5 90 3A  SB [bits 6..17] = 1600\r\n",
              viewer.text(kDetailsId));
    // The opened tag's items were added to the tree on the way down.
    EXPECT_GT(viewer.treeCount(), kShapesTreeItems);

    // A click on a byte selects the innermost item that covers it.
    ASSERT_TRUE(viewer.clickByte(0x3A));
    EXPECT_NE(std::string::npos, viewer.text(kDetailsId).find("[00000039..0000003A] DeltaX(-2000)  : 20 C3  SB [bits 2..13] = -2000"))
        << viewer.text(kDetailsId);

    // Find a label: the next item after the selection whose label holds the text.
    viewer.typeAndPress(kFindEditId, "framelabel", kFindButtonId);
    std::string details = viewer.text(kDetailsId);
    EXPECT_NE(std::string::npos, details.find("tagFrameLabel")) << details;

    // A bad offset is said in the status bar's second part; the movie stays shown.
    viewer.typeAndPress(kOffsetEditId, "0x100000", kGoButtonId);
    EXPECT_EQ("fh_shapes_v7_550x400.swf", viewer.status());

    // The screenshot of a movie with a field selected, for people to look at.
    viewer.typeAndPress(kOffsetEditId, "00000037h", kGoButtonId);
    EXPECT_TRUE(viewer.screenshot(programDirectory() + "viewer-window.png"));
}

// 2500 ShowFrame tags and End: more top-level tags than the tree lists flat.
std::string manyFrames() {
    const unsigned char header[] = {
        'F', 'W', 'S', 6, 0, 0, 0, 0,                // signature, version, length (below)
        0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, // frame size: 550 x 400
        0x00, 0x0C, 0xC4, 0x09,                      // frame rate 12, 2500 frames
    };
    std::string movie(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 2500; ++i) movie += std::string("\x40\x00", 2); // ShowFrame: code 1, length 0
    movie += std::string("\x00\x00", 2);                                // End
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<char>(movie.size() >> (8 * i));
    return movie;
}

TEST_F(ViewerWindow, ListsVeryManyTagsInGroupsOpenedOnDemand) {
    std::string path = scratchDirectory("many-frames") + "frames.swf";
    std::string movie = manyFrames();
    FILE* file = _wfopen(widen(path).c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(movie.size(), std::fwrite(movie.data(), 1, movie.size(), file));
    std::fclose(file);

    Viewer viewer(inQuotes(path));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("frames.swf")) << viewer.status();
    // The root, Header, Tags, and the 2501 tags in groups of 1000, 1000 and 501.
    EXPECT_EQ(3 + 3, viewer.treeCount());

    // The 2401st tag starts at 0x15 + 2 * 2400: going there fills the third group only.
    viewer.typeAndPress(kOffsetEditId, "0x12D5", kGoButtonId);
    EXPECT_EQ("[00000000..0000139E] Whole File\r\n"
              "  [00000015..0000139E] Tags\r\n"
              "    [000012D5..000012D6] tagShowFrame\r\n"
              "      [000012D5..000012D6] TagID(0X1)  : 40 00  UI16 [word bits 6..15] = 1\r\n",
              viewer.text(kDetailsId));
    // The third group's 501 tags, and the TagID and TagLength of the one shown.
    EXPECT_EQ(3 + 3 + 501 + 2, viewer.treeCount());
}

// A child of a dialog once it is there: the dialog shows before its controls are made.
HWND waitForControl(HWND dialog, int id) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (HWND control = GetDlgItem(dialog, id)) return control;
        Sleep(50);
    }
    return nullptr;
}

// File > Open: the system's dialog, its file name typed and Open pressed.
TEST_F(ViewerWindow, OpensAFileChosenInTheOpenDialog) {
    Viewer viewer("");
    ASSERT_TRUE(viewer.ready());
    PostMessageW(viewer.window(), WM_COMMAND, MAKEWPARAM(kOpenCommand, 0), 0);
    HWND dialog = waitForWindow(L"#32770", L"Open");
    ASSERT_NE(nullptr, dialog);
    std::wstring path = widen(kBitmaps);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // The file name box of the dialog (cmb13), and its Open button (IDOK).
    HWND nameBox = waitForControl(dialog, 0x47C);
    HWND openButton = waitForControl(dialog, IDOK);
    ASSERT_NE(nullptr, nameBox);
    ASSERT_NE(nullptr, openButton);
    SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    SendMessageW(openButton, BM_CLICK, 0, 0);
    ASSERT_TRUE(viewer.waitForStatus("fh_bitmaps_v6.swf")) << viewer.status();
    EXPECT_EQ(kBitmapsTreeItems, viewer.treeCount());
}

TEST_F(ViewerWindow, ShowsAFileUrlWithEscapedBlanks) {
    std::string directory = scratchDirectory("file-url");
    ASSERT_TRUE(copyFile(kShapes, directory + "two words.swf"));
    std::string url = fileUrl(directory + "two words.swf");
    ASSERT_NE(std::string::npos, url.find("%20"));
    Viewer viewer(inQuotes(url));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("two words.swf")) << viewer.status();
    EXPECT_EQ(kShapesTreeItems, viewer.treeCount());
}

TEST_F(ViewerWindow, ShowsASecondMovieSentToTheRunningWindow) {
    Viewer viewer(inQuotes(kShapes));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();

    // The handler answers at once: the movie is read after the sender is free.
    EXPECT_EQ(TRUE, viewer.sendUrl(fileUrl(kBitmaps)));
    ASSERT_TRUE(viewer.waitForStatus("fh_bitmaps_v6.swf")) << viewer.status();
    EXPECT_EQ(kBitmapsTreeItems, viewer.treeCount());
    EXPECT_EQ(1, viewerWindowCount());

    // A plain path, and a URL followed by a NUL, work too.
    EXPECT_EQ(TRUE, viewer.sendUrl(kShapes));
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    EXPECT_EQ(TRUE, viewer.sendUrl(fileUrl(kBitmaps) + std::string(1, '\0')));
    ASSERT_TRUE(viewer.waitForStatus("fh_bitmaps_v6.swf")) << viewer.status();
}

TEST_F(ViewerWindow, DownloadsAMovieByHttp) {
    ASSERT_FALSE(httpBase().empty()) << "QUILLON_HTTP_PORT names no local web server";
    Viewer viewer(inQuotes(httpBase() + "freehep/fh_shapes_v7_550x400.swf"));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    EXPECT_EQ(kShapesTreeItems, viewer.treeCount());

    // A URL that the server does not have is an error in the status bar; the window stays.
    EXPECT_EQ(TRUE, viewer.sendUrl(httpBase() + "freehep/no-such-movie.swf"));
    ASSERT_TRUE(viewer.waitForStatus("cannot download", false)) << viewer.status();
    EXPECT_EQ(0, viewer.treeCount());
    EXPECT_EQ(TRUE, viewer.sendUrl(httpBase() + "freehep/fh_bitmaps_v6.swf"));
    ASSERT_TRUE(viewer.waitForStatus("fh_bitmaps_v6.swf")) << viewer.status();
    EXPECT_EQ(kBitmapsTreeItems, viewer.treeCount());
}

TEST_F(ViewerWindow, SaysWhatWentWrongAndStaysUsable) {
    std::string missing = scratchDirectory("missing") + "no such movie.swf";
    Viewer viewer(inQuotes(missing));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("cannot read", false)) << viewer.status();
    EXPECT_NE(std::string::npos, viewer.status().find("no such movie.swf")) << viewer.status();
    EXPECT_EQ(0, viewer.treeCount());
    EXPECT_EQ(kViewerTitle, viewer.title());

    // Not a movie: a text file, and one too short for a header.
    const struct {
        const char* name;
        const char* bytes;
        const char* reason;
    } kNoMovies[] = {
        {"notes.swf", "not a movie at all", "the signature \"not\" is not FWS, CWS or ZWS"},
        {"short.swf", "FWS", "fewer than a SWF header's 8"},
    };
    for (const auto& noMovie : kNoMovies) {
        std::string path = scratchDirectory("not-a-movie") + noMovie.name;
        FILE* file = _wfopen(widen(path).c_str(), L"wb");
        ASSERT_NE(nullptr, file);
        std::fputs(noMovie.bytes, file);
        std::fclose(file);
        EXPECT_EQ(TRUE, viewer.sendUrl(path));
        ASSERT_TRUE(viewer.waitForStatus(std::string(noMovie.name) + " is not a SWF movie", false)) << viewer.status();
        EXPECT_NE(std::string::npos, viewer.status().find(noMovie.reason)) << viewer.status();
        EXPECT_EQ(0, viewer.treeCount());
    }

    // A movie whose header is fine but whose tags run past the end shows, with its warnings listed.
    EXPECT_EQ(TRUE, viewer.sendUrl(kCorpus + "/edge/edge_tag_past_eof_v6.swf"));
    ASSERT_TRUE(viewer.waitForStatus("edge_tag_past_eof_v6.swf")) << viewer.status();
    ASSERT_LE(1, viewer.listCount(kWarningsId));
    EXPECT_NE(std::string::npos, viewer.listLine(kWarningsId, 0).find("past the end")) << viewer.listLine(kWarningsId, 0);

    EXPECT_EQ(TRUE, viewer.sendUrl(kShapes));
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    EXPECT_EQ(kShapesTreeItems, viewer.treeCount());
}

TEST_F(ViewerWindow, StartsEmptyWithoutAnArgument) {
    Viewer viewer("");
    ASSERT_TRUE(viewer.ready());
    EXPECT_EQ(kViewerTitle, viewer.title());
    EXPECT_EQ("", viewer.status());
    EXPECT_EQ(0, viewer.treeCount());
    // The window goes on answering: a movie sent later is shown.
    EXPECT_EQ(TRUE, viewer.sendUrl(kShapes));
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
}

TEST_F(ViewerWindow, MoreThanOneArgumentIsRefused) {
    Viewer viewer(inQuotes(kShapes) + " --html");
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("one path or URL", false)) << viewer.status();
    EXPECT_EQ(0, viewer.treeCount());
}

TEST_F(ViewerWindow, TheCatcherSendsToTheRunningWindow) {
    Viewer viewer(inQuotes(kShapes));
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    Catcher catcher;
    ASSERT_TRUE(catcher.ready());
    EXPECT_EQ(S_OK, catcher.catchUrl(fileUrl(kBitmaps)));
    ASSERT_TRUE(viewer.waitForStatus("fh_bitmaps_v6.swf")) << viewer.status();
    EXPECT_EQ(kBitmapsTreeItems, viewer.treeCount());
    EXPECT_EQ(1, viewerWindowCount());
}

// Without a window the catcher starts this build's vizmora.exe beside it. The URL is
// its one argument, so the options in it name no output file: nothing is written,
// and the window says that there is no such movie.
TEST_F(ViewerWindow, TheCatcherStartsTheViewerWithTheUrlAsOneArgument) {
    std::string directory = scratchDirectory("catcher-start");
    std::string victim = directory + "victim.txt";
    Catcher catcher;
    ASSERT_TRUE(catcher.ready());
    EXPECT_EQ(S_OK, catcher.catchUrl(fileUrl(directory + "a.swf") + " --html -o " + victim));
    Viewer viewer;
    ASSERT_TRUE(viewer.ready());
    ASSERT_TRUE(viewer.waitForStatus("cannot read", false)) << viewer.status();
    EXPECT_EQ(0, viewer.treeCount());
    EXPECT_FALSE(fileExists(victim));

    EXPECT_EQ(S_OK, catcher.catchUrl(fileUrl(kShapes)));
    ASSERT_TRUE(viewer.waitForStatus("fh_shapes_v7_550x400.swf")) << viewer.status();
    EXPECT_EQ(1, viewerWindowCount());
    EXPECT_FALSE(fileExists(victim));
}

} // namespace
} // namespace window_test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
