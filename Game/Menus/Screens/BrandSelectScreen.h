#pragma once

// The brand selection scene: one logo button per car brand (the no-brand value excepted) in a grid, in
// ascending order of value; a tap stores the brand for the car dealer and opens it. The logo's sprite name
// drops what the logo pattern matches; the button's object keeps the brand's full name, which the tap
// reads back.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The brand chosen last (a CarBrand value), read by the car dealer; for the whole run.
struct DealerSelection : vantor::Object
{
    VANTOR_DECLARE_CLASS(DealerSelection);
    static int32_t selectedBrand;
};

struct BrandSelectScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BrandSelectScreen);
    static constexpr float kScaleAspect2 = 0.82f;
    static constexpr float kScaleAspect1 = 0.71f;

    vantor::Ref<uikit::UIGrid> brandGrid;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;

    void Awake();
    void Start();
    // A name that is no brand's writes one error line and changes nothing.
    void OnBrandClicked(kavraengine::GameObject* button);

    // The logo prefix + the name with every match of the logo pattern removed.
    static vantor::ManagedString* LogoSpriteName(vantor::ManagedString* brandName);
};
} // namespace game
