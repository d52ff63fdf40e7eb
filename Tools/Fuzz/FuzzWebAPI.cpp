// The managed web API and the rules a request passes before anything goes on the wire. The input's first
// byte chooses the optional steps; the rest is ten texts, each ended by a NUL: response headers, body,
// URL, form field name, form value, file name, content type, request-header name, request-header value
// and a charset name. Each input:
//  - parses the response header text (KavraEngine.WWW.ParseHeaderText) and flattens it again;
//  - makes a request of the URL with the request header through the in-process back end: what reaches
//    the back end holds only headers the request-header rule lets on the wire; the response (the header
//    text, the body) then arrives, and the script reads its headers, its charset's encoding, its text
//    and bytes;
//  - fills a web form with text, number and (chosen) file parts and builds its headers and body;
//  - runs the transcoder's URL and Q encodings, which keep only their stated bytes, and the class
//    library's encodings by name;
//  - checks the URL forms shown in logs and used as cache identities.
// A managed exception is an answer; a crash, a sanitizer report or a broken rule is a finding.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Application/WebTranscoder.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebUrl.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Ref;

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: web API %s\n", what);
    std::abort();
}

template <class Body> void Managed(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException&)
    {
        // Argument and encoding exceptions: the API's answer to what a script may hand it.
    }
}

ke::ByteArray* NewBytes(const std::string& bytes)
{
    ke::ByteArray* array = ke::ByteArray::New(int32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

ManagedString* Text(const std::string& utf8)
{
    return vantor::StringNewWithLength(utf8.data(), utf8.size());
}

void CheckUrlForms(const std::string& url)
{
    const std::string shown = RedactURLForDisplay(url);
    const std::string identity = GetURLCacheIdentity(url);
    for (const std::string* form : {&shown, &identity})
    {
        if (form->find_first_of("?#") != std::string::npos)
            Fail("URL form keeps a query or fragment");
        // Only a text whose "://" follows a scheme has an authority (with user information) to drop.
        const size_t urlScheme = url.find("://");
        const size_t scheme = form->find("://");
        if (urlScheme == std::string::npos || url.find_first_of("/?#") < urlScheme ||
            scheme == std::string::npos)
            continue;
        const size_t end = form->find('/', scheme + 3);
        const std::string authority =
            form->substr(scheme + 3, end == std::string::npos ? std::string::npos : end - scheme - 3);
        if (authority.find('@') != std::string::npos)
            Fail("URL form keeps user information");
    }
}

void CheckEncoded(ke::ByteArray* encoded, const char* kept)
{
    if (encoded == nullptr)
        return;
    for (int32_t i = 0; i < encoded->Count(); ++i)
    {
        const uint8_t byte = encoded->Elements()[i];
        const bool letterOrDigit =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (!letterOrDigit && std::strchr(kept, byte) == nullptr)
            Fail("encoder let a byte through that its rule escapes");
    }
}

void Request(const std::vector<std::string>& parts)
{
    const std::string& headerText = parts[0];
    const std::string& body = parts[1];
    Ref<ke::HeaderDictionary> headers(ke::HeaderDictionary::New());
    ke::HeaderDictionary::set_Item(headers.Get(), Text(parts[7]), Text(parts[8]), nullptr);
    Ref<ke::WWW> www(ke::WWW::New(Text(parts[2]), nullptr, headers.Get()));
    FakeWWW* native = FakeWWW::GetLastCreated();
    if (native == nullptr)
        return;
    for (const auto& header : native->GetRequestHeaders())
        if (!IsValidRequestHeader(header.first, header.second))
            Fail("request header reached the back end against the rule");
    native->OnResponse(200, "OK", headerText, int64_t(body.size()));
    native->OnData(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    native->OnFinish();
    Managed([&] { www->GetResponseHeaders(); });
    Managed([&] { www->ChooseTextEncoding(); });
    Managed([&] { www->GetText(); });
    Managed([&] { www->get_bytes(); });
    Managed([&] { www->get_error(); });
    www->Dispose();
}

void Form(uint8_t choices, const std::vector<std::string>& parts)
{
    Ref<ke::WebForm> form(ke::WebForm::New());
    Managed([&] { form->AddTextField(Text(parts[3]), Text(parts[4])); });
    Managed(
        [&]
        {
            vantor::Encoding* encoding = vantor::Encoding::FindByName(parts[9].c_str());
            form->AddTextFieldWithEncoding(Text(parts[3]), Text(parts[4]),
                                           encoding != nullptr ? encoding : vantor::Encoding::UTF8());
        });
    Managed([&] { form->AddIntField(Text(parts[3]), int32_t(uint32_t(choices) * 0x01010101u)); });
    if (choices & 1)
        Managed(
            [&]
            {
                form->AddBinaryData(Text(parts[3]), NewBytes(parts[1]),
                                    (choices & 2) ? Text(parts[5]) : nullptr,
                                    (choices & 4) ? Text(parts[6]) : nullptr);
            });
    Managed([&] { form->get_headers(); });
    Managed([&] { form->get_data(); });
}

void Encodings(const std::vector<std::string>& parts)
{
    Managed([&] { CheckEncoded(ke::WebTranscoder::UrlEncode(NewBytes(parts[1])), "*-._+%"); });
    Managed(
        [&]
        {
            vantor::Encoding* encoding = vantor::Encoding::FindByName(parts[9].c_str());
            Ref<ManagedString> encoded(ke::WebTranscoder::QuotedPrintableEncode(
                Text(parts[4]), encoding != nullptr ? encoding : vantor::Encoding::UTF8()));
            Ref<ke::ByteArray> bytes(vantor::Encoding::ASCII()->GetBytes(encoded.Get()));
            CheckEncoded(bytes.Get(), "!*+-/=_");
        });
    Managed([&] { ke::WebTranscoder::SevenBitClean(NewBytes(parts[1])); });
    Managed(
        [&]
        {
            vantor::Encoding* encoding = vantor::Encoding::GetByName(Text(parts[9]));
            const std::string& body = parts[1];
            Ref<ManagedString> decoded(
                encoding->GetString(reinterpret_cast<const uint8_t*>(body.data()), int32_t(body.size())));
            Ref<ke::ByteArray> encoded(encoding->GetBytes(decoded.Get()));
            ke::WebTranscoder::SevenBitClean(decoded.Get(), encoding);
        });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    ke::RegisterKavraEngineImage();
    // The engine's internal calls are entered when the runtime starts.
    InstallMainInternalCallList();
    char pattern[] = "/tmp/kavra-fuzz-web-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr || !vantor::WriteGlobalMetadataToFolder(folder) ||
        !ScriptingRuntimeInitialize(folder, folder, 0, nullptr))
        Fail("runtime did not start");
    DeleteFileOrDirectory(folder);
    SetWWWBackendFactory(&FakeWWW::Create);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t choices = input.U8();
    const std::string rest(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    std::vector<std::string> parts;
    for (size_t begin = 0; parts.size() < 10;)
    {
        size_t end = begin < rest.size() ? rest.find('\0', begin) : std::string::npos;
        if (end == std::string::npos)
            end = rest.size();
        parts.push_back(begin < rest.size() ? rest.substr(begin, end - begin) : std::string());
        begin = end + 1;
    }

    Managed(
        [&]
        {
            Ref<ke::HeaderDictionary> table(ke::WWW::ParseHeaderText(Text(parts[0])));
            Ref<ke::TextArray> flat(ke::WWW::FlattenHeaders(table.Get()));
            if (flat->Count() != 2 * ke::HeaderDictionary::get_Count(table.Get(), nullptr))
                Fail("flattened headers differ from the table");
        });
    Managed([&] { Request(parts); });
    Form(choices, parts);
    Encodings(parts);
    WWW::HeaderMap map;
    map[parts[7]] = parts[8];
    const std::string* invalid = FindInvalidRequestHeader(map);
    if ((invalid == nullptr) != IsValidRequestHeader(parts[7], parts[8]))
        Fail("request-header rule answers two ways");
    if (invalid != nullptr)
        DescribeInvalidRequestHeader(*invalid);
    CheckUrlForms(parts[2]);
    fuzz::ResetObjects();
    return 0;
}
