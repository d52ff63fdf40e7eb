/*
 * Loads a queue of prefabs one at a time behind a progress bar, then fades the bar and opens the
 * covers. Enqueue gives a new name the next index, Begin starts the LoadNext coroutine, and each
 * run loads one item and starts the next run until FinishLoading sets loaded. From then on Update
 * copies the tween values onto the widgets, reports the hidden bar and, in reveal modes 0 and 1,
 * ends by destroying the screen. One index links resourcePaths, loadedObjects and indexByName, so
 * entries are only appended and are loaded in queue order.
 */
#include "Game/Menus/Race/RaceLoadingScreen.h"

#include <algorithm>

#include "Game/GameTexts.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

// Set in Awake, so the screen that woke last is the one found here.
Ref<RaceLoadingScreen> RaceLoadingScreen::instance;

// The collections are made here and not in Awake, so Enqueue can work before Awake has run.
void RaceLoadingScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    firstStepPending = true;
    resourcePaths = TextList::New();
    loadedObjects = ObjectList::New();
    indexByName = IndexTable::New();
}

void RaceLoadingScreen::Awake()
{
    instance = this;
    if (ke::Object::Exists(progressBar.Get()))
        progressBar->SetValue(progress);
}

void RaceLoadingScreen::SetTitle(vantor::ManagedString* text)
{
    Ref<vantor::ManagedString> upper =
        vantor::StringToUpperInvariant(Ref<vantor::ManagedString>(text).operator->());
    if (ke::Object::Exists(titleLabel.Get()))
        titleLabel->SetText(upper.Get());
}

void RaceLoadingScreen::SetSubtitle(vantor::ManagedString* text)
{
    if (ke::Object::Exists(subtitleLabel.Get()))
        subtitleLabel->SetText(text);
}

void RaceLoadingScreen::SetPicture(vantor::ManagedString* name)
{
    Ref<vantor::ManagedString> sprite =
        JoinTexts({vantor::StringNew(texts::kRaceLoadingPicturePrefix), name});
    if (ke::Object::Exists(pictureSprite.Get()))
        pictureSprite->SetSpriteName(sprite.Get());
}

// Returns the item's index in the queue. A name already queued logs an error and gives back its
// first index; the new path is dropped, so the lists keep matching the table.
int32_t RaceLoadingScreen::Enqueue(vantor::ManagedString* path, vantor::ManagedString* name)
{
    Ref<vantor::ManagedString> key = name;
    int32_t queued = 0;
    if (IndexTable::TryGetValue(indexByName.Get(), key, &queued, nullptr))
    {
        ke::Debug::LogError(JoinTexts({vantor::StringNew(texts::kRaceLoadingDuplicateLog), name}));
        return queued;
    }
    IndexTable::Add(indexByName.Get(), key, itemCount, nullptr);
    resourcePaths->Add(path);
    return itemCount++;
}

// Call once: a second coroutine beside the first would read the same loadedCount, add the same
// prefab twice and shift the later indices.
void RaceLoadingScreen::Begin()
{
    // An empty queue must not reach LoadNext, which reads the path at index 0 without a check.
    if (itemCount == 0)
    {
        FinishLoading();
        return;
    }
    StartCoroutine(vantor::StringNew(texts::kRaceLoadingRoutine));
}

void RaceLoadingScreen::UpdateProgress()
{
    // With 4 items queued, the first one done gives 1 / 4 = 0.25. itemCount is never 0 when
    // LoadNext calls this, as Begin turns an empty queue away.
    progress = std::min(static_cast<float>(loadedCount) / static_cast<float>(itemCount), 1.0f);
    if (ke::Object::Exists(progressBar.Get()))
        progressBar->SetValue(progress);
}

void RaceLoadingScreen::FinishLoading()
{
    // Set before the callbacks, so they already see the screen as loaded; it also lets Update
    // start its work.
    loaded = true;
    // Filled directly, because an empty queue gets here without any UpdateProgress call.
    if (ke::Object::Exists(progressBar.Get()))
        progressBar->SetValue(1.0f);
    if (onLoaded)
        vantor::DelegateInvoke<void>(onLoaded.Get());
    // Read after onLoaded has run, so that callback can still choose whether the screen goes away
    // at once.
    if (destroyWhenLoaded)
        ke::Object::Destroy(GetGameObject());
    if (ke::Object::Exists(barTween.Get()))
    {
        barTween->duration = kBarFadeSeconds;
        barTween->ResetToBeginning();
        barTween->PlayForward();
    }
    if (ke::Object::Exists(revealTween.Get()))
    {
        revealTween->delay = kRevealDelay;
        revealTween->duration = kRevealSeconds;
        revealTween->ResetToBeginning();
        revealTween->PlayForward();
    }
}

// Null for an unknown name and for an item still waiting: the third item has index 2 and is found
// only once loadedObjects holds at least three entries.
ke::GameObject* RaceLoadingScreen::GetLoadedObject(vantor::ManagedString* name)
{
    int32_t index = 0;
    if (!IndexTable::TryGetValue(indexByName.Get(), Ref<vantor::ManagedString>(name), &index, nullptr))
        return nullptr;
    return index < loadedObjects->Count() ? loadedObjects->At(index).Get() : nullptr;
}

void RaceLoadingScreen::Update()
{
    if (!loaded)
        return;
    // A screen built without its bar or tweens shows nothing of them: the bar counts as faded, the covers
    // as open.
    if (!barHidden)
    {
        const bool bar = ke::Object::Exists(progressBar.Get());
        const float alpha = ke::Object::Exists(barTween.Get()) ? Ref<uikit::TweenAlpha>(barTween)->GetValue() : 0.0f;
        if (bar)
            progressBar->SetAlpha(alpha);
        // The bar counts as hidden only at an alpha of exactly 0, so the bar tween has to end on
        // 0; otherwise onBarHidden never runs.
        if (!bar || progressBar->GetAlpha() == 0.0f)
        {
            if (bar)
                Ref<ke::GameObject>(progressBar->GetGameObject())->SetActive(false);
            // Latched before the callback, so onBarHidden runs once and later frames leave the bar
            // alone.
            barHidden = true;
            if (onBarHidden)
                vantor::DelegateInvoke<void>(onBarHidden.Get());
        }
    }
    // Mode 0 fades the covers by alpha and mode 1 shrinks their fill amount. With any other value
    // the covers stay untouched, onFinished is not called and Update does not destroy the screen.
    if (revealMode != 0 && revealMode != 1)
        return;
    const float reveal = ke::Object::Exists(revealTween.Get()) ? Ref<uikit::TweenAlpha>(revealTween)->GetValue() : 0.0f;
    bool open = true;
    for (uikit::UISprite* cover : {coverA.Get(), coverB.Get()})
    {
        if (!ke::Object::Exists(cover))
            continue;
        Ref<uikit::UISprite> sprite = cover;
        if (revealMode == 1)
            sprite->SetFillAmount(reveal);
        else
            sprite->SetAlpha(reveal);
    }
    // Both covers get the same value, but coverB alone decides when the reveal is over. Without a
    // coverB, open stays true and the screen ends on this pass.
    if (ke::Object::Exists(coverB.Get()))
        open = revealMode == 1 ? coverB->GetFillAmount() == 0.0f : coverB->GetAlpha() == 0.0f;
    if (open)
    {
        // Called before the destroy, so the handler can still use the screen and its loaded
        // objects.
        if (onFinished)
            vantor::DelegateInvoke<void>(onFinished.Get());
        ke::Object::Destroy(GetGameObject());
    }
}

namespace
{
void RaceLoadingScreen_ctor(RaceLoadingScreen* self, const Method*)
{
    Ref<RaceLoadingScreen>(self)->Construct();
}
template <void (RaceLoadingScreen::*M)()> void RaceLoadingScreen_Call(RaceLoadingScreen* self, const Method*)
{
    (Ref<RaceLoadingScreen>(self).operator->()->*M)();
}
template <void (RaceLoadingScreen::*M)(vantor::ManagedString*)>
void RaceLoadingScreen_Text(RaceLoadingScreen* self, vantor::ManagedString* text, const Method*)
{
    (Ref<RaceLoadingScreen>(self).operator->()->*M)(text);
}
int32_t RaceLoadingScreen_Enqueue(RaceLoadingScreen* self, vantor::ManagedString* path,
                                  vantor::ManagedString* name, const Method*)
{
    return Ref<RaceLoadingScreen>(self)->Enqueue(path, name);
}
Ref<ke::GameObject> RaceLoadingScreen_GetLoadedObject(RaceLoadingScreen* self, vantor::ManagedString* name,
                                                      const Method*)
{
    return Ref<RaceLoadingScreen>(self)->GetLoadedObject(name);
}
// One queued prefab per run; the run after it is started by name again.
vantor::ManagedCoroutine RaceLoadingScreen_LoadNext(RaceLoadingScreen* self, const Method*)
{
    Ref<RaceLoadingScreen> screen(self);
    // Only the first run waits kFirstStepDelay; the flag is cleared after the wait, so later items
    // follow without it.
    if (screen->firstStepPending)
        co_yield Ref<ke::WaitForSeconds>(ke::WaitForSeconds::New(RaceLoadingScreen::kFirstStepDelay));
    screen->firstStepPending = false;
    // loadedCount is the index of the next item. It grows only after the frame's end, so until
    // then loadedObjects is one entry longer than the count.
    Ref<ke::Object> prefab = ke::Resources::Load(screen->resourcePaths->At(screen->loadedCount).Get());
    Ref<ke::Object> clone = ke::Object::Instantiate(prefab.Get());
    screen->loadedObjects->Add(vantor::As<ke::GameObject>(clone.Get()));
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    screen->loadedCount += 1;
    screen->UpdateProgress();
    if (screen->loadedCount < screen->itemCount)
    {
        screen->StartCoroutine(vantor::StringNew(texts::kRaceLoadingRoutine));
        co_return;
    }
    screen->FinishLoading();
}
} // namespace

// Begin and LoadNext start the coroutine by name, so the name registered for it here must stay
// equal to kRaceLoadingRoutine.
VANTOR_CLASS_BEGIN(RaceLoadingScreen, "", "RaceLoadingScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(onLoaded, vantor::kFieldPublic)
VANTOR_FIELD(onBarHidden, vantor::kFieldPublic)
VANTOR_FIELD(onFinished, vantor::kFieldPublic)
VANTOR_FIELD(loaded, vantor::kFieldPublic)
VANTOR_FIELD(destroyWhenLoaded, vantor::kFieldPublic)
VANTOR_FIELD(revealMode, vantor::kFieldPublic)
VANTOR_FIELD(barTween, vantor::kFieldPublic)
VANTOR_FIELD(revealTween, vantor::kFieldPublic)
VANTOR_FIELD(progressBar, vantor::kFieldPublic)
VANTOR_FIELD(coverA, vantor::kFieldPublic)
VANTOR_FIELD(coverB, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(subtitleLabel, vantor::kFieldPublic)
VANTOR_FIELD(pictureSprite, vantor::kFieldPublic)
VANTOR_FIELD(progress, vantor::kFieldPrivate)
VANTOR_FIELD(loadedCount, vantor::kFieldPrivate)
VANTOR_FIELD(itemCount, vantor::kFieldPrivate)
VANTOR_FIELD(barHidden, vantor::kFieldPrivate)
VANTOR_FIELD(firstStepPending, vantor::kFieldPrivate)
VANTOR_FIELD(resourcePaths, vantor::kFieldPrivate)
VANTOR_FIELD(loadedObjects, vantor::kFieldPrivate)
VANTOR_FIELD(indexByName, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceLoadingScreen_ctor)
VANTOR_METHOD("Awake", &RaceLoadingScreen_Call<&RaceLoadingScreen::Awake>)
VANTOR_METHOD("SetTitle", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetTitle>)
VANTOR_METHOD("SetSubtitle", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetSubtitle>)
VANTOR_METHOD("SetPicture", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetPicture>)
VANTOR_METHOD("Enqueue", &RaceLoadingScreen_Enqueue)
VANTOR_METHOD("Begin", &RaceLoadingScreen_Call<&RaceLoadingScreen::Begin>)
VANTOR_METHOD("LoadNext", &RaceLoadingScreen_LoadNext)
VANTOR_METHOD("UpdateProgress", &RaceLoadingScreen_Call<&RaceLoadingScreen::UpdateProgress>)
VANTOR_METHOD("Update", &RaceLoadingScreen_Call<&RaceLoadingScreen::Update>)
VANTOR_METHOD("GetLoadedObject", &RaceLoadingScreen_GetLoadedObject)
VANTOR_CLASS_END()
} // namespace game
