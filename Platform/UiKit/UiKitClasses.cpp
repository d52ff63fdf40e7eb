/*
 * Builds and runs the UI kit's script components: default values, engine message handlers,
 * property setters, anchoring, root scaling and the choice of mesh for a widget. Setters store a
 * value and mark the widget or its panel dirty; geometry is made later, when BuildWidgetGeometry
 * is called. Anchors resolve a target's corners into the rect's parent space and write the result
 * back as a size and position, or as a panel's clip region. Final alpha and parent links are
 * cached against a pass number and a hierarchy stamp, so handlers that change the hierarchy bump
 * that stamp. The class records bind script names to these functions, and a table of their
 * describe functions is handed to the script engine during static initialisation.
 */
#include "Platform/UiKit/UiKitClasses.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

namespace
{
// Keeps NaN and infinities out of transforms: the caller supplies the value to use instead, such
// as the old position.
float Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

std::string Utf8(const vantor::ManagedString* text)
{
    // A null text reads as the empty string, so log keys can be built from sprites without a name.
    if (text == nullptr)
        return std::string();
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

int ScreenHeight()
{
    // Without shell services the height is 0, which callers take as unknown:
    // GetPixelSizeAdjustment then gives 1 and UIAnchor::Apply keeps one world unit per pixel.
    IShellServices* shell = GetShellServices();
    return shell != nullptr ? shell->GetScreenHeight() : 0;
}

// One log line per atlas and sprite name.
void LogMissingSprite(UIAtlas* atlas, vantor::ManagedString* name)
{
    // The set lives as long as the process and is keyed by the atlas's instance ID, so a widget
    // rebuilt many times with the same wrong name logs once. Two atlases lacking the same name log
    // once each.
    static std::set<std::pair<int32_t, std::string>> s_Logged;
    const std::pair<int32_t, std::string> key(atlas->GetInstanceID(), Utf8(name));
    if (!s_Logged.insert(key).second)
        return;
    WarningFormat("UISprite: the atlas has no sprite named \"%s\"", key.second.c_str());
}

void LogSpriteOutsideTexture(UIAtlas* atlas, UISpriteData* sprite)
{
    // Separate from the set in LogMissingSprite, so one kind of message does not silence the other
    // for the same atlas and name.
    static std::set<std::pair<int32_t, std::string>> s_Logged;
    const std::pair<int32_t, std::string> key(atlas->GetInstanceID(), Utf8(sprite->name.Get()));
    if (!s_Logged.insert(key).second)
        return;
    WarningFormat(
        "UIAtlas: the sprite \"%s\" reaches outside its texture; its texture coordinates are clamped",
        key.second.c_str());
}

void SetLocalXY(::Transform& transform, float x, float y)
{
    // Reads the whole position first so that z survives; anchoring moves a rect in its plane and
    // leaves its distance alone.
    Vector3f position = transform.GetLocalPosition();
    position.x = x;
    position.y = y;
    transform.SetLocalPosition(position);
}

// The corners (bottom left, top left, top right, bottom right, world space) of what an anchor or a UI
// anchor aims at: a widget's rectangle, a clipping panel's region, a camera's view (the UI camera's for
// an unclipped panel) or a plain transform's position.
void GetTargetCorners(::Transform& target, const Vector3f& near, Vector3f (&corners)[4])
{
    ::GameObject* gameObject = target.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        // The order of the tests decides when an object carries several of these components: a
        // widget wins over a panel, and a panel over a camera.
        if (UIWidget* widget = FindKit<UIWidget>(*gameObject))
        {
            ke::Vector3 world[4];
            widget->GetWorldCorners(world);
            for (int i = 0; i < 4; ++i)
                corners[i] = Vector3f(world[i].x, world[i].y, world[i].z);
            return;
        }
        if (UIPanel* panel = FindKit<UIPanel>(*gameObject))
        {
            if (panel->IsClipped())
            {
                // The clip range holds the centre in x and y and the size in z and w, and the clip
                // offset shifts the centre. With range (0, 0, 300, 200) and offset (10, 0), x runs
                // from 10 - 150 = -140 to 160 and y from -100 to 100.
                const ke::Vector4 r = panel->mClipRange;
                const float x0 = r.x + panel->mClipOffset.x - r.z * 0.5f, x1 = x0 + r.z;
                const float y0 = r.y + panel->mClipOffset.y - r.w * 0.5f, y1 = y0 + r.w;
                corners[0] = target.TransformPoint(Vector3f(x0, y0, 0));
                corners[1] = target.TransformPoint(Vector3f(x0, y1, 0));
                corners[2] = target.TransformPoint(Vector3f(x1, y1, 0));
                corners[3] = target.TransformPoint(Vector3f(x1, y0, 0));
                return;
            }
            // Without a camera for the layer this falls through to the tests below, and in the end
            // to the panel's own position.
            if (::Camera* camera = FindCameraForLayer(int(gameObject->GetLayer())))
            {
                GetCameraWorldCorners(*camera, near, corners);
                return;
            }
        }
        if (auto* camera = gameObject->QueryComponent<::Camera>())
        {
            GetCameraWorldCorners(*camera, near, corners);
            return;
        }
    }
    // All four corners coincide here, so low and high are equal and an anchor's relative fraction
    // has no effect; its absolute offset still counts.
    const Vector3f position = target.GetPosition();
    for (Vector3f& corner : corners)
        corner = position;
}

::Transform* TargetOf(AnchorPoint* anchor)
{
    // A target whose engine object is gone counts as no target, so the native pointer is read only
    // after this test.
    if (anchor == nullptr || vantor::EngineObjectIsNull(anchor->target.Get()))
        return nullptr;
    return static_cast<::Transform*>(anchor->target.Get()->cachedPtr);
}

// The anchored value of one side: the target's side (fraction relative between its low and high side)
// plus the offset; low and high in the rect's parent space.
float AnchorValue(AnchorPoint* anchor, float low, float high)
{
    // A fraction of 0.25 between -400 and 400 with an offset of 10 gives -400 + 800 * 0.25 + 10 =
    // -190.
    return low + (high - low) * Unit(anchor->relative) + float(anchor->absolute);
}

// Works out the four current edges in the parent's space, replaces those whose anchor has a living
// target, then writes all four back. An edge without a target keeps its place, so anchoring just
// one side stretches the rect instead of moving it. A rect that is neither widget nor panel has
// nothing written back.
void UpdateAnchors(UIRectBase* rect)
{
    ::Transform* transform = NativeTransform(rect);
    if (transform == nullptr || !rect->IsAnchored())
        return;
    ::Transform* parent = transform->GetParent();
    UIWidget* widget = vantor::As<UIWidget>(rect);
    UIPanel* panel = widget == nullptr ? vantor::As<UIPanel>(rect) : nullptr;

    // The current edges in the parent's space.
    const Vector3f position = transform->GetLocalPosition();
    float left = position.x, right = position.x, bottom = position.y, top = position.y;
    if (widget != nullptr)
    {
        // The pivot offset is the transform's position inside the rectangle as a fraction. A
        // widget 100 wide with pivot 0.5 at x = 20 has left = 20 - 50 = -30 and right = 70.
        const ke::Vector2 pivot = widget->GetPivotOffset();
        left = position.x - pivot.x * float(widget->mWidth);
        right = left + float(widget->mWidth);
        bottom = position.y - pivot.y * float(widget->mHeight);
        top = bottom + float(widget->mHeight);
    }
    else if (panel != nullptr)
    {
        // The clip offset is left out, because SetBaseClipRegion below writes back the base region
        // alone.
        const ke::Vector4 r = panel->mClipRange;
        left = position.x + r.x - r.z * 0.5f;
        right = left + r.z;
        bottom = position.y + r.y - r.w * 0.5f;
        top = bottom + r.w;
    }

    // Both arrays share the order left, right, bottom, top, and the loop relies on it: sides 0 and
    // 1 take x values, sides 2 and 3 take y values.
    AnchorPoint* anchors[4] = {rect->leftAnchor.Get(), rect->rightAnchor.Get(), rect->bottomAnchor.Get(),
                               rect->topAnchor.Get()};
    float* edges[4] = {&left, &right, &bottom, &top};
    const Vector3f near = transform->GetPosition();
    for (int side = 0; side < 4; ++side)
    {
        ::Transform* target = TargetOf(anchors[side]);
        if (target == nullptr)
            continue;
        Vector3f corners[4];
        GetTargetCorners(*target, near, corners);
        // Corners 0 and 2 are the target's bottom left and top right, enough for the low and high
        // value of both axes. Without a parent, local space is world space and the corners are
        // used as they are.
        const Vector3f low = parent != nullptr ? parent->InverseTransformPoint(corners[0]) : corners[0];
        const Vector3f high = parent != nullptr ? parent->InverseTransformPoint(corners[2]) : corners[2];
        *edges[side] =
            side < 2 ? AnchorValue(anchors[side], low.x, high.x) : AnchorValue(anchors[side], low.y, high.y);
    }
    if (widget != nullptr)
    {
        // The transform goes back to the pivot point between the new edges. If the widget above
        // has its right edge anchored to 170, the width becomes 200 and x becomes -30 + 0.5 * 200
        // = 70, with the left edge still at -30. A result that is not finite keeps the old
        // coordinate.
        const ke::Vector2 pivot = widget->GetPivotOffset();
        widget->SetDimensions(right - left, top - bottom);
        SetLocalXY(*transform, Finite(left + pivot.x * (right - left), position.x),
                   Finite(bottom + pivot.y * (top - bottom), position.y));
    }
    else if (panel != nullptr)
    {
        // A panel is not moved; its region is, so the centre is expressed relative to the panel's
        // position. Edges -100 and 300 with the panel at x = 50 give a centre of 100 - 50 = 50 and
        // a width of 400.
        panel->SetBaseClipRegion({(left + right) * 0.5f - position.x, (bottom + top) * 0.5f - position.y,
                                  right - left, top - bottom});
    }
}

AnchorPoint* NewAnchor()
{
    return vantor::New<AnchorPoint>();
}

// Message handlers ---------------------------------------------------------------------------------------

void UIRectBase_ctor(UIRectBase* self, const Method*)
{
    // The constructors chain by hand: the parent's runs first, then the type's own defaults are
    // set on top.
    ke::ScriptBehaviour::Construct(self);
    // A separate AnchorPoint for each side, so that changing the target or offset of one leaves
    // the others alone.
    self->leftAnchor = NewAnchor();
    self->rightAnchor = NewAnchor();
    self->bottomAnchor = NewAnchor();
    self->topAnchor = NewAnchor();
    // By default anchors are resolved when the rect is enabled; Rect_LateUpdate does nothing
    // unless this is set to OnUpdate.
    self->updateAnchors = AnchorUpdate::OnEnable;
    self->m_FinalAlpha = 1.0f;
    // Stands for no pass yet, so that the first GetFinalAlpha computes a value instead of
    // returning the initial 1.
    self->m_AlphaFrame = -1;
}

void UIRect_ctor(UIRect* self, const Method*)
{
    UIRectBase_ctor(self, nullptr);
}

void UIWidget_ctor(UIWidget* self, const Method*)
{
    // ConstructWidget runs this same function for widget types constructed elsewhere, so a default
    // changed here reaches them as well.
    UIRect_ctor(self, nullptr);
    self->mColor = ke::Color{1.0f, 1.0f, 1.0f, 1.0f};
    self->mPivot = Pivot::Center;
    self->mWidth = 100;
    self->mHeight = 100;
    self->aspectRatio = 1.0f;
    // A new widget has no geometry, so it starts out as needing a build.
    self->m_Changed = true;
}

void UISpriteBase_ctor(UISpriteBase* self, const Method*)
{
    UIWidget_ctor(self, nullptr);
    self->mFillDirection = FillDirection::Radial360;
    // A sprite starts completely filled; the fill settings show an effect only once the amount
    // drops.
    self->mFillAmount = 1.0f;
}

void UISprite_ctor(UISprite* self, const Method*)
{
    UISpriteBase_ctor(self, nullptr);
}

void UITexture_ctor(UITexture* self, const Method*)
{
    UIWidget_ctor(self, nullptr);
    // The rectangle is in texture fractions: origin 0, 0 and size 1, 1 cover the whole texture.
    self->mRect = ke::Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

void UIPanel_ctor(UIPanel* self, const Method*)
{
    UIRect_ctor(self, nullptr);
    self->mAlpha = 1.0f;
    // A region 300 by 200 centred on the panel's origin. It matters to GetTargetCorners and
    // GetViewSize only while the panel is clipped.
    self->mClipRange = ke::Vector4{0.0f, 0.0f, 300.0f, 200.0f};
    self->m_Widgets = vantor::List<Ref<UIWidget>>::New();
}

void UIAtlas_ctor(UIAtlas* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->sprites = vantor::List<Ref<UISpriteData>>::New();
}

void UIRoot_ctor(UIRoot* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->manualHeight = kDefaultManualHeight;
}

void UIAnchor_ctor(UIAnchor* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->side = AnchorSide::Center;
    // With this set UIAnchor_Start places the object once and UIAnchor_Update leaves it alone;
    // clear it for an object that must follow a moving container or a changing screen.
    self->runOnlyOnce = true;
}

void Rect_Awake(UIRectBase* self)
{
    // Zero means no order given yet. Awake and OnEnable both come through here, so whichever runs
    // first assigns the number, and disabling and enabling again keeps it.
    if (self->m_Order == 0)
        self->m_Order = NextCreationOrder();
}

void Rect_AnchorsOnEnable(UIRectBase* self)
{
    // OnUpdate rects are resolved here too, so they are in place before their first LateUpdate.
    if (self->updateAnchors == AnchorUpdate::OnEnable || self->updateAnchors == AnchorUpdate::OnUpdate)
        UpdateAnchors(self);
}

void Rect_LateUpdate(UIRectBase* self, const Method*)
{
    if (self->updateAnchors == AnchorUpdate::OnUpdate)
        UpdateAnchors(self);
}

void UIWidget_Awake(UIWidget* self, const Method*)
{
    Rect_Awake(self);
}

void UIWidget_OnEnable(UIWidget* self, const Method*)
{
    Rect_Awake(self);
    // Makes cached parent links out of date: GetFinalAlpha compares the stamp and looks its parent
    // rect up again. Without it a rect could go on multiplying by the alpha of a former parent.
    BumpHierarchyStamp();
    self->m_Changed = true;
    // Anchors come before attaching, so the widget joins its panel with its resolved size and
    // position.
    Rect_AnchorsOnEnable(self);
    AttachWidget(self);
}

void UIWidget_OnDisable(UIWidget* self, const Method*)
{
    // Rects that cached this widget as their parent have to look again, hence the stamp changes on
    // disabling as well as on enabling.
    BumpHierarchyStamp();
    DetachWidget(self);
}

// Moved in the hierarchy: the rects above it change, and so may the panel it draws in.
void UIWidget_OnTransformParentChanged(UIWidget* self, const Method*)
{
    BumpHierarchyStamp();
    // A disabled widget is not attached here; UIWidget_OnEnable attaches it when its turn comes.
    if (IsActiveAndEnabled(self))
        AttachWidget(self);
}

void UIWidget_OnDestroy(UIWidget* self, const Method*)
{
    // Detached before its geometry is freed, so that the panel is not left holding a widget whose
    // geometry is gone.
    DetachWidget(self);
    FreeGeometry(self);
    if (UILabel* label = vantor::As<UILabel>(self))
        FreeLabelLayout(label);
}

void UIWidget_Finalize(UIWidget* self, const Method*)
{
    // Covers a widget that is collected without OnDestroy having run. After an ordinary
    // destruction this is the second call for the same widget, so FreeGeometry and FreeLabelLayout
    // have to accept memory already released. The panel is not touched, since a finaliser cannot
    // rely on other managed objects.
    FreeGeometry(self);
    if (UILabel* label = vantor::As<UILabel>(self))
        FreeLabelLayout(label);
}

void UIPanel_Awake(UIPanel* self, const Method*)
{
    Rect_Awake(self);
}

void UIPanel_OnEnable(UIPanel* self, const Method*)
{
    Rect_Awake(self);
    // The panel is a link in the alpha chain of the rects below it, so their cached parents must
    // be looked up again.
    BumpHierarchyStamp();
    Rect_AnchorsOnEnable(self);
    RegisterPanel(self);
}

void UIPanel_OnDisable(UIPanel* self, const Method*)
{
    BumpHierarchyStamp();
    UnregisterPanel(self);
}

void UIPanel_OnTransformParentChanged(UIPanel* self, const Method*)
{
    BumpHierarchyStamp();
    // A new parent can change the inherited alpha, so the panel is marked even though none of its
    // own values changed.
    MarkPanelDirty(self);
}

void UIPanel_OnDestroy(UIPanel* self, const Method*)
{
    // Taken out of the registered panels before its draw data is freed; the finaliser below
    // repeats just the freeing.
    UnregisterPanel(self);
    FreeDraw(self);
}

void UIPanel_Finalize(UIPanel* self, const Method*)
{
    FreeDraw(self);
}

void UIRoot_Start(UIRoot* self, const Method*)
{
    self->UpdateScale();
}

void UIRoot_Update(UIRoot* self, const Method*)
{
    // The scale depends on the manual height alone, but the screen height is tracked with it.
    // Comparing against the applied values keeps an ordinary frame down to two comparisons.
    if (self->m_AppliedScreenHeight != ScreenHeight() || self->m_AppliedManualHeight != self->manualHeight)
        self->UpdateScale();
}

void UIAnchor_Start(UIAnchor* self, const Method*)
{
    self->Apply();
}

void UIAnchor_Update(UIAnchor* self, const Method*)
{
    if (!self->runOnlyOnce)
        self->Apply();
}

// The functions from here to UIRoot_GetPixelSizeAdjustment are the script-side entry points: the
// class records bind them by name, and they take the extra Method argument that the members lack.
// Behaviour belongs in the members, so that native and script callers get the same result.
void UIRectBase_ResetAndUpdateAnchors(UIRectBase* self, const Method*)
{
    self->ResetAndUpdateAnchors();
}
void UIWidget_SetWidth(UIWidget* self, int32_t value, const Method*)
{
    self->SetWidth(value);
}
int32_t UIWidget_GetWidth(UIWidget* self, const Method*)
{
    return self->GetWidth();
}
void UIWidget_SetHeight(UIWidget* self, int32_t value, const Method*)
{
    self->SetHeight(value);
}
int32_t UIWidget_GetHeight(UIWidget* self, const Method*)
{
    return self->GetHeight();
}
void UIWidget_SetDepth(UIWidget* self, int32_t value, const Method*)
{
    self->SetDepth(value);
}
int32_t UIWidget_GetDepth(UIWidget* self, const Method*)
{
    return self->GetDepth();
}
void UIWidget_SetColor(UIWidget* self, ke::Color value, const Method*)
{
    self->SetColor(value);
}
void UIWidget_ResizeCollider(UIWidget* self, const Method*)
{
    self->ResizeCollider();
}
void UIWidget_MakePixelPerfect(UIWidget* self, const Method*)
{
    self->MakePixelPerfect();
}
void UIWidget_MarkAsChanged(UIWidget* self, const Method*)
{
    self->MarkAsChanged();
}
void UISpriteBase_SetFillAmount(UISpriteBase* self, float value, const Method*)
{
    self->SetFillAmount(value);
}
float UISpriteBase_GetFillAmount(UISpriteBase* self, const Method*)
{
    return self->GetFillAmount();
}
void UISprite_SetAtlas(UISprite* self, UIAtlas* atlas, const Method*)
{
    self->SetAtlas(atlas);
}
void UISprite_SetSpriteName(UISprite* self, vantor::ManagedString* name, const Method*)
{
    self->SetSpriteName(name);
}
vantor::ManagedString* UISprite_GetSpriteName(UISprite* self, const Method*)
{
    return self->GetSpriteName();
}
vantor::List<Ref<vantor::ManagedString>>* UIAtlas_GetSpriteList(UIAtlas* self, const Method*)
{
    return self->GetSpriteList();
}
ke::Vector2 UIPanel_GetViewSize(UIPanel* self, const Method*)
{
    return self->GetViewSize();
}
float UIRoot_GetPixelSizeAdjustment(UIRoot* self, const Method*)
{
    return self->GetPixelSizeAdjustment();
}
} // namespace

// Makes the widget constructor, which is local to this source file, callable from others. It sets
// the widget defaults alone; a derived type adds its own afterwards.
void ConstructWidget(UIWidget* widget)
{
    UIWidget_ctor(widget, nullptr);
}

// UIRectBase, UIRect -------------------------------------------------------------------------------------

void UIRectBase::ResetAndUpdateAnchors()
{
    // Works whatever updateAnchors says. The anchors' targets, fractions and offsets are left as
    // stored; what changes is the rect.
    UpdateAnchors(this);
}

bool UIRectBase::IsAnchored()
{
    // One living target on any side is enough. Anchors whose targets have been destroyed do not
    // count, so such a rect keeps its last size.
    return TargetOf(leftAnchor.Get()) != nullptr || TargetOf(rightAnchor.Get()) != nullptr ||
           TargetOf(bottomAnchor.Get()) != nullptr || TargetOf(topAnchor.Get()) != nullptr;
}

// The rect's own alpha, without its parents; GetFinalAlpha multiplies these along the chain.
float UIRect::GetAlpha()
{
    if (UIWidget* widget = vantor::As<UIWidget>(this))
        return Unit(widget->mColor.a);
    if (UIPanel* panel = vantor::As<UIPanel>(this))
        return Unit(panel->mAlpha);
    // A plain rect has no alpha of its own, and 1 leaves the product unchanged.
    return 1.0f;
}

void UIRect::SetAlpha(float value)
{
    if (UIWidget* widget = vantor::As<UIWidget>(this))
    {
        // Goes through SetColor so that an unchanged alpha causes no rebuild. The panel branch
        // below marks itself dirty on every call.
        ke::Color color = widget->mColor;
        color.a = value;
        widget->SetColor(color);
    }
    else if (UIPanel* panel = vantor::As<UIPanel>(this))
    {
        panel->mAlpha = Unit(value);
        MarkPanelDirty(panel);
    }
}

float UIRect::GetFinalAlpha()
{
    const int32_t pass = CurrentPass();
    // Computed at most once per pass, so many widgets under one panel share its result. A widget
    // at 0.5 in a panel at 0.5 gets 0.25. An alpha changed after this point in a pass shows in the
    // next one.
    if (m_AlphaFrame == pass)
        return m_FinalAlpha;
    // Marked first, so that a broken hierarchy cannot recurse without end.
    m_AlphaFrame = pass;
    // Stored before the parent is asked, so a loop in the hierarchy that comes back here gets this
    // value and ends.
    m_FinalAlpha = GetAlpha();
    // The walk up the hierarchy is repeated only when the stamp has moved since the last lookup;
    // any code that changes parents must bump it.
    if (m_ParentStamp != HierarchyStamp())
    {
        m_Parent = FindParentRect(this);
        m_ParentStamp = HierarchyStamp();
    }
    if (UIRect* parent = static_cast<UIRect*>(m_Parent.Get()))
        m_FinalAlpha *= parent->GetFinalAlpha();
    // Written as a negated test so that NaN ends up as 0 along with negative values.
    if (!(m_FinalAlpha > 0.0f))
        m_FinalAlpha = 0.0f;
    return m_FinalAlpha;
}

// UIWidget -----------------------------------------------------------------------------------------------

void UIWidget::SetColor(ke::Color color)
{
    // The channels go through Unit before the comparison, so that they are compared in the same
    // form in which they were stored.
    color.r = Unit(color.r);
    color.g = Unit(color.g);
    color.b = Unit(color.b);
    color.a = Unit(color.a);
    if (color.r == mColor.r && color.g == mColor.g && color.b == mColor.b && color.a == mColor.a)
        return;
    mColor = color;
    MarkAsChanged();
}

void UIWidget::SetPivot(Pivot pivot)
{
    if (pivot == mPivot)
        return;
    // The transform stays put and the rectangle shifts around it: a widget 100 wide spans -50 to
    // 50 with a centred pivot and 0 to 100 with a left one. The collider therefore needs a new
    // centre although the size is the same.
    mPivot = pivot;
    MarkAsChanged();
    if (autoResizeBoxCollider)
        ResizeCollider();
}

void UIWidget::SetDimensions(float width, float height)
{
    // The negated comparison sends NaN as well as small and negative widths to the minimum. The
    // upper bound keeps the rounded value inside int32_t. Halves round away from zero, so 99.5
    // becomes 100.
    const int32_t w = !(width >= float(kMinimumSize)) ? kMinimumSize
                      : width > 1e8f                  ? 100000000
                                                      : int32_t(std::lround(width));
    const int32_t h = !(height >= float(kMinimumSize)) ? kMinimumSize
                      : height > 1e8f                  ? 100000000
                                                       : int32_t(std::lround(height));
    // Anchors on OnUpdate come through here every frame; an unchanged size ends here without a
    // rebuild, collider update or new text layout.
    if (w == mWidth && h == mHeight)
        return;
    // Both sizes are stored before the steps below, because ResizeCollider reads them back from
    // the widget.
    mWidth = w;
    mHeight = h;
    MarkAsChanged();
    if (autoResizeBoxCollider)
        ResizeCollider();
    // A label lays its text out again in its new size.
    if (UILabel* label = vantor::As<UILabel>(this))
        label->ProcessText();
}

void UIWidget::SetWidth(int32_t width)
{
    const int32_t w = width < kMinimumSize ? kMinimumSize : width;
    float h = float(mHeight);
    // Any source other than Free couples the sides here: with a ratio of 2, a width of 300 gives a
    // height of 150. The test for a positive ratio prevents a division by zero. The stored ratio
    // is not recomputed from the rounded sizes, so repeated calls do not drift.
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0.0f)
        h = float(w) / aspectRatio;
    SetDimensions(float(w), h);
}

void UIWidget::SetHeight(int32_t height)
{
    const int32_t h = height < kMinimumSize ? kMinimumSize : height;
    float w = float(mWidth);
    // The inverse of SetWidth: with a ratio of 2, a height of 150 gives a width of 300.
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0.0f)
        w = float(h) * aspectRatio;
    SetDimensions(w, float(h));
}

void UIWidget::SetDepth(int32_t depth)
{
    if (depth == mDepth)
        return;
    mDepth = depth;
    // Depth affects the drawing order and not the mesh, so the panel is told to sort again and
    // m_Changed stays as it is. A widget without a panel just keeps the number.
    if (m_Panel.Get() != nullptr)
        MarkPanelOrderDirty(m_Panel.Get());
}

void UIWidget::SetKeepAspectRatio(AspectRatioSource source)
{
    keepAspectRatio = source;
    // Freezes the present proportions: 400 by 200 stores 2, which SetWidth and SetHeight then
    // keep. Switching to Free leaves the old ratio stored but unused.
    if (source != AspectRatioSource::Free && mHeight > 0)
        aspectRatio = float(mWidth) / float(mHeight);
}

ke::Vector2 UIWidget::GetPivotOffset()
{
    // Indexed by the Pivot value, as fractions from the left and from the bottom: the first entry
    // {0, 1} is the left edge and the top edge. The entries must stay in the order of the enum.
    static const float kOffsets[9][2] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                         {1.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    // A stored number outside the table falls back to the centre instead of reading past the end.
    const int index = int(mPivot) >= 0 && int(mPivot) < 9 ? int(mPivot) : int(Pivot::Center);
    return ke::Vector2{kOffsets[index][0], kOffsets[index][1]};
}

void UIWidget::GetLocalCorners(ke::Vector3 (&corners)[4])
{
    const ke::Vector2 pivot = GetPivotOffset();
    // Places the rectangle so that the pivot lies at the local origin. A 100 by 50 widget with
    // offset (0, 1) spans x from 0 to 100 and y from -50 to 0. The corner order, bottom left, top
    // left, top right, bottom right, is relied on by callers that read just corners 0 and 2.
    const float x0 = -pivot.x * float(mWidth), y0 = -pivot.y * float(mHeight);
    const float x1 = x0 + float(mWidth), y1 = y0 + float(mHeight);
    corners[0] = ke::Vector3{x0, y0, 0.0f};
    corners[1] = ke::Vector3{x0, y1, 0.0f};
    corners[2] = ke::Vector3{x1, y1, 0.0f};
    corners[3] = ke::Vector3{x1, y0, 0.0f};
}

void UIWidget::GetWorldCorners(ke::Vector3 (&corners)[4])
{
    GetLocalCorners(corners);
    ::Transform* transform = NativeTransform(this);
    // Without a native transform the corners are returned in local space.
    if (transform == nullptr)
        return;
    for (ke::Vector3& corner : corners)
    {
        const Vector3f world = transform->TransformPoint(Vector3f(corner.x, corner.y, corner.z));
        corner = ke::Vector3{world.x, world.y, world.z};
    }
}

void UIWidget::ResizeCollider()
{
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr)
        return;
    auto* box = gameObject->QueryComponent<::BoxCollider>();
    // Only an existing box collider is fitted; none is added.
    if (box == nullptr)
        return;
    ke::Vector3 corners[4];
    GetLocalCorners(corners);
    // The middle of two opposite corners. For the 100 by 50 widget with offset (0, 1) that is (50,
    // -25), so the box covers the widget whatever its pivot.
    box->SetCenter(
        Vector3f((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f, 0.0f));
    box->SetSize(Vector3f(float(mWidth), float(mHeight), 0.0f));
}

void UIWidget::MakePixelPerfect()
{
    // The present size is the fallback for a plain widget, a sprite that is not found or a texture
    // that is not there; such a widget only has its position rounded.
    float width = float(mWidth), height = float(mHeight);
    if (UISprite* sprite = vantor::As<UISprite>(this))
    {
        UIAtlas* atlas = sprite->mAtlas.Get();
        UISpriteData* data =
            !vantor::EngineObjectIsNull(atlas) ? atlas->GetSprite(sprite->mSpriteName.Get()) : nullptr;
        if (data != nullptr)
        {
            // The padding belongs to the natural size: a cell 40 wide with paddings of 2 and 3
            // gives a width of 45.
            width = float(data->width + data->paddingLeft + data->paddingRight);
            height = float(data->height + data->paddingTop + data->paddingBottom);
        }
    }
    else if (UILabel* label = vantor::As<UILabel>(this))
    {
        // The printed size must be that of the present text, so the layout runs first. Rounding
        // up, 57.2 to 58 for example, keeps the last column of a glyph inside.
        label->ProcessText();
        width = std::ceil(label->mPrintedSize.x);
        height = std::ceil(label->mPrintedSize.y);
    }
    else if (UITexture* texture = vantor::As<UITexture>(this))
    {
        if (::Texture* native = NativeTexture(texture->mTexture.Get()))
        {
            // Scaled by the part of the texture shown: half the width of a 256 pixel texture gives
            // 128. The absolute value allows for a rectangle with negative size, which mirrors the
            // picture.
            width = float(native->GetDataWidth()) * std::fabs(Unit(texture->mRect.width));
            height = float(native->GetDataHeight()) * std::fabs(Unit(texture->mRect.height));
        }
    }
    SetDimensions(width, height);
    // The ratio follows the new natural size; otherwise the next SetWidth would bring the old
    // proportions back.
    if (keepAspectRatio != AspectRatioSource::Free && mHeight > 0)
        aspectRatio = float(mWidth) / float(mHeight);
    if (::Transform* transform = NativeTransform(this))
    {
        const Vector3f position = transform->GetLocalPosition();
        // Whole local units keep the widget on the grid its size was just fitted to; a coordinate
        // that is not finite becomes 0.
        SetLocalXY(*transform, std::round(Finite(position.x, 0.0f)), std::round(Finite(position.y, 0.0f)));
    }
}

void UIWidget::MarkAsChanged()
{
    // Two marks are needed: this one says that the widget's own geometry is out of date, and the
    // panel's says that there is something to update in it. Code that writes a widget's fields
    // directly has to call this itself.
    m_Changed = true;
    if (m_Panel.Get() != nullptr)
        MarkPanelDirty(m_Panel.Get());
}

// UISpriteBase, UISprite, UIAtlas, UITexture -------------------------------------------------------------

void UISpriteBase::SetType(SpriteType type)
{
    // The setters here compare first, because a mark costs a rebuild of the geometry; scripts may
    // set the same value every frame.
    if (type != mType)
    {
        mType = type;
        MarkAsChanged();
    }
}

void UISpriteBase::SetFillDirection(FillDirection direction)
{
    if (direction != mFillDirection)
    {
        mFillDirection = direction;
        MarkAsChanged();
    }
}

void UISpriteBase::SetInvert(bool invert)
{
    if (invert != mInvert)
    {
        mInvert = invert;
        MarkAsChanged();
    }
}

void UISpriteBase::SetFillAmount(float amount)
{
    // Limited before the comparison, so that a progress value overshooting the end does not
    // rebuild an already full sprite on each call.
    const float value = ClampUnit(amount);
    if (value != mFillAmount)
    {
        mFillAmount = value;
        MarkAsChanged();
    }
}

void UISprite::SetAtlas(UIAtlas* atlas)
{
    // Compares the reference alone. After changing the sprites inside the same atlas, call
    // MarkAsChanged; setting it again does nothing.
    if (atlas == mAtlas.Get())
        return;
    mAtlas = atlas;
    MarkAsChanged();
}

void UISprite::SetSpriteName(vantor::ManagedString* name)
{
    // Null and the empty text both mean no sprite, so changing one for the other is no change.
    // StringEquals is reached only when neither name is empty.
    const bool empty = name == nullptr || vantor::StringLength(name) == 0;
    const bool currentEmpty = mSpriteName.Get() == nullptr || vantor::StringLength(mSpriteName.Get()) == 0;
    if (empty ? currentEmpty : (!currentEmpty && vantor::StringEquals(name, mSpriteName.Get())))
        return;
    mSpriteName = name;
    MarkAsChanged();
}

vantor::List<Ref<vantor::ManagedString>>* UIAtlas::GetSpriteList()
{
    // A new list on every call, so a caller may alter it without touching the atlas, and gets an
    // empty list rather than null. Null entries are skipped, so an index in the result need not
    // match the index in sprites.
    auto* names = vantor::List<Ref<vantor::ManagedString>>::New();
    Ref<vantor::List<Ref<UISpriteData>>> list = sprites;
    if (list.Get() == nullptr)
        return names;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (UISpriteData* sprite = list->At(i).Get())
            names->Add(sprite->name);
    return names;
}

UISpriteData* UIAtlas::GetSprite(vantor::ManagedString* name)
{
    if (name == nullptr || vantor::StringLength(name) == 0 || sprites.Get() == nullptr)
        return nullptr;
    vantor::List<Ref<UISpriteData>>* list = sprites.Get();
    // A linear search in which the first match wins; a later sprite with the same name cannot be
    // reached by name. Null sprites and sprites without a name are passed over.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        UISpriteData* sprite = list->At(i).Get();
        if (sprite != nullptr && sprite->name.Get() != nullptr &&
            vantor::StringEquals(sprite->name.Get(), name))
            return sprite;
    }
    return nullptr;
}

void UITexture::SetMainTexture(ke::Texture* texture)
{
    if (texture == mTexture.Get())
        return;
    mTexture = texture;
    MarkAsChanged();
}

void UITexture::SetUVRect(ke::Rect rect)
{
    // Nothing is compared here, so every call marks the texture widget as changed.
    mRect = ke::Rect{Unit(rect.x), Unit(rect.y), Unit(rect.width), Unit(rect.height)};
    MarkAsChanged();
}

// UIPanel ------------------------------------------------------------------------------------------------

void UIPanel::SetDepth(int32_t depth)
{
    mDepth = depth;
}

void UIPanel::SetClipping(Clipping clipping)
{
    if (clipping != mClipping)
    {
        mClipping = clipping;
        MarkPanelDirty(this);
    }
}

void UIPanel::SetBaseClipRegion(ke::Vector4 region)
{
    // Centre in x and y, size in z and w, relative to the panel's transform. UpdateAnchors stores
    // its result through this method.
    mClipRange = ke::Vector4{Unit(region.x), Unit(region.y), Unit(region.z), Unit(region.w)};
    MarkPanelDirty(this);
}

void UIPanel::SetClipOffset(ke::Vector2 offset)
{
    // Moves the visible region without changing the base region, which is why anchoring and
    // scrolling do not overwrite each other.
    mClipOffset = ke::Vector2{Unit(offset.x), Unit(offset.y)};
    MarkPanelDirty(this);
}

ke::Vector2 UIPanel::GetViewSize()
{
    if (IsClipped())
        return ke::Vector2{mClipRange.z, mClipRange.w};
    // The screen in UI units: the root's height, and the width by the screen's aspect.
    float height = float(ScreenHeight()), width = 0.0f;
    if (IShellServices* shell = GetShellServices())
        width = float(shell->GetScreenWidth());
    // The search starts at the panel's own object and goes up, so the nearest root decides.
    if (::Transform* transform = NativeTransform(this))
        for (::Transform* at = transform; at != nullptr; at = at->GetParent())
            if (::GameObject* gameObject = at->GetGameObjectPtr())
                if (UIRoot* root = FindKit<UIRoot>(*gameObject))
                {
                    // On a 1920 by 1080 screen with a root height of 720 the factor is 720 / 1080,
                    // or two thirds, and the view is 1280 by 720 units. Without a root the size
                    // stays in pixels.
                    const float adjustment = root->GetPixelSizeAdjustment();
                    return ke::Vector2{width * adjustment, height * adjustment};
                }
    return ke::Vector2{width, height};
}

// UIRoot, UIAnchor ---------------------------------------------------------------------------------------

int32_t UIRoot::GetActiveHeight()
{
    // Everything that divides by the height goes through this method, so a zero or negative
    // setting cannot reach a division.
    return manualHeight > 0 ? manualHeight : kDefaultManualHeight;
}

float UIRoot::GetPixelSizeAdjustment()
{
    const int screen = ScreenHeight();
    // UI units per screen pixel: an active height of 720 on a screen 1440 pixels high gives 0.5.
    return screen > 0 ? float(GetActiveHeight()) / float(screen) : 1.0f;
}

void UIRoot::UpdateScale()
{
    // Compared with the value last applied, so that a change of the screen height does not repeat
    // the warning for the same bad setting.
    if (manualHeight <= 0 && m_AppliedManualHeight != manualHeight)
        WarningFormat("UIRoot: the manual height %d is not positive; the root uses %d", int(manualHeight),
                      int(kDefaultManualHeight));
    // Recorded before the transform is checked; otherwise UIRoot_Update would call again every
    // frame for a root without one.
    m_AppliedManualHeight = manualHeight;
    m_AppliedScreenHeight = ScreenHeight();
    ::Transform* transform = NativeTransform(this);
    if (transform == nullptr)
        return;
    // Makes the active height span two world units: at 720 one UI unit is 2 / 720 of a world unit.
    // An orthographic camera with a half height of 1 then shows exactly the active height.
    const float scale = 2.0f / float(GetActiveHeight());
    transform->SetLocalScale(Vector3f(scale, scale, scale));
}

void UIAnchor::Apply()
{
    ::Transform* transform = NativeTransform(this);
    ::GameObject* gameObject = NativeGameObject(this);
    if (transform == nullptr || gameObject == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f corners[4];
    bool found = false;
    // A living container takes precedence over the camera's view; one that has been destroyed is
    // treated as not set.
    if (!vantor::EngineObjectIsNull(container.Get()))
        if (::GameObject* target = static_cast<::GameObject*>(container.Get()->cachedPtr))
            if (::Transform* targetTransform = target->GetTransformPtr())
            {
                GetTargetCorners(*targetTransform, position, corners);
                found = true;
            }
    ::Camera* camera = FindCameraForLayer(int(gameObject->GetLayer()));
    if (!found)
    {
        // With neither container nor camera there is nothing to align to, and the object stays
        // where it is.
        if (camera == nullptr)
            return;
        GetCameraWorldCorners(*camera, position, corners);
    }
    // Fractions from the left and the bottom of the target, indexed by the side's number: {0, 1}
    // is the top left, for instance. The entries must keep the order of AnchorSide, and a number
    // out of range means the centre.
    static const float kSides[9][2] = {{0.0f, 0.0f}, {0.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f},
                                       {1.0f, 0.5f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
    const int index = int(side) >= 0 && int(side) < 9 ? int(side) : int(AnchorSide::Center);
    // The relative offset is in fractions of the target's size, so 0.1 moves the object by a tenth
    // of the width or height.
    const float fx = kSides[index][0] + Unit(relativeOffset.x),
                fy = kSides[index][1] + Unit(relativeOffset.y);
    // Pixel offsets in world units through the UI camera's view (one unit per pixel without a camera).
    float perPixel = 1.0f;
    if (camera != nullptr)
    {
        Vector3f view[4];
        GetCameraWorldCorners(*camera, position, view);
        const int screen = ScreenHeight();
        // A view 2 world units high on a 1080 pixel screen gives 2 / 1080 per pixel, so an offset
        // of 54 pixels is 0.1. The camera's view is used even when a container supplies the
        // corners, because pixels belong to the screen.
        if (screen > 0)
            perPixel = (view[2].y - view[0].y) / float(screen);
    }
    // Starts from the old position, so z is kept. With corners from -1 to 1, the right side and an
    // offset of -54 pixels at that scale, x becomes -1 + 2 * 1 - 0.1 = 0.9.
    Vector3f world = position;
    world.x = corners[0].x + (corners[2].x - corners[0].x) * fx + Unit(pixelOffset.x) * perPixel;
    world.y = corners[0].y + (corners[2].y - corners[0].y) * fy + Unit(pixelOffset.y) * perPixel;
    // If either coordinate is not finite the whole move is dropped, and the last good position
    // remains.
    if (std::isfinite(world.x) && std::isfinite(world.y))
        transform->SetPosition(world);
}

// The widget's geometry ----------------------------------------------------------------------------------

void BuildWidgetGeometry(UIWidget* widget, UiMesh& mesh, int& textureID)
{
    // Both outputs are reset first, so every early return below leaves an empty mesh and texture
    // 0. A plain widget, being neither texture, label nor sprite, ends that way too.
    mesh.Clear();
    textureID = 0;
    ke::Vector3 corners[4];
    widget->GetLocalCorners(corners);
    UiRect rect{corners[0].x, corners[0].y, corners[2].x, corners[2].y};

    if (UITexture* texture = vantor::As<UITexture>(widget))
    {
        ::Texture* native = NativeTexture(texture->mTexture.Get());
        if (native == nullptr)
            return;
        textureID = native->GetInstanceID();
        const ke::Rect uv = texture->mRect;
        // The rectangle holds an origin and a size, while the mesh takes two corners: x = 0.25
        // with a width of 0.5 becomes 0.25 to 0.75.
        BuildSimple(mesh, rect, {uv.x, uv.y, uv.x + uv.width, uv.y + uv.height});
        return;
    }
    if (UILabel* label = vantor::As<UILabel>(widget))
    {
        BuildLabelGeometry(label, mesh, textureID);
        return;
    }
    UISprite* sprite = vantor::As<UISprite>(widget);
    if (sprite == nullptr)
        return;
    UIAtlas* atlas = sprite->mAtlas.Get();
    vantor::ManagedString* name = sprite->mSpriteName.Get();
    // A sprite with no atlas or no name is an ordinary unset state and stays silent; a name that
    // the atlas does not know is logged below.
    if (vantor::EngineObjectIsNull(atlas) || name == nullptr || vantor::StringLength(name) == 0)
        return;
    UISpriteData* data = atlas->GetSprite(name);
    if (data == nullptr)
    {
        LogMissingSprite(atlas, name);
        return;
    }
    ::Texture* native = NativeTexture(atlas->texture.Get());
    if (native == nullptr)
        return;
    textureID = native->GetInstanceID();
    const SpriteCell cell{data->x,           data->y,
                          data->width,       data->height,
                          data->borderLeft,  data->borderRight,
                          data->borderTop,   data->borderBottom,
                          data->paddingLeft, data->paddingRight,
                          data->paddingTop,  data->paddingBottom};
    SpriteLook look;
    // Converted by number, so SpriteType and SpriteKind must keep equal values for equal meanings,
    // and likewise FillDirection and FillKind.
    look.kind = SpriteKind(int32_t(sprite->mType));
    look.fill = FillKind(int32_t(sprite->mFillDirection));
    look.amount = sprite->mFillAmount;
    look.invert = sprite->mInvert;
    // The cell is measured in pixels, so the texture's data size is passed to turn it into texture
    // coordinates. A false result is only logged; the mesh and the texture ID stay as they are and
    // the sprite is still drawn.
    if (!BuildSpriteMesh(mesh, rect, cell, float(native->GetDataWidth()), float(native->GetDataHeight()),
                         look))
        LogSpriteOutsideTexture(atlas, data);
}

// Class records ------------------------------------------------------------------------------------------

VANTOR_CLASS_BEGIN(AnchorPoint, "", "AnchorPoint", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(target, kFieldPublic)
VANTOR_FIELD(relative, kFieldPublic)
VANTOR_FIELD(absolute, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIRectBase, "", "UIRectBase", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(leftAnchor, kFieldPublic)
VANTOR_FIELD(rightAnchor, kFieldPublic)
VANTOR_FIELD(bottomAnchor, kFieldPublic)
VANTOR_FIELD(topAnchor, kFieldPublic)
VANTOR_FIELD(updateAnchors, kFieldPublic)
VANTOR_FIELD(m_Order, kFieldPrivate)
VANTOR_FIELD(m_AlphaFrame, kFieldPrivate)
VANTOR_FIELD(m_FinalAlpha, kFieldPrivate)
VANTOR_FIELD(m_Started, kFieldPrivate)
VANTOR_FIELD(m_Parent, kFieldPrivate)
VANTOR_FIELD(m_ParentStamp, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIRectBase_ctor)
VANTOR_METHOD("ResetAndUpdateAnchors", &UIRectBase_ResetAndUpdateAnchors)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIRect, "", "UIRect", UIRectBase, kTypePublic)
VANTOR_METHOD(".ctor", &UIRect_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIWidget, "", "UIWidget", UIRect, kTypePublic)
VANTOR_FIELD(mColor, kFieldPublic)
VANTOR_FIELD(mPivot, kFieldPublic)
VANTOR_FIELD(mWidth, kFieldPublic)
VANTOR_FIELD(mHeight, kFieldPublic)
VANTOR_FIELD(mDepth, kFieldPublic)
VANTOR_FIELD(autoResizeBoxCollider, kFieldPublic)
VANTOR_FIELD(keepAspectRatio, kFieldPublic)
VANTOR_FIELD(aspectRatio, kFieldPublic)
VANTOR_FIELD(m_Panel, kFieldPrivate)
VANTOR_FIELD(m_Geometry, kFieldPrivate)
VANTOR_FIELD(m_Changed, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIWidget_ctor)
VANTOR_METHOD("Awake", &UIWidget_Awake)
VANTOR_METHOD("OnEnable", &UIWidget_OnEnable)
VANTOR_METHOD("OnDisable", &UIWidget_OnDisable)
VANTOR_METHOD("OnDestroy", &UIWidget_OnDestroy)
VANTOR_METHOD("OnTransformParentChanged", &UIWidget_OnTransformParentChanged)
VANTOR_METHOD("LateUpdate", &Rect_LateUpdate)
VANTOR_VIRTUAL_METHOD("Finalize", &UIWidget_Finalize)
VANTOR_METHOD("SetWidth", &UIWidget_SetWidth)
VANTOR_METHOD("GetWidth", &UIWidget_GetWidth)
VANTOR_METHOD("SetHeight", &UIWidget_SetHeight)
VANTOR_METHOD("GetHeight", &UIWidget_GetHeight)
VANTOR_METHOD("SetDepth", &UIWidget_SetDepth)
VANTOR_METHOD("GetDepth", &UIWidget_GetDepth)
VANTOR_METHOD("SetColor", &UIWidget_SetColor)
VANTOR_METHOD("ResizeCollider", &UIWidget_ResizeCollider)
VANTOR_METHOD("MakePixelPerfect", &UIWidget_MakePixelPerfect)
VANTOR_METHOD("MarkAsChanged", &UIWidget_MarkAsChanged)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UISpriteBase, "", "UISpriteBase", UIWidget, kTypePublic)
VANTOR_FIELD(mType, kFieldPublic)
VANTOR_FIELD(mFillDirection, kFieldPublic)
VANTOR_FIELD(mFillAmount, kFieldPublic)
VANTOR_FIELD(mInvert, kFieldPublic)
VANTOR_METHOD(".ctor", &UISpriteBase_ctor)
VANTOR_METHOD("SetFillAmount", &UISpriteBase_SetFillAmount)
VANTOR_METHOD("GetFillAmount", &UISpriteBase_GetFillAmount)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UISpriteData, "", "UISpriteData", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(name, kFieldPublic)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(width, kFieldPublic)
VANTOR_FIELD(height, kFieldPublic)
VANTOR_FIELD(borderLeft, kFieldPublic)
VANTOR_FIELD(borderRight, kFieldPublic)
VANTOR_FIELD(borderTop, kFieldPublic)
VANTOR_FIELD(borderBottom, kFieldPublic)
VANTOR_FIELD(paddingLeft, kFieldPublic)
VANTOR_FIELD(paddingRight, kFieldPublic)
VANTOR_FIELD(paddingTop, kFieldPublic)
VANTOR_FIELD(paddingBottom, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIAtlas, "", "UIAtlas", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(texture, kFieldPublic)
VANTOR_FIELD(sprites, kFieldPublic)
VANTOR_METHOD(".ctor", &UIAtlas_ctor)
VANTOR_METHOD("GetSpriteList", &UIAtlas_GetSpriteList)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UISprite, "", "UISprite", UISpriteBase, kTypePublic)
VANTOR_FIELD(mAtlas, kFieldPublic)
VANTOR_FIELD(mSpriteName, kFieldPublic)
VANTOR_METHOD(".ctor", &UISprite_ctor)
VANTOR_METHOD("SetAtlas", &UISprite_SetAtlas)
VANTOR_METHOD("SetSpriteName", &UISprite_SetSpriteName)
VANTOR_METHOD("GetSpriteName", &UISprite_GetSpriteName)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UITexture, "", "UITexture", UIWidget, kTypePublic)
VANTOR_FIELD(mTexture, kFieldPublic)
VANTOR_FIELD(mRect, kFieldPublic)
VANTOR_METHOD(".ctor", &UITexture_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIPanel, "", "UIPanel", UIRect, kTypePublic)
VANTOR_FIELD(mAlpha, kFieldPublic)
VANTOR_FIELD(mDepth, kFieldPublic)
VANTOR_FIELD(mClipping, kFieldPublic)
VANTOR_FIELD(mClipRange, kFieldPublic)
VANTOR_FIELD(mClipOffset, kFieldPublic)
VANTOR_FIELD(m_Widgets, kFieldPrivate)
VANTOR_FIELD(m_Draw, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIPanel_ctor)
VANTOR_METHOD("Awake", &UIPanel_Awake)
VANTOR_METHOD("OnEnable", &UIPanel_OnEnable)
VANTOR_METHOD("OnDisable", &UIPanel_OnDisable)
VANTOR_METHOD("OnDestroy", &UIPanel_OnDestroy)
VANTOR_METHOD("OnTransformParentChanged", &UIPanel_OnTransformParentChanged)
VANTOR_METHOD("LateUpdate", &Rect_LateUpdate)
VANTOR_VIRTUAL_METHOD("Finalize", &UIPanel_Finalize)
VANTOR_METHOD("GetViewSize", &UIPanel_GetViewSize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIRoot, "", "UIRoot", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(manualHeight, kFieldPublic)
VANTOR_FIELD(m_AppliedScreenHeight, kFieldPrivate)
VANTOR_FIELD(m_AppliedManualHeight, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIRoot_ctor)
VANTOR_METHOD("Start", &UIRoot_Start)
VANTOR_METHOD("Update", &UIRoot_Update)
VANTOR_METHOD("GetPixelSizeAdjustment", &UIRoot_GetPixelSizeAdjustment)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIAnchor, "", "UIAnchor", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(side, kFieldPublic)
VANTOR_FIELD(relativeOffset, kFieldPublic)
VANTOR_FIELD(pixelOffset, kFieldPublic)
VANTOR_FIELD(container, kFieldPublic)
VANTOR_FIELD(runOnlyOnce, kFieldPublic)
VANTOR_METHOD(".ctor", &UIAnchor_ctor)
VANTOR_METHOD("Start", &UIAnchor_Start)
VANTOR_METHOD("Update", &UIAnchor_Update)
VANTOR_CLASS_END()
} // namespace uikit

// These records stand at global scope and name the enums in full, matching the VANTOR_DECLARE_ENUM
// lines, which also stand outside the namespace.
VANTOR_ENUM_BEGIN(uikit::AnchorUpdate, "", "AnchorUpdate")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::Pivot, "", "Pivot")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::AspectRatioSource, "", "AspectRatioSource")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::SpriteType, "", "SpriteType")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::FillDirection, "", "FillDirection")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::Clipping, "", "Clipping")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::AnchorSide, "", "AnchorSide")
VANTOR_CLASS_END()

namespace uikit
{
namespace
{
// The types handed to the script engine. A new class or enum needs an entry here besides its
// record, or the image will not include it. The classes recorded above are listed after their base
// classes; keep to that order when adding one.
constexpr vantor::DescribeFn kUiKitClasses[] = {
    &vantor::EnumSlot<AnchorUpdate>::VantorDescribe,
    &vantor::EnumSlot<Pivot>::VantorDescribe,
    &vantor::EnumSlot<AspectRatioSource>::VantorDescribe,
    &vantor::EnumSlot<SpriteType>::VantorDescribe,
    &vantor::EnumSlot<FillDirection>::VantorDescribe,
    &vantor::EnumSlot<Clipping>::VantorDescribe,
    &vantor::EnumSlot<AnchorSide>::VantorDescribe,
    &vantor::EnumSlot<LabelAlignment>::VantorDescribe,
    &vantor::EnumSlot<LabelOverflow>::VantorDescribe,
    &AnchorPoint::VantorDescribe,
    &UIRectBase::VantorDescribe,
    &UIRect::VantorDescribe,
    &UIWidget::VantorDescribe,
    &UISpriteBase::VantorDescribe,
    &UISpriteData::VantorDescribe,
    &UIAtlas::VantorDescribe,
    &UISprite::VantorDescribe,
    &UITexture::VantorDescribe,
    &UIPanel::VantorDescribe,
    &UIRoot::VantorDescribe,
    &UIAnchor::VantorDescribe,
    &UIGlyph::VantorDescribe,
    &UIKerningPair::VantorDescribe,
    &UIFont::VantorDescribe,
    &UILabel::VantorDescribe,
    &MouseOrTouch::VantorDescribe,
    &UICamera::VantorDescribe,
    &EventDelegate::Parameter::VantorDescribe,
    &EventDelegate::VantorDescribe,
    &UIEventTrigger::VantorDescribe,
    &UIButton::VantorDescribe,
    &NGUITools::VantorDescribe,
    &vantor::EnumSlot<TweenStyle>::VantorDescribe,
    &vantor::EnumSlot<TweenMethod>::VantorDescribe,
    &vantor::EnumSlot<TweenKind>::VantorDescribe,
    &UITween::VantorDescribe,
    &TweenAlpha::VantorDescribe,
    &TweenScale::VantorDescribe,
    &TweenPosition::VantorDescribe,
    &TweenColor::VantorDescribe,
    &TweenWidth::VantorDescribe,
    &TweenHeight::VantorDescribe,
    &vantor::EnumSlot<GridArrangement>::VantorDescribe,
    &vantor::EnumSlot<GridSorting>::VantorDescribe,
    &vantor::EnumSlot<ProgressFill>::VantorDescribe,
    &UIGrid::VantorDescribe,
    &UIProgressBar::VantorDescribe,
    &UISlider::VantorDescribe,
    &UISliderThumb::VantorDescribe,
    &vantor::EnumSlot<InputType>::VantorDescribe,
    &UIInput::VantorDescribe,
    &UIPopupList::VantorDescribe,
    &UIPopupListRow::VantorDescribe,
    &vantor::EnumSlot<ScrollMovement>::VantorDescribe,
    &vantor::EnumSlot<DragEffect>::VantorDescribe,
    &SpringPanel::VantorDescribe,
    &UIScrollView::VantorDescribe,
    &UIDragScrollView::VantorDescribe,
    &UICenterScrollViewOnChild::OnCenterCallback::VantorDescribe,
    &UICenterScrollViewOnChild::VantorDescribe,
};

// Runs during static initialisation, before main. The table is a compile-time constant, so it is
// complete by then whatever the order of other initialisers, and its length is taken from the
// array, so adding an entry needs no other change.
const bool s_HandedOver = kavraengine::AddScriptImage({kImageName, kUiKitClasses, std::size(kUiKitClasses)});
} // namespace

bool HandOverUiKitImage()
{
    // Reports the result of the registration above and does not repeat it. A call to this function
    // also makes a linker take this object file out of a static library; without any reference to
    // it, the initialiser might not be linked in at all.
    return s_HandedOver;
}
} // namespace uikit
