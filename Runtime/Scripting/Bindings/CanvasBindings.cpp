// The callbacks of the canvas classes the engine UI library drives: KavraEngine.Canvas, CanvasGroup,
// CanvasRenderer, RectTransform and RectTransformUtility. The instance argument is the wrapper's object
// when it is of the call's class (or derived); a null or destroyed one raises the managed null-reference
// exception before anything changes. Other object arguments pass a missing object on as null. Two-float,
// four-float and rectangle values travel by pointer; vertex arrays are managed arrays of the 60-byte
// UIVertex.

#include <cstdint>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace
{
// The result is dereferenced without a test here, which holds because the OrThrow conversion
// raises instead of returning null. The plain WrapperToNativeObject, used further down for
// arguments, can return null and must not be dereferenced this way.
UI::Canvas& SelfCanvas(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<UI::Canvas>(self);
}

UI::CanvasGroup& SelfGroup(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<UI::CanvasGroup>(self);
}

UI::CanvasRenderer& SelfRenderer(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<UI::CanvasRenderer>(self);
}

UI::RectTransform& SelfRect(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<UI::RectTransform>(self);
}

// Turns an optional object into the form CanvasRenderer::SetMaterial takes: its instance ID, with
// 0 standing for no object.
int InstanceIDOrZero(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The first count elements of a UIVertex array (count cut to [0, length]); nothing for an array of another
// element size.
void SetRendererVertices(UI::CanvasRenderer& renderer, ScriptingArrayPtr vertices, int64_t count)
{
    // A null array clears the renderer's vertices, as a count of zero or less does further down.
    if (vertices == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The size must match before the array's memory is read as UIVertex. A mismatch returns
    // without touching the renderer, so its earlier vertices stay, whereas a null array clears
    // them.
    if (ScriptingArrayClassGetElementSize(ScriptingObjectGetClass(vertices)) != int(sizeof(UIVertex)))
        return;
    // With an array of 4, a count of 10 becomes 4 and a count of 3 stays 3. A negative count
    // passes through here and is caught by the test below.
    const int64_t length = ScriptingArrayGetLength(vertices);
    if (count > length)
        count = length;
    // This also catches an empty array, whose length has just cut count to 0, so the address of
    // element 0 is not taken when there is no element 0.
    if (count <= 0)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The cast to int loses nothing: both callers start from a 32-bit count, and the cut above can
    // only lower it.
    renderer.SetVertices(static_cast<const UIVertex*>(ScriptingArrayElementAddress(vertices, 0, int(sizeof(UIVertex)))),
                         int(count));
}
} // namespace

// Canvas

int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetEffectiveRenderMode();
}

ScriptingBool Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    // A canvas with no parent canvas is a root; no separate flag is consulted.
    return ToScriptingBool(SelfCanvas(self).GetParentCanvas() == nullptr);
}

ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // The camera is read from the root canvas, so a nested canvas answers with its root's camera
    // and not with a setting of its own.
    UI::Canvas& root = SelfCanvas(self).GetRootCanvas();
    // An ID of 0 means no camera was set and skips the conversion. The null test on the next line
    // then covers an ID that is set but yields no camera.
    Camera* camera = root.m_Camera.GetInstanceID() != 0 ? static_cast<Camera*>(root.m_Camera) : nullptr;
    return camera != nullptr ? ScriptingWrapperForObject(camera) : nullptr;
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetScaleFactor();
}

void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetScaleFactor(value);
}

float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetReferencePixelsPerUnit();
}

void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetReferencePixelsPerUnit(value);
}

ScriptingBool Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return ToScriptingBool(SelfCanvas(self).IsPixelPerfect());
}

// The canvas's place in the manager's drawing order (0 without a manager).
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    // The canvas is resolved before the manager is asked for, so a null or destroyed canvas raises
    // even when there is no manager and the answer would be 0.
    UI::Canvas& canvas = SelfCanvas(self);
    UI::CanvasManager* manager = UI::GetCanvasManager();
    return manager != nullptr ? manager->GetRenderOrder(canvas) : 0;
}

int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    // Reads the canvas's own field; unlike worldCamera, this does not go through the root canvas.
    return int32_t(SelfCanvas(self).m_SortingOrder);
}

int32_t Canvas_get_cachedSortingLayerValue(ScriptingObjectPtr self)
{
    return int32_t(SelfCanvas(self).GetCachedSortingLayerValue());
}

ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    // There is no instance argument and so nothing to raise on: a missing default material comes
    // back to the script as null.
    Kavra::Material* material = UI::GetDefaultCanvasMaterial();
    return material != nullptr ? ScriptingWrapperForObject(material) : nullptr;
}

ScriptingObjectPtr Canvas_GetDefaultCanvasTextMaterial()
{
    Kavra::Material* material = UI::GetDefaultCanvasTextMaterial();
    return material != nullptr ? ScriptingWrapperForObject(material) : nullptr;
}

// CanvasGroup

ScriptingBool CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return ToScriptingBool(SelfGroup(self).m_Interactable);
}

ScriptingBool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return ToScriptingBool(SelfGroup(self).m_BlocksRaycasts);
}

ScriptingBool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return ToScriptingBool(SelfGroup(self).m_IgnoreParentGroups);
}

// CanvasRenderer

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The receiver is resolved in a statement of its own, so a bad wrapper raises before the color
    // pointer is read.
    UI::CanvasRenderer& renderer = SelfRenderer(self);
    renderer.SetColor(*color);
}

// The color comes back by value, while the setter takes a pointer; the managed declarations have
// to match these two different signatures.
ColorRGBAf CanvasRenderer_GetColor(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetColor();
}

void CanvasRenderer_set_isMask(ScriptingObjectPtr self, ScriptingBool mask)
{
    // A nonzero byte of whatever value counts as true.
    SelfRenderer(self).SetIsMask(mask != 0);
}

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, ScriptingObjectPtr texture)
{
    // Resolved ahead of the material and texture, so a bad receiver raises before either argument
    // is converted.
    UI::CanvasRenderer& renderer = SelfRenderer(self);
    // The two arguments are converted independently: a material without a texture reaches the
    // renderer as its ID and 0.
    renderer.SetMaterial(InstanceIDOrZero(WrapperToNativeObject<Kavra::Material>(material)),
                         InstanceIDOrZero(WrapperToNativeObject<Texture>(texture)));
}

// A managed List<UIVertex>: its backing array and count, the count cut to the array's length so that a
// list whose count runs past its array is never read beyond it.
void CanvasRenderer_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    UI::CanvasRenderer& renderer = SelfRenderer(self);
    if (list == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The field is looked up on the list's actual class, so its element type is not checked here;
    // SetRendererVertices does that through the array's element size. A class without the field
    // leaves the renderer as it was.
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(ScriptingObjectGetClass(list));
    if (itemsField == nullptr)
        return;
    // The list's 32-bit count follows its items reference.
    const char* itemsSlot = reinterpret_cast<const char*>(list) + ScriptingFieldGetOffset(itemsField);
    ScriptingArrayPtr items;
    int32_t count;
    // Copying the bytes avoids reading managed memory through a pointer of an assumed type. With
    // 8-byte references and the field at offset 16, the array reference is read from offset 16 and
    // the count from offset 24.
    std::memcpy(&items, itemsSlot, sizeof(items));
    std::memcpy(&count, itemsSlot + sizeof(ScriptingArrayPtr), sizeof(count));
    // The backing array may have spare capacity: a list of 3 vertices in an array of 4 passes 3,
    // so the unused last element is not drawn.
    SetRendererVertices(renderer, items, count);
}

void CanvasRenderer_SetVerticesInternalArray(ScriptingObjectPtr self, ScriptingArrayPtr vertices, int32_t count)
{
    // Takes the script's own count under the same rules as the list form: a larger count is cut to
    // the array, and zero or less clears the vertices.
    SetRendererVertices(SelfRenderer(self), vertices, count);
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    SelfRenderer(self).Clear();
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetAbsoluteDepth();
}

// RectTransform

void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = SelfRect(self).GetRect();
}

void RectTransform_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRect(self).GetAnchorMin();
}

void RectTransform_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value)
{
    // As with the renderer's color, the receiver is resolved before the value pointer is read; the
    // other RectTransform setters keep the same order.
    UI::RectTransform& rect = SelfRect(self);
    rect.SetAnchorMin(*value);
}

void RectTransform_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRect(self).GetAnchorMax();
}

void RectTransform_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value)
{
    UI::RectTransform& rect = SelfRect(self);
    rect.SetAnchorMax(*value);
}

void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRect(self).GetAnchoredPosition();
}

void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    UI::RectTransform& rect = SelfRect(self);
    rect.SetAnchoredPosition(*value);
}

void RectTransform_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRect(self).GetSizeDelta();
}

void RectTransform_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    UI::RectTransform& rect = SelfRect(self);
    rect.SetSizeDelta(*value);
}

void RectTransform_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRect(self).GetPivot();
}

void RectTransform_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value)
{
    UI::RectTransform& rect = SelfRect(self);
    rect.SetPivot(*value);
}

// RectTransformUtility: every object may be null.

ScriptingBool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect,
                                                                             const Vector2f* screenPoint,
                                                                             ScriptingObjectPtr camera)
{
    // Both objects use the conversion that does not raise, so a null rectangle or camera reaches
    // the utility, which decides the answer.
    return ToScriptingBool(UI::RectTransformUtility::RectangleContainsScreenPoint(
        *screenPoint, WrapperToNativeObject<UI::RectTransform>(rect), WrapperToNativeObject<Camera>(camera)));
}

// The element is converted as a plain Transform, so it need not be a RectTransform, unlike the
// rectangle in PixelAdjustRect.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr elementTransform,
                                                         ScriptingObjectPtr canvas, Vector2f* adjusted)
{
    *adjusted = UI::RectTransformUtility::PixelAdjustPoint(*point, WrapperToNativeObject<Transform>(elementTransform),
                                                           WrapperToNativeObject<UI::Canvas>(canvas));
}

// The rectangle is the return value here, not an out pointer as in
// RectTransform_INTERNAL_get_rect.
Rectf RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas)
{
    return UI::RectTransformUtility::PixelAdjustRect(WrapperToNativeObject<UI::RectTransform>(rect),
                                                     WrapperToNativeObject<UI::Canvas>(canvas));
}

// The included list is expanded with KAVRA_BINDING standing for KAVRA_DEFINE_BINDING. It comes
// after the callbacks so that they are already declared, and the name is undefined afterwards so
// that it can be given another meaning later.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/CanvasBindings.def"
#undef KAVRA_BINDING
