/*
 * Writes the game's text assets as JSON: the localisation table, the version, the title notice and
 * the text panel. GameLocalisationKeys gathers the keys without repeats, GameLocalisationRows
 * pairs each with English from EnglishOf, and LocalisationTableText turns the rows into text.
 * Keys, rows and overrides are built on first use and then shared for the rest of the run.
 * AddGameTextAssets is where it comes together: it checks the rows against the keys, then
 * MakeTextAsset adds each asset to the object list and the resource list. JsonQuoted does the
 * escaping for all four texts.
 */
#include "Tools/GameData/GameLocalisation.h"

#include <cstdio>
#include <map>
#include <set>

#include "Game/GameTexts.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace gamebundle
{
namespace
{
namespace texts = game::texts;

// The gear rows' titles are the gear's number followed by the suffix; the set-up shows gears 1 to 8.
constexpr int kGearKeyCount = 8;

// The length is deduced from the array type, so a list that grows is picked up without a change
// here. It takes real arrays, not pointers, and appends in the list's order.
template <size_t N> void AddAll(std::vector<std::string>& keys, const char* const (&list)[N])
{
    for (const char* key : list)
        keys.emplace_back(key);
}

// English for the keys whose shown text is not the key's own words.
const std::map<std::string, std::string>& EnglishOverrides()
{
    // EnglishOf looks here before deriving a text. Should two of the constants hold the same key,
    // the map keeps the earlier entry. The marks {0} and {1} go into the table as they stand, so a
    // changed text must keep the marks its message needs.
    static const std::map<std::string, std::string> s_Texts = {
        {texts::kQuitTitleKey, "Quit"},
        {texts::kQuitMessageKey, "Do you want to quit the game?"},
        {"popup_ok", "OK"},
        {"popup_cancel", "Cancel"},
        {"popup_quit", "Quit"},
        {"popup_yes", "Yes"},
        {"popup_no", "No"},
        {"popup_buy", "Buy"},
        {"popup_sell", "Sell"},
        {"popup_later", "Later"},
        {"popup_retry", "Retry"},
        {"popup_close", "Close"},
        {texts::kMainScreenTitleKey, "Main menu"},
        {texts::kMsgJoinWordKey, "or"},
        {texts::kMsgHardSingularKey, "gold coin"},
        {texts::kMsgHardPluralKey, "gold coins"},
        {texts::kMsgPurchaseText, "Buy {0} for {1}?"},
        {texts::kMsgItemConfirmText, "Buy {0} for {1}?"},
        {texts::kMsgSellCarText, "Sell {0} for {1}?"},
        {texts::kMsgCarBoughtText, "{0} is in your garage."},
        {texts::kMsgNotEnoughText, "You need more {0} for this {1}."},
        {texts::kMsgSoftRewardText, "You receive {0} credits."},
        {texts::kMsgHardRewardText, "You receive {0} gold."},
        {texts::kMilestoneDescriptionKey, "{0} {1}: {2} of the medals"},
        {texts::kCountdownGoKey, "GO!"},
        {texts::kHeaderNoCarKey, "No car"},
        {texts::kWebConnectionKey, "The server cannot be reached."},
        {texts::kAccountNamePlaceholderKey, "Player name"},
        {texts::kLanguageContinueKey, "CONTINUE"},
        {texts::kSchemeSelectKey, "SELECT"},
        {texts::kSceneLinkTitleKey, "CONTROLS"},
        {texts::kDoneKey, "DONE"},
        {texts::kSetupDoneKey, "DONE"},
        {texts::kSetupLapKey, "LAP"},
        {texts::kSetupLapsWordKey, "LAPS"},
        {"OFF", "OFF"},
        {"ON", "ON"},
        {texts::kGaugeUnitsSpriteFirst, "KM/H"},
        {texts::kGaugeUnitsSpriteSecond, "MPH"},
        {texts::kDealerEngineWordKey, "engine"},
        {texts::kDealerBuyTextKey, "Buy {0} for {1}?"},
        {texts::kUpgradeBuyMessageKey, "Buy {0} for {1}?"},
        {texts::kUpgradeInstallMessageKey, "Fit {0}?"},
        {texts::kUpgradePrerequisiteMessageKey, "Fit {0} {1} first."},
        {texts::kPaintShopOneFinishKey, "Buy this finish?"},
        {texts::kPaintShopTwoFinishKey, "Buy these finishes?"},
    };
    return s_Texts;
}

// The key's own words: upper-case keys with spaces; lower-case keys without the message prefix and the
// title or text ending, the first letter raised.
std::string EnglishOf(const std::string& key)
{
    // For example "msg_garage_full_title" loses "msg_" and "_title", becomes "garage full" and
    // ends as "Garage full", while "BEST_LAP" just becomes "BEST LAP".
    const auto& overrides = EnglishOverrides();
    if (auto it = overrides.find(key); it != overrides.end())
        return it->second;
    std::string words = key;
    // Stays true when the key has no letter from a to z, so digits and underscores do not count
    // against it. One lower-case letter anywhere sends the key through the trimming below.
    bool upper = true;
    for (char c : words)
        if (c >= 'a' && c <= 'z')
            upper = false;
    if (!upper)
    {
        // Searching backwards from position 0 can match only at the start, so "msg_" further
        // inside a key is left alone.
        if (words.rfind("msg_", 0) == 0)
            words = words.substr(4);
        // The endings are tried once each in this order: "x_text_title" loses both and gives "X",
        // while "x_title_text" loses only "_text" and gives "X title".
        for (const char* ending : {"_title", "_text"})
        {
            const std::string tail(ending);
            // The strict comparison keeps a key that is nothing but the ending from being cut to
            // an empty text. It also makes sure the subtraction cannot wrap below zero.
            if (words.size() > tail.size() && words.compare(words.size() - tail.size(), tail.size(), tail) == 0)
                words.resize(words.size() - tail.size());
        }
    }
    // Done after the trimming, because the prefix and the endings are matched with their
    // underscores.
    for (char& c : words)
        if (c == '_')
            c = ' ';
    // Upper-case keys fall through unchanged, as does a text that starts with a digit, such as a
    // gear row's. The shift works on plain ASCII: 'g' is 103, and 103 - 97 + 65 gives 71, 'G'.
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z')
        words[0] = char(words[0] - 'a' + 'A');
    return words;
}

// The object goes into both lists of the collection: the object list so that it is held, the
// resource list so that it is found under its whole path. Its own name is just the last part of
// that path.
TextAsset* MakeTextAsset(GameTrackObjects& resources, const char* path, const std::string& text)
{
    // "a/b/c" gives "c". Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole
    // path becomes the name.
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    auto* asset = static_cast<TextAsset*>(enginesetup::MakeInstance(ClassID::TextAsset, name.c_str()));
    asset->SetName(name.c_str());
    // The text is passed as a C string and so would end at a zero byte. JsonQuoted writes such a
    // byte as an escape, so the quoted parts cannot cut the text short.
    asset->SetScript(EngineString(text.c_str()), true);
    resources.objects.push_back(asset);
    resources.resources.emplace_back(path, asset);
    return asset;
}
} // namespace

// A key listed here gets its row without further work, since the rows are made from this list. It
// needs an entry in EnglishOverrides only when its own words are not the text to show.
const std::vector<std::string>& GameLocalisationKeys()
{
    // The lambda runs on the first call, and later calls return the same vector. The reference
    // therefore stays valid, and the order is the same for every caller.
    static const std::vector<std::string> s_Keys = []
    {
        std::vector<std::string> keys = {texts::kQuitTitleKey, texts::kQuitMessageKey};
        AddAll(keys, texts::kModeTitleKeys);
        AddAll(keys, texts::kCareerSeriesKeys);
        keys.emplace_back(texts::kCareerSeries3Key);
        AddAll(keys, texts::kVariantTitleKeys);
        AddAll(keys, texts::kCarClassKeys);
        AddAll(keys, texts::kRewardKindLabelKeys);
        keys.emplace_back(texts::kMilestoneDescriptionKey);
        AddAll(keys, texts::kPopupCaptionKeys);
        for (const char* key :
             {texts::kMsgSkipAccountTitle,       texts::kMsgSkipAccountText,          texts::kMsgResetProgressTitle,
              texts::kMsgResetProgressText,      texts::kMsgSignOutTitle,             texts::kMsgSignOutText,
              texts::kMsgModeLockedTitle,        texts::kMsgModeLockedText,           texts::kMsgAlreadyOwnedTitle,
              texts::kMsgAlreadyOwnedText,       texts::kMsgClassNotAllowedTitle,     texts::kMsgClassNotAllowedMode1Text,
              texts::kMsgClassNotAllowedMode2Text, texts::kMsgTabLockedTitle,         texts::kMsgTabLockedText,
              texts::kMsgNoCarSelectedTitle,     texts::kMsgNoCarSelectedText,        texts::kMsgCurrencyChoiceTitle,
              texts::kMsgNotEnoughTitle,         texts::kMsgNotEnoughText,            texts::kMsgGarageFullTitle,
              texts::kMsgGarageFullText,         texts::kMsgPurchaseTitle,            texts::kMsgPurchaseText,
              texts::kMsgItemConfirmTitle,       texts::kMsgItemConfirmText,          texts::kMsgSellCarTitle,
              texts::kMsgSellCarText,            texts::kMsgCarBoughtTitle,           texts::kMsgCarBoughtText,
              texts::kMsgNoticeTitle,            texts::kMsgNetworkErrorTitle,        texts::kMsgAnnouncementTitle,
              texts::kMsgSeriesLockedTitle,      texts::kMsgSeriesLockedText,         texts::kMsgPaintTitle,
              texts::kMsgPaintPricedText,        texts::kMsgPaintFreeText,            texts::kMsgSoftRewardTitle,
              texts::kMsgSoftRewardText,         texts::kMsgHardRewardTitle,          texts::kMsgHardRewardText,
              texts::kMsgLayoutHintTitle,        texts::kMsgLayoutHintText,           texts::kMsgLayoutResetTitle,
              texts::kMsgLayoutResetText,        texts::kMsgGenericChoiceTitle,       texts::kMsgGenericChoiceText,
              texts::kMsgGenericNoticeTitle,     texts::kMsgGenericNoticeText,        texts::kMsgDownloadedProfileTitle,
              texts::kMsgDownloadedProfileText,  texts::kMsgPendingProfileTitle,      texts::kMsgPendingProfileText,
              texts::kMsgJoinWordKey,            texts::kMsgHardSingularKey,          texts::kMsgHardPluralKey})
            keys.emplace_back(key);
        AddAll(keys, texts::kMsgItemKindKeys);
        AddAll(keys, texts::kMsgWelcomePageKeys);
        keys.emplace_back(texts::kKitShopItemKey);
        keys.emplace_back(texts::kCountdownGoKey);
        keys.emplace_back(texts::kWebConnectionKey);
        keys.emplace_back(texts::kHeaderNoCarKey);
        for (const char* key : {texts::kOptionsFrameRateKey, texts::kOptionsQualityKey, texts::kOptionsCameraKey,
                                texts::kOptionsSpeedUnitKey, texts::kOptionsCameraRollKey,
                                texts::kOptionsExtraControlsKey, texts::kDoneKey})
            keys.emplace_back(key);
        AddAll(keys, texts::kOptionsQualityKeys);
        AddAll(keys, texts::kOptionsCameraKeys);
        AddAll(keys, texts::kOptionsSpeedUnitKeys);
        AddAll(keys, texts::kOffOnKeys);
        AddAll(keys, texts::kOptionsExtraControlsKeys);
        keys.emplace_back(texts::kModeSelectTitleKey);
        keys.emplace_back(texts::kResultTargetCaptionKey);
        AddAll(keys, texts::kResultNoticeCaptionKeys);
        keys.emplace_back(texts::kResultNoticeCommonCaptionKey);
        AddAll(keys, texts::kResultNoticeDetailKeys);
        keys.emplace_back(texts::kMainScreenTitleKey);
        for (const char* key :
             {texts::kSetupLapsKey,      texts::kSetupLapKey,         texts::kSetupLapsWordKey,  texts::kSetupFlagAKey,
              texts::kSetupFlagBKey,     texts::kSetupFloat1Key,      texts::kSetupTuningKey,    texts::kSetupTyreTypeAKey,
              texts::kSetupTyreTypeBKey, texts::kSetupTyreValueAKey,  texts::kSetupTyreValueBKey,
              texts::kSetupFinalDriveKey, texts::kSetupFloat2Key,     texts::kSetupFloat3Key,
              texts::kSetupTyreScaleAKey, texts::kSetupTyreScaleBKey, texts::kSetupFloat4Key,    texts::kSetupLowKey,
              texts::kSetupHighKey,      texts::kSetupFrontKey,       texts::kSetupRearKey,      texts::kSetupDoneKey})
            keys.emplace_back(key);
        // Adds eight keys, the numbers 1 to 8 each followed by the suffix. A set-up with more
        // gears needs a larger kGearKeyCount, or the added rows have no text in the table.
        for (int gear = 1; gear <= kGearKeyCount; ++gear)
            keys.push_back(std::to_string(gear) + texts::kSetupGearSuffix);
        for (const char* key :
             {texts::kCareerEventsTitleKey, texts::kCareerSeriesTitleKey, texts::kBrandSelectTitleKey,
              texts::kDealerEngineWordKey, texts::kDealerBuyTextKey, texts::kRaceReadyKey, texts::kRaceZoneKey,
              texts::kRaceCleanLapLostKey1, texts::kRaceCleanLapLostKey2, texts::kRaceEventFailedKey,
              texts::kRaceResultTitleKey, texts::kRaceScoreTitleKey, texts::kUpgradeOwnedKey,
              texts::kUpgradeInstalledKey, texts::kUpgradeBuyTitleKey, texts::kUpgradeBuyMessageKey,
              texts::kUpgradeInstallTitleKey, texts::kUpgradeInstallMessageKey, texts::kUpgradePrerequisiteTitleKey,
              texts::kUpgradePrerequisiteMessageKey, texts::kLayoutSliderMinKey, texts::kLayoutSliderMaxKey,
              texts::kAccountNamePlaceholderKey, texts::kPasswordField, texts::kEmailField,
              texts::kLanguageContinueKey, texts::kSchemeSelectKey, texts::kSceneLinkTitleKey,
              texts::kPaintShopTitleKey, texts::kPaintShopOneFinishKey, texts::kPaintShopTwoFinishKey,
              texts::kKitShopTitleKey})
            keys.emplace_back(key);
        AddAll(keys, texts::kAccountCheckKeys);
        AddAll(keys, texts::kRaceMedalKeys);
        // The lists above may overlap, and a repeated key would give the table two rows for it.
        // The first occurrence stays in its place: A, B, A, C becomes A, B, C.
        std::vector<std::string> unique;
        std::set<std::string> seen;
        // The insert copies the key into the set, so the string can still be moved into the result
        // afterwards. Its second value is false when the key was already there.
        for (std::string& key : keys)
            if (seen.insert(key).second)
                unique.push_back(std::move(key));
        return unique;
    }();
    return s_Keys;
}

const std::vector<LocalisationRow>& GameLocalisationRows()
{
    // The first call also builds the key list and the overrides. Rows keep the order of the keys,
    // one row to a key.
    static const std::vector<LocalisationRow> s_Rows = []
    {
        std::vector<LocalisationRow> rows;
        for (const std::string& key : GameLocalisationKeys())
            rows.emplace_back(key, EnglishOf(key));
        return rows;
    }();
    return s_Rows;
}

// Returns the text with its surrounding quotes, so callers add none. Names of members go through
// it as well as values.
std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
            // compare below 0x20 and be escaped by mistake. As 195 it is copied unchanged, so text
            // beyond ASCII stays UTF-8.
            if (uint8_t(c) < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", unsigned(uint8_t(c)));
                out += escaped;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

// Each row is an object on its own line: the key member first, then one member for each language.
// No rows give an empty array, still valid JSON.
std::string LocalisationTableText(const std::vector<LocalisationRow>& rows)
{
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The comma is written before each row but the first, because JSON allows none after the
        // last.
        out += i == 0 ? "\n{" : ",\n{";
        out += JsonQuoted(texts::kLocalisationKeyMember) + ":" + JsonQuoted(rows[i].first);
        // The row has a single text, so each language member receives the same English. A language
        // added to the list needs no change here.
        for (const char* language : texts::kLocalisationLanguageMembers)
            out += "," + JsonQuoted(language) + ":" + JsonQuoted(rows[i].second);
        out += "}";
    }
    return out + "\n]\n";
}

// Stops at the first used key without a row and names it in error; on success error is left as it
// was. Rows that no used key asks for are accepted.
bool CheckLocalisationKeys(const std::vector<std::string>& usedKeys, const std::vector<LocalisationRow>& rows,
                           std::string& error)
{
    // Gathered once, so that each used key is a set lookup and not a walk over all the rows.
    std::set<std::string> present;
    for (const LocalisationRow& row : rows)
        present.insert(row.first);
    for (const std::string& key : usedKeys)
        if (present.count(key) == 0)
        {
            error = "the localisation table has no row for the key \"" + key + "\"";
            return false;
        }
    return true;
}

// A JSON object with one member, the version as a string and not a number.
std::string VersionAssetText()
{
    return "{" + JsonQuoted(texts::kSplashVersionMember) + ":" + JsonQuoted("1.0.0") + "}\n";
}

std::string NoticeAssetText()
{
    return "{" + JsonQuoted(texts::kTitleNoticeMember) + ":" +
           JsonQuoted("Welcome to Kavra Racing. Tap start to drive.") + "}\n";
}

// One object with four arrays. The first holds objects of two fields, the other three hold plain
// strings, and a reader has to treat them differently.
std::string TextPanelAssetText()
{
    std::string out = "{" + JsonQuoted(texts::kTextPanelList1Member) + ":[";
    const std::pair<const char*, const char*> credits[] = {
        {"Engine", "The Kavra team"}, {"Game", "The Kavra team"}, {"Fonts", "DejaVu Sans"}};
    // The separator is empty for the first entry, so further credits can be added to the array
    // above without touching this loop.
    for (size_t i = 0; i < std::size(credits); ++i)
        out += std::string(i == 0 ? "" : ",") + "{" + JsonQuoted(texts::kTextPanelFieldAMember) + ":" +
               JsonQuoted(credits[i].first) + "," + JsonQuoted(texts::kTextPanelFieldBMember) + ":" +
               JsonQuoted(credits[i].second) + "}";
    // The leading bracket closes the array before it. Each step here ends one list and opens the
    // next, so a list moved or removed must take its brackets and comma along.
    out += "]," + JsonQuoted(texts::kTextPanelList2Member) + ":[" + JsonQuoted("Every tester") + "," +
           JsonQuoted("Every player") + "]";
    out += "," + JsonQuoted(texts::kTextPanelList3Member) + ":[" + JsonQuoted("DejaVu fonts licence") + "," +
           JsonQuoted("Bullet physics (zlib licence)") + "," + JsonQuoted("FreeType (FreeType licence)") + "]";
    // Closes the fourth array and then the whole object, so anything added to the panel has to go
    // in before this.
    out += "," + JsonQuoted(texts::kTextPanelList4Member) + ":[" +
           JsonQuoted("Every car, brand and track of the game is made up.") + "]}\n";
    return out;
}

bool AddGameTextAssets(GameTrackObjects& resources, std::string& error)
{
    // Checked before anything is made, so a failure leaves resources untouched and the missing
    // key's name in error.
    if (!CheckLocalisationKeys(GameLocalisationKeys(), GameLocalisationRows(), error))
        return false;
    // Each call appends, so running this function twice on the same collection would list the four
    // assets twice.
    MakeTextAsset(resources, texts::kLocalisationAsset, LocalisationTableText(GameLocalisationRows()));
    MakeTextAsset(resources, texts::kSplashVersionAsset, VersionAssetText());
    MakeTextAsset(resources, texts::kTitleNoticeAsset, NoticeAssetText());
    MakeTextAsset(resources, texts::kTextPanelAsset, TextPanelAssetText());
    return true;
}
} // namespace gamebundle
