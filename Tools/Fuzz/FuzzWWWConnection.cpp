// The connection layer without a server: the response-header callback libcurl calls with each header
// line, and the URL reading that decides where a request may go. The input's first byte sets the
// response limit's scale; then, up to a NUL, the header lines (each ended by its LF), then up to the next
// NUL the request's URL, and the rest is body bytes for the write callback.
//
// Header lines go one at a time, as libcurl hands them over. After each, the status is the last status
// line's, the fields hold each name once, and a transfer is only ended on the blank line of a redirect
// with a Location or a challenge with WWW-Authenticate. The URL's user information never survives
// extractUserPassFromUrl, and a redirect is never followed to anything but http or https.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/Kavra/WWWConnection.h"
#include "Classes/Kavra/WWWConnectionInternal.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: connection %s\n", what);
    std::abort();
}

std::string NextPart(fuzz::InputReader& input)
{
    std::string part;
    while (input.RestSize() > 0)
    {
        const char c = char(input.U8());
        if (c == '\0')
            break;
        part.push_back(c);
    }
    return part;
}

void FeedHeaders(KavraURLConnection::Transfer& transfer, const std::string& block)
{
    for (size_t begin = 0; begin < block.size();)
    {
        size_t end = block.find('\n', begin);
        end = end == std::string::npos ? block.size() : end + 1;
        std::string line = block.substr(begin, end - begin);
        begin = end;
        const size_t taken = KavraURLConnection::Transfer::Header(line.data(), 1, line.size(), &transfer);
        if (taken != line.size() && !(taken == 0 && transfer.intercepted))
            Fail("header callback took part of a line");
        if (transfer.intercepted && !transfer.headersComplete)
            Fail("transfer intercepted before its headers ended");
        for (size_t i = 0; i < transfer.headers.size(); ++i)
        {
            if (transfer.headers[i].first.empty())
                Fail("header field without a name");
            for (size_t j = 0; j < i; ++j)
                if (strcasecmp(transfer.headers[i].first.c_str(), transfer.headers[j].first.c_str()) == 0)
                    Fail("header field held twice");
        }
        if (taken == 0)
            break;
    }
}

void CheckURL(const std::string& url, const std::string& location)
{
    const wwwconnection::URLParts parts = wwwconnection::ParseURL(url);
    for (char c : parts.scheme + parts.host)
        if (c >= 'A' && c <= 'Z')
            Fail("scheme or host not lower-cased");
    if (parts.valid && parts.scheme.empty())
        Fail("valid URL without a scheme");
    IsLoopbackHost(parts.host);

    KavraWWWConnectionDelegate delegate;
    const std::string bare = delegate.extractUserPassFromUrl(url);
    const wwwconnection::URLParts bareParts = wwwconnection::ParseURL(bare);
    if (bareParts.valid && (!bareParts.user.empty() || !bareParts.password.empty()))
        Fail("user information kept in the URL");
    delegate.initWithURL(url, nullptr);
    const wwwconnection::URLParts kept = wwwconnection::ParseURL(delegate.url());
    if (kept.valid && (!kept.user.empty() || !kept.password.empty()))
        Fail("user information kept in the delegate's URL");

    const RedirectDecision decision = DecideRedirect(url, location);
    if (decision == kRedirectSameOrigin || decision == kRedirectOtherOrigin)
    {
        const wwwconnection::URLParts target = wwwconnection::ParseURL(location);
        if (!target.valid || (target.scheme != "http" && target.scheme != "https"))
            Fail("redirect followed to a scheme other than http or https");
        if (parts.scheme == "https" && target.scheme == "http")
            Fail("redirect followed from https to http");
    }
    KavraWebViewErrorPage(url);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const int64_t limit = int64_t(input.U8()) * 64;
    const std::string headers = NextPart(input);
    const std::string url = NextPart(input);

    KavraURLConnection::Transfer transfer;
    FeedHeaders(transfer, headers);
    CheckURL(url, transfer.location);

    // The body in two writes against a small limit: what is kept never passes it.
    SetWWWResponseLimit(limit);
    const size_t half = input.RestSize() / 2;
    const uint8_t* body = input.Rest();
    for (size_t count : {half, input.RestSize() - half})
    {
        char* bytes = const_cast<char*>(reinterpret_cast<const char*>(body));
        const size_t taken = KavraURLConnection::Transfer::Write(bytes, 1, count, &transfer);
        if (taken != count && taken != CURL_WRITEFUNC_ERROR)
            Fail("write callback took part of the bytes");
        body += count;
    }
    if (int64_t(transfer.pending.size()) > limit || transfer.received != int64_t(transfer.pending.size()))
        Fail("body passed the response limit");
    SetWWWResponseLimit(kDefaultWWWResponseLimit);
    return 0;
}
