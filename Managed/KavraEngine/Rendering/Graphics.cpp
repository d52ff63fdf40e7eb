/*
 * Passes static calls for drawing, immediate mode, the screen, fog, ambient light and lightmaps on
 * to engine functions, each fetched through an icall::Get_ accessor and called at once. On the
 * way, enums become int32_t, bools go through icall::BoolArg and colours travel by address. Short
 * overloads fill in default arguments and meet in one Internal_ method, so blits with a material,
 * target changes and clears each have a single exit to the engine. No graphics state is kept here;
 * the one stored value is the texture pointer in a LightmapData, which the engine sees when an
 * array of records is handed to set_lightmaps. The class and enum tables at the end register the
 * types.
 */
#include "Managed/KavraEngine/Rendering/Graphics.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"

namespace kavraengine
{
// The enumerators are not consecutive (there is no 1), so the cast must keep their values: Quads
// arrives as 2 and Points as 5.
void Graphics::DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs,
                                      int32_t argsOffset)
{
    icall::Get_Graphics_DrawProceduralIndirect()(static_cast<int32_t>(topology), bufferWithArgs, argsOffset);
}

void Graphics::Blit(Texture* source, RenderTexture* dest)
{
    icall::Get_Graphics_Blit()(source, dest);
}

// Gives the same call as the overload below with pass -1.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat)
{
    Internal_BlitMaterial(source, dest, mat, -1, true);
}

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass)
{
    Internal_BlitMaterial(source, dest, mat, pass, true);
}

// Both material overloads end here with setRT true; a caller that wants it false has to call this
// method directly.
void Graphics::Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                     bool setRT)
{
    icall::Get_Graphics_Internal_BlitMaterial()(source, dest, mat, pass, icall::BoolArg(setRT));
}

// Fixes mip level 0 and face -1; another level or face needs Internal_SetRT.
void Graphics::SetRenderTarget(RenderTexture* rt)
{
    Internal_SetRT(rt, 0, -1);
}

void Graphics::Internal_SetRT(RenderTexture* rt, int32_t mipLevel, int32_t face)
{
    icall::Get_Graphics_Internal_SetRT()(rt, mipLevel, face);
}

void Graphics::SetRandomWriteTarget(int32_t index, ComputeBuffer* uav)
{
    Internal_SetRandomWriteTargetBuffer(index, uav);
}

// Hands over the managed object and not its m_Ptr, so the exception for a released buffer is
// raised by the engine call.
void Graphics::Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* uav)
{
    icall::Get_Graphics_Internal_SetRandomWriteTargetBuffer()(index, uav);
}

void Graphics::ClearRandomWriteTargets()
{
    icall::Get_Graphics_ClearRandomWriteTargets()();
}

void GL::Vertex3(float x, float y, float z)
{
    icall::Get_GL_Vertex3()(x, y, z);
}

void GL::TexCoord2(float x, float y)
{
    icall::Get_GL_TexCoord2()(x, y);
}

// The mode is forwarded unchecked, so the exception for an unknown one comes from the engine call.
void GL::Begin(int32_t mode)
{
    icall::Get_GL_Begin()(mode);
}

void GL::End()
{
    icall::Get_GL_End()();
}

void GL::LoadOrtho()
{
    icall::Get_GL_LoadOrtho()();
}

// Pair each push with a PopMatrix. Push before LoadOrtho when the current matrices are needed
// again afterwards.
void GL::PushMatrix()
{
    icall::Get_GL_PushMatrix()();
}

void GL::PopMatrix()
{
    icall::Get_GL_PopMatrix()();
}

void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor)
{
    Internal_Clear(clearDepth, clearColor, backgroundColor, 1.0f);
}

void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
}

// The address taken is that of the by-value parameter, so it is valid only until this call
// returns, and the caller's own colour cannot be altered through it.
void GL::Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, &backgroundColor, depth);
}

void GL::INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, Color* backgroundColor, float depth)
{
    icall::Get_GL_INTERNAL_CALL_Internal_Clear()(icall::BoolArg(clearDepth), icall::BoolArg(clearColor),
                                                 backgroundColor, depth);
}

void Screen::set_showCursor(bool value)
{
    icall::Get_Screen_set_showCursor()(icall::BoolArg(value));
}

void Screen::set_lockCursor(bool value)
{
    icall::Get_Screen_set_lockCursor()(icall::BoolArg(value));
}

int32_t Screen::get_width()
{
    return icall::Get_Screen_get_width()();
}

int32_t Screen::get_height()
{
    return icall::Get_Screen_get_height()();
}

float Screen::get_dpi()
{
    return icall::Get_Screen_get_dpi()();
}

// An engine value without an enumerator passes through unchanged; the enum's fixed int32_t base
// keeps that cast well defined.
ScreenOrientation Screen::get_orientation()
{
    return static_cast<ScreenOrientation>(icall::Get_Screen_get_orientation()());
}

void Screen::set_orientation(ScreenOrientation value)
{
    icall::Get_Screen_set_orientation()(static_cast<int32_t>(value));
}

void Screen::set_sleepTimeout(int32_t value)
{
    icall::Get_Screen_set_sleepTimeout()(value);
}

float RenderSettings::get_fogEndDistance()
{
    return icall::Get_RenderSettings_get_fogEndDistance()();
}

void RenderSettings::set_fogEndDistance(float value)
{
    icall::Get_RenderSettings_set_fogEndDistance()(value);
}

// Calls the engine directly and not through INTERNAL_set_ambientLight, so a change made in one of
// the two does not reach the other.
void RenderSettings::set_ambientLight(Color value)
{
    icall::Get_RenderSettings_INTERNAL_set_ambientLight()(&value);
}

void RenderSettings::INTERNAL_set_ambientLight(Color* value)
{
    icall::Get_RenderSettings_INTERNAL_set_ambientLight()(value);
}

// Stores the pointer only. The scene changes once an array holding this record goes to
// LightmapSettings::set_lightmaps; m_IndirectLightmap is left as it was.
void LightmapData::set_lightmap(Texture2D* value)
{
    m_Lightmap = value;
}

// Editing a returned record has no effect on the engine until the array is passed back to
// set_lightmaps, because each call builds fresh records.
vantor::ManagedArray* LightmapSettings::get_lightmaps()
{
    return icall::Get_LightmapSettings_get_lightmaps()();
}

void LightmapSettings::set_lightmaps(vantor::ManagedArray* value)
{
    icall::Get_LightmapSettings_set_lightmaps()(value);
}

// No range check is made here; the exception for a value outside 0 to 3 comes from the engine
// call.
void LightmapSettings::set_lightmapsMode(LightmapsMode value)
{
    icall::Get_LightmapSettings_set_lightmapsMode()(static_cast<int32_t>(value));
}

namespace
{
// Leaves both texture fields as allocation left them. It exists so that the class table has a
// function to register as ".ctor".
void LightmapData_ctor(LightmapData*, const vantor::Method*) {}
} // namespace

// Only LightmapData lists members; the other classes are registered by name, base and flags alone,
// so a method added to one of them is not registered unless an entry is added too.
VANTOR_CLASS_BEGIN(Graphics, "KavraEngine", "Graphics", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GL, "KavraEngine", "GL", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Screen, "KavraEngine", "Screen", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RenderSettings, "KavraEngine", "RenderSettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(LightmapData, "KavraEngine", "LightmapData", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Lightmap, vantor::kFieldPrivate)
VANTOR_FIELD(m_IndirectLightmap, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &LightmapData_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(LightmapSettings, "KavraEngine", "LightmapSettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine

// These stand outside the namespace, hence the qualified names, as do the matching
// VANTOR_DECLARE_ENUM lines in the header.
VANTOR_ENUM_BEGIN(kavraengine::MeshTopology, "KavraEngine", "MeshTopology")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::LightmapsMode, "KavraEngine", "LightmapsMode")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::ScreenOrientation, "KavraEngine", "ScreenOrientation")
VANTOR_CLASS_END()
