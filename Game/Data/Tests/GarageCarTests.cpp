// Owned cars: constructor values, the effective tuning, final drive and gear ratios, names and prices, the
// figures (torque, power, mass, performance ratio, class) against a plain single-precision recomputation,
// the shop previews, the default and stock cars, and the garage rules.

#include <cmath>
#include <cstdlib>
#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/Upgrades.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace garagecartest
{
namespace
{
using datatest::Utf8;
using game::ContentDatabase;
using game::GarageCar;
using game::GarageRules;
using game::UpgradeLevel;

class GarageCarTest : public datatest::DataTest
{
};

// Positions count from 0 here, unlike those of the finish factories. The car is looked up by the
// roster entry's name, so the test takes the same way as a caller who knows only the name.
GarageCar* RosterCar(int32_t position)
{
    return ContentDatabase::CreateGarageCar(ContentDatabase::GetRoster()->At(position)->GetName());
}

// The plain recomputation: the torque text split by hand, C's own float parsing, the same operations in
// single precision.
struct Plain
{
    // A text such as "200Nm@5000" gives 200 and 5000.
    float baseTorque, rpm;
};
// Removes each "Nm", then reads the numbers before and after '@'. Without an '@', split + 1 wraps
// round to 0 and both fields get the number at the start of the text, so the text is expected to
// contain one.
Plain PlainTorqueText(const game::CarSpec* spec)
{
    std::string text = Utf8(spec->torqueText.Get());
    for (size_t at; (at = text.find("Nm")) != std::string::npos;)
        text.erase(at, 2);
    const size_t split = text.find('@');
    return {std::strtof(text.substr(0, split).c_str(), nullptr),
            std::strtof(text.substr(split + 1).c_str(), nullptr)};
}

// The tests ask for kinds 0, 2, 3, 7 and 8 only. Kind 8 is the default branch, so a further kind
// needs its own case, or it silently reads the levels of kind 8.
UpgradeLevel* Level(int32_t kind, int32_t index)
{
    switch (kind)
    {
    case 0:
        return game::UpgradeCategoryD::GetLevel(index);
    case 2:
        return game::UpgradeCategoryB::GetLevel(index);
    case 3:
        return game::UpgradeCategoryE::GetLevel(index);
    case 7:
        return game::UpgradeCategoryH::GetLevel(index);
    default:
        return game::UpgradeCategoryI::GetLevel(index);
    }
}

// Adds the levels to the base torque. Kind 0 counts as it is; kinds 2, 8 and 3 are scaled by the
// specification's factors, and each is rounded before it is added. Three parts of 2.4 thus add 6,
// where rounding their total would add 7. Keep the order of the additions, since single-precision
// sums can depend on it.
int32_t PlainTorque(GarageCar* car)
{
    const game::CarSpec* s = car->spec.Get();
    float sum = PlainTorqueText(s).baseTorque;
    sum += static_cast<float>(Level(0, car->upgradeLevelKind0)->torqueValue);
    sum += std::nearbyint(static_cast<float>(Level(2, car->upgradeLevelKind2)->torqueValue) *
                          s->torqueFactorKind2);
    sum += std::nearbyint(static_cast<float>(Level(8, car->upgradeLevelKind8)->torqueValue) *
                          s->torqueFactorKind8);
    sum += std::nearbyint(static_cast<float>(Level(3, car->upgradeLevelKind3)->torqueValue) *
                          s->torqueFactorKind3);
    // The scaled parts are already whole, so this cuts the fraction that is left: 150.9 becomes
    // 150, not 151.
    return static_cast<int32_t>(std::trunc(sum));
}

// Starts from the truncated torque, and adds the correction before the single rounding at the end.
// 200 at 6000 rpm gives 1200000 / 5252 = 228.48, so 228 with a correction of 0.
int32_t PlainPower(GarageCar* car)
{
    const float t = static_cast<float>(PlainTorque(car));
    return static_cast<int32_t>(std::nearbyint(t * PlainTorqueText(car->spec.Get()).rpm / 5252.0f +
                                               static_cast<float>(car->spec->powerCorrection)));
}

// The product m * p is a whole number, and only the division is done in floating point, so a half
// survives until nearbyint sends it to the even neighbour. 1001 kg at 50 % is 1001 - 500.5 =
// 500.5, which becomes 500.
int32_t PlainMass(int32_t m, int32_t p)
{
    return static_cast<int32_t>(std::nearbyint(static_cast<float>(m) + static_cast<float>(m * p) / -100.0f));
}

// A bare car has no car info, specification or body kit, but it does have finishes, setup values
// and an empty list of gear ratios.
TEST_F(GarageCarTest, ConstructorValues)
{
    vantor::Ref<GarageCar> car = GarageCar::New();
    EXPECT_EQ(Utf8(car->modelName.Get()), "");
    EXPECT_EQ(Utf8(car->brandText.Get()), "");
    EXPECT_EQ(car->carInfo.Get(), nullptr);
    EXPECT_EQ(car->spec.Get(), nullptr);
    EXPECT_EQ(car->bodyKit.Get(), nullptr);
    vantor::Ref<game::BodyFinishOption> body9 = game::BodyFinishOption::CreateFinish9();
    vantor::Ref<game::RimFinishOption> rim2 = game::RimFinishOption::CreateFinish2();
    EXPECT_EQ(Utf8(car->bodyFinish->GetKey()), Utf8(body9->GetKey()));
    EXPECT_EQ(Utf8(car->rimFinish->GetKey()), Utf8(rim2->GetKey()));
    // Position 9 is index 8 of the shared list. The car must hold a finish object of its own,
    // which is why the checks above compare keys and not pointers.
    EXPECT_NE(car->bodyFinish.Get(), game::BodyFinishOption::GetAll()->At(8).Get());
    EXPECT_EQ(car->setupValue, 45.0f);
    EXPECT_EQ(car->setupFactor, 1.0f);
    EXPECT_EQ(car->reserveValue1, 0.25f);
    EXPECT_EQ(car->frontGripPenalty, 22.0f);
    EXPECT_EQ(car->rearGripPenalty, 22.0f);
    EXPECT_EQ(car->frontGripScale, 0.0f);
    EXPECT_EQ(car->rearGripScale, 0.0f);
    EXPECT_EQ(car->reserveValue2, 0.0f);
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(car->GetUpgradeLevel(kind), 0);
    EXPECT_EQ(car->gearRatios->Count(), 0);
    EXPECT_EQ(car->upgradeMarks.Get(), nullptr);
    // The modelName field is an empty text, yet the getter gives null, so the two are not
    // interchangeable on a car without car info.
    EXPECT_EQ(car->GetModelName(), nullptr);
}

// Until the car has its own value, each getter answers with the specification's. The checks before
// the setters therefore have to come first.
TEST_F(GarageCarTest, TuningFinalDriveAndGearRatiosFallBackToTheSpecification)
{
    vantor::Ref<GarageCar> car = RosterCar(0);
    EXPECT_EQ(car->GetTuningValue(), car->spec->defaultTuning);
    EXPECT_EQ(car->GetFinalDriveRatio(), car->spec->finalDrive);
    // The pointers are equal: this is the specification's own list and not a copy, so changing it
    // through the car would change the specification.
    EXPECT_EQ(car->GetGearRatios(), car->spec->gearRatios.Get());
    car->SetTuningValue(0.8f);
    car->SetFinalDriveRatio(4.1f);
    EXPECT_EQ(car->GetTuningValue(), 0.8f);
    EXPECT_EQ(car->GetFinalDriveRatio(), 4.1f);
    car->AddGearRatio(3.25f);
    ASSERT_EQ(car->GetGearRatios(), car->gearRatios.Get());
    // One own ratio replaces the specification's whole list and is not appended to it, hence a
    // count of 1.
    EXPECT_EQ(car->GetGearRatios()->Count(), 1);
    EXPECT_EQ(car->GetGearRatios()->At(0), 3.25f);
}

TEST_F(GarageCarTest, NamesPricesAndMarks)
{
    vantor::Ref<GarageCar> car = RosterCar(0);
    EXPECT_EQ(Utf8(car->GetFullName()),
              Utf8(car->brandText.Get()) + game::texts::kNameSeparator + Utf8(car->modelName.Get()));
    EXPECT_EQ(Utf8(car->GetModelName()), Utf8(ContentDatabase::GetRoster()->At(0)->GetName()));
    EXPECT_EQ(car->GetSoftPrice(), 25000);
    EXPECT_EQ(car->GetHardPrice(), 250);
    EXPECT_EQ(car->GetSpecInt(), car->spec->keepDetailObjects ? 1 : 0);

    // An unbranded specification shows the model name alone.
    vantor::Ref<game::CarSpec> unbranded = game::CarSpec01::New();
    unbranded->brand = game::CarBrand::Unbranded;
    // Only the specification changes here and brandText keeps its text, so the full name must go
    // by the specification's brand.
    car->spec = unbranded;
    EXPECT_EQ(Utf8(car->GetFullName()), Utf8(car->modelName.Get()));

    game::JsonNode* marks = car->GetUpgradeMarks();
    ASSERT_NE(marks, nullptr);
    EXPECT_NE(marks->AsObject(), nullptr);
    EXPECT_EQ(marks->GetCount(), 0);
    // The same node comes back on the second call, so marks written into it are still there when
    // it is next fetched.
    EXPECT_EQ(car->GetUpgradeMarks(), marks);
}

TEST_F(GarageCarTest, FiguresOfEveryRosterCarAtStockAndHighestLevels)
{
    struct LevelSet
    {
        const char* name;
        // Kind 8 stands before kind 3, as in the sum of PlainTorque; the rows below rely on this
        // order.
        int32_t kind0, kind2, kind8, kind3, kind7;
    };
    // Raising one kind at a time ties a failure to that kind, while the last two rows check the
    // kinds together.
    const LevelSet sets[] = {
        {"stock", 0, 0, 0, 0, 0},      {"kind 0 top", 2, 0, 0, 0, 0}, {"kind 2 top", 0, 3, 0, 0, 0},
        {"kind 8 top", 0, 0, 4, 0, 0}, {"kind 3 top", 0, 0, 0, 4, 0}, {"kind 7 top", 0, 0, 0, 0, 3},
        {"all top", 2, 3, 4, 4, 3},    {"middle", 1, 2, 2, 3, 2},
    };
    for (int32_t position = 0; position < ContentDatabase::GetCarCount(); ++position)
        for (const LevelSet& set : sets)
        {
            SCOPED_TRACE(std::to_string(position) + " " + set.name);
            vantor::Ref<GarageCar> car = RosterCar(position);
            car->SetUpgradeLevel(0, set.kind0);
            car->SetUpgradeLevel(2, set.kind2);
            car->SetUpgradeLevel(8, set.kind8);
            car->SetUpgradeLevel(3, set.kind3);
            car->SetUpgradeLevel(7, set.kind7);
            // Must follow the SetUpgradeLevel calls, because PlainTorque reads the levels from the
            // car's fields.
            const int32_t torque = PlainTorque(car.Get());
            const int32_t mass = PlainMass(car->spec->massKg, Level(7, set.kind7)->massPercent);
            EXPECT_EQ(car->GetEffectiveTorque(), torque);
            EXPECT_EQ(car->GetPower(), PlainPower(car.Get()));
            EXPECT_EQ(car->GetEffectiveMass(), mass);
            // Compared exactly, without a tolerance, so the multiplication has to stay before the
            // division; another order may differ in the last bit.
            const float ratio =
                static_cast<float>(torque) * car->spec->outputScale / static_cast<float>(mass);
            EXPECT_EQ(car->GetPerformanceRatio(), ratio);
            EXPECT_EQ(car->GetCarClass()->GetIndex(),
                      game::CarClass::FromPerformanceRatio(ratio)->GetIndex());
        }
}

TEST_F(GarageCarTest, MassRoundsHalvesToEvenWithFloatingDivision)
{
    // Checks the helper itself on a case without a half: 1200 - 12000 / 100 = 1080.
    EXPECT_EQ(PlainMass(1200, 10), 1080);
    // 1170 kg at 15 %: 1170 - 175.5 = 994.5, which rounds to 994 (a plain round or an integer division
    // would give 995).
    vantor::Ref<GarageCar> car = RosterCar(0);
    ASSERT_EQ(car->spec->massKg, 1170);
    car->SetUpgradeLevel(7, 2);
    ASSERT_EQ(car->GetCurrentLevel(7)->massPercent, 15);
    EXPECT_EQ(car->GetEffectiveMass(), 994);
    vantor::Ref<game::CarSpec> spec = game::CarSpec01::New();
    spec->massKg = 1200;
    car->spec = spec;
    car->SetUpgradeLevel(7, 1);
    EXPECT_EQ(car->GetEffectiveMass(), 1080);
}

// Previews compare two levels without changing the car, so the torque read once at the start stays
// valid for all rounds.
TEST_F(GarageCarTest, ShopPreviews)
{
    vantor::Ref<GarageCar> car = RosterCar(2);
    const int32_t torque = car->GetEffectiveTorque();
    const float rpm = PlainTorqueText(car->spec.Get()).rpm;
    const float correction = static_cast<float>(car->spec->powerCorrection);
    for (int32_t kind : {0, 2, 3, 8})
        for (int32_t candidateIndex = 1; candidateIndex <= 3; ++candidateIndex)
        {
            SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(candidateIndex));
            vantor::Ref<UpgradeLevel> current = car->GetCurrentLevel(kind);
            vantor::Ref<UpgradeLevel> candidate = Level(kind, candidateIndex);
            // The torque preview adds the plain difference of the two levels, with no factor:
            // going from 0 to 15 adds 15 for each of these kinds.
            EXPECT_EQ(car->PreviewTorque(current.Get(), candidate.Get()),
                      torque + candidate->torqueValue - current->torqueValue);
            float c = static_cast<float>(current->torqueValue);
            float d = static_cast<float>(candidate->torqueValue);
            const float factor = kind == 2   ? car->spec->torqueFactorKind2
                                 : kind == 3 ? car->spec->torqueFactorKind3
                                             : 1.0f;
            // The power preview does scale kinds 2 and 3, and rounds the two levels separately
            // before taking the difference. With a factor of 0.5, levels 5 and 15 become 2 and 8,
            // a gain of 6 and not 5. Kinds 0 and 8 enter unscaled.
            if (kind == 2 || kind == 3)
            {
                c = std::nearbyint(c * factor);
                d = std::nearbyint(d * factor);
            }
            const float previewTorque = static_cast<float>(torque) + d - c;
            EXPECT_EQ(car->PreviewPower(current.Get(), candidate.Get()),
                      static_cast<int32_t>(std::nearbyint(rpm * previewTorque / 5252.0f + correction)));
        }
    // The candidate's percentage is taken from the specification's mass, not from the car's
    // current mass, so reductions do not add up.
    vantor::Ref<UpgradeLevel> lighter = Level(7, 3);
    EXPECT_EQ(car->PreviewMass(lighter.Get()), PlainMass(car->spec->massKg, lighter->massPercent));
    vantor::Ref<UpgradeLevel> engine = Level(0, 2);
    // A level of kind 0 leaves the mass as it is.
    EXPECT_EQ(car->PreviewMass(engine.Get()), car->GetEffectiveMass());
}

// The fallback car keeps the constructor's setup value of 45. The stock car replaces several
// constructor values, among them 50 for the setup value and 0 for reserveValue1.
TEST_F(GarageCarTest, DefaultAndStockCars)
{
    vantor::Ref<GarageCar> fallback = GarageCar::CreateDefaultCar();
    ASSERT_TRUE(fallback);
    vantor::Ref<game::CarInfo> model14 = game::CarInfo::CreateCar14();
    EXPECT_EQ(Utf8(fallback->GetModelName()), Utf8(model14->GetName()));
    EXPECT_EQ(fallback->frontTyreType, 1);
    EXPECT_EQ(fallback->rearTyreType, 1);
    EXPECT_EQ(fallback->setupValue, 45.0f);

    vantor::Ref<GarageCar> stock = GarageCar::CreateStockCar();
    ASSERT_TRUE(stock);
    vantor::Ref<game::CarInfo> model13 = game::CarInfo::CreateCar13();
    EXPECT_EQ(Utf8(stock->GetModelName()), Utf8(model13->GetName()));
    EXPECT_EQ(Utf8(stock->bodyFinish->GetKey()), Utf8(game::BodyFinishOption::CreateFinish4()->GetKey()));
    // The body kit is the shared list entry itself, so it is compared by pointer, while the
    // finishes are compared by key.
    EXPECT_EQ(stock->bodyKit.Get(), game::CarBodyKit::GetAll()->At(23).Get());
    EXPECT_EQ(Utf8(stock->rimFinish->GetKey()), Utf8(game::RimFinishOption::CreateFinish7()->GetKey()));
    EXPECT_EQ(stock->frontTyreType, 1);
    EXPECT_EQ(stock->rearTyreType, 1);
    EXPECT_EQ(stock->reserveValue1, 0.0f);
    EXPECT_EQ(stock->setupFactor, 1.0f);
    EXPECT_EQ(stock->setupValue, 50.0f);
}

TEST_F(GarageCarTest, GarageRules)
{
    const struct
    {
        int32_t level;
        float limit;
    } limits[] = {{-1, 45.0f}, {0, 45.0f}, {1, 50.0f}, {2, 60.0f}, {3, 45.0f}, {INT32_MIN, 45.0f}};
    // Only levels 1 and 2 raise the limit. Any other level tried here, negative or too high, gets
    // the base value of 45.
    for (const auto& row : limits)
        EXPECT_EQ(GarageRules::GetSetupValueLimit(row.level), row.limit) << row.level;
    const struct
    {
        int32_t price, sell;
    } prices[] = {{99999, 29999}, {10, 3}, {0, 0}, {25000, 7500}, {1, 0}, {-10, -3}, {550000, 165000}};
    // The selling price is 30 % of the price, cut towards zero: 99999 gives 29999.7 and so 29999,
    // and 1 gives 0.
    for (const auto& row : prices)
        EXPECT_EQ(GarageRules::GetSellPrice(row.price), row.sell) << row.price;
}
} // namespace
} // namespace garagecartest
