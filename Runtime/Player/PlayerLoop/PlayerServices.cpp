/*
 * Holds one static pointer per subsystem service and generates its setter and getter from a macro.
 * Start-up code installs an implementation, and the frame and other callers fetch it and test for
 * null. Nothing here deletes a service.
 */
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
IRenderingServices* s_Rendering = nullptr;
ITextureServices* s_Textures = nullptr;
IShaderServices* s_Shaders = nullptr;
IGUIServices* s_GUI = nullptr;
IParticleServices* s_Particles = nullptr;
IShellServices* s_Shell = nullptr;
ILoadingServices* s_Loading = nullptr;
IPlayerScriptingServices* s_Scripting = nullptr;
} // namespace

// Each use defines a pair of functions: RenderingServices gives SetRenderingServices and
// GetRenderingServices, both on s_Rendering. Setting replaces the earlier pointer without
// releasing it, and setting null uninstalls the service. The names must match the header's
// declarations, or callers fail to link.
#define KAVRA_SERVICE_SLOT(Name, Interface, slot)                                                            \
    void Set##Name(Interface* services)                                                                      \
    {                                                                                                        \
        slot = services;                                                                                     \
    }                                                                                                        \
    Interface* Get##Name()                                                                                   \
    {                                                                                                        \
        return slot;                                                                                         \
    }

KAVRA_SERVICE_SLOT(RenderingServices, IRenderingServices, s_Rendering)
KAVRA_SERVICE_SLOT(TextureServices, ITextureServices, s_Textures)
KAVRA_SERVICE_SLOT(ShaderServices, IShaderServices, s_Shaders)
KAVRA_SERVICE_SLOT(GUIServices, IGUIServices, s_GUI)
KAVRA_SERVICE_SLOT(ParticleServices, IParticleServices, s_Particles)
KAVRA_SERVICE_SLOT(ShellServices, IShellServices, s_Shell)
KAVRA_SERVICE_SLOT(LoadingServices, ILoadingServices, s_Loading)
KAVRA_SERVICE_SLOT(PlayerScriptingServices, IPlayerScriptingServices, s_Scripting)

#undef KAVRA_SERVICE_SLOT
