#pragma once

// The kit shop: the selected car (or the default garage car) is shown turned, with a 3D preview of every
// offered body kit side by side on a swipe carousel; the kit under the carousel's card is fitted to the
// shown car as the player swipes. An unowned kit (other than the stock kit, the first card) is bought with
// soft currency after a confirmation; an owned or stock kit is fitted after a confirmation. Bought kits are
// kept in the profile's owned records, the fitted kit on the garage car, and both are saved.
//
// The offered kits: the car's stock kit first, then the catalogue kits whose record key carries the kit
// marker and that are owned or offered without owning them. A kit model that loads nothing gives one error
// line and no card (the cards' ids stay consecutive). With no kit at all both buttons stay hidden, no
// preview is made and the carousel counts 0 cards.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Menus/Widgets/MenuBars.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/TouchTarget.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct KitShopScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(KitShopScreen);
    using KitList = vantor::List<vantor::Ref<CarBodyKit>>;

    static constexpr float kCardSpacing = 256.0f;
    static constexpr float kCarouselTop = 0.59f;
    static constexpr float kPreviewScale = 200.0f;

    vantor::Ref<kavraengine::Component> buyButton;
    vantor::Ref<kavraengine::Component> fitButton;
    vantor::Ref<kavraengine::GameObject> carouselHolder;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<GarageCar> car;
    vantor::Ref<kavraengine::GameObject> carBody;
    vantor::Ref<HeaderBar> headerBar;
    vantor::Ref<SideMenuBar> sideMenuBar;
    vantor::Ref<SwipeCarousel> carousel;
    vantor::Ref<KitList> kits;
    vantor::Ref<RimFinishOption> savedRimFinish;

    // The empty action of the popups' other button, made once.
    static vantor::Ref<vantor::Action> s_DoNothing;

    void Construct();
    void Start();
    void OnCardChanged();
    void OnPreviewTapped(TouchTarget* target);
    void AddStockKit(CarEntry* entry);
    void RefreshButtons();
    void OnBuy();
    void OnFit();
    void ConfirmBuy(int32_t price);
    void ConfirmFit();
    static void DoNothing() {}
    static vantor::Action* DoNothingAction();

    // The kit under the carousel's card (null before the cards are built, without kits or with the index
    // outside them).
    CarBodyKit* CardKit();
    // Whether the kit is the car's fitted one (record keys compared).
    bool IsCarKit(CarBodyKit* kit);
    // Builds the previews and sets up the carousel (the coroutine's step after its end-of-frame wait).
    void BuildPreviewCards();
};

// The confirm action of the purchase popup: holds the price it was offered at.
struct KitPurchase : vantor::Object
{
    VANTOR_DECLARE_CLASS(KitPurchase);
    vantor::Ref<KitShopScreen> screen;
    int32_t price;
    static vantor::Action* For(KitShopScreen* screen, int32_t price);
    void Confirm();
};
} // namespace game
