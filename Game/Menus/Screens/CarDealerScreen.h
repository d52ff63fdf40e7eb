#pragma once

// The car dealer scene: the roster models of the brand chosen on the brand selection as thumbnails on a
// swipeable paged grid, the chosen model shown turned with its logo, badge, prices, specification line,
// class badge and owned marker, and its sale for the game's currencies through the one purchase flow;
// after a purchase the main screen opens with the new car selected. CarSpecPanel formats a car's price and
// dimensions into labels.
//
// The thumbnail carousel takes drags in the lower 34 % of the screen only (a drag on the model turns the
// model, not the page): the paged grid gives it a whole-screen area, which the dealer replaces right after
// the build. A brand without roster cars (or a start index past them) shows no model and hides the buy
// button and the prices.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/GarageCar.h"
#include "Game/Menus/Screens/SeriesListBuilder.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarDealerScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarDealerScreen);
    using CarList = vantor::List<vantor::Ref<GarageCar>>;
    static constexpr float kTouchAreaTop = 0.66f; // the carousel's drags: the lower 34 %
    static constexpr int32_t kLogoWidth = 100;

    vantor::Ref<kavraengine::GameObject> thumbnailContainer;
    vantor::Ref<kavraengine::GameObject> thumbnailArea;
    vantor::Ref<uikit::UIGrid> thumbnailGrid;
    vantor::Ref<uikit::UISprite> brandLogo;
    vantor::Ref<uikit::UISprite> modelBadge;
    vantor::Ref<uikit::UILabel> softPriceLabel;
    vantor::Ref<uikit::UILabel> hardPriceLabel;
    vantor::Ref<uikit::UILabel> specLabel;
    vantor::Ref<ClassBadge> classBadge;
    vantor::Ref<uikit::UIWidget> ownedMarker;
    vantor::Ref<SwipeCarousel> carousel;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<PagedGrid> pagedGrid;
    int32_t startIndex;
    vantor::Ref<GarageCar> chosenCar;
    vantor::Ref<CarModel> carModel;
    vantor::Ref<CarList> brandCars;
    vantor::Ref<kavraengine::GameObject> buyButton; // hidden with the prices when there is no car to sell

    void Start();
    void ShowBrandLogo();
    void ShowModelBadge();
    void ShowPrices();
    void ShowSpecText();
    void UpdateOwnedMarker();
    void ShowCarClass();
    // The thumbnail's name is a model name; the model on show already: nothing.
    void OnCarChosen(kavraengine::GameObject* thumbnail);
    void OnBuy();
    void Buy();
    void OnBoughtContinue();

    // The roster cars of a brand (a new stock garage car per roster entry), in roster order.
    static CarList* BrandCarsOf(int32_t brand);

private:
    void BuildModel();
    void ShowChosenCar();
};

struct CarSpecPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarSpecPanel);
    vantor::Ref<uikit::UILabel> priceLabel;
    vantor::Ref<uikit::UILabel> lengthLabel;
    vantor::Ref<uikit::UILabel> widthLabel;
    vantor::Ref<uikit::UILabel> heightLabel;
    vantor::Ref<uikit::UILabel> massLabel;
    vantor::Ref<uikit::UILabel> engineLabel;
    vantor::Ref<uikit::UILabel> driveLabel;

    void Show(GarageCar* car);
    // Thousands grouped with the number pattern ("N0": 12500 → "12,500").
    static vantor::ManagedString* FormatNumber(int32_t value);
};
} // namespace game
