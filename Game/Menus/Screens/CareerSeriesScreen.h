#pragma once

// The career series scene: the three career series as cards in a scroll list (picture, title, medal
// counts and completion). The screen stays opaque until the list is built one frame after start and then
// fades in. Touching an unlocked card makes its series the chosen one and opens the career events; a
// locked card explains which series must be completed first. SeriesCard is the card's component, filled
// by the series-list builder.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/Career.h"
#include "Game/Menus/Screens/SeriesListBuilder.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct SeriesCard : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SeriesCard);
    vantor::Ref<CareerSeries> series;
    vantor::Ref<kavraengine::Component> placeholderOverlay;
    vantor::Ref<kavraengine::Component> lockBadge;
    vantor::Ref<kavraengine::Component> placeholderBadge;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UIWidget> background;
    vantor::Ref<uikit::UITexture> picture;
    vantor::Ref<uikit::UILabel> completionLabel;
    vantor::Ref<uikit::UILabel> goldLabel;
    vantor::Ref<uikit::UILabel> silverLabel;
    vantor::Ref<uikit::UILabel> bronzeLabel;

    // Unlocked: the lock badge hidden, and the placeholder badge too unless the overlay is shown.
    void Start();
    // True: the placeholder look (overlay and badge shown, counts, completion and lock hidden); false does
    // nothing.
    void SetPlaceholder(bool placeholder);
    vantor::ManagedString* GetTitle();
    void SetTitle(vantor::ManagedString* text);
    uikit::UIWidget* GetBackground() { return background.Get(); }
    void SetBackground(uikit::UIWidget* widget) { background = widget; }
    kavraengine::Texture* GetPicture();
    void SetPicture(kavraengine::Texture* texture);
    vantor::ManagedString* GetCompletion();
    void SetCompletion(vantor::ManagedString* text);
    vantor::ManagedString* GetGold();
    void SetGold(vantor::ManagedString* text);
    vantor::ManagedString* GetSilver();
    void SetSilver(vantor::ManagedString* text);
    vantor::ManagedString* GetBronze();
    void SetBronze(vantor::ManagedString* text);
};

struct CareerSeriesScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CareerSeriesScreen);
    static constexpr float kFadeInSeconds = 0.8f;

    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<SeriesListBuilder> seriesList;

    void Start();
    // After one end-of-frame wait: the three series' cards, the click callback, the fade-in.
    void BuildListNow();
    void OnSeriesClicked(kavraengine::GameObject* touched);
};
} // namespace game
