/*
 * Calls the managed Application, Display, Debug, LayerMask and SystemInfo classes from native code
 * and checks their answers against state the tests set up natively. A typical test fills a host
 * function table or the graphics capability record, installs it, and reads the values back through
 * the managed getters. Callbacks are checked with delegates on Listener methods, whose calls show
 * up in Heard(), and log output through a recorder or a scoped capture. Host tables, the
 * capability record, the abort hook and Heard() are shared by the whole process, so the fixture
 * puts them back after each test. The death test at the end uses no fixture.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Display.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/UserAuthorization.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingManager.h"

// The binding itself, for the death test, which runs without the managed runtime.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler();

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// A null managed string becomes "(null)", so a failed comparison tells null from empty. The result
// is a std::string of its own, so nothing points into the stack buffer after the return.
std::string Utf8OrNull(vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    char buffer[1024];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

using Entry = LogEntryRecorder::Entry;
using Position = LogEntryRecorder::Position;

// Fixture for the tests that need the managed runtime. It clears Heard() on both sides of a test,
// because the counts and lists compared there are totals since the last clear.
class ApplicationTest : public SceneEngineTest
{
protected:
    void SetUp() override
    {
        SceneEngineTest::SetUp();
        Heard().clear();
    }
    void TearDown() override
    {
        // Undoing the hooks here rather than in the tests also covers a test that a failed ASSERT
        // ends early. The tables are locals of the test bodies, so none may stay installed for the
        // next test.
        SetApplicationHostFunctions(nullptr);
        SetDisplayHostFunctions(nullptr);
        SetAbortProcessHook(nullptr);
        ResetGraphicsCaps();
        Heard().clear();
        SceneEngineTest::TearDown();
    }

    // Gives the managed wrapper of a native object, typed as the managed Object that the Debug
    // calls take as context.
    static ke::Object* Wrapped(::Object* object)
    {
        return static_cast<ke::Object*>(ScriptingWrapperForObject(object));
    }

    // Looks the method up by name and parameter count. The result can be null, so callers assert
    // on it before they build a delegate.
    static const vantor::Method* ListenerMethod(const char* name, int parameterCount)
    {
        return vantor::FindMethod(vantor::ClassOf<Listener>(), name, parameterCount);
    }
};

TEST_F(ApplicationTest, LogLinesCarryTheirLevelModeAndTheDebugSourcePosition)
{
    ::GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    ke::Object* context = Wrapped(car);
    // A log entry identifies its context object by instance ID, so the ID is kept for the
    // comparison below.
    const int carID = car->GetInstanceID();
    // One way of logging and the entry it must leave. The call is a plain function pointer, so its
    // lambda can't capture, and the context object comes in as a parameter instead.
    struct Case
    {
        const char* name;
        void (*log)(ke::Object* context);
        std::string message;
        uint32_t mode;
        bool withContext;
    };
    // The expected mode depends on the level: 0x4400 for a log, 0x4200 for a warning and 0x4100
    // for an error. Level 7, passed straight to the internal call, is recorded like an error. The
    // "object" row logs the object as the message, so its text is expected but no context ID. A
    // null message to Log or to the one-argument LogError is logged as "Null".
    const Case cases[] = {
        {"log", [](ke::Object*) { ke::Debug::Log(S("lap 3")); }, "lap 3", 0x4400, false},
        {"warning", [](ke::Object*) { ke::Debug::LogWarning(S("fuel low")); }, "fuel low", 0x4200, false},
        {"warning with context", [](ke::Object* c) { ke::Debug::LogWarning(S("tyres"), c); }, "tyres", 0x4200,
         true},
        {"error", [](ke::Object*) { ke::Debug::LogError(S("engine")); }, "engine", 0x4100, false},
        {"error with context", [](ke::Object* c) { ke::Debug::LogError(S("brakes"), c); }, "brakes", 0x4100,
         true},
        {"object", [](ke::Object* c) { ke::Debug::Log(c); }, "Car (KavraEngine.GameObject)", 0x4400, false},
        {"null log", [](ke::Object*) { ke::Debug::Log(nullptr); }, "Null", 0x4400, false},
        {"null error", [](ke::Object*) { ke::Debug::LogError(nullptr); }, "Null", 0x4100, false},
        {"level 7", [](ke::Object*) { kavraengine::icall::Get_Debug_Internal_Log()(7, S("odd"), nullptr); },
         "odd", 0x4100, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own recorder, and the comparison below demands exactly one entry, so
        // a line logged twice fails too.
        LogEntryRecorder recorder;
        c.log(context);
        // Without a context the entry must carry ID 0.
        EXPECT_EQ(LogEntryRecorder::Entries(),
                  (std::vector<Entry>{{c.message, c.mode, c.withContext ? carID : 0}}))
            << c.name;
        // The position is the same for every row, including the one that skips the Debug class and
        // calls the internal call directly.
        EXPECT_EQ(LogEntryRecorder::Positions(), (std::vector<Position>{{"KavraEngineDebug", 56}})) << c.name;
        EXPECT_NE(recorder.Console().All().find(c.message), std::string::npos) << c.name;
    }
    DestroyGameObjectHierarchy(*car);
}

TEST_F(ApplicationTest, NullMessagesOfTheWarningAndContextFormsRaiseBeforeLogging)
{
    LogEntryRecorder recorder;
    // These three forms raise on a null message, unlike Log and the one-argument LogError, which
    // write "Null" in the test above.
    const Raised raised[] = {
        Catch([] { ke::Debug::LogWarning(nullptr); }),
        Catch([] { ke::Debug::LogWarning(nullptr, nullptr); }),
        Catch([] { ke::Debug::LogError(nullptr, nullptr); }),
    };
    for (const Raised& r : raised)
        EXPECT_EQ(r.className, "NullReferenceException");
    // The exception has to come before any output, so the recorder must still be empty.
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
}

TEST_F(ApplicationTest, DrawLineDrawsNothingAndRaisesNothing)
{
    LogEntryRecorder recorder;
    // Catch reports "(nothing raised)" as the class name when the call returns normally, which is
    // what is expected here.
    EXPECT_EQ(Catch(
                  [] {
                      ke::Debug::DrawLine({0, 0, 0}, {1, 2, 3}, {1, 0, 0, 1});
                  })
                  .className,
              "(nothing raised)");
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
}

TEST_F(ApplicationTest, RenderTextureFormatsAreAskedWithinTheTableOnly)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    // Entries 0 and 20 are the two ends of the accepted range and are switched on. Entry 3 is off,
    // to tell a valid but unsupported format from an invalid one.
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[20] = true;
    caps.supportsRenderTextureFormat[3] = false;
    const std::string refusal =
        "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    struct Case
    {
        int32_t format;
        const char* raised;
        bool supported;
    };
    // -1 and 21 lie just outside the range 0 to 20 and must raise. A null "raised" means the call
    // must return, with "supported" as its answer.
    const Case cases[] = {{-1, "ArgumentException", false},
                          {21, "ArgumentException", false},
                          {INT32_MIN, "ArgumentException", false},
                          {20, nullptr, true},
                          {3, nullptr, false},
                          {0, nullptr, true}};
    for (const Case& c : cases)
    {
        bool answer = false;
        const Raised r = Catch(
            [&] { answer = ke::SystemInfo::SupportsRenderTextureFormat(ke::RenderTextureFormat(c.format)); });
        if (c.raised != nullptr)
        {
            EXPECT_EQ(r.className, c.raised) << c.format;
            EXPECT_EQ(r.message, refusal) << c.format;
        }
        else
        {
            EXPECT_EQ(r.className, "(nothing raised)") << c.format;
            EXPECT_EQ(answer, c.supported) << c.format;
        }
    }
    // Without render-to-texture no format is supported, and neither are image effects.
    caps.hasRenderToTexture = false;
    // Entry 20 is still true in the table, so the false answer can only come from the missing
    // render-to-texture capability.
    EXPECT_FALSE(ke::SystemInfo::SupportsRenderTextureFormat(ke::RenderTextureFormat(20)));
    EXPECT_FALSE(ke::SystemInfo::get_supportsRenderTextures());
    EXPECT_FALSE(ke::SystemInfo::get_supportsImageEffects());
}

TEST_F(ApplicationTest, SystemInformationComesFromTheCapabilityRecordAndTheHost)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.displayVersionString = "Test GL 2.0";
    caps.shaderLevel = 30;
    caps.has3DTexture = true;
    caps.npotSupport = 2;
    // Together with render-to-texture on, this gives a device where render textures are supported
    // but image effects are not, so the two answers can't be read from one flag.
    caps.npotRenderTextureSupport = 0;
    caps.hasRenderToTexture = true;
    ApplicationHostFunctions host;
    host.operatingSystemName = [] { return "Kavra OS"; };
    host.operatingSystemVersion = [] { return "9.1"; };
    host.deviceName = [] { return "Pit Phone"; };
    host.deviceModel = [] { return "Phone7,2"; };
    host.gyroAvailable = [] { return true; };
    SetApplicationHostFunctions(&host);

    // The host supplies name and version separately; the getter joins them with one space.
    EXPECT_EQ(Utf8OrNull(ke::SystemInfo::get_operatingSystem()), "Kavra OS 9.1");
    EXPECT_EQ(Utf8OrNull(ke::SystemInfo::get_graphicsDeviceVersion()), "Test GL 2.0");
    EXPECT_EQ(ke::SystemInfo::get_graphicsShaderLevel(), 30);
    EXPECT_TRUE(ke::SystemInfo::get_supportsRenderTextures());
    EXPECT_FALSE(ke::SystemInfo::get_supportsImageEffects());
    EXPECT_TRUE(ke::SystemInfo::get_supports3DTextures());
    EXPECT_FALSE(ke::SystemInfo::get_supportsComputeShaders());
    EXPECT_EQ(ke::SystemInfo::get_npotSupport(), 2);
    EXPECT_EQ(Utf8OrNull(ke::SystemInfo::get_deviceName()), "Pit Phone");
    EXPECT_EQ(Utf8OrNull(ke::SystemInfo::get_deviceModel()), "Phone7,2");
    // Neither this answer nor the device type below has a value set in this test, unlike the
    // gyroscope, which asks the host.
    EXPECT_TRUE(ke::SystemInfo::get_supportsAccelerometer());
    EXPECT_TRUE(ke::SystemInfo::get_supportsGyroscope());
    EXPECT_EQ(ke::SystemInfo::get_deviceType(), 1);

    // Without a host the texts are empty and there is no gyroscope.
    SetApplicationHostFunctions(nullptr);
    EXPECT_EQ(Utf8OrNull(ke::SystemInfo::get_deviceName()), "");
    EXPECT_FALSE(ke::SystemInfo::get_supportsGyroscope());
}

TEST_F(ApplicationTest, LayerNamesAtTheirBounds)
{
    const std::string refusal = "Layer index out of bounds";
    struct Case
    {
        int32_t layer;
        std::string name;
        bool refused;
    };
    // Layer 31 is the last valid one and has no name here, while 32 and -1 are out of bounds. All
    // three give an empty string, so only the logged refusal tells them apart.
    const Case cases[] = {{0, "Default", false}, {31, "", false}, {32, "", true}, {-1, "", true}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        EXPECT_EQ(Utf8OrNull(ke::LayerMask::LayerToName(c.layer)), c.name) << c.layer;
        EXPECT_EQ(log.All().find(refusal) != std::string::npos, c.refused) << c.layer << ": " << log.All();
    }
    EXPECT_EQ(ke::LayerMask::NameToLayer(S("Default")), 0);
    // A name no layer has gives -1, not 0, because 0 is the Default layer.
    EXPECT_EQ(ke::LayerMask::NameToLayer(S("Pit Lane")), -1);
}

TEST_F(ApplicationTest, MasksFromNamesSetTheBitsOfTheNamedLayers)
{
    // Layer 31 maps to the top bit of the mask, which is the sign bit of the returned int.
    RegisterDefaultLayer(31, "Ghost Car");
    // Builds a managed string array; a null text stays a null element, so the mask code can be
    // tried with gaps in the array.
    auto names = [](std::vector<const char*> texts)
    {
        vantor::ManagedArray* array =
            vantor::ArrayNew(vantor::ClassOf<vantor::ManagedString>(), int32_t(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            vantor::ArraySetReference(array, int32_t(i), texts[i] != nullptr ? S(texts[i]) : nullptr);
        return array;
    };
    EXPECT_EQ(ke::LayerMask::MaskFromNames(names({"Default"})), 1);
    EXPECT_EQ(ke::LayerMask::MaskFromNames(names({"Pit Lane"})), 0);
    EXPECT_EQ(ke::LayerMask::MaskFromNames(names({})), 0);
    // Bit 31 for "Ghost Car" plus bit 0 for "Default" gives 0x80000001, and the null element adds
    // nothing.
    EXPECT_EQ(ke::LayerMask::MaskFromNames(names({"Ghost Car", "Default", nullptr})), int32_t(0x80000001u));
    // An empty array is a valid request for mask 0, but a null array raises.
    EXPECT_EQ(Catch([] { ke::LayerMask::MaskFromNames(nullptr); }).className, "NullReferenceException");
    // With all 32 bits set, the value must pass through both conversions unchanged.
    EXPECT_EQ(ke::LayerMask::ToInt(ke::LayerMask::FromInt(-1)), -1);
}

TEST_F(ApplicationTest, TheDisplayListStartsWithOneDisplayAndFollowsTheEngine)
{
    ke::Display* first = ke::Display::get_main();
    ASSERT_NE(first, nullptr);
    // Before the engine reports any displays, the main display exists but has a null handle.
    EXPECT_EQ(first->nativeDisplay, nullptr);

    // Only the addresses are used, as two distinct display handles; the ints are never read.
    int screens[2];
    // Packs native pointers into a managed array whose elements are pointer-sized, the form in
    // which RecreateDisplayList takes its handles.
    auto handles = [](std::vector<void*> values)
    {
        vantor::ManagedArray* array =
            vantor::ArrayNew(vantor::TypeTraits<void*>::Get(), int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            *reinterpret_cast<void**>(vantor::ArrayElementAddress(array, int32_t(i), sizeof(void*))) =
                values[i];
        return array;
    };
    ke::Display::RecreateDisplayList(handles({&screens[0], &screens[1]}));
    ASSERT_EQ(vantor::ArrayGetLength(ke::Display::get_displays()), 2u);
    // The main display is the first in the list, so it now has to carry the first handle.
    EXPECT_EQ(ke::Display::get_main()->nativeDisplay, &screens[0]);
    EXPECT_EQ(
        static_cast<ke::Display*>(vantor::ArrayGetReference(ke::Display::get_displays(), 1))->nativeDisplay,
        &screens[1]);
    // A display a script holds keeps its handle.
    EXPECT_EQ(first->nativeDisplay, nullptr);

    // No displays at all: the one default display again, not an empty list.
    EXPECT_EQ(Catch([&] { ke::Display::RecreateDisplayList(handles({})); }).className, "(nothing raised)");
    ASSERT_EQ(vantor::ArrayGetLength(ke::Display::get_displays()), 1u);
    EXPECT_EQ(ke::Display::get_main()->nativeDisplay, nullptr);
    // Null is not treated like the empty array above: it raises instead of restoring the default
    // display.
    EXPECT_EQ(Catch([] { ke::Display::RecreateDisplayList(nullptr); }).className, "NullReferenceException");
}

TEST_F(ApplicationTest, DisplaysUpdatedReachesItsSubscribersUntilTheyLeave)
{
    const vantor::Method* updated = ListenerMethod("DisplaysUpdated", 0);
    ASSERT_NE(updated, nullptr);
    // Two separate delegates on the same method with a null target. Each call looks the same in
    // Heard(), so the test goes by the number of calls.
    auto* a = vantor::DelegateNew<ke::Display::DisplaysUpdatedDelegate>(nullptr, updated);
    auto* b = vantor::DelegateNew<ke::Display::DisplaysUpdatedDelegate>(nullptr, updated);
    // Firing with no subscribers must be harmless.
    ke::Display::FireDisplaysUpdated();
    EXPECT_TRUE(Heard().empty());
    ke::Display::add_displaysUpdated(a);
    ke::Display::add_displaysUpdated(b);
    ke::Display::FireDisplaysUpdated();
    // The counts are running totals: two subscribers give 2, the one left after the first removal
    // brings it to 3, and after the second removal it stays at 3.
    EXPECT_EQ(Heard().size(), 2u);
    ke::Display::remove_displaysUpdated(a);
    ke::Display::FireDisplaysUpdated();
    EXPECT_EQ(Heard().size(), 3u);
    ke::Display::remove_displaysUpdated(b);
    ke::Display::FireDisplaysUpdated();
    EXPECT_EQ(Heard().size(), 3u);
    // Removing the last subscriber must leave a null field, not a delegate with an empty list.
    EXPECT_EQ(ke::Display::onDisplaysUpdated.ptr, nullptr);
}

TEST_F(ApplicationTest, DisplaySizesAndBuffersComeFromTheHostDisplay)
{
    // The host functions are lambdas without captures, so what they use must be static. Statics
    // outlive the test, which is why the request list is cleared before use.
    static int s_Screen;
    static int s_Color;
    static int s_Depth;
    static std::vector<std::string> s_Requests;
    s_Requests.clear();
    DisplayHostFunctions host;
    // Only the handle of s_Screen gets a real size, so the 1334 by 750 below also proves that the
    // wrapper passes its own handle on.
    host.renderingSize = [](void* display, int* width, int* height)
    {
        *width = display == &s_Screen ? 1334 : 0;
        *height = display == &s_Screen ? 750 : 0;
    };
    host.renderBuffers = [](void*, void** color, void** depth)
    {
        *color = &s_Color;
        *depth = &s_Depth;
    };
    host.setRenderingResolution = [](void*, int width, int height)
    { s_Requests.push_back(std::to_string(width) + "x" + std::to_string(height)); };
    SetDisplayHostFunctions(&host);

    ke::Display* display = ke::Display::New(&s_Screen);
    EXPECT_EQ(display->get_renderingWidth(), 1334);
    EXPECT_EQ(display->get_renderingHeight(), 750);
    // The system size is the rendering size on this platform.
    EXPECT_EQ(display->get_systemWidth(), display->get_renderingWidth());
    EXPECT_EQ(display->get_systemHeight(), display->get_renderingHeight());
    EXPECT_EQ(display->get_colorBuffer().m_BufferPtr, &s_Color);
    EXPECT_EQ(display->get_depthBuffer().m_BufferPtr, &s_Depth);
    EXPECT_EQ(display->get_colorBuffer().m_RenderTextureInstanceID, 0);
    display->SetRenderingResolution(667, 375);
    display->Activate();
    // One entry is expected after two calls, so Activate must not ask the host for a resolution.
    EXPECT_EQ(s_Requests, std::vector<std::string>{"667x375"});

    // Without a host display the outputs stay as the wrapper initialised them.
    SetDisplayHostFunctions(nullptr);
    // The host reported 1334 a moment ago, so a 0 here also shows that the wrapper asks anew each
    // time and keeps no old size.
    EXPECT_EQ(display->get_renderingWidth(), 0);
    EXPECT_EQ(display->get_colorBuffer().m_BufferPtr, nullptr);
}

TEST_F(ApplicationTest, TheLogHookForwardsToTheRegisteredCallbackChain)
{
    // No callback is registered yet, so this line must vanish; the comparison at the end would
    // show it as an extra entry.
    ke::Application::CallLogCallback(S("ignored"), S(""), ke::LogType::Log);
    const vantor::Method* onLog = ListenerMethod("OnLog", 3);
    ASSERT_NE(onLog, nullptr);
    auto* first = vantor::DelegateNew<ke::Application::LogCallback>(nullptr, onLog);
    auto* second = vantor::DelegateNew<ke::Application::LogCallback>(nullptr, onLog);
    // Both delegates are joined into one chain, cast back to the callback type and stored directly
    // in the static field.
    ke::Application::s_LogCallback =
        vantor::Cast<ke::Application::LogCallback>(vantor::DelegateCombine(first, second));
    ke::Application::CallLogCallback(S("lap"), S("at Race.Update"), ke::LogType::Warning);
    // The field is static and TearDown doesn't touch it, so it is cleared here to keep later log
    // lines from reaching these delegates.
    ke::Application::s_LogCallback = nullptr;
    // The chain runs once per delegate, so the same line appears twice. The 2 at its end is
    // LogType::Warning as a number.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"lap|at Race.Update|2", "lap|at Race.Update|2"}));
}

TEST_F(ApplicationTest, ApplicationAnswers)
{
    TemporaryFolder folder;
    const std::string root = folder.Path();
    // The platform folders and the contents path both point into the temporary folder, so creating
    // the documents folder leaves nothing behind on the machine.
    SetPlatformFoldersRoot(root.c_str());
    SetApplicationContentsPath((root + "/Race.app").c_str());
    static std::vector<std::string> s_Opened;
    s_Opened.clear();
    ApplicationHostFunctions host;
    host.internetReachability = [] { return 2; };
    host.openURL = [](const char* url) { s_Opened.push_back(url); };
    SetApplicationHostFunctions(&host);

    EXPECT_EQ(Utf8OrNull(ke::Application::get_kavraVersion()), "4.7.2f1");
    EXPECT_EQ(ke::Application::get_platform(), 8);
    EXPECT_TRUE(ke::Application::get_isPlaying());
    EXPECT_FALSE(ke::Application::get_isEditor());
    EXPECT_EQ(Utf8OrNull(ke::Application::get_dataPath()), root + "/Race.app/Data");
    // The documents folder is made when it is missing.
    EXPECT_FALSE(std::filesystem::exists(root + "/Documents"));
    // The getter itself creates the folder, so the check that it is missing has to come before
    // this call.
    EXPECT_EQ(Utf8OrNull(ke::Application::get_persistentDataPath()), root + "/Documents");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Documents"));
    EXPECT_EQ(ke::Application::get_internetReachability(), 2);
    ke::Application::OpenURL(S("https://example.invalid/standings"));
    EXPECT_EQ(s_Opened, std::vector<std::string>{"https://example.invalid/standings"});
    {
        // Cut at the U+0000 it would open another host than the one a script checked.
        ScopedLogCapture log;
        // The literal has 18 characters, the U+0000, 11 more characters and its terminator, 31
        // units in all. Subtracting one drops only the terminator, so the managed string has 30
        // units with the zero inside. The dot after \0 also ends the escape.
        const char16_t cut[] = u"https://a.example/\0.b.example/";
        ke::Application::OpenURL(vantor::StringNewUtf16(cut, int32_t(sizeof(cut) / sizeof(cut[0]) - 1)));
        ASSERT_EQ(log.Count(), 1u) << log.All();
        // Only the text up to the first line break is compared, so whatever the log adds after it
        // doesn't matter.
        EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')), "The URL is not valid.");
        // The list still holds just the earlier address, so the refused one never reached the
        // host.
        EXPECT_EQ(s_Opened, std::vector<std::string>{"https://example.invalid/standings"});
    }
    // The frame rate is global, so the old value is kept and put back for the tests that follow.
    const int previousRate = ke::Application::get_targetFrameRate();
    ke::Application::set_targetFrameRate(45);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), 45);
    ke::Application::set_targetFrameRate(previousRate);
    // With no authorisation request pending, both forms answer 0.
    EXPECT_EQ(ke::Application::get_userAuthorizationRequestMode(), 0);
    EXPECT_EQ(ke::Application::GetUserAuthorizationRequestMode_Internal(), 0);

    // TearDown doesn't reset these two paths, and the temporary folder they point to belongs to
    // this test alone.
    SetApplicationContentsPath("");
    SetPlatformFoldersRoot("");
}

// A script's wait on the authorisation dialog.
class CountingWait : public AuthorizationWait
{
public:
    // The callbacks only count and never delete the object, because the test keeps it on the
    // stack.
    void RetainWait() override { ++retained; }
    void CompleteWait() override { ++completed; }
    void DiscardWait() override { ++discarded; }
    int retained = 0;
    int completed = 0;
    int discarded = 0;
};

TEST_F(ApplicationTest, TheAuthorizationReplyEndsThePendingRequestAndResumesItsWait)
{
    for (bool reply : {false, true})
    {
        // Without the reset, a grant from the first round would still be there in the second and
        // could satisfy the last check.
        GetUserAuthorizationManager().Reset();
        CountingWait wait;
        GetUserAuthorizationManager().Request(kUserAuthorizationMicrophone, &wait);
        EXPECT_EQ(ke::Application::get_userAuthorizationRequestMode(), int32_t(kUserAuthorizationMicrophone));
        // The reply must clear the pending mode and complete the wait exactly once, whether it is
        // true or false; a discard would mean the wait was dropped instead of resumed.
        ke::Application::ReplyToUserAuthorizationRequest(reply);
        EXPECT_EQ(ke::Application::get_userAuthorizationRequestMode(), 0) << reply;
        EXPECT_EQ(wait.retained, 1) << reply;
        EXPECT_EQ(wait.completed, 1) << reply;
        EXPECT_EQ(wait.discarded, 0) << reply;
        EXPECT_NE(GetUserAuthorizationManager().GetGrantedModes() & kUserAuthorizationMicrophone, 0u);
    }
    GetUserAuthorizationManager().Reset();
}

// The hook counts instead of ending the test program.
int s_ApplicationAborts = 0;

TEST_F(ApplicationTest, AnUnhandledExceptionEndsTheProcessOnlyFromTheMainThread)
{
    // The handler compares against the registered main thread, so the thread running the test has
    // to be registered first.
    SetMainThreadID();
    s_ApplicationAborts = 0;
    SetAbortProcessHook([] { ++s_ApplicationAborts; });
    auto native = kavraengine::icall::Get_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
    std::thread other(native);
    // Joining first makes sure the other thread's call is over before the counter is read, so a 0
    // really means that it didn't abort.
    other.join();
    EXPECT_EQ(s_ApplicationAborts, 0);
    // The same function, now called on the main thread, must reach the hook exactly once.
    native();
    EXPECT_EQ(s_ApplicationAborts, 1);
}

TEST(ApplicationDeathTest, WithoutAHookTheMainThreadAborts)
{
    // In this style googletest starts the test program afresh for the child instead of only
    // forking, so threads left by earlier tests don't affect it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With a hook still set, the handler would call it and the process would live on.
    SetAbortProcessHook(nullptr);
    // The main thread is registered inside the statement because this part runs in the child
    // process. The empty pattern accepts any error output, so only the death itself is checked.
    EXPECT_DEATH(
        {
            SetMainThreadID();
            UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
        },
        "");
}
} // namespace
} // namespace enginetest
