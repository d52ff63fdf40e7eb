#pragma once

// What the kit's files share: the native records behind widgets and panels, and the walks between the
// managed components and the engine's game objects.

#include <cstdint>
#include <vector>

#include "Platform/UiKit/UiGeometry.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

class GameObject;
class Transform;
class Camera;
class Texture;

namespace uikit
{
// NaN as 0 (stored floats of the kit's components).
inline float Unit(float value)
{
    return value != value ? 0.0f : value;
}

// A widget's geometry: built in its own space, placed in its panel's space.
struct WidgetGeometry
{
    UiMesh local;
    bool localValid = false;
    bool placed = false;
    Matrix4x4f toPanel;
    uint32_t color = 0;
    std::vector<UiVertex> vertices; // in the panel's space, coloured
    UiRect bounds;                  // of the placed vertices
    int textureID = 0;
    bool visible = false;
};

struct PanelBatch
{
    int textureID = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
};

// A panel's draw cache: its widgets in draw order and the batches of what it draws.
struct PanelDraw
{
    std::vector<int32_t> order; // indices into the panel's widget list
    bool orderDirty = true;
    bool dirty = true;
    std::vector<UiVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<PanelBatch> batches;
    std::vector<int32_t> drawn; // indices of the drawn widgets, in draw order
    UiRect clip;                // final clip in the panel's space
    bool clipped = false;
    bool clipsAll = false;
};

// The engine objects of a kit component (null when it is gone).
::GameObject* NativeGameObject(kavraengine::Component* component);
::Transform* NativeTransform(kavraengine::Component* component);
// The component is added to its managers: its game object is active in the hierarchy and it is enabled.
bool IsActiveAndEnabled(kavraengine::Component* component);

// The first kit component of that class (or derived) on the game object.
vantor::Object* FindKitComponent(::GameObject& gameObject, vantor::Class* klass);
template <class T> T* FindKit(::GameObject& gameObject)
{
    return static_cast<T*>(FindKitComponent(gameObject, vantor::ClassOf<T>()));
}
// Adds a kit component of that class to the game object; its managed instance (null when refused).
vantor::Object* AddKitComponent(::GameObject& gameObject, vantor::Class* klass);
template <class T> T* AddKit(::GameObject& gameObject)
{
    return static_cast<T*>(AddKitComponent(gameObject, vantor::ClassOf<T>()));
}
// The nearest rect above the component's object (not on it).
UIRect* FindParentRect(kavraengine::Component* component);

WidgetGeometry* GeometryOf(UIWidget* widget);
PanelDraw* DrawOf(UIPanel* panel);
void FreeGeometry(UIWidget* widget);
void FreeDraw(UIPanel* panel);

// The bounds of the enabled widgets on `at` and below it, in the space of `into`; false without widgets.
bool WidgetBoundsIn(::Transform& at, const ::Transform& into, Vector3f& low, Vector3f& high);
// The panel's own clip region (its base region moved by its clip offset) in its space.
UiRect PanelClipRegion(UIPanel* panel);
// Runs a callback (null: nothing) with its arguments (one pointer per parameter); a managed exception is
// logged against the instance.
void InvokeCallback(vantor::ManagedDelegate* callback, void** arguments, int32_t instanceID);

// The panel's final clip in its own space (its region and its clipping ancestors'); false when nothing
// clips it.
bool PanelFinalClip(UIPanel* panel, UiRect& clip);

// Panels and widgets joining and leaving the draw.
void RegisterPanel(UIPanel* panel);
void UnregisterPanel(UIPanel* panel);
void AttachWidget(UIWidget* widget);
void DetachWidget(UIWidget* widget);
void MarkPanelOrderDirty(UIPanel* panel);
void MarkPanelDirty(UIPanel* panel);

// A widget's own constructor (for the widget classes of other files).
void ConstructWidget(UIWidget* widget);

// The widget's local geometry from its kind (sprite, texture) and its texture's instance ID.
void BuildWidgetGeometry(UIWidget* widget, UiMesh& mesh, int& textureID);
// The native texture of a managed one (null when none or gone).
::Texture* NativeTexture(kavraengine::Texture* texture);

// The camera that draws the layer (the highest depth first? the first found of the lowest depth), or null.
::Camera* FindCameraForLayer(int layer);
// A camera's view rectangle in world space at the distance of the point: bottom left, top left, top
// right, bottom right.
void GetCameraWorldCorners(const ::Camera& camera, const Vector3f& point, Vector3f (&corners)[4]);

// The pass counter of UpdatePanels (stamps of the cached final alphas).
int32_t CurrentPass();
uint32_t NextCreationOrder();
// Counts the kit's hierarchy changes (rects enabled, disabled, reparented through the kit): cached
// parent rects are found again after a change. Starts at 1.
uint32_t HierarchyStamp();
void BumpHierarchyStamp();
void CountRebuild();
} // namespace uikit
