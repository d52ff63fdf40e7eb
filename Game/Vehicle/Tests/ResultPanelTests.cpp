// The result and notice panels on the rig's frames of 1/60 s, their tweens real kit tweens on objects built
// in code: the result-target schedule for none, some and all marks (and its time growing across calls),
// the notice kinds as a table, the notice banner shown through the HUD with its 5-s auto-hide, and the
// slide-in box.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/GameTexts.h"
#include "Game/Race/RaceResults.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace resultpaneltest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using servicestest::Utf8;

// Drives the result panels, the notice banner and the slide-in box in simulated frames, and
// compares what they show and when with fixed timetables. The shared base restarts the class-wide
// race results around each test and counts frames into a clock. Derived fixtures wire a panel to
// disabled tweens and to a callback counter, so an enabled tween means the panel started it, and
// the counter shows when an end was reported. Tests advance only through Frame, because the
// deadlines they compare against are read from that count.
class ResultPanelTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        quiet.emplace();
        // RaceResults holds class-wide state that outlives a test, so it is put back before
        // anything reads it. ResultTargetsTest::Results depends on this: it adds one entry to each
        // lap list and expects that entry at index 1.
        servicestest::RunClassInitializerAgain(vantor::ClassOf<game::RaceResults>());
        game::RaceResults::Reset();
    }
    void TearDown() override
    {
        game::RaceResults::Reset();
        // Ends the log capture while the base fixture is still up, the reverse of the order in
        // SetUp.
        quiet.reset();
        ServicesTest::TearDown();
    }

    // A scale tween of `duration` on an object of its own (it moves nothing anyone reads).
    uikit::UITween* Tween(const char* name, float duration = 0.5f)
    {
        uikit::TweenScale* tween = AddBehaviour<uikit::TweenScale>(MakeObject(name));
        tween->duration = duration;
        // Starts disabled, so that Playing stays false until the code under test plays the tween.
        tween->set_enabled(false);
        return tween;
    }
    // A tween counts as playing while it is enabled, which includes the time it still waits out
    // its delay.
    static bool Playing(const vantor::Ref<uikit::UITween>& tween) { return tween->get_enabled(); }
    uikit::UILabel* Label(const char* name) { return AddBehaviour<uikit::UILabel>(MakeObject(name)); }
    // A label without a text reads as an empty string, so a comparison never touches a null
    // string.
    static std::string Text(uikit::UILabel* label)
    {
        return label->GetText() == nullptr ? "" : Utf8(label->GetText());
    }
    // The rig's clock in seconds since the test's start.
    double Now() const { return frames / 60.0; }
    void Frame()
    {
        RunFrame();
        ++frames;
    }

    std::optional<ScopedLogCapture> quiet;
    // Advanced only by Frame.
    int frames = 0;
};

// The result-target sequence

class ResultTargetsTest : public ResultPanelTest
{
protected:
    void SetUp() override
    {
        ResultPanelTest::SetUp();
        panel = AddBehaviour<game::ResultTargetsPanel>(MakeObject("Targets"));
        // The sequence gets its full set of twelve mark tweens, although Schedule watches just A3,
        // B3 and C3, one for each mark.
        vantor::Ref<uikit::UITween>* tweens[] = {&panel->markTweenA1, &panel->markTweenA2, &panel->markTweenB1,
                                                  &panel->markTweenB2, &panel->markTweenC1, &panel->markTweenC2,
                                                  &panel->markTweenA3, &panel->markTweenA4, &panel->markTweenB3,
                                                  &panel->markTweenB4, &panel->markTweenC3, &panel->markTweenC4};
        for (vantor::Ref<uikit::UITween>* tween : tweens)
            *tween = Tween("Mark", 100.0f); // still playing when the test looks
        panel->targetLabel = Label("Target");
        finished = servicestest::NewCounter();
        panel->onFinished = servicestest::CountingAction(finished);
    }
    // The results of the second lap (the result lap): the target flag, the zone count against the needed
    // count, the clean flag; the first lap has no zones and is clean.
    static void Results(bool beaten, int zones, int needed, bool clean)
    {
        game::RaceResults::SetTargetsEnabled(beaten);
        game::RaceResults::SetAchievedValue(needed);
        game::RaceResults::SetResultIndex(1);
        game::RaceResults::GetLapCounts()->Add(zones);
        game::RaceResults::GetCleanLaps()->Add(clean);
    }
    // Runs the sequence and notes when each mark began to play and when the end was reported.
    std::vector<double> Schedule(double seconds)
    {
        std::vector<double> at(4, -1.0);
        const vantor::Ref<uikit::UITween>* marks[] = {&panel->markTweenA3, &panel->markTweenB3, &panel->markTweenC3};
        // Counting from here leaves out an end that was reported before this call.
        const int startCalls = finished->calls;
        while (Now() < seconds)
        {
            Frame();
            // Only the first sighting is kept. The marks' 100 s tweens are still enabled when a
            // frame ends, so a start cannot slip between two samples.
            for (int i = 0; i < 3; ++i)
                if (at[i] < 0 && Playing(*marks[i]))
                    at[i] = Now();
            if (at[3] < 0 && finished->calls > startCalls)
                at[3] = Now();
        }
        return at;
    }

    game::ResultTargetsPanel* panel = nullptr;
    servicestest::CallCounter* finished = nullptr;
};

// The parameter is an index into the rows of the table test below.
class ResultTargetsTableTest : public ResultTargetsTest, public ::testing::WithParamInterface<int>
{
};

// Within the frame that reaches the time.
void ExpectAt(double seen, double expected, const char* what)
{
    if (expected < 0)
    {
        EXPECT_LT(seen, 0.0) << what << " never happens";
        return;
    }
    EXPECT_NEAR(seen, expected, 1.5 / 60.0) << what;
}

TEST_P(ResultTargetsTableTest, TheMarksAreRevealedOneAfterAnotherAndTheEndFollows)
{
    struct Row
    {
        const char* what;
        bool beaten;
        int zones;
        int needed;
        bool clean;
        double first, second, third, end;
    };
    // Each revealed mark takes 1.2 s and the end comes 2.4 s after the last one, so three marks
    // give 1.2, 2.4, 3.6 and then 3.6 + 2.4 = 6.0. The first row shows that without the target
    // neither enough zones nor a clean lap reveals anything; the third shows that a zone count
    // equal to the needed one is enough.
    const Row rows[] = {
        {"no target", false, 5, 2, true, -1, -1, -1, 2.4},
        {"the target only", true, 1, 2, true, 1.2, -1, -1, 3.6},
        {"target and zones, not clean", true, 2, 2, false, 1.2, 2.4, -1, 4.8},
        {"all three", true, 3, 2, true, 1.2, 2.4, 3.6, 6.0},
    };
    const Row& row = rows[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(row.what);
    Results(row.beaten, row.zones, row.needed, row.clean);
    panel->StartSequence();
    // Runs past the latest end in the table, 6.0 s, so a mark or a second end that came too late
    // would still be caught.
    const std::vector<double> at = Schedule(7.0);
    ExpectAt(at[0], row.first, "first mark");
    ExpectAt(at[1], row.second, "second mark");
    ExpectAt(at[2], row.third, "third mark");
    ExpectAt(at[3], row.end, "end");
    EXPECT_EQ(finished->calls, 1);
    // The panel's own schedule time stops at the end time, 3.6 for the target-only row.
    EXPECT_FLOAT_EQ(panel->elapsed, static_cast<float>(row.end));
    // The caption is checked only where the target was met; it ends in the lap's zone count, such
    // as 3 in the last row.
    if (row.beaten)
    {
        EXPECT_EQ(Text(panel->targetLabel.Get()),
                  Utf8(game::Localisation::Get(texts::kResultTargetCaptionKey)) + texts::kResultTargetSeparator +
                      std::to_string(row.zones));
    }
}
// The range covers rows 0 to 3; a row added to the table runs only if the upper bound grows with
// it.
INSTANTIATE_TEST_SUITE_P(Results, ResultTargetsTableTest, ::testing::Range(0, 4));

TEST_F(ResultTargetsTest, TheScheduleTimeGrowsAcrossCalls)
{
    Results(false, 0, 2, false);
    panel->StartSequence();
    panel->StartSequence(); // the second end comes after the first one's time again
    // Each call adds 2.4 s to the same running time, so the ends fall at 2.4 and 4.8, both inside
    // these 5 s. Schedule notes only the first; the call count proves the second.
    const std::vector<double> at = Schedule(5.0);
    ExpectAt(at[3], 2.4, "first end");
    EXPECT_EQ(finished->calls, 2);
    EXPECT_FLOAT_EQ(panel->elapsed, 4.8f);
}

// Uses the plain base fixture, so this panel has no tweens or label. The expected exception is the
// one for the list index, not one for a missing part.
TEST_F(ResultPanelTest, AResultIndexOutsideTheListsRaises)
{
    game::ResultTargetsPanel* panel = AddBehaviour<game::ResultTargetsPanel>(MakeObject("Targets"));
    game::RaceResults::SetTargetsEnabled(true);
    game::RaceResults::SetResultIndex(3);
    EXPECT_EQ(scriptingtest::Catch([&] { panel->StartSequence(); }).className, "ArgumentOutOfRangeException");
}

// The result notice

class ResultNoticeTest : public ResultPanelTest
{
protected:
    void SetUp() override
    {
        ResultPanelTest::SetUp();
        panel = AddBehaviour<game::ResultNoticePanel>(MakeObject("Notice"));
        panel->icon = AddBehaviour<uikit::UISprite>(MakeObject("Icon"));
        panel->subtitleLabel = Label("Subtitle");
        panel->titleLabel = Label("Title");
        for (vantor::Ref<uikit::UITween>* tween : Tweens())
            *tween = Tween("Tween");
    }
    // Returns the addresses of the fields, so SetUp can assign through them and the tests can walk
    // them in order; entry i is tween i + 1.
    std::vector<vantor::Ref<uikit::UITween>*> Tweens()
    {
        return {&panel->tween1, &panel->tween2, &panel->tween3, &panel->tween4,
                &panel->tween5, &panel->tween6, &panel->tween7, &panel->tween8};
    }
    // Folds what the player sees into one string, icon, title and subtitle, so a single comparison
    // covers a whole kind. An inactive icon reads as (hidden) whatever sprite name it still
    // carries.
    std::string State()
    {
        const bool shown = vantor::Ref<ke::GameObject>(panel->icon->GetGameObject())->get_activeSelf();
        const std::string sprite = panel->icon->GetSpriteName() ? Utf8(panel->icon->GetSpriteName()) : "";
        return (shown ? sprite : std::string("(hidden)")) + " | " + Text(panel->titleLabel.Get()) + " | " +
               Text(panel->subtitleLabel.Get());
    }
    static std::string Loc(const char* key) { return Utf8(game::Localisation::Get(key)); }

    game::ResultNoticePanel* panel = nullptr;
};

TEST_F(ResultNoticeTest, EachKindShowsItsIconAndCaptions)
{
    const std::string icons[3] = {texts::kResultNoticeIcons[0], texts::kResultNoticeIcons[1],
                                  texts::kResultNoticeIcons[2]};
    for (int kind = 0; kind <= 6; ++kind)
    {
        panel->SetKind(kind);
        // Kinds 0 to 2 show an icon and their own title with an empty subtitle. Kinds 3 to 6 hide
        // the icon and share one title, with the subtitle picked by kind - 3, so kind 5 uses
        // detail 2.
        const std::string expected =
            kind <= 2 ? icons[kind] + " | " + Loc(texts::kResultNoticeCaptionKeys[kind]) + " | "
                      : "(hidden) | " + Loc(texts::kResultNoticeCommonCaptionKey) + " | " +
                            Loc(texts::kResultNoticeDetailKeys[kind - 3]);
        EXPECT_EQ(State(), expected) << "kind " << kind;
    }
    // Kinds outside 0-6 change nothing, after a medal kind as after a failure kind.
    for (int before : {1, 5})
    {
        panel->SetKind(before);
        const std::string kept = State();
        for (int kind : {7, -1})
        {
            panel->SetKind(kind);
            EXPECT_EQ(State(), kept) << kind;
        }
    }
}

TEST_F(ResultNoticeTest, ShowPlaysEveryTweenAndHidePlaysAllButTheFirstBack)
{
    servicestest::CallCounter* shown = servicestest::NewCounter();
    servicestest::CallCounter* hidden = servicestest::NewCounter();
    panel->onShown = servicestest::CountingAction(shown);
    panel->onHidden = servicestest::CountingAction(hidden);
    panel->Show();
    for (vantor::Ref<uikit::UITween>* tween : Tweens())
    {
        EXPECT_TRUE(Playing(*tween));
        EXPECT_TRUE((*tween)->IsForward());
    }
    // 40 frames are about 0.67 s, longer than the 0.5 s tweens, so tween 1 has run out by the time
    // Hide is called and would be enabled again only if Hide played it.
    for (int i = 0; i < 40; ++i)
        Frame();
    panel->Hide();
    EXPECT_FALSE(Playing(panel->tween1)) << "tween 1 stays";
    for (size_t i = 1; i < 8; ++i)
    {
        EXPECT_TRUE(Playing(*Tweens()[i])) << i + 1;
        EXPECT_FALSE((*Tweens()[i])->IsForward()) << i + 1;
    }
    EXPECT_EQ(panel->tween2->delay, 0.0f);
    EXPECT_EQ(panel->tween3->delay, 0.0f);
    EXPECT_FLOAT_EQ(panel->tween4->delay, 0.1f);
    // The two callbacks are raised by hand here. A count of exactly one also shows that Show, Hide
    // and the frames between them did not report anything themselves.
    panel->NotifyShown();
    panel->NotifyHidden();
    EXPECT_EQ(shown->calls, 1);
    EXPECT_EQ(hidden->calls, 1);
    // Missing callbacks are skipped.
    panel->onShown = nullptr;
    EXPECT_EQ(scriptingtest::Catch([&] { panel->NotifyShown(); }).className, "(nothing raised)");
}

// The notice banner, shown through the HUD

class NoticeBannerTest : public ResultPanelTest
{
protected:
    void SetUp() override
    {
        ResultPanelTest::SetUp();
        ::GameObject& object = MakeObject("Banner");
        // The banner starts inactive, so the test can see that ShowNotice activates it.
        object.Deactivate();
        banner = AddBehaviour<game::NoticeBanner>(object);
        banner->titleLabel = Label("Title");
        banner->subtitleLabel = Label("Subtitle");
        for (vantor::Ref<uikit::UITween>* tween : {&banner->tween1, &banner->tween2, &banner->tween3, &banner->tween4,
                                                    &banner->tween5, &banner->extraTweenA, &banner->extraTweenB})
            *tween = Tween("Tween");
        hud = AddBehaviour<game::RaceHud>(MakeObject("Hud"));
        hud->noticeBanner = banner;
        hidden = servicestest::NewCounter();
        banner->onHidden = servicestest::CountingAction(hidden);
    }
    void TearDown() override
    {
        // The HUD's class-wide instance would otherwise still point at this test's object in the
        // next test.
        game::RaceHud::instance = nullptr;
        ResultPanelTest::TearDown();
    }

    game::NoticeBanner* banner = nullptr;
    game::RaceHud* hud = nullptr;
    servicestest::CallCounter* hidden = nullptr;
};

TEST_F(NoticeBannerTest, TheHudShowsTheNoticeAndItHidesItselfAfterFiveSeconds)
{
    hud->ShowNotice(servicestest::S("RESULT"), servicestest::S("1:02.345"), false);
    EXPECT_TRUE(vantor::Ref<ke::GameObject>(banner->GetGameObject())->get_activeSelf());
    EXPECT_EQ(Utf8(banner->GetTitle()), "RESULT");
    EXPECT_EQ(Text(banner->titleLabel.Get()), "RESULT");
    EXPECT_EQ(Text(banner->subtitleLabel.Get()), "1:02.345");
    EXPECT_FALSE(banner->hiding);
    EXPECT_FLOAT_EQ(banner->tween1->delay, 0.1f);
    EXPECT_FLOAT_EQ(banner->tween3->delay, 0.3f);
    EXPECT_FLOAT_EQ(banner->tween4->delay, 0.6f);
    // The tweens are enabled at once even though their delays have not passed, so this holds
    // before the first frame.
    for (const vantor::Ref<uikit::UITween>* tween : {&banner->tween1, &banner->tween2, &banner->tween3,
                                                     &banner->tween4, &banner->tween5})
        EXPECT_TRUE(Playing(*tween));
    EXPECT_FALSE(vantor::Ref<ke::GameObject>(banner->extraTweenA->GetGameObject())->get_activeSelf())
        << "no extra element";

    // The two waits bracket the 5 s mark by three frames on either side, which pins the automatic
    // hide without depending on the exact frame.
    while (Now() < 4.95)
        Frame();
    EXPECT_FALSE(banner->hiding);
    while (Now() < 5.05)
        Frame();
    EXPECT_TRUE(banner->hiding);
    EXPECT_FALSE(banner->tween1->IsForward());
    EXPECT_FLOAT_EQ(banner->tween4->delay, 0.1f);
    // Hiding has begun but is not over: the callback waits for the tweens to play back, due at
    // about 5 + 0.1 + 0.5 = 5.6 s.
    EXPECT_EQ(hidden->calls, 0);
    while (Now() < 5.7) // tween 4 plays back for 0.1 s of delay and 0.5 s
        Frame();
    EXPECT_EQ(hidden->calls, 1);
}

TEST_F(NoticeBannerTest, TheExtraElementFollowsTwoSecondsLaterAndHidesWithTheBanner)
{
    hud->ShowNotice(servicestest::S("SCORE"), servicestest::S("12 000"), true);
    EXPECT_TRUE(vantor::Ref<ke::GameObject>(banner->extraTweenA->GetGameObject())->get_activeSelf());
    EXPECT_FLOAT_EQ(banner->extraTweenA->delay, 2.0f);
    EXPECT_FLOAT_EQ(banner->extraTweenB->delay, 2.0f);
    EXPECT_TRUE(Playing(banner->extraTweenA));
    // Called with the 2 s delay still pending. Hide has to clear that delay, or the extra element
    // would linger after the rest of the banner.
    banner->Hide();
    EXPECT_EQ(banner->extraTweenA->delay, 0.0f);
    EXPECT_FALSE(banner->extraTweenA->IsForward());
    EXPECT_FALSE(banner->extraTweenB->IsForward());
    // Without title or subtitle labels the banner raises at the first one.
    banner->titleLabel = nullptr;
    EXPECT_EQ(scriptingtest::Catch([&] { hud->ShowNotice(servicestest::S("A"), servicestest::S("B"), false); })
                  .className,
              "NullReferenceException");
}

// The slide-in box

TEST_F(ResultPanelTest, TheSlideInBoxDropsIntoPlaceAfterItsDelayAndSlidesBackOut)
{
    ::GameObject& object = MakeObject("Box");
    // The x of 40 is a marker: the slide may change only y, and the later checks expect x to
    // survive.
    object.GetTransform().SetLocalPosition(Vector3f(40, 0, 0));
    game::SlideInBox* box = AddBehaviour<game::SlideInBox>(object);
    EXPECT_EQ(box->GetDelay(), 0.5f);
    // Sits on the box's own object, so the box's local position shows the slide directly.
    uikit::TweenPosition* slide = AddBehaviour<uikit::TweenPosition>(object);
    slide->duration = 0.5f;
    slide->set_enabled(false);
    box->slideTween = slide;
    box->fadeTween = Tween("Fade");
    box->label = Label("Label");
    box->sprite = AddBehaviour<uikit::UISprite>(MakeObject("Sprite"));
    box->textureWidget = AddBehaviour<uikit::UITexture>(MakeObject("Texture"));
    box->SetText(servicestest::S("New car"));
    EXPECT_EQ(Text(box->label.Get()), "New car");
    box->SetSpriteName(servicestest::S("icon_car"));
    EXPECT_EQ(Utf8(box->sprite->GetSpriteName()), "icon_car");
    // A managed string stands in for an object of the wrong type; the box ends up with no texture
    // instead of raising.
    box->SetTexture(servicestest::S("not a texture"));
    EXPECT_EQ(box->GetTexture(), nullptr);
    box->SetDelay(0.25f);
    // The delay reaches both tweens at once, without waiting for Show.
    EXPECT_EQ(slide->delay, 0.25f);
    EXPECT_EQ(box->fadeTween->delay, 0.25f);

    box->Show();
    EXPECT_FALSE(slide->ignoreTimeScale);
    EXPECT_FALSE(box->fadeTween->ignoreTimeScale);
    const auto position = [&] { return object.GetTransform().GetLocalPosition(); };
    EXPECT_EQ(position().y, 25.0f) << "reset to its start";
    EXPECT_EQ(position().x, 40.0f);
    // No frame has run before Show, so the clock starts with it. At 0.2 s the 0.25 s delay is
    // still running; at 0.8 s the slide is over, since 0.25 + 0.5 = 0.75.
    while (Now() < 0.2)
        Frame();
    EXPECT_EQ(position().y, 25.0f) << "still waiting";
    while (Now() < 0.8)
        Frame();
    EXPECT_EQ(position().y, 0.0f);
    EXPECT_EQ(position().x, 40.0f);

    servicestest::CallCounter* hidden = servicestest::NewCounter();
    box->onHidden = servicestest::CountingAction(hidden);
    box->Hide();
    EXPECT_EQ(slide->delay, 0.0f);
    // Hide starts at about 0.8 s without a delay, so the 0.5 s slide back ends near 1.3 s, before
    // this limit.
    while (Now() < 1.4)
        Frame();
    EXPECT_EQ(position().y, 25.0f);
    EXPECT_EQ(hidden->calls, 1);
}
} // namespace
} // namespace resultpaneltest
