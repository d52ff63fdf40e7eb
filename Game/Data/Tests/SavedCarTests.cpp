// The saved form of owned cars: every member through save and load, the text of one car, the place of the
// cars in the document, the defaults of a car object without members, and stored cars that are damaged.

#include <functional>
#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/ProfileSaveContext.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace savedcartest
{
namespace
{
using datatest::Utf8;
using game::ContentDatabase;
using game::GarageCar;
using game::JsonNode;
using game::ProfileSaveContext;

// The tests lean on the fact that roster look-ups return shared records: a car that was saved and
// read again can be compared with the original by pointer, although only names and keys were
// stored.
class SavedCarTest : public datatest::DataTest
{
};

vantor::ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// The position counts from 0. Each call makes a new car, so a test may change it freely without
// touching the roster's list of entries.
GarageCar* RosterCar(int32_t position)
{
    return ContentDatabase::CreateGarageCar(ContentDatabase::GetRoster()->At(position)->GetName());
}

JsonNode* Parse(const std::string& text)
{
    return JsonNode::Parse(Text(text));
}

// Saved as text and read back from the parsed text, as a profile does.
GarageCar* RoundTrip(GarageCar* car)
{
    // An empty document is enough, because the context adds the garage and its array of cars when
    // the first car is written.
    vantor::Ref<JsonNode> root = Parse("{}");
    vantor::Ref<ProfileSaveContext> context = ProfileSaveContext::New(root.Get());
    context->WriteGarageCar(car);
    // Parsing the text again matters: the reader then sees only what the text holds, not nodes
    // that the writer or the car still shares.
    vantor::Ref<JsonNode> reread = JsonNode::Parse(root->ToCompactString());
    // The path is garage, cars, element 0, car. Index 0 is right because this context has written
    // just one car.
    vantor::Ref<JsonNode> stored = reread->Get(game::texts::kGarageMember)
                                       ->Get(game::texts::kGarageCarsMember)
                                       ->GetAt(0)
                                       ->Get(game::texts::kGarageCarMember);
    return ProfileSaveContext::ReadGarageCar(stored.Get());
}

// Lists the keys in stored order, each followed by a comma, for example "version,garage,". A node
// that is not an object gives an empty text, as the null test in the loop condition comes before
// Count().
std::string Members(JsonNode* object)
{
    std::string keys;
    game::JsonObject* o = object->AsObject();
    for (int32_t i = 0; o != nullptr && i < o->Count(); ++i)
        keys += Utf8(o->KeyAt(i)) + ",";
    return keys;
}

TEST_F(SavedCarTest, EveryMemberSurvivesSaveAndLoad)
{
    // One row per group of members: change sets values on a fresh car, and check looks for them on
    // the car read back. A new member of the saved form needs a row here.
    struct Member
    {
        const char* name;
        std::function<void(GarageCar*)> change;
        std::function<void(GarageCar*)> check;
    };
    // Finishes and kits are stored as keys and found again in the class-wide lists. The rows
    // therefore take their values from GetAll() and can check for the identical object.
    const Member table[] = {
        {"body finish", [](GarageCar* c) { c->bodyFinish = game::BodyFinishOption::GetAll()->At(17); },
         [](GarageCar* c)
         { EXPECT_EQ(c->bodyFinish.Get(), game::BodyFinishOption::GetAll()->At(17).Get()); }},
        {"rim finish", [](GarageCar* c) { c->rimFinish = game::RimFinishOption::GetAll()->At(6); },
         [](GarageCar* c) { EXPECT_EQ(c->rimFinish.Get(), game::RimFinishOption::GetAll()->At(6).Get()); }},
        {"body kit", [](GarageCar* c) { c->bodyKit = game::CarBodyKit::GetAll()->At(20); },
         [](GarageCar* c) { EXPECT_EQ(c->bodyKit.Get(), game::CarBodyKit::GetAll()->At(20).Get()); }},
        {"tyres", [](GarageCar* c) { c->frontTyreType = 2, c->rearTyreType = -3; },
         [](GarageCar* c)
         {
             // The negative value comes back unchanged, so saving and loading do not clamp tyre
             // types.
             EXPECT_EQ(c->frontTyreType, 2);
             EXPECT_EQ(c->rearTyreType, -3);
         }},
        {"levels",
         [](GarageCar* c)
         {
             // Every kind gets a different level, 1 to 9, so that two kinds swapped in the stored
             // form would be noticed.
             for (int32_t kind = 0; kind <= 8; ++kind)
                 c->SetUpgradeLevel(kind, kind + 1);
         },
         [](GarageCar* c)
         {
             for (int32_t kind = 0; kind <= 8; ++kind)
                 EXPECT_EQ(c->GetUpgradeLevel(kind), kind + 1) << kind;
         }},
        {"marks",
         [](GarageCar* c)
         { c->SetUpgradeMarks(Parse("{\"engine\":{\"stage_1\":\"stage_1\"},\"turbo\":{}}")); },
         [](GarageCar* c)
         {
             // Compared as text because loading creates new nodes. The empty "turbo" object has to
             // survive as well.
             EXPECT_EQ(Utf8(c->GetUpgradeMarks()->ToCompactString()),
                       "{\"engine\":{\"stage_1\":\"stage_1\"},\"turbo\":{}}");
         }},
        {"setup", [](GarageCar* c) { c->setupValue = 57.5f, c->setupFactor = 0.75f; },
         [](GarageCar* c)
         {
             EXPECT_EQ(c->setupValue, 57.5f);
             EXPECT_EQ(c->setupFactor, 0.75f);
         }},
        {"reserves", [](GarageCar* c) { c->reserveValue1 = 0.125f, c->reserveValue2 = -2.5f; },
         [](GarageCar* c)
         {
             EXPECT_EQ(c->reserveValue1, 0.125f);
             EXPECT_EQ(c->reserveValue2, -2.5f);
         }},
        {"grip",
         [](GarageCar* c)
         {
             // Neither 0.1f nor 1e-5f has a short exact decimal form, and the check demands exact
             // equality. The stored text must therefore carry enough digits to give back the same
             // float, also for very small values.
             c->frontGripPenalty = 18.0f, c->rearGripPenalty = 19.5f;
             c->frontGripScale = 0.1f, c->rearGripScale = 1e-5f;
         },
         [](GarageCar* c)
         {
             EXPECT_EQ(c->frontGripPenalty, 18.0f);
             EXPECT_EQ(c->rearGripPenalty, 19.5f);
             EXPECT_EQ(c->frontGripScale, 0.1f);
             EXPECT_EQ(c->rearGripScale, 1e-5f);
         }},
        {"tuning and final drive",
         [](GarageCar* c) { c->SetTuningValue(0.45f), c->SetFinalDriveRatio(3.94f); },
         [](GarageCar* c)
         {
             EXPECT_EQ(c->GetTuningValue(), 0.45f);
             EXPECT_EQ(c->GetFinalDriveRatio(), 3.94f);
         }},
        {"own gear ratios",
         [](GarageCar* c)
         {
             // The repeated 3.5 is deliberate input: all seven values must come back in order,
             // with equal neighbours kept.
             for (float r : {-3.2f, 3.5f, 3.5f, 2.1f, 1.4f, 1.0f, 0.81f})
                 c->AddGearRatio(r);
         },
         [](GarageCar* c)
         {
             ASSERT_EQ(c->gearRatios->Count(), 7);
             EXPECT_EQ(c->gearRatios->At(0), -3.2f);
             EXPECT_EQ(c->gearRatios->At(6), 0.81f);
         }},
    };
    for (const Member& m : table)
    {
        SCOPED_TRACE(m.name);
        // A fresh car for each row keeps one row's changes out of the next.
        vantor::Ref<GarageCar> car = RosterCar(3);
        m.change(car.Get());
        vantor::Ref<GarageCar> back = RoundTrip(car.Get());
        ASSERT_TRUE(back);
        m.check(back.Get());
        // Whatever was changed, the texts and the model must stay. The record pointers are equal
        // because the stored model name leads back to the same roster records.
        EXPECT_EQ(Utf8(back->brandText.Get()), Utf8(car->brandText.Get()));
        EXPECT_EQ(Utf8(back->modelName.Get()), Utf8(car->modelName.Get()));
        EXPECT_EQ(back->carInfo.Get(), car->carInfo.Get());
        EXPECT_EQ(back->spec.Get(), car->spec.Get());
    }
}

TEST_F(SavedCarTest, ACarWithoutItsOwnValuesComesBackWithTheSpecificationsValues)
{
    vantor::Ref<GarageCar> car = RosterCar(0);
    vantor::Ref<GarageCar> back = RoundTrip(car.Get());
    ASSERT_TRUE(back);
    // Saving writes the values in effect, even those that come from the specification. After
    // loading they count as the car's own, so both override flags are set. A car object without a
    // finalDrive member, in contrast, leaves that flag false.
    EXPECT_TRUE(back->hasTuningOverride);
    EXPECT_EQ(back->GetTuningValue(), car->spec->defaultTuning);
    EXPECT_TRUE(back->hasFinalDriveOverride);
    EXPECT_EQ(back->GetFinalDriveRatio(), car->spec->finalDrive);
    ASSERT_EQ(back->gearRatios->Count(), car->spec->gearRatios->Count());
    // Equal values in a separate list: the loaded car no longer shares the specification's ratios.
    EXPECT_NE(back->GetGearRatios(), car->spec->gearRatios.Get());
    for (int32_t i = 0; i < back->gearRatios->Count(); ++i)
        EXPECT_EQ(back->gearRatios->At(i), car->spec->gearRatios->At(i));
    // Saving made the car's empty marks object.
    ASSERT_NE(car->upgradeMarks.Get(), nullptr);
    EXPECT_EQ(car->upgradeMarks->GetCount(), 0);
}

TEST_F(SavedCarTest, TheTextOfOneCar)
{
    vantor::Ref<GarageCar> car = RosterCar(0);
    car->bodyFinish = game::BodyFinishOption::GetAll()->At(2);
    car->rimFinish = game::RimFinishOption::GetAll()->At(0);
    // The levels are set in the order 0, 8, 7, but the stored order is fixed and does not depend
    // on it: level8 stands between level2 and level3 in the expected text.
    car->SetUpgradeLevel(0, 1);
    car->SetUpgradeLevel(8, 2);
    car->SetUpgradeLevel(7, 3);
    car->frontTyreType = 1;
    car->setupValue = 52.5f;
    car->SetTuningValue(0.1f);
    car->SetFinalDriveRatio(4.25f);
    for (float r : {-3.0f, 3.25f, 3.25f, 1.9f})
        car->AddGearRatio(r);
    car->SetUpgradeMarks(Parse("{\"a\":{\"b\":\"b\"}}"));
    vantor::Ref<JsonNode> object = ProfileSaveContext::BuildCarObject(car.Get());
    // Numbers are stored as JSON strings in a short form: -3.0f becomes "-3" and 52.5f becomes
    // "52.5". Members not set above show a new car's values, such as 0.25 for reserve1 and 22 for
    // the grip penalties. The gear ratios are an array of such strings.
    const std::string expected =
        "{\"brand\":\"" + Utf8(car->brandText.Get()) + "\",\"modelName\":\"" + Utf8(car->modelName.Get()) +
        "\",\"model\":\"" + std::string(game::texts::kCarName02) + "\",\"bodyFinish\":\"" +
        Utf8(car->bodyFinish->GetKey()) + "\",\"bodyKit\":\"" + std::string(game::texts::kCarName02) +
        "\",\"rimFinish\":\"" + Utf8(car->rimFinish->GetKey()) +
        "\",\"frontTyre\":\"1\",\"rearTyre\":\"0\",\"level0\":\"1\",\"level1\":\"0\",\"level2\":\"0\","
        "\"level8\":\"2\",\"level3\":\"0\",\"level4\":\"0\",\"level5\":\"0\",\"level6\":\"0\",\"level7\":"
        "\"3\","
        "\"upgrades\":{\"a\":{\"b\":\"b\"}},\"setupValue\":\"52.5\",\"reserve1\":\"0.25\","
        "\"frontGripPenalty\":\"22\",\"rearGripPenalty\":\"22\",\"frontGripScale\":\"0\",\"rearGripScale\":"
        "\"0\","
        "\"reserve2\":\"0\",\"tuning\":\"0.1\",\"setupFactor\":\"1\",\"finalDrive\":\"4.25\","
        "\"gearRatios\":[\"-3\",\"3.25\",\"3.25\",\"1.9\"]}";
    EXPECT_EQ(Utf8(object->ToCompactString()), expected);
    // Six texts and keys, two tyres, nine levels and twelve further members from upgrades to
    // gearRatios make 29.
    EXPECT_EQ(object->GetCount(), 29);
    // The marks node itself is stored, not a copy.
    EXPECT_EQ(object->Get(game::texts::kCarUpgradesMember), car->upgradeMarks.Get());
}

TEST_F(SavedCarTest, CarsGoToGarageCarsInOrder)
{
    vantor::Ref<JsonNode> root = Parse("{\"version\":\"3\"}");
    vantor::Ref<ProfileSaveContext> context = ProfileSaveContext::New(root.Get());
    // Creating the context leaves the document alone; the garage member appears only once a car is
    // written.
    EXPECT_EQ(Members(root.Get()), "version,");
    // The positions are not sorted, so the check below can tell the order of writing from the
    // order of the roster.
    for (int32_t position : {4, 0, 11})
    {
        vantor::Ref<GarageCar> car = RosterCar(position);
        context->WriteGarageCar(car.Get());
    }
    // The index has moved on by one for each car written.
    EXPECT_EQ(context->carIndex, 3);
    EXPECT_EQ(Members(root.Get()), "version,garage,");
    vantor::Ref<JsonNode> cars = root->Get(game::texts::kGarageMember)->Get(game::texts::kGarageCarsMember);
    ASSERT_NE(cars->AsArray(), nullptr);
    ASSERT_EQ(cars->GetCount(), 3);
    const int32_t order[] = {4, 0, 11};
    for (int32_t i = 0; i < 3; ++i)
    {
        JsonNode* element = cars->GetAt(i);
        // Array elements are not the car objects themselves; each wraps its car in an object with
        // the single member "car".
        EXPECT_EQ(Members(element), "car,");
        EXPECT_EQ(Utf8(JsonNode::ToStringValue(
                      element->Get(game::texts::kGarageCarMember)->Get(game::texts::kCarModelMember))),
                  Utf8(ContentDatabase::GetRoster()->At(order[i])->GetName()));
    }
}

TEST_F(SavedCarTest, DefaultsOfACarObjectWithOnlyItsModel)
{
    const std::string model = Utf8(ContentDatabase::GetRoster()->At(1)->GetName());
    vantor::Ref<JsonNode> object = Parse("{\"model\":\"" + model + "\"}");
    // The capture starts after parsing, so that only messages from reading the car are counted.
    ScopedLogCapture log;
    vantor::Ref<GarageCar> car = ProfileSaveContext::ReadGarageCar(object.Get());
    ASSERT_TRUE(car);
    EXPECT_EQ(log.Count(), 0u) << log.All(); // missing members are no fault
    EXPECT_EQ(Utf8(car->brandText.Get()), "");
    EXPECT_EQ(Utf8(car->modelName.Get()), "");
    EXPECT_EQ(car->carInfo.Get(), ContentDatabase::FindCarInfo(Text(model)));
    EXPECT_EQ(car->spec.Get(), ContentDatabase::FindCarSpec(Text(model)));
    // These defaults are those of reading, not of a newly made car: 35 instead of 45 here, and 0.5
    // instead of 0.25 for the first reserve value.
    EXPECT_EQ(car->setupValue, 35.0f);
    EXPECT_EQ(car->reserveValue1, 0.5f);
    // The tuning falls back to the constant 0.3, whereas the final drive and the gear ratios below
    // fall back to the specification.
    EXPECT_EQ(car->GetTuningValue(), 0.3f);
    EXPECT_EQ(car->setupFactor, 1.0f);
    EXPECT_FALSE(car->hasFinalDriveOverride);
    EXPECT_EQ(car->GetFinalDriveRatio(), car->spec->finalDrive);
    // The same pointer this time: without ratios of its own, the car hands out the specification's
    // list.
    EXPECT_EQ(car->GetGearRatios(), car->spec->gearRatios.Get());
    EXPECT_EQ(car->frontGripPenalty, 22.0f);
    EXPECT_EQ(car->rearGripScale, 0.0f);
    EXPECT_EQ(car->frontTyreType, 0);
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(car->GetUpgradeLevel(kind), 0);
    // Reading does not create a marks object when the member is missing; writing the car does.
    EXPECT_EQ(car->upgradeMarks.Get(), nullptr);
    // The missing keys keep the new car's finishes and the model's stock kit.
    EXPECT_EQ(Utf8(car->bodyFinish->GetKey()), Utf8(game::BodyFinishOption::CreateFinish9()->GetKey()));
    EXPECT_EQ(Utf8(car->rimFinish->GetKey()), Utf8(game::RimFinishOption::CreateFinish2()->GetKey()));
    EXPECT_EQ(car->bodyKit.Get(), ContentDatabase::FindBodyKit(Text(model)));
}

TEST_F(SavedCarTest, UnknownOrMissingModelsAreSkipped)
{
    // A missing, empty, unknown or off-roster model, a model that is an object, and a car that is
    // an array. All end the same way: no car and exactly one log line.
    const std::string cases[] = {
        "{}",
        "{\"model\":\"\"}",
        "{\"model\":\"No Such Car\"}",
        "{\"model\":\"" + std::string(game::texts::kCarName01) + "\"}", // off the roster: never kept
        "{\"model\":{\"x\":\"y\"}}",
        "[\"a\"]",
    };
    for (const std::string& text : cases)
    {
        vantor::Ref<JsonNode> object = Parse(text);
        ScopedLogCapture log;
        EXPECT_EQ(ProfileSaveContext::ReadGarageCar(object.Get()), nullptr) << text;
        // Asserted because the next line reads the first log text.
        ASSERT_EQ(log.Count(), 1u) << text;
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // that the line starts with this text.
        EXPECT_EQ(log.Texts()[0].rfind(game::texts::kUnknownCarModelLog, 0), 0u) << log.All();
    }
    {
        // The braces end this capture before the next one starts. The unknown name must follow the
        // log text directly.
        ScopedLogCapture log;
        vantor::Ref<JsonNode> object = Parse("{\"model\":\"No Such Car\"}");
        ProfileSaveContext::ReadGarageCar(object.Get());
        EXPECT_NE(log.All().find(std::string(game::texts::kUnknownCarModelLog) + "No Such Car"),
                  std::string::npos);
    }
    ScopedLogCapture log;
    // A null node is a permitted argument and is reported like an unknown model.
    EXPECT_EQ(ProfileSaveContext::ReadGarageCar(nullptr), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SavedCarTest, DamagedMembersGetDefinedValues)
{
    const std::string model = Utf8(ContentDatabase::GetRoster()->At(6)->GetName());
    // Only the model is intact. Each other member is damaged in its own way: unknown keys, texts
    // that are not numbers or only start like one, an object in place of a number, one bad ratio
    // after a good one, and a text in place of the marks object.
    vantor::Ref<JsonNode> object =
        Parse("{\"model\":\"" + model +
              "\",\"bodyFinish\":\"no-finish\",\"bodyKit\":\"No Kit\",\"rimFinish\":\"RIM\","
              "\"frontTyre\":\"abc\",\"rearTyre\":\"12.5\",\"level0\":\" 2 \",\"level3\":\"x1\","
              "\"setupValue\":\"abc\",\"reserve1\":\"\",\"setupFactor\":\"1.5x\",\"tuning\":\"nan?\","
              "\"finalDrive\":\"--1\",\"frontGripPenalty\":{},\"gearRatios\":[\"3.1\",\"fast\"],"
              "\"upgrades\":\"engine\"}");
    ScopedLogCapture log;
    vantor::Ref<GarageCar> car = ProfileSaveContext::ReadGarageCar(object.Get());
    ASSERT_TRUE(car);
    // One line per unknown key, one for the ratios.
    ASSERT_EQ(log.Count(), 4u) << log.All();
    const std::string unknown = game::texts::kUnknownCarKeyLog;
    EXPECT_NE(log.All().find(unknown + "no-finish"), std::string::npos);
    EXPECT_NE(log.All().find(unknown + "No Kit"), std::string::npos);
    EXPECT_NE(log.All().find(unknown + "RIM"), std::string::npos);
    EXPECT_NE(log.All().find(std::string(game::texts::kBadGearRatiosLog) + model), std::string::npos);
    // Numbers that cannot be read take their defaults without a log line, since the four lines
    // above are used up by keys and ratios. A number must fit as a whole: "12.5" as a tyre type
    // gives 0, not 12, and "1.5x" gives the default factor 1. Blanks around a number are accepted,
    // so " 2 " is level 2.
    EXPECT_EQ(car->frontTyreType, 0);
    EXPECT_EQ(car->rearTyreType, 0);
    EXPECT_EQ(car->GetUpgradeLevel(0), 2);
    EXPECT_EQ(car->GetUpgradeLevel(3), 0);
    EXPECT_EQ(car->setupValue, 35.0f);
    EXPECT_EQ(car->reserveValue1, 0.5f);
    EXPECT_EQ(car->setupFactor, 1.0f);
    EXPECT_EQ(car->GetTuningValue(), 0.3f);
    EXPECT_FALSE(car->hasFinalDriveOverride);
    EXPECT_EQ(car->frontGripPenalty, 22.0f);
    // A single bad ratio discards the entire list: the valid "3.1" is dropped too, and the
    // specification's ratios apply.
    EXPECT_EQ(car->GetGearRatios(), car->spec->gearRatios.Get());
    EXPECT_EQ(car->upgradeMarks.Get(), nullptr);
    EXPECT_EQ(Utf8(car->bodyFinish->GetKey()), Utf8(game::BodyFinishOption::CreateFinish9()->GetKey()));
    EXPECT_EQ(Utf8(car->rimFinish->GetKey()), Utf8(game::RimFinishOption::CreateFinish2()->GetKey()));
    EXPECT_EQ(car->bodyKit.Get(), ContentDatabase::FindBodyKit(Text(model)));

    // Such a car saves again, and its keys are now known ones.
    vantor::Ref<GarageCar> again = RoundTrip(car.Get());
    ASSERT_TRUE(again);
    // The fallback kit was the roster's object. Saved as a key and looked up again, it becomes the
    // class-wide list's object, which is at index 8 for roster position 6.
    EXPECT_EQ(again->bodyKit.Get(), game::CarBodyKit::GetAll()->At(8).Get());
    EXPECT_EQ(Utf8(again->bodyFinish->GetKey()), Utf8(car->bodyFinish->GetKey()));

    // Ratios that are not an array, marks that are an array.
    vantor::Ref<JsonNode> other =
        Parse("{\"model\":\"" + model + "\",\"gearRatios\":{\"0\":\"3\"},\"upgrades\":[\"x\"]}");
    // An object with the key "0" does not pass for an array, nor an array for a marks object; both
    // are treated as if missing.
    vantor::Ref<GarageCar> second = ProfileSaveContext::ReadGarageCar(other.Get());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetGearRatios(), second->spec->gearRatios.Get());
    EXPECT_EQ(second->upgradeMarks.Get(), nullptr);
}

TEST_F(SavedCarTest, MarksThatAreNotAnObjectAreReplacedWhenWriting)
{
    // Two shapes that are not objects: an array, and a plain value inside a document, here the "y"
    // reached through "v" and index 0.
    for (const char* marks : {"[\"x\"]", "{\"v\":[\"y\"]}"})
    {
        vantor::Ref<GarageCar> car = RosterCar(5);
        vantor::Ref<JsonNode> parsed = Parse(marks);
        // An array, or a value node taken from inside a document.
        JsonNode* node = parsed->AsArray() ? parsed.Get() : parsed->Get("v")->GetAt(0);
        car->SetUpgradeMarks(node);
        vantor::Ref<JsonNode> object = ProfileSaveContext::BuildCarObject(car.Get());
        JsonNode* stored = object->Get(game::texts::kCarUpgradesMember);
        ASSERT_NE(stored->AsObject(), nullptr) << marks;
        EXPECT_EQ(stored->GetCount(), 0);
        // Writing changes the car as well: its old marks give way to the new empty object, and the
        // car and the stored form share that one node.
        EXPECT_EQ(car->upgradeMarks.Get(), stored);
    }
}
} // namespace
} // namespace savedcartest
