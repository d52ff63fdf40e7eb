#pragma once

// The race UI's small animated panels: the result-target sequence that reveals up to three target marks
// after a race, the result notice panel of seven kinds, the HUD's two-line notice banner and a slide-in
// box. Each plays the UI kit's tweens of scene-placed widgets, schedules its timed steps as delayed
// invokes of its own methods by name (so they follow the game's time scale) and reports back through a
// parameterless callback; a missing callback is skipped, a missing tween, label or sprite raises the
// runtime's null-reference exception at its first use. Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Up to three marks after a race: the target reached, the zone count reached (equal counts), the lap
// clean. Each reveal comes 1.2 s after the one before; the end is reported 1.2 s after the last reveal.
// The schedule time keeps growing across calls on one panel. A result index outside the result lists
// raises the runtime's argument-out-of-range exception.
struct ResultTargetsPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ResultTargetsPanel);

    vantor::Ref<vantor::Action> onFinished;
    vantor::Ref<kavraengine::AudioSource> revealSound;
    vantor::Ref<uikit::UITween> markTweenA1;
    vantor::Ref<uikit::UITween> markTweenA2;
    vantor::Ref<uikit::UITween> markTweenB1;
    vantor::Ref<uikit::UITween> markTweenB2;
    vantor::Ref<uikit::UITween> markTweenC1;
    vantor::Ref<uikit::UITween> markTweenC2;
    vantor::Ref<uikit::UILabel> targetLabel;
    vantor::Ref<uikit::UITween> markTweenA3;
    vantor::Ref<uikit::UITween> markTweenA4;
    vantor::Ref<uikit::UITween> markTweenB3;
    vantor::Ref<uikit::UITween> markTweenB4;
    vantor::Ref<uikit::UITween> markTweenC3;
    vantor::Ref<uikit::UITween> markTweenC4;
    float elapsed; // [s] the running schedule

    void StartSequence();
    void RevealFirst();
    void RevealSecond();
    void RevealThird();
    void PlaySound();
    void NotifyFinished();
};

// The panel after a career event: kinds 0-2 a medal icon and caption, 3-6 the failure captions; other
// kinds change nothing.
struct ResultNoticePanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ResultNoticePanel);

    vantor::Ref<vantor::Action> onShown;
    vantor::Ref<vantor::Action> onHidden;
    vantor::Ref<uikit::UISprite> icon;
    vantor::Ref<uikit::UILabel> subtitleLabel;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UITween> tween1;
    vantor::Ref<uikit::UITween> tween2;
    vantor::Ref<uikit::UITween> tween3;
    vantor::Ref<uikit::UITween> tween4;
    vantor::Ref<uikit::UITween> tween5;
    vantor::Ref<uikit::UITween> tween6;
    vantor::Ref<uikit::UITween> tween7;
    vantor::Ref<uikit::UITween> tween8;

    // Every tween reset, then every tween played forward.
    void Show();
    void SetKind(int32_t kind);
    // Tweens 2-8 played back (tween 1 stays).
    void Hide();
    void NotifyShown();
    void NotifyHidden();
};

// The HUD's two-line notice: shown when its object becomes active, hidden again after 5 s unless hidden
// earlier; the optional extra element follows 2 s later.
struct NoticeBanner : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(NoticeBanner);

    vantor::Ref<vantor::Action> onHidden;
    vantor::Ref<uikit::UITween> tween1;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<uikit::UILabel> subtitleLabel;
    vantor::Ref<uikit::UITween> tween2;
    vantor::Ref<uikit::UITween> tween3;
    vantor::Ref<uikit::UITween> tween4;
    vantor::Ref<uikit::UITween> tween5;
    vantor::Ref<uikit::UITween> extraTweenA;
    vantor::Ref<uikit::UITween> extraTweenB;
    vantor::Ref<vantor::ManagedString> title;
    vantor::Ref<vantor::ManagedString> subtitle;
    bool withExtra;
    bool hiding;

    void OnEnable() { Show(); }
    void Show();
    void Hide();
    void NotifyHidden();

    vantor::ManagedString* GetTitle() { return title.Get(); }
    void SetTitle(vantor::ManagedString* text);
    vantor::ManagedString* GetSubtitle() { return subtitle.Get(); }
    void SetSubtitle(vantor::ManagedString* text);
    bool GetWithExtra() { return withExtra; }
    void SetWithExtra(bool value) { withExtra = value; }
};

// A box that slides 25 units down into place and fades in after `delay`, and back out.
struct SlideInBox : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SlideInBox);

    vantor::Ref<vantor::Action> onHidden;
    vantor::Ref<uikit::UILabel> label;
    vantor::Ref<uikit::UISprite> sprite;
    vantor::Ref<uikit::UITexture> textureWidget;
    vantor::Ref<uikit::TweenPosition> slideTween;
    vantor::Ref<uikit::UITween> fadeTween;
    vantor::Ref<vantor::ManagedString> text;
    vantor::Ref<vantor::ManagedString> spriteName;
    int32_t tag; // carried for the box's owner
    float delay; // [s] default 0.5

    void Construct();
    void Show();
    void Hide();
    void NotifyHidden();

    vantor::ManagedString* GetText() { return text.Get(); }
    void SetText(vantor::ManagedString* value);
    vantor::ManagedString* GetSpriteName() { return spriteName.Get(); }
    void SetSpriteName(vantor::ManagedString* value);
    // The widget's texture; a value that is not a texture reads and writes as none.
    vantor::Object* GetTexture();
    void SetTexture(vantor::Object* value);
    int32_t GetTag() { return tag; }
    void SetTag(int32_t value) { tag = value; }
    float GetDelay() { return delay; }
    // Also both tweens' delays.
    void SetDelay(float value);
};
} // namespace game
