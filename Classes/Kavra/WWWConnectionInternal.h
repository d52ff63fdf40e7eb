#pragma once

// The connection layer's own pieces, for its tests and its fuzz target to drive from memory without a
// server: the URL parts it checks a request against, and the record a transfer's libcurl callbacks fill
// for the pump to deliver. Nothing else includes this.

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Kavra/WWWConnection.h"

namespace wwwconnection
{
// The parts of a URL, decoded where asked; valid false for a text libcurl does not take as a URL.
// Scheme and host are lower-cased; the port is the scheme's default when the URL names none.
struct URLParts
{
    std::string scheme, host, port, user, password;
    bool valid = false;
};
URLParts ParseURL(const std::string& url);
// Whether libcurl (and with it the TLS library) was started: the first request starts it, a pump alone
// never does.
bool IsTransferLibraryStarted();
} // namespace wwwconnection

// What libcurl's callbacks collect for the pump to deliver: they never call the delegate themselves.
struct KavraURLConnection::Transfer
{
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    KavraURLConnection* owner = nullptr;

    // The response being read (reset by each status line, so interim responses drop out).
    long status = 0;
    KavraHeaderDictionary headers;
    bool headersComplete = false;
    bool responseDelivered = false;
    // A redirect or an authentication challenge: handled here, never shown to the delegate as data.
    bool intercepted = false;
    std::string location;
    std::string authenticate;

    std::vector<uint8_t> pending;
    int64_t received = 0;
    bool tooLarge = false;

    curl_off_t uploaded = 0;
    curl_off_t uploadTotal = 0;
    curl_off_t uploadReported = 0;

    // libcurl's header callback: one header line (status line, field or the blank end) of `size * count`
    // bytes, not NUL-terminated. Answers the bytes taken; 0 ends the transfer (a redirect or challenge).
    static size_t Header(char* data, size_t size, size_t count, void* user);
    // libcurl's write callback: body bytes; CURL_WRITEFUNC_ERROR past the response limit.
    static size_t Write(char* data, size_t size, size_t count, void* user);
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded);
};
