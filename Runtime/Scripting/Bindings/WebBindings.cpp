// The callbacks of KavraEngine.WWW. The managed object holds one reference of its native request in its
// first field from InitWWW until DestroyWWW; every other call reads the request from there.

#include "Runtime/Scripting/Bindings/WebBindings.h"

#include <cstring>
#include <string>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
WWWTextureFactory g_TextureFactory = nullptr;
constexpr const char* kInvalidURL = "The URL is not valid.";

// The request of a live handle; a null handle or a disposed one raises.
WWW& Request(ScriptingObjectPtr self)
{
    WWW* request = static_cast<WWW*>(ScriptingObjectGetTrackedRecord(self));
    if (request == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    return *request;
}

// A cached download is reachable only as an asset bundle: logged, and the caller gives null.
bool RefuseCachedDownload(WWW& request)
{
    if (request.GetType() != 2)
        return false;
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return true;
}

ScriptingArrayPtr NewByteArray(const uint8_t* data, int size)
{
    static ScriptingClassPtr s_Byte =
        ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Byte");
    ScriptingArrayPtr array = ScriptingArrayNew(s_Byte, 1, size);
    if (array != nullptr && size > 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), data, size_t(size));
    return array;
}
} // namespace

void SetWWWTextureFactory(WWWTextureFactory factory)
{
    g_TextureFactory = factory;
}

WWWTextureFactory GetWWWTextureFactory()
{
    return g_TextureFactory;
}

void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData,
                 ScriptingArrayPtr headers)
{
    if (self == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    // Pairs of (name, value); a trailing name without a value is ignored and a later equal name wins.
    WWW::HeaderMap map;
    if (headers != nullptr)
    {
        const int length = int(ScriptingArrayGetLength(headers));
        for (int i = 0; i < length - 1; i += 2)
        {
            std::string name =
                ScriptingStringToUtf8(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i)));
            map[name] = ScriptingStringToUtf8(
                static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i + 1)));
        }
    }
    const void* data = nullptr;
    int length = -1;
    if (postData != nullptr)
    {
        length = int(ScriptingArrayGetLength(postData));
        data = ScriptingArrayElementAddress(postData, 0, 1);
    }
    ScriptStringArg text(url);
    // A managed text may hold U+0000, where the C string ends: the rest of the URL would be dropped
    // silently and a host check made on the whole text bypassed.
    WWW* request = text.AsUtf8().find('\0') != std::string::npos
                       ? CreateRefusedWWW(text.CStr(), kInvalidURL)
                       : WWW::Create(text.CStr(), data, length, map, false, 0, 0);
    // A constructor run twice (through reflection) must not lose the first request's reference.
    if (WWW* previous = static_cast<WWW*>(ScriptingObjectGetTrackedRecord(self)))
        previous->Release();
    ScriptingObjectSetTrackedRecord(self, request);
}

void WWW_DestroyWWW(ScriptingObjectPtr self, ScriptingBool cancel)
{
    if (self == nullptr)
        return;
    // Cleared first: a finaliser running beside Dispose never releases the same reference twice.
    WWW* request = static_cast<WWW*>(ScriptingObjectGetTrackedRecord(self));
    ScriptingObjectSetTrackedRecord(self, nullptr);
    if (request == nullptr)
        return;
    if (cancel != 0)
        request->Cancel();
    request->Release();
}

ScriptingBool WWW_get_isDone(ScriptingObjectPtr self)
{
    return ToScriptingBool(Request(self).IsDone());
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    std::string text = Request(self).GetResponseHeaders();
    return ScriptingStringNewWithLength(text.data(), text.size());
}

ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& request = Request(self);
    if (RefuseCachedDownload(request))
        return nullptr;
    if (request.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!request.IsDownloadFinished())
        return NewByteArray(nullptr, 0);
    const uint8_t* data = request.GetData();
    return NewByteArray(data, data != nullptr ? request.GetSize() : 0);
}

ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const char* error = Request(self).GetError();
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

ScriptingObjectPtr WWW_GetTexture(ScriptingObjectPtr self, ScriptingBool markNonReadable)
{
    WWW& request = Request(self);
    if (RefuseCachedDownload(request))
        return nullptr;
    if (g_TextureFactory == nullptr)
    {
        ErrorString("WWW.texture is not available: no texture support is installed.");
        return nullptr;
    }
    Object* texture = g_TextureFactory(request, markNonReadable != 0);
    if (texture == nullptr)
        RaiseNullReferenceException("GetRef");
    return ScriptingWrapperForObject(texture);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/WebBindings.def"
#undef KAVRA_BINDING
