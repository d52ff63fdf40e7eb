/*
 * Gives freshly built menu objects their look by changing them in place. DressMenuSprites narrows
 * the list down to plain white kit sprites, lets RoleSprite choose by name, ancestors and
 * collider, and swaps the sprite name; PlaceHeaderBars handles the game objects of such a list and
 * passes each part it moves to SizeWidgets. Neither needs the other to have run first. Both
 * recognise untouched objects by their builder defaults (plain white, position zero), so a second
 * pass leaves dressed sprites and placed parts as they are. LooksModelBadgeSprites stands apart
 * and collects badge names from the car specs.
 */
#include "Tools/GameData/GameMenuLooks.h"

#include <algorithm>
#include <string>

#include "Game/Data/CarSpec.h"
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

// Where the header bar's parts go along it (x about its centre, in UI units; the bar is 1136 wide) and the
// size of their widgets.
struct HeaderPart
{
    const char* name;
    float x;
    float width, height;
};
// The spans must not overlap and must stay within -568 to 568, half the bar's width either way.
// Icon covers -553 to -457, Title -450 to -210, and HardCurrency ends at 555. Widening a part
// means checking its neighbours' spans too.
constexpr HeaderPart kHeaderParts[] = {
    {"Icon", -505.0f, 96.0f, 96.0f},         {"Title", -330.0f, 240.0f, 48.0f},
    {"PlayerName", -90.0f, 220.0f, 40.0f},   {"Car", 120.0f, 180.0f, 40.0f},
    {"ClassBadge", 250.0f, 56.0f, 56.0f},    {"SoftCurrency", 370.0f, 140.0f, 40.0f},
    {"HardCurrency", 500.0f, 110.0f, 40.0f},
};

// The widgets on the object and on its children (a badge's swatch) take the size.
void SizeWidgets(GameObject& object, float width, float height)
{
    // Components that are not script behaviours, and behaviours whose instance is not a widget,
    // fail the casts and are passed over.
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (ScriptBehaviour* behaviour = CastToScriptBehaviour(&object.GetComponentAtIndex(i)))
            if (auto* widget = vantor::As<uikit::UIWidget>(static_cast<vantor::Object*>(behaviour->GetInstance())))
                widget->SetDimensions(width, height);
    Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SizeWidgets(transform.GetChild(i).GetGameObject(), width, height);
}

// The walk starts at the parent, so the object's own name does not count, and a root object gives
// false.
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
    // This is a case-sensitive substring match: a name such as "BodyColour2" counts as tinted,
    // "bodycolour" does not.
    for (const char* part : kTintedNameParts)
        if (name.find(part) != std::string::npos)
            return nullptr;
    // A bar background under neither bar falls through to the collider test below, like any other
    // sprite.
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
    // A sprite without a name counts as plain whatever its colour; the colour test applies to the
    // named plain sprite.
    if (sprite.mSpriteName.Get() == nullptr || vantor::StringLength(sprite.mSpriteName.Get()) == 0)
        return true;
    char buffer[64];
    if (std::string(vantor::StringToUtf8(sprite.mSpriteName.Get(), buffer, sizeof(buffer))) != texts::kPrefabPlainSprite)
        return false;
    // The comparison is exact and includes alpha, so a white sprite at alpha 0.5 counts as tinted
    // and keeps its look.
    const kavraengine::Color c = sprite.mColor;
    return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
}
} // namespace

std::vector<std::string> LooksModelBadgeSprites()
{
    using Factory = game::CarSpec* (*)();
    // The lambdas capture nothing, so each converts to the plain function pointer type, and the
    // cast to the base class gives them all one signature. The array's order decides the order of
    // the result.
    const Factory specs[] = {
        [] { return static_cast<game::CarSpec*>(game::CarSpec01::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec02::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec03::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec04::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec05::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec06::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec07::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec08::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec09::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec10::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec11::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec12::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec13::New()); },
        [] { return static_cast<game::CarSpec*>(game::CarSpec14::New()); },
    };
    std::vector<std::string> names;
    for (Factory make : specs)
    {
        // The reference holds the new spec for this one pass of the loop; the name is copied into
        // a std::string before it goes.
        vantor::Ref<game::CarSpec> spec(make());
        if (spec.Get() == nullptr || spec->secondName.Get() == nullptr || vantor::StringLength(spec->secondName.Get()) == 0)
            continue;
        char buffer[64];
        const std::string name = vantor::StringToUtf8(spec->secondName.Get(), buffer, sizeof(buffer));
        // A linear search rather than a set keeps the order of first appearance: second names A,
        // B, A give A, B.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

void DressMenuSprites(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        // The class ID check is what makes the static_cast below valid, as the list mixes game
        // objects with components of several kinds.
        if (object->GetClassID() != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        auto* sprite = vantor::As<uikit::UISprite>(static_cast<vantor::Object*>(behaviour->GetInstance()));
        // The atlas must be there because the role sprite is looked up in it further down.
        if (sprite == nullptr || !sprite->mAtlas || !IsPlainWhite(*sprite))
            continue;
        // Backdrops are handled before RoleSprite, which answers null for them. They keep the
        // plain sprite and turn black at full alpha; a fade that changes alpha alone then keeps
        // them dark.
        if (std::string(behaviour->GetGameObject().GetName()) == kBackdropName)
        {
            sprite->mColor = kavraengine::Color{0.0f, 0.0f, 0.0f, 1.0f};
            continue;
        }
        const char* role = RoleSprite(behaviour->GetGameObject());
        // If the sprite's own atlas lacks the role sprite, the plain one stays, so that the widget
        // does not end up naming a sprite its atlas cannot supply.
        if (role == nullptr || sprite->mAtlas->GetSprite(vantor::StringNew(role)) == nullptr)
            continue;
        sprite->mSpriteName = vantor::StringNew(role);
        // Only the simple type changes; a sprite the builder gave another type, such as a filled
        // one, keeps it.
        if (sprite->mType == uikit::SpriteType::Simple)
            sprite->mType = uikit::SpriteType::Sliced;
    }
}

void PlaceHeaderBars(const std::vector<Object*>& objects)
{
    // The bar is placed by its centre, with y measured up from the middle of the UI. A bar 100
    // units high would get (768 - 100) / 2 = 334, which puts its upper edge at 384, half the
    // manual height.
    const float top = float(kMenuManualHeight - game::MenuBarPrefabs::kHeaderHeight) * 0.5f;
    for (Object* object : objects)
    {
        if (object->GetClassID() != ClassID::GameObject)
            continue;
        auto& bar = *static_cast<GameObject*>(object);
        // A header bar without a parent, such as the root of a tree of its own, is left alone
        // along with its parts.
        if (std::string(bar.GetName()) != texts::kHeaderBarObjectName || bar.GetTransform().GetParent() == nullptr)
            continue;
        Transform& transform = bar.GetTransform();
        const Vector3f at = transform.GetLocalPosition();
        // Only a bar at exactly zero in x and y is moved, and its depth z is kept. The parts below
        // are spread even when the bar itself already had a place.
        if (at.x == 0.0f && at.y == 0.0f)
            transform.SetLocalPosition(Vector3f(0.0f, top, at.z));
        // The bar's parts all start at its centre, over one another: spread along it, left to right.
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            Transform& part = transform.GetChild(i);
            const std::string partName = part.GetGameObject().GetName();
            // A part whose name is not in the table, or that already has an offset, keeps its
            // position and size.
            for (const HeaderPart& place : kHeaderParts)
                if (partName == place.name && part.GetLocalPosition().x == 0.0f && part.GetLocalPosition().y == 0.0f)
                {
                    part.SetLocalPosition(Vector3f(place.x, 0.0f, 0.0f));
                    SizeWidgets(part.GetGameObject(), place.width, place.height);
                }
        }
    }
}
} // namespace gamebundle
