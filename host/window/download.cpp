/*
 * Downloads a URL into the system's download cache through URLDownloadToCacheFileW, with a
 * Transfer object on the stack acting as the bind status callback. The Transfer watches each
 * progress report, aborts once the size limit is passed, and records the HTTP status that
 * OnResponse receives. After the call returns, downloadToCache checks the HTTP status first, then
 * the size flag, then the HRESULT. That order lets an error page or an over-size transfer be
 * reported in those words rather than as a bare failure code.
 */
#include "download.h"

#include <windows.h>
#include <urlmon.h>

#include <cstdio>

#include "platform/platform.h"

namespace vizmora {
namespace {

// Watches the transfer: stops it once it passes the size limit, and keeps the HTTP
// status, since a server's error page is downloaded like any file. It lives on the
// caller's stack for the one synchronous download, so its references are not counted.
class Transfer final : public IBindStatusCallback, public IHttpNegotiate {
public:
    explicit Transfer(uint64_t maxSize) : maxSize_(maxSize) {}
    bool exceeded() const { return exceeded_; }
    DWORD httpStatus() const { return httpStatus_; }

    // Both interfaces come from this one object, and answering for IHttpNegotiate is what lets
    // OnResponse see the status.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) *object = static_cast<IBindStatusCallback*>(this);
        if (iid == IID_IHttpNegotiate) *object = static_cast<IHttpNegotiate*>(this);
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // The bytes so far and the announced total are both checked. With maxSize 1000 and an
    // announced total of 5000, the first report aborts before the body arrives. An unknown total
    // of 0 always passes.
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG total, ULONG, LPCWSTR) override {
        if (progress <= maxSize_ && total <= maxSize_) return S_OK;
        exceeded_ = true;
        return E_ABORT;
    }
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    // No extra request headers are added to the request.
    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* extraHeaders) override {
        if (extraHeaders) *extraHeaders = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* extraHeaders) override {
        if (extraHeaders) *extraHeaders = nullptr;
        httpStatus_ = status;
        return S_OK;
    }

private:
    uint64_t maxSize_;
    bool exceeded_ = false;
    DWORD httpStatus_ = 0;
};

// Any status from 400 up fails the download, even when the transfer itself succeeded.
const DWORD kFirstHttpError = 400;

// Formats the code as 0x and eight upper-case hex digits, which fits the 16-character buffer
// together with its NUL.
std::string resultText(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

} // namespace

bool downloadToCache(const std::string& url, uint64_t maxSize, std::string* path, std::string* error) {
    // The buffer is zeroed so that a success that wrote no path is still caught by the !cached[0]
    // test below.
    wchar_t cached[MAX_PATH + 1] = {};
    Transfer transfer(maxSize);
    HRESULT result = URLDownloadToCacheFileW(nullptr, platform::utf16FromUtf8(url).c_str(), cached, MAX_PATH, 0,
                                             static_cast<IBindStatusCallback*>(&transfer));
    // The status is checked before the HRESULT because an error page downloads successfully.
    if (transfer.httpStatus() >= kFirstHttpError) {
        *error = "cannot download " + url + " (HTTP status " + std::to_string(transfer.httpStatus()) + ")";
        return false;
    }
    // An abort from OnProgress fails the call too, so the size limit is reported here before the
    // generic failure message.
    if (transfer.exceeded()) {
        *error = url + " is larger than the limit of " + std::to_string(maxSize) + " bytes";
        return false;
    }
    if (FAILED(result) || !cached[0]) {
        *error = "cannot download " + url + " (error " + resultText(result) + ")";
        return false;
    }
    *path = platform::utf8FromUtf16(cached);
    return true;
}

} // namespace vizmora
