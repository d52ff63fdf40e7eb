/*
 * Instantiates a row of dot sprites from a prefab, repaints them as the current index moves, and
 * fills a badge's two widgets from a car class. Build sets the count that Next stops at; Previous,
 * Next and SetCurrent change the index and then let Refresh paint the children from it. A dot's
 * place among the own transform's children is what ties it to an index. The plain functions near
 * the end forward to the methods for the registration tables.
 */
#include "Game/Vehicle/Input/PageDots.h"

#include <algorithm>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
void SetDotSprite(ke::Transform* dot, const char* spriteName)
{
    Ref<uikit::UISprite> sprite(Ref<ke::Transform>(dot)->GetComponent<uikit::UISprite>());
    sprite->SetSpriteName(vantor::StringNew(spriteName));
}
} // namespace

void PageDots::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    spacing = 25.0f;
    count = 2;
}

void PageDots::Build(int32_t n)
{
    count = n;
    Ref<ke::Transform> own(GetTransform());
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kPageDotPrefab)));
        Ref<ke::GameObject> dot(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
        Ref<vantor::StringBuilder> name = vantor::StringBuilder::New();
        name->AppendUtf8(texts::kPageDotNamePrefix)->AppendInt32(i);
        dot->set_name(name->ToManagedString());
        Ref<ke::Transform> transform(dot->get_transform());
        transform->set_parent(own.Get());
        transform->set_localScale(Vector3::One());
        transform->set_position(Vector3::Zero());
        // Centres the row on the parent: with spacing 25, three dots land at -25, 0 and 25, and
        // two at -12.5 and 12.5. The parent is set earlier because this position is relative to
        // it.
        transform->set_localPosition(Vector3{
            static_cast<float>(i) * spacing - static_cast<float>(n - 1) * spacing * 0.5f, 0.0f, 0.0f});
        // Only the first dot is marked here; the others keep the prefab's sprite until a Refresh
        // paints them.
        if (i == 0)
            SetDotSprite(transform.Get(), texts::kPageDotActiveSprite);
    }
}

void PageDots::Previous()
{
    // Stops at 0: index 2 goes to 1, while 1, 0 and negative values go to 0.
    current = current < 2 ? 0 : current - 1;
    Refresh();
}

void PageDots::Next()
{
    // Stops at the last dot: with count 3, index 1 goes to 2 and 2 stays. A count of 0 gives -1,
    // which marks no dot.
    current = std::min(current + 1, count - 1);
    Refresh();
}

void PageDots::SetCurrent(int32_t index)
{
    current = index;
    Refresh();
}

// Walks the actual children, not count, so each child needs a UISprite component.
void PageDots::Refresh()
{
    Ref<ke::Transform> own(GetTransform());
    const int32_t children = own->get_childCount();
    for (int32_t k = 0; k < children; ++k)
    {
        Ref<ke::Transform> dot(own->GetChild(k));
        SetDotSprite(dot.Get(), texts::kPageDotInactiveSprite);
        if (k == current)
            SetDotSprite(dot.Get(), texts::kPageDotActiveSprite);
    }
}

void ClassBadge::SetCarClass(CarClass* value)
{
    // Stored before the widgets are touched, so when a null class raises, the field has already
    // changed while the swatch and label still show the previous class.
    carClass = value;
    swatch->SetColor(carClass->GetColour());
    label->SetText(carClass->GetName());
}

namespace
{
void PageDots_ctor(PageDots* self, const Method*)
{
    Ref<PageDots>(self)->Construct();
}
void PageDots_Build(PageDots* self, int32_t n, const Method*)
{
    Ref<PageDots>(self)->Build(n);
}
void PageDots_Previous(PageDots* self, const Method*)
{
    Ref<PageDots>(self)->Previous();
}
void PageDots_Next(PageDots* self, const Method*)
{
    Ref<PageDots>(self)->Next();
}
void PageDots_SetCurrent(PageDots* self, int32_t index, const Method*)
{
    Ref<PageDots>(self)->SetCurrent(index);
}
void ClassBadge_ctor(ClassBadge* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ClassBadge>(self).Get());
}
CarClass* ClassBadge_GetCarClass(ClassBadge* self, const Method*)
{
    return Ref<ClassBadge>(self)->GetCarClass();
}
void ClassBadge_SetCarClass(ClassBadge* self, CarClass* value, const Method*)
{
    Ref<ClassBadge>(self)->SetCarClass(value);
}
} // namespace

VANTOR_CLASS_BEGIN(PageDots, "", "PageDots", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(spacing, vantor::kFieldPublic)
VANTOR_FIELD(current, vantor::kFieldPublic)
VANTOR_FIELD(count, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PageDots_ctor)
VANTOR_METHOD("Build", &PageDots_Build)
VANTOR_METHOD("Previous", &PageDots_Previous)
VANTOR_METHOD("Next", &PageDots_Next)
VANTOR_METHOD("SetCurrent", &PageDots_SetCurrent)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ClassBadge, "", "ClassBadge", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(swatch, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(carClass, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ClassBadge_ctor)
VANTOR_METHOD("GetCarClass", &ClassBadge_GetCarClass)
VANTOR_METHOD("SetCarClass", &ClassBadge_SetCarClass)
VANTOR_CLASS_END()
} // namespace game
