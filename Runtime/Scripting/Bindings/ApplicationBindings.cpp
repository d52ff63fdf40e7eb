// The callbacks of KavraEngine.Application, KavraEngine.Debug, KavraEngine.Display and the native half of
// KavraEngine.UnhandledExceptionHandler.

#include <cstdlib>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/UserAuthorization.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// The file and line every script log entry carries; its mode's bit 0x4000 keeps them out of the trace.
constexpr const char* kDebugLogFile = "KavraEngineDebug";
constexpr int kDebugLogLine = 56;

// Passes the length along with the characters, so the managed string gets the whole text without a
// search for a terminator.
ScriptingStringPtr StringFromEngineText(const EngineString& text)
{
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

// The layout of KavraEngine.RenderBuffer.
struct ScriptingRenderBuffer
{
    // Display_GetRenderingBuffersImpl hands out only the address of bufferHandle, so this field
    // keeps what the caller put there.
    int32_t renderTextureInstanceID;
    void* bufferHandle;
};
} // namespace

void Application_Quit()
{
    // The call only passes the request on to the input manager and then returns to the script;
    // with no input manager the request is dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(true);
}

ScriptingStringPtr Application_get_loadedLevelName()
{
    // The local string keeps the characters alive until the managed string has been made from
    // them.
    const std::string name = GetLoadedLevelName();
    return ScriptingStringNewWithLength(name.data(), name.size());
}

// A level outside the build is reported by the resolution and answered with null.
ScriptingObjectPtr Application_LoadLevelAsync(ScriptingStringPtr levelName, int32_t index,
                                              ScriptingBool additive, ScriptingBool mustCompleteNextFrame)
{
    ScriptStringArg name(levelName);
    // A non-null operation carries a reference that this function must either hand to the managed
    // handle or release; each path below does exactly one of the two.
    PreloadLevelOperation* operation =
        LoadLevelAsync(name.AsUtf8(), index, additive != 0, mustCompleteNextFrame != 0);
    if (operation == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCommonScriptingClasses().asyncOperation;
    ScriptingObjectPtr handle = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    // The order of the tests matters: a missing class or a failed allocation leaves handle null,
    // and the short circuit then keeps the record from being attached to nothing. Both failures
    // share the release below. The script gets null here too, so null alone does not tell it that
    // no load was started.
    if (handle == nullptr || !ScriptingObjectSetTrackedRecord(handle, operation))
    {
        // Nobody could ever release it: the load goes on, the reference goes now.
        operation->Release();
        return nullptr;
    }
    // The handle now tracks the operation, so the reference must not be released here as well.
    return handle;
}

ScriptingBool Application_get_isPlaying()
{
    // Constant, because a player has no edit mode to tell apart from play mode.
    return 1;
}

ScriptingBool Application_get_isEditor()
{
    return 0;
}

int32_t Application_get_platform()
{
    return GetRuntimePlatform();
}

ScriptingStringPtr Application_get_dataPath()
{
    return StringFromEngineText(GetDataPath());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return StringFromEngineText(GetPersistentDataPath());
}

ScriptingStringPtr Application_get_kavraVersion()
{
    return ScriptingStringNew("4.7.2f1");
}

void Application_OpenURL(ScriptingStringPtr url)
{
    ScriptStringArg text(url);
    // Cut at a U+0000 the URL would open another address than the script checked.
    if (text.AsUtf8().find('\0') != std::string::npos)
    {
        ErrorString("The URL is not valid.");
        return;
    }
    // The host receives a plain C string, which is why the search for U+0000 has to come first: a
    // ten-character text with one at index 4 would arrive as four characters.
    if (const ApplicationHostFunctions& host = GetApplicationHostFunctions(); host.openURL != nullptr)
        host.openURL(text.CStr());
}

int32_t Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_set_targetFrameRate(int32_t value)
{
    SetTargetFrameRate(value);
}

int32_t Application_get_internetReachability()
{
    const ApplicationHostFunctions& host = GetApplicationHostFunctions();
    // Without a host entry the answer is 0, which scripts read as not reachable.
    return host.internetReachability != nullptr ? host.internetReachability() : 0;
}

void Application_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int32_t Application_GetUserAuthorizationRequestMode_Internal()
{
    return int32_t(GetUserAuthorizationRequestMode());
}

void Debug_Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    ScriptStringArg text(message);
    // Level 0 is a message and 1 a warning; every other value, negative ones included, is logged
    // as an error, so 2 and -1 end up the same.
    const uint32_t mode = level == 0 ? kLogScriptMessage : level == 1 ? kLogScriptWarning : kLogScriptError;
    LogEngineMessage(text.CStr(), 0, kDebugLogFile, kDebugLogLine, mode, WrapperInstanceIDArgument(context));
}

void Debug_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogManagedException(exception, WrapperInstanceIDArgument(context), "");
}

// Lines are an editor view; the player draws nothing.
void Debug_INTERNAL_CALL_DrawLine(void*, void*, void*, float, ScriptingBool) {}

ScriptingBool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the answer is false, the same as for a release build.
    return ToScriptingBool(settings != nullptr && settings->isDebugBuild);
}

// The system size is the rendering size on this platform.
void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    // When the entry is absent neither output is written, so the caller's width and height keep
    // their earlier values.
    if (const DisplayHostFunctions& host = GetDisplayHostFunctions(); host.renderingSize != nullptr)
        host.renderingSize(display, width, height);
}

void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    // Uses the same host entry as Display_GetSystemExtImpl; a platform whose two sizes differ
    // would need a second entry in the table.
    if (const DisplayHostFunctions& host = GetDisplayHostFunctions(); host.renderingSize != nullptr)
        host.renderingSize(display, width, height);
}

void Display_GetRenderingBuffersImpl(void* display, ScriptingRenderBuffer* color,
                                     ScriptingRenderBuffer* depth)
{
    const DisplayHostFunctions& host = GetDisplayHostFunctions();
    // The host writes straight into the two managed structs, so color and depth must both point to
    // valid records when the entry is present.
    if (host.renderBuffers != nullptr)
        host.renderBuffers(display, &color->bufferHandle, &depth->bufferHandle);
}

void Display_SetRenderingResolutionImpl(void* display, int32_t width, int32_t height)
{
    if (const DisplayHostFunctions& host = GetDisplayHostFunctions(); host.setRenderingResolution != nullptr)
        host.setRenderingResolution(display, width, height);
}

// Every display is always active here.
void Display_ActivateDisplayImpl(void*) {}

// Other threads' unhandled exceptions were logged by the managed handler and end nothing.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    // The thread test comes before the hook is looked up, so a replacement hook is never run for
    // an exception on another thread.
    if (!CurrentThreadIsMainThread())
        return;
    // A hook that returns lets this function return too, and the process goes on; std::abort is
    // reached only when no hook is set, and it runs neither destructors nor atexit handlers.
    if (AbortProcessHook hook = GetAbortProcessHook())
        hook();
    else
        std::abort();
}

// Has to stay below the callbacks, because the expansion takes the address and the type of each
// one. A .def line naming a callback that is not declared above fails to compile.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ApplicationBindings.def"
#undef KAVRA_BINDING
