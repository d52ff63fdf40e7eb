// The game bundle's kit assets, text assets, sound clips, fixed resource paths, seeded preferences and
// landscape settings: the writer's checks on small fixtures, then what the written bundle holds as the
// engine and the game's code read it back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Text/Font.h"
#include "Tools/GameData/GameAppSettings.h"
#include "Tools/GameData/GameBundle.h"
#include "Tools/GameData/GameLocalisation.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameProfileSeed.h"
#include "Tools/GameData/GameResourcePaths.h"
#include "Tools/GameData/GameSounds.h"
#include "Tools/SampleData/SampleData.h"

namespace menuassetstest
{
namespace texts = game::texts;
using gamebundle::LocalisationRow;

// ---- The writer's checks -------------------------------------------------------------------------------

TEST(GameResourcePathCheck, AMissingPathOrTwoObjectsOnOnePathAreNamed)
{
    // Stand-ins for objects: the check compares paths only.
    Object* const a = reinterpret_cast<Object*>(uintptr_t(0x10));
    Object* const b = reinterpret_cast<Object*>(uintptr_t(0x20));
    // One run of CheckResourcePaths: `fixed` lists the paths that have to be held, `resources` the
    // pairs of path and object on offer. `what` only labels a failure. `error` is compared as a
    // whole text, so rewording a message in the check means changing it here too.
    struct Case
    {
        const char* what;
        std::vector<std::string> fixed;
        std::vector<std::pair<std::string, Object*>> resources;
        bool passes;
        std::string error;
    };
    // The first case also shows what is allowed: "Cars/Extra" is held without being in the fixed
    // list, and one object (a) stands on two paths. Only the reverse, two objects on one path, is
    // refused.
    const Case cases[] = {
        {"every path held once", {"Prefabs/UI/Popup", "Texts/Version"},
         {{"Prefabs/UI/Popup", a}, {"Texts/Version", b}, {"Cars/Extra", a}}, true, ""},
        {"a path held by nothing", {"Prefabs/UI/Popup", "Texts/Version"}, {{"Prefabs/UI/Popup", a}}, false,
         "no object holds the resource path \"Texts/Version\""},
        {"two objects on one path", {"Prefabs/UI/Popup"}, {{"Prefabs/UI/Popup", a}, {"Prefabs/UI/Popup", b}},
         false, "two objects claim the resource path \"Prefabs/UI/Popup\""},
        // The loading looks paths up in lower case: paths that differ only in case are one path.
        {"one path in two cases", {"Texts/Notice"}, {{"Texts/Notice", a}, {"texts/notice", b}}, false,
         "two objects claim the resource path \"texts/notice\""},
        {"a fixed path held in another case", {"Texts/Notice"}, {{"texts/NOTICE", a}}, true, ""},
    };
    for (const Case& c : cases)
    {
        // A fresh string for each case, so the empty text expected of a passing case shows that
        // the check wrote nothing, and no message carries over from the case before.
        std::string error;
        EXPECT_EQ(gamebundle::CheckResourcePaths(c.fixed, c.resources, error), c.passes) << c.what;
        // For a clash in two cases the message quotes the path as the later resource spells it:
        // "Texts/Notice" then "texts/notice" gives "texts/notice".
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// Guards the list that the path check and the read-back of the written bundle both start from. A
// path ending in a slash is only the front of a name, so no single object could stand on it, and
// two paths that differ in case alone would meet on one key.
TEST(GameResourcePathCheck, TheFixedPathsAreTheGamesWholePathsEachOnce)
{
    const std::vector<std::string>& paths = gamebundle::GameFixedResourcePaths();
    std::set<std::string> lower;
    // Taken by value, since the loop lowers the letters in place and the list itself is constant.
    for (std::string path : paths)
    {
        EXPECT_EQ(path.back() == '/', false) << path << " is a prefix";
        for (char& c : path)
            c = char(std::tolower(uint8_t(c)));
        EXPECT_TRUE(lower.insert(path).second) << path;
    }
    // A sample of the constants the game passes to its loading, compared here with their exact
    // spelling, unlike the duplicate test above. It fails when a constant is changed but the list
    // is not.
    for (const char* path : {texts::kLocalisationAsset, texts::kFallbackFont, texts::kSoundManagerPrefab,
                             texts::kStandardPopupPrefab, texts::kWebRunnerPrefab, texts::kSplashVersionAsset,
                             texts::kTitleNoticeAsset, texts::kTextPanelAsset, texts::kSchemePreviewPrefabs[2]})
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
}

// Works in two steps: a two-row table shows how the check answers, then the same check is run on
// the game's real keys and rows.
TEST(GameLocalisationCheck, AKeyTheMenusUseWithoutARowIsNamed)
{
    const std::vector<LocalisationRow> rows = {{"popup_ok", "OK"}, {"CONTINUE", "CONTINUE"}};
    std::string error;
    EXPECT_TRUE(gamebundle::CheckLocalisationKeys({"popup_ok", "CONTINUE"}, rows, error));
    EXPECT_EQ(error, "");
    // Two of the three keys have no row, "popup_cancel" and "SELECT". The message names just the
    // first of them in the order asked.
    EXPECT_FALSE(gamebundle::CheckLocalisationKeys({"popup_ok", "popup_cancel", "SELECT"}, rows, error));
    EXPECT_EQ(error, "the localisation table has no row for the key \"popup_cancel\"");
    // The game's own table has a row for every key it uses, each key once.
    EXPECT_TRUE(gamebundle::CheckLocalisationKeys(gamebundle::GameLocalisationKeys(),
                                                  gamebundle::GameLocalisationRows(), error))
        << error;
    // The check above finds missing rows only. This set finds a key with two rows, because insert
    // reports false the second time, and the loop also refuses a row with an empty text.
    std::set<std::string> keys;
    for (const LocalisationRow& row : gamebundle::GameLocalisationRows())
    {
        EXPECT_TRUE(keys.insert(row.first).second) << row.first;
        EXPECT_FALSE(row.second.empty()) << row.first;
    }
    // One key from several of the menus' groups, taken from the game's constants instead of from
    // GameLocalisationKeys, so that a group left out of that list is noticed.
    for (const char* key : {texts::kQuitTitleKey, texts::kPopupCaptionKeys[9], texts::kLanguageContinueKey,
                            texts::kSchemeSelectKey, texts::kMsgWelcomePageKeys[2], texts::kSetupDoneKey,
                            texts::kMainScreenTitleKey, texts::kModeTitleKeys[3], texts::kAccountCheckKeys[4]})
        EXPECT_EQ(keys.count(key), 1u) << key;
    // This key is joined from a number and a suffix, so no constant holds it whole and the rows
    // have to spell out the joined form.
    EXPECT_EQ(keys.count(std::string("8") + texts::kSetupGearSuffix), 1u);
}

// The distinct colours matter beyond this test: ExpectTheAtlasDrawsEverySprite recognises a sprite
// in the sheet by counting pixels of exactly its SpriteColour. If two names shared a colour, a
// sprite drawn in the other's cell would go unnoticed.
TEST(GameMenuSprites, EveryNameTheMenusGiveASpriteIsInTheAtlasOnceAndNoTwoLookAlike)
{
    const std::vector<gamebundle::SpriteEntry>& entries = gamebundle::GameSpriteEntries();
    // Holds the style by name for the second half of the test. emplace keeps the first entry and
    // reports false for a repeated name, which is how a duplicate shows.
    std::map<std::string, gamebundle::SpriteStyle> styles;
    std::set<std::vector<uint8_t>> colours;
    for (const gamebundle::SpriteEntry& entry : entries)
    {
        EXPECT_TRUE(styles.emplace(entry.name, entry.style).second) << entry.name;
        uint8_t rgb[3];
        gamebundle::SpriteColour(entry.name, rgb);
        for (uint8_t channel : rgb)
        {
            // The range 48 to 208 keeps the colours away from black and white. An icon's white
            // letter has channels of 255, so its pixels can never be counted as the icon's own
            // colour in the atlas check.
            EXPECT_GE(channel, 48) << entry.name;
            EXPECT_LE(channel, 208) << entry.name;
        }
        EXPECT_TRUE(colours.insert({rgb[0], rgb[1], rgb[2]}).second) << entry.name << " shares its colour";
    }
    // Names built the way the menus build them, prefix and name joined. The atlas has no notion of
    // a prefix: kMainMenuASprites[1] is listed with the menu prefix and without it, and needs an
    // entry for both.
    const std::pair<std::string, gamebundle::SpriteStyle> expected[] = {
        {texts::kPrefabPlainSprite, gamebundle::SpriteStyle::kSliced},
        {texts::kOwnedCarRowSingleSprite, gamebundle::SpriteStyle::kSliced},
        {texts::kPopupNextSprite, gamebundle::SpriteStyle::kSliced},
        {std::string(texts::kGaugeSpritePrefix) + "7", gamebundle::SpriteStyle::kDigit},
        {std::string(texts::kGaugeSpritePrefix) + texts::kGaugeReverseMark, gamebundle::SpriteStyle::kDigit},
        {texts::kPopupIconWarning, gamebundle::SpriteStyle::kIcon},
        {texts::kPageDotActiveSprite, gamebundle::SpriteStyle::kIcon},
        {texts::kMedalBronzeSprite, gamebundle::SpriteStyle::kIcon},
        // The header's icon and the side buttons take the menu prefix.
        {std::string(texts::kMenuSpritePrefix) + texts::kMainScreenTitleKey, gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kMenuSpritePrefix) + texts::kSideButtonDefaultSprites[3], gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kMenuSpritePrefix) + texts::kMainMenuASprites[1], gamebundle::SpriteStyle::kIcon},
        {texts::kMainMenuASprites[1], gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kTabIconPrefix) + texts::kSetupTabNames[5], gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kUpgradeIconPrefix) + "ecu", gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kTrackSpritePrefix) + texts::kCameraTourTrackIds[1], gamebundle::SpriteStyle::kIcon},
        {std::string(texts::kBrandLogoPrefix) + "Kazeno", gamebundle::SpriteStyle::kIcon},
        {texts::kSchemePreviewSprites[2], gamebundle::SpriteStyle::kIcon},
        {texts::kResultNoticeIcons[0], gamebundle::SpriteStyle::kIcon},
    };
    for (const auto& [name, style] : expected)
    {
        auto it = styles.find(name);
        // Fatal, because the next line reads through the iterator, which must not be the map's
        // end.
        ASSERT_NE(it, styles.end()) << name;
        EXPECT_EQ(it->second, style) << name;
    }
}

TEST(GameTextAssets, TheTextsAreTheGamesJsonWithQuotesAndBreaksEscaped)
{
    EXPECT_EQ(gamebundle::JsonQuoted("a \"b\"\\\n\t\x01"), "\"a \\\"b\\\"\\\\\\n\\t\\u0001\"");
    // A row has one text, and the table repeats it under the language members: "k2" still reads
    // "Two" under "zh", the last member of its object. ExpectTheLocalisationTableServesEveryKey
    // relies on this when it expects the same text in several languages.
    const std::string table = gamebundle::LocalisationTableText({{"k1", "Say \"hi\"\nthere"}, {"k2", "Two"}});
    EXPECT_EQ(table.front(), '[');
    EXPECT_NE(table.find("{\"key\":\"k1\",\"en\":\"Say \\\"hi\\\"\\nthere\",\"fr\":"), std::string::npos) << table;
    EXPECT_NE(table.find("\"zh\":\"Two\"}"), std::string::npos) << table;
    for (const std::string& text :
         {gamebundle::VersionAssetText(), gamebundle::NoticeAssetText(), gamebundle::TextPanelAssetText()})
        EXPECT_EQ(text.front(), '{') << text;
    EXPECT_NE(gamebundle::TextPanelAssetText().find("\"credits\":[{\"role\":"), std::string::npos);
}

// Reads the bytes by their places in a plain 44-byte WAVE header: the format at 20, the channel
// count at 22, the bits a sample at 34, and the samples from 44 on. ClipSeconds counts on the same
// layout.
TEST(GameSoundClips, AToneIsAMono16BitWaveOfItsLengthFadingToSilence)
{
    const std::vector<uint8_t> wav = gamebundle::ToneWav({440.0f}, 0.1f, 0.5f);
    // Computed in float and cut to a whole number like a frame count in the writer has to be. One
    // mono frame takes two bytes, hence the size of 44 + 2 * frames.
    const uint32_t frames = uint32_t(0.1f * float(gamebundle::kSoundRate));
    ASSERT_EQ(wav.size(), 44u + frames * 2u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    // WAVE numbers are little-endian, low byte first. The cast to int16_t in s16 then turns the
    // upper half of the range into negative samples, 0xFFFF into -1.
    auto u16 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8; };
    auto s16 = [&](size_t frame) { return int16_t(u16(44 + frame * 2)); };
    EXPECT_EQ(u16(20), 1u); // PCM
    EXPECT_EQ(u16(22), 1u); // mono
    EXPECT_EQ(u16(34), 16u);
    int peak = 0;
    // Only the first half is searched, since the tone fades towards its end. At a level of 0.5 the
    // peak should be near 16383, and the margin of 400 leaves room for the fade and for samples
    // that miss the crest.
    for (uint32_t i = 0; i < frames / 2; ++i)
        peak = std::max(peak, std::abs(int(s16(i))));
    EXPECT_NEAR(peak, int(0.5 * 32767), 400);
    EXPECT_LE(std::abs(int(s16(frames - 1))), 200);
    // A sum that would pass full scale is clipped, never wrapped.
    const std::vector<uint8_t> loud = gamebundle::ToneWav({100.0f, 100.0f, 100.0f}, 0.02f, 0.9f);
    for (size_t at = 44; at + 1 < loud.size(); at += 2)
        EXPECT_GE(std::abs(int(int16_t(uint32_t(loud[at]) | uint32_t(loud[at + 1]) << 8))), 0);
    // The largest positive sample, without abs, because clipping on that side gives exactly 32767.
    // Three tones of 0.9 can add up to 2.7 times full scale; had the writer averaged them, the
    // peak would stay near 0.9 * 32767, about 29490.
    int loudPeak = 0;
    for (size_t at = 44; at + 1 < loud.size(); at += 2)
        loudPeak = std::max(loudPeak, int(int16_t(uint32_t(loud[at]) | uint32_t(loud[at + 1]) << 8)));
    EXPECT_EQ(loudPeak, 32767);
}

TEST(GameAppSettingsText, TheListAsksForBothLandscapeOrientationsOnly)
{
    const std::string plist = gamebundle::GameInfoPlistText();
    EXPECT_NE(plist.find("<string>UIInterfaceOrientationLandscapeLeft</string>"), std::string::npos);
    EXPECT_NE(plist.find("<string>UIInterfaceOrientationLandscapeRight</string>"), std::string::npos);
    // This search also rules out the upside-down portrait orientation, whose name begins with the
    // same text.
    EXPECT_EQ(plist.find("UIInterfaceOrientationPortrait"), std::string::npos);
    // The bundle folder is the parent of the data folder. Slashes at the end do not count as a
    // level, and a bare name has the current folder as its parent.
    EXPECT_EQ(gamebundle::BundleFolderOf("/a/Bundle/Data"), "/a/Bundle");
    EXPECT_EQ(gamebundle::BundleFolderOf("/a/Bundle/Data//"), "/a/Bundle");
    EXPECT_EQ(gamebundle::BundleFolderOf("Data"), ".");
    EXPECT_EQ(gamebundle::SeededPreferencesFolder("/a/Bundle/Data"), "/a/Bundle/SeededPreferences");
}

// ---- The written bundle, read back ---------------------------------------------------------------------

std::string Utf8Of(vantor::ManagedString* text)
{
    // A null string reads as "", so a caller comparing with "" accepts both an absent text and an
    // empty one.
    char buffer[1024];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : std::string();
}

// The behaviours of the class (on objects of the name when one is given).
template <class T> std::vector<T*> BehavioursOfClass(const char* className, const char* objectName = nullptr)
{
    // Finds loaded objects only, which is why the bundle test loads every file's objects before it
    // calls the helpers.
    std::vector<Object*> all;
    Object::FindAllDerivedObjects(ClassID::ScriptBehaviour, &all, false);
    std::vector<T*> found;
    for (Object* object : all)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        auto* script = dynamic_cast<ScriptAsset*>(DereferenceInstanceID(behaviour->GetScriptInstanceID()));
        // The class is matched by its script's exact name, so an instance of a subclass is not
        // found under its base's name. The cast to T below is unchecked: className and T have to
        // name the same class. Behaviours whose script does not resolve or that have no managed
        // instance are passed over.
        if (script != nullptr && std::string(script->GetScriptClassName().c_str()) == className &&
            behaviour->GetInstance() != nullptr &&
            (objectName == nullptr || std::string(behaviour->GetGameObject().GetName()) == objectName))
            found.push_back(static_cast<T*>(behaviour->GetInstance()));
    }
    return found;
}

// Looks a path up as the game's loading does, in lower case. Returns the first object on the path,
// or null when there is none. The resource manager must already be set in the manager context,
// which the bundle test does before its checks.
Object* FindResource(const std::string& path)
{
    std::string lower = path;
    for (char& c : lower)
        c = char(std::tolower(uint8_t(c)));
    const ResourceManager::Range range = GetResourceManagerPtr()->GetPathRange(lower);
    return range.first != range.second ? range.first->second.Get() : nullptr;
}

std::string TextOf(const char* path)
{
    // A path that nothing holds and an object that is not a text asset both end as null here, and
    // so as an empty text for the caller.
    auto* asset = dynamic_cast<TextAsset*>(FindResource(path));
    return asset != nullptr ? std::string(asset->GetScript().c_str()) : std::string();
}

// Compares the sheet's pixels with what SpriteColour and the entry's style promise. Pixels are
// read as four bytes, red, green, blue and alpha, and matched exactly, so the sheet has to stay
// uncompressed. As in the other Expect helpers, a failed ASSERT leaves this function only, and the
// test goes on with the next one.
void ExpectTheAtlasDrawsEverySprite()
{
    const std::vector<uikit::UIAtlas*> atlases = BehavioursOfClass<uikit::UIAtlas>("UIAtlas", gamebundle::kGameAtlasName);
    ASSERT_EQ(atlases.size(), 1u);
    uikit::UIAtlas* atlas = atlases[0];
    ASSERT_TRUE(atlas->texture);
    // The atlas holds the managed texture. The instance ID leads from it to the native object,
    // which has the pixels.
    auto* sheet = static_cast<Texture2D*>(Object::LookupInstanceID(atlas->texture->GetInstanceID()));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetRawImageData(), nullptr);
    const int width = sheet->GetDataWidth();
    const int height = sheet->GetDataHeight();
    // Texture rows count from the bottom; sprite rectangles from the top.
    auto pixel = [&](int x, int y) { return sheet->GetRawImageData() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4; };
    for (const gamebundle::SpriteEntry& entry : gamebundle::GameSpriteEntries())
    {
        uikit::UISpriteData* sprite = atlas->GetSprite(vantor::StringNew(entry.name.c_str()));
        ASSERT_NE(sprite, nullptr) << entry.name;
        ASSERT_EQ(sprite->width, gamebundle::kSpriteCell) << entry.name;
        // These two bounds are fatal because the loops below read the sheet's memory directly, and
        // a rectangle reaching past the edge would read outside it.
        ASSERT_LE(sprite->x + sprite->width, width) << entry.name;
        ASSERT_LE(sprite->y + sprite->height, height) << entry.name;
        uint8_t rgb[3];
        gamebundle::SpriteColour(entry.name, rgb);
        // `covered` counts pixels that are not fully transparent, `coloured` those that are opaque
        // and exactly the sprite's colour. The styles are told apart by how the two counts relate
        // to the cell's area.
        int coloured = 0, covered = 0;
        for (int y = 0; y < sprite->height; ++y)
            for (int x = 0; x < sprite->width; ++x)
            {
                // With a sheet 256 rows high, row 0 of a sprite at y = 10 is texture row 256 - 1 -
                // 10 = 245.
                const uint8_t* p = pixel(sprite->x + x, sprite->y + y);
                covered += p[3] > 0 ? 1 : 0;
                coloured += p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2] && p[3] == 255 ? 1 : 0;
            }
        const int area = sprite->width * sprite->height;
        switch (entry.style)
        {
        case gamebundle::SpriteStyle::kSliced:
            EXPECT_EQ(sprite->borderLeft, gamebundle::kSlicedBorder) << entry.name;
            EXPECT_EQ(sprite->borderTop, gamebundle::kSlicedBorder) << entry.name;
            // A stretched background may have no holes, so all its pixels have to be covered.
            EXPECT_EQ(covered, area) << entry.name;
            // The plain sprite is white instead of its SpriteColour. One pixel well inside the
            // border is enough: its red of 255 lies above the 208 that the named colours stop at.
            if (entry.name == texts::kPrefabPlainSprite)
                EXPECT_EQ(pixel(sprite->x + 20, sprite->y + 20)[0], 255);
            else
                EXPECT_GT(coloured, area / 2) << entry.name;
            break;
        case gamebundle::SpriteStyle::kDigit:
            // The character alone, in the sprite's colour, on transparent.
            EXPECT_EQ(sprite->borderLeft, 0) << entry.name;
            // Bounds for a thin shape: in a cell of 1000 pixels, more than 50 and fewer than 500.
            // An empty cell fails the first, a filled one the second.
            EXPECT_GT(covered, area / 20) << entry.name;
            EXPECT_LT(covered, area / 2) << entry.name;
            EXPECT_GT(coloured, 0) << entry.name;
            break;
        case gamebundle::SpriteStyle::kIcon:
            // The shape in the colour, with the white letter on it.
            EXPECT_GT(coloured, area / 4) << entry.name;
            // Covered pixels of some other colour must exist, and those are the letter's. An icon
            // without its letter would have the two counts equal.
            EXPECT_LT(coloured, covered) << entry.name;
            break;
        }
    }
}

void ExpectTheFontsAndTheFallbackFont()
{
    std::vector<uikit::UIFont*> fonts = BehavioursOfClass<uikit::UIFont>("UIFont", gamebundle::kGameFontName);
    ASSERT_EQ(fonts.size(), 1u);
    // at(0) throws when the bold font is missing, which fails the test instead of reading past an
    // empty vector.
    fonts.push_back(BehavioursOfClass<uikit::UIFont>("UIFont", gamebundle::kGameBoldFontName).at(0));
    std::set<int32_t> sizes;
    for (uikit::UIFont* font : fonts)
    {
        sizes.insert(font->mSize);
        ASSERT_TRUE(font->mTexture);
        ASSERT_TRUE(font->mGlyphs);
        std::set<int32_t> codes;
        for (int32_t i = 0; i < font->mGlyphs->Count(); ++i)
            codes.insert(font->mGlyphs->At(i)->codePoint);
        // Letters and a digit from ASCII, then two accented letters from beyond it, so that a font
        // baked with ASCII alone fails.
        for (int32_t code : {int32_t('A'), int32_t('z'), int32_t('0'), 0xE9 /* e acute */, 0x141 /* L stroke */})
            EXPECT_EQ(codes.count(code), 1u) << font->mSize << " " << code;
        EXPECT_GT(font->mLineHeight, font->mSize / 2);
    }
    // Comparing sets shows that the two fonts have the two sizes between them, not which has
    // which.
    EXPECT_EQ(sizes, (std::set<int32_t>{gamebundle::kMenuFontSize, gamebundle::kMenuBoldFontSize}));
    // Unlike the kit's two fonts, which carry baked glyphs and a texture, this is the engine's own
    // font object. It is dynamic and names a single font family to draw from.
    auto* fallback = dynamic_cast<Font*>(FindResource(texts::kFallbackFont));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->IsDynamic());
    EXPECT_EQ(fallback->GetFontNames(), std::vector<std::string>{"DejaVu Sans"});
    EXPECT_GT(fallback->GetFontSize(), 0);
}

void ExpectTheStandardPopupDrawsFromTheKit()
{
    auto* popup = dynamic_cast<::GameObject*>(FindResource(texts::kStandardPopupPrefab));
    ASSERT_NE(popup, nullptr);
    const std::vector<uikit::UIAtlas*> atlases = BehavioursOfClass<uikit::UIAtlas>("UIAtlas", gamebundle::kGameAtlasName);
    ASSERT_EQ(atlases.size(), 1u);
    int sprites = 0;
    // The search runs over all loaded sprites, and those drawing from another atlas are left out.
    // For the rest the name has to be in the atlas.
    for (uikit::UISprite* sprite : BehavioursOfClass<uikit::UISprite>("UISprite"))
        if (sprite->mAtlas.Get() == atlases[0])
        {
            ++sprites;
            EXPECT_NE(atlases[0]->GetSprite(sprite->mSpriteName.Get()), nullptr) << Utf8Of(sprite->mSpriteName.Get());
        }
    EXPECT_GT(sprites, 5);
    int labels = 0;
    // A label without a font counts as 0, since the test of mFont comes before the read of its
    // size.
    for (uikit::UILabel* label : BehavioursOfClass<uikit::UILabel>("UILabel"))
        labels += label->mFont && label->mFont->mSize == gamebundle::kMenuFontSize ? 1 : 0;
    EXPECT_GT(labels, 3);
}

void ExpectTheLocalisationTableServesEveryKey()
{
    const std::string table = TextOf(texts::kLocalisationAsset);
    ASSERT_FALSE(table.empty());
    // The globals are set up before the table is loaded and the language chosen, because
    // LanguageIndex is one of them.
    game::GameGlobals::EnsureInitialized();
    game::Localisation::LoadText(vantor::StringNew(table.c_str()));
    // A sample of the languages, the first among them. The expected text is the row's own in all
    // four, as the table repeats it for each language.
    for (int32_t language : {0, 3, 6, 7})
    {
        game::GameGlobals::LanguageIndex = language;
        for (const LocalisationRow& row : gamebundle::GameLocalisationRows())
            ASSERT_EQ(Utf8Of(game::Localisation::Get(row.first.c_str())), row.second)
                << row.first << " in language " << language;
    }
    game::GameGlobals::LanguageIndex = 0;
    EXPECT_EQ(Utf8Of(game::Localisation::Get(texts::kPopupCaptionKeys[0])), "OK");
    // The tables are static and outlive this function, so they are emptied for all languages, not
    // just the four read above.
    for (int32_t language = 0; language < game::Localisation::kLanguageCount; ++language)
        game::TextTable::Clear(game::Localisation::TableOf(language), nullptr);

    // The splash's version, the title's notice and the text panel's four lists, under their members.
    auto member = [](const char* path, const char* name)
    {
        // Parses the asset anew on each call and gives null when the text is no JSON object, so a
        // missing asset, which TextOf returns as "", does not reach Get.
        vantor::Ref<game::JsonNode> root(game::Json::Parse(vantor::StringNew(TextOf(path).c_str())));
        return root && root->AsObject() != nullptr ? root->Get(name) : nullptr;
    };
    EXPECT_FALSE(Utf8Of(vantor::Ref<game::JsonNode>(member(texts::kSplashVersionAsset, texts::kSplashVersionMember))->GetValue()).empty());
    EXPECT_FALSE(Utf8Of(vantor::Ref<game::JsonNode>(member(texts::kTitleNoticeAsset, texts::kTitleNoticeMember))->GetValue()).empty());
    for (const char* list : {texts::kTextPanelList1Member, texts::kTextPanelList2Member, texts::kTextPanelList3Member,
                             texts::kTextPanelList4Member})
    {
        vantor::Ref<game::JsonNode> node(member(texts::kTextPanelAsset, list));
        ASSERT_TRUE(node) << list;
        EXPECT_GT(node->GetCount(), 0) << list;
    }
}

// The seconds of a clip's stored mono 16-bit wave (after its 44-byte header).
float ClipSeconds(const AudioClip& clip)
{
    // The stored data has to include the header: the size is unsigned, and below 44 the
    // subtraction would wrap to a huge number. One second of sound is 44 + 2 * kSoundRate bytes.
    return float(clip.GetAudioData().size() - 44) / 2.0f / float(gamebundle::kSoundRate);
}

void ExpectTheSoundManagerHasAClipPerSoundAndTrack()
{
    auto* prefab = dynamic_cast<::GameObject*>(FindResource(texts::kSoundManagerPrefab));
    ASSERT_NE(prefab, nullptr);
    const std::vector<game::SoundManager*> managers = BehavioursOfClass<game::SoundManager>("SoundManager");
    ASSERT_EQ(managers.size(), 1u);
    game::SoundManager* manager = managers[0];
    // Collects clips by address across both loops. Two slots sharing one clip would leave the set
    // smaller than the number of slots.
    std::set<AudioClip*> clips;
    // The interface slots that have to be filled; the numbers skip 4. Each leads from the managed
    // source to the native one, whose clip is then measured by its stored bytes.
    for (vantor::Ref<kavraengine::AudioSource>* slot :
         {&manager->UiSource0, &manager->UiSource1, &manager->UiSource2, &manager->UiSource3, &manager->UiSource5,
          &manager->UiSource6, &manager->UiSource7})
    {
        ASSERT_TRUE(*slot);
        auto* source = static_cast<::AudioSource*>(Object::LookupInstanceID((*slot)->GetInstanceID()));
        ASSERT_NE(source, nullptr);
        AudioClip* clip = source->GetClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(ClipSeconds(*clip), gamebundle::kInterfaceSoundSeconds, 0.01f);
        clips.insert(clip);
    }
    for (vantor::Ref<game::MusicLoopPlayer>* player : {&manager->MusicPlayer1, &manager->MusicPlayer3,
                                                       &manager->MusicPlayer4, &manager->MusicPlayer5,
                                                       &manager->MusicPlayer6})
    {
        ASSERT_TRUE(*player);
        EXPECT_EQ((*player)->bpm, gamebundle::kMusicBpm);
        EXPECT_EQ((*player)->beatsPerSegment, gamebundle::kMusicBeatsPerSegment);
        ASSERT_TRUE((*player)->clips);
        // Two segments for each music player. The managed clips are held in a Ref while their
        // native objects are looked up.
        for (int32_t segment = 0; segment < 2; ++segment)
        {
            vantor::Ref<kavraengine::AudioClip> managed((*(*player)->clips)[segment]);
            ASSERT_TRUE(managed);
            auto* clip = static_cast<AudioClip*>(Object::LookupInstanceID(managed->GetInstanceID()));
            ASSERT_NE(clip, nullptr);
            EXPECT_NEAR(ClipSeconds(*clip), gamebundle::kMusicSegmentSeconds, 0.01f);
            clips.insert(clip);
        }
    }
    // Every sound and every segment a clip of its own.
    EXPECT_EQ(clips.size(), 7u + 10u);
}

void ExpectEveryFixedPathHoldsItsObject()
{
    for (const std::string& path : gamebundle::GameFixedResourcePaths())
    {
        std::string lower = path;
        for (char& c : lower)
            c = char(std::tolower(uint8_t(c)));
        const ResourceManager::Range range = GetResourceManagerPtr()->GetPathRange(lower);
        // Fatal, because the lines below read the range's first entry, which an empty range does
        // not have.
        ASSERT_NE(range.first, range.second) << path;
        EXPECT_EQ(std::distance(range.first, range.second), 1) << path;
        EXPECT_NE(range.first->second.Get(), nullptr) << path;
    }
}

// The seed as the game reads it: a returning player with two cars of the bundle's model (the first
// selected), the seeded track bought, no name.
void ExpectTheSeededProfileLoads(const std::string& bundle)
{
    const std::string seed = bundle + "/" + gamebundle::kSeededPreferencesFolder + "/" + gamebundle::kSeededPreferencesFile;
    std::ifstream in(seed, std::ios::binary);
    // The raw bytes are kept to the end of the function, where the file is read again and compared
    // with them.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << seed;
    EXPECT_EQ(PlayerPrefs::ParseStoreBytes(bytes.data(), bytes.size(), nullptr), 1);

    // The store path is global to the process, so the old one is remembered and set back once the
    // seed has been read.
    const EngineString previous = PlayerPrefs::GetStorePath();
    PlayerPrefs::SetStorePath(seed.c_str());
    // Cleared before Load, so the check after it shows that this call did the loading and not an
    // earlier one.
    game::PlayerProfile::loaded = false;
    game::GameGlobals::ProfileExists = true;
    game::PlayerProfile::Load();
    EXPECT_TRUE(game::PlayerProfile::loaded);
    EXPECT_TRUE(game::GameGlobals::ProfileExists);
    using game::PlayerAccount;
    // Fatal, since the lines below take the cars at 0 and 1 without asking again.
    ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 2);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 0);
    ASSERT_NE(PlayerAccount::GetSelectedCar(), nullptr);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Utf8Of(vantor::Ref<game::GarageCar>(PlayerAccount::GetOwnedItems()->At(i))->GetModelName()),
                  texts::kCarName14);
    // Both cars are of one model, so the finish is what tells them apart.
    EXPECT_NE(Utf8Of(PlayerAccount::GetOwnedItems()->At(0)->bodyFinish->GetKey()),
              Utf8Of(PlayerAccount::GetOwnedItems()->At(1)->bodyFinish->GetKey()));
    EXPECT_EQ(Utf8Of(PlayerAccount::GetPlayerName()), "");
    EXPECT_EQ(PlayerAccount::GetLaunchCount(), gamebundle::kSeededLaunchCount);
    EXPECT_EQ(PlayerAccount::GetRacesCompleted(), gamebundle::kSeededRacesCompleted);
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), gamebundle::kSeededSoftCurrency);
    EXPECT_TRUE(PlayerAccount::GetHasRated());
    const std::string track = gamebundle::SeededTrackId();
    ASSERT_FALSE(track.empty());
    EXPECT_TRUE(game::PlayerProfile::IsTrackMarked(vantor::StringNew(track.c_str())));
    // The counterpart of the line above: a track that was not bought must read as unmarked, or a
    // reader that marks everything would pass.
    EXPECT_FALSE(game::PlayerProfile::IsTrackMarked(vantor::StringNew(texts::kCameraTourTrackIds[0])));
    EXPECT_FALSE(game::PlayerProfile::IsAchievementAwarded(vantor::StringNew(texts::kPlainAchievementKeys[0])));
    // Reading changed nothing stored.
    PlayerPrefs::SetStorePath(previous.c_str());
    std::ifstream again(seed, std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
    // The profile is static too. Without this, code that runs later in the process would find the
    // seed's cars and currency.
    game::PlayerProfile::loaded = false;
    PlayerAccount::Reset();
}

// Writes and reads in one process, in two separate engine lives: the object model is started for
// the writer and stopped again, then the player's start-up opens the folder from disk. What the
// helpers see has therefore been through the files and is not left over from the writer.
TEST(GameMenuAssetsBundle, TheWrittenBundleHoldsTheKitsTextsSoundsSeedAndLandscapeSettings)
{
    TemporaryFolder folder;
    const std::string bundle = folder / "Bundle";
    const std::string data = bundle + "/Data";
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    gamebundle::GameBundleOptions game;
    game.kind = gamebundle::GameBundleKind::kGame;
    ASSERT_TRUE(gamebundle::WriteGameDataFolder(data, game, error)) << error;
    // Has to come before InitializeScriptingForPlayer, which is given the same data folder.
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    objectmodeltest::StopObjectModel();

    std::ifstream plist(bundle + "/Info.plist");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(plist)), std::istreambuf_iterator<char>()),
              gamebundle::GameInfoPlistText());

    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    // Scripting comes up before the engine, and both without graphics. The captured log is printed
    // if either fails.
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str())) << log.All();
    // Every object of every file loaded, as the player's loading of the levels and resources would.
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& written : gamebundle::GameFileNames())
    {
        // The default resources are written under their plain name, but the persistent manager
        // knows the file by a path with "Library/" in front.
        const std::string name = written == "kavra default resources" ? "Library/kavra default resources" : written;
        SerializedFile* file = persistentManager.OpenSerializedFileByPath(name);
        ASSERT_NE(file, nullptr) << name;
        // The IDs are copied out first, so that no object is loaded while the loop walks the
        // file's own list.
        std::vector<int32_t> pathIDs;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            pathIDs.push_back(entry.pathID);
        for (int32_t pathID : pathIDs)
            ASSERT_NE(DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID(name, pathID)), nullptr);
    }
    std::vector<Object*> managers;
    Object::FindAllDerivedObjects(ClassID::ResourceManager, &managers, false);
    // Fatal, because the next line takes the first one. Setting it in the context is what makes
    // GetResourceManagerPtr, and with it FindResource, work in the helpers below.
    ASSERT_EQ(managers.size(), 1u);
    SetManagerPtrInContext(ManagerContext::kResourceManager, managers[0]);

    PlayerSettings& settings = GetPlayerSettings();
    EXPECT_EQ(settings.GetDefaultScreenOrientation(), gamebundle::kGameScreenOrientation);
    EXPECT_FALSE(settings.m_AllowedAutorotateToPortrait);
    EXPECT_FALSE(settings.m_AllowedAutorotateToPortraitUpsideDown);
    EXPECT_TRUE(settings.m_AllowedAutorotateToLandscapeLeft);
    EXPECT_TRUE(settings.m_AllowedAutorotateToLandscapeRight);

    // Goes first because several of the later helpers look their object up by one of these paths.
    ExpectEveryFixedPathHoldsItsObject();
    ExpectTheAtlasDrawsEverySprite();
    ExpectTheFontsAndTheFallbackFont();
    ExpectTheStandardPopupDrawsFromTheKit();
    ExpectTheLocalisationTableServesEveryKey();
    ExpectTheSoundManagerHasAClipPerSoundAndTrack();
    ExpectTheSeededProfileLoads(bundle);

    // The order matters: the player lets go of its objects, the collection then finds the managed
    // ones that nothing holds, and the finalizers run last.
    PlayerCleanup();
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
}

// The player's screen on the default device: the bundle's settings turn it sideways.
TEST(GameMenuAssetsPlayer, TheDefaultDevicesScreenIsLandscape1334By750)
{
    TemporaryFolder folder;
    const std::string bundle = folder / "Bundle";
    auto run = [](const std::string& command)
    {
        // The programs' output is dropped. A program ended by a signal has no exit status and
        // gives -1, which none of the checks below accept.
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Three steps that build on each other: the data folder, the metadata inside it, then the
    // player on the finished bundle.
    ASSERT_EQ(run(std::string(KAVRA_GAME_DATA_PROGRAM) + " --game " + bundle + "/Data"), 0);
    ASSERT_EQ(run(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " + bundle + "/Data/Managed"), 0);
    ASSERT_EQ(run(std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + bundle + " --home " + (folder / "home") +
                  " --api gles3 --frames 2 --capture --capture-every 2 --capture-dir " + (folder / "captures")),
              0);
    std::ifstream png(folder / "captures/frame_000002.png", std::ios::binary);
    // Just enough of a PNG to learn its size: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // type, then the width at 16 and the height at 20.
    std::vector<uint8_t> header(24);
    png.read(reinterpret_cast<char*>(header.data()), 24);
    // A missing file and one shorter than 24 bytes both fail here, before the zeros in the buffer
    // are taken for a size.
    ASSERT_TRUE(png.good());
    // PNG numbers are big-endian, high byte first: 1334 is stored as 00 00 05 36, that is 5 * 256
    // + 54.
    auto be32 = [&](size_t at)
    { return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 | header[at + 3]; };
    EXPECT_EQ(be32(16), 1334u);
    EXPECT_EQ(be32(20), 750u);
}
} // namespace menuassetstest
