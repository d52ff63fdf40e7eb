/*
 * Gives a screen one object through which it reaches the header bar and the side bar of its scene.
 * Construct looks both bars up and keeps them; the forwarding calls test the kept bar each time
 * and pass their arguments on unchanged. The two size queries go another way: they search the
 * scene by object name at each call and measure the widget on the bar's background child, so they
 * do not depend on what Construct found. The wrapper functions at the end bind the methods to the
 * class table.
 */
#include "Game/Menus/Widgets/MenuHeader.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// The background child's widget under a bar object found by name; null when either is missing.
uikit::UIWidget* BackgroundWidget(const char* barName)
{
    Ref<ke::GameObject> bar(ke::GameObject::Find(vantor::StringNew(barName)));
    if (!ke::Object::Exists(bar.Get()))
        return nullptr;
    // The child is searched under this bar's own transform because both bars use the same name for
    // their background.
    Ref<ke::Transform> child(
        Ref<ke::Transform>(bar->get_transform())->Find(vantor::StringNew(texts::kBarBackgroundName)));
    if (!ke::Object::Exists(child.Get()))
        return nullptr;
    // The result is passed on untested; both callers check it with Exists before they read a size.
    return child->GetComponent<uikit::UIWidget>();
}

// Switches the background child and not the bar's own object, which keeps its active state. A
// missing bar or child is passed over.
void SetBackgroundActive(ke::Component* bar, bool visible)
{
    if (!ke::Object::Exists(bar))
        return;
    Ref<ke::Transform> child(
        Ref<ke::Transform>(bar->GetTransform())->Find(vantor::StringNew(texts::kBarBackgroundName)));
    if (ke::Object::Exists(child.Get()))
        Ref<ke::GameObject>(child->GetGameObject())->SetActive(visible);
}
} // namespace

// Runs the same Construct as the table's .ctor entry, so both ways of making the object look the
// bars up.
MenuHeader* MenuHeader::New()
{
    Ref<MenuHeader> header = vantor::New<MenuHeader>();
    header->Construct();
    return header.Get();
}

// A bar that does not exist at this moment stays null in this object, since no later call looks it
// up again. The bars must therefore be there before the screen makes its MenuHeader.
void MenuHeader::Construct()
{
    if (ke::Object::Exists(HeaderBar::instance.Get()))
        headerBar = HeaderBar::instance;
    Ref<ke::GameObject> side(ke::GameObject::Find(vantor::StringNew(texts::kSideBarObjectName)));
    if (ke::Object::Exists(side.Get()))
        sideBar = side->GetComponent<SideMenuBar>();
}

bool MenuHeader::HasSideBar()
{
    return ke::Object::Exists(sideBar.Get());
}

// A missing bar object, background child or widget each lead to 143; otherwise the answer is the
// widget's current width.
int32_t MenuHeader::GetSideBarWidth()
{
    if (!ke::Object::Exists(ke::GameObject::Find(vantor::StringNew(texts::kSideBarObjectName))))
        return kDefaultSideBarWidth;
    Ref<uikit::UIWidget> widget(BackgroundWidget(texts::kSideBarObjectName));
    return ke::Object::Exists(widget.Get()) ? widget->GetWidth() : kDefaultSideBarWidth;
}

float MenuHeader::GetHeaderHeight()
{
    if (!ke::Object::Exists(ke::GameObject::Find(vantor::StringNew(texts::kHeaderBarObjectName))))
        return kDefaultHeaderHeight;
    Ref<uikit::UIWidget> widget(BackgroundWidget(texts::kHeaderBarObjectName));
    return ke::Object::Exists(widget.Get()) ? static_cast<float>(widget->GetHeight()) : kDefaultHeaderHeight;
}

void MenuHeader::SetTitle(ManagedString* iconName, ManagedString* title)
{
    if (ke::Object::Exists(headerBar.Get()))
        Ref<HeaderBar>(headerBar)->SetTitle(iconName, title);
}

// Null without a side bar, so the caller has to test the result. The index is handed on without a
// range check here.
ke::Transform* MenuHeader::GetSideButton(int32_t index)
{
    return HasSideBar() ? Ref<SideMenuBar>(sideBar)->GetButton(index) : nullptr;
}

void MenuHeader::SetSideButtonSprites(SideMenuBar::NameArray* names)
{
    if (HasSideBar())
        Ref<SideMenuBar>(sideBar)->SetButtonSprites(names);
}

void MenuHeader::SetSideButtonActions(SideMenuBar::ActionList* actions)
{
    if (HasSideBar())
        Ref<SideMenuBar>(sideBar)->SetButtonActions(actions);
}

void MenuHeader::ShowSideMenu()
{
    if (HasSideBar())
        Ref<SideMenuBar>(sideBar)->SlideIn();
}

// The side bar receives onHidden; nothing here runs it. In a scene without a side bar the callback
// is therefore not called, which matters to a screen that continues from it.
void MenuHeader::HideSideMenu(vantor::Action* onHidden)
{
    if (HasSideBar())
        Ref<SideMenuBar>(sideBar)->SlideOut(onHidden);
}

// Each bar is handled on its own, so a scene with just one of them still has that one switched.
void MenuHeader::SetBarsVisible(bool visible)
{
    SetBackgroundActive(headerBar.Get(), visible);
    SetBackgroundActive(sideBar.Get(), visible);
}

namespace
{
// The wrappers take the object as their first parameter and a trailing Method pointer, which they
// ignore, and call the method of the same name.
void MenuHeader_ctor(MenuHeader* self, const Method*)
{
    Ref<MenuHeader>(self)->Construct();
}
int32_t MenuHeader_GetSideBarWidth(MenuHeader* self, const Method*)
{
    return Ref<MenuHeader>(self)->GetSideBarWidth();
}
float MenuHeader_GetHeaderHeight(MenuHeader* self, const Method*)
{
    return Ref<MenuHeader>(self)->GetHeaderHeight();
}
void MenuHeader_SetTitle(MenuHeader* self, ManagedString* icon, ManagedString* title, const Method*)
{
    Ref<MenuHeader>(self)->SetTitle(icon, title);
}
ke::Transform* MenuHeader_GetSideButton(MenuHeader* self, int32_t index, const Method*)
{
    return Ref<MenuHeader>(self)->GetSideButton(index);
}
void MenuHeader_SetSideButtonSprites(MenuHeader* self, SideMenuBar::NameArray* names, const Method*)
{
    Ref<MenuHeader>(self)->SetSideButtonSprites(names);
}
void MenuHeader_SetSideButtonActions(MenuHeader* self, SideMenuBar::ActionList* actions, const Method*)
{
    Ref<MenuHeader>(self)->SetSideButtonActions(actions);
}
void MenuHeader_ShowSideMenu(MenuHeader* self, const Method*)
{
    Ref<MenuHeader>(self)->ShowSideMenu();
}
void MenuHeader_HideSideMenu(MenuHeader* self, vantor::Action* onHidden, const Method*)
{
    Ref<MenuHeader>(self)->HideSideMenu(onHidden);
}
void MenuHeader_SetBarsVisible(MenuHeader* self, bool visible, const Method*)
{
    Ref<MenuHeader>(self)->SetBarsVisible(visible);
}
} // namespace

// The quoted names are plain text: renaming a C++ method leaves them as they are, and callers by
// name depend on them.
VANTOR_CLASS_BEGIN(MenuHeader, "", "MenuHeader", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(headerBar, vantor::kFieldPrivate)
VANTOR_FIELD(sideBar, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &MenuHeader_ctor)
VANTOR_METHOD("GetSideBarWidth", &MenuHeader_GetSideBarWidth)
VANTOR_METHOD("GetHeaderHeight", &MenuHeader_GetHeaderHeight)
VANTOR_METHOD("SetTitle", &MenuHeader_SetTitle)
VANTOR_METHOD("GetSideButton", &MenuHeader_GetSideButton)
VANTOR_METHOD("SetSideButtonSprites", &MenuHeader_SetSideButtonSprites)
VANTOR_METHOD("SetSideButtonActions", &MenuHeader_SetSideButtonActions)
VANTOR_METHOD("ShowSideMenu", &MenuHeader_ShowSideMenu)
VANTOR_METHOD("HideSideMenu", &MenuHeader_HideSideMenu)
VANTOR_METHOD("SetBarsVisible", &MenuHeader_SetBarsVisible)
VANTOR_CLASS_END()
} // namespace game
