#pragma once

// The account server's side of its protocol, shared by the stub program, the tests' in-process stand-in
// and the fuzz target: HTTP/1.1 requests read from a socket's bytes, form bodies (URL-encoded and
// multipart, text fields in order), JSON texts and the regular-expression escape that the profile
// download applies before JSON. Plain C++, no engine; every parser takes outside bytes and bounds them.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace accountstub
{
// Requests larger than this (head and body) are refused.
inline constexpr size_t kMaxRequestBytes = 1u << 20;
inline constexpr size_t kMaxHeadBytes = 16u << 10;

struct HttpRequest
{
    std::string method;
    std::string path; // the target without its query, percent-decoded; "/" at least
    std::string contentType;
    std::string body;
};

enum class RequestParse
{
    kIncomplete, // more bytes are needed
    kComplete,   // `consumed` bytes make one request
    kBad,        // not a request this server reads: answer 400 and close
    kTooLarge,   // head or body beyond the limits: answer 413 and close
};

// One request from the start of `bytes`: the request line, the header fields (Content-Length and
// Content-Type are read; chunked bodies are refused) and the body.
RequestParse ParseHttpRequest(const std::string& bytes, HttpRequest& out, size_t& consumed);

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The fields of a form body in order: application/x-www-form-urlencoded or multipart/form-data (the
// boundary from the content type, quoted or not). False for another type or a malformed body.
bool ParseFormBody(const std::string& contentType, const std::string& body, FormFields& out);
// The first value of a field, or null.
const std::string* FindField(const FormFields& fields, const std::string& name);

// "%HH" decoded and "+" as a blank (form values); false for a broken escape.
bool DecodeUrlComponent(const std::string& text, bool plusIsBlank, std::string& out);

// A JSON string literal of UTF-8 text (quotes, backslash and control characters escaped).
std::string JsonQuote(const std::string& text);
// The regular-expression escape: a backslash before \ * + ? | { [ ( ) ^ $ . # and the blank; tab, line
// feed, carriage return and form feed as \t \n \r \f. The exact inverse of the client's unescape.
std::string RegexEscape(const std::string& text);

// Reads one request from a connected socket: polls in steps of `pollMilliseconds` while `keepWaiting`
// answers true, and stops at a closed connection (kIncomplete) or a refused request.
RequestParse ReadRequest(int socket, HttpRequest& out, int pollMilliseconds, const std::function<bool()>& keepWaiting);
// Sends all bytes (no SIGPIPE); stops quietly when the peer is gone.
void SendAll(int socket, const std::string& bytes);

// A whole response with Content-Length and Connection: close.
std::string HttpResponse(int status, const std::string& body, const char* contentType = "application/json");
const char* StatusText(int status);
} // namespace accountstub
