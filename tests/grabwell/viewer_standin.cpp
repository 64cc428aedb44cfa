// A stand-in for the viewer program, copied as vizmora.exe beside the catcher under
// test. Each start leaves a record in its own directory, named after its process id,
// of fields in UTF-8 that each end in a NUL: its module path, its command line, the
// number of arguments that the C runtime read from it and those arguments, then the
// number that CommandLineToArgvW reads and those. Neither count includes the
// program's own name. The record is written under a temporary name and then renamed,
// so readers never see half of it.
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    narrow.pop_back(); // the NUL that the conversion wrote
    return narrow;
}

void putField(std::string& record, const std::string& field) {
    record += field;
    record += '\0';
}

void putArguments(std::string& record, int count, wchar_t** arguments) {
    putField(record, std::to_string(count > 0 ? count - 1 : 0));
    for (int i = 1; i < count; ++i) putField(record, utf8(arguments[i]));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring directory(module);
    directory.resize(directory.find_last_of(L'\\') + 1);

    std::string record;
    putField(record, utf8(module));
    putField(record, utf8(GetCommandLineW()));
    putArguments(record, __argc, __wargv);
    int shellCount = 0;
    wchar_t** shellArguments = CommandLineToArgvW(GetCommandLineW(), &shellCount);
    putArguments(record, shellArguments ? shellCount : 0, shellArguments);
    LocalFree(shellArguments);

    std::wstring name = directory + L"viewer-start-" + std::to_wstring(GetCurrentProcessId());
    std::wstring partial = name + L".partial";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file) return 1;
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
    return MoveFileW(partial.c_str(), (name + L".txt").c_str()) ? 0 : 1;
}
