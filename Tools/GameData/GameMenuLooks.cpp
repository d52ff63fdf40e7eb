#include "Tools/GameData/GameMenuLooks.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Tools/GameData/GameMenuLevels.h"

namespace gamebundle
{
namespace
{
namespace texts = game::texts;

// A popup's full-screen backdrop, which the game fades in through its alpha alone: dark, on the plain sprite.
constexpr const char* kBackdropName = "Backdrop";
// Parts of a game object's name that mark a sprite the game tints at run time (a paint or class colour).
constexpr const char* const kTintedNameParts[] = {"Swatch", "Colour", "Color", "Tint", "ClassBadge", "Filled"};

bool NamedUnder(GameObject& object, const char* ancestorName)
{
    for (Transform* parent = object.GetTransform().GetParent(); parent != nullptr; parent = parent->GetParent())
        if (std::string(parent->GetGameObject().GetName()) == ancestorName)
            return true;
    return false;
}

bool HasComponent(GameObject& object, int32_t classID)
{
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (object.GetComponentAtIndex(i).GetClassID() == classID)
            return true;
    return false;
}

// The role sprite of an untinted plain sprite on the object, or null where it keeps the plain one.
const char* RoleSprite(GameObject& object)
{
    const std::string name = object.GetName();
    if (name == kBackdropName)
        return nullptr;
    for (const char* part : kTintedNameParts)
        if (name.find(part) != std::string::npos)
            return nullptr;
    if (name == texts::kBarBackgroundName)
    {
        if (NamedUnder(object, texts::kHeaderBarObjectName))
            return kLooksHeaderBarSprite;
        if (NamedUnder(object, texts::kSideBarObjectName))
            return kLooksSideBarSprite;
    }
    // A sprite that takes taps is a button.
    return HasComponent(object, ClassID::BoxCollider) ? kLooksButtonSprite : kLooksPanelSprite;
}

bool IsPlainWhite(uikit::UISprite& sprite)
{
    if (sprite.mSpriteName.Get() == nullptr || vantor::StringLength(sprite.mSpriteName.Get()) == 0)
        return true;
    char buffer[64];
    if (std::string(vantor::StringToUtf8(sprite.mSpriteName.Get(), buffer, sizeof(buffer))) != texts::kPrefabPlainSprite)
        return false;
    const kavraengine::Color c = sprite.mColor;
    return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
}
} // namespace

void DressMenuSprites(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        if (object->GetClassID() != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        auto* sprite = vantor::As<uikit::UISprite>(static_cast<vantor::Object*>(behaviour->GetInstance()));
        if (sprite == nullptr || !sprite->mAtlas || !IsPlainWhite(*sprite))
            continue;
        if (std::string(behaviour->GetGameObject().GetName()) == kBackdropName)
        {
            sprite->mColor = kavraengine::Color{0.0f, 0.0f, 0.0f, 1.0f};
            continue;
        }
        const char* role = RoleSprite(behaviour->GetGameObject());
        if (role == nullptr || sprite->mAtlas->GetSprite(vantor::StringNew(role)) == nullptr)
            continue;
        sprite->mSpriteName = vantor::StringNew(role);
        if (sprite->mType == uikit::SpriteType::Simple)
            sprite->mType = uikit::SpriteType::Sliced;
    }
}

void PlaceHeaderBars(const std::vector<Object*>& objects)
{
    const float top = float(kMenuManualHeight - game::MenuBarPrefabs::kHeaderHeight) * 0.5f;
    for (Object* object : objects)
    {
        if (object->GetClassID() != ClassID::GameObject)
            continue;
        auto& bar = *static_cast<GameObject*>(object);
        if (std::string(bar.GetName()) != texts::kHeaderBarObjectName || bar.GetTransform().GetParent() == nullptr)
            continue;
        Transform& transform = bar.GetTransform();
        const Vector3f at = transform.GetLocalPosition();
        if (at.x == 0.0f && at.y == 0.0f)
            transform.SetLocalPosition(Vector3f(0.0f, top, at.z));
    }
}
} // namespace gamebundle
