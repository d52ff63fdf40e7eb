/*
 * Small helpers that menu screens share for label texts, prefabs and placing objects. The label
 * and part helpers accept null and then do nothing or return null, so callers can pass optional
 * references straight in.
 */
#include "Game/Menus/Screens/ScreenParts.h"

#include "Game/App/Localisation/Localisation.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game::screenparts
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Ref;

std::string Utf8(ManagedString* text)
{
    if (text == nullptr)
        return std::string();
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof buffer);
}

// Changes only the ASCII letters a to z; the bytes of other UTF-8 characters stay as they are, so
// "café" becomes "CAFé". Null gives an empty string. UpperLocalised leaves the conversion to the
// runtime instead.
ManagedString* UpperCase(ManagedString* text)
{
    std::string upper = Utf8(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return vantor::StringNew(upper.c_str());
}

ManagedString* LabelText(uikit::UILabel* label)
{
    return label == nullptr ? nullptr : Ref<uikit::UILabel>(label)->GetText();
}

void SetLabel(uikit::UILabel* label, ManagedString* text)
{
    if (label != nullptr)
        Ref<uikit::UILabel>(label)->SetText(text);
}

void SetPartActive(ke::Component* part, bool active)
{
    if (part != nullptr)
        Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->SetActive(active);
}

// Null means either that nothing exists at the path or that the resource is not a game object.
ke::GameObject* LoadPrefab(const char* path)
{
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(path)));
    if (!ke::Object::Exists(prefab.Get()))
        return nullptr;
    return vantor::As<ke::GameObject>(prefab.Get());
}

ke::GameObject* InstantiatePrefab(ke::GameObject* prefab)
{
    return vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab));
}
ManagedString* UpperLocalised(const char* key)
{
    return vantor::StringToUpperInvariant(Ref<ManagedString>(Localisation::Get(key)).Get());
}

void PlaceUnder(ke::Transform* transformArg, ke::Transform* parent, ke::Vector3 local)
{
    Ref<ke::Transform> transform(transformArg);
    // The parent comes first, so that the scale and position set afterwards count in its space.
    transform->set_parent(parent);
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    transform->set_localPosition(local);
}
} // namespace game::screenparts
