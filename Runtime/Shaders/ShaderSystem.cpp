/*
 * Starts and stops the process-wide state of the shader system and publishes the hooks through
 * which the device, texture and render-texture code reach it. Start-up and shutdown run under one
 * lock, and a flag makes repeated starts do nothing until a shutdown has cleared it. The hook
 * objects have static storage, so the installed pointers need no freeing. The level-of-detail
 * limit is an atomic outside the lock and can be read while a start or shutdown is running.
 */
#include "Runtime/Shaders/ShaderSystem.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <string>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderTexEnvServices.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Surfex
{
namespace
{
// Held for the whole of start-up and shutdown, so IsShaderSystemInitialized cannot answer halfway
// through either. The mutex is not recursive: nothing called under it may come back to a function
// that takes it.
std::mutex s_SystemLock;
bool s_Initialized = false;
// No 32-bit LOD is above INT32_MAX, so the starting value rules out no sub-shader.
std::atomic<int32_t> s_GlobalMaximumLOD{INT32_MAX};

class ShaderProgramServices : public IGfxShaderProgramServices
{
public:
    void DeleteSubProgram(SubProgram* subProgram) override { Surfex::DeleteSubProgram(subProgram); }
    void DeleteSubPrograms(SubProgram* const* subPrograms, size_t count) override
    {
        Surfex::DeleteSubPrograms(subPrograms, count);
    }
};
ShaderProgramServices s_ShaderProgramServices;
// A render texture on the global sheet: identity texture matrix, scale (1, 1), offset (0, 0).
void SetGlobalRenderTexture(const char* name, Texture& texture)
{
    PropertySheet* sheet = GetGlobalPropertySheet();
    if (sheet == nullptr)
        return;
    TexEnv& env = sheet->SetTexture(ShaderPropertyName::Init(name), &texture);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // SetTexture hands back the binding by reference; setting all three parts overwrites whatever
    // transform it carried before.
    env.SetMatrix(identity);
    env.SetScale(1.0f, 1.0f);
    env.SetOffset(0.0f, 0.0f);
}
const RenderTextureShaderHooks s_RenderTextureHooks = {&SetGlobalRenderTexture};

// The built-in textures reach the device's built-in texture slots by name, each with its "<name>_TexelSize"
// vector (texel size and data size).
class BuiltinTextureSlotBinder : public IBuiltinTextureBinder
{
public:
    void BindBuiltinTexture(const char* name, Texture* texture) override
    {
        int slot = -1;
        if (name == nullptr || !FindBuiltinTexture(name, slot))
            return;
        int vectorIndex = -1;
        const std::string texelName = std::string(name) + "_TexelSize";
        // Resetting to -1 makes the value certain whatever a failed look-up left in it. The
        // texture is still bound, only without its vector.
        if (!FindBuiltinVector(texelName.c_str(), vectorIndex))
            vectorIndex = -1;
        SetBuiltinTextureProperty(slot, texture, nullptr, vectorIndex);
    }
};
BuiltinTextureSlotBinder s_BuiltinTextureBinder;
} // namespace

void InitializeShaderSystem()
{
    std::lock_guard<std::mutex> lock(s_SystemLock);
    if (s_Initialized)
        return;
    s_Initialized = true;
    // A restart thereby also drops a limit that was set before the last shutdown.
    s_GlobalMaximumLOD.store(INT32_MAX);
    CreateGlobalPropertySheet();
    SetTexEnvServices(&GetShaderTexEnvServices());
    SetGfxShaderProgramServices(&s_ShaderProgramServices);
    SetRenderTextureShaderHooks(&s_RenderTextureHooks);
    SetBuiltinTextureBinder(&s_BuiltinTextureBinder);
}

void CleanupShaderSystem()
{
    std::lock_guard<std::mutex> lock(s_SystemLock);
    // The hooks are withdrawn before the sheet and the registries go, so that no new call arrives
    // through them while those are torn down. A hook that someone else has replaced is left alone.
    if (GetTexEnvServices() == &GetShaderTexEnvServices())
        SetTexEnvServices(nullptr);
    if (GetGfxShaderProgramServices() == &s_ShaderProgramServices)
        SetGfxShaderProgramServices(nullptr);
    if (GetRenderTextureShaderHooks() == &s_RenderTextureHooks)
        SetRenderTextureShaderHooks(nullptr);
    if (GetBuiltinTextureBinder() == &s_BuiltinTextureBinder)
        SetBuiltinTextureBinder(nullptr);
    DestroyGlobalPropertySheet();
    // The name registries follow the sheet, whose textures are stored under property name IDs.
    ShaderPropertyName::Cleanup();
    CleanupShaderTags();
    CleanupShaderKeywords();
    s_Initialized = false;
}

bool IsShaderSystemInitialized()
{
    std::lock_guard<std::mutex> lock(s_SystemLock);
    return s_Initialized;
}

int32_t GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD.load();
}

void SetGlobalMaximumLOD(int32_t lod)
{
    s_GlobalMaximumLOD.store(lod);
}
} // namespace Surfex
