/*
 * Fills a popup list with the full names of the catalogue's cars and turns a choice in it into a
 * fetch of the online board for that car. The list holds text only, so the chosen text is matched
 * back to its position, and that position indexes a newly built catalogue list. This works only
 * while BuildAll gives the same cars in the same order on every call.
 */
#include "Game/Menus/Screens/LeaderboardCarPicker.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Data/CatalogueCarList.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Stands ahead of Init, which needs its address for the change delegate; the class table registers
// the same function by name.
void Picker_OnCarChosen(LeaderboardCarPicker* self, const Method*)
{
    Ref<LeaderboardCarPicker>(self)->OnCarChosen();
}
} // namespace

void LeaderboardCarPicker::Start()
{
    navigator = SceneNavigator::New();
    header = screenparts::HeaderWithOneSideButton(this, texts::kLeaderboardPickerIcon,
                                                  vantor::StringNew(texts::kLeaderboardPickerTitle),
                                                  texts::kLeaderboardPickerHomeSprite, "GoHome");
}

void LeaderboardCarPicker::GoHome(ke::GameObject*)
{
    navigator->GoToScene(SceneId::MainMenu);
}

void LeaderboardCarPicker::Init()
{
    // The items go in before the handler is added, since OnCarChosen looks the chosen value up
    // among them.
    FillCarList();
    Ref<uikit::UIPopupList> list(carList);
    uikit::EventDelegate::Add(list->onChange.Get(), vantor::DelegateNew<vantor::Action>(
                                                        this, vantor::MethodOf<&Picker_OnCarChosen>()));
}

// Appends in catalogue order to whatever the list holds. An item's position must stay equal to its
// car's catalogue index.
void LeaderboardCarPicker::FillCarList()
{
    Ref<uikit::UIPopupList> list(carList);
    Ref<CatalogueCarList::List> cars(CatalogueCarList::BuildAll());
    for (int32_t i = 0; i < cars->Count(); ++i)
        list->items->Add(Ref<GarageCar>(cars->At(i))->GetFullName());
}

void LeaderboardCarPicker::OnCarChosen()
{
    Ref<uikit::UIPopupList> list(carList);
    Ref<ManagedString> value(list->GetValue());
    // -1 means not found. The loop ends at the first match, so of two equal names the earlier one
    // is taken.
    int32_t position = -1;
    for (int32_t i = 0; i < list->items->Count() && position < 0; ++i)
        if (vantor::StringEquals(list->items->At(i).Get(), value.Get()))
            position = i;
    Ref<CatalogueCarList::List> cars(CatalogueCarList::BuildAll());
    if (position < 0 || position >= cars->Count())
    {
        ke::Debug::LogError(vantor::StringNew(texts::kLeaderboardPickNotListedLog));
        return;
    }
    Ref<LeaderboardScreen> board(LeaderboardScreen::Instance);
    if (!ke::Object::Exists(board.Get()))
    {
        ke::Debug::LogError(vantor::StringNew(texts::kLeaderboardPickNoScreenLog));
        return;
    }
    // The old entries are cleared before the new car's board is asked for.
    board->ShowPlayerRow = false;
    board->ClearEntries();
    board->FetchBoard(cars->At(position).Get(), kBoardMode, GameGlobals::CurrentTrack.Get());
}

namespace
{
void Picker_ctor(LeaderboardCarPicker* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<LeaderboardCarPicker>(self).Get());
}
// Init has no entry of its own in the class table, so it is run from here, after Start.
void Picker_Start(LeaderboardCarPicker* self, const Method*)
{
    Ref<LeaderboardCarPicker> picker(self);
    picker->Start();
    picker->Init();
}
void Picker_FillCarList(LeaderboardCarPicker* self, const Method*)
{
    Ref<LeaderboardCarPicker>(self)->FillCarList();
}
void Picker_GoHome(LeaderboardCarPicker* self, ke::GameObject* clicked, const Method*)
{
    Ref<LeaderboardCarPicker>(self)->GoHome(clicked);
}
} // namespace

VANTOR_CLASS_BEGIN(LeaderboardCarPicker, "", "LeaderboardCarPicker", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(header, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_FIELD(carList, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Picker_ctor)
VANTOR_METHOD("Start", &Picker_Start)
VANTOR_METHOD("FillCarList", &Picker_FillCarList)
VANTOR_METHOD("OnCarChosen", &Picker_OnCarChosen)
VANTOR_METHOD("GoHome", &Picker_GoHome)
VANTOR_CLASS_END()
} // namespace game
