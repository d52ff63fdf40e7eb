// The kit's panels: the registry of panels and their widgets, the per-pass update that rebuilds only
// what changed, the batches of each panel and the draw-list probe.

#include <algorithm>
#include <cmath>

#include "Platform/UiKit/UiKit.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace uikit
{
using vantor::Ref;
namespace ke = kavraengine;

namespace
{
using PanelList = vantor::List<Ref<UIPanel>>;

// Advanced at the start of UpdatePanels, before any panel is touched, so code running inside a
// pass already reads the new number.
int32_t s_Pass = 0;
uint32_t s_CreationOrder = 0;
uint32_t s_HierarchyStamp = 1;
uint64_t s_Rebuilds = 0;
// Handle to the managed list of registered panels; 0 means no list has been made yet, which
// UnregisterPanel relies on to leave early.
vantor::GCHandle s_Panels = 0;

// Makes the list on first use. The strong handle is what keeps it alive between calls, since no
// native pointer to it is kept; a handle whose target is gone leads to a fresh, empty list.
PanelList* Panels()
{
    if (s_Panels != 0)
        if (vantor::Object* list = vantor::HandleGetTarget(s_Panels))
            return static_cast<PanelList*>(list);
    PanelList* list = PanelList::New();
    s_Panels = vantor::HandleNew(list, vantor::kHandleStrong);
    return list;
}

// The largest panel hierarchy walked (deeper ones stop there).
constexpr int kMaxDepthWalked = 1024;

// Red lands in the lowest byte and alpha in the highest, each rounded to the nearest step: (1,
// 0.5, 0, 1) gives 255, 128, 0, 255, packed as 0xFF0080FF.
uint32_t PackColor(float r, float g, float b, float a)
{
    auto byte = [](float v) { return uint32_t(std::lround(ClampUnit(v) * 255.0f)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}

// An exact comparison without tolerance, so the smallest movement counts as a change. A matrix
// holding a NaN never equals itself and is placed again on each pass.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Regions that do not meet give an inverted rectangle rather than an error: x ranges 0..10 and
// 20..30 yield x0 = 20, x1 = 10. UpdatePanel recognises that as a clip that hides everything.
UiRect Intersect(const UiRect& a, const UiRect& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The panel's own clip region in its space.
UiRect OwnClip(UIPanel* panel)
{
    // The range holds a centre in x, y and a full size in z, w; the offset moves the centre. Range
    // (10, 0, 200, 100) with offset (5, 0) covers x from -85 to 115 and y from -50 to 50.
    const ke::Vector4 r = panel->mClipRange;
    const float cx = r.x + panel->mClipOffset.x, cy = r.y + panel->mClipOffset.y;
    return {cx - r.z * 0.5f, cy - r.w * 0.5f, cx + r.z * 0.5f, cy + r.w * 0.5f};
}

// The final clip of the panel in its own space: its region and those of its clipping ancestors
// (brought into its space by their corners' bounds). False when nothing clips it.
bool FinalClip(UIPanel* panel, UiRect& clip)
{
    ::Transform* transform = NativeTransform(panel);
    if (transform == nullptr)
        return false;
    bool clipped = false;
    if (panel->IsClipped())
    {
        clip = OwnClip(panel);
        clipped = true;
    }
    // Ancestor regions go through world space into this panel's space, because widget bounds and
    // the final clip are compared there.
    const Matrix4x4f worldToPanel = transform->GetWorldToLocalMatrix();
    int walked = 0;
    // The walk starts at the parent, as the panel's own region has been taken above. Ancestors
    // without a clipping panel are passed over but still count towards the depth limit.
    for (::Transform* at = transform->GetParent(); at != nullptr && walked < kMaxDepthWalked;
         at = at->GetParent(), ++walked)
    {
        ::GameObject* gameObject = at->GetGameObjectPtr();
        UIPanel* outer = gameObject != nullptr ? FindKit<UIPanel>(*gameObject) : nullptr;
        if (outer == nullptr || !outer->IsClipped())
            continue;
        const UiRect region = OwnClip(outer);
        const Matrix4x4f toWorld = at->GetLocalToWorldMatrix();
        // Starts inverted so that the first corner sets all four sides.
        UiRect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
        const float xs[2] = {region.x0, region.x1}, ys[2] = {region.y0, region.y1};
        // All four corners are needed because a rotated ancestor may have any of them outermost.
        // The result is the box around the rotated region, so it can be larger than the region
        // itself.
        for (float x : xs)
            for (float y : ys)
            {
                const Vector3f p = worldToPanel.MultiplyPoint3(toWorld.MultiplyPoint3(Vector3f(x, y, 0.0f)));
                bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x),
                          std::max(bounds.y1, p.y)};
            }
        // Until something has clipped, the caller's rectangle holds no result of ours, so the
        // first region replaces it instead of being intersected with it.
        clip = clipped ? Intersect(clip, bounds) : bounds;
        clipped = true;
    }
    return clipped;
}

// Touching edges do not count: x ranges 0..10 and 10..20 are apart, so a widget lying exactly
// against the clip's edge is left out of the batches.
bool Overlaps(const UiRect& a, const UiRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The widget's visibility, then (when visible) its placed geometry brought up to date. True when what the
// panel draws of it changed.
bool UpdateWidget(UIWidget* widget, const Matrix4x4f& worldToPanel)
{
    WidgetGeometry* geometry = GeometryOf(widget);
    ::Transform* transform = NativeTransform(widget);
    // The cheap tests come first; the final alpha and the matrix are worked out only for a widget
    // that passes them.
    bool visible =
        transform != nullptr && IsActiveAndEnabled(widget) && widget->mWidth > 0 && widget->mHeight > 0;
    Matrix4x4f relative;
    float alpha = 0.0f;
    if (visible)
    {
        alpha = widget->GetFinalAlpha();
        visible = alpha > 0.0f;
    }
    if (visible)
    {
        // Takes the widget's local space straight to the panel's. When panel and widget move
        // together the product stays the same apart from rounding, so the placed vertices can be
        // kept.
        MultiplyMatrices4x4(worldToPanel, transform->GetLocalToWorldMatrix(), relative);
        // A zero scale (or a degenerate transform) draws nothing.
        const float cross = relative[0] * relative[5] - relative[1] * relative[4];
        // The value is the signed area a unit square of the widget covers in the panel's plane. A
        // mirrored widget gives a negative one and still draws; one turned edge-on gives 0 and
        // does not.
        visible = cross != 0.0f && std::isfinite(cross);
    }
    if (!visible)
    {
        // Reports a change only on the pass where the widget disappears. A pending m_Changed is
        // left set, so the rebuild waits until the widget is visible again.
        const bool was = geometry->visible;
        geometry->visible = false;
        return was;
    }
    // Read before visible is set below: a widget that comes back must be placed anew and reported,
    // even if neither its colour nor its matrix changed while it was hidden.
    bool place = !geometry->placed || !geometry->visible;
    // Runs ahead of the m_Changed test, so that a change it flags is built in this same pass.
    RefreshDynamicLabel(widget);
    if (widget->m_Changed || !geometry->localValid)
    {
        // The expensive step, which builds vertices, indices and texture in the widget's own
        // space. Moving or recolouring alone skips it and only repeats the placement below.
        BuildWidgetGeometry(widget, geometry->local, geometry->textureID);
        geometry->localValid = true;
        widget->m_Changed = false;
        place = true;
        CountRebuild();
    }
    const ke::Color c = widget->mColor;
    // The final alpha stands in for the colour's own alpha. Comparing packed values also means
    // that a fade smaller than one 8-bit step does not cause a new placement.
    const uint32_t color = PackColor(c.r, c.g, c.b, alpha);
    if (place || color != geometry->color || !SameMatrix(relative, geometry->toPanel))
    {
        geometry->toPanel = relative;
        geometry->color = color;
        geometry->vertices.resize(geometry->local.vertices.size());
        UiRect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
        UiTint lastTint;
        uint32_t tinted = color;
        // Relies on tints being either empty or as long as the vertex list, since both are read
        // with the same index.
        for (size_t i = 0; i < geometry->vertices.size(); ++i)
        {
            const UiVertex& from = geometry->local.vertices[i];
            const Vector3f p = relative.MultiplyPoint3(Vector3f(from.x, from.y, from.z));
            uint32_t vertexColor = color;
            if (!geometry->local.tints.empty())
            {
                // Runs of vertices share their tint: packed once a run.
                const UiTint& t = geometry->local.tints[i];
                // The first vertex always packs, because lastTint does not yet describe a real
                // run.
                if (i == 0 || t.r != lastTint.r || t.g != lastTint.g || t.b != lastTint.b || t.a != lastTint.a)
                {
                    lastTint = t;
                    // A tint multiplies the widget's colour: red 0.5 under a tint of 0.5 gives
                    // 0.25, which packs to 64.
                    tinted = PackColor(c.r * t.r, c.g * t.g, c.b * t.b, alpha * t.a);
                }
                vertexColor = tinted;
            }
            geometry->vertices[i] = {p.x, p.y, p.z, vertexColor, from.u, from.v};
            // The panel-space box is gathered along the way for the clip test in RebuildBatches.
            // Without vertices it stays inverted, but such a widget is skipped there before its
            // box is looked at.
            bounds = {std::min(bounds.x0, p.x), std::min(bounds.y0, p.y), std::max(bounds.x1, p.x),
                      std::max(bounds.y1, p.y)};
        }
        geometry->bounds = bounds;
        geometry->placed = true;
        geometry->visible = true;
        return true;
    }
    geometry->visible = true;
    return false;
}

// Sorts positions in m_Widgets and leaves the list itself alone. The positions hold only until the
// list changes, which is why attaching and detaching mark the order dirty.
void SortWidgets(UIPanel* panel, PanelDraw& draw)
{
    vantor::List<Ref<UIWidget>>* widgets = panel->m_Widgets.Get();
    const int32_t count = widgets != nullptr ? widgets->Count() : 0;
    draw.order.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        draw.order[size_t(i)] = i;
    std::stable_sort(draw.order.begin(), draw.order.end(),
                     [widgets](int32_t a, int32_t b)
                     {
                         UIWidget* wa = widgets->_items->Elements()[a].Get();
                         UIWidget* wb = widgets->_items->Elements()[b].Get();
                         if (wa->mDepth != wb->mDepth)
                             return wa->mDepth < wb->mDepth;
                         // Equal depths fall back on m_Order, so overlapping widgets keep a steady
                         // order whatever their place in the list.
                         return wa->m_Order < wb->m_Order;
                     });
    draw.orderDirty = false;
}

// Joins the visible widgets' placed vertices into batches in sorted order. It needs the order, the
// clip and the geometry of the current pass, so UpdatePanel calls it last.
void RebuildBatches(UIPanel* panel, PanelDraw& draw)
{
    draw.vertices.clear();
    draw.indices.clear();
    draw.batches.clear();
    draw.drawn.clear();
    // The emptied lists are the result here: with no batches, ForEachDrawnPanel passes the panel
    // over.
    if (draw.clipsAll)
        return;
    vantor::List<Ref<UIWidget>>* widgets = panel->m_Widgets.Get();
    for (int32_t index : draw.order)
    {
        UIWidget* widget = widgets->_items->Elements()[index].Get();
        WidgetGeometry* geometry = GeometryOf(widget);
        if (!geometry->visible || geometry->vertices.empty() || geometry->textureID == 0)
            continue;
        // A widget dropped here can return later: moving it makes UpdateWidget report a change,
        // and moving the clip marks the panel dirty in UpdatePanel.
        if (draw.clipped && !Overlaps(geometry->bounds, draw.clip))
            continue;
        const size_t count = geometry->vertices.size();
        // Only neighbours in draw order may share a batch, so textures A, B, A make three batches;
        // merging the two A's would change what covers what. Indices have 16 bits and count from
        // the batch's start, hence the limit: 65000 vertices plus a widget of 600 opens a new
        // batch.
        if (draw.batches.empty() || draw.batches.back().textureID != geometry->textureID ||
            draw.batches.back().vertexCount + count > 65535)
        {
            PanelBatch batch;
            batch.textureID = geometry->textureID;
            batch.firstVertex = uint32_t(draw.vertices.size());
            batch.firstIndex = uint32_t(draw.indices.size());
            draw.batches.push_back(batch);
        }
        PanelBatch& batch = draw.batches.back();
        const uint16_t base = uint16_t(batch.vertexCount);
        draw.vertices.insert(draw.vertices.end(), geometry->vertices.begin(), geometry->vertices.end());
        // Widget indices start at 0 and are shifted past the vertices already in the batch: after
        // 8 vertices, a widget's index 2 becomes 10.
        for (uint16_t i : geometry->local.indices)
            draw.indices.push_back(uint16_t(base + i));
        batch.vertexCount += uint32_t(count);
        batch.indexCount += uint32_t(geometry->local.indices.size());
        // Records what survived the tests, in draw order, so that GetDrawList lists the same
        // widgets that the batches contain.
        draw.drawn.push_back(index);
    }
    draw.dirty = false;
}

// Brings one panel up to date in a fixed order: widgets, sorting, clip, then batches if any of
// those changed. A panel where nothing changed keeps its old batches.
void UpdatePanel(UIPanel* panel)
{
    PanelDraw& draw = *DrawOf(panel);
    ::Transform* transform = NativeTransform(panel);
    if (transform == nullptr)
        return;
    const Matrix4x4f worldToPanel = transform->GetWorldToLocalMatrix();
    vantor::List<Ref<UIWidget>>* widgets = panel->m_Widgets.Get();
    const int32_t count = widgets != nullptr ? widgets->Count() : 0;
    // The loop does not stop at the first change, since each widget has to be refreshed before the
    // batches are joined.
    for (int32_t i = 0; i < count; ++i)
        if (UpdateWidget(widgets->_items->Elements()[i].Get(), worldToPanel))
            draw.dirty = true;
    // The size check also catches a draw record made after the widgets were attached, when there
    // was no record to mark dirty.
    if (draw.orderDirty || draw.order.size() != size_t(count))
    {
        SortWidgets(panel, draw);
        draw.dirty = true;
    }
    UiRect clip;
    const bool clipped = FinalClip(panel, clip);
    // Written as a negation so that an inverted, an empty and a NaN rectangle all count as hiding
    // the whole panel.
    const bool clipsAll = clipped && !(clip.x1 > clip.x0 && clip.y1 > clip.y0);
    // The sides are compared only when something clips, because clip carries no result otherwise.
    if (clipped != draw.clipped || clipsAll != draw.clipsAll ||
        (clipped && (clip.x0 != draw.clip.x0 || clip.y0 != draw.clip.y0 || clip.x1 != draw.clip.x1 ||
                     clip.y1 != draw.clip.y1)))
    {
        draw.clipped = clipped;
        draw.clipsAll = clipsAll;
        draw.clip = clip;
        draw.dirty = true;
    }
    if (draw.dirty)
        RebuildBatches(panel, draw);
}

// Starts at the widget's own object, so a panel beside the widget on the same object wins over one
// further up.
UIPanel* FindPanelFor(UIWidget* widget)
{
    ::Transform* transform = NativeTransform(widget);
    int walked = 0;
    for (::Transform* at = transform; at != nullptr && walked < kMaxDepthWalked;
         at = at->GetParent(), ++walked)
        if (::GameObject* gameObject = at->GetGameObjectPtr())
            if (UIPanel* panel = FindKit<UIPanel>(*gameObject))
                return panel;
    return nullptr;
}

// A panel on the widget's root object, for a widget without one above it.
UIPanel* MakeRootPanel(UIWidget* widget)
{
    ::Transform* transform = NativeTransform(widget);
    if (transform == nullptr)
        return nullptr;
    ::Transform* root = transform;
    // Climbs to the topmost object, so widgets attached later anywhere in that hierarchy find the
    // same panel.
    for (int walked = 0; root->GetParent() != nullptr && walked < kMaxDepthWalked; ++walked)
        root = root->GetParent();
    ::GameObject* gameObject = root->GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return AddKit<UIPanel>(*gameObject);
}

// Builds the path from the leaf upwards by putting each parent's name in front: Label, then
// Window/Label, then Root/Window/Label.
std::string PathOf(::Transform* transform)
{
    std::string path;
    for (int walked = 0; transform != nullptr && walked < kMaxDepthWalked;
         transform = transform->GetParent(), ++walked)
    {
        ::GameObject* gameObject = transform->GetGameObjectPtr();
        const std::string name = gameObject != nullptr ? gameObject->GetName() : "";
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

// The panels in draw order: by depth, ties by creation.
void SortedPanels(std::vector<UIPanel*>& out)
{
    // Works on a copy of the pointers, so sorting leaves the registry's own order untouched.
    out.clear();
    PanelList* panels = Panels();
    for (int32_t i = 0; i < panels->Count(); ++i)
        out.push_back(panels->_items->Elements()[i].Get());
    std::stable_sort(out.begin(), out.end(),
                     [](UIPanel* a, UIPanel* b)
                     {
                         if (a->mDepth != b->mDepth)
                             return a->mDepth < b->mDepth;
                         return a->m_Order < b->m_Order;
                     });
}
} // namespace

UiRect PanelClipRegion(UIPanel* panel)
{
    return OwnClip(panel);
}

// Walks the ancestors afresh instead of reading the clip stored by the last pass, so it also
// reflects changes made since then. The rectangle is meaningful only when the result is true.
bool PanelFinalClip(UIPanel* panel, UiRect& clip)
{
    return FinalClip(panel, clip);
}

// Native links -------------------------------------------------------------------------------------------

::GameObject* NativeGameObject(ke::Component* component)
{
    if (vantor::EngineObjectIsNull(component))
        return nullptr;
    return static_cast<::Component*>(component->cachedPtr)->GetGameObjectPtr();
}

::Transform* NativeTransform(ke::Component* component)
{
    ::GameObject* gameObject = NativeGameObject(component);
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

bool IsActiveAndEnabled(ke::Component* component)
{
    if (vantor::EngineObjectIsNull(component))
        return false;
    // The cast is unchecked: callers must pass a component whose native side is a script
    // behaviour, as kit widgets and panels are.
    auto* behaviour = static_cast<::ScriptBehaviour*>(component->cachedPtr);
    return behaviour->IsActive() && behaviour->GetEnabled();
}

// Gives the first match in component order. The class ID is tested before the cast, which makes
// the unchecked cast valid; behaviours without a managed instance are skipped.
vantor::Object* FindKitComponent(::GameObject& gameObject, vantor::Class* klass)
{
    const int count = gameObject.GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<::ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr)
            continue;
        vantor::Object* instance = behaviour->GetInstance();
        if (instance != nullptr && vantor::IsInst(instance, klass) != nullptr)
            return instance;
    }
    return nullptr;
}

// Begins at the parent, so a rect on the component's own object is never returned as its own
// parent.
UIRect* FindParentRect(ke::Component* component)
{
    ::Transform* transform = NativeTransform(component);
    int walked = 0;
    for (::Transform* at = transform != nullptr ? transform->GetParent() : nullptr;
         at != nullptr && walked < kMaxDepthWalked; at = at->GetParent(), ++walked)
        if (::GameObject* gameObject = at->GetGameObjectPtr())
            if (UIRect* rect = FindKit<UIRect>(*gameObject))
                return rect;
    return nullptr;
}

::Texture* NativeTexture(ke::Texture* texture)
{
    if (vantor::EngineObjectIsNull(texture))
        return nullptr;
    return static_cast<::Texture*>(texture->cachedPtr);
}

// Created on first use and kept behind the widget's untyped pointer until FreeGeometry. A call
// after that would make a new record, which then needs freeing again.
WidgetGeometry* GeometryOf(UIWidget* widget)
{
    if (widget->m_Geometry == nullptr)
        widget->m_Geometry = KAVRA_NEW(WidgetGeometry, kMemScriptingNativeRuntime)();
    return static_cast<WidgetGeometry*>(widget->m_Geometry);
}

// Unlike the two marking functions below, this creates a missing record, so it does not suit a
// panel that is being torn down.
PanelDraw* DrawOf(UIPanel* panel)
{
    if (panel->m_Draw == nullptr)
        panel->m_Draw = KAVRA_NEW(PanelDraw, kMemScriptingNativeRuntime)();
    return static_cast<PanelDraw*>(panel->m_Draw);
}

void FreeGeometry(UIWidget* widget)
{
    // The pointer is cleared before the delete, so the widget never refers to a freed record and a
    // second call finds null.
    auto* geometry = static_cast<WidgetGeometry*>(widget->m_Geometry);
    widget->m_Geometry = nullptr;
    KAVRA_DELETE(geometry, kMemScriptingNativeRuntime);
}

void FreeDraw(UIPanel* panel)
{
    auto* draw = static_cast<PanelDraw*>(panel->m_Draw);
    panel->m_Draw = nullptr;
    KAVRA_DELETE(draw, kMemScriptingNativeRuntime);
}

// Registry -----------------------------------------------------------------------------------------------

void RegisterPanel(UIPanel* panel)
{
    PanelList* panels = Panels();
    // Registering twice must not list the panel twice, or it would be updated and drawn twice in
    // each pass.
    if (PanelList::IndexOf(panels, Ref<UIPanel>(panel), nullptr) < 0)
        panels->Add(Ref<UIPanel>(panel));
    if (panel->m_Widgets.Get() == nullptr)
        panel->m_Widgets = vantor::List<Ref<UIWidget>>::New();
    MarkPanelOrderDirty(panel);
}

void UnregisterPanel(UIPanel* panel)
{
    // Leaves before Panels() could create a list merely to find nothing in it.
    if (s_Panels == 0)
        return;
    PanelList* panels = Panels();
    const int32_t index = PanelList::IndexOf(panels, Ref<UIPanel>(panel), nullptr);
    if (index >= 0)
        PanelList::RemoveAt(panels, index, nullptr);
}

// Ties the widget to the nearest panel at or above it, making one on the root object if there is
// none. It can be repeated after a hierarchy change: with the same panel it does nothing.
void AttachWidget(UIWidget* widget)
{
    UIPanel* panel = FindPanelFor(widget);
    if (panel == nullptr)
        panel = MakeRootPanel(widget);
    if (panel == widget->m_Panel.Get() && panel != nullptr)
        return;
    // Leaving the old panel first keeps a widget in at most one panel's list, so it is not drawn
    // by two of them.
    DetachWidget(widget);
    if (panel == nullptr)
        return;
    if (panel->m_Widgets.Get() == nullptr)
        panel->m_Widgets = vantor::List<Ref<UIWidget>>::New();
    panel->m_Widgets->Add(Ref<UIWidget>(widget));
    widget->m_Panel = panel;
    // Forces the geometry to be built again on the next pass in which the widget is visible.
    widget->m_Changed = true;
    MarkPanelOrderDirty(panel);
}

void DetachWidget(UIWidget* widget)
{
    UIPanel* panel = widget->m_Panel.Get();
    if (panel == nullptr)
        return;
    // The link goes first and the list entry second; a widget already missing from the list is
    // accepted.
    widget->m_Panel = nullptr;
    if (vantor::List<Ref<UIWidget>>* widgets = panel->m_Widgets.Get())
    {
        const int32_t index = vantor::List<Ref<UIWidget>>::IndexOf(widgets, Ref<UIWidget>(widget), nullptr);
        if (index >= 0)
            vantor::List<Ref<UIWidget>>::RemoveAt(widgets, index, nullptr);
    }
    MarkPanelOrderDirty(panel);
}

// A panel without its draw record yet starts dirty; one that is going (its record freed) gets none.
void MarkPanelOrderDirty(UIPanel* panel)
{
    if (auto* draw = static_cast<PanelDraw*>(panel->m_Draw))
    {
        draw->orderDirty = true;
        draw->dirty = true;
    }
}

// Asks for new batches without a new sort, for changes that leave depths and list positions alone.
void MarkPanelDirty(UIPanel* panel)
{
    if (auto* draw = static_cast<PanelDraw*>(panel->m_Draw))
        draw->dirty = true;
}

int32_t CurrentPass()
{
    return s_Pass;
}

uint32_t HierarchyStamp()
{
    return s_HierarchyStamp;
}

void BumpHierarchyStamp()
{
    // Never 0, the stamp of a rect that has not looked yet.
    if (++s_HierarchyStamp == 0)
        s_HierarchyStamp = 1;
}

// Counts up before returning, so the first number handed out is 1 and later ones sort after it.
uint32_t NextCreationOrder()
{
    return ++s_CreationOrder;
}

void CountRebuild()
{
    ++s_Rebuilds;
}

uint64_t GetRebuildCount()
{
    return s_Rebuilds;
}

// Cameras ------------------------------------------------------------------------------------------------

::Camera* FindCameraForLayer(int layer)
{
    // Picks the on-screen camera with the lowest depth among those that see the layer; on equal
    // depth the first one in the list stays.
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return nullptr;
    ::Camera* best = nullptr;
    for (int id : manager->GetOnscreenCameras())
    {
        auto* camera = dynamic_cast<::Camera*>(::Object::LookupInstanceID(id));
        // The mask keeps the shift within 32 bits, so layer 33 would test bit 1. An ID that no
        // longer resolves to a camera is skipped.
        if (camera == nullptr || (camera->GetCullingMask() & (1u << uint32_t(layer & 31))) == 0)
            continue;
        if (best == nullptr || camera->GetDepth() < best->GetDepth())
            best = camera;
    }
    return best;
}

// Gives the corners of the view at the point's depth, in the order bottom left, top left, top
// right, bottom right.
void GetCameraWorldCorners(const ::Camera& camera, const Vector3f& point, Vector3f (&corners)[4])
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // Camera space looks down negative z, hence the -1.
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f offset = point - position;
    // Projects the offset onto the view direction, so sideways displacement does not count: a
    // point 10 ahead and 3 to the side is at distance 10.
    float distance = offset.x * forward.x + offset.y * forward.y + offset.z * forward.z;
    // A perspective view has no usable rectangle at or behind the eye, so anything not beyond the
    // near plane is moved onto it. An orthographic view is equally large at any depth and keeps
    // the distance as it is.
    if (!camera.GetOrthographic() && !(distance > camera.GetNear()))
        distance = camera.GetNear();
    corners[0] = camera.ViewportToWorldPoint(Vector3f(0.0f, 0.0f, distance));
    corners[1] = camera.ViewportToWorldPoint(Vector3f(0.0f, 1.0f, distance));
    corners[2] = camera.ViewportToWorldPoint(Vector3f(1.0f, 1.0f, distance));
    corners[3] = camera.ViewportToWorldPoint(Vector3f(1.0f, 0.0f, distance));
}

// The pass -----------------------------------------------------------------------------------------------

void UpdatePanels()
{
    ++s_Pass;
    PanelList* panels = Panels();
    // The count is read again on each turn, so a panel registered during the pass is still
    // reached.
    for (int32_t i = 0; i < panels->Count(); ++i)
        UpdatePanel(panels->_items->Elements()[i].Get());
}

// Drawing in the renderer (UiRenderer.cpp) and the probe share the walk over the panels a camera sees.
void ForEachDrawnPanel(const ::Camera& camera, void (*visit)(UIPanel*, PanelDraw&, void*), void* context)
{
    std::vector<UIPanel*> sorted;
    SortedPanels(sorted);
    for (UIPanel* panel : sorted)
    {
        ::GameObject* gameObject = NativeGameObject(panel);
        if (gameObject == nullptr || !IsActiveAndEnabled(panel))
            continue;
        // Only the layer of the panel's own object decides; the layers of its widgets are not
        // consulted.
        if ((camera.GetCullingMask() & gameObject->GetLayerMask()) == 0)
            continue;
        PanelDraw& draw = *DrawOf(panel);
        if (draw.batches.empty())
            continue;
        visit(panel, draw, context);
    }
}

// The panel's final clip in screen pixels (x0, y0, x1, y1) through the camera.
void ClipToPixels(const ::Camera& camera, UIPanel* panel, const PanelDraw& draw, float (&out)[4])
{
    const Rectf screen = camera.GetPixelRect(true);
    // An unclipped panel gets the camera's whole pixel rectangle, so callers can use the result
    // without a special case.
    if (!draw.clipped)
    {
        out[0] = screen.x;
        out[1] = screen.y;
        out[2] = screen.x + screen.width;
        out[3] = screen.y + screen.height;
        return;
    }
    ::Transform* transform = NativeTransform(panel);
    const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
    out[0] = out[1] = INFINITY;
    out[2] = out[3] = -INFINITY;
    const float xs[2] = {draw.clip.x0, draw.clip.x1}, ys[2] = {draw.clip.y0, draw.clip.y1};
    // Takes the bounds of the four projected corners, since a screen rectangle cannot follow a
    // rotation: a turned panel is clipped to the upright box around its region.
    for (float x : xs)
        for (float y : ys)
        {
            const Vector3f p = camera.WorldToScreenPoint(toWorld.MultiplyPoint3(Vector3f(x, y, 0.0f)));
            out[0] = std::min(out[0], p.x);
            out[1] = std::min(out[1], p.y);
            out[2] = std::max(out[2], p.x);
            out[3] = std::max(out[3], p.y);
        }
}

// Runs a full update pass first, so the list describes the present state and the pass number
// advances with each call.
DrawList GetDrawList(const ::Camera& camera)
{
    UpdatePanels();
    // The visitor is a plain function pointer, so its lambda cannot capture; camera and list
    // travel through the void pointer instead.
    struct Context
    {
        const ::Camera* camera;
        DrawList list;
    } context{&camera, {}};
    ForEachDrawnPanel(
        camera,
        [](UIPanel* panel, PanelDraw& draw, void* raw)
        {
            Context& ctx = *static_cast<Context*>(raw);
            ctx.list.batches += int(draw.batches.size());
            float clip[4];
            ClipToPixels(*ctx.camera, panel, draw, clip);
            vantor::List<Ref<UIWidget>>* widgets = panel->m_Widgets.Get();
            // Positions in drawn refer to m_Widgets as it was during the update just made, so
            // nothing may attach or detach widgets in between.
            for (int32_t index : draw.drawn)
            {
                UIWidget* widget = widgets->_items->Elements()[index].Get();
                const WidgetGeometry& geometry = *GeometryOf(widget);
                DrawItem item;
                item.path = PathOf(NativeTransform(widget));
                item.panelDepth = panel->mDepth;
                item.widgetDepth = widget->mDepth;
                item.color =
                    ColorRGBAf(widget->mColor.r, widget->mColor.g, widget->mColor.b, widget->GetFinalAlpha());
                item.textureID = geometry.textureID;
                std::copy(clip, clip + 4, item.clip);
                item.clipped = draw.clipped;
                ke::Vector3 corners[4];
                widget->GetWorldCorners(corners);
                for (int i = 0; i < 4; ++i)
                    item.corners[i] =
                        ctx.camera->WorldToScreenPoint(Vector3f(corners[i].x, corners[i].y, corners[i].z));
                ctx.list.items.push_back(item);
            }
        },
        &context);
    return context.list;
}

// Returns null both when the component could not be added and when the new instance is not of the
// requested class, so callers need a single check.
vantor::Object* AddKitComponent(::GameObject& gameObject, vantor::Class* klass)
{
    ::Component* added = AddComponent(gameObject, ClassID::ScriptBehaviour, ToScripting(klass), nullptr);
    auto* behaviour = dynamic_cast<::ScriptBehaviour*>(added);
    vantor::Object* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    return instance != nullptr && vantor::IsInst(instance, klass) != nullptr ? instance : nullptr;
}
} // namespace uikit
