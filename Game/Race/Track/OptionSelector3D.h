#pragma once

// A drop-down list built in the 3D scene from prefabs with text meshes: a button that shows the current
// option and, when opened, a frame with one row per option stacked along z, a highlight on the selected
// row moved by the owner's input, and a confirm step that takes the selected option and removes the list.
// The scene screen that owns the selector calls its operations in response to input.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct OptionSelector3D : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OptionSelector3D);

    using TextArray = vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>;
    using RowList = vantor::List<vantor::Ref<kavraengine::Transform>>;

    vantor::Ref<kavraengine::Transform> button; // the button instance
    vantor::Ref<kavraengine::Transform> frame;  // the open list's frame instance
    int32_t selectedIndex;
    vantor::Ref<TextArray> items;
    vantor::Ref<vantor::ManagedString> current;
    vantor::Ref<RowList> rows;
    vantor::Ref<kavraengine::GameObject> rowsHolder; // parent of the frame and the rows

    void Construct();
    // Selects the last option equal to value (the index stays when none is) and builds the button showing
    // value. A button prefab that is not a transform raises System.NullReferenceException.
    void Setup(TextArray* options, vantor::ManagedString* value);
    // Builds the frame and one row per option under a new holder; a second call builds a second holder
    // and appends its rows after the first ones.
    void OpenList();
    void MoveUp();
    void MoveDown();
    void HighlightRows();
    // current = the selected option, then the list's holder is destroyed. Without an open list it raises
    // System.ArgumentOutOfRangeException with current already set.
    void Confirm();
    void UpdateLabel();
    void ShowHighlight();
    void HideHighlight();
    vantor::ManagedString* GetCurrent() { return current.Get(); }
};
} // namespace game
