/*
 * Forwards each canvas renderer operation to an engine internal call and registers the class with
 * the managed runtime. A managed call enters through one of the free functions near the end, which
 * wraps self in a Ref and calls the member function, which in turn fetches the native function and
 * passes this along. The object keeps no state on this side, so a getter asks the engine every
 * time. Only the two SetVertices overloads add logic, a vertex limit applied before the native
 * call.
 */
#include "Managed/KavraEngine/UI/CanvasRenderer.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr char kTooManyVerticesFormat[] =
    "A canvas renderer takes at most {0} vertices; the vertices given were not set.";

void WarnTooManyVertices(CanvasRenderer* renderer)
{
    // The formatter takes an array of object pointers, so the integer limit is boxed first and
    // passed as an array of one, which fills {0}.
    vantor::Object* limit = vantor::Box(CanvasRenderer::kMaxVertices);
    Debug::LogWarning(math::FormatObjects(kTooManyVerticesFormat, &limit, 1), renderer);
}
} // namespace

void CanvasRenderer::SetColor(Color color)
{
    // The internal call takes the colour by address; the by-value parameter is a local copy that
    // lives until the call returns.
    icall::Get_CanvasRenderer_INTERNAL_CALL_SetColor()(this, &color);
}

Color CanvasRenderer::GetColor()
{
    return icall::Get_CanvasRenderer_GetColor()(this);
}

void CanvasRenderer::set_isMask(bool value)
{
    icall::Get_CanvasRenderer_set_isMask()(this, icall::BoolArg(value));
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    icall::Get_CanvasRenderer_SetMaterial()(this, material, texture);
}

void CanvasRenderer::SetVertices(vantor::List<UIVertex>* vertices)
{
    // The limit itself is allowed: 65535 vertices pass, 65536 do not. Going through Ref makes a
    // null list raise here, before the engine is called.
    if (Ref<vantor::List<UIVertex>>(vertices)->Count() > kMaxVertices)
    {
        WarnTooManyVertices(this);
        vantor::List<UIVertex>::Clear(vertices, nullptr);
    }
    // Runs after a rejected list too, so the engine then receives the emptied list instead of the
    // call being skipped.
    icall::Get_CanvasRenderer_SetVerticesInternal()(this, vertices);
}

void CanvasRenderer::SetVertices(vantor::ArrayOf<UIVertex>* vertices, int32_t size)
{
    if (size > kMaxVertices)
    {
        WarnTooManyVertices(this);
        // Only the count changes. Unlike the list overload, the caller's array keeps its elements,
        // and the engine is still called, with a size of 0.
        size = 0;
    }
    icall::Get_CanvasRenderer_SetVerticesInternalArray()(this, vertices, size);
}

void CanvasRenderer::Clear()
{
    icall::Get_CanvasRenderer_Clear()(this);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return icall::Get_CanvasRenderer_get_absoluteDepth()(this);
}

namespace
{
void CanvasRenderer_SetColor(CanvasRenderer* self, Color color, const Method*)
{
    Ref<CanvasRenderer>(self)->SetColor(color);
}
Color CanvasRenderer_GetColor(CanvasRenderer* self, const Method*)
{
    return Ref<CanvasRenderer>(self)->GetColor();
}
void CanvasRenderer_set_isMask(CanvasRenderer* self, bool value, const Method*)
{
    Ref<CanvasRenderer>(self)->set_isMask(value);
}
void CanvasRenderer_SetMaterial(CanvasRenderer* self, Material* material, Texture* texture, const Method*)
{
    Ref<CanvasRenderer>(self)->SetMaterial(material, texture);
}
// The two SetVertices overloads need separately named entry functions, because both are registered
// under the same managed name and differ only in their parameters.
void CanvasRenderer_SetVertices_list(CanvasRenderer* self, vantor::List<UIVertex>* vertices, const Method*)
{
    Ref<CanvasRenderer>(self)->SetVertices(vertices);
}
void CanvasRenderer_SetVertices_array(CanvasRenderer* self, vantor::ArrayOf<UIVertex>* vertices, int32_t size,
                                      const Method*)
{
    Ref<CanvasRenderer>(self)->SetVertices(vertices, size);
}
void CanvasRenderer_Clear(CanvasRenderer* self, const Method*)
{
    Ref<CanvasRenderer>(self)->Clear();
}
int32_t CanvasRenderer_get_absoluteDepth(CanvasRenderer* self, const Method*)
{
    return Ref<CanvasRenderer>(self)->get_absoluteDepth();
}
} // namespace

// Each name here is what managed code looks up, so it must stay as it is even if the C++ function
// behind it is renamed.
VANTOR_CLASS_BEGIN(CanvasRenderer, "KavraEngine", "CanvasRenderer", Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("SetColor", &CanvasRenderer_SetColor)
VANTOR_METHOD("GetColor", &CanvasRenderer_GetColor)
VANTOR_METHOD("set_isMask", &CanvasRenderer_set_isMask)
VANTOR_METHOD("SetMaterial", &CanvasRenderer_SetMaterial)
VANTOR_METHOD("SetVertices", &CanvasRenderer_SetVertices_list)
VANTOR_METHOD("SetVertices", &CanvasRenderer_SetVertices_array)
VANTOR_METHOD("Clear", &CanvasRenderer_Clear)
VANTOR_METHOD("get_absoluteDepth", &CanvasRenderer_get_absoluteDepth)
VANTOR_CLASS_END()
} // namespace kavraengine
