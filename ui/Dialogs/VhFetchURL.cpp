#include "VhFetchURL.h"

#include "VhError.h"
#include "VhLanguage.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace
{
struct Body
{
    std::string text;
    size_t limit = 0;
    bool overflow = false;
};

size_t Append(char* data, size_t size, size_t count, void* user)
{
    Body& body = *static_cast<Body*>(user);
    const size_t bytes = size * count;
    if (body.text.size() + bytes > body.limit)
    {
        body.overflow = true;
        return 0;
    }
    body.text.append(data, bytes);
    return bytes;
}

// libcurl's progress call: a stop request ends the transfer.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& stopped = *static_cast<const std::function<bool()>*>(user);
    return stopped && stopped() ? 1 : 0;
}

VhString Text(const char* key, const char* defaultText)
{
    return VhLanguage::GetInstance()->Translate(key, defaultText, false);
}

[[noreturn]] void ThrowURLError(int32_t code)
{
    VH_THROW_MSG(VhGeneralErr,
                 VhString::Format(Text("OnlineToolURLErr", "URL error! %d").CStr(), code).CStr());
}

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The scheme of the address; a malformed one is its URL error.
std::string SchemeOf(const VhString& address)
{
    Url url(curl_url(), &curl_url_cleanup);
    if (!url) ThrowURLError(CURLUE_OUT_OF_MEMORY);
    CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, address.CStr(), 0);
    char* scheme = nullptr;
    if (code == CURLUE_OK) code = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    if (code != CURLUE_OK) ThrowURLError(code);
    std::string result(scheme);
    curl_free(scheme);
    return result;
}
} // namespace

VhString VhFetchURL(const VhString& address, const VhFetchSettings& settings, VhString* failure)
{
    static const CurlGlobal global;
    const std::string scheme = SchemeOf(address);
    if (scheme != "https" && scheme != "http" && scheme != "file")
        ThrowURLError(CURLUE_UNSUPPORTED_SCHEME);

    Easy easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy)
        VH_THROW_MSG(VhGeneralErr, Text("OnlineToolStreamErr", "Get input stream failed!").CStr());
    CURL* curl = easy.get();
    Body body;
    body.limit = settings.maxBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.CStr());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http,file");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.IsEmpty())
    {
        // The named bundle in addition to the system's folder of trusted certificates.
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.CStr());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (settings.noProxy) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(settings.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &settings.stopped);

    const CURLcode code = curl_easy_perform(curl);
    if (body.overflow || code == CURLE_FILESIZE_EXCEEDED)
        VH_THROW_MSG(VhGeneralErr, "The version file is too large");
    if (code == CURLE_URL_MALFORMAT) ThrowURLError(CURLUE_MALFORMED_INPUT);
    if (code == CURLE_UNSUPPORTED_PROTOCOL) ThrowURLError(CURLUE_UNSUPPORTED_SCHEME);
    VhString reason;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        reason = "Stopped";
    else if (code != CURLE_OK)
        reason = errorText[0] ? errorText : curl_easy_strerror(code);
    else if (scheme != "file" && (status < 200 || status > 299))
        reason = VhString(("HTTP status " + std::to_string(status)).c_str());
    else if (body.text.empty())
        reason = "Empty answer";
    if (!reason.IsEmpty())
    {
        if (failure) *failure = reason;
        return VhString();
    }
    return VhString(body.text.data(), int32_t(body.text.size()));
}
