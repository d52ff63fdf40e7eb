#pragma once

// Small helpers that the menu screens share for their labels, parts and prefabs.

#include <string>

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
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
} // namespace game::screenparts
