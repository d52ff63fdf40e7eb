// The assorted widgets on objects and prefabs made in code: the drop-down list's rows, collapse and
// toggle; the owned-car rows' places, sprites, texts and clicks; the press/release forwarder's collider
// that follows the widget's size; the reference widget's size; the information panel's texts; the speed
// clip player's position over frames at 60 per second, on a real legacy animation with a clip made in code,
// and its start without an animation or without its clip.

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace assortedwidgetstest
{
// A record of the objects a row callback was run with.
struct RowProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(RowProbe);
    // Counts the runs of both callbacks together, so a test that binds one of them can also show
    // that nothing ran.
    int32_t calls;
    int32_t lastIndex;
    vantor::Ref<kavraengine::GameObject> lastRow;
};
namespace
{
// The form the method table binds: the object first, then the argument, then the method record,
// which is not used here. The Ref holds the probe while the callback writes to it.
void RowProbe_OnRow(RowProbe* self, kavraengine::GameObject* row, const vantor::Method*)
{
    vantor::Ref<RowProbe> probe(self);
    probe->calls += 1;
    probe->lastRow = row;
}
void RowProbe_OnIndex(RowProbe* self, int32_t index, const vantor::Method*)
{
    vantor::Ref<RowProbe> probe(self);
    probe->calls += 1;
    probe->lastIndex = index;
}
} // namespace

// The method names given here are the ones the tests pass to FindMethod, together with the
// parameter count of 1. A renamed entry has to be renamed in those calls too.
VANTOR_CLASS_BEGIN(RowProbe, "AssortedWidgetsTests", "RowProbe", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(lastIndex, vantor::kFieldPublic)
VANTOR_FIELD(lastRow, vantor::kFieldPublic)
VANTOR_METHOD("OnRow", &RowProbe_OnRow)
VANTOR_METHOD("OnIndex", &RowProbe_OnIndex)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kAssortedWidgetsTestClasses[] = {&RowProbe::VantorDescribe};
// The bool exists only to run the call during static initialisation, so the image with RowProbe is
// handed over before the first test starts.
const bool s_AssortedWidgetsImageHandedOver = kavraengine::AddScriptImage(
    {"KavraAssortedWidgetsTests.dll", kAssortedWidgetsTestClasses, std::size(kAssortedWidgetsTestClasses)});
} // namespace

namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::PlayerAccount;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// Counts captured lines, not occurrences: a line that holds the name twice still adds one. The
// match is a plain substring search.
int LinesNaming(const ScopedLogCapture& log, const char* name)
{
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(name) != std::string::npos ? 1 : 0;
    return lines;
}

class AssortedWidgetsTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        PlayerAccount::EnsureInitialized();
        // The account is shared by the whole process. It is emptied before and after each test, so
        // cars owned in one test do not become rows in another.
        PlayerAccount::Reset();
    }
    void TearDown() override
    {
        PlayerAccount::Reset();
        MenuWidgetTest::TearDown();
    }
    // A row prefab: a sprite on the row, a label on its first child.
    ::GameObject& MakeRowPrefab(const char* path, const char* sprite)
    {
        ::GameObject& row = MakeObject("Row");
        ::GameObject& text = MakeObject("Text");
        // The text object has to be the row's first child, because FirstChildText and the set-up
        // of the owned-car prefab look for the label at child 0.
        text.GetTransform().SetParent(&row.GetTransform());
        uikit::UISprite* rowSprite = AddBehaviour<uikit::UISprite>(row);
        rowSprite->SetSpriteName(S(sprite));
        rowSprite->SetDimensions(200.0f, 30.0f);
        AddBehaviour<uikit::UILabel>(text);
        AddResource(path, row);
        return row;
    }
    // The position is relative to the parent, so where the holder itself stands makes no
    // difference to the expected values.
    static ke::Vector3 LocalPlace(ke::GameObject* object)
    {
        return Ref<ke::Transform>(Ref<ke::GameObject>(object)->get_transform())->get_localPosition();
    }
    static std::string FirstChildText(ke::GameObject* object)
    {
        Ref<ke::Transform> child(
            Ref<ke::Transform>(Ref<ke::GameObject>(object)->get_transform())->GetChild(0));
        return Utf8(Ref<uikit::UILabel>(child->GetComponent<uikit::UILabel>())->GetText());
    }
};

// ---- DropDownList

class DropDownListTest : public AssortedWidgetsTest
{
protected:
    void SetUp() override
    {
        AssortedWidgetsTest::SetUp();
        // The row prefab is registered before the list is added, and the list makes its rows from
        // it in the first frame. A test therefore calls RunFrame before it looks at the rows.
        MakeRowPrefab(t::kDropDownRowPrefab, "row");
        ::GameObject& holder = MakeObject("Drop down");
        ::GameObject& toggle = MakeObject(t::kDropDownToggleName);
        toggle.GetTransform().SetParent(&holder.GetTransform());
        toggleSprite = AddBehaviour<uikit::UISprite>(toggle);
        toggleSprite->SetDimensions(60.0f, 30.0f);
        // Red and blue differ clearly, so the later check on the selected row can tell this colour
        // from a white or grey one.
        toggleSprite->SetColor(ke::Color{0.2f, 0.6f, 1.0f, 1.0f});
        list = AddBehaviour<game::DropDownList>(holder);
    }
    // Counts the option rows that are switched on by their own flag. The header row is not in this
    // list, so a collapsed list gives 0 although its header is there.
    int ShownRows()
    {
        Ref<game::DropDownList::ObjectList> rows(list->rows);
        int shown = 0;
        for (int32_t i = 0; i < rows->Count(); ++i)
            shown += Ref<ke::GameObject>(rows->At(i).Get())->get_activeSelf() ? 1 : 0;
        return shown;
    }
    uikit::UISprite* toggleSprite = nullptr;
    game::DropDownList* list = nullptr;
};

TEST_F(DropDownListTest, StartsCollapsedOnOptionOneAndEachPressTogglesAllRows)
{
    RunFrame();
    Ref<game::DropDownList::ObjectList> rows(list->rows);
    ASSERT_EQ(rows->Count(), 4);
    ASSERT_TRUE(ke::Object::Exists(list->headerRow.Get()));
    EXPECT_FALSE(list->expanded);
    EXPECT_EQ(ShownRows(), 0);
    EXPECT_EQ(FirstChildText(list->headerRow.Get()), t::kDropDownOptions[1]);
    // Rows -1 (the header) to 3 in a column of 34 below (-36, 0).
    const ke::Vector3 header = LocalPlace(list->headerRow.Get());
    EXPECT_EQ(header.x, -36.0f);
    EXPECT_EQ(header.y, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ke::Vector3 place = LocalPlace(rows->At(i).Get());
        EXPECT_EQ(place.x, -36.0f) << i;
        // The header takes place 0, so option i stands at place i + 1: option 0 at -34 and option
        // 3 at -136.
        EXPECT_EQ(place.y, float(i + 1) * -34.0f) << i;
        EXPECT_EQ(FirstChildText(rows->At(i).Get()), t::kDropDownOptions[i]) << i;
        EXPECT_NE(Ref<ke::GameObject>(rows->At(i).Get())->GetComponent<uikit::UIEventTrigger>(), nullptr);
        // A row needs both parts to be pressed: the collider is what the pointer hits, and the
        // trigger is what passes the event on.
        EXPECT_NE(Ref<ke::GameObject>(rows->At(i).Get())->GetComponent<ke::BoxCollider>(), nullptr) << i;
    }
    // The selected row takes the toggle's colour.
    const ke::Color colour =
        Ref<uikit::UISprite>(Ref<ke::GameObject>(rows->At(1).Get())->GetComponent<uikit::UISprite>())
            ->GetColor();
    EXPECT_EQ(colour.b, 1.0f);
    EXPECT_EQ(colour.r, 0.2f);
    // The press list of the toggle's trigger holds the toggle, bound by name.
    Ref<uikit::UIEventTrigger> trigger(
        Ref<ke::GameObject>(list->toggleObject)->GetComponent<uikit::UIEventTrigger>());
    ASSERT_NE(trigger.Get(), nullptr);
    EXPECT_NE(Ref<ke::GameObject>(list->toggleObject)->GetComponent<ke::BoxCollider>(), nullptr);
    // The presses leave 4, 0 and 4 rows shown. The odd number of presses leaves the list open, so
    // the message sent after the loop has something to collapse.
    for (int press = 1; press <= 3; ++press)
    {
        uikit::EventDelegate::Execute(trigger->onPress.Get());
        EXPECT_EQ(ShownRows(), press % 2 == 1 ? 4 : 0) << press;
    }
    // The second name toggles the same way.
    Ref<ke::GameObject>(list->GetGameObject())
        ->SendMessage(S("ToggleList"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(ShownRows(), 0);
}

TEST_F(DropDownListTest, ASelectionOutsideTheOptionsChangesNothingAndSaysSoOnce)
{
    RunFrame();
    // The valid options are 0 to 3, so these are the values just outside each end and one far
    // away.
    for (int32_t index : {-1, 4, 99})
    {
        // A new capture for each index, so that each refused selection is counted by itself.
        ScopedLogCapture log;
        list->Select(index);
        EXPECT_EQ(LinesNaming(log, "DropDownList"), 1) << index;
        EXPECT_EQ(FirstChildText(list->headerRow.Get()), t::kDropDownOptions[1]) << index;
    }
    // The last valid index is still accepted after the refused ones, so a refusal does not block
    // later selections.
    list->Select(3);
    EXPECT_EQ(FirstChildText(list->headerRow.Get()), t::kDropDownOptions[3]);
}

// ---- OwnedCarList and ListRowButton

class OwnedCarListTest : public AssortedWidgetsTest
{
protected:
    void SetUp() override
    {
        AssortedWidgetsTest::SetUp();
        ::GameObject& row = MakeRowPrefab(t::kOwnedCarRowPrefab, "list_row_middle");
        // The prefab carries its own reference to the label on its first child. The sprite name
        // given to the prefab is also the one a row between the first and the last keeps.
        game::LabelledItem* item = AddBehaviour<game::LabelledItem>(row);
        item->label = vantor::As<uikit::UILabel>(
            Ref<ke::Transform>(
                Ref<ke::Transform>(Ref<ke::GameObject>(item->GetGameObject())->get_transform())->GetChild(0))
                ->GetComponent<uikit::UILabel>());
        ::GameObject& holder = MakeObject("Owned cars");
        list = AddBehaviour<game::OwnedCarList>(holder);
    }
    // Brand and model run through the same three places, so car 0 is "Kazeno Arrow" and car 2
    // "Solvik Comet". The cars go into the account, where the list finds them, so this has to run
    // before the list's first frame.
    void Own(int count)
    {
        const char* brands[] = {"Kazeno", "Rendo", "Solvik"};
        const char* models[] = {"Arrow", "Bolt", "Comet"};
        for (int i = 0; i < count; ++i)
        {
            Ref<game::GarageCar> car(game::GarageCar::New());
            car->brandText = S(brands[i % 3]);
            car->modelName = S(models[i % 3]);
            PlayerAccount::AddOwnedItem(car.Get());
        }
    }
    // The list puts its rows directly under its own object, so the child index is the row index.
    ke::GameObject* Row(int32_t index)
    {
        Ref<ke::Transform> holder(Ref<ke::GameObject>(list->GetGameObject())->get_transform());
        return Ref<ke::Transform>(holder->GetChild(index))->GetGameObject();
    }
    game::OwnedCarList* list = nullptr;
};

TEST_F(OwnedCarListTest, RowSpritesPlacesAndTextsForOneAndThreeCars)
{
    struct Case
    {
        int cars;
        std::vector<const char*> sprites;
    };
    // A single car has a sprite of its own, neither the top nor the bottom one. With three cars
    // the first and last rows change their sprites and the middle one keeps the prefab's.
    const Case cases[] = {
        {1, {t::kOwnedCarRowSingleSprite}},
        {3, {t::kOwnedCarRowTopSprite, "list_row_middle", t::kOwnedCarRowBottomSprite}},
    };
    for (const Case& c : cases)
    {
        // Without the reset the second case would find the car of the first one as well and show
        // four rows.
        PlayerAccount::Reset();
        Own(c.cars);
        ::GameObject& holder = MakeObject("Owned cars");
        // Each case gets a new list, and the member is moved to it because Row reads the rows of
        // the list it points to.
        list = AddBehaviour<game::OwnedCarList>(holder);
        // Set before the first frame, in which the rows are made. The value serves as the height
        // of a row and as the distance between rows, so row 2 stands at -120.
        list->rowHeight = 60;
        RunFrame();
        Ref<ke::Transform> transform(Ref<ke::GameObject>(list->GetGameObject())->get_transform());
        ASSERT_EQ(transform->get_childCount(), c.cars);
        for (int32_t i = 0; i < c.cars; ++i)
        {
            Ref<ke::GameObject> row(Row(i));
            Ref<uikit::UISprite> sprite(row->GetComponent<uikit::UISprite>());
            EXPECT_EQ(Utf8(sprite->GetSpriteName()), c.sprites[size_t(i)]) << c.cars << ", row " << i;
            // The list sets the size itself: the prefab's sprite is 200 by 30.
            EXPECT_EQ(sprite->GetWidth(), 500);
            EXPECT_EQ(sprite->GetHeight(), 60);
            EXPECT_EQ(LocalPlace(row.Get()).y, -60.0f * float(i));
            EXPECT_EQ(Ref<game::ListRowButton>(row->GetComponent<game::ListRowButton>())->index, i);
        }
        EXPECT_EQ(FirstChildText(Row(0)), "Kazeno Arrow");
    }
}

TEST_F(OwnedCarListTest, ARowsKitClickReachesTheListWithTheRowsIndex)
{
    Own(3);
    Ref<RowProbe> probe(vantor::New<RowProbe>());
    // FindMethod is given the parameter count after the name, and OnIndex takes one parameter
    // besides the object. The callback is bound to this probe, whose fields the test then reads.
    list->onRowClicked = game::RowIndexCallback::New(
        probe.Get(), vantor::FindMethod(vantor::ClassOf<RowProbe>(), "OnIndex", 1));
    RunFrame();
    Ref<ke::GameObject>(Row(2))->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->lastIndex, 2);
    // Without a callback the click does nothing.
    list->onRowClicked = nullptr;
    // The rows exist already and the callback was cleared only on the list, so a click is passed
    // through the list's field at that moment and not through a copy kept in the row.
    Ref<ke::GameObject>(Row(0))->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(AssortedWidgetsTest, ARowButtonRunsItsCallbackWithTheRowObject)
{
    ::GameObject& row = MakeObject("Row");
    game::ListRowButton* button = AddBehaviour<game::ListRowButton>(row);
    Ref<RowProbe> probe(vantor::New<RowProbe>());
    // The first click comes before a callback is set and has to pass without effect. The second
    // click, after it is set, is the only one the probe counts.
    Ref<ke::GameObject>(button->GetGameObject())
        ->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 0);
    button->onClick = game::RowObjectCallback::New(
        probe.Get(), vantor::FindMethod(vantor::ClassOf<RowProbe>(), "OnRow", 1));
    Ref<ke::GameObject>(button->GetGameObject())
        ->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 1);
    // The callback receives the game object that holds the button, not the button component.
    EXPECT_EQ(probe->lastRow.Get(), button->GetGameObject());
}

// ---- PressReleaseEvents

TEST_F(AssortedWidgetsTest, PressReleaseAddsAColliderThatFollowsTheWidgetsSize)
{
    ::GameObject& object = MakeObject("Pedal");
    uikit::UISprite* sprite = AddBehaviour<uikit::UISprite>(object);
    sprite->SetDimensions(100.0f, 40.0f);
    game::PressReleaseEvents* events = AddBehaviour<game::PressReleaseEvents>(object);
    Ref<RowProbe> probe(vantor::New<RowProbe>());
    events->onPressed = game::RowObjectCallback::New(
        probe.Get(), vantor::FindMethod(vantor::ClassOf<RowProbe>(), "OnRow", 1));
    // The collider and the trigger are added in the component's first frame, so they can be looked
    // up only after it.
    RunFrame();
    Ref<ke::GameObject> managed(events->GetGameObject());
    Ref<ke::BoxCollider> box(managed->GetComponent<ke::BoxCollider>());
    ASSERT_NE(box.Get(), nullptr);
    EXPECT_EQ(box->get_size().x, 100.0f);
    EXPECT_EQ(box->get_size().y, 40.0f);
    // No frame runs between the new size and the checks, so the collider follows during
    // SetDimensions itself and does not wait for an update.
    sprite->SetDimensions(160.0f, 50.0f);
    EXPECT_EQ(box->get_size().x, 160.0f);
    EXPECT_EQ(box->get_size().y, 50.0f);
    Ref<uikit::UIEventTrigger> trigger(events->trigger);
    ASSERT_NE(trigger.Get(), nullptr);
    // Runs the trigger's press list directly, without a pointer event. The component is in that
    // list and passes its own object on to onPressed.
    uikit::EventDelegate::Execute(trigger->onPress.Get());
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->lastRow.Get(), managed.Get());
    uikit::EventDelegate::Execute(trigger->onRelease.Get()); // no release callback: nothing runs
    EXPECT_EQ(probe->calls, 1);
}

// ---- ReferenceWidgetSize and EventInfoPanel

TEST_F(AssortedWidgetsTest, TheReferenceWidgetsSizeOrZeroWithOneLine)
{
    {
        // The capture covers only the call made while no object has the reference name: the result
        // is 0 with one line in the log.
        ScopedLogCapture log;
        EXPECT_EQ(game::ReferenceWidgetSize::GetWidth(), 0);
        EXPECT_EQ(LinesNaming(log, "ReferenceWidgetSize"), 1);
    }
    ::GameObject& object = MakeObject(t::kReferenceWidgetName);
    AddBehaviour<uikit::UISprite>(object)->SetDimensions(320.0f, 96.0f);
    // The widget was made after a failed lookup and is still found, so the failure is not
    // remembered.
    EXPECT_EQ(game::ReferenceWidgetSize::GetWidth(), 320);
    EXPECT_EQ(game::ReferenceWidgetSize::GetHeight(), 96);
}

TEST_F(AssortedWidgetsTest, TheInformationPanelStoresAndShowsItsTexts)
{
    ::GameObject& object = MakeObject("Info");
    game::EventInfoPanel* panel = AddBehaviour<game::EventInfoPanel>(object);
    ::GameObject& labelObject = MakeObject("Line 4");
    // Only the fourth label is set. Text 4 therefore goes to the store and to the label, while
    // text 1 can be read back only from the store.
    panel->label4 = AddBehaviour<uikit::UILabel>(labelObject);
    panel->SetText4(S("1:02.345"));
    panel->SetText1(S("Harbour sprint")); // no label: stored only
    EXPECT_EQ(Utf8(panel->GetText4()), "1:02.345");
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(panel->label4)->GetText()), "1:02.345");
    EXPECT_EQ(Utf8(panel->GetText1()), "Harbour sprint");
}

// ---- SpeedClipPlayer

using Step = game::SpeedClipPlayer::Step;
// One frame at 60 per second. With kRate, in clip lengths per second, a frame moves the position
// by 0.2 / 60, about 0.0033.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRate = 0.2f;

// Advance keeps nothing between calls, so the step it returns is fed into the next call as the
// state of the animation so far.
Step AdvanceFrames(Step step, float kmh, int frames)
{
    for (int i = 0; i < frames; ++i)
        step = game::SpeedClipPlayer::Advance(step, kmh, kRate, kFrame);
    return step;
}

TEST(SpeedClipStepTest, OutAbove100BackBelowAndTheDirectionKeptAtExactly100)
{
    // The same state a new player starts in: position 0 with the direction set to rewinding.
    const Step rest{0.0f, game::SpeedClipPlayer::kRewinding, 0.0f};
    // 120 frames are 2 s, and 2 x 0.2 is 0.4. The tolerance is for the rounding of 120 small
    // additions.
    const Step two = AdvanceFrames(rest, 120.0f, 120);
    EXPECT_NEAR(two.position, 0.4f, 1e-4f);
    EXPECT_EQ(two.direction, game::SpeedClipPlayer::kPlaying);
    EXPECT_EQ(two.stateSpeed, 1.0f);
    // 300 frames in all would reach 1.0, but the position stops at 0.95 after about 285 of them.
    // The clamp sets that value itself, so it can be compared exactly. At the end the direction
    // becomes idle and the state's speed 0.
    const Step five = AdvanceFrames(two, 120.0f, 180);
    EXPECT_EQ(five.position, 0.95f);
    EXPECT_EQ(five.direction, game::SpeedClipPlayer::kIdle);
    EXPECT_EQ(five.stateSpeed, 0.0f);
    // Staying: every later frame above 100 plays on and clamps at once.
    const Step stays = AdvanceFrames(five, 120.0f, 60);
    EXPECT_EQ(stays.position, 0.95f);
    // At 80 km/h back to 0 in 4.75 s: 285 frames, give or take one.
    Step back = five;
    int frames = 0;
    // The limit ends the loop if the position does not get back to 0; the check on the frame count
    // then fails.
    while (back.position > 0.0f && frames < 400)
    {
        back = game::SpeedClipPlayer::Advance(back, 80.0f, kRate, kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames, 285, 1);
    EXPECT_EQ(back.direction, game::SpeedClipPlayer::kIdle);
    // Exactly 100 (and 100.9, floored to 100) keeps the direction it had.
    for (float kmh : {100.0f, 100.9f})
    {
        // The start at 0.5 is far from both ends, so no clamp can hide which way the one frame
        // moved.
        const Step playing = game::SpeedClipPlayer::Advance(Step{0.5f, game::SpeedClipPlayer::kPlaying, 1.0f},
                                                            kmh, kRate, kFrame);
        EXPECT_GT(playing.position, 0.5f) << kmh;
        const Step rewinding = game::SpeedClipPlayer::Advance(
            Step{0.5f, game::SpeedClipPlayer::kRewinding, 1.0f}, kmh, kRate, kFrame);
        EXPECT_LT(rewinding.position, 0.5f) << kmh;
        const Step idle = game::SpeedClipPlayer::Advance(Step{0.5f, game::SpeedClipPlayer::kIdle, 0.0f}, kmh,
                                                         kRate, kFrame);
        EXPECT_EQ(idle.position, 0.5f) << kmh;
    }
}

TEST_F(AssortedWidgetsTest, ASpeedClipPlayerWithoutAnAnimationSaysSoOnceAndStaysStill)
{
    ::GameObject& object = MakeObject("Spoiler");
    game::SpeedClipPlayer* player = AddBehaviour<game::SpeedClipPlayer>(object);
    // The player's defaults match kRate and the rest state used in the step test above, so the
    // numbers worked out there hold for a player on a real object too.
    EXPECT_EQ(player->speed, 0.2f);
    EXPECT_EQ(player->direction, game::SpeedClipPlayer::kRewinding);
    ScopedLogCapture log;
    RunFrames(10);
    // One line after ten frames: the missing animation is not reported again on each frame.
    EXPECT_EQ(LinesNaming(log, "SpeedClipPlayer"), 1);
    EXPECT_EQ(player->position, 0.0f);
    EXPECT_EQ(player->direction, game::SpeedClipPlayer::kRewinding);
    // Freezing a player that has no animation state must leave its direction alone as well.
    player->frozen = true;
    RunFrame();
    EXPECT_EQ(player->direction, game::SpeedClipPlayer::kRewinding);
}

// The speed clip player on a real legacy Animation: a clip of kClipSeconds made in code and listed on the
// component as its default, and a drivetrain (its own updates off) on the parent whose speed the test sets.
// The state's time and speed are read back from the engine's state after each frame's animation pass.
class SpeedClipRigTest : public AssortedWidgetsTest
{
protected:
    // The length turns a state's time into a position: 0.4 of the clip is 0.8 s.
    static constexpr float kClipSeconds = 2.0f;

    void SetUp() override
    {
        AssortedWidgetsTest::SetUp();
        ::GameObject& car = MakeObject("Car");
        drivetrain = AddBehaviour<game::Drivetrain>(car);
        // The player reads the speed field of the drivetrain on the parent. With the drivetrain
        // switched off, its own update cannot replace the value a test writes there.
        drivetrain->set_enabled(false);
        spoiler = &Child(car, "Spoiler");
        EngineString error;
        native = static_cast<::Animation*>(AddComponent(*spoiler, ClassID::Animation, nullptr, &error));
        ASSERT_NE(native, nullptr) << error.c_str();
    }

    // A clip over [0, kClipSeconds] moving the local position's x from 0 to 1, listed on the component.
    ::AnimationClip& ListClip(const char* name)
    {
        // The curve is put on a temporary clip that is written to bytes and read into a second
        // one. The component gets the second clip, which has gone through the steps of a loaded
        // one; the first is destroyed once its bytes exist.
        auto* source = static_cast<::AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        source->SetName(name);
        // At its end the clip holds the last value and does not start again from the beginning.
        source->SetWrapMode(int32_t(WrapMode::ClampHold));
        FloatCurve curve;
        curve.attribute = "m_LocalPosition.x";
        curve.classID = ClassID::Transform;
        curve.curve.AddKey(::Keyframe(0.0f, 0.0f));
        curve.curve.AddKey(::Keyframe(kClipSeconds, 1.0f));
        source->GetFloatCurves().push_back(curve);
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(*source, bytes, kTransferNone));
        DestroySingleObject(source);
        auto* clip = static_cast<::AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadObjectFromByteArray(*clip, bytes, kTransferNone));
        clip->CheckConsistency();
        clip->OnAfterLoad(0);
        // The clip goes into the component's list, where a state is found by the clip's name, and
        // also becomes the default clip.
        native->GetClipList().push_back(PPtr<::AnimationClip>(clip));
        native->SetDefaultClip(clip);
        return *clip;
    }

    // Call this after ListClip: the frame run here is the one in which the player looks for its
    // clip by name, and a missing clip is reported then.
    game::SpeedClipPlayer* StartPlayer()
    {
        game::SpeedClipPlayer* player = AddBehaviour<game::SpeedClipPlayer>(*spoiler);
        RunFrame();
        return player;
    }
    // The state's time is in seconds, so it is divided by the clip's length to compare with the
    // player's position. Without a state the result is -1, a value no check expects, so a missing
    // state fails the test.
    float NormalizedTime(const char* name) const
    {
        const ::AnimationState* state = native->GetState(name);
        return state != nullptr ? float(state->GetTime() / double(kClipSeconds)) : -1.0f;
    }
    float StateSpeed(const char* name) const
    {
        const ::AnimationState* state = native->GetState(name);
        return state != nullptr ? state->GetSpeed() : -1.0f;
    }

    game::Drivetrain* drivetrain = nullptr;
    ::GameObject* spoiler = nullptr;
    ::Animation* native = nullptr;
};

// From rest at 120 km/h the clip runs out to 0.4 after 2 s and 0.95 after 5 s, where it stays with the
// state stopped; at 80 km/h it comes back to 0 in 4.75 s (285 frames, give or take one); frozen pins the
// state where the player stands.
TEST_F(SpeedClipRigTest, TheSpeedDrivesTheClipStateOutAndBack)
{
    ListClip(t::kSpeedClipName);
    game::SpeedClipPlayer* player = StartPlayer();
    ASSERT_NE(player->m_State.Get(), nullptr);
    EXPECT_EQ(player->animation.Get(), vantor::Ref<ke::GameObject>(player->GetGameObject())
                                           ->GetComponent<ke::Animation>());
    // The state counts as playing from the start but has speed 0, so it stands still until the
    // player moves it.
    EXPECT_TRUE(native->IsPlaying(t::kSpeedClipName));
    EXPECT_EQ(NormalizedTime(t::kSpeedClipName), 0.0f);
    EXPECT_EQ(StateSpeed(t::kSpeedClipName), 0.0f);

    // The player writes the state's time after the animation pass of the frame before it: between frames
    // the state stands at most one frame of the clip ahead of the player's position.
    const float oneFrame = kFrame / kClipSeconds;
    drivetrain->speedKmh = 120.0f;
    RunFrames(120);
    EXPECT_NEAR(player->position, 0.4f, 1e-4f);
    // While the state runs at speed 1, the animation pass can carry it one frame beyond the time
    // last written: 1/60 s of a 2 s clip, about 0.0083.
    EXPECT_NEAR(NormalizedTime(t::kSpeedClipName), 0.4f, oneFrame + 1e-4f);
    EXPECT_EQ(StateSpeed(t::kSpeedClipName), 1.0f);
    RunFrames(180);
    EXPECT_EQ(player->position, 0.95f);
    // The state is stopped here, so the frame of tolerance is no longer needed. Only the rounding
    // from the conversion to seconds and back remains.
    EXPECT_FLOAT_EQ(NormalizedTime(t::kSpeedClipName), 0.95f);
    EXPECT_EQ(StateSpeed(t::kSpeedClipName), 0.0f);
    RunFrames(60);
    EXPECT_FLOAT_EQ(NormalizedTime(t::kSpeedClipName), 0.95f);

    drivetrain->speedKmh = 80.0f;
    // The player is already idle at 0.95 when this wait begins. The count of about 285 depends on
    // a frame being run before the condition is first tested; that frame turns the player to
    // rewinding.
    const int back = FramesUntil([&] { return player->direction == game::SpeedClipPlayer::kIdle; }, 400);
    EXPECT_NEAR(back, 285, 1);
    EXPECT_EQ(NormalizedTime(t::kSpeedClipName), 0.0f);
    EXPECT_EQ(StateSpeed(t::kSpeedClipName), 0.0f);

    drivetrain->speedKmh = 120.0f;
    // About 0.2 of the clip, away from both ends, so the standstill that follows comes from the
    // freeze and not from a clamp.
    RunFrames(60);
    player->frozen = true;
    const float pinned = player->position;
    // The speed is still 120 km/h: without the freeze these 30 frames would move the position on
    // by 0.1.
    RunFrames(30);
    EXPECT_EQ(player->position, pinned);
    EXPECT_FLOAT_EQ(NormalizedTime(t::kSpeedClipName), pinned);
    EXPECT_EQ(StateSpeed(t::kSpeedClipName), 0.0f);
}

// An Animation whose clips lack the named one: one error line at the start, and the clip it has stays as
// it was whatever the speed.
TEST_F(SpeedClipRigTest, AnAnimationWithoutTheNamedClipSaysSoOnceAndIsLeftAlone)
{
    ListClip("Wave");
    ScopedLogCapture log;
    game::SpeedClipPlayer* player = StartPlayer();
    // Well above 100, so a player that had taken the clip would have moved in these 60 frames.
    drivetrain->speedKmh = 150.0f;
    RunFrames(60);
    EXPECT_EQ(LinesNaming(log, "SpeedClipPlayer"), 1);
    EXPECT_EQ(player->m_State.Get(), nullptr);
    EXPECT_EQ(player->position, 0.0f);
    EXPECT_EQ(player->direction, game::SpeedClipPlayer::kRewinding);
    // A clip the player takes is stopped at the start, as the test above shows. This one still has
    // speed 1, and the unchanged position and direction show that the player did not advance at
    // all.
    EXPECT_EQ(StateSpeed("Wave"), 1.0f);
}
} // namespace
} // namespace assortedwidgetstest
