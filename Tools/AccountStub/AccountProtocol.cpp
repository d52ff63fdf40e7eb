/*
 * Turns socket bytes into requests and form fields, and texts into JSON and HTTP replies.
 * ReadRequest collects bytes and hands the whole buffer to ParseHttpRequest after each read until
 * the answer is no longer kIncomplete; ParseFormBody then splits a body by its media type, and
 * FindField looks values up. The functions keep no state between calls. The public parsers build
 * their result in a local and move it to the caller only on success, so a refused input leaves the
 * caller's object as it was.
 */
#include "Tools/AccountStub/AccountProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace accountstub
{
namespace
{
// Changes ASCII letters only and keeps the length, so a position found in the lowered copy is
// valid in the original. ContentTypeParameter and PartName depend on that.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    // Text of blanks and tabs alone has no first character to cut from and becomes empty.
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal digits only, no sign, at most the request limit.
bool ParseLength(const std::string& text, size_t& out)
{
    // Ten digits hold the value to 9999999999, so the sum below cannot wrap in a 64-bit size_t.
    // The request limit itself is applied later, in ParseHttpRequest.
    if (text.empty() || text.size() > 10)
        return false;
    size_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + size_t(c - '0');
    }
    out = value;
    return true;
}

// The parameter of a content type ("boundary"), unquoted; empty when absent.
std::string ContentTypeParameter(const std::string& contentType, const char* name)
{
    const std::string lower = Lower(contentType);
    const std::string key = std::string(name) + "=";
    size_t at = 0;
    while ((at = lower.find(key, at)) != std::string::npos)
    {
        // A match counts only at the start of a parameter. In "xboundary=a; boundary=b" the first
        // hit follows an 'x' and is skipped, the second follows a blank and gives "b". The name
        // passed in must be lower case, as the search runs over the lowered copy.
        if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t')
            break;
        at += key.size();
    }
    if (at == std::string::npos)
        return std::string();
    // Cut from the original text, not the lowered copy, because a multipart boundary is
    // case-sensitive.
    std::string value = contentType.substr(at + key.size());
    if (!value.empty() && value[0] == '"')
    {
        size_t end = value.find('"', 1);
        // A quote that is never closed yields an empty value, which ParseMultipart then refuses as
        // a boundary.
        return end == std::string::npos ? std::string() : value.substr(1, end - 1);
    }
    size_t end = value.find(';');
    return Trim(end == std::string::npos ? value : value.substr(0, end));
}

std::string MediaType(const std::string& contentType)
{
    size_t end = contentType.find(';');
    return Lower(Trim(end == std::string::npos ? contentType : contentType.substr(0, end)));
}

bool ParseUrlEncoded(const std::string& body, FormFields& out)
{
    size_t at = 0;
    // An empty body is a valid form without fields. After the last pair, at becomes size + 1 and
    // ends the loop; a trailing '&' leaves at equal to size and gives one empty pair, which is
    // skipped. "a=1&&b" therefore yields a with "1" and b with an empty value.
    while (at <= body.size() && !body.empty())
    {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(at, end - at);
        if (!pair.empty())
        {
            // The pair is split before decoding, so an escaped "%26" or "%3D" stays part of the
            // name or value. Without '=', substr takes the whole pair as the name.
            size_t equals = pair.find('=');
            std::string name, value;
            if (!DecodeUrlComponent(pair.substr(0, equals), true, name))
                return false;
            if (equals != std::string::npos && !DecodeUrlComponent(pair.substr(equals + 1), true, value))
                return false;
            out.emplace_back(std::move(name), std::move(value));
        }
        at = end + 1;
    }
    return true;
}

// The name parameter of a part's Content-Disposition line.
bool PartName(const std::string& headers, std::string& name)
{
    size_t line = 0;
    while (line < headers.size())
    {
        size_t end = headers.find("\r\n", line);
        if (end == std::string::npos)
            end = headers.size();
        const std::string field = headers.substr(line, end - line);
        size_t colon = field.find(':');
        if (colon != std::string::npos && Lower(Trim(field.substr(0, colon))) == "content-disposition")
        {
            const std::string value = field.substr(colon + 1);
            if (MediaType(value) != "form-data")
                return false;
            const std::string lower = Lower(value);
            // The leading "; " keeps a filename parameter from matching. For the value '
            // form-data; name="user"' the match is at 10, the 8 characters of the pattern move at
            // to 18, the closing quote is at 22, and the name is "user" with its case kept.
            size_t at = lower.find("; name=\"");
            if (at == std::string::npos)
                return false;
            at += 8;
            size_t close = value.find('"', at);
            if (close == std::string::npos)
                return false;
            name = value.substr(at, close - at);
            return true;
        }
        line = end + 2;
    }
    return false;
}

bool ParseMultipart(const std::string& boundary, const std::string& body, FormFields& out)
{
    // An empty boundary would reduce the delimiter to "--", which ordinary content can contain.
    if (boundary.empty() || boundary.size() > 70)
        return false;
    const std::string delimiter = "--" + boundary;
    // The first delimiter may follow a preamble (the engine's forms start with a line break).
    size_t at = body.find(delimiter);
    if (at == std::string::npos)
        return false;
    at += delimiter.size();
    for (;;)
    {
        // At the top of each round, at stands just behind a delimiter, hence never beyond the end
        // of the body, and compare cannot throw. A body that stops right there matches neither
        // test and is refused.
        if (body.compare(at, 2, "--") == 0)
            return true; // the closing delimiter
        if (body.compare(at, 2, "\r\n") != 0)
            return false;
        at += 2;
        size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos)
            return false;
        std::string name;
        if (!PartName(body.substr(at, headersEnd - at), name))
            return false;
        // The content begins after the four bytes of the blank line and ends before the line break
        // that belongs to the next delimiter. Line breaks inside the value are kept, and an empty
        // value gives a length of 0.
        const size_t contentStart = headersEnd + 4;
        size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos)
            return false;
        out.emplace_back(std::move(name), body.substr(contentStart, next - contentStart));
        // Skips the line break's two bytes and the delimiter, which restores the position the loop
        // expects.
        at = next + 2 + delimiter.size();
    }
}
} // namespace

RequestParse ParseHttpRequest(const std::string& bytes, HttpRequest& out, size_t& consumed)
{
    consumed = 0;
    const size_t headEnd = bytes.find("\r\n\r\n");
    // While the blank line is missing, the head may grow only to kMaxHeadBytes; past that the
    // answer is kTooLarge, so a peer cannot keep the buffer growing with an endless head.
    if (headEnd == std::string::npos)
        return bytes.size() > kMaxHeadBytes ? RequestParse::kTooLarge : RequestParse::kIncomplete;
    if (headEnd > kMaxHeadBytes)
        return RequestParse::kTooLarge;
    const size_t lineEnd = bytes.find("\r\n");
    const std::string line = bytes.substr(0, lineEnd);
    const size_t space1 = line.find(' ');
    // When the first blank is missing, the search is skipped: npos + 1 would wrap to 0 and start
    // again from the front.
    const size_t space2 = space1 == std::string::npos ? space1 : line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos || line.compare(space2 + 1, 5, "HTTP/") != 0)
        return RequestParse::kBad;
    HttpRequest request;
    request.method = line.substr(0, space1);
    std::string target = line.substr(space1 + 1, space2 - space1 - 1);
    if (request.method.empty() || target.empty() || target[0] != '/')
        return RequestParse::kBad;
    // The query is cut before decoding, so "/a%3Fb?x=1" gives the path "/a?b" and an escaped
    // question mark does not end it.
    size_t query = target.find('?');
    if (query != std::string::npos)
        target.resize(query);
    // A decoded zero byte is refused because the path would look shorter wherever it is read as a
    // C string.
    if (!DecodeUrlComponent(target, false, request.path) || request.path.find('\0') != std::string::npos)
        return RequestParse::kBad;

    size_t length = 0;
    bool haveLength = false;
    // For a request without header fields, lineEnd equals headEnd, so at starts beyond headEnd and
    // the loop does not run.
    size_t at = lineEnd + 2;
    while (at < headEnd)
    {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos || end > headEnd)
            end = headEnd;
        const std::string field = bytes.substr(at, end - at);
        at = end + 2;
        size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0)
            return RequestParse::kBad;
        const std::string name = Lower(field.substr(0, colon));
        const std::string value = Trim(field.substr(colon + 1));
        if (name == "content-length")
        {
            size_t parsed = 0;
            // A repeated Content-Length is accepted only with the same value; two different
            // lengths would leave the end of the body undecided.
            if (!ParseLength(value, parsed) || (haveLength && parsed != length))
                return RequestParse::kBad;
            length = parsed;
            haveLength = true;
        }
        else if (name == "transfer-encoding")
            return RequestParse::kBad;
        else if (name == "content-type")
            request.contentType = value;
    }
    // Judged from the announced length, before the body arrives: 1048577 is refused at once
    // instead of being collected. Testing length first also keeps the sum that follows small
    // enough not to overflow.
    if (length > kMaxRequestBytes || headEnd + 4 + length > kMaxRequestBytes + kMaxHeadBytes)
        return RequestParse::kTooLarge;
    if (bytes.size() < headEnd + 4 + length)
        return RequestParse::kIncomplete;
    request.body = bytes.substr(headEnd + 4, length);
    // Bytes after this position belong to whatever follows the request. ReadRequest drops them, as
    // it reads a single request.
    consumed = headEnd + 4 + length;
    out = std::move(request);
    return RequestParse::kComplete;
}

bool ParseFormBody(const std::string& contentType, const std::string& body, FormFields& out)
{
    FormFields fields;
    const std::string type = MediaType(contentType);
    bool ok = false;
    if (type == "application/x-www-form-urlencoded")
        ok = ParseUrlEncoded(body, fields);
    else if (type == "multipart/form-data")
        ok = ParseMultipart(ContentTypeParameter(contentType, "boundary"), body, fields);
    if (ok)
        out = std::move(fields);
    return ok;
}

const std::string* FindField(const FormFields& fields, const std::string& name)
{
    // Names compare case-sensitively and the first of several equal names wins. The pointer leads
    // into the vector, so it is valid only while the fields exist unchanged.
    for (const auto& field : fields)
        if (field.first == name)
            return &field.second;
    return nullptr;
}

bool DecodeUrlComponent(const std::string& text, bool plusIsBlank, std::string& out)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '%')
        {
            // A digit missing at the end of the text counts as -1, so "%4" is refused without
            // reading past the end. "%41" gives 4 * 16 + 1 = 65, an 'A'; i moves by 2 here and by
            // 1 in the loop header.
            const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            decoded += char(high * 16 + low);
            i += 2;
        }
        else if (c == '+' && plusIsBlank)
            decoded += ' ';
        else
            decoded += c;
    }
    out = std::move(decoded);
    return true;
}

std::string JsonQuote(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because a signed char would make the bytes of a UTF-8 sequence negative, and the
    // test against 0x20 would escape them as control characters.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", c);
                out += escape;
            }
            else
                out += char(c);
        }
    }
    return out + "\"";
}

std::string RegexEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\\':
        case '*':
        case '+':
        case '?':
        case '|':
        case '{':
        case '[':
        case '(':
        case ')':
        case '^':
        case '$':
        case '.':
        case '#':
        case ' ':
            out += '\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

RequestParse ReadRequest(int socket, HttpRequest& out, int pollMilliseconds, const std::function<bool()>& keepWaiting)
{
    std::string bytes;
    size_t consumed = 0;
    RequestParse parsed = RequestParse::kIncomplete;
    char buffer[8192];
    // keepWaiting is asked again before each poll, so a stop is noticed after about one
    // pollMilliseconds even when the peer sends nothing.
    while (parsed == RequestParse::kIncomplete && keepWaiting())
    {
        pollfd p{socket, POLLIN, 0};
        const int ready = poll(&p, 1, pollMilliseconds);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t n = read(socket, buffer, sizeof(buffer));
        // A peer that closes early leaves parsed at kIncomplete, which is how the caller tells a
        // broken-off request from a refused one.
        if (n <= 0)
            break;
        bytes.append(buffer, size_t(n));
        // Parsing starts over from the first byte each time, since a read can end in the middle of
        // a line. The parser's limits also bound this buffer.
        parsed = ParseHttpRequest(bytes, out, consumed);
    }
    return parsed;
}

void SendAll(int socket, const std::string& bytes)
{
    for (size_t at = 0; at < bytes.size();)
    {
        // send may take only part of the bytes, so at advances by the count it reports and the
        // rest goes out in the next round.
        const ssize_t n = send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += size_t(n);
    }
}

const char* StatusText(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // The status line still gets a phrase for a code without an entry here.
        return "Unknown";
    }
}

std::string HttpResponse(int status, const std::string& body, const char* contentType)
{
    // The length counts bytes, not characters, as Content-Length requires for UTF-8 text. The body
    // is inserted unchanged, so it must already be in its final form.
    return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\nContent-Type: " +
           contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace accountstub
