/*
 * Holds the player's progress in static JSON records and moves it, with the account, options, cars
 * and control layout, to and from one text in the player preferences. Load fills the live values
 * once, and the setters then store at a key path and usually save at once. A save never patches
 * the stored text: it rebuilds the whole document from the live values. The getters and the medal
 * counts read the records in memory, so they see a change before it is written.
 */
#include "Game/Data/PlayerProfile.h"

#include <string_view>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tween/Easing.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/ProfileSaveContext.h"
#include "Game/Data/ProfileValues.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
namespace pv = profilevalues;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

bool PlayerProfile::paused;
// Set only at the end of a complete Load and cleared by Reset; while it is true, further Load
// calls do nothing.
bool PlayerProfile::loaded;
// This record and the ones below stay null until a load finds them or a first store creates them,
// so readers must accept null.
Ref<JsonNode> PlayerProfile::medals;
Ref<JsonNode> PlayerProfile::careerBests;
Ref<JsonNode> PlayerProfile::raceBests;
Ref<JsonNode> PlayerProfile::pairMarks;
Ref<JsonNode> PlayerProfile::trackMarks;
Ref<JsonNode> PlayerProfile::bodyFinishes;
Ref<JsonNode> PlayerProfile::rimFinishes;
Ref<JsonNode> PlayerProfile::hubMarks;
Ref<JsonNode> PlayerProfile::achievements;

namespace
{
using P = PlayerProfile;
using Keys = pv::PathKeys;

ManagedString* Text(const char* utf8)
{
    return vantor::StringNew(utf8);
}

// Event indexes serve as member names. Reading and writing both make the name here, so index 3
// leads to the same member each time.
ManagedString* IndexText(int32_t index)
{
    return JsonValue::FromInt(index)->GetValue();
}

using pv::BlankDocument;
using pv::StoreAt;

JsonNode* Find(JsonNode* root, Keys keys)
{
    return pv::FindAt(root, keys);
}

// The text at the path; the empty text when it is missing or not a text.
ManagedString* TextAt(JsonNode* root, Keys keys)
{
    // Objects and arrays are turned away because a path that stops too early ends on a group, not
    // on a stored text.
    JsonNode* node = Find(root, keys);
    if (node == nullptr || node->AsObject() != nullptr || node->AsArray() != nullptr)
        return vantor::StringEmpty();
    ManagedString* text = node->GetValue();
    return text != nullptr ? text : vantor::StringEmpty();
}

// Presence alone counts; the stored value is not looked at.
bool Exists(JsonNode* root, Keys keys)
{
    return Find(root, keys) != nullptr;
}

// Tells whether a pattern could mean something else as a regular expression than as plain text. A
// needless hit costs only speed, since the expression then does the matching.
bool HasMetacharacter(const ManagedString* pattern)
{
    constexpr std::u16string_view kMeta = u"\\^$.|?*+()[]{}";
    for (int32_t i = 0; i < pattern->length; ++i)
        if (kMeta.find(pattern->Chars()[i]) != std::u16string_view::npos)
            return true;
    return false;
}

// A null text leaves just the lead in the line.
void Log(const char* lead, ManagedString* text)
{
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(lead);
    if (text != nullptr)
        line->Append(text);
    ke::Debug::Log(line->ToManagedString());
}

// The document and its text (the save stores the text that it logged).
JsonNode* BuildDocument(Ref<ManagedString>& text)
{
    // Both classes must have their static values set up before they are read below, since a save
    // may be the first thing to touch them.
    GameGlobals::EnsureInitialized();
    PlayerAccount::EnsureInitialized();
    using pv::BoolText;
    using pv::FloatText;
    using pv::IntText;
    Ref<JsonNode> root = BlankDocument();
    root->Set(texts::kProfileVersionMember, JsonNode::FromString(GameGlobals::StampText.Get()));

    Ref<JsonObject> account = JsonObject::New();
    root->Set(texts::kProfileAccountMember, account.Get());
    account->Set(texts::kAccountReservedNumber, IntText(PlayerAccount::StoredNumber));
    account->Set(texts::kAccountPlayerName, JsonNode::FromString(PlayerAccount::GetPlayerName()));
    account->Set(texts::kAccountReservedText, JsonNode::FromString(PlayerAccount::GetProfileText()));
    // The selection is stored as a slot number, not as a car, so it is only meaningful together
    // with the order of the cars written below.
    account->Set(texts::kAccountSelectedCar, IntText(PlayerAccount::SelectedSlot));
    account->Set(texts::kAccountSoftCurrency, IntText(PlayerAccount::GetSoftCurrency()));
    account->Set(texts::kAccountHardCurrency, IntText(PlayerAccount::GetHardCurrency()));
    account->Set(texts::kAccountGarageSlots, IntText(PlayerAccount::GarageSlots));
    account->Set(texts::kAccountLaunches, IntText(PlayerAccount::GetLaunchCount()));
    account->Set(texts::kAccountVideoRewards, IntText(PlayerAccount::GetAdRewardCount()));
    // Reading the play time also moves the counter's pending seconds into the account's total, so
    // building a document has this effect even if it is not stored.
    account->Set(texts::kAccountPlayTime, FloatText(PlayerAccount::GetPlayTime()));
    account->Set(texts::kAccountRacesCompleted, IntText(PlayerAccount::GetRacesCompleted()));
    account->Set(texts::kAccountLastSaveDay, IntText(PlayerAccount::TodayAsDayNumber()));
    account->Set(texts::kAccountRated, BoolText(PlayerAccount::GetHasRated()));
    account->Set(texts::kAccountNoticeShown, BoolText(PlayerAccount::GetNoticeShown()));

    Ref<JsonObject> options = JsonObject::New();
    root->Set(texts::kProfileOptionsMember, options.Get());
    options->Set(texts::kOptionLanguage, IntText(GameGlobals::LanguageIndex));
    options->Set(texts::kOptionControlScheme, IntText(GameGlobals::ControlScheme));
    options->Set(texts::kOptionCameraView, IntText(GameGlobals::ChosenCameraView));
    // Some member names differ from the setting they carry: this one holds the graphics level, the
    // next the gauge style and the one after the drive mode. LoadOptions uses the same pairs, so
    // change both sides together, or existing profiles load into the wrong setting.
    options->Set(texts::kOptionFollowCamera, IntText(GameGlobals::GraphicsLevel));
    options->Set(texts::kOptionSpeedUnit, IntText(GameGlobals::GaugeStyle));
    options->Set(texts::kOptionGearbox, IntText(GameGlobals::DriveModeOption));
    options->Set(texts::kOptionTiltSensitivity, FloatText(GameGlobals::TouchSteerRange));
    options->Set(texts::kOptionSpareOption, FloatText(GameGlobals::ReservedSteerValue));
    options->Set(texts::kOptionButtonSteerRate, FloatText(GameGlobals::SteerResponse));
    // Written as the number 1 or 0, unlike the account's flags, and LoadOptions reads it back as a
    // number.
    options->Set(texts::kOptionCameraTilt, IntText(GameGlobals::CameraTiltOption ? 1 : 0));
    options->Set(texts::kOptionFrameRate, IntText(GameGlobals::FrameRateOption));
    options->Set(texts::kOptionDetailLevel, IntText(GameGlobals::DetailLevel));

    // The cars are written in list order, which keeps the stored slot number pointing at the same
    // car.
    Ref<ProfileSaveContext> context = ProfileSaveContext::New(root.Get());
    Ref<PlayerAccount::CarList> cars = PlayerAccount::GetOwnedItems();
    for (int32_t i = 0; i < cars->Count(); ++i)
        context->WriteGarageCar(cars->At(i).Get());

    // A record that is still null is left out rather than written as empty, and Load then leaves
    // its slot as it was.
    for (int32_t record = 0; record < P::kRecordCount; ++record)
        if (JsonNode* node = P::Slot(P::Record(record)).Get())
            root->Set(texts::kProfileRecordMembers[record], node);
    if (ControlLayout::Node)
        root->Set(texts::kProfileLayoutMember, ControlLayout::Node.Get());

    // The text is made last, once all members are in place. Save stores this same string, so the
    // log shows what was written.
    text = root->ToCompactString();
    ke::Debug::Log(text.Get());
    return root.Get();
}

// The account's and the options' readers: a missing member takes the default, a present one that does
// not read as its kind reads 0.
int32_t IntOr(JsonNode* object, const char* key, int32_t fallback)
{
    JsonNode* node = pv::Member(object, key);
    if (node == nullptr)
        return fallback;
    // The zero stands when the read fails, so a damaged member does not take the fallback: soft
    // currency that is not a number loads as 0, while a missing one loads as the starting amount.
    int32_t value = 0;
    pv::TryReadInt(node, value);
    return value;
}

float FloatOr(JsonNode* object, const char* key, float fallback)
{
    JsonNode* node = pv::Member(object, key);
    if (node == nullptr)
        return fallback;
    float value = 0.0f;
    pv::TryReadFloat(node, value);
    return value;
}

bool BoolOr(JsonNode* object, const char* key, bool fallback)
{
    JsonNode* node = pv::Member(object, key);
    return node == nullptr ? fallback : pv::ReadBool(node);
}

// Null (no text) when missing or not a text.
ManagedString* TextOrNone(JsonNode* object, const char* key)
{
    JsonNode* node = pv::Member(object, key);
    if (node == nullptr || node->AsObject() != nullptr || node->AsArray() != nullptr)
        return nullptr;
    return node->GetValue();
}

void LoadAccount(JsonNode* account)
{
    PlayerAccount::SetLaunchCount(IntOr(account, texts::kAccountLaunches, 0));
    PlayerAccount::SetAdRewardCount(IntOr(account, texts::kAccountVideoRewards, 0));
    PlayerAccount::SetPlayTime(FloatOr(account, texts::kAccountPlayTime, 0.0f));
    PlayerAccount::SetRacesCompleted(IntOr(account, texts::kAccountRacesCompleted, 0));
    PlayerAccount::StoredNumber = IntOr(account, texts::kAccountReservedNumber, 0);
    PlayerAccount::SetPlayerName(TextOrNone(account, texts::kAccountPlayerName));
    PlayerAccount::SetProfileText(TextOrNone(account, texts::kAccountReservedText));
    PlayerAccount::SelectedSlot = IntOr(account, texts::kAccountSelectedCar, 0);
    // The starting amounts for currency and garage slots apply only when the member is missing. A
    // stored 0 stays 0, so a player who has spent everything is not topped up on the next start.
    PlayerAccount::SetSoftCurrency(
        IntOr(account, texts::kAccountSoftCurrency, GameGlobals::StartingSoftCurrency));
    PlayerAccount::SetHardCurrency(IntOr(account, texts::kAccountHardCurrency, 0));
    PlayerAccount::GarageSlots = IntOr(account, texts::kAccountGarageSlots, GameGlobals::StartingGarageSlots);
    // The day number written at the last save goes into the stored counter; it is not compared
    // with today here.
    PlayerAccount::SetStoredCounter(IntOr(account, texts::kAccountLastSaveDay, 0));
    PlayerAccount::SetHasRated(BoolOr(account, texts::kAccountRated, false));
    PlayerAccount::SetNoticeShown(BoolOr(account, texts::kAccountNoticeShown, false));
}

void LoadOptions(JsonNode* options)
{
    GameGlobals::LanguageIndex = IntOr(options, texts::kOptionLanguage, 0);
    GameGlobals::ControlScheme = IntOr(options, texts::kOptionControlScheme, 0);
    GameGlobals::ChosenCameraView = IntOr(options, texts::kOptionCameraView, 0);
    GameGlobals::GraphicsLevel = IntOr(options, texts::kOptionFollowCamera, 1);
    GameGlobals::GaugeStyle = IntOr(options, texts::kOptionSpeedUnit, 0);
    GameGlobals::DriveModeOption = IntOr(options, texts::kOptionGearbox, 0);
    GameGlobals::TouchSteerRange =
        FloatOr(options, texts::kOptionTiltSensitivity, GameGlobals::TouchSteerRangeDefault);
    GameGlobals::ReservedSteerValue =
        FloatOr(options, texts::kOptionSpareOption, GameGlobals::ReservedSteerDefault);
    GameGlobals::SteerResponse =
        FloatOr(options, texts::kOptionButtonSteerRate, GameGlobals::SteerResponseDefault);
    // Missing means on, through the default of 1. A member that is present but not a number reads
    // 0 and turns the tilt off.
    GameGlobals::CameraTiltOption = IntOr(options, texts::kOptionCameraTilt, 1) != 0;
    GameGlobals::FrameRateOption = IntOr(options, texts::kOptionFrameRate, 1);
    GameGlobals::DetailLevel = IntOr(options, texts::kOptionDetailLevel, 1);
}

// A car that does not read is skipped, and the cars after it move down one slot. If the second of
// three fails, the third ends up in slot 1, and a stored selection of 2 is then out of range for
// SelectLoadedCar to handle.
void LoadCars(JsonNode* document)
{
    JsonNode* list = pv::Member(pv::Member(document, texts::kGarageMember), texts::kGarageCarsMember);
    Ref<JsonArray> cars = list != nullptr ? list->AsArray() : nullptr;
    for (int32_t i = 0; cars && i < cars->Count(); ++i)
    {
        Ref<GarageCar> car =
            ProfileSaveContext::ReadGarageCar(pv::Member(cars->At(i), texts::kGarageCarMember));
        if (car)
            PlayerAccount::AddOwnedItem(car.Get());
    }
}

// A stored selection outside the loaded cars (a damaged profile, or cars that no longer load) selects the
// first car, so that loading completes and saving turns on.
void SelectLoadedCar()
{
    // With no cars there is nothing to select, and the stored slot number is left as loaded.
    Ref<PlayerAccount::CarList> cars = PlayerAccount::GetOwnedItems();
    if (cars->Count() == 0)
        return;
    if (PlayerAccount::SelectedSlot < 0 || PlayerAccount::SelectedSlot >= cars->Count())
    {
        // Logged before the reset, so that the line shows the rejected number and not 0.
        Log(texts::kProfileSelectionLog, IndexText(PlayerAccount::SelectedSlot));
        PlayerAccount::SelectedSlot = 0;
    }
    PlayerAccount::SetSelectedCar(cars->At(PlayerAccount::SelectedSlot).Get());
}

// The member of an owned set record; null for a null key.
bool SetHas(Ref<JsonNode>& slot, ManagedString* key)
{
    return Exists(slot.Get(), {key});
}

// The slot is passed by reference so that a record that is still null can receive its first
// object. With save false the mark lives only in memory until some later save, which lets a caller
// set several marks and write the profile once.
void SetMark(Ref<JsonNode>& slot, ManagedString* key, ManagedString* value, bool save)
{
    StoreAt(slot, {key}, JsonNode::FromString(value));
    if (save)
        P::Save();
}

} // namespace

// Gives a reference, so Load and Reset can assign through it. The enum value also indexes the
// table of member names, so both must keep the same order. A new record needs its own case:
// without one it would fall through to the achievements and share their slot.
Ref<JsonNode>& PlayerProfile::Slot(Record record)
{
    switch (record)
    {
    case kMedals:
        return medals;
    case kCareerBests:
        return careerBests;
    case kRaceBests:
        return raceBests;
    case kPairMarks:
        return pairMarks;
    case kTrackMarks:
        return trackMarks;
    case kBodyFinishes:
        return bodyFinishes;
    case kRimFinishes:
        return rimFinishes;
    case kHubMarks:
        return hubMarks;
    case kAchievements:
    case kRecordCount:
        break;
    }
    return achievements;
}

// The text is dropped here, but the document is still logged and the play time still collected, as
// in a save.
JsonNode* PlayerProfile::BuildSaveDocument()
{
    Ref<ManagedString> text;
    return BuildDocument(text);
}

// The document is built before the switch is tested, so with saving disabled the log line and the
// play-time transfer still happen and only the write is left out.
void PlayerProfile::Save()
{
    Ref<ManagedString> text;
    Ref<JsonNode> document = BuildDocument(text);
    JsonKeepAlive(document.Get());
    if (!GameGlobals::SavingEnabled)
        return;
    ke::PlayerPrefs::SetString(Text(texts::kProfileKey), text.Get());
}

void PlayerProfile::Load()
{
    GameGlobals::EnsureInitialized();
    PlayerAccount::EnsureInitialized();
    if (loaded)
        return;
    ke::Debug::Log(Text(texts::kProfileLoadStartLog));
    Ref<ManagedString> text = GetStoredText();
    // An empty stored text means a new player. It is replaced by a blank document so that the
    // first start takes the same path as a later one, with the defaults filling the gaps.
    const bool empty = vantor::StringLength(text.Get()) == 0;
    if (empty)
        text = Text(texts::kBlankDocumentText);
    // The whole text is read and checked before any live value changes.
    Ref<JsonNode> document = Json::Parse(text.Get());
    // Valid JSON that is not an object is refused too. The exception leaves the loaded flag false,
    // so a later call tries again.
    if (!document || document->AsObject() == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", texts::kProfileNoDocumentError);
    // Set only once the blank document has parsed; a profile that was found leaves the flag alone.
    if (empty)
        GameGlobals::ProfileExists = false;

    // The order matters: the account brings the slot number, then the cars fill the list, and only
    // then can the selection be matched to a car.
    LoadAccount(pv::Member(document.Get(), texts::kProfileAccountMember));
    LoadOptions(pv::Member(document.Get(), texts::kProfileOptionsMember));
    LoadCars(document.Get());
    SelectLoadedCar();
    // A member that is missing or not an object is passed over, so one damaged record does not
    // stop the others from loading.
    for (int32_t record = 0; record < kRecordCount; ++record)
        if (JsonObject* node = pv::ObjectMember(document.Get(), Text(texts::kProfileRecordMembers[record])))
            Slot(Record(record)) = node;
    if (JsonObject* layout = pv::ObjectMember(document.Get(), Text(texts::kProfileLayoutMember)))
        ControlLayout::Node = layout;
    ke::Debug::Log(document.Get());
    // Last on purpose: an exception in any step above must not leave the profile marked as loaded.
    loaded = true;
}

// This clears all player preferences, not just the profile text. In memory it drops the records
// and lets Load run again; the account, options, cars and control layout are not touched here.
void PlayerProfile::Reset()
{
    ke::PlayerPrefs::DeleteAll();
    loaded = false;
    for (int32_t record = 0; record < kRecordCount; ++record)
        Slot(Record(record)) = nullptr;
}

ManagedString* PlayerProfile::GetStoredText()
{
    return ke::PlayerPrefs::GetString(Text(texts::kProfileKey));
}

// The path order differs from the argument order: the race option comes before the entry. This
// puts all entries of one option under a single node, which CountMedals relies on. GetMedalMark
// has to use the same order.
void PlayerProfile::SetMedal(ManagedString* firstKey, ManagedString* secondKey, ManagedString* entryKey,
                             ManagedString* raceOptionName, ManagedString* medalKey)
{
    StoreAt(medals, {firstKey, secondKey, raceOptionName, entryKey, medalKey},
            JsonNode::FromString(texts::kMarkText));
    Save();
}

ManagedString* PlayerProfile::GetMedalMark(ManagedString* firstKey, ManagedString* secondKey,
                                           ManagedString* entryKey, ManagedString* raceOptionName,
                                           ManagedString* medalKey)
{
    return TextAt(medals.Get(), {firstKey, secondKey, raceOptionName, entryKey, medalKey});
}

// Counts matches that do not overlap, as a regular expression would: "aa" is found in "aaaa" at 0
// and then at 2, giving 2. Plain patterns take a direct search that gives the same count without
// building an expression. A null text or pattern counts as 0.
int32_t PlayerProfile::CountKeyMatches(ManagedString* text, ManagedString* pattern)
{
    if (pattern == nullptr || text == nullptr)
        return 0;
    // The empty pattern must go to the expression as well. In the loop below it would match
    // without moving forward, and the loop would not end.
    if (pattern->length == 0 || HasMetacharacter(pattern))
        return Ref<vantor::Regex>(vantor::Regex::New(pattern))->CountMatches(text);
    const std::u16string_view haystack(text->Chars(), size_t(text->length));
    const std::u16string_view needle(pattern->Chars(), size_t(pattern->length));
    int32_t count = 0;
    for (size_t at = haystack.find(needle); at != std::u16string_view::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}

// Counts how often the medal key occurs in the written-out subtree instead of walking the entries.
// If two entries hold medal A and one of them also holds B, A gives 2 and B gives 1. This needs
// medal keys that do not occur inside an entry key, another medal key or the mark text, as those
// would be counted too.
int32_t PlayerProfile::CountMedals(ManagedString* firstKey, ManagedString* secondKey,
                                   ManagedString* raceOptionName, ManagedString* medalKey)
{
    JsonNode* subtree = Find(medals.Get(), {firstKey, secondKey, raceOptionName});
    if (subtree == nullptr || subtree->AsObject() == nullptr)
        return 0;
    return CountKeyMatches(Ref<ManagedString>(subtree->ToCompactString()).Get(), medalKey);
}

// Searches the whole medal record, so here the mode, variant and race option keys are part of the
// searched text and must not contain a medal key either.
int32_t PlayerProfile::CountAllMedals(ManagedString* medalKey)
{
    if (!medals || medals->AsObject() == nullptr)
        return 0;
    return CountKeyMatches(Ref<ManagedString>(medals->ToCompactString()).Get(), medalKey);
}

// An unplayed event and a null series both give the empty text, so callers need no null check.
ManagedString* PlayerProfile::GetCareerBestResult(ManagedString* seriesKey, int32_t eventIndex)
{
    if (seriesKey == nullptr)
        return vantor::StringEmpty();
    return TextAt(careerBests.Get(), {seriesKey, IndexText(eventIndex)});
}

void PlayerProfile::SetCareerBestResult(ManagedString* seriesKey, int32_t eventIndex,
                                        ManagedString* resultText)
{
    StoreAt(careerBests, {seriesKey, IndexText(eventIndex)}, JsonNode::FromString(resultText));
    Save();
}

// Best results are kept per track, then mode, then car; the setter below must build the same path.
ManagedString* PlayerProfile::GetRaceBestResult(ManagedString* trackId, ManagedString* modeKey,
                                                ManagedString* carName)
{
    return TextAt(raceBests.Get(), {trackId, modeKey, carName});
}

void PlayerProfile::SetRaceBestResult(ManagedString* trackId, ManagedString* modeKey, ManagedString* carName,
                                      ManagedString* resultText)
{
    StoreAt(raceBests, {trackId, modeKey, carName}, JsonNode::FromString(resultText));
    Save();
}

// The item key is stored as its own value, but only its presence is tested. The same item under
// another group is a separate mark.
bool PlayerProfile::HasPairMark(ManagedString* groupKey, ManagedString* itemKey)
{
    return Exists(pairMarks.Get(), {groupKey, itemKey});
}

void PlayerProfile::SetPairMark(ManagedString* groupKey, ManagedString* itemKey)
{
    StoreAt(pairMarks, {groupKey, itemKey}, JsonNode::FromString(itemKey));
    Save();
}

bool PlayerProfile::IsTrackMarked(ManagedString* trackId)
{
    return SetHas(trackMarks, trackId);
}

void PlayerProfile::MarkTrack(ManagedString* trackId)
{
    SetMark(trackMarks, trackId, trackId, true);
}

bool PlayerProfile::HasFinish(ManagedString* finishKey)
{
    return SetHas(bodyFinishes, finishKey);
}

// Setting the same mark again only overwrites it with the same value, so repeated calls are
// harmless.
void PlayerProfile::MarkFinishOwned(ManagedString* finishKey, bool save)
{
    SetMark(bodyFinishes, finishKey, finishKey, save);
}

void PlayerProfile::MarkFinishOwnedAndSave(ManagedString* finishKey)
{
    MarkFinishOwned(finishKey, true);
}

bool PlayerProfile::HasRimFinish(ManagedString* finishKey)
{
    return SetHas(rimFinishes, finishKey);
}

void PlayerProfile::MarkRimFinishOwned(ManagedString* finishKey, bool save)
{
    SetMark(rimFinishes, finishKey, finishKey, save);
}

void PlayerProfile::MarkRimFinishOwnedAndSave(ManagedString* finishKey)
{
    MarkRimFinishOwned(finishKey, true);
}

bool PlayerProfile::IsHubEntryMarked(ManagedString* entryKey)
{
    return SetHas(hubMarks, entryKey);
}

void PlayerProfile::MarkHubEntry(ManagedString* entryKey, bool save)
{
    SetMark(hubMarks, entryKey, entryKey, save);
}

void PlayerProfile::MarkHubEntryAndSave(ManagedString* entryKey)
{
    MarkHubEntry(entryKey, true);
}

bool PlayerProfile::IsAchievementAwarded(ManagedString* achievementKey)
{
    return SetHas(achievements, achievementKey);
}

// Stores the common mark text rather than the key itself. The test above looks only for the
// member, so the difference does not show there.
void PlayerProfile::MarkAchievementAwarded(ManagedString* achievementKey)
{
    SetMark(achievements, achievementKey, Text(texts::kMarkText), true);
}

// Upgrade marks belong to the car and not to the profile's records, so two cars of the same model
// have separate upgrades. Empty keys are refused before the path is looked up.
bool PlayerProfile::HasCarUpgrade(GarageCar* car, ManagedString* categoryKey, ManagedString* levelKey)
{
    if (car == nullptr || vantor::StringLength(categoryKey) == 0 || vantor::StringLength(levelKey) == 0)
        return false;
    return Exists(car->upgradeMarks.Get(), {categoryKey, levelKey});
}

// The car must not be null, unlike in HasCarUpgrade. The marks may still be null on a car without
// upgrades, so the store works on a local reference.
void PlayerProfile::SetCarUpgrade(GarageCar* car, ManagedString* categoryKey, ManagedString* levelKey)
{
    Ref<GarageCar> owner = car;
    Ref<JsonNode> marks = owner->upgradeMarks;
    StoreAt(marks, {categoryKey, levelKey}, JsonNode::FromString(levelKey));
    // Handed back because the store may have put a new object into the local reference, which the
    // car would not see otherwise. It must come before the save, which writes the cars from their
    // live state.
    owner->SetUpgradeMarks(marks.Get());
    Save();
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Abstract and sealed together are how a static class appears in the metadata: it can be neither
// created nor derived from. Only the four methods listed at the end can be found by name through
// the runtime; the other operations are reached from native code.
VANTOR_CLASS_BEGIN(PlayerProfile, "", "PlayerProfile", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(paused, kFieldPublic)
VANTOR_STATIC_FIELD(loaded, kFieldPublic)
VANTOR_STATIC_FIELD(medals, kFieldPublic)
VANTOR_STATIC_FIELD(careerBests, kFieldPublic)
VANTOR_STATIC_FIELD(raceBests, kFieldPublic)
VANTOR_STATIC_FIELD(pairMarks, kFieldPublic)
VANTOR_STATIC_FIELD(trackMarks, kFieldPublic)
VANTOR_STATIC_FIELD(bodyFinishes, kFieldPublic)
VANTOR_STATIC_FIELD(rimFinishes, kFieldPublic)
VANTOR_STATIC_FIELD(hubMarks, kFieldPublic)
VANTOR_STATIC_FIELD(achievements, kFieldPublic)
VANTOR_STATIC_METHOD("Load", &StaticEntry<&P::Load>::Call)
VANTOR_STATIC_METHOD("Save", &StaticEntry<&P::Save>::Call)
VANTOR_STATIC_METHOD("Reset", &StaticEntry<&P::Reset>::Call)
VANTOR_STATIC_METHOD("GetStoredText", &StaticEntry<&P::GetStoredText>::Call)
VANTOR_CLASS_END()
} // namespace game
