#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace webtest;

namespace
{
struct UseFakeBackend
{
    UseFakeBackend() { SetWWWBackendFactory(&FakeWWW::Create); }
    ~UseFakeBackend() { SetWWWBackendFactory(nullptr); }
};

FakeWWW* CreateFake(const char* url, bool cached = false, uint32_t crc = 0,
                    const WWW::HeaderMap& headers = {})
{
    WWW* www = WWW::Create(url, nullptr, -1, headers, cached, 0, crc);
    EXPECT_EQ(www, FakeWWW::GetLastCreated());
    return static_cast<FakeWWW*>(www);
}

void Receive(FakeWWW* www, const Bytes& b, size_t step)
{
    for (size_t at = 0; at < b.size(); at += step)
        www->OnData(b.data() + at, std::min(step, b.size() - at));
}

// A request whose type and policy a test chooses, and that reports its deletion.
class TestWWW : public BufferedWWW
{
public:
    TestWWW(int type, int policy, bool* deleted)
        : BufferedWWW("http://example.com/t", nullptr, 0, {}, false, 0, 0), m_Type(type), m_Policy(policy),
          m_Deleted(deleted)
    {
    }
    ~TestWWW() override
    {
        if (m_Deleted)
            *m_Deleted = true;
    }
    void Cancel() override {}
    int GetType() override { return m_Type; }
    int GetSecurityPolicy() override { return m_Policy; }

private:
    int m_Type, m_Policy;
    bool* m_Deleted;
};

// The delayed-call queue stand-in: every pass runs every poll.
struct Entry
{
    WWWDelayedCallHooks::PollFn poll;
    int target;
    void* userData;
    void (*cleanup)(void*);
};
std::vector<Entry> g_Entries;

void TestCallDelayed(WWWDelayedCallHooks::PollFn poll, int target, void* userData, void (*cleanup)(void*))
{
    g_Entries.push_back({poll, target, userData, cleanup});
}

void TestCancel(int target, WWWDelayedCallHooks::PollFn poll, void* userData)
{
    for (size_t i = 0; i < g_Entries.size();)
    {
        Entry e = g_Entries[i];
        if (e.target == target && e.poll == poll && e.userData == userData)
        {
            g_Entries.erase(g_Entries.begin() + i);
            if (e.cleanup)
                e.cleanup(e.userData);
        }
        else
        {
            ++i;
        }
    }
}

void RunDelayedPass()
{
    std::vector<Entry> pass = g_Entries;
    for (const Entry& e : pass)
        if (std::any_of(g_Entries.begin(), g_Entries.end(),
                        [&](const Entry& x) { return x.userData == e.userData; }))
            e.poll(e.target, e.userData);
}

const WWWDelayedCallHooks kDelayedCallHooks = {&TestCallDelayed, &TestCancel};
} // namespace

TEST(WWW, VersionHeaderTable)
{
    UseFakeBackend fake;
    struct Case
    {
        const char* url;
        bool gets;
    };
    const Case cases[] = {
        {"http://example.com/a", true},
        {"https://example.com/a", true},
        {"http", true},
        {"HTTP://example.com/a", false},
        {"ftp://example.com/a", false},
        {"htt", false},
        {"", false},
        {"file:///tmp/a", false},
    };
    for (const Case& c : cases)
    {
        FakeWWW* www = CreateFake(c.url, false, 0, {{"X-Kavra-Version", "mine"}, {"Accept", "*/*"}});
        const WWW::HeaderMap& h = www->GetRequestHeaders();
        EXPECT_EQ(h.at("X-Kavra-Version"), c.gets ? "4.7.2f1" : "mine") << c.url;
        EXPECT_EQ(h.at("Accept"), "*/*");
        EXPECT_EQ(www->GetReferenceCount(), 1);
        www->Release();
    }
}

TEST(WWW, PlainDownloadFollowsTheBackEnd)
{
    UseFakeBackend fake;
    FakeWWW* www = CreateFake("http://example.com/page.html");
    www->OnResponse(200, "OK", "Content-Length: 10\r\n", 10);
    EXPECT_FLOAT_EQ(www->GetUploadProgress(), 1.0f);
    const char text[] = "<html>abcd";
    www->OnData(reinterpret_cast<const uint8_t*>(text), 4);
    EXPECT_FALSE(www->IsDone());
    EXPECT_FLOAT_EQ(www->GetProgress(), 0.4f);
    www->OnData(reinterpret_cast<const uint8_t*>(text) + 4, 6);
    EXPECT_TRUE(www->IsHeaderTested());
    EXPECT_EQ(www->GetWebStream(), nullptr);
    www->OnFinish();
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
    EXPECT_EQ(www->GetETA(), 0.0);
    const uint8_t* data;
    int size;
    ASSERT_TRUE(GetWWWDataForScripts(*www, &data, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "<html>abcd");
    EXPECT_EQ(www->GetResponseHeaders(), "Content-Length: 10\r\n");
    www->Release();
}

TEST(WWW, ShortHeaderIsTestedAgain)
{
    UseFakeBackend fake;
    std::vector<NamedFile> files = {{"a", MakeBytes(30000, 1)}, {"b", MakeBytes(100, 2)}};
    Bytes container = BuildContainer(BuildPayload(files), ContainerOptions());
    FakeWWW* www = CreateFake("http://example.com/a.bundle");
    www->OnData(container.data(), 20);
    EXPECT_FALSE(www->IsHeaderTested());
    EXPECT_EQ(www->GetWebStream(), nullptr);
    Receive(www, Bytes(container.begin() + 20, container.end()), 777);
    EXPECT_TRUE(www->IsHeaderTested());
    ASSERT_NE(www->GetWebStream(), nullptr);
    // The loader reads the header once a full chunk or the whole download is there.
    EXPECT_EQ(www->GetWebStreamSize(), 0);
    EXPECT_FALSE(www->IsCached());
    www->OnFinish();
    ASSERT_TRUE(PumpUntil([&] { return www->GetWebStream()->IsHeaderParsed(); }, 10.0));
    EXPECT_EQ(www->GetWebStreamSize(), int(container.size()));
    EXPECT_EQ(www->GetExpectedLength(), int(container.size()));
    EXPECT_EQ(www->GetBytesFed(), int(container.size()));
    ASSERT_TRUE(PumpUntil([&] { return www->IsDone(); }, 10.0));
    EXPECT_EQ(www->GetError(), nullptr);
    {
        Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
        Bytes got;
        ASSERT_TRUE(www->GetWebStream()->GetStream()->CopyEntryBytes("a", got));
        EXPECT_EQ(got, files[0].second);
    }
    www->Release();
}

TEST(WWW, LoaderErrorNamesTheURLWithoutSecrets)
{
    // A cached request: its cache lives in a temporary library, and the manager's scan is joined at the end.
    TempLibrary library;
    UseFakeBackend fake;
    Bytes container = BuildContainer(BuildPayload({{"a", MakeBytes(3000, 1)}}), ContainerOptions());
    container.resize(container.size() - 10);
    FakeWWW* www = CreateFake("http://user:secret@example.com/a.bundle?session=42", true, 0);
    Receive(www, container, 1000);
    www->OnFinish();
    ASSERT_TRUE(PumpUntil([&] { return www->IsDone(); }, 10.0));
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_STREQ(www->GetError(), "Bad file length. URL: http://example.com/a.bundle");
    EXPECT_TRUE(www->IsCached());
    www->Release();
}

TEST(WWW, BackEndErrorsTable)
{
    UseFakeBackend fake;
    FakeWWW* notFound = CreateFake("http://example.com/missing");
    notFound->OnResponse(404, "Not Found", "", 0);
    EXPECT_TRUE(notFound->IsDone());
    EXPECT_STREQ(notFound->GetError(), "404: Not Found");
    notFound->Release();

    FakeWWW* failed = CreateFake("http://example.com/a");
    failed->OnData(reinterpret_cast<const uint8_t*>("Kav"), 3);
    failed->OnFailure("Couldn't connect to server");
    EXPECT_TRUE(failed->IsDone());
    EXPECT_STREQ(failed->GetError(), "Couldn't connect to server");
    failed->Cancel();
    EXPECT_TRUE(failed->IsCancelled());
    failed->Release();
}

TEST(WWW, EstimateTimeRemaining)
{
    ManualMonotonicClock clock;
    GetTimeSinceStartup(); // the start of the clock
    clock.AdvanceSeconds(10.0);
    EXPECT_DOUBLE_EQ(WWW::EstimateTimeRemaining(500, 1500, 8.0), 4.0);
    // Below 0.1 s the rate is taken over 0.1 s.
    EXPECT_DOUBLE_EQ(WWW::EstimateTimeRemaining(100, 200, 9.99), 0.1);
    // Nothing received yet: no rate, and the estimate is 0 rather than infinite.
    EXPECT_EQ(WWW::EstimateTimeRemaining(0, 200, 8.0), 0.0);
    EXPECT_EQ(WWW::EstimateTimeRemaining(300, 200, 8.0), 0.0);
}

TEST(WWW, CallWhenDoneRunsOnceAndReleases)
{
    SetWWWDelayedCallHooks(&kDelayedCallHooks);
    bool deleted = false;
    TestWWW* www = new TestWWW(1, 1, &deleted);
    int calls = 0, cleanups = 0;
    struct Data
    {
        int* calls;
        int* cleanups;
        bool* deleted;
    } data{&calls, &cleanups, &deleted};
    www->CallWhenDone(
        [](void* target, void* user)
        {
            EXPECT_EQ(target, reinterpret_cast<void*>(0x1234));
            Data* d = static_cast<Data*>(user);
            EXPECT_FALSE(*d->deleted); // the callback runs before the last release
            ++*d->calls;
        },
        reinterpret_cast<void*>(0x1234), 42, &data,
        [](void* user) { ++*static_cast<Data*>(user)->cleanups; });
    EXPECT_EQ(www->GetReferenceCount(), 2);
    www->Release(); // the poll holds the last reference now
    RunDelayedPass();
    RunDelayedPass();
    EXPECT_EQ(calls, 0);
    www->OnFinish();
    RunDelayedPass();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cleanups, 1);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(g_Entries.empty());
    RunDelayedPass();
    EXPECT_EQ(calls, 1);
    SetWWWDelayedCallHooks(nullptr);
}

TEST(WWW, DataAccessRefusals)
{
    struct Case
    {
        int type, policy;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {2, 1, false, "WWWCached data can only be accessed using the assetBundle property!"},
        {1, 0, false, "No valid crossdomain policy available to allow access"},
        {1, 1, true, nullptr},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        TestWWW* www = new TestWWW(c.type, c.policy, nullptr);
        www->OnData(reinterpret_cast<const uint8_t*>("abc"), 3);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
        int size = -1;
        EXPECT_EQ(GetWWWDataForScripts(*www, &data, &size), c.ok);
        // Nothing until the download has finished.
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        if (c.message)
        {
            ASSERT_EQ(log.Texts().size(), 1u);
            EXPECT_EQ(log.Texts()[0].rfind(std::string(c.message) + "\n \n(Filename:  Line: ", 0), 0u)
                << log.Texts()[0];
        }
        else
        {
            EXPECT_TRUE(log.Texts().empty());
        }
        www->Release();
    }
}

TEST(WWW, ThreadPriorityReachesTheLoader)
{
    UseFakeBackend fake;
    Bytes container = BuildContainer(BuildPayload({{"a", MakeBytes(100, 1)}}), ContainerOptions());
    FakeWWW* www = CreateFake("http://example.com/a.bundle");
    www->SetThreadPriority(0);
    www->OnData(container.data(), container.size());
    ASSERT_NE(www->GetWebStream(), nullptr);
    EXPECT_EQ(www->GetWebStream()->GetThread().GetPriority(), 0);
    www->SetThreadPriority(4);
    EXPECT_EQ(www->GetWebStream()->GetThread().GetPriority(), 4);
    www->OnFinish();
    www->StopWebStream();
    EXPECT_TRUE(www->IsDone());
    www->Release();
}

TEST(WWW, ResponseLimitTable)
{
    UseFakeBackend fake;
    ScopedResponseLimit limit(1000);
    const Bytes body = MakeBytes(1500, 3);
    struct Case
    {
        const char* name;
        int64_t announced;
        std::vector<size_t> pieces;
        const char* error;
        int size;
    };
    const Case cases[] = {
        {"announced over", 1001, {}, "Download is larger than the limit of 1000 bytes.", 0},
        {"announced at", 1000, {600, 400}, nullptr, 1000},
        {"unannounced over", -1, {600, 300, 101}, "Download is larger than the limit of 1000 bytes.", 0},
        {"one piece over", 10, {1001}, "Download is larger than the limit of 1000 bytes.", 0},
        {"many small pieces", -1, std::vector<size_t>(10, 100), nullptr, 1000},
    };
    for (const Case& c : cases)
    {
        FakeWWW* www = CreateFake("http://example.com/big");
        www->OnResponse(200, "OK", "", c.announced);
        size_t at = 0;
        for (size_t piece : c.pieces)
        {
            www->OnData(body.data() + at, piece);
            at += piece;
            // Growth never reserves past the limit, whatever the doubling would ask.
            EXPECT_LE(www->GetBodyCapacity(), 1000u) << c.name;
        }
        if (!c.error)
            www->OnFinish();
        EXPECT_TRUE(www->IsDone()) << c.name;
        EXPECT_EQ(www->IsCancelled(), c.error != nullptr) << c.name;
        EXPECT_STREQ(www->GetError(), c.error) << c.name;
        EXPECT_EQ(www->GetSize(), c.size) << c.name;
        www->Release();
    }
}

TEST(WWW, DefaultResponseLimitIsWhatAPhoneHoldsAndTheWidestKeepsItsMessage)
{
    UseFakeBackend fake;
    EXPECT_EQ(GetWWWResponseLimit(), int64_t(128) << 20);
    FakeWWW* www = CreateFake("http://example.com/big");
    www->OnResponse(200, "OK", "", (int64_t(128) << 20) + 1);
    EXPECT_TRUE(www->IsCancelled());
    EXPECT_STREQ(www->GetError(), "Download is larger than the limit of 134217728 bytes.");
    www->Release();

    ScopedResponseLimit widest(INT_MAX);
    www = CreateFake("http://example.com/huge");
    www->OnResponse(200, "OK", "", int64_t(INT_MAX) + 1);
    EXPECT_TRUE(www->IsCancelled());
    EXPECT_STREQ(www->GetError(), "Download is larger than 2 GB.");
    www->Release();
}

// A failed request holds no body: one that failed near the limit would otherwise keep that much.
TEST(WWW, AFailedRequestDropsItsBody)
{
    UseFakeBackend fake;
    ScopedResponseLimit limit(16);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FakeWWW* tooLarge = CreateFake("http://example.com/grows");
    tooLarge->OnResponse(200, "OK", "", 0);
    tooLarge->OnData(bytes, sizeof(bytes));
    EXPECT_EQ(tooLarge->GetSize(), 10);
    tooLarge->OnData(bytes, sizeof(bytes));
    EXPECT_STREQ(tooLarge->GetError(), "Download is larger than the limit of 16 bytes.");
    EXPECT_EQ(tooLarge->GetSize(), 0);
    EXPECT_EQ(tooLarge->GetBodyCapacity(), 0u);
    tooLarge->Release();

    FakeWWW* broken = CreateFake("http://example.com/broken");
    broken->OnResponse(200, "OK", "", 20);
    broken->OnData(bytes, sizeof(bytes));
    broken->OnFailure("Connection reset.");
    EXPECT_TRUE(broken->IsDone());
    EXPECT_STREQ(broken->GetError(), "Connection reset.");
    EXPECT_EQ(broken->GetSize(), 0);
    EXPECT_EQ(broken->GetBodyCapacity(), 0u);
    broken->Release();
}

TEST(WWW, RequestHeadersThatWouldSplitTheRequestTable)
{
    UseFakeBackend fake;
    struct Case
    {
        std::string name, value;
        const char* shown; // null: the header is fine
    };
    const Case cases[] = {
        {"X-Score", "a\r\nX-Injected: 1", "X-Score"},
        {"X-Score", "a\nb", "X-Score"},
        {"X-Score", "a\rb", "X-Score"},
        {"X-Score", std::string("a\0b", 3), "X-Score"},
        {"X-Evil\r\nX-Injected", "1", "X-Evil\\x0d\\x0aX-Injected"},
        {"Bad Name", "1", "Bad Name"},
        {"Colon:", "1", "Colon:"},
        {"", "1", ""},
        // Bytes a script can put in a name that no HTTP token holds; control bytes show as escapes.
        {std::string("X\0Y", 3), "1", "X\\x00Y"},
        {"X\tTab", "1", "X\\x09Tab"},
        {"X-\x7f", "1", "X-\\x7f"},
        {"Caf\xc3\xa9", "1", "Caf\xc3\xa9"},
        {"X-Fine_1.2~!#$%&'*+^`|", "text with spaces, tabs\tand: colons", nullptr},
        {"Cookie", "", nullptr},
    };
    for (const Case& c : cases)
    {
        // The bad header is left out; the request goes on with the others.
        ScopedLogCapture log;
        FakeWWW* www =
            CreateFake("http://example.com/submit", false, 0, {{c.name, c.value}, {"Accept", "*/*"}});
        EXPECT_FALSE(www->IsDone()) << c.name;
        EXPECT_EQ(www->GetError(), nullptr) << c.name;
        const WWW::HeaderMap& sent = www->GetRequestHeaders();
        EXPECT_EQ(sent.at("Accept"), "*/*");
        if (c.shown)
        {
            EXPECT_EQ(sent.count(c.name), 0u) << c.shown;
            ASSERT_EQ(log.Count(), 1u) << c.shown;
            EXPECT_NE(log.All().find(std::string("The request header \"") + c.shown +
                                     "\" was dropped: a name must be an HTTP token and a value must not "
                                     "contain CR, LF or NUL."),
                      std::string::npos)
                << log.All();
        }
        else
        {
            EXPECT_EQ(sent.at(c.name), c.value);
            EXPECT_EQ(log.Count(), 0u) << log.All();
        }
        www->Release();
    }
}

TEST(WWW, BackEndStillRefusesABadHeaderHandedToItDirectly)
{
    WWW* www = FakeWWW::Create("http://example.com/", nullptr, -1, {{"X-Score", "a\r\nb"}}, false, 0, 0);
    EXPECT_TRUE(www->IsDone());
    EXPECT_STREQ(www->GetError(), "The request header \"X-Score\" is not valid: a name must be an HTTP token "
                                  "and a value must not contain CR, LF or NUL.");
    www->Release();
}
