/*
 * Assembles the layout editor as one root object that carries both the editor and its screen, then
 * hands the screen back to the caller. The editor is the hub: the loops below write the sprites
 * and sliders they make straight into its fields, through tables of field addresses. Buttons are
 * bound by target and method name, with saving and resetting going to the editor and leaving to
 * the screen.
 */
#include "Game/Menus/Scenes/ControlLayoutEditorScene.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Screens/DraggableControl.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Application/LayerMask.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

ControlLayoutEditorScreen* BuildControlLayoutEditorScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(
        b.Object("LayoutEditor", ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)), 0.0f, 0.0f));
    Ref<ControlLayoutEditor> editor(b.Add<ControlLayoutEditor>(root.Get()));
    Ref<ControlLayoutEditorScreen> screen(b.Add<ControlLayoutEditorScreen>(root.Get()));
    screen->editor = editor;
    struct Control
    {
        const char* name;
        Ref<uikit::UIWidget>* field;
    };
    // A new control needs a field in the editor and a row here. The addresses point into the
    // editor, which the Ref above holds for the whole build.
    const Control controls[] = {
        {"Control1", &editor->control1},         {"Control2", &editor->control2},
        {"Control3", &editor->control3},         {"SetCControl6", &editor->setCControl6},
        {"SetCControl7", &editor->setCControl7}, {"SetBControl0", &editor->setBControl0},
        {"Control4", &editor->control4},         {"Control5", &editor->control5}};
    // The tracker first, so that the controls read the drag and pinch of the same frame.
    b.Add<TouchTracker>(b.Object("TouchTracker", root.Get(), 0.0f, 0.0f));
    // The controls on the touch controls' layer, which their rays test, when the build has it.
    const int32_t controlLayer = ke::LayerMask::NameToLayer(vantor::StringNew(texts::kTouchControlLayer));
    for (const Control& control : controls)
    {
        Ref<ke::GameObject> object(b.Object(control.name, root.Get(), 0.0f, 0.0f));
        // A negative index means the layer does not exist in this build; the object then keeps the
        // layer it was created with.
        if (controlLayer >= 0)
            object->set_layer(controlLayer);
        Ref<uikit::UISprite> sprite(b.Sprite(object.Get(), 100, 100, 1));
        sprite->autoResizeBoxCollider = true; // the collider follows the placed and pinched size
        *control.field = sprite.Get();
        uikit::NGUITools::AddWidgetCollider(object.Get());
        b.Add<DraggableControl>(object.Get());
    }
    for (Ref<StatBar>* slider : {&editor->tiltSlider, &editor->setCSlider})
    {
        Ref<ke::GameObject> object(BuildStatBarRowPrefab(hooks));
        Ref<ke::Transform> transform(object->get_transform());
        // False keeps the row's own local scale and rotation, so it takes on the scale of the UI
        // it joins; the local position is then set outright.
        transform->SetParent(root->get_transform(), false);
        transform->set_localPosition(ke::Vector3{0.0f, 300.0f, 0.0f});
        *slider = object->GetComponent<StatBar>();
    }
    struct Button
    {
        const char* name;
        float x;
        ke::ScriptBehaviour* target;
        const char* handler;
        const char* caption;
    };
    // The handler is looked up by its text, so renaming a method of the editor or screen needs the
    // same change here; the compiler will not notice a mismatch.
    const Button buttons[] = {
        {"SaveButton", -300.0f, editor.Get(), "Save", texts::kLayoutSaveCaption},
        {"ResetButton", 0.0f, editor.Get(), "OnResetPressed", texts::kLayoutResetCaption},
        {"BackButton", 300.0f, screen.Get(), "Leave", texts::kLayoutBackCaption}};
    for (const Button& button : buttons)
    {
        Ref<uikit::UILabel> label(
            b.LabelButton(root.Get(), button.name, button.x, -330.0f, button.target, button.handler));
        label->SetText(vantor::StringNew(button.caption));
    }
    return screen.Get();
}
} // namespace game
