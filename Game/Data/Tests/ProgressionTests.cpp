// Progression rules over a profile built in code: target times, rewards, completion percentages, the
// achievement catalogue and its milestones, and the play time counter over frames of the virtual clock.

#include <set>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/Career.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/Data/TargetTimes.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/Vantor/VantorObjects.h"

namespace progressiontest
{
namespace
{
namespace texts = game::texts;
using datatest::Utf8;
using game::Achievement;
using game::CompletionCalculator;
using game::PlayerProfile;
using game::Reward;
using game::TargetTimeTable;

// Only the pointer is passed on, so a text ends at its first zero byte. That is enough for the
// plain texts used here.
vantor::ManagedString* S(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// Works on the live records alone. They are emptied before and after each test, so marks from one
// test cannot raise the percentages of the next.
class ProgressionTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        datatest::DataTest::SetUp();
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false; // the record setters save: store nothing
        Clear();
    }
    void TearDown() override
    {
        Clear();
        // The language test leaves the second language selected, which would change the texts
        // built by later tests.
        game::GameGlobals::LanguageIndex = 0;
    }
    static void Clear()
    {
        for (int32_t record = 0; record < PlayerProfile::kRecordCount; ++record)
            PlayerProfile::Slot(PlayerProfile::Record(record)) = nullptr;
    }
};

// The number counts from one and must be 1 to 5; nothing checks it. The table holds functions and
// not tracks, so only the track asked for is created.
std::string TrackId(int32_t number)
{
    using Factory = game::TrackDefinition* (*)();
    const Factory tracks[] = {&game::TrackDefinition::CreateTrack1, &game::TrackDefinition::CreateTrack2,
                              &game::TrackDefinition::CreateTrack3, &game::TrackDefinition::CreateTrack4,
                              &game::TrackDefinition::CreateTrack5};
    return Utf8(tracks[number - 1]()->id.Get());
}

TEST_F(ProgressionTest, TargetTimesAndTheirComparison)
{
    // The arguments are mode, variant and track id. The reward of 7 expected below is the third
    // row, third column of the rewards table further down.
    vantor::Ref<game::TargetTime> found = TargetTimeTable::Find(2, 3, S(TrackId(3)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetReward(), 7);
    // The fifth track has no target times: each group covers the first four tracks. A search
    // without a match gives null.
    EXPECT_EQ(TargetTimeTable::Find(1, 1, S(TrackId(5))), nullptr);
    EXPECT_EQ(TargetTimeTable::Find(3, 1, S(TrackId(1))), nullptr); // a mode without targets
    EXPECT_EQ(TargetTimeTable::Find(1, 4, S(TrackId(1))), nullptr);
    vantor::Ref<game::TargetTime> again = TargetTimeTable::Find(2, 3, S(TrackId(3)));
    // Each search builds new objects, so two finds of the same target have to be compared by their
    // texts and not by pointer.
    EXPECT_NE(again.Get(), found.Get());
    EXPECT_EQ(Utf8(again->GetTimeText()), Utf8(found->GetTimeText()));
    EXPECT_EQ(Utf8(again->GetTrackId()), TrackId(3));

    // A time equal to the target counts as beaten, and one thousandth more does not. When either
    // text cannot be read as a time the answer is false, so a missing result never wins, not even
    // against an empty target.
    const struct
    {
        const char* result;
        const char* target;
        bool beaten;
    } table[] = {
        {"01:30:000", "01:30:000", true},
        {"01:29:999", "01:30:000", true},
        {"01:30:001", "01:30:000", false},
        {"", "01:30:000", false},
        {"", "", false},
        {"abc", "01:30:000", false},
        {"99:99:999", "01:30:000", false},
        {"01:00:000", "abc", false},
    };
    for (const auto& c : table)
        EXPECT_EQ(TargetTimeTable::IsBeaten(S(c.result), S(c.target)), c.beaten)
            << c.result << " / " << c.target;

    // The rewards by group and track, 24 texts of which 17 distinct, and the seven equalities.
    vantor::Ref<game::TargetTimeGroup::List> groups = TargetTimeTable::Build();
    ASSERT_EQ(groups->Count(), 6);
    // One row for each variant and one column for each track. Both modes share the rows, which is
    // why the loop picks them with g % 3.
    const int32_t rewards[3][4] = {{2, 2, 2, 2}, {4, 3, 4, 4}, {6, 5, 7, 6}};
    std::set<std::string> distinct;
    // Takes group and track counted from one, like the equalities at the end of the test, and
    // subtracts one for the lists.
    auto time = [&](int32_t group, int32_t track)
    { return Utf8(groups->At(group - 1)->times->At(track - 1)->timeText.Get()); };
    for (int32_t g = 0; g < 6; ++g)
    {
        // The groups run through the variants of mode 1 and then those of mode 2. For g = 4 this
        // gives mode 4 / 3 + 1 = 2 and variant 4 % 3 + 1 = 2.
        EXPECT_EQ(groups->At(g)->GetModeId(), g / 3 + 1);
        EXPECT_EQ(groups->At(g)->GetVariantId(), g % 3 + 1);
        ASSERT_EQ(groups->At(g)->times->Count(), 4);
        for (int32_t t = 0; t < 4; ++t)
        {
            EXPECT_EQ(groups->At(g)->times->At(t)->reward, rewards[g % 3][t]);
            EXPECT_EQ(Utf8(groups->At(g)->times->At(t)->trackId.Get()), TrackId(t + 1));
            distinct.insert(time(g + 1, t + 1));
        }
    }
    // Each of the seven equalities below removes one text from the 24, which leaves 24 - 7 = 17.
    // Changing a single target time can therefore break this count as well as its equality.
    EXPECT_EQ(distinct.size(), 17u);
    EXPECT_EQ(time(1, 2), time(3, 4));
    EXPECT_EQ(time(1, 4), time(4, 4));
    EXPECT_EQ(time(2, 1), time(4, 1));
    EXPECT_EQ(time(2, 1), time(4, 3));
    EXPECT_EQ(time(3, 1), time(5, 3));
    EXPECT_EQ(time(3, 3), time(5, 1));
    EXPECT_EQ(time(3, 3), time(6, 3));
}

TEST_F(ProgressionTest, RewardsByKind)
{
    vantor::Ref<Reward> hard = Reward::FromCurrency(1, 250);
    EXPECT_EQ(hard->kind, Reward::kHardCurrency);
    EXPECT_EQ(hard->hardAmount, 250);
    EXPECT_EQ(hard->softAmount, 0);
    // A currency reward has an empty item name and not a null one, so it can be converted and
    // shown without a check.
    ASSERT_NE(hard->itemName.Get(), nullptr);
    EXPECT_EQ(Utf8(hard->itemName.Get()), "");
    // Kind 1 alone means hard currency; the other numbers tried here, a negative one included, all
    // give soft currency.
    for (int32_t kind : {0, 2, -1})
    {
        vantor::Ref<Reward> soft = Reward::FromCurrency(kind, 40);
        EXPECT_EQ(soft->kind, Reward::kSoftCurrency) << kind;
        EXPECT_EQ(soft->softAmount, 40) << kind;
        EXPECT_EQ(soft->hardAmount, 0) << kind;
    }
    vantor::Ref<game::CarBodyKit> kit = game::CarBodyKit::CreateKit(23);
    vantor::Ref<Reward> kitReward = Reward::FromBodyKit(kit.Get());
    EXPECT_EQ(kitReward->kind, Reward::kBodyKit);
    // The reward refers to the very kit it was given and does not make a copy.
    EXPECT_EQ(kitReward->bodyKit.Get(), kit.Get());
    EXPECT_EQ(Utf8(kitReward->itemName.Get()), Utf8(kit->displayName.Get()));
    vantor::Ref<game::BodyFinishOption> body = game::BodyFinishOption::CreateFinish(2);
    EXPECT_EQ(Utf8(Reward::FromBodyFinish(body.Get())->itemName.Get()), Utf8(body->GetDisplayName()));
    EXPECT_EQ(Reward::FromBodyFinish(body.Get())->kind, Reward::kBodyFinish);
    vantor::Ref<game::RimFinishOption> rim = game::RimFinishOption::CreateFinish(5);
    EXPECT_EQ(Reward::FromRimFinish(rim.Get())->kind, Reward::kRimFinish);
    EXPECT_EQ(Utf8(Reward::FromRimFinish(rim.Get())->itemName.Get()), Utf8(rim->GetDisplayName()));
    vantor::Ref<game::GarageCar> car = game::ContentDatabase::CreateGarageCar(S(texts::kCarName06));
    vantor::Ref<Reward> carReward = Reward::FromCar(car.Get());
    EXPECT_EQ(carReward->kind, Reward::kCar);
    EXPECT_EQ(Utf8(carReward->itemName.Get()), Utf8(car->spec->modelName.Get()));
    vantor::Ref<Reward> empty = Reward::New();
    EXPECT_EQ(empty->kind, 0);
    EXPECT_EQ(empty->softAmount, 0);
}

// Marks the medals from bronze upwards until it has marked the given one, so gold sets three marks
// and bronze one. The order of the loop makes the early return correct. The marks go under the
// first race option, and keys are compared as text, not as pointers.
void MarkAll(const char* medalUpTo, const char* mode, const char* variant, const std::string& track)
{
    for (const char* medal : {texts::kBronzeKey, texts::kSilverKey, texts::kGoldKey})
    {
        PlayerProfile::SetMedal(S(mode), S(variant), S(track), S(texts::kRaceOptionNames[0]), S(medal));
        if (std::string(medal) == medalUpTo)
            return;
    }
}

TEST_F(ProgressionTest, ModeCompletionOverTheStandardTracks)
{
    const char* mode = texts::kModeTitleKeys[0];
    const char* variant = texts::kMode1VariantKeys[0];
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 1, 0), 0);
    MarkAll(texts::kBronzeKey, mode, variant, TrackId(1));
    // Four standard tracks with three medals each make 12 marks. One bronze is 1 / 12, or 8.33
    // percent, rounded down to 8.
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 1, 0), 8); // 1 / 12
    MarkAll(texts::kGoldKey, mode, variant, TrackId(1));
    // Bronze was marked a second time here but still counts once, so there are three marks and not
    // four.
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 1, 0), 25); // 3 / 12
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 1, 1), 0);  // the other race option
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 2, 0), 0);
    // The remaining three tracks bring the marks to 12 of 12. The fifth track is not needed for
    // 100 percent.
    for (int32_t track = 2; track <= 4; ++track)
        MarkAll(texts::kGoldKey, mode, variant, TrackId(track));
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 1, 0), 100);
    // Modes and variants that do not exist count nothing.
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(1, 4, 0), 0);
    EXPECT_EQ(CompletionCalculator::GetModeCompletion(9, 1, 0), 0);
}

// Best results of series one by medal: 'g', 's', 'b' or '-' (none) per event.
void CareerBests(const char* medals, int32_t seriesNumber = 1)
{
    // Drops the results of both series, so each call starts from nothing and the letters describe
    // the complete state.
    PlayerProfile::careerBests = nullptr;
    // The casts give both branches the common base type, which the conditional expression needs.
    vantor::Ref<game::CareerSeries> series =
        seriesNumber == 2 ? static_cast<game::CareerSeries*>(game::CareerSeriesTwo::New())
                          : static_cast<game::CareerSeries*>(game::CareerSeriesOne::New());
    for (int32_t i = 0; medals[i] != '\0'; ++i)
    {
        // The position of the letter is the event's index, so the text must not be longer than the
        // series has events.
        game::CareerEvent* event = series->events->At(i).Get();
        // The threshold itself is used as the result, since an equal time earns the medal. Any
        // other letter gives null, and the event then stays without a result.
        vantor::ManagedString* result = medals[i] == 'g'   ? event->goldThreshold.Get()
                                        : medals[i] == 's' ? event->silverThreshold.Get()
                                        : medals[i] == 'b' ? event->bronzeThreshold.Get()
                                                           : nullptr;
        if (result != nullptr)
            PlayerProfile::SetCareerBestResult(series->key.Get(), i, result);
    }
}

TEST_F(ProgressionTest, CareerCompletionRoundsDown)
{
    EXPECT_EQ(CompletionCalculator::GetCareerCompletion(1), 0);
    // Gold is worth three points, silver two and bronze one, out of 30 for ten events. Seven golds
    // and three silvers give 27 / 30, exactly 90. One bronze gives 3.33, cut to 3, and three golds
    // with a silver give 36.67, cut to 36.
    const struct
    {
        const char* medals;
        int32_t percentage;
    } table[] = {{"gggggggsss", 90}, {"b---------", 3}, {"gggs------", 36}, {"gggggggggg", 100}};
    for (const auto& c : table)
    {
        CareerBests(c.medals);
        EXPECT_EQ(CompletionCalculator::GetCareerCompletion(1), c.percentage) << c.medals;
        // A series number that does not exist is treated as series one, so a wrong number gives a
        // plausible percentage and no error.
        EXPECT_EQ(CompletionCalculator::GetCareerCompletion(7), c.percentage) << c.medals; // series one
        EXPECT_EQ(CompletionCalculator::GetCareerCompletion(2), 0) << c.medals;
    }
    CareerBests("gg", 2);
    // Two golds are 6 of 30 points. Series one had no such fallback to offer here, as its results
    // were dropped.
    EXPECT_EQ(CompletionCalculator::GetCareerCompletion(2), 20);
    // An unreadable best result counts nothing.
    PlayerProfile::SetCareerBestResult(S(texts::kCareerSeriesKeys[1]), 2, S("abc"));
    EXPECT_EQ(CompletionCalculator::GetCareerCompletion(2), 20);
}

TEST_F(ProgressionTest, TheCatalogue)
{
    vantor::Ref<Achievement::List> all = Achievement::BuildAll();
    ASSERT_EQ(all->Count(), 93);
    // The kinds 0, 1 and 2 together cover the whole catalogue: 60 + 16 + 17 = 93. A kind without
    // entries gives an empty list, not null.
    EXPECT_EQ(Achievement::FindByKind(0)->Count(), 60);
    EXPECT_EQ(Achievement::FindByKind(1)->Count(), 16);
    EXPECT_EQ(Achievement::FindByKind(2)->Count(), 17);
    EXPECT_EQ(Achievement::FindByKind(3)->Count(), 0);
    std::set<std::string> keys;
    for (int32_t i = 0; i < all->Count(); ++i)
        keys.insert(Utf8(all->At(i)->key.Get()));
    // Far fewer keys than entries, so a key does not identify a single entry of the catalogue.
    EXPECT_EQ(keys.size(), 54u);

    vantor::Ref<Achievement::List> plain = Achievement::FindByModeAndVariant(0, 0);
    EXPECT_EQ(plain->Count(), 57);
    for (int32_t i = 0; i < plain->Count(); ++i)
        EXPECT_EQ(plain->At(i)->reward.Get(), nullptr);
    EXPECT_EQ(Utf8(all->At(36)->key.Get()), Utf8(all->At(39)->key.Get())); // four copies side by side
    EXPECT_NE(all->At(36).Get(), all->At(37).Get());

    vantor::Ref<Achievement::List> careerOne = Achievement::FindByModeAndVariant(0, 1);
    // The six milestones of career series one, in rising order. The checks below go by position,
    // so inserting a milestone shifts them.
    ASSERT_EQ(careerOne->Count(), 6);
    EXPECT_EQ(careerOne->At(0)->reward->softAmount, 500);
    EXPECT_EQ(careerOne->At(3)->reward->kind, Reward::kBodyFinish);
    EXPECT_EQ(Utf8(careerOne->At(3)->reward->bodyFinish->GetKey()),
              Utf8(game::BodyFinishOption::GetAll()->At(1)->GetKey()));
    EXPECT_EQ(Utf8(careerOne->At(5)->reward->bodyKit->GetPrefabName()),
              Utf8(game::CarBodyKit::GetAll()->At(22)->GetPrefabName()));
    vantor::Ref<Achievement::List> timeElite = Achievement::FindByModeAndVariant(2, 3);
    ASSERT_EQ(timeElite->Count(), 4);
    EXPECT_EQ(timeElite->At(0)->reward->softAmount, 3000);
    EXPECT_EQ(timeElite->At(2)->reward->hardAmount, 30);
    EXPECT_EQ(Utf8(timeElite->At(3)->reward->bodyFinish->GetKey()),
              Utf8(game::BodyFinishOption::GetAll()->At(11)->GetKey()));
    // Every request makes new objects, the rewards' items too.
    vantor::Ref<Achievement::List> again = Achievement::BuildAll();
    EXPECT_NE(again->At(3).Get(), all->At(3).Get());
    EXPECT_NE(again->At(3)->reward->bodyFinish.Get(), all->At(3)->reward->bodyFinish.Get());
    EXPECT_EQ(Utf8(again->At(3)->key.Get()), Utf8(all->At(3)->key.Get()));
}

TEST_F(ProgressionTest, MilestoneDescriptionsFollowTheLanguage)
{
    // The first text is a pattern filled with the translated mode name, the translated series name
    // and the percentage. The language index picks the translation: 0 is English here and 1 is
    // French.
    game::Localisation::LoadText(S("[{\"key\":\"achievement_milestone\",\"en\":\"{0} {1}: reach "
                                   "{2}\",\"fr\":\"{0} {1} : atteindre {2}\"},"
                                   "{\"key\":\"career\",\"en\":\"Career\",\"fr\":\"Carrière\"},"
                                   "{\"key\":\"career_series_1\",\"en\":\"Series 1\",\"fr\":\"Série 1\"},"
                                   "{\"key\":\"reward_soft_currency\",\"en\":\"Coins\",\"fr\":\"Pièces\"}]"));
    game::GameGlobals::LanguageIndex = 0;
    vantor::Ref<Achievement::List> english = Achievement::FindByModeAndVariant(0, 1);
    // Position 2 is the third milestone of the series, the one at 35 percent.
    EXPECT_EQ(Utf8(english->At(2)->text.Get()), "Career Series 1: reach 35%");
    EXPECT_EQ(Utf8(english->At(0)->reward->kindLabel.Get()), "Coins");
    game::GameGlobals::LanguageIndex = 1;
    // Descriptions and reward labels are put together when the list is built, so a change of
    // language shows only in lists built afterwards.
    vantor::Ref<Achievement::List> french = Achievement::FindByModeAndVariant(0, 1);
    EXPECT_EQ(Utf8(french->At(2)->text.Get()), "Carrière Série 1 : atteindre 35%");
    EXPECT_EQ(Utf8(french->At(0)->reward->kindLabel.Get()), "Pièces");
    EXPECT_EQ(Utf8(english->At(2)->text.Get()), "Career Series 1: reach 35%"); // built earlier, kept
}

TEST_F(ProgressionTest, NewlyReachedMilestones)
{
    // Joins the keys in list order, which lets one comparison check both the content and the
    // rising order of the milestones.
    auto keysOf = [](Achievement::List* list)
    {
        std::string keys;
        for (int32_t i = 0; i < list->Count(); ++i)
            keys += Utf8(list->At(i)->key.Get()) + ",";
        return keys;
    };
    EXPECT_EQ(Achievement::CollectNewlyReached(0, 1, 0)->Count(), 0);
    CareerBests("gggs------"); // 36 %
    // 36 percent passes the marks at 10, 20 and 35 and stays below the one at 50.
    EXPECT_EQ(keysOf(Achievement::CollectNewlyReached(0, 1, 0)), "career1_10,career1_20,career1_35,");
    // The last argument is the race option. It makes no difference for the career, while for mode
    // 1 below it decides between three milestones and none.
    EXPECT_EQ(keysOf(Achievement::CollectNewlyReached(0, 1, 5)), "career1_10,career1_20,career1_35,");
    PlayerProfile::MarkAchievementAwarded(S("career1_10"));
    EXPECT_EQ(keysOf(Achievement::CollectNewlyReached(0, 1, 0)), "career1_20,career1_35,");
    PlayerProfile::MarkAchievementAwarded(S("career1_20"));
    PlayerProfile::MarkAchievementAwarded(S("career1_35"));
    EXPECT_EQ(Achievement::CollectNewlyReached(0, 1, 0)->Count(), 0);
    CareerBests("gggggggggg");
    // The new results replaced the old ones, but the awarded marks are a separate record and
    // stayed. Of the six milestones only the three not yet awarded come back.
    EXPECT_EQ(keysOf(Achievement::CollectNewlyReached(0, 1, 0)), "career1_50,career1_70,career1_100,");

    // Mode 1 variant 2 at 75 %: three tracks of gold.
    for (int32_t track = 1; track <= 3; ++track)
        MarkAll(texts::kGoldKey, texts::kModeTitleKeys[0], texts::kMode1VariantKeys[1], TrackId(track));
    // Three golds set 9 of the 12 marks, exactly 75 percent, and a milestone counts as reached at
    // its own percentage.
    EXPECT_EQ(keysOf(Achievement::CollectNewlyReached(1, 2, 0)), "circuit2_25,circuit2_50,circuit2_75,");
    EXPECT_EQ(Achievement::CollectNewlyReached(1, 2, 1)->Count(), 0); // the other option: 0 %
    // Combinations without milestones give an empty list, so the result can be counted without a
    // null check.
    for (const auto& pair : {std::pair{3, 1}, {4, 1}, {5, 1}, {1, 4}, {0, 3}, {2, 0}})
        EXPECT_EQ(Achievement::CollectNewlyReached(pair.first, pair.second, 0)->Count(), 0)
            << pair.first << "/" << pair.second;
}

class PlayTimeTest : public gametest::GameTest
{
protected:
    // The time scale and the counter's instance are static and would carry over into later tests.
    // Both are put back before the base class finishes its own clean-up.
    void TearDown() override
    {
        kavraengine::Time::set_timeScale(1.0f);
        game::PlayTimeCounter::Instance = nullptr;
        gametest::GameTest::TearDown();
    }
};

TEST_F(PlayTimeTest, CountsScaledFrameTimeAndHandsItToTheAccountOnce)
{
    game::PlayerAccount::EnsureInitialized();
    // A starting amount other than zero shows that the counted time is added to the account's
    // total and does not replace it.
    game::PlayerAccount::SetPlayTime(100.0f);
    ::GameObject& holder = MakeObject("Play Time");
    game::PlayTimeCounter* counter = AddScript<game::PlayTimeCounter>(holder);
    // One frame lets the script start and register itself as the instance. It may already count
    // some time, so the seconds are set back to zero below.
    RunFrames(1);
    EXPECT_EQ(game::PlayTimeCounter::Instance.Get(), counter);
    counter->Seconds = 0.0f;
    RunFrames(60);
    // Sixty frames of the virtual clock make one second. The tolerance allows for rounding in the
    // repeated float additions.
    EXPECT_NEAR(counter->Seconds, 1.0f, 1e-4f);
    kavraengine::Time::set_timeScale(0.0f);
    RunFrames(30);
    EXPECT_NEAR(counter->Seconds, 1.0f, 1e-4f); // paused: nothing added
    kavraengine::Time::set_timeScale(0.5f);
    RunFrames(60);
    // Sixty frames at half speed add half a second to the one already counted.
    EXPECT_NEAR(counter->Seconds, 1.5f, 1e-4f);
    // Reading the total has a side effect: the counter's seconds move into the account, 100 + 1.5
    // = 101.5, and the counter goes back to zero. Without that, each reading would add the same
    // time again.
    const float total = game::PlayerAccount::GetPlayTime();
    EXPECT_NEAR(total, 101.5f, 1e-3f);
    EXPECT_EQ(counter->Seconds, 0.0f);
    EXPECT_EQ(game::PlayerAccount::GetPlayTime(), total); // nothing more to take over
}
} // namespace
} // namespace progressiontest
