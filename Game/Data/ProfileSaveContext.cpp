/*
 * Turns owned cars into JSON objects for the saved document and turns such objects back into cars.
 * Writing needs a context: New binds it to a document root with the index at 0, then one
 * WriteGarageCar call per car builds the object and hangs it under the root at the running index.
 * Reading needs no context: ReadGarageCar resolves the stored keys against ContentDatabase and
 * fills a new car, with defaults for what is absent. Both directions share the member names in
 * texts, so a member added to one side belongs in the other too.
 */
#include "Game/Data/ProfileSaveContext.h"

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/ProfileValues.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
namespace ke = kavraengine;

using profilevalues::FloatText;
using profilevalues::IntText;
using profilevalues::Member;

// Looks the key up through Member, so asking for an absent member gives null and adds nothing to
// the stored object.
vantor::ManagedString* TextMember(JsonNode* object, const char* key)
{
    JsonNode* node = Member(object, key);
    return node ? JsonNode::ToStringValue(node) : nullptr;
}

// A stored float; false when absent or not a number (the member then keeps its default).
bool ReadFloat(JsonNode* object, const char* key, float& value)
{
    return profilevalues::TryReadFloat(Member(object, key), value);
}

// Unlike the overload above, this one overwrites the field on failure, so the fallback wins over
// whatever value the new car started with.
void ReadFloat(JsonNode* object, const char* key, float& field, float fallback)
{
    if (!ReadFloat(object, key, field))
        field = fallback;
}

// A stored integer; 0 when it does not read as one (integers default to 0).
int32_t ReadInt(JsonNode* object, const char* key)
{
    // TryReadInt leaves its output alone on failure, so this starting 0 is what the caller gets
    // for an absent or unreadable member.
    int32_t value = 0;
    profilevalues::TryReadInt(Member(object, key), value);
    return value;
}

void LogWithText(const char* lead, vantor::ManagedString* text)
{
    vantor::Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(lead);
    if (text)
        line->Append(text);
    ke::Debug::Log(line->ToManagedString());
}

// A missing key is the normal form of an old or hand-made car; only a stored key that matches nothing is
// worth a line.
void LogUnknownKey(vantor::ManagedString* key)
{
    if (key != nullptr)
        LogWithText(texts::kUnknownCarKeyLog, key);
}

// The stored ratios in order when every element reads as a number; none otherwise.
void ReadGearRatios(JsonNode* object, GarageCar* car)
{
    JsonNode* node = Member(object, texts::kCarGearRatiosMember);
    if (node == nullptr)
        return;
    // A missing list returned silently above; a member of another kind gives a null array here and
    // ends in the log line below.
    JsonArray* array = node->AsArray();
    bool readable = array != nullptr;
    // The ratios gather in a list of their own first, so a bad element halfway cannot leave the
    // car with part of a gearbox. With "3.2", "x", "1.9" the loop adds 3.2 and a 0 for "x", stops
    // there, and the whole list is dropped.
    vantor::Ref<GarageCar::FloatList> ratios = GarageCar::FloatList::New();
    for (int32_t i = 0; readable && i < array->Count(); ++i)
    {
        JsonNode* element = array->At(i);
        float ratio = 0.0f;
        readable = profilevalues::TryReadFloat(element, ratio);
        ratios->Add(ratio);
    }
    if (!readable)
    {
        LogWithText(texts::kBadGearRatiosLog, TextMember(object, texts::kCarModelMember));
        return;
    }
    // An empty array counts as readable and adds nothing, so it produces no log line.
    for (int32_t i = 0; i < ratios->Count(); ++i)
        car->AddGearRatio(ratios->At(i));
}

void ProfileSaveContext_ctor(ProfileSaveContext*, const vantor::Method*) {}
} // namespace

// Make one context per save pass and use it for all the cars of that pass; a second context on the
// same root would start again at position 0.
ProfileSaveContext* ProfileSaveContext::New(JsonNode* root)
{
    vantor::Ref<ProfileSaveContext> context = vantor::New<ProfileSaveContext>();
    context->root = root;
    context->carIndex = 0;
    return context.Get();
}

JsonNode* ProfileSaveContext::BuildCarObject(GarageCar* car)
{
    vantor::Ref<JsonObject> object = JsonObject::New();
    // A missing text is stored empty, which reads back as an absent member.
    auto text = [&](const char* key, vantor::ManagedString* value)
    { object->Set(key, JsonNode::FromString(value ? value : vantor::StringEmpty())); };
    text(texts::kCarBrandMember, car->brandText.Get());
    text(texts::kCarModelNameMember, car->modelName.Get());
    // This is the member that ReadGarageCar finds the car by: the car info, the specification and
    // the stock kit all come from it. The brand and model name beside it are only carried as text.
    text(texts::kCarModelMember, car->GetModelName());
    // Finishes and kits are stored by key, not by content, and looked up again on loading. A car
    // without one stores the empty text.
    text(texts::kCarBodyFinishMember, car->bodyFinish ? car->bodyFinish->GetKey() : nullptr);
    text(texts::kCarBodyKitMember, car->bodyKit ? car->bodyKit->GetPrefabName() : nullptr);
    text(texts::kCarRimFinishMember, car->rimFinish ? car->rimFinish->GetKey() : nullptr);
    object->Set(texts::kCarFrontTyreMember, IntText(car->frontTyreType));
    object->Set(texts::kCarRearTyreMember, IntText(car->rearTyreType));
    // The member names and the slot kinds are parallel arrays read with the same index, here and
    // in ReadGarageCar. Reordering only one of them would load saved levels into the wrong slots.
    for (int32_t slot = 0; slot < GarageCar::kLevelSlotCount; ++slot)
        object->Set(texts::kCarLevelMembers[slot],
                    IntText(car->GetUpgradeLevel(GarageCar::kSlotKinds[slot])));
    // This changes the live car, not just the document being built.
    if (car->upgradeMarks && car->upgradeMarks->AsObject() == nullptr)
        car->SetUpgradeMarks(JsonObject::New());
    object->Set(texts::kCarUpgradesMember, car->GetUpgradeMarks());
    object->Set(texts::kCarSetupValueMember, FloatText(car->setupValue));
    object->Set(texts::kCarReserve1Member, FloatText(car->reserveValue1));
    object->Set(texts::kCarFrontGripPenaltyMember, FloatText(car->frontGripPenalty));
    object->Set(texts::kCarRearGripPenaltyMember, FloatText(car->rearGripPenalty));
    object->Set(texts::kCarFrontGripScaleMember, FloatText(car->frontGripScale));
    object->Set(texts::kCarRearGripScaleMember, FloatText(car->rearGripScale));
    object->Set(texts::kCarReserve2Member, FloatText(car->reserveValue2));
    object->Set(texts::kCarTuningMember, FloatText(car->GetTuningValue()));
    object->Set(texts::kCarSetupFactorMember, FloatText(car->setupFactor));
    object->Set(texts::kCarFinalDriveMember, FloatText(car->GetFinalDriveRatio()));
    vantor::Ref<JsonArray> ratios = JsonArray::New();
    vantor::Ref<GarageCar::FloatList> list = car->GetGearRatios();
    // Appending in list order keeps the position of each gear. A car with no list stores an empty
    // array.
    for (int32_t i = 0; list && i < list->Count(); ++i)
        ratios->AppendChild(FloatText(list->At(i)));
    object->Set(texts::kCarGearRatiosMember, ratios.Get());
    return object.Get();
}

void ProfileSaveContext::WriteGarageCar(GarageCar* car)
{
    vantor::Ref<JsonNode> object = BuildCarObject(car);
    // The path is walked from the root again for each car. With carIndex 0 the car lands at
    // garage.cars[0].car, and the next call writes garage.cars[1].car.
    vantor::Ref<JsonNode> garage = root->Get(texts::kGarageMember);
    vantor::Ref<JsonNode> cars = garage->Get(texts::kGarageCarsMember);
    vantor::Ref<JsonNode> element = cars->GetAt(carIndex);
    element->Set(texts::kGarageCarMember, object.Get());
    // Advances only after the car is in place, so the index always equals the number of cars this
    // context has written.
    ++carIndex;
}

GarageCar* ProfileSaveContext::ReadGarageCar(JsonNode* carObject)
{
    if (carObject == nullptr || carObject->AsObject() == nullptr)
    {
        LogWithText(texts::kUnknownCarModelLog, nullptr);
        return nullptr;
    }
    vantor::Ref<vantor::ManagedString> brand = TextMember(carObject, texts::kCarBrandMember);
    vantor::Ref<vantor::ManagedString> modelName = TextMember(carObject, texts::kCarModelNameMember);
    vantor::Ref<vantor::ManagedString> model = TextMember(carObject, texts::kCarModelMember);
    vantor::Ref<vantor::ManagedString> bodyFinishKey = TextMember(carObject, texts::kCarBodyFinishMember);
    vantor::Ref<vantor::ManagedString> bodyKitKey = TextMember(carObject, texts::kCarBodyKitMember);
    vantor::Ref<vantor::ManagedString> rimFinishKey = TextMember(carObject, texts::kCarRimFinishMember);

    // The model is resolved before a car is created, so an unknown one costs a log line and leaves
    // no half-filled car behind.
    vantor::Ref<CarInfo> carInfo = model ? ContentDatabase::FindCarInfo(model.Get()) : nullptr;
    if (!carInfo)
    {
        LogWithText(texts::kUnknownCarModelLog, model.Get());
        return nullptr;
    }

    vantor::Ref<GarageCar> car = GarageCar::New();
    car->brandText = brand ? brand.Get() : vantor::StringEmpty();
    car->modelName = modelName ? modelName.Get() : vantor::StringEmpty();
    car->spec = ContentDatabase::FindCarSpec(model.Get());
    car->carInfo = carInfo;
    // A key the content does not know (or no key) keeps the new car's finish copies and the model's stock
    // kit, so that the car stays complete and saves again.
    if (BodyFinishOption* finish =
            bodyFinishKey ? ContentDatabase::FindBodyFinish(bodyFinishKey.Get()) : nullptr)
        car->bodyFinish = finish;
    else
        LogUnknownKey(bodyFinishKey.Get());
    if (CarBodyKit* kit = bodyKitKey ? ContentDatabase::FindBodyKitByPrefab(bodyKitKey.Get()) : nullptr)
        car->bodyKit = kit;
    else
    {
        // The finish branches can simply keep what the new car has, but the stock kit depends on
        // the model and needs its own lookup. An absent key takes this path as well, without a log
        // line.
        car->bodyKit = ContentDatabase::FindBodyKit(model.Get());
        LogUnknownKey(bodyKitKey.Get());
    }
    if (RimFinishOption* finish = rimFinishKey ? ContentDatabase::FindRimFinish(rimFinishKey.Get()) : nullptr)
        car->rimFinish = finish;
    else
        LogUnknownKey(rimFinishKey.Get());

    // Members with a fallback argument get that constant when the stored number is unusable; the
    // calls without one keep the new car's own value.
    ReadFloat(carObject, texts::kCarSetupValueMember, car->setupValue, 35.0f);
    ReadFloat(carObject, texts::kCarReserve1Member, car->reserveValue1, 0.5f);
    ReadFloat(carObject, texts::kCarFrontGripPenaltyMember, car->frontGripPenalty);
    ReadFloat(carObject, texts::kCarRearGripPenaltyMember, car->rearGripPenalty);
    ReadFloat(carObject, texts::kCarFrontGripScaleMember, car->frontGripScale);
    ReadFloat(carObject, texts::kCarRearGripScaleMember, car->rearGripScale);
    ReadFloat(carObject, texts::kCarReserve2Member, car->reserveValue2);
    // Read into a local because the value goes in through a setter, which is called either way:
    // with the stored number or with 0.3.
    float tuning = 0.3f;
    ReadFloat(carObject, texts::kCarTuningMember, tuning);
    car->SetTuningValue(tuning);
    ReadFloat(carObject, texts::kCarSetupFactorMember, car->setupFactor, 1.0f);
    // Here the setter runs only when a number was read, so the 0 never reaches the car and its
    // existing ratio stays.
    float finalDrive = 0.0f;
    if (ReadFloat(carObject, texts::kCarFinalDriveMember, finalDrive))
        car->SetFinalDriveRatio(finalDrive);
    ReadGearRatios(carObject, car.Get());

    car->frontTyreType = ReadInt(carObject, texts::kCarFrontTyreMember);
    car->rearTyreType = ReadInt(carObject, texts::kCarRearTyreMember);
    // A level missing from the stored object is set to 0.
    for (int32_t slot = 0; slot < GarageCar::kLevelSlotCount; ++slot)
        car->SetUpgradeLevel(GarageCar::kSlotKinds[slot], ReadInt(carObject, texts::kCarLevelMembers[slot]));

    JsonNode* marks = Member(carObject, texts::kCarUpgradesMember);
    if (marks != nullptr && marks->AsObject() != nullptr)
    {
        // Writing the marks out as text and parsing them again gives the car a tree of its own.
        // Later changes to its upgrades then leave the loaded document untouched.
        vantor::Ref<vantor::ManagedString> markText = marks->ToCompactString();
        if (vantor::StringLength(markText.Get()) > 0)
            car->SetUpgradeMarks(JsonNode::Parse(markText.Get()));
    }
    return car.Get();
}

VANTOR_CLASS_BEGIN(ProfileSaveContext, "", "ProfileSaveContext", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(root, vantor::kFieldPublic)
VANTOR_FIELD(carIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ProfileSaveContext_ctor)
VANTOR_CLASS_END()
} // namespace game
