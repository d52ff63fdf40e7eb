// The stub account server's reading of requests: HTTP/1.1 requests from a socket's bytes (request line,
// header fields, Content-Length bodies within the limits), their form bodies (URL-encoded and multipart)
// and the answers of one service kept across inputs. Every byte is outside input: the parsers must
// refuse, never read past the input, and every answer must be a JSON object with an error member.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Tools/AccountStub/AccountProtocol.h"
#include "Tools/AccountStub/AccountService.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: account stub request %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > accountstub::kMaxRequestBytes + accountstub::kMaxHeadBytes + 16)
        return -1;
    static accountstub::AccountService service(accountstub::AccountService::DefaultLowerWinsModes());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    accountstub::HttpRequest request;
    size_t consumed = 0;
    const accountstub::RequestParse parsed = accountstub::ParseHttpRequest(bytes, request, consumed);
    if (parsed != accountstub::RequestParse::kComplete)
    {
        if (consumed != 0)
            Fail("consumed bytes of an incomplete or refused request");
        // The bytes as a form body of either kind.
        accountstub::FormFields fields;
        accountstub::ParseFormBody("application/x-www-form-urlencoded", bytes, fields);
        accountstub::ParseFormBody("multipart/form-data; boundary=b", bytes, fields);
        return 0;
    }
    if (consumed > size || request.body.size() > consumed || request.path.empty() || request.path[0] != '/')
        Fail("made a request beyond its bytes");
    accountstub::FormFields fields;
    if (accountstub::ParseFormBody(request.contentType, request.body, fields))
        for (const auto& field : fields)
            if (field.first.size() + field.second.size() > request.body.size())
                Fail("made a field longer than its body");
    const accountstub::ServiceReply reply = service.Handle(request);
    if (reply.status == 200 && request.path != "/HWStats.cgi" &&
        (reply.body.empty() || reply.body[0] != '{' || reply.body.find("\"error\":") == std::string::npos))
        Fail("answered without an error member");
    return 0;
}
