/*
 * Checks how a graphics device is chosen, how the main and the real device pointers relate, and
 * which reload calls a bit mask produces, using fakes put into process-wide hooks. The fixture
 * installs device factories, a processor count and a shell; a test then sets the API number, the
 * cores and the command line, calls InitializeGfxDevice and compares the recorded kind, flags and
 * factory requests. The access and reload tests work on the globals directly. Since the hooks
 * outlive a test, what is installed must be taken out again before the object behind it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
struct FakeShell : IGfxShellServices
{
    int api = 0;
    int GetSelectedRenderingAPI() override { return api; }
    void SendFrameStats() override {}
};

// What the factories were asked; each answers the device of its kind, or null when told to fail.
struct FactoryLog
{
    std::vector<int> asked;
    bool fail = false;
    NullGfxDevice devices[3];
};
// The factory lambdas capture nothing, so they reach the running test's log through this pointer.
// It is set in SetUp and is null again after TearDown.
FactoryLog* s_Log = nullptr;

// Records the request before looking at the fail switch, so a refused creation still shows in the
// log. The device handed out belongs to the log, not to the caller.
GfxDevice* Answer(int kind, int slot)
{
    s_Log->asked.push_back(kind);
    return s_Log->fail ? nullptr : &s_Log->devices[slot];
}

// Keeps its value from one test to the next; a test whose result depends on the core count sets it
// first.
int s_Cores = 1;

class GfxDeviceSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log = &m_Log;
        SetGfxDeviceFactoryForTests(8, [] { return Answer(8, 0); });
        SetGfxDeviceFactoryForTests(11, [] { return Answer(11, 1); });
        SetGfxDeviceFactoryForTests(16, [] { return Answer(16, 2); });
        SetGfxProcessorCountForTests([] { return s_Cores; });
        SetGfxShellServices(&m_Shell);
    }
    void TearDown() override
    {
        for (int kind : {8, 11, 16})
            SetGfxDeviceFactoryForTests(kind, nullptr);
        SetGfxProcessorCountForTests(nullptr);
        SetGfxShellServices(nullptr);
        // The device may be one of those inside m_Log, which is destroyed with the fixture, so the
        // global pointer must let go of it here.
        SetGfxDevice(nullptr);
        static const char* const kNoArguments[] = {"kavra-tests"};
        // Parses a line without -batchmode, so that the last row of the table test does not decide
        // the mode of later tests.
        ParseCommandLine(1, kNoArguments);
        s_Log = nullptr;
    }

    FactoryLog m_Log;
    FakeShell m_Shell;
};

TEST_F(GfxDeviceSelection, ApiCoresAndBatchModeGiveKindFlagsAndResult)
{
    static const char* const kBatch[] = {"kavra-tests", "-batchmode"};
    static const char* const kInteractive[] = {"kavra-tests"};
    struct Case
    {
        int api;
        int cores;
        bool batchmode;
        int kind;
        uint32_t flags;
        bool created;
    };
    const uint32_t direct = kGfxCreateDirect;
    const uint32_t threaded = kGfxCreateThreaded | kGfxCreateDirect;
    // APIs 2, 3 and 4 give kinds 8, 11 and 16; the other numbers give kind 4 and no device. The
    // threaded flag needs several cores and no batch mode: API 2 with 4 cores is threaded, but
    // direct with -batchmode. The flags are worked out even where creation fails, as for API 0.
    const Case cases[] = {
        {2, 1, false, 8, direct, true}, {2, 4, false, 8, threaded, true},   {2, 4, true, 8, direct, true},
        {2, 1, true, 8, direct, true},  {3, 1, false, 11, direct, true},    {3, 4, false, 11, threaded, true},
        {3, 4, true, 11, direct, true}, {4, 1, false, 16, direct, true},    {4, 4, false, 16, threaded, true},
        {4, 4, true, 16, direct, true}, {0, 4, false, 4, threaded, false},  {1, 1, false, 4, direct, false},
        {5, 4, true, 4, direct, false}, {-1, 4, false, 4, threaded, false},
    };
    for (const Case& c : cases)
    {
        m_Log.asked.clear();
        m_Shell.api = c.api;
        s_Cores = c.cores;
        if (c.batchmode)
            ParseCommandLine(2, kBatch);
        else
            ParseCommandLine(1, kInteractive);
        const bool created = InitializeGfxDevice();
        const std::string what = "api " + std::to_string(c.api) + " cores " + std::to_string(c.cores) +
                                 (c.batchmode ? " batchmode" : "");
        EXPECT_EQ(created, c.created) << what;
        EXPECT_EQ(IsGfxDevicePresent(), c.created) << what;
        EXPECT_EQ(GetLastGfxDeviceRendererKind(), c.kind) << what;
        EXPECT_EQ(GetLastGfxDeviceCreationFlags(), c.flags) << what;
        if (c.created)
        {
            EXPECT_EQ(m_Log.asked, std::vector<int>{c.kind}) << what;
            // No client in front: the main device is the back end itself.
            EXPECT_EQ(&GetRealGfxDevice(), &GetGfxDevice()) << what;
        }
        else
            EXPECT_TRUE(m_Log.asked.empty()) << what;
    }
}

TEST_F(GfxDeviceSelection, AFailedBackEndHasNoFallback)
{
    m_Log.fail = true;
    for (int api : {2, 3, 4})
    {
        m_Log.asked.clear();
        m_Shell.api = api;
        EXPECT_FALSE(InitializeGfxDevice()) << api;
        EXPECT_FALSE(IsGfxDevicePresent()) << api;
        // One request, for the API's own kind: after the failure no other kind is tried.
        EXPECT_EQ(m_Log.asked, std::vector<int>{GetRendererKindForAPI(api)}) << api;
    }
}

TEST_F(GfxDeviceSelection, NoShellMeansNoDevice)
{
    SetGfxShellServices(nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    // Without a shell the kind is the same 4 that an unknown API number gives, and no factory is
    // reached.
    EXPECT_EQ(GetLastGfxDeviceRendererKind(), 4);
    EXPECT_TRUE(m_Log.asked.empty());
}

TEST(GfxDeviceAccess, RealDeviceAndThreadingMode)
{
    NullGfxDevice main;
    SetGfxDevice(&main);
    EXPECT_EQ(&GetRealGfxDevice(), &main);
    NullGfxDevice real;
    SetRealGfxDevice(&real);
    EXPECT_EQ(&GetRealGfxDevice(), &real);
    EXPECT_EQ(&GetGfxDevice(), &main);
    // With the real pointer null, GetRealGfxDevice answers the main device again. Both pointers
    // are cleared before the two local devices go out of scope.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
    DestroyRealGfxDevice(); // none: nothing happens

    EXPECT_EQ(GetGfxThreadingMode(), 0);
    SetGfxThreadingMode(2);
    EXPECT_EQ(GetGfxThreadingMode(), 2);
    SetGfxThreadingMode(0);
    // Without any back end built in, every real kind answers null; kind 4 has no back end at all.
    for (int kind : {4, 8, 10, 11, 16, 0, -1})
        EXPECT_EQ(CreateRealGfxDevice(kind, false), nullptr) << kind;
}

TEST(GfxDeviceAccess, DestroyRealGfxDeviceFreesTheDeviceBehindTheClient)
{
    NullGfxDevice main;
    SetGfxDevice(&main);
    // This one comes from the heap because DestroyRealGfxDevice frees it; the main device is a
    // local and must survive the call.
    SetRealGfxDevice(KAVRA_NEW(NullGfxDevice, kMemGfxThread)());
    EXPECT_NE(&GetRealGfxDevice(), &main);
    DestroyRealGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &main);
    SetGfxDevice(nullptr);
}

struct RecordingAssets : IGfxAssetServices
{
    std::vector<std::string> calls;
    void ReloadAllTextures(bool unload, bool upload) override
    {
        calls.push_back(std::string("textures ") + (unload ? "unload" : "") + (upload ? " upload" : ""));
    }
    void ReloadAllShaders() override { calls.push_back("shaders"); }
    void ReleaseAllRenderTextures() override { calls.push_back("render textures"); }
};

TEST(GfxDeviceReload, BitsInTheirOrder)
{
    ReloadGfxResources(kGfxReloadAll); // nothing installed: nothing to reload
    RecordingAssets assets;
    SetGfxAssetServices(&assets);
    ReloadGfxResources(kGfxReloadAll);
    ReloadGfxResources(kGfxReloadRenderTextures);
    // The order of the calls is fixed by the reload, not by the mask: textures come before shaders
    // although the shader bit is written first here.
    ReloadGfxResources(kGfxReloadShaders | kGfxReloadTextures);
    ReloadGfxResources(0);
    SetGfxAssetServices(nullptr);
    const std::vector<std::string> expected = {"textures unload upload", "shaders",
                                               "render textures",        "render textures",
                                               "textures unload upload", "shaders"};
    EXPECT_EQ(assets.calls, expected);
}
} // namespace
