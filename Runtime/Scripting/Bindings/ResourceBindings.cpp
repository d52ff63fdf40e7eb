// The callbacks of KavraEngine.Resources, KavraEngine.ScriptableObject, KavraEngine.LayerMask and
// KavraEngine.SystemInfo.

#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingResources.h"

namespace
{
// Takes the host's function pointer rather than its result, so that a host without the function
// and a function that returns null both end as empty text here, and the callers need no checks of
// their own.
ScriptingStringPtr HostText(const char* (*query)())
{
    const char* text = query != nullptr ? query() : nullptr;
    return ScriptingStringNew(text != nullptr ? text : "");
}

// The capability flag; the render-to-texture path itself is what the record's flag says.
bool RenderTexturesSupported()
{
    return GetGraphicsCaps().hasRenderToTexture;
}
} // namespace

ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr type)
{
    // The type is checked before the path is converted or a class is looked up from it. The path
    // gets no check here.
    ScriptingCheckNotNull(type);
    // A named local, so the converted text lasts until the load below has returned.
    ScriptStringArg text(path);
    return LoadResourceFromManaged(text.CStr(), ScriptingClassFromSystemType(type));
}

ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    // The type goes on unchecked, unlike in Resources_Load; a null one is left to the search.
    return FindAllObjectsOfType(type, kFindObjectsAll);
}

// The type comes first and the path second, the reverse of Resources_Load.
ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    ScriptingCheckNotNull(type);
    ScriptStringArg text(path);
    return GetBuiltinResourceFromManaged(ScriptingClassFromSystemType(type), text.CStr());
}

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateScriptableObjectForManagedInstance(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    ScriptStringArg name(className);
    return CreateScriptableObjectFromName(name.CStr());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}

// Negative layers read as large unsigned numbers and are refused with the others past 31.
ScriptingStringPtr LayerMask_LayerToName(int32_t layer)
{
    // For example, -1 is passed as 4294967295.
    const EngineString& name = LayerToName(uint32_t(layer));
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}

int32_t LayerMask_NameToLayer(ScriptingStringPtr name)
{
    ScriptStringArg text(name);
    return NameToLayer(text.CStr());
}

ScriptingStringPtr SystemInfo_get_operatingSystem()
{
    const ApplicationHostFunctions& host = GetApplicationHostFunctions();
    const char* name = host.operatingSystemName != nullptr ? host.operatingSystemName() : nullptr;
    const char* version = host.operatingSystemVersion != nullptr ? host.operatingSystemVersion() : nullptr;
    // The space is added even when a part is missing: a name "A" without a version gives "A ", and
    // with neither the text is a single space.
    std::string text = std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
    return ScriptingStringNewWithLength(text.data(), text.size());
}

ScriptingStringPtr SystemInfo_get_graphicsDeviceVersion()
{
    const std::string& version = GetGraphicsCaps().displayVersionString;
    return ScriptingStringNewWithLength(version.data(), version.size());
}

int32_t SystemInfo_get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderLevel;
}

ScriptingBool SystemInfo_get_supportsRenderTextures()
{
    return ToScriptingBool(RenderTexturesSupported());
}

ScriptingBool SystemInfo_get_supportsImageEffects()
{
    // Needs both the render-to-texture flag and a non-power-of-two level for render textures above
    // 0. That level is a separate field from the one SystemInfo_get_npotSupport returns.
    return ToScriptingBool(RenderTexturesSupported() && GetGraphicsCaps().npotRenderTextureSupport > 0);
}

ScriptingBool SystemInfo_get_supports3DTextures()
{
    return ToScriptingBool(GetGraphicsCaps().has3DTexture);
}

ScriptingBool SystemInfo_get_supportsComputeShaders()
{
    return ToScriptingBool(GetGraphicsCaps().hasComputeShaders);
}

// Tested unsigned, so every negative format is refused with those past the table.
ScriptingBool SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // This check guards the table index in the last line: -1 becomes 4294967295 and raises instead
    // of reading before the table.
    if (uint32_t(format) >= uint32_t(kRenderTextureFormatCount))
        RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    // Comes after the range check, so a bad format raises even on a device without render
    // textures, while a valid one gets false there whatever the table holds.
    if (!RenderTexturesSupported())
        return 0;
    return ToScriptingBool(GetGraphicsCaps().supportsRenderTextureFormat[format]);
}

int32_t SystemInfo_get_npotSupport()
{
    // The level goes to the script as a number, not reduced to a yes or no.
    return GetGraphicsCaps().npotSupport;
}

ScriptingStringPtr SystemInfo_get_deviceName()
{
    return HostText(GetApplicationHostFunctions().deviceName);
}

ScriptingStringPtr SystemInfo_get_deviceModel()
{
    return HostText(GetApplicationHostFunctions().deviceModel);
}

ScriptingBool SystemInfo_get_supportsAccelerometer()
{
    // A constant: neither the host nor the capability record is asked, unlike for the gyroscope.
    return 1;
}

ScriptingBool SystemInfo_get_supportsGyroscope()
{
    const ApplicationHostFunctions& host = GetApplicationHostFunctions();
    // A host without the query counts as having no gyroscope; the null test must stay first, as it
    // keeps the call from going through a null pointer.
    return ToScriptingBool(host.gyroAvailable != nullptr && host.gyroAvailable());
}

// A handheld device.
int32_t SystemInfo_get_deviceType()
{
    return 1;
}

// The list is expanded after the callbacks above, so their definitions are already visible to it.
// The macro is undefined afterwards, which leaves the name free for another expansion.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ResourceBindings.def"
#undef KAVRA_BINDING
