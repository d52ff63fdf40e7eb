#pragma once

// The garage paint shop: the selected car (or, with none, a stand-in garage car of the fifth model that is
// stored nowhere) stands turned in the middle of the screen under an orbit camera; the lower third holds a
// carousel of colour swatches, one per body finish or, on the other tab, per rim finish that the player may
// choose. The centred swatch is shown on the model at once; the choice becomes the car's only on
// confirmation, and unowned finishes are paid for with soft currency. A hidden finish is offered only when
// owned or when it is the specification's default.
//
// A finish's swatch colour comes from the material's swatch-colour property, else its main colour, else a
// texel of its swatch texture; a material with none of these shows neutral grey (one error line) and the
// build goes on. A finish whose material does not load gives one error line and no swatch (the swatch
// indices stay consecutive); a swatch prefab without its swatch component gives one error line and no
// swatches.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Vehicle/CarModel.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct PaintShopScreen;
struct TouchOrbitCamera;

// Lets the orbit camera follow only the one-finger drags that begin inside its touch area: at each single
// touch's start it switches the camera's orbit on when the touch lies in the area and off otherwise (the
// camera's zoom and view are kept). Placed on the camera's object before the camera, so that it decides
// before the camera reads the touch.
struct OrbitAreaGate : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OrbitAreaGate);
    vantor::Ref<TouchOrbitCamera> camera;
    vantor::Ref<ScreenArea> area;

    void Update();
    // The decision for a touch that begins at the screen point (pixels, origin bottom left).
    void OnTouchBegan(float x, float y);
};

// The state of SelectTab's search for the swatch of the chosen finish: the last match wins.
struct FinishIndexFinder : vantor::Object
{
    VANTOR_DECLARE_CLASS(FinishIndexFinder);
    int32_t count;
    int32_t foundIndex;
    vantor::Ref<PaintShopScreen> screen;

    static FinishIndexFinder* New(PaintShopScreen* screen);
    void Visit(FinishOption* finish, FinishOption* chosen);
};

struct PaintShopScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PaintShopScreen);
    using BodyList = vantor::List<vantor::Ref<BodyFinishOption>>;
    using RimList = vantor::List<vantor::Ref<RimFinishOption>>;

    static constexpr float kSwatchSpacing = 100.0f;
    static constexpr float kCarouselTop = 0.66f; // the carousel's drags: the lower 34 %
    static constexpr kavraengine::Color kTabColour{0.4f, 0.4f, 0.4f, 1.0f};
    static constexpr kavraengine::Color kNoColour{0.5f, 0.5f, 0.5f, 1.0f};

    vantor::Ref<kavraengine::Component> bodyTab;
    vantor::Ref<kavraengine::Component> rimTab;
    vantor::Ref<kavraengine::GameObject> applyButton;
    vantor::Ref<kavraengine::GameObject> buyButton;
    vantor::Ref<uikit::UILabel> finishNameLabel;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<CarModel> carModel;
    int32_t activeTab;
    vantor::Ref<GarageCar> car;
    vantor::Ref<SwipeCarousel> carousel;
    vantor::Ref<BodyFinishOption> chosenBody;
    vantor::Ref<RimFinishOption> chosenRim;
    vantor::Ref<kavraengine::GameObject> paintRoot;
    vantor::Ref<kavraengine::GameObject> swatchContainer;
    vantor::Ref<kavraengine::GameObject> carRoot;
    vantor::Ref<BodyList> shownBodyFinishes;
    vantor::Ref<RimList> shownRimFinishes;
    int32_t balance;
    int32_t price;
    int32_t itemsToBuy;

    void Construct();
    void Start();
    void SelectTab(kavraengine::Component* pressed);
    void ClearSwatches();
    void BuildBodySwatches();
    void BuildRimSwatches();
    void OnSwatchClicked(PaintColourSwatch* swatch);
    void PreviewBody();
    void PreviewRims();
    void ComputePrice();
    void RefreshBuyButtons();
    void OnBuyPressed();
    void CommitPurchase();

    // The swatch colour of a finish material (the grey of kNoColour, with one error line naming the
    // finish, when the material gives none).
    static kavraengine::Color SwatchColourOf(kavraengine::Material* material, FinishOption* finish);

private:
    // One swatch at position n under the container for the colour; false (one error line) without one.
    bool AddSwatch(int32_t n, kavraengine::Color colour);
};
} // namespace game
