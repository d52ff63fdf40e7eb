/*
 * Draws a row of slot dots and keeps it in step with two numbers, filledCount and currentIndex.
 * Start makes the dots from a prefab, one per garage slot, and hangs them in the grid; the two
 * setters store their number and then run Refresh over the dots made so far. Each dot turns its
 * two flags into a visible mark and a colour pulse. The entry functions and class tables at the
 * end expose the methods to the managed runtime by name.
 */
#include "Game/Menus/Widgets/GarageSlotIndicator.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

void GarageSlotDot::SetFilled(bool flag)
{
    // The flag is kept even when the mark is missing, so IsFilled answers with the last request
    // and not with what is on screen.
    isFilled = flag;
    if (ke::Object::Exists(filledMark.Get()))
        Ref<ke::GameObject>(Ref<uikit::UIWidget>(filledMark)->GetGameObject())->SetActive(flag);
}

void GarageSlotDot::SetCurrent(bool flag)
{
    isCurrent = flag;
    if (!ke::Object::Exists(pulseTween.Get()))
        return;
    Ref<uikit::TweenColor> pulse(pulseTween);
    if (flag)
    {
        // The tween is enabled before it is played, since the other branch leaves it disabled. A
        // dot that is already current is set back to white by each Refresh.
        pulse->set_enabled(true);
        pulse->SetValue(ke::Color::White());
        pulse->PlayForward();
        return;
    }
    // The rewind comes first and white after it, so the dot rests on white whatever colour the
    // tween starts from.
    pulse->ResetToBeginning();
    pulse->SetValue(ke::Color::White());
    pulse->set_enabled(false);
}

void GarageSlotIndicator::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The list exists from construction on, so a setter called before Start finds an empty list in
    // Refresh and merely stores its number.
    dots = DotList::New();
}

void GarageSlotIndicator::Start()
{
    Ref<GarageSlotIndicator> self(this);
    // The account is initialised before its slot count is read. The count is read once, so a later
    // change of capacity adds no dots.
    PlayerAccount::EnsureInitialized();
    const int32_t capacity = PlayerAccount::GarageSlots;
    Ref<uikit::UIGrid> grid(dotGrid);
    for (int32_t i = 0; i < capacity; ++i)
    {
        Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kGarageSlotDotPrefab)));
        Ref<ke::GameObject> made(ke::Object::Exists(prefab.Get())
                                     ? vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()))
                                     : nullptr);
        Ref<GarageSlotDot> dot(made.Get() ? made->GetComponent<GarageSlotDot>() : nullptr);
        // A missing prefab, an instance that is no game object and an instance without the
        // component all arrive here as a dot that does not exist.
        if (!ke::Object::Exists(dot.Get()))
        {
            ke::Debug::LogError(
                vantor::StringNew("GarageSlotIndicator: the slot dot prefab is missing or has no dot"));
            break;
        }
        // Dots count from 0: with filledCount 3 and currentIndex 1, dots 0, 1 and 2 are filled and
        // dot 1 pulses. An index outside the row leaves no dot pulsing.
        dot->SetFilled(i < filledCount);
        dot->SetCurrent(i == currentIndex);
        Ref<DotList>(dots)->Add(dot.Get());
        Ref<ke::Transform> transform(made->get_transform());
        if (ke::Object::Exists(grid.Get()))
            grid->AddChild(transform.Get());
        transform->set_localScale(Vector3::One());
        transform->set_position(Vector3::Zero());
    }
    // One layout pass after the loop places the whole row, also when the loop broke off early.
    if (ke::Object::Exists(grid.Get()))
        grid->Reposition();
}

void GarageSlotIndicator::SetFilledCount(int32_t count)
{
    filledCount = count;
    Refresh();
}

void GarageSlotIndicator::SetCurrent(int32_t index)
{
    currentIndex = index;
    Refresh();
}

// Works out both flags of each dot afresh from the stored numbers, so the two setters may be
// called in either order.
void GarageSlotIndicator::Refresh()
{
    Ref<DotList> list(dots);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Ref<GarageSlotDot> dot(list->At(i).Get());
        dot->SetFilled(i < filledCount);
        dot->SetCurrent(i == currentIndex);
    }
}

namespace
{
void GarageSlotDot_SetFilled(GarageSlotDot* self, bool flag, const Method*)
{
    Ref<GarageSlotDot>(self)->SetFilled(flag);
}
void GarageSlotDot_SetCurrent(GarageSlotDot* self, bool flag, const Method*)
{
    Ref<GarageSlotDot>(self)->SetCurrent(flag);
}
bool GarageSlotDot_IsFilled(GarageSlotDot* self, const Method*)
{
    return Ref<GarageSlotDot>(self)->IsFilled();
}
bool GarageSlotDot_IsCurrent(GarageSlotDot* self, const Method*)
{
    return Ref<GarageSlotDot>(self)->IsCurrent();
}
void GarageSlotIndicator_ctor(GarageSlotIndicator* self, const Method*)
{
    Ref<GarageSlotIndicator>(self)->Construct();
}
void GarageSlotIndicator_Start(GarageSlotIndicator* self, const Method*)
{
    Ref<GarageSlotIndicator>(self)->Start();
}
void GarageSlotIndicator_SetFilledCount(GarageSlotIndicator* self, int32_t count, const Method*)
{
    Ref<GarageSlotIndicator>(self)->SetFilledCount(count);
}
void GarageSlotIndicator_SetCurrent(GarageSlotIndicator* self, int32_t index, const Method*)
{
    Ref<GarageSlotIndicator>(self)->SetCurrent(index);
}
void GarageSlotIndicator_Refresh(GarageSlotIndicator* self, const Method*)
{
    Ref<GarageSlotIndicator>(self)->Refresh();
}
} // namespace

VANTOR_CLASS_BEGIN(GarageSlotDot, "", "GarageSlotDot", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(filledMark, vantor::kFieldPublic)
VANTOR_FIELD(pulseTween, vantor::kFieldPublic)
VANTOR_FIELD(isFilled, vantor::kFieldPrivate)
VANTOR_FIELD(isCurrent, vantor::kFieldPrivate)
VANTOR_METHOD("SetFilled", &GarageSlotDot_SetFilled)
VANTOR_METHOD("SetCurrent", &GarageSlotDot_SetCurrent)
VANTOR_METHOD("IsFilled", &GarageSlotDot_IsFilled)
VANTOR_METHOD("IsCurrent", &GarageSlotDot_IsCurrent)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GarageSlotIndicator, "", "GarageSlotIndicator", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(dotGrid, vantor::kFieldPublic)
VANTOR_FIELD(dots, vantor::kFieldPrivate)
VANTOR_FIELD(filledCount, vantor::kFieldPublic)
VANTOR_FIELD(currentIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &GarageSlotIndicator_ctor)
VANTOR_METHOD("Start", &GarageSlotIndicator_Start)
VANTOR_METHOD("SetFilledCount", &GarageSlotIndicator_SetFilledCount)
VANTOR_METHOD("SetCurrent", &GarageSlotIndicator_SetCurrent)
VANTOR_METHOD("Refresh", &GarageSlotIndicator_Refresh)
VANTOR_CLASS_END()
} // namespace game
