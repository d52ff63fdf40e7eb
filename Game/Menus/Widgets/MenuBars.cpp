/*
 * Drives the header and the side menu of the menu screens. HeaderBar checks its parts once in
 * Start, subscribes to the account's change events and from then on redraws its labels when one
 * fires or when SetTitle is called. SideMenuBar parks its buttons in Start and slides them in and
 * out, each through a SideMenuSlide coroutine that waits for its turn and then starts one tween.
 * Clicks are matched to actions by the button object's name, which must be a number.
 * GameObjectCallback is the delegate type for those actions.
 */
#include "Game/Menus/Widgets/MenuBars.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Tween/Easing.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Action;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The latest bar of each kind: the header registers itself in Awake, the side menu in Start.
Ref<HeaderBar> HeaderBar::instance;
Ref<SideMenuBar> SideMenuBar::instance;

namespace
{
// These two entries stand ahead of the others because HeaderBar::Start needs them to build its
// listeners. The class table registers the same functions.
void RefreshCarInfoEntry(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->RefreshCarInfo();
}
void RefreshCurrenciesEntry(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->RefreshCurrencies();
}

void LogBarError(const std::string& text)
{
    ke::Debug::LogError(vantor::StringNew(text.c_str()));
}

std::string Utf8Of(ManagedString* text)
{
    if (text == nullptr)
        return std::string();
    // One byte more than the text is reserved for the terminator and dropped again afterwards:
    // "12" needs a buffer of three bytes and leaves a string of two. Null text gives the empty
    // string.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

// Builds the full sprite name, the prefix followed by the given name, as a new managed string.
ManagedString* Prefixed(const char* prefix, ManagedString* name)
{
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    text->AppendUtf8(prefix)->Append(name);
    return text->ToManagedString();
}

// A whole decimal number in the int range and nothing else; false otherwise.
bool ParseIndex(const std::string& text, int32_t& index)
{
    // Eleven characters are enough for the longest int, -2147483648, so anything longer is turned
    // down before parsing.
    if (text.empty() || text.size() > 11)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol alone would take leading blanks, a plus sign and trailing text. The end check rejects
    // "3b" and a lone "-", the first-character check rejects " 3" and "+3", and errno with the
    // range check rejects values too large for an int. The caller's index is written only on
    // success.
    if (errno != 0 || end != text.c_str() + text.size() || value < INT32_MIN || value > INT32_MAX ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return false;
    index = static_cast<int32_t>(value);
    return true;
}

EaseFunction* QuartOut()
{
    return EaseOf<&Easing::QuartOut>();
}
EaseFunction* QuartIn()
{
    return EaseOf<&Easing::QuartIn>();
}
} // namespace

GameObjectCallback* GameObjectCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<GameObjectCallback>(target, method);
}

void GameObjectCallback::Invoke(ke::GameObject* object)
{
    vantor::DelegateInvoke<void, ke::GameObject*>(this, object);
}

// ---- HeaderBar

void HeaderBar::Awake()
{
    // Set in Awake, before the parts are checked, so the instance may refer to a header that Start
    // then finds incomplete.
    instance = this;
}

// Tells whether Start has not found a part missing. The refreshes, SetTitle and the navigation all
// ask this before they touch a label.
bool HeaderBar::Usable()
{
    return !incomplete;
}

void HeaderBar::Start()
{
    Ref<HeaderBar> self(this);
    ke::Object* const required[] = {iconSprite.Get(),     titleLabel.Get(),        classBadge.Get(),
                                    carLabel.Get(),       softCurrencyLabel.Get(), hardCurrencyLabel.Get(),
                                    playerNameLabel.Get()};
    // The flag only ever goes from false to true in this loop, so one missing part is enough to
    // switch the header off.
    for (ke::Object* part : required)
        incomplete = incomplete || !ke::Object::Exists(part);
    if (incomplete)
    {
        LogBarError(
            "HeaderBar: a label, the class badge or the icon sprite is not set; the header does nothing");
        return;
    }
    // Made only for a complete header, so Navigate needs Start to have run.
    navigator = SceneNavigator::New();
    PlayerAccount::EnsureInitialized();
    // The listeners are kept in fields because OnDestroy must remove the same delegates. One
    // currency listener serves both currencies, since RefreshCurrencies redraws both labels.
    carListener = vantor::DelegateNew<Action>(this, vantor::MethodOf<&RefreshCarInfoEntry>());
    currencyListener = vantor::DelegateNew<Action>(this, vantor::MethodOf<&RefreshCurrenciesEntry>());
    // DelegateCombine returns the joined delegate and leaves its inputs alone, so the result has
    // to be stored back into the event.
    PlayerAccount::SelectedCarChanged = static_cast<Action*>(
        vantor::DelegateCombine(PlayerAccount::SelectedCarChanged.Get(), carListener.Get()));
    PlayerAccount::SoftCurrencyChanged = static_cast<Action*>(
        vantor::DelegateCombine(PlayerAccount::SoftCurrencyChanged.Get(), currencyListener.Get()));
    PlayerAccount::HardCurrencyChanged = static_cast<Action*>(
        vantor::DelegateCombine(PlayerAccount::HardCurrencyChanged.Get(), currencyListener.Get()));
}

// Takes the header out of the account's events, which are static and outlive it; otherwise they
// would go on calling a destroyed object. If Start gave up early, the listeners are null and there
// is nothing to remove.
void HeaderBar::OnDestroy()
{
    if (carListener.Get() != nullptr)
        PlayerAccount::SelectedCarChanged = static_cast<Action*>(
            vantor::DelegateRemove(PlayerAccount::SelectedCarChanged.Get(), carListener.Get()));
    if (currencyListener.Get() != nullptr)
    {
        PlayerAccount::SoftCurrencyChanged = static_cast<Action*>(
            vantor::DelegateRemove(PlayerAccount::SoftCurrencyChanged.Get(), currencyListener.Get()));
        PlayerAccount::HardCurrencyChanged = static_cast<Action*>(
            vantor::DelegateRemove(PlayerAccount::HardCurrencyChanged.Get(), currencyListener.Get()));
    }
    carListener = nullptr;
    currencyListener = nullptr;
    // A newer header may have registered itself already; its entry must not be wiped by the old
    // one going away.
    if (instance.Get() == this)
        instance = nullptr;
}

// Redraws both amounts from the account, whichever of the two changed. Both use the same number
// pattern and differ in the texts placed around it.
void HeaderBar::RefreshCurrencies()
{
    if (!Usable())
        return;
    Ref<vantor::StringBuilder> soft = vantor::StringBuilder::New();
    soft->Append(vantor::FormatInt64(PlayerAccount::GetSoftCurrency(), texts::kPopupAmountPattern))
        ->AppendUtf8(texts::kPopupAmountSuffix);
    Ref<uikit::UILabel>(softCurrencyLabel)->SetText(soft->ToManagedString());
    Ref<vantor::StringBuilder> hard = vantor::StringBuilder::New();
    hard->AppendUtf8(texts::kHeaderHardPrefix)
        ->Append(vantor::FormatInt64(PlayerAccount::GetHardCurrency(), texts::kPopupAmountPattern))
        ->AppendUtf8(texts::kHeaderHardSuffix);
    Ref<uikit::UILabel>(hardCurrencyLabel)->SetText(hard->ToManagedString());
}

void HeaderBar::RefreshCarInfo()
{
    if (!Usable())
        return;
    Ref<GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<uikit::UILabel> label(carLabel);
    // Without a selected car the label shows the localised notice plus its suffix, and the class
    // badge keeps what it showed before.
    if (car.Get() == nullptr)
    {
        Ref<ManagedString> noCar(Localisation::Get(texts::kHeaderNoCarKey));
        Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
        text->Append(noCar.Get())->AppendUtf8(texts::kHeaderNoCarSuffix);
        label->SetText(text->ToManagedString());
        return;
    }
    // The full name is the model alone for an unbranded car, else brand, separator and model.
    label->SetText(car->GetFullName());
    Ref<ClassBadge>(classBadge)->SetCarClass(car->GetCarClass());
}

// Common path of the three buttons. While navigation is locked or the header is incomplete,
// neither the scene change nor the callback happens. The callback may be null and runs once
// GoToScene has returned.
void HeaderBar::Navigate(SceneId scene, Action* after)
{
    // The callback comes from a field of the header, so it is held here across the scene call.
    Ref<Action> held(after);
    if (RaceController::navigationLocked || !Usable())
        return;
    Ref<SceneNavigator>(navigator)->GoToScene(scene);
    if (held.Get() != nullptr)
        vantor::DelegateInvoke<void>(held.Get());
}

void HeaderBar::OnButtonA()
{
    Navigate(SceneId::MainMenu, onButtonA.Get());
}

void HeaderBar::OnButtonB()
{
    Navigate(static_cast<SceneId>(9), onButtonB.Get());
}

// Leads to the same scene as button A; only the callback differs.
void HeaderBar::OnButtonC()
{
    Navigate(SceneId::MainMenu, onButtonC.Get());
}

// Sets icon and title and redraws the rest of the header as well. Start only subscribes and draws
// nothing, so the labels are first filled by this call or by an account event.
void HeaderBar::SetTitle(ManagedString* iconName, ManagedString* title)
{
    Ref<ManagedString> heldIcon(iconName);
    Ref<ManagedString> heldTitle(title);
    if (!Usable())
        return;
    if (ke::Object::Exists(iconSprite.Get()))
        Ref<uikit::UISprite>(iconSprite)->SetSpriteName(Prefixed(texts::kMenuSpritePrefix, heldIcon.Get()));
    if (ke::Object::Exists(titleLabel.Get()))
        Ref<uikit::UILabel>(titleLabel)->SetText(heldTitle.Get());
    Ref<uikit::UILabel> name(playerNameLabel);
    name->SetText(PlayerAccount::GetPlayerName());
    RefreshCurrencies();
    RefreshCarInfo();
    // The text is read back from the label, and a null or empty name is replaced by the fallback,
    // so the name field is not left blank.
    Ref<ManagedString> shown(name->GetText());
    if (shown.Get() == nullptr || vantor::StringLength(shown.Get()) == 0)
        name->SetText(vantor::StringNew(texts::kPlayerNameFallback));
}

// ---- SideMenuBar

void SideMenuBar::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    buttonSprites = SpriteList::New();
    // The number of default names also sets the number of buttons the bar works with until
    // SetButtonSprites supplies another array.
    const int32_t count = static_cast<int32_t>(std::size(texts::kSideButtonDefaultSprites));
    buttonSpriteNames = NameArray::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*buttonSpriteNames)[i] = vantor::StringNew(texts::kSideButtonDefaultSprites[i]);
    buttonActions = ActionList::New();
    buttonTransforms = TransformList::New();
    buttonSpacing = 120;
}

// The loops over the buttons run to this count, which is the number of names and not of sprites. A
// null array counts as none.
int32_t SideMenuBar::NameCount()
{
    return buttonSpriteNames.Get() ? static_cast<int32_t>(buttonSpriteNames->Length()) : 0;
}

// Looks a button up with a range check. A name without a sprite gives one error line and null,
// which the callers skip; an entry in the list may itself be missing, so they test the result with
// Exists either way.
uikit::UISprite* SideMenuBar::ButtonSprite(int32_t index)
{
    Ref<SpriteList> sprites(buttonSprites);
    if (sprites.Get() == nullptr || index < 0 || index >= sprites->Count())
    {
        LogBarError("SideMenuBar: no button sprite " + std::to_string(index));
        return nullptr;
    }
    return sprites->At(index).Get();
}

void SideMenuBar::Start()
{
    Ref<SideMenuBar> self(this);
    instance = this;
    // Asks for the tween manager now, ahead of the first slide.
    TweenManager::GetInstance();
    for (int32_t i = 0; i < NameCount(); ++i)
    {
        Ref<uikit::UISprite> sprite(ButtonSprite(i));
        if (!ke::Object::Exists(sprite.Get()))
            continue;
        sprite->SetSpriteName(Prefixed(texts::kMenuSpritePrefix, (*buttonSpriteNames)[i].Get()));
        Ref<ke::Transform> transform(sprite->GetTransform());
        // The buttons stack downwards from the parked column: with the default spacing of 120,
        // button 2 sits at y -240. SideMenuSlide works out the same y, so a slide changes only x.
        transform->set_localPosition(Vector3{kParkedX, -static_cast<float>(i * buttonSpacing), 0.0f});
        Ref<ke::GameObject>(sprite->GetGameObject())->SetActive(true);
        // Sprites that are missing were skipped above and leave no gap in this list.
        Ref<TransformList>(buttonTransforms)->Add(transform.Get());
    }
}

// Switches clicks on or off without hiding anything. A button without a collider is passed over.
void SideMenuBar::SetButtonCollidersEnabled(bool enabled)
{
    for (int32_t i = 0; i < NameCount(); ++i)
    {
        Ref<uikit::UISprite> sprite(ButtonSprite(i));
        if (!ke::Object::Exists(sprite.Get()))
            continue;
        Ref<ke::Collider> collider(sprite->get_collider());
        if (ke::Object::Exists(collider.Get()))
            collider->set_enabled(enabled);
    }
}

// Runs when the timer set by SlideOut is up, and takes its callback from the field because a timed
// call carries no argument.
void SideMenuBar::RunAfterSlideOut()
{
    if (afterSlideOut.Get() != nullptr)
        vantor::DelegateInvoke<void>(afterSlideOut.Get());
}

// The button's object name is its index into buttonActions: a button named "2" runs action 2. A
// null button reads as an empty name and is reported like any other name that is not a number.
void SideMenuBar::OnButtonClicked(ke::GameObject* button)
{
    Ref<ke::GameObject> held(button);
    const std::string name = held.Get() ? Utf8Of(held->get_name()) : std::string();
    int32_t index = 0;
    Ref<ActionList> actions(buttonActions);
    // ParseIndex accepts negative numbers, so the lower bound is tested here as well as the upper
    // one.
    if (!ParseIndex(name, index) || actions.Get() == nullptr || index < 0 || index >= actions->Count())
    {
        LogBarError("SideMenuBar: the button \"" + name + "\" names no action");
        return;
    }
    Ref<GameObjectCallback> action(actions->At(index));
    // A null entry means a button without an action; the click is then ignored without an error
    // line. Otherwise the callback receives the button that was clicked.
    if (action.Get() != nullptr)
        action->Invoke(held.Get());
}

// The index counts the transforms that Start collected, so the list is empty before Start. No
// range check is made here, unlike in ButtonSprite.
ke::Transform* SideMenuBar::GetButton(int32_t index)
{
    return Ref<TransformList>(buttonTransforms)->At(index).Get();
}

// Replaces the names and redraws the sprites, but moves nothing. A shorter array leaves the
// remaining sprites with their old picture, and the slides and the collider switch no longer reach
// them.
void SideMenuBar::SetButtonSprites(NameArray* names)
{
    buttonSpriteNames = names;
    for (int32_t i = 0; i < NameCount(); ++i)
    {
        Ref<uikit::UISprite> sprite(ButtonSprite(i));
        if (ke::Object::Exists(sprite.Get()))
            sprite->SetSpriteName(Prefixed(texts::kMenuSpritePrefix, (*buttonSpriteNames)[i].Get()));
    }
}

// Takes effect with the next click, because OnButtonClicked reads the list each time.
void SideMenuBar::SetButtonActions(ActionList* actions)
{
    buttonActions = actions;
}

// The background starts at once and button i after i steps of kStagger, so the buttons arrive from
// top to bottom.
void SideMenuBar::SlideIn()
{
    Ref<SideMenuBar> self(this);
    if (ke::Object::Exists(background.Get()))
        SlideBackgroundIn(Ref<ke::Component>(background)->GetTransform(), 0.0f);
    for (int32_t i = 0; i < NameCount(); ++i)
    {
        Ref<uikit::UISprite> sprite(ButtonSprite(i));
        if (ke::Object::Exists(sprite.Get()))
            SlideButtonIn(sprite->GetTransform(), i, static_cast<float>(i) * kStagger);
    }
    // The buttons can be clicked from this moment, while they are still sliding in.
    SetButtonCollidersEnabled(true);
}

// Hides the bar in the same order as SlideIn shows its buttons, with the background last, and then
// runs onHidden, which may be null.
void SideMenuBar::SlideOut(Action* onHidden)
{
    Ref<SideMenuBar> self(this);
    // Clicks are shut off before anything moves, so a button on its way out cannot start an
    // action.
    SetButtonCollidersEnabled(false);
    // A second call before the timer is up replaces the callback of the first.
    afterSlideOut = onHidden;
    const int32_t n = NameCount();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<uikit::UISprite> sprite(ButtonSprite(i));
        if (ke::Object::Exists(sprite.Get()))
            SlideButtonOut(sprite->GetTransform(), i, static_cast<float>(i) * kStagger);
    }
    // With four buttons the last one starts after 3 steps, the background after 4, and the
    // callback below runs after 7.
    if (ke::Object::Exists(background.Get()))
        SlideBackgroundOut(Ref<ke::Component>(background)->GetTransform(), static_cast<float>(n) * kStagger);
    Invoke(vantor::StringNew(texts::kAfterSlideOutMethod), static_cast<float>(n + 3) * kStagger);
}

// This and the next three helpers differ only in the kind number: 0 background in, 1 background
// out, 2 button in, 3 button out. The background has no index and passes 0.
ke::Coroutine* SideMenuBar::SlideBackgroundIn(ke::Transform* target, float delay)
{
    return StartCoroutine(SideMenuSlide::New(this, target, 0, 0, delay));
}

ke::Coroutine* SideMenuBar::SlideBackgroundOut(ke::Transform* target, float delay)
{
    return StartCoroutine(SideMenuSlide::New(this, target, 1, 0, delay));
}

ke::Coroutine* SideMenuBar::SlideButtonIn(ke::Transform* target, int32_t index, float delay)
{
    return StartCoroutine(SideMenuSlide::New(this, target, 2, index, delay));
}

ke::Coroutine* SideMenuBar::SlideButtonOut(ke::Transform* target, int32_t index, float delay)
{
    return StartCoroutine(SideMenuSlide::New(this, target, 3, index, delay));
}

// Fills in the parameters of one slide. The state is not set here; MoveNext counts on it being 0
// at the first step.
SideMenuSlide* SideMenuSlide::New(SideMenuBar* owner, ke::Transform* target, int32_t kind, int32_t index,
                                  float delay)
{
    Ref<SideMenuSlide> slide = vantor::New<SideMenuSlide>();
    slide->owner = owner;
    slide->target = target;
    slide->kind = kind;
    slide->index = index;
    slide->delay = delay;
    return slide.Get();
}

// Has two steps. The first hands the engine a wait of delay seconds; the second, after the wait,
// starts the tween and ends the coroutine. Further calls return false and do nothing.
bool SideMenuSlide::MoveNext()
{
    if (state == 0)
    {
        state = 1;
        current = ke::WaitForSeconds::New(delay);
        return true;
    }
    if (state != 1)
        return false;
    // The state moves on before the target is checked, so the slide is finished on either way out.
    state = 2;
    current = nullptr;
    Ref<ke::Transform> moved(target);
    // The target may have been destroyed during the wait; the slide then ends without a tween.
    if (!ke::Object::Exists(moved.Get()))
        return false;
    // Used by the two button kinds only. The spacing is read after the wait, so a change made
    // meanwhile still counts: index 3 at spacing 120 gives -360.
    const float y = -static_cast<float>(index * Ref<SideMenuBar>(owner)->buttonSpacing);
    const Vector3 world = moved->get_position();
    // The wait is already over, so each tween gets a delay of 0. Moves into view slow down towards
    // the end, moves out of view speed up.
    switch (kind)
    {
    case 0:
        TweenManager::MoveLocalTo(moved.Get(), QuartOut(), false, SideMenuBar::kSlideSeconds, 0.0f, world.y,
                                  world.z, 0.0f);
        break;
    case 1:
        TweenManager::MoveLocalTo(moved.Get(), QuartIn(), false, SideMenuBar::kSlideSeconds,
                                  SideMenuBar::kBackgroundOutX, world.y, world.z, 0.0f);
        break;
    case 2:
        TweenManager::MoveLocalTo(moved.Get(), QuartOut(), false, SideMenuBar::kSlideSeconds, 0.0f, y, 0.0f,
                                  0.0f);
        break;
    default:
        TweenManager::MoveLocalTo(moved.Get(), QuartIn(), false, SideMenuBar::kSlideSeconds,
                                  SideMenuBar::kParkedX, y, 0.0f, 0.0f);
        break;
    }
    return false;
}

// The slide runs forward once and cannot be rewound; as with .NET iterators, a reset raises
// NotSupportedException.
void SideMenuSlide::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}

namespace
{
// Managed code passes the method as an untyped pointer, which is turned back into a method record
// before the delegate is set up.
void GameObjectCallback_ctor(GameObjectCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<GameObjectCallback>(self).ptr, target, static_cast<const Method*>(method));
}
void GameObjectCallback_Invoke(GameObjectCallback* self, ke::GameObject* object, const Method*)
{
    Ref<GameObjectCallback>(self)->Invoke(object);
}
// The header has no defaults of its own, so its constructor entry runs just the base construction.
void HeaderBar_ctor(HeaderBar* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<HeaderBar>(self).Get());
}
void HeaderBar_Awake(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->Awake();
}
void HeaderBar_Start(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->Start();
}
void HeaderBar_OnDestroy(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->OnDestroy();
}
void HeaderBar_OnButtonA(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->OnButtonA();
}
void HeaderBar_OnButtonB(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->OnButtonB();
}
void HeaderBar_OnButtonC(HeaderBar* self, const Method*)
{
    Ref<HeaderBar>(self)->OnButtonC();
}
void HeaderBar_SetTitle(HeaderBar* self, ManagedString* icon, ManagedString* title, const Method*)
{
    Ref<HeaderBar>(self)->SetTitle(icon, title);
}
void SideMenuBar_ctor(SideMenuBar* self, const Method*)
{
    Ref<SideMenuBar>(self)->Construct();
}
void SideMenuBar_Start(SideMenuBar* self, const Method*)
{
    Ref<SideMenuBar>(self)->Start();
}
void SideMenuBar_SetButtonCollidersEnabled(SideMenuBar* self, bool enabled, const Method*)
{
    Ref<SideMenuBar>(self)->SetButtonCollidersEnabled(enabled);
}
void SideMenuBar_RunAfterSlideOut(SideMenuBar* self, const Method*)
{
    Ref<SideMenuBar>(self)->RunAfterSlideOut();
}
void SideMenuBar_OnButtonClicked(SideMenuBar* self, ke::GameObject* button, const Method*)
{
    Ref<SideMenuBar>(self)->OnButtonClicked(button);
}
ke::Transform* SideMenuBar_GetButton(SideMenuBar* self, int32_t index, const Method*)
{
    return Ref<SideMenuBar>(self)->GetButton(index);
}
void SideMenuBar_SetButtonSprites(SideMenuBar* self, SideMenuBar::NameArray* names, const Method*)
{
    Ref<SideMenuBar>(self)->SetButtonSprites(names);
}
void SideMenuBar_SetButtonActions(SideMenuBar* self, SideMenuBar::ActionList* actions, const Method*)
{
    Ref<SideMenuBar>(self)->SetButtonActions(actions);
}
void SideMenuBar_SlideIn(SideMenuBar* self, const Method*)
{
    Ref<SideMenuBar>(self)->SlideIn();
}
void SideMenuBar_SlideOut(SideMenuBar* self, Action* onHidden, const Method*)
{
    Ref<SideMenuBar>(self)->SlideOut(onHidden);
}
// The three entries from here on are the enumerator interface through which the engine steps a
// slide.
bool SideMenuSlide_MoveNext(SideMenuSlide* self, const Method*)
{
    return Ref<SideMenuSlide>(self)->MoveNext();
}
Ref<vantor::Object> SideMenuSlide_get_Current(SideMenuSlide* self, const Method*)
{
    return Ref<SideMenuSlide>(self)->GetCurrent();
}
void SideMenuSlide_Reset(SideMenuSlide* self, const Method*)
{
    Ref<SideMenuSlide>(self)->Reset();
}
} // namespace

// The tables tie managed names to the entries above. Methods that are called by name, such as the
// one SlideOut starts through Invoke, can be found only if they are listed here.
VANTOR_CLASS_BEGIN(GameObjectCallback, "", "GameObjectCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &GameObjectCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &GameObjectCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(HeaderBar, "", "HeaderBar", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(onButtonA, vantor::kFieldPublic)
VANTOR_FIELD(onButtonB, vantor::kFieldPublic)
VANTOR_FIELD(onButtonC, vantor::kFieldPublic)
VANTOR_FIELD(iconSprite, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(classBadge, vantor::kFieldPublic)
VANTOR_FIELD(carLabel, vantor::kFieldPublic)
VANTOR_FIELD(softCurrencyLabel, vantor::kFieldPublic)
VANTOR_FIELD(hardCurrencyLabel, vantor::kFieldPublic)
VANTOR_FIELD(playerNameLabel, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(carListener, vantor::kFieldPrivate)
VANTOR_FIELD(currencyListener, vantor::kFieldPrivate)
VANTOR_FIELD(incomplete, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &HeaderBar_ctor)
VANTOR_METHOD("Awake", &HeaderBar_Awake)
VANTOR_METHOD("Start", &HeaderBar_Start)
VANTOR_METHOD("OnDestroy", &HeaderBar_OnDestroy)
VANTOR_METHOD("RefreshCurrencies", &RefreshCurrenciesEntry)
VANTOR_METHOD("RefreshCarInfo", &RefreshCarInfoEntry)
VANTOR_METHOD("OnButtonA", &HeaderBar_OnButtonA)
VANTOR_METHOD("OnButtonB", &HeaderBar_OnButtonB)
VANTOR_METHOD("OnButtonC", &HeaderBar_OnButtonC)
VANTOR_METHOD("SetTitle", &HeaderBar_SetTitle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SideMenuBar, "", "SideMenuBar", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(buttonSprites, vantor::kFieldPublic)
VANTOR_FIELD(background, vantor::kFieldPublic)
VANTOR_FIELD(buttonSpriteNames, vantor::kFieldPublic)
VANTOR_FIELD(buttonActions, vantor::kFieldPublic)
VANTOR_FIELD(buttonTransforms, vantor::kFieldPrivate)
VANTOR_FIELD(buttonSpacing, vantor::kFieldPublic)
VANTOR_FIELD(afterSlideOut, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SideMenuBar_ctor)
VANTOR_METHOD("Start", &SideMenuBar_Start)
VANTOR_METHOD("SetButtonCollidersEnabled", &SideMenuBar_SetButtonCollidersEnabled)
VANTOR_METHOD("RunAfterSlideOut", &SideMenuBar_RunAfterSlideOut)
VANTOR_METHOD("OnButtonClicked", &SideMenuBar_OnButtonClicked)
VANTOR_METHOD("GetButton", &SideMenuBar_GetButton)
VANTOR_METHOD("SetButtonSprites", &SideMenuBar_SetButtonSprites)
VANTOR_METHOD("SetButtonActions", &SideMenuBar_SetButtonActions)
VANTOR_METHOD("SlideIn", &SideMenuBar_SlideIn)
VANTOR_METHOD("SlideOut", &SideMenuBar_SlideOut)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SideMenuSlide, "", "SideMenuBar/SideMenuSlide", vantor::Object, vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(target, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(kind, vantor::kFieldPrivate)
VANTOR_FIELD(index, vantor::kFieldPrivate)
VANTOR_FIELD(delay, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &SideMenuSlide_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &SideMenuSlide_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &SideMenuSlide_Reset)
VANTOR_CLASS_END()
} // namespace game
