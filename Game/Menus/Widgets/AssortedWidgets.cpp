/*
 * Builds and drives small interface and scene behaviours that share a few helpers for prefab rows,
 * labels and event lists. Setters store the value first and then push it to a widget if one is
 * wired, so state survives a missing widget. The lists create their rows in Start from prefabs,
 * and clicks travel back through callbacks or through handlers found by method name. The clip
 * player keeps its per-frame arithmetic in a function without side effects and applies the result
 * to the animation state. Missing scene parts mostly end in an error line or a silent skip.
 */
#include "Game/Menus/Widgets/AssortedWidgets.h"

#include <cmath>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
void LogError(const std::string& text)
{
    ke::Debug::LogError(vantor::StringNew(text.c_str()));
}

// a + b + c, a null part counting as empty.
ManagedString* Join(const ManagedString* a, const ManagedString* b, const ManagedString* c)
{
    // The text is gathered in UTF-16, the form the managed strings already have, so no character
    // passes through a conversion. With three null parts the result is an empty string, not null.
    std::u16string joined;
    for (const ManagedString* part : {a, b, c})
        if (part != nullptr)
            joined.append(part->Chars(), size_t(part->length));
    return vantor::StringNewUtf16(joined.data(), int32_t(joined.size()));
}

// An instance of the prefab at the path under parent with unit scale at the local position, or null.
ke::GameObject* InstantiateUnder(const char* path, ke::Transform* parent, Vector3 localPosition)
{
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(path)));
    // A wrong path stops here, before anything is created; callers test for null and write the
    // error line themselves, since only they know which list is affected.
    if (!ke::Object::Exists(prefab.Get()))
        return nullptr;
    Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    if (!ke::Object::Exists(made.Get()))
        return nullptr;
    Ref<ke::Transform> transform(made->get_transform());
    // The parent is set before scale and position because both are local values: they are meant
    // relative to the new parent, not to wherever the fresh instance stood.
    transform->set_parent(parent);
    transform->set_localScale(Vector3::One());
    transform->set_localPosition(localPosition);
    return made.Get();
}

// The label of the object's first child, or null.
uikit::UILabel* FirstChildLabel(ke::GameObject* object)
{
    Ref<ke::Transform> transform(object->get_transform());
    // GetChild(0) is reached only when there is a child. A first child without a label gives no
    // label either, and ShowOn skips both cases.
    if (transform->get_childCount() == 0)
        return nullptr;
    return Ref<ke::Transform>(transform->GetChild(0))->GetComponent<uikit::UILabel>();
}

// Shows the text if the label exists and does nothing otherwise, which lets callers pass the
// result of a failed lookup straight in.
void ShowOn(const Ref<uikit::UILabel>& label, ManagedString* text)
{
    if (ke::Object::Exists(label.Get()))
        Ref<uikit::UILabel>(label)->SetText(text);
}

// The list is taken by reference so that a newly made one is stored in the trigger's own field. An
// existing list is kept, along with the handlers already in it.
uikit::EventDelegate::List* ListOf(Ref<uikit::EventDelegate::List>& list)
{
    if (list.Get() == nullptr)
        list = uikit::EventDelegate::List::New();
    return list.Get();
}

// The handler is bound by its name as text, so the compiler does not check it: the name has to
// match one registered in the target's class table at the end.
void AddByName(Ref<uikit::EventDelegate::List>& list, ke::ScriptBehaviour* target, const char* method)
{
    uikit::EventDelegate::Add(ListOf(list), uikit::EventDelegate::New(target, vantor::StringNew(method)));
}
} // namespace

// ---- EventInfoPanel

void EventInfoPanel::SetText1(ManagedString* text)
{
    // The text is kept even when the label is missing, so GetText1 returns the last value set
    // whether or not it was shown. A label assigned later stays unchanged until the next call. The
    // other three setters work the same way.
    text1 = text;
    ShowOn(label1, text);
}
void EventInfoPanel::SetText2(ManagedString* text)
{
    text2 = text;
    ShowOn(label2, text);
}
void EventInfoPanel::SetText3(ManagedString* text)
{
    text3 = text;
    ShowOn(label3, text);
}
void EventInfoPanel::SetText4(ManagedString* text)
{
    text4 = text;
    ShowOn(label4, text);
}

// ---- DropDownList

void DropDownList::Construct()
{
    // Both lists exist from construction on, because SetOptions walks the rows of the previous
    // build and Select reads both counts without a null test.
    ke::ScriptBehaviour::Construct(this);
    rows = ObjectList::New();
    options = TextList::New();
}

// Wires the toggle child, then fills the list with the fixed options and picks a default. A
// missing toggle does not stop the build: the rows are still made, but stay collapsed unless
// something else calls Toggle.
void DropDownList::Start()
{
    Ref<ke::Transform> transform(GetTransform());
    Ref<ke::Transform> toggle(transform->Find(vantor::StringNew(texts::kDropDownToggleName)));
    if (ke::Object::Exists(toggle.Get()))
    {
        toggleObject = toggle->GetGameObject();
        // The trigger gets its press events through a collider, so the toggle object needs one
        // before it can react.
        uikit::NGUITools::AddWidgetCollider(toggleObject.Get());
        trigger = Ref<ke::GameObject>(toggleObject)->AddComponent<uikit::UIEventTrigger>();
        AddByName(Ref<uikit::UIEventTrigger>(trigger)->onPress, this, "Toggle");
    }
    else
    {
        LogError("DropDownList: no toggle child; the list cannot open");
    }
    Ref<TextList> list(TextList::New());
    for (const char* option : texts::kDropDownOptions)
        list->Add(vantor::StringNew(option));
    SetOptions(list.Get());
    // Indices count from 0, so this preselects the second option. It has to follow SetOptions,
    // which creates the rows and the header that Select writes to.
    Select(1);
}

// Replaces the whole list: old rows and header are destroyed, new ones are built from the prefab,
// and the list ends collapsed. A null list counts as an empty one and leaves just the header row.
void DropDownList::SetOptions(TextList* list)
{
    Ref<TextList> held(list != nullptr ? list : TextList::New());
    options = held;
    Ref<ObjectList> built(rows);
    for (int32_t i = 0; i < built->Count(); ++i)
        if (ke::Object::Exists(built->At(i).Get()))
            ke::Object::Destroy(built->At(i).Get());
    // The list is emptied only after the loop has used its entries to destroy the row objects;
    // clearing first would leave those objects in the scene with nothing pointing to them.
    ObjectList::Clear(built.Get(), nullptr);
    if (ke::Object::Exists(headerRow.Get()))
        ke::Object::Destroy(headerRow.Get());
    // Cleared before the build, so that if the prefab is missing Select finds no header instead of
    // a destroyed one.
    headerRow = nullptr;
    Ref<ke::Transform> self(GetTransform());
    // Index -1 stands for the header, which shares the prefab and the spacing. The y offset is (i
    // + 1) * -34: the header lies at 0, option 0 at -34 and option 2 at -102.
    for (int32_t i = -1; i < held->Count(); ++i)
    {
        Ref<ke::GameObject> row(InstantiateUnder(texts::kDropDownRowPrefab, self.Get(),
                                                 Vector3{kRowX, float(i + 1) * kRowStep, 0.0f}));
        // Every pass loads the same prefab, so the loop ends at the first failure instead of
        // writing the same error for each option.
        if (row.Get() == nullptr)
        {
            LogError("DropDownList: the row prefab is missing; no rows built");
            break;
        }
        // The header is kept apart from the rows. That keeps row index and option index equal, and
        // keeps the header out of ApplyExpanded, so it stays visible while the list is collapsed.
        if (i < 0)
        {
            headerRow = row;
        }
        else
        {
            built->Add(row.Get());
            Ref<uikit::UILabel> label(FirstChildLabel(row.Get()));
            ShowOn(label, held->At(i).Get());
            trigger = row->AddComponent<uikit::UIEventTrigger>();
        }
        uikit::NGUITools::AddWidgetCollider(row.Get());
    }
    // New rows carry whatever active state the prefab has, so the collapsed state is applied to
    // them explicitly once all of them are in the list.
    expanded = false;
    ApplyExpanded();
}

// Copies the option's text to the header and gives its row the toggle's colour. The index itself
// is not stored, and the list is neither opened nor closed by a selection.
void DropDownList::Select(int32_t index)
{
    Ref<TextList> held(options);
    // The row count is tested as well as the option count: after a failed build the options are
    // filled while no rows exist, and At(index) on the rows would be out of range.
    if (index < 0 || index >= held->Count() || index >= Ref<ObjectList>(rows)->Count())
    {
        LogError("DropDownList: option " + std::to_string(index) + " is outside the list; nothing selected");
        return;
    }
    if (ke::Object::Exists(headerRow.Get()))
        ShowOn(Ref<uikit::UILabel>(FirstChildLabel(headerRow.Get())), held->At(index).Get());
    Ref<uikit::UISprite> rowSprite(
        Ref<ke::GameObject>(Ref<ObjectList>(rows)->At(index).Get())->GetComponent<uikit::UISprite>());
    // The toggle is optional, so its sprite may be null. The tint is then skipped, while the
    // header text above has already been set.
    Ref<uikit::UISprite> toggleSprite(ke::Object::Exists(toggleObject.Get())
                                          ? Ref<ke::GameObject>(toggleObject)->GetComponent<uikit::UISprite>()
                                          : nullptr);
    if (ke::Object::Exists(rowSprite.Get()) && ke::Object::Exists(toggleSprite.Get()))
        rowSprite->SetColor(toggleSprite->GetColor());
}

// Brings the rows' active state in line with the flag. Code that writes the public flag directly
// has to call this for the change to show; Toggle does both.
void DropDownList::ApplyExpanded()
{
    Ref<ObjectList> built(rows);
    for (int32_t i = 0; i < built->Count(); ++i)
        if (ke::Object::Exists(built->At(i).Get()))
            Ref<ke::GameObject>(built->At(i).Get())->SetActive(expanded);
}

void DropDownList::Toggle()
{
    expanded = !expanded;
    ApplyExpanded();
}

// ---- LabelledItem

void LabelledItem::SetText(ManagedString* value)
{
    // Stored before display, so GetText answers correctly for an item without a label.
    text = value;
    ShowOn(label, value);
}

void LabelledItem::SetColour(float r, float g, float b, float a)
{
    // The colour is remembered without a tint widget too, and GetColour returns this stored value,
    // not the widget's current one.
    colour = ke::Color{r, g, b, a};
    if (ke::Object::Exists(tintWidget.Get()))
        Ref<uikit::UIWidget>(tintWidget)->SetColor(colour);
}

// ---- ListRowButton

void ListRowButton::OnClick()
{
    // Passes the row object instead of the index, so one handler can serve all rows and read the
    // index from the component, as OwnedCarList does. Without a callback the click is ignored.
    if (onClick.Get() != nullptr)
        RowObjectCallback::InvokeOn(onClick.Get(), Ref<ke::GameObject>(GetGameObject()).Get());
}

// ---- OwnedCarList

void OwnedCarList::Construct()
{
    // Start uses these two values for the row spacing and the sprite size. Changing them after
    // Start does not move or resize rows that are already built.
    ke::ScriptBehaviour::Construct(this);
    rowHeight = 80;
    rowWidth = 500;
}

// Builds one row per owned car from the list as it stands at this moment; a car added later gets
// no row. Each row's button is given its index and a callback to OnRowClicked, and its text is
// made of brand, separator and model.
void OwnedCarList::Start()
{
    PlayerAccount::EnsureInitialized();
    Ref<PlayerAccount::CarList> cars(PlayerAccount::GetOwnedItems());
    // A null car list counts as empty, so the loop below builds nothing and no error is written.
    const int32_t count = cars.Get() != nullptr ? cars->Count() : 0;
    Ref<ke::Transform> self(GetTransform());
    Ref<ManagedString> separator(vantor::StringNew(texts::kBrandSeparator));
    for (int32_t i = 0; i < count; ++i)
    {
        // Rows run downwards from this object. With the default height of 80, rows 0, 1 and 2 lie
        // at y 0, -80 and -160.
        Ref<ke::GameObject> row(InstantiateUnder(texts::kOwnedCarRowPrefab, self.Get(),
                                                 Vector3{0.0f, -float(i) * float(rowHeight), 0.0f}));
        if (row.Get() == nullptr)
        {
            LogError("OwnedCarList: the row prefab is missing; no rows built");
            break;
        }
        Ref<ListRowButton> button(row->AddComponent<ListRowButton>());
        button->index = i;
        // The callback is looked up by method name and parameter count, so renaming OnRowClicked
        // or changing its parameters means changing this line and the class table too.
        button->onClick = RowObjectCallback::New(
            this, vantor::FindMethod(vantor::ClassOf<OwnedCarList>(), "OnRowClicked", 1));
        Ref<uikit::UISprite> sprite(row->GetComponent<uikit::UISprite>());
        if (ke::Object::Exists(sprite.Get()))
        {
            sprite->SetWidth(rowWidth);
            sprite->SetHeight(rowHeight);
            // The order of the tests matters, as later ones override earlier ones. With three
            // cars, row 0 gets the top sprite, row 1 keeps the prefab's own and row 2 gets the
            // bottom one. With one car all three tests hold, and the single sprite wins.
            const char* name = nullptr;
            if (i == 0)
                name = texts::kOwnedCarRowTopSprite;
            if (i == count - 1)
                name = texts::kOwnedCarRowBottomSprite;
            if (count == 1)
                name = texts::kOwnedCarRowSingleSprite;
            if (name != nullptr)
                sprite->SetSpriteName(vantor::StringNew(name));
        }
        Ref<LabelledItem> item(row->GetComponent<LabelledItem>());
        Ref<GarageCar> car(cars->At(i).Get());
        // A row without the item component, or a null car entry, stays in the list without new
        // text, so the row positions and indices of the other cars do not shift.
        if (ke::Object::Exists(item.Get()) && car.Get() != nullptr)
            item->SetText(Join(car->brandText.Get(), separator.Get(), car->modelName.Get()));
    }
}

// Second half of the click path: the row's button hands over its object, and the index is read
// back from that button and passed on to the screen's callback. A row that no longer exists, has
// no button or meets no listener is ignored.
void OwnedCarList::OnRowClicked(ke::GameObject* row)
{
    Ref<ke::GameObject> held(row);
    if (!ke::Object::Exists(held.Get()))
        return;
    Ref<ListRowButton> button(held->GetComponent<ListRowButton>());
    if (ke::Object::Exists(button.Get()) && onRowClicked.Get() != nullptr)
        RowIndexCallback::InvokeOn(onRowClicked.Get(), button->index);
}

// ---- PaintColourSwatch

void PaintColourSwatch::SetColor(float r, float g, float b, float a)
{
    // Only the widget is written; the swatch keeps no colour of its own, so a call made without a
    // widget leaves no trace.
    if (ke::Object::Exists(colourWidget.Get()))
        Ref<uikit::UIWidget>(colourWidget)->SetColor(ke::Color{r, g, b, a});
}

void PaintColourSwatch::SetHighlightEnabled(bool enabled)
{
    // Switches just the highlight component, leaving its object active, unlike the selection mark
    // below.
    if (ke::Object::Exists(highlight.Get()))
        Ref<ke::Behaviour>(highlight)->set_enabled(enabled);
}

void PaintColourSwatch::SetSelected(bool selected)
{
    // The field holds a component, but its whole game object is switched, so everything else on
    // that object and below it appears and disappears with the mark.
    if (ke::Object::Exists(selectionMark.Get()))
        Ref<ke::GameObject>(Ref<ke::Component>(selectionMark)->GetGameObject())->SetActive(selected);
}

void PaintColourSwatch::OnClickA()
{
    // The swatch passes itself, which lets one handler serve a whole palette and read the index
    // from the argument. The two click callbacks are independent, and either may be left unset.
    if (onClickA.Get() != nullptr)
        SwatchCallback::InvokeOn(onClickA.Get(), this);
}

void PaintColourSwatch::OnClickB()
{
    if (onClickB.Get() != nullptr)
        SwatchCallback::InvokeOn(onClickB.Get(), this);
}

// ---- PressReleaseEvents

void PressReleaseEvents::Start()
{
    Ref<ke::GameObject> object(GetGameObject());
    Ref<uikit::UIEventTrigger> held(object->GetComponent<uikit::UIEventTrigger>());
    if (!ke::Object::Exists(held.Get()))
        held = object->AddComponent<uikit::UIEventTrigger>();
    trigger = held;
    // A collider that is already there keeps its size. A new one is fitted to the widget and
    // follows its later size changes; on an object without a widget it keeps the engine's default
    // size.
    if (!ke::Object::Exists(object->GetComponent<ke::BoxCollider>()))
    {
        object->AddComponent<ke::BoxCollider>();
        Ref<uikit::UIWidget> widget(object->GetComponent<uikit::UIWidget>());
        if (ke::Object::Exists(widget.Get()))
        {
            widget->autoResizeBoxCollider = true;
            widget->ResizeCollider();
        }
    }
    // Both handlers are hooked whether or not the callbacks are set yet. The callbacks are read at
    // the time of the event, so they can be assigned or replaced after Start.
    AddByName(held->onPress, this, "OnPressed");
    AddByName(held->onRelease, this, "OnReleased");
}

void PressReleaseEvents::OnPressed()
{
    // Forwards the event together with this object, so a shared listener can tell which control
    // was pressed.
    if (onPressed.Get() != nullptr)
        RowObjectCallback::InvokeOn(onPressed.Get(), Ref<ke::GameObject>(GetGameObject()).Get());
}

void PressReleaseEvents::OnReleased()
{
    if (onReleased.Get() != nullptr)
        RowObjectCallback::InvokeOn(onReleased.Get(), Ref<ke::GameObject>(GetGameObject()).Get());
}

// ---- ReferenceWidgetSize

namespace
{
// Searches the scene by name on each call and caches nothing, so a widget that is replaced or
// resized is picked up at once. Reading both width and height costs two searches, and writes two
// error lines if the widget is missing.
uikit::UIWidget* ReferenceWidget()
{
    Ref<ke::GameObject> object(ke::GameObject::Find(vantor::StringNew(texts::kReferenceWidgetName)));
    Ref<uikit::UIWidget> widget(ke::Object::Exists(object.Get()) ? object->GetComponent<uikit::UIWidget>()
                                                                 : nullptr);
    if (!ke::Object::Exists(widget.Get()))
    {
        LogError("ReferenceWidgetSize: no reference widget in the scene; its size reads as 0");
        return nullptr;
    }
    return widget.Get();
}
} // namespace

int32_t ReferenceWidgetSize::GetWidth()
{
    Ref<uikit::UIWidget> widget(ReferenceWidget());
    // A result of 0 can mean that the widget was not found, which matters to code that divides by
    // it.
    return widget.Get() != nullptr ? widget->GetWidth() : 0;
}

int32_t ReferenceWidgetSize::GetHeight()
{
    Ref<uikit::UIWidget> widget(ReferenceWidget());
    return widget.Get() != nullptr ? widget->GetHeight() : 0;
}

// ---- SpeedClipPlayer

void SpeedClipPlayer::Construct()
{
    // At the default rate of 0.2 per second the clip needs 0.95 / 0.2 = 4.75 seconds from its
    // start to the out position.
    ke::ScriptBehaviour::Construct(this);
    speed = 0.2f;
    direction = kRewinding;
}

// Finds the drivetrain and the clip's state and parks the clip at its beginning. A missing
// animation or clip is reported; a missing drivetrain is not, and merely keeps Update from moving
// the clip.
void SpeedClipPlayer::Start()
{
    Ref<ke::GameObject> object(GetGameObject());
    drivetrain = object->GetComponentInSelfOrParents<Drivetrain>();
    animation = object->GetComponent<ke::Animation>();
    // Cleared before the checks, so each early return leaves a null state, which Update takes as
    // the sign to do nothing.
    m_State = nullptr;
    if (!ke::Object::Exists(animation.Get()))
    {
        LogError("SpeedClipPlayer: no Animation on the object; the clip stays still");
        return;
    }
    Ref<ke::Animation> held(animation);
    Ref<ke::AnimationState> state(held->get_Item(vantor::StringNew(texts::kSpeedClipName)));
    if (state.Get() == nullptr)
    {
        LogError(std::string("SpeedClipPlayer: the Animation has no clip \"") + texts::kSpeedClipName +
                 "\"; the clip stays still");
        return;
    }
    m_State = state;
    state->set_normalizedTime(0.0f);
    // The state's speed is 0 before Play, so the clip becomes active without running on its own;
    // from then on Update sets its position.
    state->set_speed(0.0f);
    held->Play();
}

// Works on its arguments alone: picks the direction from the speed, moves the position by dt *
// rate and stops at either end. With rate 0.2 and dt 0.1, a position of 0.50 becomes 0.52 when
// playing and 0.48 when rewinding.
SpeedClipPlayer::Step SpeedClipPlayer::Advance(Step step, float kmh, float rate, float dt)
{
    // Flooring gives the threshold a band one km/h wide: from 100 up to just under 101 neither
    // branch applies and the earlier direction goes on. At 101 the clip plays, at 99.9 it rewinds.
    const float floored = std::floor(kmh);
    if (floored > float(kKmhThreshold))
        step.direction = kPlaying;
    else if (floored < float(kKmhThreshold))
        step.direction = kRewinding;
    if (step.direction == kPlaying)
    {
        if (step.stateSpeed == 0.0f)
            step.stateSpeed = 1.0f;
        step.position += dt * rate;
        // The position is clamped to the end: 0.94 plus 0.02 would be 0.96 and becomes 0.95. While
        // the car stays fast, each frame sets the direction to playing again and ends here once
        // more, so the position holds.
        if (step.position >= kOutPosition)
        {
            step.position = kOutPosition;
            step.stateSpeed = 0.0f;
            step.direction = kIdle;
        }
    }
    else if (step.direction == kRewinding)
    {
        if (step.stateSpeed == 0.0f)
            step.stateSpeed = 1.0f;
        step.position -= dt * rate;
        // The same stop at the lower end. A standing car with the clip at 0 passes through here
        // each frame and comes out unchanged at position 0, speed 0 and idle.
        if (step.position <= 0.0f)
        {
            step.position = 0.0f;
            step.stateSpeed = 0.0f;
            step.direction = kIdle;
        }
    }
    return step;
}

void SpeedClipPlayer::Update()
{
    Ref<ke::AnimationState> state(m_State);
    if (state.Get() == nullptr)
        return;
    // Frozen holds the clip at its current position and is tested before the drivetrain, so it
    // works without one. The direction goes idle, but after release the next frame picks it again
    // from the speed, unless that lies in the band at the threshold.
    if (frozen)
    {
        state->set_normalizedTime(position);
        state->set_speed(0.0f);
        direction = kIdle;
        return;
    }
    if (!ke::Object::Exists(drivetrain.Get()))
        return;
    const Step next = Advance(Step{position, direction, state->get_speed()},
                              Ref<Drivetrain>(drivetrain)->speedKmh, speed, ke::Time::get_deltaTime());
    position = next.position;
    direction = next.direction;
    // At rest, Advance raises the state's speed from 0 to 1 and drops it to 0 again within one
    // call, so the comparison spares a write in each idle frame.
    if (state->get_speed() != next.stateSpeed)
        state->set_speed(next.stateSpeed);
    // The position is written every frame, so it is this value and not the animation's own
    // progress that decides the pose.
    state->set_normalizedTime(position);
}

namespace
{
// From here on, plain functions with the signature that the class tables need: the object first,
// then the arguments, then the method record, which none of them uses. Each one just forwards to
// the member function.
ManagedString* EventInfoPanel_GetText1(EventInfoPanel* self, const Method*)
{
    return Ref<EventInfoPanel>(self)->GetText1();
}
void EventInfoPanel_SetText1(EventInfoPanel* self, ManagedString* text, const Method*)
{
    Ref<EventInfoPanel>(self)->SetText1(text);
}
ManagedString* EventInfoPanel_GetText2(EventInfoPanel* self, const Method*)
{
    return Ref<EventInfoPanel>(self)->GetText2();
}
void EventInfoPanel_SetText2(EventInfoPanel* self, ManagedString* text, const Method*)
{
    Ref<EventInfoPanel>(self)->SetText2(text);
}
ManagedString* EventInfoPanel_GetText3(EventInfoPanel* self, const Method*)
{
    return Ref<EventInfoPanel>(self)->GetText3();
}
void EventInfoPanel_SetText3(EventInfoPanel* self, ManagedString* text, const Method*)
{
    Ref<EventInfoPanel>(self)->SetText3(text);
}
ManagedString* EventInfoPanel_GetText4(EventInfoPanel* self, const Method*)
{
    return Ref<EventInfoPanel>(self)->GetText4();
}
void EventInfoPanel_SetText4(EventInfoPanel* self, ManagedString* text, const Method*)
{
    Ref<EventInfoPanel>(self)->SetText4(text);
}
void DropDownList_ctor(DropDownList* self, const Method*)
{
    Ref<DropDownList>(self)->Construct();
}
void DropDownList_Start(DropDownList* self, const Method*)
{
    Ref<DropDownList>(self)->Start();
}
void DropDownList_SetOptions(DropDownList* self, DropDownList::TextList* list, const Method*)
{
    Ref<DropDownList>(self)->SetOptions(list);
}
void DropDownList_Select(DropDownList* self, int32_t index, const Method*)
{
    Ref<DropDownList>(self)->Select(index);
}
void DropDownList_ApplyExpanded(DropDownList* self, const Method*)
{
    Ref<DropDownList>(self)->ApplyExpanded();
}
void DropDownList_Toggle(DropDownList* self, const Method*)
{
    Ref<DropDownList>(self)->Toggle();
}
ManagedString* LabelledItem_GetText(LabelledItem* self, const Method*)
{
    return Ref<LabelledItem>(self)->GetText();
}
void LabelledItem_SetText(LabelledItem* self, ManagedString* value, const Method*)
{
    Ref<LabelledItem>(self)->SetText(value);
}
ke::Color LabelledItem_GetColour(LabelledItem* self, const Method*)
{
    return Ref<LabelledItem>(self)->GetColour();
}
void LabelledItem_SetColour(LabelledItem* self, float r, float g, float b, float a, const Method*)
{
    Ref<LabelledItem>(self)->SetColour(r, g, b, a);
}
void ListRowButton_OnClick(ListRowButton* self, const Method*)
{
    Ref<ListRowButton>(self)->OnClick();
}
void OwnedCarList_ctor(OwnedCarList* self, const Method*)
{
    Ref<OwnedCarList>(self)->Construct();
}
void OwnedCarList_Start(OwnedCarList* self, const Method*)
{
    Ref<OwnedCarList>(self)->Start();
}
void OwnedCarList_OnRowClicked(OwnedCarList* self, ke::GameObject* row, const Method*)
{
    Ref<OwnedCarList>(self)->OnRowClicked(row);
}
void PaintColourSwatch_SetColor(PaintColourSwatch* self, float r, float g, float b, float a, const Method*)
{
    Ref<PaintColourSwatch>(self)->SetColor(r, g, b, a);
}
void PaintColourSwatch_SetHighlightEnabled(PaintColourSwatch* self, bool enabled, const Method*)
{
    Ref<PaintColourSwatch>(self)->SetHighlightEnabled(enabled);
}
void PaintColourSwatch_SetSelected(PaintColourSwatch* self, bool selected, const Method*)
{
    Ref<PaintColourSwatch>(self)->SetSelected(selected);
}
void PaintColourSwatch_OnClickA(PaintColourSwatch* self, const Method*)
{
    Ref<PaintColourSwatch>(self)->OnClickA();
}
void PaintColourSwatch_OnClickB(PaintColourSwatch* self, const Method*)
{
    Ref<PaintColourSwatch>(self)->OnClickB();
}
void PressReleaseEvents_Start(PressReleaseEvents* self, const Method*)
{
    Ref<PressReleaseEvents>(self)->Start();
}
void PressReleaseEvents_OnPressed(PressReleaseEvents* self, const Method*)
{
    Ref<PressReleaseEvents>(self)->OnPressed();
}
void PressReleaseEvents_OnReleased(PressReleaseEvents* self, const Method*)
{
    Ref<PressReleaseEvents>(self)->OnReleased();
}
// Registered as static methods, so the first argument carries no object and is ignored.
int32_t ReferenceWidgetSize_GetWidth(void*, const Method*)
{
    return ReferenceWidgetSize::GetWidth();
}
int32_t ReferenceWidgetSize_GetHeight(void*, const Method*)
{
    return ReferenceWidgetSize::GetHeight();
}
void SpeedClipPlayer_ctor(SpeedClipPlayer* self, const Method*)
{
    Ref<SpeedClipPlayer>(self)->Construct();
}
void SpeedClipPlayer_Start(SpeedClipPlayer* self, const Method*)
{
    Ref<SpeedClipPlayer>(self)->Start();
}
void SpeedClipPlayer_Update(SpeedClipPlayer* self, const Method*)
{
    Ref<SpeedClipPlayer>(self)->Update();
}
} // namespace

// The tables tie names to fields and functions. Handlers bound by text elsewhere, namely Toggle,
// OnPressed, OnReleased and OnRowClicked, are found under the names given here. DropDownList
// registers Toggle a second time as ToggleList, so both names run the same code.
VANTOR_CLASS_BEGIN(EventInfoPanel, "", "EventInfoPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(label1, vantor::kFieldPublic)
VANTOR_FIELD(label2, vantor::kFieldPublic)
VANTOR_FIELD(label3, vantor::kFieldPublic)
VANTOR_FIELD(label4, vantor::kFieldPublic)
VANTOR_FIELD(text1, vantor::kFieldPublic)
VANTOR_FIELD(text2, vantor::kFieldPublic)
VANTOR_FIELD(text3, vantor::kFieldPublic)
VANTOR_FIELD(text4, vantor::kFieldPublic)
VANTOR_METHOD("GetText1", &EventInfoPanel_GetText1)
VANTOR_METHOD("SetText1", &EventInfoPanel_SetText1)
VANTOR_METHOD("GetText2", &EventInfoPanel_GetText2)
VANTOR_METHOD("SetText2", &EventInfoPanel_SetText2)
VANTOR_METHOD("GetText3", &EventInfoPanel_GetText3)
VANTOR_METHOD("SetText3", &EventInfoPanel_SetText3)
VANTOR_METHOD("GetText4", &EventInfoPanel_GetText4)
VANTOR_METHOD("SetText4", &EventInfoPanel_SetText4)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DropDownList, "", "DropDownList", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(headerRow, vantor::kFieldPublic)
VANTOR_FIELD(rows, vantor::kFieldPublic)
VANTOR_FIELD(options, vantor::kFieldPublic)
VANTOR_FIELD(expanded, vantor::kFieldPublic)
VANTOR_FIELD(toggleObject, vantor::kFieldPublic)
VANTOR_FIELD(trigger, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &DropDownList_ctor)
VANTOR_METHOD("Start", &DropDownList_Start)
VANTOR_METHOD("SetOptions", &DropDownList_SetOptions)
VANTOR_METHOD("Select", &DropDownList_Select)
VANTOR_METHOD("ApplyExpanded", &DropDownList_ApplyExpanded)
VANTOR_METHOD("Toggle", &DropDownList_Toggle)
VANTOR_METHOD("ToggleList", &DropDownList_Toggle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LabelledItem, "", "LabelledItem", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(tintWidget, vantor::kFieldPublic)
VANTOR_FIELD(text, vantor::kFieldPublic)
VANTOR_FIELD(colour, vantor::kFieldPublic)
VANTOR_METHOD("GetText", &LabelledItem_GetText)
VANTOR_METHOD("SetText", &LabelledItem_SetText)
VANTOR_METHOD("GetColour", &LabelledItem_GetColour)
VANTOR_METHOD("SetColour", &LabelledItem_SetColour)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ListRowButton, "", "ListRowButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_METHOD("OnClick", &ListRowButton_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OwnedCarList, "", "OwnedCarList", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onRowClicked, vantor::kFieldPublic)
VANTOR_FIELD(rowHeight, vantor::kFieldPublic)
VANTOR_FIELD(rowWidth, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &OwnedCarList_ctor)
VANTOR_METHOD("Start", &OwnedCarList_Start)
VANTOR_METHOD("OnRowClicked", &OwnedCarList_OnRowClicked)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PaintColourSwatch, "", "PaintColourSwatch", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClickA, vantor::kFieldPublic)
VANTOR_FIELD(onClickB, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(colourWidget, vantor::kFieldPublic)
VANTOR_FIELD(highlight, vantor::kFieldPublic)
VANTOR_FIELD(selectionMark, vantor::kFieldPublic)
VANTOR_METHOD("SetColor", &PaintColourSwatch_SetColor)
VANTOR_METHOD("SetHighlightEnabled", &PaintColourSwatch_SetHighlightEnabled)
VANTOR_METHOD("SetSelected", &PaintColourSwatch_SetSelected)
VANTOR_METHOD("OnClickA", &PaintColourSwatch_OnClickA)
VANTOR_METHOD("OnClickB", &PaintColourSwatch_OnClickB)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PressReleaseEvents, "", "PressReleaseEvents", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onPressed, vantor::kFieldPublic)
VANTOR_FIELD(onReleased, vantor::kFieldPublic)
VANTOR_FIELD(trigger, vantor::kFieldPublic)
VANTOR_METHOD("Start", &PressReleaseEvents_Start)
VANTOR_METHOD("OnPressed", &PressReleaseEvents_OnPressed)
VANTOR_METHOD("OnReleased", &PressReleaseEvents_OnReleased)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ReferenceWidgetSize, "", "ReferenceWidgetSize", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("GetWidth", &ReferenceWidgetSize_GetWidth)
VANTOR_STATIC_METHOD("GetHeight", &ReferenceWidgetSize_GetHeight)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SpeedClipPlayer, "", "SpeedClipPlayer", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(position, vantor::kFieldPublic)
VANTOR_FIELD(speed, vantor::kFieldPublic)
VANTOR_FIELD(frozen, vantor::kFieldPublic)
VANTOR_FIELD(animation, vantor::kFieldPublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(direction, vantor::kFieldPublic)
VANTOR_FIELD(m_State, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SpeedClipPlayer_ctor)
VANTOR_METHOD("Start", &SpeedClipPlayer_Start)
VANTOR_METHOD("Update", &SpeedClipPlayer_Update)
VANTOR_CLASS_END()
} // namespace game
