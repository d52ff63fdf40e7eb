#include "Game/Data/GarageCar.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/Upgrades.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
// Halves to even, as the figures are shown (the default rounding mode).
float Nearest(float value)
{
    return std::nearbyint(value);
}

std::string Utf8Text(const vantor::ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}

// The torque text without its unit, split at '@': peak torque [Nm] and engine speed [rpm]. A part that is
// missing or does not read as a number gives 0.
struct TorqueFigures
{
    float torque = 0.0f;
    float rpm = 0.0f;
};
TorqueFigures ReadTorqueText(const CarSpec* spec)
{
    TorqueFigures figures;
    if (spec == nullptr || !spec->torqueText)
        return figures;
    std::string text = Utf8Text(spec->torqueText.Get());
    const std::string unit = texts::kPowerUnitText;
    for (size_t at = text.find(unit); !unit.empty() && at != std::string::npos; at = text.find(unit, at))
        text.erase(at, unit.size());
    const size_t split = text.find('@');
    auto parse = [](const std::string& part)
    {
        float value = 0.0f;
        vantor::Ref<vantor::ManagedString> managed = vantor::StringNew(part.c_str());
        return vantor::TryParseSingle(managed.Get(), value) ? value : 0.0f;
    };
    figures.torque = parse(text.substr(0, split));
    if (split != std::string::npos)
    {
        const size_t next = text.find('@', split + 1);
        figures.rpm =
            parse(text.substr(split + 1, next == std::string::npos ? std::string::npos : next - split - 1));
    }
    return figures;
}

UpgradeLevel* LevelOfKind(int32_t kind, int32_t index)
{
    switch (kind)
    {
    case 0:
        return UpgradeCategoryD::GetLevel(index);
    case 1:
        return UpgradeCategoryA::GetLevel(index);
    case 2:
        return UpgradeCategoryB::GetLevel(index);
    case 3:
        return UpgradeCategoryE::GetLevel(index);
    case 4:
        return UpgradeCategoryC::GetLevel(index);
    case 5:
        return UpgradeCategoryF::GetLevel(index);
    case 6:
        return UpgradeCategoryG::GetLevel(index);
    case 7:
        return UpgradeCategoryH::GetLevel(index);
    case 8:
        return UpgradeCategoryI::GetLevel(index);
    default:
        return nullptr;
    }
}

int32_t MassWithPercent(int32_t massKg, int32_t percent)
{
    const int32_t product = massKg * percent;
    const float mass = static_cast<float>(massKg) + static_cast<float>(product) / -100.0f;
    return static_cast<int32_t>(Nearest(mass));
}

void GarageCar_ctor(GarageCar* self, const vantor::Method*)
{
    vantor::Ref<GarageCar>(self)->Construct();
}
} // namespace

GarageCar* GarageCar::New()
{
    vantor::Ref<GarageCar> car = vantor::New<GarageCar>();
    car->Construct();
    return car.Get();
}

void GarageCar::Construct()
{
    modelName = vantor::StringEmpty();
    brandText = vantor::StringEmpty();
    bodyFinish = BodyFinishOption::CreateFinish9();
    rimFinish = RimFinishOption::CreateFinish2();
    setupFactor = 1.0f;
    setupValue = 45.0f;
    reserveValue1 = 0.25f;
    frontGripPenalty = 22.0f;
    rearGripPenalty = 22.0f;
    frontGripScale = 0.0f;
    rearGripScale = 0.0f;
    reserveValue2 = 0.0f;
    gearRatios = FloatList::New();
}

GarageCar* GarageCar::CreateDefaultCar()
{
    vantor::Ref<CarInfo> model = CarInfo::CreateCar14();
    vantor::Ref<GarageCar> car = ContentDatabase::CreateGarageCarForModel(model.Get());
    car->frontTyreType = 1;
    car->rearTyreType = 1;
    return car.Get();
}

GarageCar* GarageCar::CreateStockCar()
{
    vantor::Ref<CarInfo> model = CarInfo::CreateCar13();
    vantor::Ref<BodyFinishOption> finish = BodyFinishOption::CreateFinish4();
    vantor::Ref<GarageCar> car = ContentDatabase::CreateGarageCarWithFinish(model.Get(), finish.Get());
    car->bodyKit = CarBodyKit::GetAll()->At(23);
    car->rimFinish = RimFinishOption::CreateFinish7();
    car->frontTyreType = 1;
    car->rearTyreType = 1;
    car->reserveValue1 = 0.0f;
    car->setupFactor = 1.0f;
    car->setupValue = 50.0f;
    return car.Get();
}

float GarageCar::GetTuningValue()
{
    return hasTuningOverride ? tuningOverride : spec->defaultTuning;
}

void GarageCar::SetTuningValue(float value)
{
    hasTuningOverride = true;
    tuningOverride = value;
}

float GarageCar::GetFinalDriveRatio()
{
    return hasFinalDriveOverride ? finalDriveOverride : spec->finalDrive;
}

void GarageCar::SetFinalDriveRatio(float value)
{
    hasFinalDriveOverride = true;
    finalDriveOverride = value;
}

GarageCar::FloatList* GarageCar::GetGearRatios()
{
    if (gearRatios && gearRatios->Count() > 0)
        return gearRatios.Get();
    return spec->gearRatios.Get();
}

void GarageCar::AddGearRatio(float ratio)
{
    if (!gearRatios)
        gearRatios = FloatList::New();
    gearRatios->Add(ratio);
}

vantor::ManagedString* GarageCar::GetFullName()
{
    if (spec->brand == CarBrand::Unbranded)
        return modelName.Get();
    vantor::Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    text->Append(brandText.Get());
    text->AppendUtf8(texts::kNameSeparator);
    text->Append(modelName.Get());
    return text->ToManagedString();
}

vantor::ManagedString* GarageCar::GetModelName()
{
    return carInfo ? carInfo->GetName() : nullptr;
}

int32_t GarageCar::GetSpecInt()
{
    return spec->keepDetailObjects ? 1 : 0;
}

int32_t GarageCar::GetSoftPrice()
{
    return carInfo->GetSoftPrice();
}

int32_t GarageCar::GetHardPrice()
{
    return carInfo->GetHardPrice();
}

JsonNode* GarageCar::GetUpgradeMarks()
{
    if (!upgradeMarks)
        upgradeMarks = JsonObject::New();
    return upgradeMarks.Get();
}

void GarageCar::SetUpgradeMarks(JsonNode* marks)
{
    upgradeMarks = marks;
}

int32_t GarageCar::GetUpgradeLevel(int32_t kind) const
{
    switch (kind)
    {
    case 0:
        return upgradeLevelKind0;
    case 1:
        return upgradeLevelKind1;
    case 2:
        return upgradeLevelKind2;
    case 3:
        return upgradeLevelKind3;
    case 4:
        return upgradeLevelKind4;
    case 5:
        return upgradeLevelKind5;
    case 6:
        return upgradeLevelKind6;
    case 7:
        return upgradeLevelKind7;
    case 8:
        return upgradeLevelKind8;
    default:
        return 0;
    }
}

void GarageCar::SetUpgradeLevel(int32_t kind, int32_t level)
{
    switch (kind)
    {
    case 0:
        upgradeLevelKind0 = level;
        break;
    case 1:
        upgradeLevelKind1 = level;
        break;
    case 2:
        upgradeLevelKind2 = level;
        break;
    case 3:
        upgradeLevelKind3 = level;
        break;
    case 4:
        upgradeLevelKind4 = level;
        break;
    case 5:
        upgradeLevelKind5 = level;
        break;
    case 6:
        upgradeLevelKind6 = level;
        break;
    case 7:
        upgradeLevelKind7 = level;
        break;
    case 8:
        upgradeLevelKind8 = level;
        break;
    default:
        break;
    }
}

UpgradeLevel* GarageCar::GetCurrentLevel(int32_t kind) const
{
    return LevelOfKind(kind, GetUpgradeLevel(kind));
}

int32_t GarageCar::GetEffectiveTorque()
{
    float sum = ReadTorqueText(spec.Get()).torque;
    vantor::Ref<UpgradeLevel> kind0 = GetCurrentLevel(0);
    vantor::Ref<UpgradeLevel> kind2 = GetCurrentLevel(2);
    vantor::Ref<UpgradeLevel> kind8 = GetCurrentLevel(8);
    vantor::Ref<UpgradeLevel> kind3 = GetCurrentLevel(3);
    sum += static_cast<float>(kind0->GetTorqueValue());
    sum += Nearest(static_cast<float>(kind2->GetTorqueValue()) * spec->torqueFactorKind2);
    sum += Nearest(static_cast<float>(kind8->GetTorqueValue()) * spec->torqueFactorKind8);
    sum += Nearest(static_cast<float>(kind3->GetTorqueValue()) * spec->torqueFactorKind3);
    return static_cast<int32_t>(sum);
}

float GarageCar::EngineSpeed()
{
    return ReadTorqueText(spec.Get()).rpm;
}

int32_t GarageCar::GetPower()
{
    const float torque = static_cast<float>(GetEffectiveTorque());
    return static_cast<int32_t>(
        Nearest(torque * EngineSpeed() / 5252.0f + static_cast<float>(spec->powerCorrection)));
}

int32_t GarageCar::GetEffectiveMass()
{
    vantor::Ref<UpgradeLevel> kind7 = GetCurrentLevel(7);
    return MassWithPercent(spec->massKg, kind7->GetMassPercent());
}

float GarageCar::GetPerformanceRatio()
{
    return static_cast<float>(GetEffectiveTorque()) * spec->outputScale /
           static_cast<float>(GetEffectiveMass());
}

CarClass* GarageCar::GetCarClass()
{
    return CarClass::FromPerformanceRatio(GetPerformanceRatio());
}

int32_t GarageCar::PreviewTorque(UpgradeLevel* current, UpgradeLevel* candidate)
{
    return GetEffectiveTorque() + candidate->GetTorqueValue() - current->GetTorqueValue();
}

int32_t GarageCar::PreviewPower(UpgradeLevel* current, UpgradeLevel* candidate)
{
    float c = static_cast<float>(current->GetTorqueValue());
    float d = static_cast<float>(candidate->GetTorqueValue());
    if (current->GetKind() == 2)
    {
        c = Nearest(c * spec->torqueFactorKind2);
        d = Nearest(d * spec->torqueFactorKind2);
    }
    else if (current->GetKind() == 3)
    {
        c = Nearest(c * spec->torqueFactorKind3);
        d = Nearest(d * spec->torqueFactorKind3);
    }
    const float torque = static_cast<float>(GetEffectiveTorque()) + d - c;
    return static_cast<int32_t>(
        Nearest(EngineSpeed() * torque / 5252.0f + static_cast<float>(spec->powerCorrection)));
}

int32_t GarageCar::PreviewMass(UpgradeLevel* candidate)
{
    if (candidate->GetKind() == 7)
        return MassWithPercent(spec->massKg, candidate->GetMassPercent());
    return GetEffectiveMass();
}

float GarageRules::GetSetupValueLimit(int32_t suspensionLevel)
{
    switch (suspensionLevel)
    {
    case 1:
        return 50.0f;
    case 2:
        return 60.0f;
    default:
        return 45.0f;
    }
}

int32_t GarageRules::GetSellPrice(int32_t price)
{
    return static_cast<int32_t>(static_cast<double>(price) * 30.0 / 100.0);
}

VANTOR_CLASS_BEGIN(GarageCar, "", "GarageCar", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(modelName, vantor::kFieldPublic)
VANTOR_FIELD(brandText, vantor::kFieldPublic)
VANTOR_FIELD(carInfo, vantor::kFieldPublic)
VANTOR_FIELD(bodyKit, vantor::kFieldPublic)
VANTOR_FIELD(spec, vantor::kFieldPublic)
VANTOR_FIELD(year, vantor::kFieldPublic)
VANTOR_FIELD(spareNumber, vantor::kFieldPublic)
VANTOR_FIELD(bodyFinish, vantor::kFieldPublic)
VANTOR_FIELD(rimFinish, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind0, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind1, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind2, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind8, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind3, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind4, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind5, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind6, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind7, vantor::kFieldPublic)
VANTOR_FIELD(frontTyreType, vantor::kFieldPublic)
VANTOR_FIELD(rearTyreType, vantor::kFieldPublic)
VANTOR_FIELD(setupFactor, vantor::kFieldPublic)
VANTOR_FIELD(setupValue, vantor::kFieldPublic)
VANTOR_FIELD(reserveValue1, vantor::kFieldPublic)
VANTOR_FIELD(frontGripPenalty, vantor::kFieldPublic)
VANTOR_FIELD(rearGripPenalty, vantor::kFieldPublic)
VANTOR_FIELD(frontGripScale, vantor::kFieldPublic)
VANTOR_FIELD(rearGripScale, vantor::kFieldPublic)
VANTOR_FIELD(reserveValue2, vantor::kFieldPublic)
VANTOR_FIELD(hasTuningOverride, vantor::kFieldPrivate)
VANTOR_FIELD(tuningOverride, vantor::kFieldPrivate)
VANTOR_FIELD(hasFinalDriveOverride, vantor::kFieldPrivate)
VANTOR_FIELD(finalDriveOverride, vantor::kFieldPrivate)
VANTOR_FIELD(gearRatios, vantor::kFieldPrivate)
VANTOR_FIELD(upgradeMarks, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GarageCar_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GarageRules, "", "GarageRules", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
