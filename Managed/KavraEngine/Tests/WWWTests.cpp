/*
 * Checks the managed WWW class and the internal calls beneath it, from request headers and post
 * data to response bytes, text, textures and errors. WebRequestTest swaps the native back end for
 * ScriptedWWW, which records what it was created with and lets a test play the response by hand.
 * The usual path there is Start, then Finish, then reads through the managed handle, then
 * TearDownRequest, with ScriptedWWW::last and the fixture's native pointer as the shared state.
 * WebRequestLoopbackTest instead sends real HTTP requests to a server on this machine and pumps
 * the updates itself until the request is done.
 */
#include "Managed/KavraEngine/Application/WWW.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Classes/Kavra/WWWConnection.h"
#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Host/NetAccess.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Tests/Web/LoopbackHttpServer.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/Bindings/WebBindings.h"
#include "Runtime/Scripting/ScriptRandom.h"

namespace ke = kavraengine;

namespace
{
using enginetest::Catch;
using enginetest::Raised;
using Headers = std::map<std::string, std::string>;

constexpr const char* kDisposed = "WWW class has already been disposed.";
constexpr const char* kCachedRefusal = "WWWCached data can only be accessed using the assetBundle property!";

// Null passes through as a null managed string, so the case tables can write nullptr for a missing
// name, value or URL.
vantor::ManagedString* S(const char* text)
{
    return text != nullptr ? vantor::StringNew(text) : nullptr;
}

// A null string becomes the visible text "(null)", which keeps it apart from an empty string in
// comparisons and failure messages.
std::string Utf8(vantor::ManagedString* text)
{
    return text != nullptr ? ScriptingStringToUtf8(text) : "(null)";
}

// Built from pointer and count, so NUL bytes inside the data survive the comparison.
std::string Bytes(ke::ByteArray* bytes)
{
    return bytes != nullptr
               ? std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->Count()))
               : "(null)";
}

ke::ByteArray* NewBytes(const std::string& bytes)
{
    ke::ByteArray* out = ke::ByteArray::New(int32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out->Elements(), bytes.data(), bytes.size());
    return out;
}

// Nulls in the list become null elements.
ke::TextArray* NewTexts(const std::vector<const char*>& texts)
{
    ke::TextArray* out = ke::TextArray::New(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        out->Elements()[i] = S(texts[i]);
    return out;
}

// Walks the dictionary's own slot arrays instead of looking names up; a slot with a negative hash
// holds no entry and is skipped. The result is sorted by name, so comparisons do not depend on
// slot order.
Headers ToMap(ke::HeaderDictionary* table)
{
    Headers out;
    for (int32_t slot = 0; slot < table->_count; ++slot)
        if (table->_hashes->Elements()[slot] >= 0)
            out[Utf8(table->_keys->Elements()[slot].Get())] = Utf8(table->_values->Elements()[slot].Get());
    return out;
}

// Keeps the array's order, unlike ToMap, because the flattening tests check which value follows
// which name.
std::vector<std::string> ToList(ke::TextArray* texts)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < texts->Count(); ++i)
        out.push_back(Utf8(texts->Elements()[i].Get()));
    return out;
}

// The first line of every captured log entry (the log adds the file and line below it).
std::vector<std::string> Lines(const ScopedLogCapture& log)
{
    std::vector<std::string> out;
    // Without a line break find gives npos, and substr then keeps the whole entry.
    for (const std::string& text : log.Texts())
        out.push_back(text.substr(0, text.find('\n')));
    return out;
}

// Gives 0 when the body raises nothing, so an expected failure code also proves that something was
// raised. Other C++ exceptions pass through.
int32_t HResultOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return static_cast<vantor::Exception*>(e.GetObject())->_HResult;
    }
    return 0;
}

// A request whose kind and cross-domain answer the test picks; it keeps what WWW::Create handed on.
class ScriptedWWW : public BufferedWWW
{
public:
    // The pointer and length are kept exactly as received, because a null array and an empty one
    // cannot be told apart from the buffered post data. The pointer is only compared with null,
    // never read through.
    ScriptedWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers)
        : BufferedWWW(url, postData, postLength, headers, false, 0, 0), postPointer(postData),
          postLength(postLength)
    {
    }
    // Kind and policy are read afresh at each call, so a test can change them in the middle of a
    // request.
    int GetType() override { return kind; }
    int GetSecurityPolicy() override { return policy; }
    // Only sets a flag, which lets the tests tell Dispose, which cancels, from the finaliser,
    // which does not.
    void Cancel() override { cancelled = true; }

    // With 2 the handle treats the request as a cached download and refuses bytes and texture.
    int kind = 1;
    // With 0 reading the bytes raises a SecurityException; 1 lets them through.
    int policy = 1;
    bool cancelled = false;
    const void* postPointer;
    int postLength;
    // Not an owning reference: it is valid only while the handle or a test still holds the
    // request. Tests set it to null first when they need to prove that no request was created.
    static inline ScriptedWWW* last = nullptr;
};

// Stands in for the real back end. The new request's first reference belongs to the caller, so the
// managed handle is what releases it. The last three arguments are ignored.
WWW* CreateScripted(const char* url, const void* postData, int postLength, const WWW::HeaderMap& headers,
                    bool, uint32_t, uint32_t)
{
    ScriptedWWW::last = new ScriptedWWW(url, postData, postLength, headers);
    return ScriptedWWW::last;
}

class WebRequestTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetWWWBackendFactory(&CreateScripted);
    }
    void TearDown() override
    {
        // Clears both factories before the base teardown, so a texture factory installed by one
        // test cannot answer in the next.
        SetWWWTextureFactory(nullptr);
        SetWWWBackendFactory(nullptr);
        EngineTest::TearDown();
    }

    // A request made by the one-argument constructor, with the test's own reference of the native request
    // so that it can be looked at after the handle let go of it.
    ke::WWW* Start(const char* url = "http://127.0.0.1/lap")
    {
        ke::WWW* www = ke::WWW::New(S(url));
        native = ScriptedWWW::last;
        // The request now has two references, the handle's and the test's. After Dispose the count
        // must be 1, which the tests check.
        native->Retain();
        return www;
    }
    // Plays a whole response in its natural order: status and headers, then the body, then the
    // end. The status is 200 in every case, and the header text goes in unaltered so that damaged
    // headers can be tried too.
    void Finish(const std::string& headerText, const std::string& body)
    {
        native->OnResponse(200, "OK", headerText, int64_t(body.size()));
        native->OnData(reinterpret_cast<const uint8_t*>(body.data()), body.size());
        native->OnFinish();
    }
    // Drops the handle's reference first and the test's own second. The native pointer must not be
    // used after this until Start sets it again.
    void TearDownRequest(ke::WWW* www)
    {
        www->Dispose();
        native->Release();
    }

    ScriptedWWW* native = nullptr;
};

// The array is flat, with names at even positions and values at odd ones.
TEST_F(WebRequestTest, HeaderArraysBecomeTheRequestHeaders)
{
    struct Case
    {
        const char* name;
        bool nullArray;
        std::vector<const char*> elements;
        Headers expected;    // besides the version header
        const char* dropped; // the name logged as dropped, or null
    };
    // A trailing name without a value vanishes silently: three elements give one pair and no log
    // line. Refused pairs are logged by name, and the pairs after them are still sent.
    const Case cases[] = {
        {"null array", true, {}, {}, nullptr},
        {"pairs", false, {"Accept", "*/*", "X-Lap", "3"}, {{"Accept", "*/*"}, {"X-Lap", "3"}}, nullptr},
        {"odd tail dropped", false, {"Accept", "*/*", "X-Tail"}, {{"Accept", "*/*"}}, nullptr},
        {"later key wins", false, {"X-Lap", "1", "X-Lap", "2"}, {{"X-Lap", "2"}}, nullptr},
        {"null value is empty", false, {"X-Lap", nullptr}, {{"X-Lap", ""}}, nullptr},
        {"null name is refused", false, {nullptr, "v", "X-Lap", "1"}, {{"X-Lap", "1"}}, ""},
        {"injected line refused",
         false,
         {"X-Score", "1\r\nX-Admin: yes", "X-Lap", "1"},
         {{"X-Lap", "1"}},
         "X-Score"},
        {"name with a blank refused", false, {"Bad Name", "1"}, {}, "Bad Name"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        // Calling InitWWW directly bypasses FlattenHeaders, which yields whole pairs and raises on
        // a null value. Only so can null elements and odd lengths reach the header check.
        vantor::Ref<ke::WWW> www(vantor::New<ke::WWW>());
        ke::icall::Get_WWW_InitWWW()(www.Get(), S("http://127.0.0.1/lap"), nullptr,
                                     c.nullArray ? nullptr : NewTexts(c.elements));
        ASSERT_NE(www->m_Ptr, nullptr) << c.name;
        Headers expected = c.expected;
        // The version header is expected in every case, even when the array is null.
        expected["X-Kavra-Version"] = "4.7.2f1";
        const WWW::HeaderMap& sent = ScriptedWWW::last->GetRequestHeaders();
        EXPECT_EQ(Headers(sent.begin(), sent.end()), expected) << c.name;
        // An empty dropped name still expects a log line, since a null name is logged as "". Only
        // a null pointer here means that nothing may be logged.
        if (c.dropped != nullptr)
            EXPECT_EQ(Lines(log),
                      std::vector<std::string>{std::string("The request header \"") + c.dropped +
                                               "\" was dropped: a name must be an HTTP token and a "
                                               "value must not contain CR, LF or NUL."})
                << c.name;
        else
            EXPECT_EQ(log.Count(), 0u) << c.name << log.All();
        www->Dispose();
    }
}

// Cut at the U+0000 the request would go to another host than the one a script checked.
TEST_F(WebRequestTest, AURLHoldingANulFailsBeforeAnyRequestIsMade)
{
    ScriptedWWW::last = nullptr;
    vantor::Ref<ke::WWW> www(vantor::New<ke::WWW>());
    // The length is counted from the array less its terminator: 17 characters, the NUL and 11 more
    // make 29. A length found by scanning for a NUL would stop at 17.
    const char16_t cut[] = u"http://a.example/\0.b.example/";
    ke::icall::Get_WWW_InitWWW()(
        www.Get(), vantor::StringNewUtf16(cut, int32_t(sizeof(cut) / sizeof(cut[0]) - 1)), nullptr, nullptr);
    EXPECT_EQ(ScriptedWWW::last, nullptr) << "nothing reached the back end";
    // A bad URL does not raise. The handle gets a native request that is already done and carries
    // the error.
    ASSERT_NE(www->m_Ptr, nullptr);
    EXPECT_TRUE(www->get_isDone());
    EXPECT_EQ(Utf8(www->get_error()), "The URL is not valid.");
    www->Dispose();
}

// A null array must arrive as a null pointer with length -1, while an empty array arrives as a
// non-null pointer with length 0.
TEST_F(WebRequestTest, PostDataPassesAsPointerAndLength)
{
    struct Case
    {
        const char* name;
        bool nullArray;
        std::string bytes;
        int length;
    };
    const Case cases[] = {
        {"null", true, "", -1}, {"empty", false, "", 0}, {"three bytes", false, std::string("a\0b", 3), 3}};
    for (const Case& c : cases)
    {
        ke::ByteArray* post = c.nullArray ? nullptr : NewBytes(c.bytes);
        vantor::Ref<ke::WWW> www(ke::WWW::New(S("http://127.0.0.1/post"), post, nullptr));
        // No extra reference is taken, so the request may only be looked at before Dispose.
        ScriptedWWW* request = ScriptedWWW::last;
        EXPECT_EQ(request->postLength, c.length) << c.name;
        EXPECT_EQ(request->postPointer == nullptr, c.nullArray) << c.name;
        EXPECT_EQ(request->GetPostData(), c.bytes) << c.name;
        www->Dispose();
    }
}

TEST_F(WebRequestTest, ConstructorFlattensItsTable)
{
    vantor::Ref<ke::HeaderDictionary> headers(ke::HeaderDictionary::New());
    ke::HeaderDictionary::set_Item(headers.Get(), S("X-Lap"), S("2"), nullptr);
    ke::HeaderDictionary::set_Item(headers.Get(), S("Accept"), S("*/*"), nullptr);
    vantor::Ref<ke::WWW> www(ke::WWW::New(S("http://127.0.0.1/post"), NewBytes("x=1"), headers.Get()));
    const WWW::HeaderMap& sent = ScriptedWWW::last->GetRequestHeaders();
    EXPECT_EQ(Headers(sent.begin(), sent.end()),
              (Headers{{"Accept", "*/*"}, {"X-Lap", "2"}, {"X-Kavra-Version", "4.7.2f1"}}));
    EXPECT_EQ(ScriptedWWW::last->GetPostData(), "x=1");
    www->Dispose();

    // A null value cannot be flattened: the constructor raises before any request is made.
    ke::HeaderDictionary::set_Item(headers.Get(), S("X-Null"), nullptr, nullptr);
    // Cleared so that the null check below proves the exception came before the back end was asked
    // for a request.
    ScriptedWWW::last = nullptr;
    EXPECT_EQ(Catch([&] { ke::WWW::New(S("http://127.0.0.1/post"), nullptr, headers.Get()); }).className,
              "NullReferenceException");
    EXPECT_EQ(ScriptedWWW::last, nullptr);
}

// The casts pick the overload, since a bare nullptr would fit both. A null table gives a null
// array, but an empty table gives an empty array.
TEST_F(WebRequestTest, FlattenHeadersOfBothTables)
{
    EXPECT_EQ(ke::WWW::FlattenHeaders(static_cast<ke::HeaderDictionary*>(nullptr)), nullptr);
    EXPECT_EQ(ke::WWW::FlattenHeaders(static_cast<vantor::Hashtable*>(nullptr)), nullptr);

    vantor::Ref<ke::HeaderDictionary> typed(ke::HeaderDictionary::New());
    ke::HeaderDictionary::set_Item(typed.Get(), S("B"), S("2"), nullptr);
    ke::HeaderDictionary::set_Item(typed.Get(), S("A"), S("1"), nullptr);
    // Setting an existing name replaces the value and keeps its place: B=2, A=1, B=3 flattens to
    // B, 3, A, 1.
    ke::HeaderDictionary::set_Item(typed.Get(), S("B"), S("3"), nullptr);
    EXPECT_EQ(ToList(ke::WWW::FlattenHeaders(typed.Get())), (std::vector<std::string>{"B", "3", "A", "1"}));

    // The untyped table, as a form's headers come.
    vantor::Ref<vantor::Hashtable> untyped(vantor::Hashtable::New());
    untyped->Set(S("Content-Type"), S("text/plain"));
    untyped->Set(S("X-Laps"), S("12"));
    EXPECT_EQ(ToList(ke::WWW::FlattenHeaders(untyped.Get())),
              (std::vector<std::string>{"Content-Type", "text/plain", "X-Laps", "12"}));
    untyped->Set(S("X-Null"), nullptr);
    EXPECT_EQ(Catch([&] { ke::WWW::FlattenHeaders(untyped.Get()); }).className, "NullReferenceException");
    EXPECT_EQ(ke::WWW::FlattenHeaders(ke::HeaderDictionary::New())->Count(), 0);
}

// Dispose cancels the request, releases the handle's reference and clears m_Ptr. From then on each
// reading call has to raise the same exception with the same message.
TEST_F(WebRequestTest, DisposedRequestRaisesOnEveryCallButDestroy)
{
    vantor::Ref<ke::WWW> www(Start());
    www->Dispose();
    EXPECT_TRUE(native->cancelled);
    EXPECT_EQ(native->GetReferenceCount(), 1);
    EXPECT_EQ(www->m_Ptr, nullptr);

    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"isDone", [&] { www->get_isDone(); }},
        {"responseHeadersString", [&] { www->get_responseHeadersString(); }},
        {"GetResponseHeaders", [&] { www->GetResponseHeaders(); }},
        {"bytes", [&] { www->get_bytes(); }},
        {"GetText", [&] { www->GetText(); }},
        {"ChooseTextEncoding", [&] { www->ChooseTextEncoding(); }},
        {"error", [&] { www->get_error(); }},
        {"texture", [&] { www->get_texture(); }},
    };
    for (const Case& c : cases)
    {
        Raised raised = Catch(c.call);
        EXPECT_EQ(raised.className, "NullReferenceException") << c.name;
        EXPECT_EQ(raised.message, kDisposed) << c.name;
    }
    // Destroying again, or a null handle, does nothing.
    EXPECT_EQ(Catch([&] { www->Dispose(); }).className, "(nothing raised)");
    EXPECT_EQ(Catch([] { ke::icall::Get_WWW_DestroyWWW()(nullptr, 1); }).className, "(nothing raised)");
    EXPECT_EQ(Catch([] { ke::icall::Get_WWW_get_isDone()(nullptr); }).message, kDisposed);
    // Still only the test's reference: the second Dispose must not release the request again.
    EXPECT_EQ(native->GetReferenceCount(), 1);
    native->Release();
}

// The finaliser gives up the reference and clears m_Ptr as Dispose does, but leaves the request
// uncancelled.
TEST_F(WebRequestTest, FinaliserReleasesWithoutCancelling)
{
    vantor::Ref<ke::WWW> www(Start());
    // The search is limited to WWW itself, so a finaliser inherited from a base class cannot
    // satisfy the test.
    const vantor::Method* finalize =
        vantor::FindMethod(vantor::ClassOf<ke::WWW>(), "Finalize", 0, vantor::kSearchThisClassOnly);
    ASSERT_NE(finalize, nullptr);
    vantor::Object* exception = nullptr;
    vantor::RuntimeInvoke(finalize, www.Get(), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(native->cancelled);
    EXPECT_EQ(native->GetReferenceCount(), 1);
    EXPECT_EQ(www->m_Ptr, nullptr);
    native->Release();
}

// Before the end of the response, the error is null and the bytes are an empty array, not null.
// Headers and text raise instead, each with its own message.
TEST_F(WebRequestTest, UnfinishedRequestRefusesHeadersAndText)
{
    vantor::Ref<ke::WWW> www(Start());
    EXPECT_FALSE(www->get_isDone());
    EXPECT_EQ(www->get_error(), nullptr);
    ke::ByteArray* bytes = www->get_bytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->Count(), 0);

    Raised headers = Catch([&] { www->GetResponseHeaders(); });
    Raised text = Catch([&] { www->GetText(); });
    EXPECT_EQ(headers.className, "KavraException");
    EXPECT_EQ(text.className, "KavraException");
    EXPECT_EQ(headers.message,
              "The response headers of a WWW request cannot be read before the request has finished.");
    EXPECT_EQ(text.message, "The text of a WWW request cannot be read before the request has finished.");
    EXPECT_EQ(HResultOf([&] { www->GetResponseHeaders(); }), ke::kKavraExceptionHResult);
    EXPECT_EQ(HResultOf([&] { www->GetText(); }), ke::kKavraExceptionHResult);
    TearDownRequest(www.Get());
}

TEST_F(WebRequestTest, BytesErrorAndTextureFollowTheRequest)
{
    vantor::Ref<ke::WWW> www(Start());
    Finish("", std::string("a\0c", 3));
    EXPECT_EQ(Bytes(www->get_bytes()), std::string("a\0c", 3));
    EXPECT_EQ(www->get_error(), nullptr);
    // A failure reported after the end of the response still shows up in the handle's error.
    native->OnFailure("404: Not Found");
    EXPECT_EQ(Utf8(www->get_error()), "404: Not Found");

    // A refused cross-domain policy raises; a cached download is logged and gives null.
    native->policy = 0;
    Raised refused = Catch([&] { www->get_bytes(); });
    EXPECT_EQ(refused.className, "SecurityException");
    EXPECT_EQ(refused.message, "No valid crossdomain policy available to allow access");
    native->policy = 1;
    native->kind = 2;
    {
        ScopedLogCapture log;
        EXPECT_EQ(www->get_bytes(), nullptr);
        EXPECT_EQ(www->GetTexture(true), nullptr);
        // One line comes from the bytes and one from the texture; both refusals use the same text.
        EXPECT_EQ(Lines(log), (std::vector<std::string>{kCachedRefusal, kCachedRefusal}));
    }
    native->kind = 1;
    TearDownRequest(www.Get());
}

// Three outcomes are covered: no factory logs a line and gives null, a factory that returns null
// raises, and a real object comes back wrapped.
TEST_F(WebRequestTest, TextureGoesThroughTheInstalledFactory)
{
    vantor::Ref<ke::WWW> www(Start());
    Finish("", "not an image");
    {
        ScopedLogCapture log;
        EXPECT_EQ(www->get_texture(), nullptr);
        EXPECT_EQ(Lines(log),
                  std::vector<std::string>{"WWW.texture is not available: no texture support is installed."});
    }

    // The factory lambda captures nothing, so the object to return and the flag it saw travel
    // through statics.
    static ::Object* s_Made = nullptr;
    static bool s_NonReadable = false;
    SetWWWTextureFactory(
        [](WWW&, bool markNonReadable) -> ::Object*
        {
            s_NonReadable = markNonReadable;
            return s_Made;
        });
    // Statics keep their value if the test is repeated in one process, so the pointer is cleared
    // again here.
    s_Made = nullptr;
    Raised gone = Catch([&] { www->GetTexture(true); });
    EXPECT_EQ(gone.className, "NullReferenceException");
    EXPECT_EQ(gone.message, "GetRef");

    GameObject* made = CreateGameObjectWithComponents("Texture", "Transform", nullptr);
    s_Made = made;
    ke::Object* wrapper = www->GetTexture(true);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetInstanceID(), made->GetInstanceID());
    EXPECT_TRUE(s_NonReadable);
    // The plain texture property asks for a readable texture, so the flag has to turn from true to
    // false.
    www->get_texture();
    EXPECT_FALSE(s_NonReadable);
    // s_Made still points at the destroyed object, so no texture may be read after this.
    DestroyGameObjectHierarchy(*made);
    TearDownRequest(www.Get());
}

// Covers the parser's rules: CR and LF each end a line, and the first colon followed by a blank
// splits it. ASCII letters in names are lowered, and a later line replaces an earlier one of the
// same name.
TEST_F(WebRequestTest, HeaderTextTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        Headers expected;
    };
    // Values are not trimmed: "X-Pad:  b " loses only the separator's own blank and gives " b ". A
    // status line counts only at the very start of the text, so one leading break is enough to
    // lose it. The non-ASCII literals are split because the D after \xB0 would otherwise be read
    // as part of the hex escape.
    const Case cases[] = {
        {"empty", "", {}},
        {"platform lines",
         "Content-Type: text/plain\nX-Lap: 1:02\n",
         {{"content-type", "text/plain"}, {"x-lap", "1:02"}}},
        {"status line and CRLF",
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Pad:  b \r\n\r\n",
         {{"STATUS", "HTTP/1.1 200 OK"}, {"content-length", "4"}, {"x-pad", " b "}}},
        {"status text only on the first line", "X-A: 1\nHTTP/1.1 200 OK\n", {{"x-a", "1"}}},
        {"later line wins", "Set-Cookie: a\nset-cookie: b\n", {{"set-cookie", "b"}}},
        {"no separator skipped", "NoSeparator\nX-Colon:tight\nX-B: 2", {{"x-b", "2"}}},
        {"CR alone ends a line", "X-A: 1\rX-B: 2", {{"x-a", "1"}, {"x-b", "2"}}},
        {"only ASCII letters lowered",
         "\xC3\x84X-\xC4\xB0"
         "D: 1\n",
         {{"\xC3\x84x-\xC4\xB0"
           "d",
           "1"}}},
        {"empty value", "X-Empty: \n", {{"x-empty", ""}}},
        // Damaged responses: nothing is dropped beyond the unusable lines, nothing reads past the end.
        {"blank lines only", "\r\n\n\r\r\n", {}},
        {"empty name", ": v\n", {{"", "v"}}},
        {"first separator splits", "X-A: b: c\n", {{"x-a", "b: c"}}},
        {"separator at the very end", "X-A: ", {{"x-a", ""}}},
        {"status line without a break", "HTTP/1.0 404", {{"STATUS", "HTTP/1.0 404"}}},
        {"CR as the last byte", "X-A: 1\r", {{"x-a", "1"}}},
        {"leading break makes the status line a later one", "\nHTTP/1.1 200 OK\nX-A: 1", {{"x-a", "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToMap(ke::WWW::ParseHeaderText(S(c.text))), c.expected) << c.name;

    Raised raised = Catch([] { ke::WWW::ParseHeaderText(nullptr); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(HResultOf([] { ke::WWW::ParseHeaderText(nullptr); }), int32_t(0x80070057u));
}

TEST_F(WebRequestTest, CharsetTable)
{
    struct Case
    {
        const char* name;
        const char* headers;
        int32_t codePage;
        const char* text;
        const char* logged; // the charset named in the log line, or null
    };
    // Longer than any buffer a name lookup might copy it into.
    const std::string longName(300, 'a');
    // Both strings must outlive the table, which keeps only their c_str() pointers.
    const std::string longNameHeader = "Content-Type: text/plain; charset=" + longName + "\n";
    // A charset parameter without an equals sign counts as absent and logs nothing. With the
    // equals sign but no name, it is an unsupported charset with an empty name and is logged.
    const Case cases[] = {
        {"no content type", "", vantor::kCodePageUtf8, "h\xC3\xA9", nullptr},
        {"no charset", "Content-Type: text/plain\n", vantor::kCodePageUtf8, "h\xC3\xA9", nullptr},
        {"ascii", "Content-Type: text/plain; charset=us-ascii\n", vantor::kCodePageAscii, "h??", nullptr},
        {"quoted, other case, more parameters", "Content-Type: text/html; Charset='US-ASCII'; foo=bar\n",
         vantor::kCodePageAscii, "h??", nullptr},
        {"blanks and double quotes", "content-type: text/plain; CHARSET = \" ascii \" \n",
         vantor::kCodePageAscii, "h??", nullptr},
        {"utf-8 by name", "Content-Type: text/plain;charset=UTF-8\n", vantor::kCodePageUtf8, "h\xC3\xA9",
         nullptr},
        {"no equals sign", "Content-Type: text/plain; charset\n", vantor::kCodePageUtf8, "h\xC3\xA9",
         nullptr},
        {"unknown charset", "Content-Type: text/plain; charset=ISO-8859-1\n", vantor::kCodePageUtf8,
         "h\xC3\xA9", "ISO-8859-1"},
        // Damaged or hostile names from the server fall back to UTF-8 with the line, never raise.
        {"empty name", "Content-Type: text/plain; charset=\n", vantor::kCodePageUtf8, "h\xC3\xA9", ""},
        {"quotes only", "Content-Type: text/plain; charset=\"\"; q=1\n", vantor::kCodePageUtf8, "h\xC3\xA9",
         ""},
        {"non-ASCII name", "Content-Type: text/plain; charset=\xC3\xBCtf-8\n", vantor::kCodePageUtf8,
         "h\xC3\xA9", "\xC3\xBCtf-8"},
        {"overlong name", longNameHeader.c_str(), vantor::kCodePageUtf8, "h\xC3\xA9", longName.c_str()},
    };
    for (const Case& c : cases)
    {
        vantor::Ref<ke::WWW> www(Start());
        Finish(c.headers, "h\xC3\xA9");
        ScopedLogCapture log;
        EXPECT_EQ(www->ChooseTextEncoding()->_codePage, c.codePage) << c.name;
        EXPECT_EQ(Utf8(www->GetText()), c.text) << c.name;
        if (c.logged != nullptr)
        {
            const std::string line = std::string("Unsupported charset '") + c.logged +
                                     "' in the response's Content-Type; the text is decoded as UTF-8.";
            // The line appears twice because GetText chooses the encoding again after the direct
            // call to ChooseTextEncoding.
            EXPECT_EQ(Lines(log), (std::vector<std::string>{line, line})) << c.name;
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u) << c.name << log.All();
        }
        TearDownRequest(www.Get());
    }
    EXPECT_EQ(ke::WWW::get_AsciiEncoding()->_codePage, vantor::kCodePageAscii);
}

// Requests through the shell's connection layer, against a server on this machine.
class WebRequestLoopbackTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KavraInstallWWWConnectionLayer();
        SetHostNetAccess(HostNetAccess::kLoopback);
    }
    void TearDown() override
    {
        KavraRemoveWWWConnectionLayer();
        EngineTest::TearDown();
    }

    // Returns false once the deadline has passed, so a stalled request fails the test instead of
    // hanging the run.
    static bool PumpUntilDone(ke::WWW* www)
    {
        const double until = GetTimeSinceStartup() + 20.0;
        while (!www->get_isDone())
        {
            if (GetTimeSinceStartup() > until)
                return false;
            // Nothing else in these tests drives the requests, so the loop must update them
            // between two looks at isDone.
            UpdateWebRequests();
            Thread::Sleep(0.002);
        }
        return true;
    }
};

TEST_F(WebRequestLoopbackTest, RequestCarriesTheVersionHeaderAndReadsTheResponse)
{
    webtest::LoopbackServer server(
        [](const std::string&)
        {
            return webtest::Reply{webtest::HttpResponse(
                "200 OK", "Content-Type: text/plain; charset=us-ascii\r\nX-Best-Lap: 1:02.5\r\n", "fast")};
        },
        1);
    vantor::Ref<ke::WWW> www(ke::WWW::New(S(server.URL("/laps").c_str())));
    ASSERT_TRUE(PumpUntilDone(www.Get()));
    // Joined before the captured request is read, so that the server has finished with it.
    server.Join();
    // The line breaks on both sides make this match a whole header line, not part of another one.
    EXPECT_NE(server.Request().find("\r\nX-Kavra-Version: 4.7.2f1\r\n"), std::string::npos)
        << server.Request();
    EXPECT_EQ(www->get_error(), nullptr);
    // The connection layer writes one "Name: value" line per header, without the status line.
    Headers headers = ToMap(www->GetResponseHeaders());
    // The server sent X-Best-Lap, and the parser lowers names. The colon inside 1:02.5 has no
    // blank after it and stays in the value.
    EXPECT_EQ(headers["x-best-lap"], "1:02.5");
    EXPECT_EQ(headers["content-length"], "4");
    EXPECT_EQ(www->ChooseTextEncoding()->_codePage, vantor::kCodePageAscii);
    EXPECT_EQ(Utf8(www->GetText()), "fast");
    www->Dispose();
}
// The same two fields are sent twice, and adding binary data is what turns the form from
// URL-encoded into multipart.
TEST_F(WebRequestLoopbackTest, FormBodiesReachTheServerAsBuilt)
{
    for (const bool multipart : {false, true})
    {
        webtest::LoopbackServer server("200 OK", "stored", 1);
        // Seeded before the form is made, so that anything the form draws from the script random
        // generator is the same on each run.
        ScriptRandomSeed(7);
        vantor::Ref<ke::WebForm> form(ke::WebForm::New());
        form->AddTextField(S("driver"), S("Ana Lopes"));
        form->AddIntField(S("lap"), 3);
        // The data itself ends in CR LF, which shows that a part's content is kept whole up to the
        // line break that belongs to the next boundary.
        if (multipart)
            form->AddBinaryData(S("ghost"), NewBytes(std::string("\x01\r\n", 3)), S("ghost.bin"),
                                S("application/octet-stream"));
        // Copied by length, 40 bytes, as the array is not treated as a terminated string.
        const std::string boundary(reinterpret_cast<const char*>(form->boundary->Elements()), 40);
        vantor::Ref<ke::WWW> www(ke::WWW::New(S(server.URL("/laps").c_str()), form.Get()));
        ASSERT_TRUE(PumpUntilDone(www.Get()));
        server.Join();
        EXPECT_EQ(www->get_error(), nullptr);
        EXPECT_EQ(Utf8(www->GetText()), "stored");

        std::string type = "application/x-www-form-urlencoded";
        // The blank in the driver's name is sent as a plus sign, and the fields keep the order in
        // which they were added.
        std::string body = "driver=Ana+Lopes&lap=3";
        if (multipart)
        {
            type = "multipart/form-data; boundary=\"" + boundary + "\"";
            // Each boundary line is preceded by its own CR LF, even the first. After the ghost
            // data this gives two in a row: the last bytes of the data, then the break before the
            // closing boundary.
            body = "\r\n--" + boundary +
                   "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Disposition: form-data; "
                   "name=\"driver\"\r\n\r\nAna Lopes\r\n--" +
                   boundary +
                   "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Disposition: form-data; "
                   "name=\"lap\"\r\n\r\n3\r\n--" +
                   boundary +
                   "\r\nContent-Type: application/octet-stream\r\nContent-Disposition: form-data; "
                   "name=\"ghost\"; filename=\"ghost.bin\"\r\n\r\n\x01\r\n\r\n--" +
                   boundary + "--\r\n";
        }
        const std::string& request = server.Request();
        // The first blank line ends the request's headers. The multipart body has blank lines of
        // its own, but they come later.
        const size_t end = request.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(request.compare(0, 11, "POST /laps "), 0) << request;
        EXPECT_NE(request.find("\r\nContent-Type: " + type + "\r\n"), std::string::npos) << request;
        EXPECT_NE(request.find("\r\nX-Kavra-Version: 4.7.2f1\r\n"), std::string::npos) << request;
        // The body starts 4 bytes on, after the blank line's CR LF CR LF. Comparing all of it
        // catches extra or missing bytes at the end as well.
        EXPECT_EQ(request.substr(end + 4), body) << (multipart ? "multipart" : "URL-encoded");
        www->Dispose();
    }
}

// The cast picks the constructor that takes a form. It must raise on null before the back end is
// asked for a request, so last stays null.
TEST_F(WebRequestTest, NullFormRaisesBeforeAnyRequest)
{
    ScriptedWWW::last = nullptr;
    EXPECT_EQ(
        Catch([] { ke::WWW::New(S("http://127.0.0.1/post"), static_cast<ke::WebForm*>(nullptr)); }).className,
        "NullReferenceException");
    EXPECT_EQ(ScriptedWWW::last, nullptr);
}
} // namespace
