#include "Game/Menus/Screens/ScreenParts.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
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
ManagedString* FormatKey(const char* key, std::initializer_list<ManagedString*> args)
{
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> array =
        vantor::ArrayOf<Ref<vantor::Object>>::New(static_cast<int32_t>(args.size()));
    int32_t i = 0;
    for (ManagedString* arg : args)
        (*array)[i++] = arg;
    return Localisation::Format(vantor::StringNew(key), array.Get());
}

void PlayTweens(std::initializer_list<uikit::UITween*> tweens, bool forward)
{
    for (uikit::UITween* each : tweens)
        if (Ref<uikit::UITween> tween = each; ke::Object::Exists(tween.Get()))
            tween->Play(forward);
}

void RunIfSet(vantor::Action* callbackArg)
{
    if (Ref<vantor::Action> callback = callbackArg; callback.Get() != nullptr)
        vantor::DelegateInvoke<void>(callback.Get());
}

ManagedString* UpperLocalised(const char* key)
{
    return vantor::StringToUpperInvariant(Ref<ManagedString>(Localisation::Get(key)).Get());
}

void PlaceUnder(ke::Transform* transformArg, ke::Transform* parent, ke::Vector3 local)
{
    Ref<ke::Transform> transform(transformArg);
    transform->set_parent(parent);
    transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    transform->set_localPosition(local);
}
MenuHeader* HeaderWithOneSideButton(ke::ScriptBehaviour* screenArg, const char* icon, ManagedString* titleArg,
                                    const char* sprite, const char* handler)
{
    Ref<ke::ScriptBehaviour> screen(screenArg);
    Ref<ManagedString> title(titleArg);
    Ref<MenuHeader> header(MenuHeader::New());
    header->SetTitle(vantor::StringNew(icon), title.Get());
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(sprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    actions->Add(GameObjectCallback::New(screen.Get(), vantor::FindMethod(screen->klass, handler, 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    return header.Get();
}
} // namespace game::screenparts
