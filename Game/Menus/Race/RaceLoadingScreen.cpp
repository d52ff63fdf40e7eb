#include "Game/Menus/Race/RaceLoadingScreen.h"

#include <algorithm>

#include "Game/GameTexts.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<RaceLoadingScreen> RaceLoadingScreen::instance;

void RaceLoadingScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    resourcePaths = TextList::New();
    names = TextList::New();
    loadedObjects = ObjectList::New();
}

void RaceLoadingScreen::Awake()
{
    instance = this;
}

void RaceLoadingScreen::SetTitle(vantor::ManagedString* text)
{
    Ref<vantor::ManagedString> upper = vantor::StringToUpperInvariant(Ref<vantor::ManagedString>(text).operator->());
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
    Ref<vantor::ManagedString> sprite = JoinTexts({vantor::StringNew(texts::kRaceLoadingPicturePrefix), name});
    if (ke::Object::Exists(pictureSprite.Get()))
        pictureSprite->SetSpriteName(sprite.Get());
}

int32_t RaceLoadingScreen::Enqueue(vantor::ManagedString* path, vantor::ManagedString* name)
{
    Ref<TextList> queued = names;
    for (int32_t i = 0; i < queued->Count(); ++i)
    {
        if (vantor::StringEquals(queued->At(i).Get(), name))
        {
            ke::Debug::LogError(JoinTexts({vantor::StringNew(texts::kRaceLoadingDuplicateLog), name}));
            return i;
        }
    }
    resourcePaths->Add(path);
    queued->Add(name);
    return itemCount++;
}

void RaceLoadingScreen::Begin()
{
    loading = true;
}

void RaceLoadingScreen::Update()
{
    if (!loading || loaded)
        return;
    if (loadedCount < itemCount)
    {
        Ref<ke::Object> prefab = ke::Resources::Load(resourcePaths->At(loadedCount).Get());
        Ref<ke::Object> clone = ke::Object::Instantiate(prefab.Get());
        loadedObjects->Add(vantor::As<ke::GameObject>(clone.Get()));
        ++loadedCount;
        progress = std::min(static_cast<float>(loadedCount) / static_cast<float>(itemCount), 1.0f);
        return;
    }
    loaded = true;
    progress = 1.0f;
    if (onLoaded)
        vantor::DelegateInvoke<void>(onLoaded.Get());
    if (destroyWhenLoaded)
        ke::Object::Destroy(GetGameObject());
}

ke::GameObject* RaceLoadingScreen::GetLoadedObject(vantor::ManagedString* name)
{
    Ref<TextList> queued = names;
    for (int32_t i = 0; i < queued->Count(); ++i)
    {
        if (vantor::StringEquals(queued->At(i).Get(), name))
            return i < loadedObjects->Count() ? loadedObjects->At(i).Get() : nullptr;
    }
    return nullptr;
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
int32_t RaceLoadingScreen_Enqueue(RaceLoadingScreen* self, vantor::ManagedString* path, vantor::ManagedString* name,
                                  const Method*)
{
    return Ref<RaceLoadingScreen>(self)->Enqueue(path, name);
}
Ref<ke::GameObject> RaceLoadingScreen_GetLoadedObject(RaceLoadingScreen* self, vantor::ManagedString* name,
                                                      const Method*)
{
    return Ref<RaceLoadingScreen>(self)->GetLoadedObject(name);
}
} // namespace

VANTOR_CLASS_BEGIN(RaceLoadingScreen, "", "RaceLoadingScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(onLoaded, vantor::kFieldPublic)
VANTOR_FIELD(loaded, vantor::kFieldPublic)
VANTOR_FIELD(loading, vantor::kFieldPrivate)
VANTOR_FIELD(destroyWhenLoaded, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(subtitleLabel, vantor::kFieldPublic)
VANTOR_FIELD(pictureSprite, vantor::kFieldPublic)
VANTOR_FIELD(progress, vantor::kFieldPrivate)
VANTOR_FIELD(loadedCount, vantor::kFieldPrivate)
VANTOR_FIELD(itemCount, vantor::kFieldPrivate)
VANTOR_FIELD(resourcePaths, vantor::kFieldPrivate)
VANTOR_FIELD(names, vantor::kFieldPrivate)
VANTOR_FIELD(loadedObjects, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceLoadingScreen_ctor)
VANTOR_METHOD("Awake", &RaceLoadingScreen_Call<&RaceLoadingScreen::Awake>)
VANTOR_METHOD("SetTitle", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetTitle>)
VANTOR_METHOD("SetSubtitle", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetSubtitle>)
VANTOR_METHOD("SetPicture", &RaceLoadingScreen_Text<&RaceLoadingScreen::SetPicture>)
VANTOR_METHOD("Enqueue", &RaceLoadingScreen_Enqueue)
VANTOR_METHOD("Begin", &RaceLoadingScreen_Call<&RaceLoadingScreen::Begin>)
VANTOR_METHOD("Update", &RaceLoadingScreen_Call<&RaceLoadingScreen::Update>)
VANTOR_METHOD("GetLoadedObject", &RaceLoadingScreen_GetLoadedObject)
VANTOR_CLASS_END()
} // namespace game
