/*
 * Answers scripts' questions about the device and its graphics by forwarding each one to the
 * engine. A call from managed code enters a wrapper in the unnamed namespace, goes on to the
 * SystemInfo method of the same name, and from there through a function pointer supplied by the
 * icall namespace. Nothing is cached or checked on the way, so each read asks the engine again.
 * The tables at the end make the class and the RenderTextureFormat enum known to the runtime.
 */
#include "Managed/KavraEngine/Application/SystemInfo.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

vantor::ManagedString* SystemInfo::get_operatingSystem()
{
    // The first pair of parentheses fetches the engine function, the second calls it. The other
    // methods follow the same pattern.
    return icall::Get_SystemInfo_get_operatingSystem()();
}

vantor::ManagedString* SystemInfo::get_graphicsDeviceVersion()
{
    return icall::Get_SystemInfo_get_graphicsDeviceVersion()();
}

int32_t SystemInfo::get_graphicsShaderLevel()
{
    return icall::Get_SystemInfo_get_graphicsShaderLevel()();
}

bool SystemInfo::get_supportsRenderTextures()
{
    // Engine calls that answer yes or no pass through BoolResult, which turns their native result
    // into a C++ bool. A new query of this kind should do the same.
    return icall::BoolResult(icall::Get_SystemInfo_get_supportsRenderTextures()());
}

bool SystemInfo::get_supportsImageEffects()
{
    return icall::BoolResult(icall::Get_SystemInfo_get_supportsImageEffects()());
}

bool SystemInfo::get_supports3DTextures()
{
    return icall::BoolResult(icall::Get_SystemInfo_get_supports3DTextures()());
}

bool SystemInfo::get_supportsComputeShaders()
{
    return icall::BoolResult(icall::Get_SystemInfo_get_supportsComputeShaders()());
}

int32_t SystemInfo::get_npotSupport()
{
    // Handed to the caller as the engine's plain number; no enum type is applied here.
    return icall::Get_SystemInfo_get_npotSupport()();
}

vantor::ManagedString* SystemInfo::get_deviceName()
{
    return icall::Get_SystemInfo_get_deviceName()();
}

vantor::ManagedString* SystemInfo::get_deviceModel()
{
    return icall::Get_SystemInfo_get_deviceModel()();
}

bool SystemInfo::get_supportsAccelerometer()
{
    return icall::BoolResult(icall::Get_SystemInfo_get_supportsAccelerometer()());
}

bool SystemInfo::get_supportsGyroscope()
{
    return icall::BoolResult(icall::Get_SystemInfo_get_supportsGyroscope()());
}

int32_t SystemInfo::get_deviceType()
{
    // Also a bare number, so its meaning is fixed by the engine and not by a type in this class.
    return icall::Get_SystemInfo_get_deviceType()();
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // The engine function takes a plain 32-bit integer, hence the cast: RGB565 goes over as 4. No
    // range test is made before the call, so a value outside the enum reaches the engine
    // unchanged.
    return icall::BoolResult(
        icall::Get_SystemInfo_SupportsRenderTextureFormat()(static_cast<int32_t>(format)));
}

namespace
{
// The wrappers have the runtime's calling shape for static methods: an unused instance slot first
// and the method's metadata last. The SystemInfo methods lack both, so C++ code can call those
// directly.
vantor::ManagedString* SystemInfo_get_operatingSystem(void*, const Method*)
{
    return SystemInfo::get_operatingSystem();
}
vantor::ManagedString* SystemInfo_get_graphicsDeviceVersion(void*, const Method*)
{
    return SystemInfo::get_graphicsDeviceVersion();
}
int32_t SystemInfo_get_graphicsShaderLevel(void*, const Method*)
{
    return SystemInfo::get_graphicsShaderLevel();
}
bool SystemInfo_get_supportsRenderTextures(void*, const Method*)
{
    return SystemInfo::get_supportsRenderTextures();
}
bool SystemInfo_get_supportsImageEffects(void*, const Method*)
{
    return SystemInfo::get_supportsImageEffects();
}
bool SystemInfo_get_supports3DTextures(void*, const Method*)
{
    return SystemInfo::get_supports3DTextures();
}
bool SystemInfo_get_supportsComputeShaders(void*, const Method*)
{
    return SystemInfo::get_supportsComputeShaders();
}
int32_t SystemInfo_get_npotSupport(void*, const Method*)
{
    return SystemInfo::get_npotSupport();
}
vantor::ManagedString* SystemInfo_get_deviceName(void*, const Method*)
{
    return SystemInfo::get_deviceName();
}
vantor::ManagedString* SystemInfo_get_deviceModel(void*, const Method*)
{
    return SystemInfo::get_deviceModel();
}
bool SystemInfo_get_supportsAccelerometer(void*, const Method*)
{
    return SystemInfo::get_supportsAccelerometer();
}
bool SystemInfo_get_supportsGyroscope(void*, const Method*)
{
    return SystemInfo::get_supportsGyroscope();
}
int32_t SystemInfo_get_deviceType(void*, const Method*)
{
    return SystemInfo::get_deviceType();
}
// The parameter keeps its enum type here, and the conversion to an integer happens only in the
// method it calls.
bool SystemInfo_SupportsRenderTextureFormat(void*, RenderTextureFormat format, const Method*)
{
    return SystemInfo::SupportsRenderTextureFormat(format);
}
} // namespace

// No constructor and no fields are registered, as the class consists of static methods only. A
// method added above can be found by managed code only once it has an entry here.
VANTOR_CLASS_BEGIN(SystemInfo, "KavraEngine", "SystemInfo", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("get_operatingSystem", &SystemInfo_get_operatingSystem)
VANTOR_STATIC_METHOD("get_graphicsDeviceVersion", &SystemInfo_get_graphicsDeviceVersion)
VANTOR_STATIC_METHOD("get_graphicsShaderLevel", &SystemInfo_get_graphicsShaderLevel)
VANTOR_STATIC_METHOD("get_supportsRenderTextures", &SystemInfo_get_supportsRenderTextures)
VANTOR_STATIC_METHOD("get_supportsImageEffects", &SystemInfo_get_supportsImageEffects)
VANTOR_STATIC_METHOD("get_supports3DTextures", &SystemInfo_get_supports3DTextures)
VANTOR_STATIC_METHOD("get_supportsComputeShaders", &SystemInfo_get_supportsComputeShaders)
VANTOR_STATIC_METHOD("get_npotSupport", &SystemInfo_get_npotSupport)
VANTOR_STATIC_METHOD("get_deviceName", &SystemInfo_get_deviceName)
VANTOR_STATIC_METHOD("get_deviceModel", &SystemInfo_get_deviceModel)
VANTOR_STATIC_METHOD("get_supportsAccelerometer", &SystemInfo_get_supportsAccelerometer)
VANTOR_STATIC_METHOD("get_supportsGyroscope", &SystemInfo_get_supportsGyroscope)
VANTOR_STATIC_METHOD("get_deviceType", &SystemInfo_get_deviceType)
VANTOR_STATIC_METHOD("SupportsRenderTextureFormat", &SystemInfo_SupportsRenderTextureFormat)
VANTOR_CLASS_END()
} // namespace kavraengine

// Stands outside the namespace and spells the type in full, like the matching VANTOR_DECLARE_ENUM
// in the header.
VANTOR_ENUM_BEGIN(kavraengine::RenderTextureFormat, "KavraEngine", "RenderTextureFormat")
VANTOR_CLASS_END()
