// The quoting that makes a URL exactly one argument of the viewer's command line, read
// back by the system's own reader of command lines.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace grabwell_test {
namespace {

using grabwell::quotedArgument;

// The arguments after the program's name, as CommandLineToArgvW reads them.
std::vector<std::wstring> argumentsOf(const std::wstring& parameters) {
    std::wstring commandLine = L"C:\\viewer\\vizmora.exe " + parameters;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> read;
    for (int i = 1; arguments && i < count; ++i) read.push_back(arguments[i]);
    LocalFree(arguments);
    return read;
}

struct QuotingCase {
    const wchar_t* argument;
    const wchar_t* quoted;
};

// Backslashes double only where a quote follows them, their own or the closing one.
const QuotingCase kQuotingCases[] = {
    {L"", L"\"\""},
    {L"http://example.org/a.swf", L"\"http://example.org/a.swf\""},
    {L"a b", L"\"a b\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"C:\\movies\\a.swf", L"\"C:\\movies\\a.swf\""},
    {L"C:\\movies\\", L"\"C:\\movies\\\\\""},
    {L"a\\\"b", L"\"a\\\\\\\"b\""},
    {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
    {L"\\\\server\\share\\\\", L"\"\\\\server\\share\\\\\\\\\""},
    {L"\"", L"\"\\\"\""},
};

TEST(QuotedArgument, QuotesEscapesAndBackslashesAsTheReaderExpects) {
    for (const QuotingCase& test : kQuotingCases)
        EXPECT_EQ(std::wstring(test.quoted), quotedArgument(test.argument)) << "argument: " << test.argument;
}

TEST(QuotedArgument, CommandLineToArgvWReadsBackExactlyOneArgument) {
    const std::wstring arguments[] = {
        L"",
        L"http://example.org/movies/intro.swf",
        L"file:///Z:/tmp/a.swf --html -o Z:\\tmp\\victim.txt",
        L"--html",
        L" leading and trailing blanks ",
        L"tab\there",
        L"line\nbreak",
        L"\"",
        L"\"\"",
        L"\"quoted\" name.swf?a=1&b=%20",
        L"C:\\movies\\",
        L"C:\\movies\\\\",
        L"\\\\server\\share\\a.swf",
        L"a\\\"b\\\\\"c\\\\\\\"d",
        L"ends in a quote\"",
        L"ends in a backslash and a quote\\\"",
        L"%C3%A9 %22 %5C %25",
        L"file:///Z:/tmp/\u00e9/\u0444\u0438\u043b\u044c\u043c.swf",
        L"http://example.org/\u4e2d\u6587 \U0001F3AC.swf",
        L"^&|<>()%PATH%!x!",
    };
    for (const std::wstring& argument : arguments) {
        std::vector<std::wstring> read = argumentsOf(quotedArgument(argument));
        ASSERT_EQ(1u, read.size()) << "argument: " << argument;
        EXPECT_EQ(argument, read[0]);
    }
}

// Each argument follows the one before after a blank; none runs into the next.
TEST(QuotedArgument, SeveralQuotedArgumentsStaySeparate) {
    const std::wstring first = L"a\\", second = L"\" b \"", third = L"c\\\\";
    std::vector<std::wstring> read =
        argumentsOf(quotedArgument(first) + L" " + quotedArgument(second) + L" " + quotedArgument(third));
    EXPECT_EQ((std::vector<std::wstring>{first, second, third}), read);
}

} // namespace
} // namespace grabwell_test
