#pragma once

// The track select carousel: the tracks of the chosen game mode as cards on a swipe carousel, one per page,
// with page dots. A card shows the track, the best medal and result in the chosen mode and variant, the
// target time with its reward and, while locked, the unlock price. Its own button offers the centred track
// for the game's currencies; its race button starts the race on the centred track. The centred track is
// the current track from the first jump on, and the carousel reopens on the track centred last.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TrackCard : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackCard);
    struct CardCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(CardCallback);
        static CardCallback* New(vantor::Object* target, const char* methodName);
        void Invoke(TrackCard* card);
    };

    vantor::Ref<CardCallback> onClick;
    vantor::Ref<CardCallback> onSecondClick;
    int32_t index;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UILabel> priceLabel;
    vantor::Ref<uikit::UIWidget> lockOverlayA;
    vantor::Ref<uikit::UIWidget> lockOverlayB;
    vantor::Ref<uikit::UITexture> imageTexture;
    vantor::Ref<uikit::UISprite> trackSprite;
    vantor::Ref<uikit::UISprite> medalSprite;
    vantor::Ref<kavraengine::GameObject> targetTimeObject;
    vantor::Ref<uikit::UILabel> targetTimeLabel;
    vantor::Ref<uikit::UILabel> rewardLabel;
    vantor::Ref<uikit::UILabel> bestResultLabel;

    void SetTitle(vantor::ManagedString* text);
    void SetImage(kavraengine::Texture* texture);
    void SetTrackSprite(vantor::ManagedString* name);
    // Black: no medal.
    void ClearMedal();
    // Each: nothing when false, else white with its medal sprite.
    void ShowBronze(bool shown);
    void ShowSilver(bool shown);
    void ShowGold(bool shown);
    void SetTargetTime(vantor::ManagedString* text);
    void SetReward(vantor::ManagedString* text);
    void SetBestResult(vantor::ManagedString* text);
    void HideTargetTime();
    void SetPrice(vantor::ManagedString* text);
    // Both lock overlays and the price label off.
    void ShowUnlocked();
    void OnClick();
    void OnSecondClick();
    vantor::ManagedString* GetTitle();
    vantor::ManagedString* GetPrice();
    kavraengine::Texture* GetImage();
    vantor::ManagedString* GetTrackSpriteName();
};

struct TrackSelectScreen;

// The purchase's success action: the screen and the card that was tapped.
struct TrackBoughtClosure : vantor::Object
{
    VANTOR_DECLARE_CLASS(TrackBoughtClosure);
    vantor::Ref<TrackSelectScreen> screen;
    vantor::Ref<TrackCard> card;

    static vantor::Action* Make(TrackSelectScreen* screen, TrackCard* card);
};

struct TrackSelectScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TrackSelectScreen);

    static constexpr float kCardSpacing = 900.0f;
    static constexpr float kCardHeight = 45.0f; // the cards' local y
    static constexpr float kPageTurnFraction = 0.25f;

    vantor::Ref<kavraengine::Transform> cardContainer;
    vantor::Ref<SwipeCarousel> carousel;
    vantor::Ref<PageDots> dotIndicator;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<TrackDefinition::List> tracks;

    static int32_t lastTrackIndex; // for the whole run, 0 at program start

    void Construct();
    void Start();
    void BuildTrackList();
    void OnTrackCentred();
    void OnTrackCardTapped(TrackCard* card);
    void OnRaceButton();
    // The purchase's success: the centred track marked and saved, the tapped card unlocked, the popup hidden.
    void OnTrackBought(TrackCard* tapped);
    // The tracks of a game mode: 1 and 2 four, 3 three, 4 six, any other none.
    static TrackDefinition::List* TracksForMode(int32_t gameMode);

private:
    void BuildCard(TrackDefinition* track, int32_t index);
    TrackDefinition* CentredTrack();
};
} // namespace game
