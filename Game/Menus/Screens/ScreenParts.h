#pragma once

// Small helpers that the menu screens share for their labels, parts and prefabs.

#include <string>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game::screenparts
{
// The text in UTF-8 (empty for null).
std::string Utf8(vantor::ManagedString* text);
// The text with its ASCII letters upper-cased (other characters are kept).
vantor::ManagedString* UpperCase(vantor::ManagedString* text);
// The label's text (null without a label) and setting it (nothing without a label).
vantor::ManagedString* LabelText(uikit::UILabel* label);
void SetLabel(uikit::UILabel* label, vantor::ManagedString* text);
// Activates or deactivates the part's object (nothing without a part).
void SetPartActive(kavraengine::Component* part, bool active);
// The resource at the path when it is a live game object, else null.
kavraengine::GameObject* LoadPrefab(const char* path);
// A new instance of the prefab; null when the copy is not a game object.
kavraengine::GameObject* InstantiatePrefab(kavraengine::GameObject* prefab);
// The upper-cased localised text of the key.
vantor::ManagedString* UpperLocalised(const char* key);
// The transform under the parent at unit scale and the local position.
void PlaceUnder(kavraengine::Transform* transform, kavraengine::Transform* parent,
                kavraengine::Vector3 local);

// The component T of a new instance of the prefab at the path (on it or below); null, with the error line
// and the instance destroyed, when the prefab or the component is missing.
template <class T> T* InstantiateWith(const char* path, const char* missingLog)
{
    vantor::Ref<kavraengine::GameObject> prefab(LoadPrefab(path));
    vantor::Ref<kavraengine::GameObject> made(prefab.Get() != nullptr ? InstantiatePrefab(prefab.Get())
                                                                      : nullptr);
    vantor::Ref<T> component(made.Get() != nullptr ? made->GetComponentInSelfOrChildren<T>() : nullptr);
    if (kavraengine::Object::Exists(component.Get()))
        return component.Get();
    kavraengine::Debug::LogError(vantor::StringNew(missingLog));
    if (made.Get() != nullptr)
        kavraengine::Object::Destroy(made.Get());
    return nullptr;
}
} // namespace game::screenparts
