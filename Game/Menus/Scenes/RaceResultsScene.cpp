/*
 * Builds the race results scene and fills the screen's fields as each part is made. The sounds
 * hang under a root of their own, while the results panel, the next panel, the button row and the
 * video button go under the UI root. The tweens made here are set up but disabled, so nothing
 * moves or fades until they are enabled, and the parts that must not show at first are inactive or
 * scaled down. The order of the row labels in the screen's lists ties each title to its amount.
 */
#include "Game/Menus/Scenes/RaceResultsScene.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiTweens.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
constexpr int32_t kRows = 5;
constexpr float kRowTop = 60.0f;
// The rows sit at y 60, 10, -40, -90 and -140. More rows or a larger step would run into the total
// at y -210.
constexpr float kRowStep = 50.0f;
constexpr float kRowSlide = 400.0f; // [units] the titles come in from the right
constexpr float kFadeSeconds = 0.4f;
constexpr float kNextPanelWaitingScale = 0.01f;

// Disabling it right after it is added keeps the tween from playing, which also gives the caller
// time to set its end points.
template <class Tween> Tween* DisabledTween(const PrefabBuilder& b, ke::GameObject* object)
{
    Ref<Tween> tween(b.Add<Tween>(object));
    tween->duration = kFadeSeconds;
    tween->set_enabled(false);
    return tween.Get();
}

// Stores the end points only; the alpha the object has now is not written here.
uikit::TweenAlpha* Fade(const PrefabBuilder& b, ke::GameObject* object, float from, float to)
{
    Ref<uikit::TweenAlpha> fade(DisabledTween<uikit::TweenAlpha>(b, object));
    fade->from = from;
    fade->to = to;
    return fade.Get();
}

// A panel of its own whose alpha the tween drives.
uikit::TweenAlpha* FadingPanel(const PrefabBuilder& b, ke::GameObject* parent, const char* name, float from,
                               float to, ke::GameObject** object)
{
    *object = b.Object(name, parent);
    // The alpha tween needs a widget to act on. This one draws nothing itself, but its alpha
    // carries down to the widgets beneath it, so the whole panel fades as one.
    b.Add<uikit::UIWidget>(*object);
    return Fade(b, *object, from, to);
}

// Unlike the label buttons, this one is given no handler name. The screen gets the button
// component itself and has to attach to it.
PressReleaseButton* PanelButton(const PrefabBuilder& b, ke::GameObject* parent, const char* name, float x)
{
    Ref<ke::GameObject> object(b.Object(name, parent, x, 0.0f));
    b.Sprite(object.Get(), 180, 64, 3);
    b.Add<uikit::UIEventTrigger>(object.Get());
    Ref<PressReleaseButton> button(b.Add<PressReleaseButton>(object.Get()));
    button->label = b.Label(object.Get(), "Label", 0.0f, 0.0f, 160, 40);
    // The collider is fitted to the object's widget, so it comes after the sprite that gives the
    // 180 x 64 size.
    uikit::NGUITools::AddWidgetCollider(object.Get());
    return button.Get();
}

// Leaves the audio source without a clip; nothing in this builder sets one.
ke::AudioSource* Sound(const PrefabBuilder& b, ke::GameObject* parent, const char* name)
{
    return Ref<ke::GameObject>(b.Object(name, parent))->AddComponent<ke::AudioSource>();
}
} // namespace

RaceResultsScreen* BuildRaceResultsScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("RaceResults", nullptr));
    Ref<RaceResultsScreen> screen(b.Add<RaceResultsScreen>(root.Get()));
    screen->tickSound = Sound(b, root.Get(), "Tick");
    screen->rowDoneSound = Sound(b, root.Get(), "RowDone");
    screen->rowShowSound = Sound(b, root.Get(), "RowShow");

    // May be null, in which case the panels below are made without a parent.
    Ref<ke::GameObject> ui(PrefabBuilder::UiRoot());
    ke::GameObject* panelObject = nullptr;
    // Running from 1 to 0, this tween takes the panel away. Until it plays, the panel stands at
    // full alpha.
    screen->resultsPanelTween = FadingPanel(b, ui.Get(), "ResultsPanel", 1.0f, 0.0f, &panelObject);
    Ref<ke::GameObject> panel(panelObject);
    screen->trackAtlas = hooks.atlas;
    screen->trackImage = b.Sprite(b.Object("TrackImage", panel.Get(), -300.0f, 160.0f), 180, 102, 2);
    screen->timeCaption = b.Label(panel.Get(), "TimeCaption", -60.0f, 190.0f);
    screen->timeLabel = b.Label(panel.Get(), "Time", 160.0f, 190.0f);
    screen->bestCaption = b.Label(panel.Get(), "BestCaption", -60.0f, 140.0f);
    screen->bestLabel = b.Label(panel.Get(), "Best", 160.0f, 140.0f);
    Ref<ke::GameObject> badge(b.Object("NewRecord", panel.Get(), 330.0f, 190.0f));
    // The screen holds the sprite, while it is the badge's game object that is switched off, so
    // showing the badge means activating that object.
    screen->newRecordBadge = b.Sprite(badge.Get(), 120, 40, 3);
    badge->SetActive(false);
    for (int32_t row = 0; row < kRows; ++row)
    {
        const float y = kRowTop - kRowStep * static_cast<float>(row);
        const std::string index = std::to_string(row);
        Ref<uikit::UILabel> title(b.Label(panel.Get(), ("Row" + index).c_str(), -120.0f, y));
        Ref<ke::GameObject> titleObject(title->GetGameObject());
        // The label is built at its resting place, x -120, and the slide ends there. Its start is
        // x -120 + 400 = 280, used only once the tween runs.
        Ref<uikit::TweenPosition> slide(DisabledTween<uikit::TweenPosition>(b, titleObject.Get()));
        slide->from = ke::Vector3{-120.0f + kRowSlide, y, 0.0f};
        slide->to = ke::Vector3{-120.0f, y, 0.0f};
        Fade(b, titleObject.Get(), 0.0f, 1.0f);
        screen->rowTitleLabels->Add(title);
        Ref<uikit::UILabel> amount(b.Label(panel.Get(), ("Amount" + index).c_str(), 220.0f, y));
        // The amounts fade in where they stand; only the titles slide.
        Fade(b, Ref<ke::GameObject>(amount->GetGameObject()).Get(), 0.0f, 1.0f);
        // Titles and amounts are added once per row in the same order, so one index gives both
        // labels of a row. The screen must already have both lists when it is constructed, since
        // nothing here creates them.
        screen->rowAmountLabels->Add(amount);
    }
    // In the same column as the amounts, 70 units below the last of them.
    screen->totalLabel = b.Label(panel.Get(), "Total", 220.0f, -210.0f);
    screen->numberLabelA = b.Label(panel.Get(), "NumberA", -400.0f, -210.0f);
    screen->numberLabelB = b.Label(panel.Get(), "NumberB", -300.0f, -210.0f);

    // The next panel, grown in once the results panel has gone (after Continue has counted the race): home,
    // or on to the track select. It waits at a hundredth of its size, where its buttons are too small to
    // take a tap.
    Ref<ke::GameObject> next(b.Object("NextPanel", ui.Get()));
    b.Add<uikit::UIWidget>(next.Get());
    Ref<uikit::TweenScale> grow(DisabledTween<uikit::TweenScale>(b, next.Get()));
    grow->from = ke::Vector3{kNextPanelWaitingScale, kNextPanelWaitingScale, kNextPanelWaitingScale};
    grow->to = ke::Vector3::One();
    // The disabled tween does not apply its start value, so the scale is set by hand. Taking it
    // from the tween keeps the two equal, and the panel grows without a jump.
    Ref<ke::Transform>(next->get_transform())->set_localScale(grow->from);
    screen->nextPanelTween = grow;
    // The two buttons mirror each other about x 0, at -150 and 150. These are places in the
    // full-sized panel: while it waits at 0.01 the home button is only 1.5 units from the middle.
    b.LabelButton(next.Get(), "NextHome", kResultsNextHome[0], kResultsNextHome[1], screen.Get(), "OnHome");
    b.LabelButton(next.Get(), "NextTrackSelect", -kResultsNextHome[0], kResultsNextHome[1], screen.Get(),
                  "OnGoToScene16");

    Ref<ke::GameObject> buttons(b.Object("Buttons", ui.Get(), 0.0f, -280.0f));
    screen->buttonsPanel = b.Add<uikit::UIWidget>(buttons.Get());
    b.LabelButton(buttons.Get(), "Continue", 0.0f, 0.0f, screen.Get(), "OnContinue");
    // With Continue at x 0 the row has five places 195 units apart. The 180-wide buttons leave 15
    // units between neighbours at 195 and 390.
    screen->button1 = PanelButton(b, buttons.Get(), "FreeDrive", -390.0f);
    screen->button2 = PanelButton(b, buttons.Get(), "Retry", -195.0f);
    screen->button3 = PanelButton(b, buttons.Get(), "Home", 195.0f);
    screen->button4 = PanelButton(b, buttons.Get(), "TrackSelect", 390.0f);
    // Switching off the parent hides the five buttons together, so activating this one object
    // brings them all back.
    buttons->SetActive(false);

    Ref<ke::GameObject> video(b.Object("Video", ui.Get(), 420.0f, 200.0f));
    b.Sprite(video.Get(), 120, 120, 4);
    // The clickable is given the object here, after its sprite has been added.
    b.Clickable(video.Get(), screen.Get(), "OnWatchVideo");
    screen->videoButton = video;
    return screen.Get();
}
} // namespace game
