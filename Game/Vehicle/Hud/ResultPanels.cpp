/*
 * Runs the animated panels that present results and notices: a timed series of target marks, a
 * notice with eight tweens, a banner that hides itself and a box that slides in. They share one
 * pattern: set the delays, reset the tweens, play them forward to show and in reverse to hide,
 * then raise an optional callback to the owner. Timed steps are scheduled by method name, so the
 * names passed to Schedule must also stand in the class tables at the end. Texts and kinds are set
 * separately from Show, which only plays the animation.
 */
#include "Game/Vehicle/Hud/ResultPanels.h"

#include <string>

#include "Game/App/Localisation/Localisation.h"
#include "Game/GameTexts.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using uikit::UITween;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kRevealStep = 1.2f; // [s] between the reveals, and from the last one to the end
// The sound starts this long after its reveal's tweens are set off.
constexpr float kRevealSoundDelay = 0.3f;
// Counted from Show, so it includes the time the tweens take to come in; the extra part, delayed
// by 2 s, has at most 3 s before the hide.
constexpr float kBannerShownFor = 5.0f;
constexpr float kBannerExtraDelay = 2.0f;

void Reset(const Ref<UITween>& tween)
{
    tween->ResetToBeginning();
}
void Forward(const Ref<UITween>& tween)
{
    tween->PlayForward();
}
void Reverse(const Ref<UITween>& tween)
{
    tween->PlayReverse();
}
void Delay(const Ref<UITween>& tween, float seconds)
{
    tween->delay = seconds;
}

// Callbacks are optional: an owner that set none is simply not told.
void RaiseIfSet(const Ref<vantor::Action>& callback)
{
    if (callback)
        vantor::DelegateInvoke<void>(callback.Get());
}

// The method is found by its name when the time is up, so it must be registered in the class table
// under exactly this string.
void Schedule(ke::ScriptBehaviour* self, const char* method, float seconds)
{
    self->Invoke(vantor::StringNew(method), seconds);
}

// The managed entry of a parameterless operation (the delayed invokes and the finished callbacks).
template <class T, void (T::*Fn)()> void Entry(T* self, const Method*)
{
    // The Ref refers to the object for the whole call, even if the method's callback makes others
    // let go of it.
    Ref<T> held(self);
    (held.operator->()->*Fn)();
}
// The delegate is bound to this object and to the same entry the class table uses.
template <class T, void (T::*Fn)()> vantor::Action* ActionOf(T* self)
{
    return vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&Entry<T, Fn>>());
}
} // namespace

// The result-target sequence

void ResultTargetsPanel::StartSequence()
{
    // The reveals are scheduled at fixed times from now, while elapsed adds up one step for each
    // of them plus one at the start and one at the end. It is added to, not set, so the figures
    // given below hold for a panel whose elapsed is 0.
    elapsed += kRevealStep;
    if (RaceResults::GetTargetsEnabled())
    {
        // All reveals are scheduled here at once, so each time counts from this call and not from
        // the reveal before it.
        Schedule(this, texts::kRevealFirstMethod, 1.2f);
        elapsed += kRevealStep;
        const int32_t index = RaceResults::GetResultIndex();
        // The second mark needs the count at the result's index to be no lower than the achieved
        // value: with a count of 12, a value of 12 or 10 passes and 13 does not.
        if (Ref<RaceResults::IntList>(RaceResults::GetLapCounts())->At(index) >= RaceResults::GetAchievedValue())
        {
            Schedule(this, texts::kRevealSecondMethod, 2.4f);
            elapsed += kRevealStep;
            // The third mark is nested in the second, so a clean result alone does not earn it.
            if (Ref<RaceResults::BoolList>(RaceResults::GetCleanLaps())->At(index))
            {
                Schedule(this, texts::kRevealThirdMethod, 3.6f);
                elapsed += kRevealStep;
            }
        }
    }
    // Without targets the end comes at 1.2 + 1.2 = 2.4 s; with one, two or three reveals at 3.6,
    // 4.8 or 6.0 s. That is 2.4 s after the last reveal, which leaves its tweens and sound time to
    // play.
    elapsed += kRevealStep;
    Schedule(this, texts::kNotifyFinishedMethod, elapsed);
}

// The caption is built only now, from the same count that StartSequence compared; the result index
// must still be the same for the two to agree.
void ResultTargetsPanel::RevealFirst()
{
    const int32_t count =
        Ref<RaceResults::IntList>(RaceResults::GetLapCounts())->At(RaceResults::GetResultIndex());
    const std::string digits = std::to_string(count);
    Ref<ManagedString> caption(Localisation::Get(texts::kResultTargetCaptionKey));
    // Caption, separator and number are joined in that order; a count of 12 ends the text in "12".
    targetLabel->SetText(Ref<ManagedString>(JoinTexts({caption.Get(), vantor::StringNew(texts::kResultTargetSeparator),
                                                      vantor::StringNew(digits.c_str())}))
                             .Get());
    Forward(markTweenA3);
    Forward(markTweenA4);
    Forward(markTweenA1);
    Forward(markTweenA2);
    Schedule(this, texts::kPlayRevealSoundMethod, kRevealSoundDelay);
}

// Only StartSequence's checks decide whether this mark is shown; the method itself tests nothing,
// and the same goes for RevealThird.
void ResultTargetsPanel::RevealSecond()
{
    Forward(markTweenB3);
    Forward(markTweenB4);
    Forward(markTweenB1);
    Forward(markTweenB2);
    Schedule(this, texts::kPlayRevealSoundMethod, kRevealSoundDelay);
}

void ResultTargetsPanel::RevealThird()
{
    Forward(markTweenC3);
    Forward(markTweenC4);
    Forward(markTweenC1);
    Forward(markTweenC2);
    Schedule(this, texts::kPlayRevealSoundMethod, kRevealSoundDelay);
}

// Each reveal schedules this once, so a full sequence plays the sound three times, at 1.5, 2.7 and
// 3.9 s.
void ResultTargetsPanel::PlaySound()
{
    revealSound->Play();
}

void ResultTargetsPanel::NotifyFinished()
{
    RaiseIfSet(onFinished);
}

// The result notice

void ResultNoticePanel::Show()
{
    // Pointers to the fields let both loops run over the same tweens without copying the
    // references.
    const Ref<UITween>* tweens[] = {&tween1, &tween2, &tween3, &tween4, &tween5, &tween6, &tween7, &tween8};
    // All eight go back to their start before the first one plays; in a single loop the later ones
    // would still stand at their old end while the earlier ones were set off.
    for (const Ref<UITween>* tween : tweens)
        Reset(*tween);
    for (const Ref<UITween>* tween : tweens)
        Forward(*tween);
}

void ResultNoticePanel::SetKind(int32_t kind)
{
    // A kind outside 0 to 6 leaves the panel as it was, and the check also keeps the table lookups
    // below in range.
    if (kind < 0 || kind > 6)
        return;
    // Kinds 0 to 2 have an icon and a caption of their own. The icon is switched on again because
    // kinds 3 to 6 switch it off, and the subtitle is emptied so that no detail of an earlier kind
    // remains.
    if (kind <= 2)
    {
        Ref<ke::GameObject>(icon->GetGameObject())->SetActive(true);
        icon->SetSpriteName(vantor::StringNew(texts::kResultNoticeIcons[kind]));
        titleLabel->SetText(Localisation::Get(texts::kResultNoticeCaptionKeys[kind]));
        subtitleLabel->SetText(vantor::StringEmpty());
        return;
    }
    // Kinds 3 to 6 share one title and differ in the detail line, whose table starts at 0: kind 5
    // reads entry 2.
    Ref<ke::GameObject>(icon->GetGameObject())->SetActive(false);
    titleLabel->SetText(Localisation::Get(texts::kResultNoticeCommonCaptionKey));
    subtitleLabel->SetText(Localisation::Get(texts::kResultNoticeDetailKeys[kind - 3]));
}

void ResultNoticePanel::Hide()
{
    // The delays meant for showing would hold back the way out, so three tweens get new ones
    // before the reverse. The other tweens keep theirs, and tween1 is not reversed.
    Delay(tween3, 0.0f);
    Delay(tween4, 0.1f);
    Delay(tween2, 0.0f);
    for (const Ref<UITween>* tween : {&tween2, &tween3, &tween4, &tween5, &tween6, &tween7, &tween8})
        Reverse(*tween);
}

void ResultNoticePanel::NotifyShown()
{
    RaiseIfSet(onShown);
}

// Hide does not join this to a tween, as the banner and the slide-in box do with theirs; it has to
// be called from elsewhere.
void ResultNoticePanel::NotifyHidden()
{
    RaiseIfSet(onHidden);
}

// The notice banner

void NoticeBanner::SetTitle(ManagedString* text)
{
    // The text is kept beside the label so that the getter can return it; setting the label
    // directly would leave the two apart.
    title = text;
    titleLabel->SetText(text);
}

void NoticeBanner::SetSubtitle(ManagedString* text)
{
    subtitle = text;
    subtitleLabel->SetText(text);
}

// Title, subtitle and the extra flag should be set before this call: the flag is read here to
// choose the branch, and again in Hide.
void NoticeBanner::Show()
{
    hiding = false;
    for (const Ref<UITween>* tween : {&tween1, &tween2, &tween3, &tween5, &tween4})
        Reset(*tween);
    // Hide overwrites these three delays, so they are set anew on each showing. They stagger the
    // entry: tween1 at 0.1 s, tween3 at 0.3 s and tween4 at 0.6 s.
    Delay(tween3, 0.3f);
    Delay(tween4, 0.6f);
    Delay(tween1, 0.1f);
    for (const Ref<UITween>* tween : {&tween1, &tween2, &tween3, &tween5, &tween4})
        Forward(*tween);
    if (withExtra)
    {
        // The extra part comes in after the main one, whose last set delay is 0.6 s.
        Delay(extraTweenA, kBannerExtraDelay);
        Delay(extraTweenB, kBannerExtraDelay);
        Reset(extraTweenA);
        Reset(extraTweenB);
        Forward(extraTweenA);
        Forward(extraTweenB);
    }
    else
    {
        // Without the extra, its whole object is switched off, found through the first of its two
        // tweens.
        Ref<ke::GameObject>(extraTweenA->GetGameObject())->SetActive(false);
    }
    // The banner takes itself away: Hide runs by name 5 s after this call.
    if (!hiding)
        Schedule(this, texts::kBannerHideMethod, kBannerShownFor);
}

// Plays back tween1, tween3 and tween4 only; tween2 and tween5 stay at their end.
void NoticeBanner::Hide()
{
    hiding = true;
    Delay(tween1, 0.0f);
    Delay(tween3, 0.0f);
    Delay(tween4, 0.1f);
    Reverse(tween1);
    Reverse(tween3);
    Reverse(tween4);
    // The callback goes on tween4 because, with 0.1 s, it starts back last.
    Ref<vantor::Action> hidden(ActionOf<NoticeBanner, &NoticeBanner::NotifyHidden>(this));
    tween4->SetOnFinished(hidden.Get());
    // Follows the same flag as Show, so the extra's tweens are reversed only if they were played;
    // changing the flag in between would break that pairing.
    if (withExtra)
    {
        Delay(extraTweenA, 0.0f);
        Delay(extraTweenB, 0.0f);
        Reverse(extraTweenA);
        Reverse(extraTweenB);
    }
}

void NoticeBanner::NotifyHidden()
{
    RaiseIfSet(onHidden);
}

// The slide-in box

void SlideInBox::Construct()
{
    // The base part is constructed first, then the default delay is set; the box needs its own
    // constructor for this, while the other panels use the shared one.
    ke::ScriptBehaviour::Construct(this);
    delay = 0.5f;
}

void SlideInBox::SetText(ManagedString* value)
{
    text = value;
    label->SetText(value);
}

void SlideInBox::SetSpriteName(ManagedString* value)
{
    spriteName = value;
    sprite->SetSpriteName(value);
}

// Read from the widget itself: unlike the text and the sprite name, the texture has no copy in a
// field.
vantor::Object* SlideInBox::GetTexture()
{
    return textureWidget->GetMainTexture();
}

// The property takes a plain object, so the value is cast to a texture before it reaches the
// widget.
void SlideInBox::SetTexture(vantor::Object* value)
{
    textureWidget->SetMainTexture(vantor::As<ke::Texture>(value));
}

// Written to the field and to both tweens: Hide zeroes the tweens' delays, and the field is what
// Show restores them from.
void SlideInBox::SetDelay(float value)
{
    delay = value;
    slideTween->delay = value;
    fadeTween->delay = value;
}

// Slides the box down 25 units to y = 0 while the fade plays with the same delay. The ends are
// worked out on each call, so a box moved sideways since the last time keeps its place.
void SlideInBox::Show()
{
    Ref<uikit::TweenPosition> slide(slideTween);
    // Only x is taken from the present position; y and z are fixed, so a box at (40, 7, 0) travels
    // from (40, 25, 0) to (40, 0, 0).
    const ke::Vector3 at = Ref<ke::Transform>(GetTransform())->get_localPosition();
    slide->from = ke::Vector3{at.x, 25.0f, 0.0f};
    slide->to = ke::Vector3{at.x, 0.0f, 0.0f};
    // Marks the slide as not yet begun, so that it takes its start time and delay afresh.
    slide->m_Started = false;
    slide->delay = delay;
    fadeTween->delay = delay;
    // Both tweens follow the time scale, so the box stands still while the game is paused at 0.
    slide->ignoreTimeScale = false;
    fadeTween->ignoreTimeScale = false;
    slide->ResetToBeginning();
    fadeTween->ResetToBeginning();
    slide->PlayForward();
    fadeTween->PlayForward();
}

void SlideInBox::Hide()
{
    // Leaving should begin at once, so the tweens' delays go to 0; the delay field is untouched
    // and serves the next Show.
    slideTween->delay = 0.0f;
    fadeTween->delay = 0.0f;
    slideTween->PlayReverse();
    fadeTween->PlayReverse();
    // Joined to the slide, not to the fade, so the owner is told when the movement has ended.
    Ref<vantor::Action> hidden(ActionOf<SlideInBox, &SlideInBox::NotifyHidden>(this));
    slideTween->SetOnFinished(hidden.Get());
}

void SlideInBox::NotifyHidden()
{
    RaiseIfSet(onHidden);
}

namespace
{
// Serves the three panels that set no field defaults of their own.
template <class T> void PanelCtor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void SlideInBox_ctor(SlideInBox* self, const Method*)
{
    Ref<SlideInBox>(self)->Construct();
}
void ResultNoticePanel_SetKind(ResultNoticePanel* self, int32_t kind, const Method*)
{
    Ref<ResultNoticePanel>(self)->SetKind(kind);
}
// The entries from here on adapt accessors to the runtime's calling shape; values go straight
// through, and any rule lies in the member called.
ManagedString* NoticeBanner_get_title(NoticeBanner* self, const Method*)
{
    return Ref<NoticeBanner>(self)->GetTitle();
}
void NoticeBanner_set_title(NoticeBanner* self, ManagedString* text, const Method*)
{
    Ref<NoticeBanner>(self)->SetTitle(text);
}
ManagedString* NoticeBanner_get_subtitle(NoticeBanner* self, const Method*)
{
    return Ref<NoticeBanner>(self)->GetSubtitle();
}
void NoticeBanner_set_subtitle(NoticeBanner* self, ManagedString* text, const Method*)
{
    Ref<NoticeBanner>(self)->SetSubtitle(text);
}
bool NoticeBanner_get_withExtra(NoticeBanner* self, const Method*)
{
    return Ref<NoticeBanner>(self)->GetWithExtra();
}
void NoticeBanner_set_withExtra(NoticeBanner* self, bool value, const Method*)
{
    Ref<NoticeBanner>(self)->SetWithExtra(value);
}
ManagedString* SlideInBox_get_text(SlideInBox* self, const Method*)
{
    return Ref<SlideInBox>(self)->GetText();
}
void SlideInBox_set_text(SlideInBox* self, ManagedString* value, const Method*)
{
    Ref<SlideInBox>(self)->SetText(value);
}
ManagedString* SlideInBox_get_spriteName(SlideInBox* self, const Method*)
{
    return Ref<SlideInBox>(self)->GetSpriteName();
}
void SlideInBox_set_spriteName(SlideInBox* self, ManagedString* value, const Method*)
{
    Ref<SlideInBox>(self)->SetSpriteName(value);
}
vantor::Object* SlideInBox_get_texture(SlideInBox* self, const Method*)
{
    return Ref<SlideInBox>(self)->GetTexture();
}
void SlideInBox_set_texture(SlideInBox* self, vantor::Object* value, const Method*)
{
    Ref<SlideInBox>(self)->SetTexture(value);
}
int32_t SlideInBox_get_tag(SlideInBox* self, const Method*)
{
    return Ref<SlideInBox>(self)->GetTag();
}
void SlideInBox_set_tag(SlideInBox* self, int32_t value, const Method*)
{
    Ref<SlideInBox>(self)->SetTag(value);
}
float SlideInBox_get_delay(SlideInBox* self, const Method*)
{
    return Ref<SlideInBox>(self)->GetDelay();
}
void SlideInBox_set_delay(SlideInBox* self, float value, const Method*)
{
    Ref<SlideInBox>(self)->SetDelay(value);
}
} // namespace

// In these tables the scheduled methods are registered with the same constants that Schedule is
// given, so the two cannot drift apart. A method written with a plain string here must be changed
// together with its users.
VANTOR_CLASS_BEGIN(ResultTargetsPanel, "", "ResultTargetsPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onFinished, vantor::kFieldPublic)
VANTOR_FIELD(revealSound, vantor::kFieldPublic)
VANTOR_FIELD(markTweenA1, vantor::kFieldPublic)
VANTOR_FIELD(markTweenA2, vantor::kFieldPublic)
VANTOR_FIELD(markTweenB1, vantor::kFieldPublic)
VANTOR_FIELD(markTweenB2, vantor::kFieldPublic)
VANTOR_FIELD(markTweenC1, vantor::kFieldPublic)
VANTOR_FIELD(markTweenC2, vantor::kFieldPublic)
VANTOR_FIELD(targetLabel, vantor::kFieldPublic)
VANTOR_FIELD(markTweenA3, vantor::kFieldPublic)
VANTOR_FIELD(markTweenA4, vantor::kFieldPublic)
VANTOR_FIELD(markTweenB3, vantor::kFieldPublic)
VANTOR_FIELD(markTweenB4, vantor::kFieldPublic)
VANTOR_FIELD(markTweenC3, vantor::kFieldPublic)
VANTOR_FIELD(markTweenC4, vantor::kFieldPublic)
VANTOR_FIELD(elapsed, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PanelCtor<ResultTargetsPanel>)
VANTOR_METHOD("StartSequence", (&Entry<ResultTargetsPanel, &ResultTargetsPanel::StartSequence>))
VANTOR_METHOD(texts::kRevealFirstMethod, (&Entry<ResultTargetsPanel, &ResultTargetsPanel::RevealFirst>))
VANTOR_METHOD(texts::kRevealSecondMethod, (&Entry<ResultTargetsPanel, &ResultTargetsPanel::RevealSecond>))
VANTOR_METHOD(texts::kRevealThirdMethod, (&Entry<ResultTargetsPanel, &ResultTargetsPanel::RevealThird>))
VANTOR_METHOD(texts::kPlayRevealSoundMethod, (&Entry<ResultTargetsPanel, &ResultTargetsPanel::PlaySound>))
VANTOR_METHOD(texts::kNotifyFinishedMethod, (&Entry<ResultTargetsPanel, &ResultTargetsPanel::NotifyFinished>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ResultNoticePanel, "", "ResultNoticePanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onShown, vantor::kFieldPublic)
VANTOR_FIELD(onHidden, vantor::kFieldPublic)
VANTOR_FIELD(icon, vantor::kFieldPublic)
VANTOR_FIELD(subtitleLabel, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(tween1, vantor::kFieldPublic)
VANTOR_FIELD(tween2, vantor::kFieldPublic)
VANTOR_FIELD(tween3, vantor::kFieldPublic)
VANTOR_FIELD(tween4, vantor::kFieldPublic)
VANTOR_FIELD(tween5, vantor::kFieldPublic)
VANTOR_FIELD(tween6, vantor::kFieldPublic)
VANTOR_FIELD(tween7, vantor::kFieldPublic)
VANTOR_FIELD(tween8, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PanelCtor<ResultNoticePanel>)
VANTOR_METHOD("Show", (&Entry<ResultNoticePanel, &ResultNoticePanel::Show>))
VANTOR_METHOD("SetKind", &ResultNoticePanel_SetKind)
VANTOR_METHOD("Hide", (&Entry<ResultNoticePanel, &ResultNoticePanel::Hide>))
VANTOR_METHOD("NotifyShown", (&Entry<ResultNoticePanel, &ResultNoticePanel::NotifyShown>))
VANTOR_METHOD("NotifyHidden", (&Entry<ResultNoticePanel, &ResultNoticePanel::NotifyHidden>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(NoticeBanner, "", "NoticeBanner", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onHidden, vantor::kFieldPublic)
VANTOR_FIELD(tween1, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(subtitleLabel, vantor::kFieldPublic)
VANTOR_FIELD(tween2, vantor::kFieldPublic)
VANTOR_FIELD(tween3, vantor::kFieldPublic)
VANTOR_FIELD(tween4, vantor::kFieldPublic)
VANTOR_FIELD(tween5, vantor::kFieldPublic)
VANTOR_FIELD(extraTweenA, vantor::kFieldPublic)
VANTOR_FIELD(extraTweenB, vantor::kFieldPublic)
VANTOR_FIELD(title, vantor::kFieldPrivate)
VANTOR_FIELD(subtitle, vantor::kFieldPrivate)
VANTOR_FIELD(withExtra, vantor::kFieldPrivate)
VANTOR_FIELD(hiding, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PanelCtor<NoticeBanner>)
VANTOR_METHOD("OnEnable", (&Entry<NoticeBanner, &NoticeBanner::OnEnable>))
VANTOR_METHOD("Show", (&Entry<NoticeBanner, &NoticeBanner::Show>))
VANTOR_METHOD(texts::kBannerHideMethod, (&Entry<NoticeBanner, &NoticeBanner::Hide>))
VANTOR_METHOD("NotifyHidden", (&Entry<NoticeBanner, &NoticeBanner::NotifyHidden>))
VANTOR_METHOD("get_title", &NoticeBanner_get_title)
VANTOR_METHOD("set_title", &NoticeBanner_set_title)
VANTOR_METHOD("get_subtitle", &NoticeBanner_get_subtitle)
VANTOR_METHOD("set_subtitle", &NoticeBanner_set_subtitle)
VANTOR_METHOD("get_withExtra", &NoticeBanner_get_withExtra)
VANTOR_METHOD("set_withExtra", &NoticeBanner_set_withExtra)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SlideInBox, "", "SlideInBox", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onHidden, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(textureWidget, vantor::kFieldPublic)
VANTOR_FIELD(slideTween, vantor::kFieldPublic)
VANTOR_FIELD(fadeTween, vantor::kFieldPublic)
VANTOR_FIELD(text, vantor::kFieldPrivate)
VANTOR_FIELD(spriteName, vantor::kFieldPrivate)
VANTOR_FIELD(tag, vantor::kFieldPrivate)
VANTOR_FIELD(delay, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SlideInBox_ctor)
VANTOR_METHOD("Show", (&Entry<SlideInBox, &SlideInBox::Show>))
VANTOR_METHOD("Hide", (&Entry<SlideInBox, &SlideInBox::Hide>))
VANTOR_METHOD("NotifyHidden", (&Entry<SlideInBox, &SlideInBox::NotifyHidden>))
VANTOR_METHOD("get_text", &SlideInBox_get_text)
VANTOR_METHOD("set_text", &SlideInBox_set_text)
VANTOR_METHOD("get_spriteName", &SlideInBox_get_spriteName)
VANTOR_METHOD("set_spriteName", &SlideInBox_set_spriteName)
VANTOR_METHOD("get_texture", &SlideInBox_get_texture)
VANTOR_METHOD("set_texture", &SlideInBox_set_texture)
VANTOR_METHOD("get_tag", &SlideInBox_get_tag)
VANTOR_METHOD("set_tag", &SlideInBox_set_tag)
VANTOR_METHOD("get_delay", &SlideInBox_get_delay)
VANTOR_METHOD("set_delay", &SlideInBox_set_delay)
VANTOR_CLASS_END()
} // namespace game
