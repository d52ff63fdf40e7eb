// The app-rating bridge on the game services' rig against the shell's own prompt: what it hands over after
// its wait (mapped days and plays, two or three buttons, the two flags, its object's name), the one bridge
// kept across scenes, the bridge made on demand, and the answers delivered as messages to its object.

#include <string>

#include "Classes/AppRater.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"

namespace ratingbridgetest
{
namespace
{
namespace ke = kavraengine;
using game::RatingBridge;
using game::RatingConfigureRoutine;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

class RatingBridgeTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        Clear();
    }
    void TearDown() override
    {
        if (ke::Object::Exists(RatingBridge::instance.Get()))
            ke::Object::DestroyImmediate(Ref<RatingBridge>(RatingBridge::instance)->GetGameObject());
        Clear();
        MenuWidgetTest::TearDown();
    }
    static void Clear()
    {
        RatingBridge::instance = nullptr;
        RatingBridge::onReviewNow = nullptr;
        RatingBridge::onReviewLater = nullptr;
        RatingBridge::onNeverRemind = nullptr;
    }
    // A bridge on a new object; its Awake and Start run in the next frame.
    RatingBridge* MakeBridge(const char* name)
    {
        return AddBehaviour<RatingBridge>(MakeObject(name));
    }
};

TEST_F(RatingBridgeTest, DaysAndPlaysMapZeroToNineOntoOneToTenAndAnythingElseOntoZero)
{
    RatingBridge* bridge = MakeBridge("Bridge");
    const struct
    {
        int option;
        int value;
    } cases[] = {{0, 1}, {4, 5}, {9, 10}, {10, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases)
    {
        bridge->settings->daysOption = c.option;
        bridge->settings->playsOption = c.option;
        EXPECT_EQ(bridge->GetDaysValue(), c.value) << c.option;
        EXPECT_EQ(bridge->GetPlaysValue(), c.value) << c.option;
        Ref<RatingConfigureRoutine> routine(vantor::Cast<RatingConfigureRoutine>(bridge->ConfigureLater()));
        EXPECT_EQ(routine->days, c.value);
        EXPECT_EQ(routine->plays, c.value);
    }
}

TEST_F(RatingBridgeTest, StartConfiguresThePromptAfterItsWaitWithTheSettingsInOrder)
{
    // Neither shown at set-up nor counted: the prompt only stores what it is given.
    struct Case
    {
        bool offerNever;
        int showOnce;
        int buttons;
        bool showEachTime;
    } cases[] = {{false, 0, 2, true}, {true, 3, 3, false}};
    for (const Case& c : cases)
    {
        RatingBridge* bridge = MakeBridge("Configured");
        Ref<game::RatingSettings> settings(bridge->settings);
        settings->appId = S("42");
        settings->neverTitle = S("Not ever");
        settings->offerNever = c.offerNever;
        settings->showOnce = c.showOnce;
        settings->manualShowOnly = 1;
        settings->daysOption = 2;
        settings->playsOption = 9;
        AppRater& rater = AppRater::SharedController();
        rater.SetAppId("before");
        RunFrame(); // Awake, Start: the wait begins
        RunFrames(12);
        EXPECT_EQ(rater.GetAppId(), "before") << "configured before 0.3 s";
        RunFrames(12);
        EXPECT_EQ(rater.GetAppId(), "42");
        EXPECT_EQ(rater.GetReviewTitle(), game::texts::kRatingReviewTitle);
        EXPECT_EQ(rater.GetReviewMessage(), game::texts::kRatingReviewMessage);
        EXPECT_EQ(rater.GetReviewNowTitle(), game::texts::kRatingRateNowTitle);
        EXPECT_EQ(rater.GetReviewLaterTitle(), game::texts::kRatingLaterTitle);
        EXPECT_EQ(rater.GetButtonCount(), c.buttons);
        EXPECT_EQ(rater.GetShouldShowEachTime(), c.showEachTime);
        EXPECT_FALSE(rater.GetShouldAutoShow());
        EXPECT_EQ(rater.GetNumberOfDays(), 3);
        EXPECT_EQ(rater.GetNumberOfGamePlays(), 10);
        EXPECT_EQ(rater.GetObjectName(), "Configured");
        if (c.offerNever)
        {
            EXPECT_EQ(rater.GetNeverRemindTitle(), "Not ever");
        }
        ke::Object::DestroyImmediate(Ref<ke::GameObject>(bridge->GetGameObject()).Get());
        Clear();
    }
    // A missing identifier is handed over as the empty text.
    RatingBridge* bridge = MakeBridge("NoId");
    bridge->settings->appId = nullptr;
    bridge->settings->manualShowOnly = 1;
    RunFrames(25);
    EXPECT_EQ(AppRater::SharedController().GetAppId(), "");
}

TEST_F(RatingBridgeTest, TheFirstBridgeIsKeptAndALaterOneDestroysItsOwnObject)
{
    RatingBridge* first = MakeBridge("First");
    RunFrame();
    ASSERT_EQ(RatingBridge::instance.Get(), first);
    RatingBridge* second = MakeBridge("Second");
    Ref<ke::GameObject> secondObject(second->GetGameObject());
    RunFrames(2);
    EXPECT_FALSE(ke::Object::Exists(secondObject.Get()));
    EXPECT_EQ(RatingBridge::instance.Get(), first);
    EXPECT_EQ(RatingBridge::Instance(), first);
    // A destroyed bridge counts as none: the next one to wake takes its place.
    ke::Object::DestroyImmediate(Ref<ke::GameObject>(first->GetGameObject()).Get());
    RatingBridge* third = MakeBridge("Third");
    RunFrame();
    EXPECT_EQ(RatingBridge::instance.Get(), third);
}

TEST_F(RatingBridgeTest, InstanceFindsALoadedBridgeAndNamesItOrMakesANamedObject)
{
    RatingBridge* made = RatingBridge::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Utf8(Ref<ke::GameObject>(made->GetGameObject())->get_name()), game::texts::kRatingBridgeObjectName);
    EXPECT_EQ(RatingBridge::Instance(), made);
    ke::Object::DestroyImmediate(Ref<ke::GameObject>(made->GetGameObject()).Get());
    Clear();

    RatingBridge* loaded = MakeBridge("Loose");
    RatingBridge::instance = nullptr; // not yet awake
    EXPECT_EQ(RatingBridge::Instance(), loaded);
    EXPECT_EQ(Utf8(Ref<ke::GameObject>(loaded->GetGameObject())->get_name()), game::texts::kRatingBridgeObjectName);
}

TEST_F(RatingBridgeTest, AnswersArriveAsMessagesLogAndRunTheirCallbackWhenSet)
{
    RatingBridge::Instance();
    RunFrame();
    servicestest::CallCounter* now = servicestest::NewCounter();
    RatingBridge::onReviewNow = servicestest::CountingAction(now);
    struct Case
    {
        const char* message;
        const char* line;
        int nowCalls;
    } cases[] = {{"ReviewNowPressed", game::texts::kRatingNowLog, 1},
                 {"ReviewLaterPressed", game::texts::kRatingLaterLog, 1},
                 {"NeverRemindPressed", game::texts::kRatingNeverLog, 1}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        KavraSendMessage(game::texts::kRatingBridgeObjectName, c.message, "");
        GetMessageQueue().DeliverAll(); // the shell's step of the frame
        EXPECT_NE(log.All().find(c.line), std::string::npos) << log.All();
        EXPECT_EQ(now->calls, c.nowCalls) << c.message;
    }
    // A message for an object that does not exist: only the shell's report.
    ScopedLogCapture log;
    KavraSendMessage("NoSuchBridge", "ReviewNowPressed", "");
    GetMessageQueue().DeliverAll();
    EXPECT_NE(log.All().find("SendMessage: object NoSuchBridge not found!"), std::string::npos) << log.All();
    EXPECT_EQ(now->calls, 1);
}
} // namespace
} // namespace ratingbridgetest
