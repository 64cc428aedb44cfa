#include "test_support.h"

#include <oleauto.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "identifiers.h"

namespace grabwell_test {

// The catcher matches this title exactly; the tests also use longer and shorter titles that must
// not match.
const char kViewerTitle[] = "Quillon SWF Decoder";

namespace {

const DWORD kPollIntervalMs = 50;
// Set only by countStartedProcesses, and read by startedProcessCount.
HANDLE processJob = nullptr;

// A missing or locked file reads as an empty string; viewerStarts relies on this to retry.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// GetProcAddress gives null for a missing export, so the pointer stays null, and loaded() checks
// two of the three pointers.
template <typename Function>
void findExport(HMODULE module, const char* name, Function& function) {
    // Through a plain function pointer: FARPROC's own signature matches no export.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The names of the files in directory that match pattern.
std::vector<std::string> filesMatching(const std::string& directory, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + pattern).c_str(), &found);
    // A missing directory or no match gives an empty list.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Directories, including "." and "..", are skipped, so only files are listed or deleted.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

} // namespace

std::string programDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    // Keeps the trailing backslash; a path without one gives npos + 1 = 0 and an empty string.
    return directory.substr(0, directory.find_last_of('\\') + 1);
}

std::string scratchDirectory(const std::string& name) {
    std::string parent = programDirectory() + "grabwell-scratch\\";
    // Failure because the directory already exists is ignored on purpose.
    CreateDirectoryA(parent.c_str(), nullptr);
    std::string directory = parent + name + "\\";
    CreateDirectoryA(directory.c_str(), nullptr);
    // Old records and copies are deleted so that counts of viewer starts see only this run;
    // subdirectories are left alone.
    for (const std::string& file : filesMatching(directory, "*")) DeleteFileA((directory + file).c_str());
    return directory;
}

std::string placeCatcher(const std::string& directory, const std::string& fileName) {
    std::string catcher = directory + fileName;
    // FALSE lets the copy overwrite an earlier one.
    CopyFileA((programDirectory() + "grabwell.dll").c_str(), catcher.c_str(), FALSE);
    CopyFileA((programDirectory() + "grabwell_viewer_standin.exe").c_str(), (directory + "vizmora.exe").c_str(),
              FALSE);
    return catcher;
}

std::string urlOfLength(size_t length) {
    static const char kPrefix[] = "http://example.org/movies/";
    static const char kPath[] = "abcdefghijklmnopqrstuvwxyz0123456789-_.~/";
    std::string url(kPrefix);
    for (size_t i = 0; url.size() < length; ++i) url += kPath[i % (sizeof kPath - 1)];
    url.resize(length);
    return url;
}

int runProcess(const std::string& commandLine, DWORD timeoutMs) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into its command-line buffer, so it gets a modifiable copy.
    std::string writable = commandLine;
    if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD exitCode = static_cast<DWORD>(-1);
    // A timeout or a failed wait terminates the process, and exitCode stays -1.
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

std::string systemProgram(const char* name) {
    char directory[MAX_PATH] = {};
    GetSystemDirectoryA(directory, MAX_PATH);
    // GetSystemDirectoryA returns no trailing backslash, so one is added.
    return std::string(directory) + "\\" + name;
}

int registerServer(const std::string& library) {
    // /s suppresses regsvr32's dialogs; the tests expect exit code 0.
    return runProcess("\"" + systemProgram("regsvr32.exe") + "\" /s \"" + library + "\"");
}

void countStartedProcesses() {
    processJob = CreateJobObjectA(nullptr, nullptr);
    // Processes that this program starts afterwards join the same job, so its accounting counts
    // them too.
    AssignProcessToJobObject(processJob, GetCurrentProcess());
}

unsigned long startedProcessCount() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    QueryInformationJobObject(processJob, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                              nullptr);
    return accounting.TotalProcesses;
}

std::wstring widen(const std::string& text) {
    // The first call only measures the UTF-16 length; empty text gives 0 and an empty result.
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::wstring widenUtf8(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

// If loading fails, module_ is null and every entry point stays null, so loaded() is false.
LoadedCatcher::LoadedCatcher(const std::string& path) : module_(LoadLibraryA(path.c_str())) {
    if (!module_) return;
    findExport(module_, "DllGetClassObject", getClassObject);
    findExport(module_, "DllCanUnloadNow", canUnloadNow);
    findExport(module_, "DllRegisterServer", dllRegisterServer);
}

LoadedCatcher::~LoadedCatcher() {
    // Every object created here must be released before this runs, because its code lives in the
    // module.
    if (module_) FreeLibrary(module_);
}

IDispatch* LoadedCatcher::create() {
    IClassFactory* factory = nullptr;
    if (!getClassObject || FAILED(getClassObject(grabwell::kClassId, IID_IClassFactory,
                                                 reinterpret_cast<void**>(&factory))))
        return nullptr;
    IDispatch* object = nullptr;
    // A failed CreateInstance leaves object null, which the caller sees.
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

HRESULT LoadedCatcher::catchUrl(IDispatch* object, const std::string& url) {
    // A modifiable array, because LPOLESTR is not const.
    wchar_t name[] = L"CatchUrl";
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) return result;
    std::wstring wide = widenUtf8(url);
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    // Passing the length keeps the exact UTF-16 length, even for an empty URL.
    V_BSTR(&argument) = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // One positional argument and no named ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    result = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    // Frees the BSTR allocated above.
    VariantClear(&argument);
    return result;
}

TestWindow::TestWindow(const std::string& title, const std::string& recordPath) : recordPath_(recordPath) {
    // Removes the last run's record so that received() sees only this window's messages.
    DeleteFileA(recordPath.c_str());
    std::string commandLine = "\"" + programDirectory() + "grabwell_test_window.exe\" \"" + title + "\" \"" +
                              recordPath + "\" 120000";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
        return;
    // Polls every 50 ms for up to 30 s until the window appears; otherwise ready() stays false.
    for (DWORD waited = 0; waited < 30000 && !window_; waited += kPollIntervalMs) {
        window_ = FindWindowA(nullptr, title.c_str());
        if (!window_) Sleep(kPollIntervalMs);
    }
}

TestWindow::~TestWindow() {
    if (!process_.hProcess) return;
    // Closes the window politely first, and terminates the process only if it has not ended within
    // 30 s.
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::vector<std::string> TestWindow::received() const {
    std::string record = readFile(recordPath_);
    std::vector<std::string> messages;
    size_t offset = 0;
    // Each message is a 4-byte length, least significant byte first, then that many bytes; bytes
    // 05 00 00 00 mean 5. A short tail is clipped by substr.
    while (offset + 4 <= record.size()) {
        size_t length = 0;
        for (int i = 3; i >= 0; --i) length = length * 256 + static_cast<unsigned char>(record[offset + i]);
        offset += 4;
        messages.push_back(record.substr(offset, length));
        offset += length;
    }
    return messages;
}

namespace {

// Reads the NUL-ended fields of a stand-in's record in order.
class RecordFields {
public:
    explicit RecordFields(std::string record) : record_(std::move(record)) {}

    std::string next() {
        // Past the end, every field reads as empty.
        if (offset_ >= record_.size()) return std::string();
        size_t end = record_.find('\0', offset_);
        // A last field without a closing NUL runs to the end of the record.
        if (end == std::string::npos) end = record_.size();
        std::string field = record_.substr(offset_, end - offset_);
        offset_ = end + 1;
        return field;
    }

    // A count, then that many fields.
    std::vector<std::string> list() {
        // The count is parsed as decimal, so a missing count reads as 0, and reading stops early
        // if the record runs out.
        unsigned long count = std::strtoul(next().c_str(), nullptr, 10);
        std::vector<std::string> fields;
        for (unsigned long i = 0; i < count && offset_ < record_.size(); ++i) fields.push_back(next());
        return fields;
    }

private:
    std::string record_;
    size_t offset_ = 0;
};

} // namespace

std::vector<ViewerStart> viewerStarts(const std::string& directory) {
    std::vector<ViewerStart> starts;
    // Only .txt names match, so a record still being written under .partial is never read.
    for (const std::string& name : filesMatching(directory, "viewer-start-*.txt")) {
        // A record that has just been renamed may still be held by the renaming
        // process for a moment, and cannot be read until it lets go.
        std::string record = readFile(directory + name);
        // Retries up to 20 times at 50 ms, about one second in all.
        for (int attempt = 0; record.empty() && attempt < 20; ++attempt) {
            Sleep(kPollIntervalMs);
            record = readFile(directory + name);
        }
        RecordFields fields(record);
        ViewerStart start;
        start.program = fields.next();
        start.commandLine = fields.next();
        start.arguments = fields.list();
        start.shellArguments = fields.list();
        starts.push_back(start);
    }
    return starts;
}

std::vector<ViewerStart> waitForViewerStarts(const std::string& directory, size_t count, DWORD timeoutMs) {
    std::vector<ViewerStart> starts = viewerStarts(directory);
    // The whole directory is reread on each poll; on timeout fewer than count starts come back,
    // and more than count can also come back.
    for (DWORD waited = 0; starts.size() < count && waited < timeoutMs; waited += kPollIntervalMs) {
        Sleep(kPollIntervalMs);
        starts = viewerStarts(directory);
    }
    return starts;
}

} // namespace grabwell_test
