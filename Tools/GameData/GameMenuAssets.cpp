/*
 * Builds the menus' sprite atlas, two bitmap fonts and a fallback font in code, and hands them to
 * a resources file. GetGameMenuAssets runs a Maker once and caches the result. The Maker bakes
 * glyphs, paints cells into a Canvas, copies the pixels into textures and fills the script
 * behaviours that describe them. Sprite names come from GameSpriteEntries, and each name's hash
 * decides its colour and shape, so the same list gives the same picture. AddGameMenuAssets then
 * merges the cached objects and paths into a resources file, and ForgetGameMenuAssets drops the
 * cache so that the next request builds again.
 */
#include "Tools/GameData/GameMenuAssets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/UiFontBaker/UiFontBaker.h"

namespace gamebundle
{
namespace
{
namespace texts = game::texts;

// The fallback font's name and the family it asks the system for.
constexpr const char* kFallbackFontName = "FallbackFont";
constexpr const char* kFallbackFontFamily = "DejaVu Sans";
// Both the font's size and the size its line metrics are read at, so the two must stay one value.
constexpr int32_t kFallbackFontSize = 24;
// The atlas texture's width in pixels (its height is the next power of two the cells need).
constexpr int32_t kAtlasWidth = 1024;
// One clear pixel on each side of a cell, which leaves two between neighbours, so sampling at a
// sprite's edge does not pick up the next sprite's colour.
constexpr int32_t kCellStride = kSpriteCell + 2;

// Collects sprite names in the order they are first added. A repeated name is ignored, so the
// style it was first given stays, even when a later list asks for another.
struct Entries
{
    std::vector<SpriteEntry> list;
    std::set<std::string> seen;
    void Add(const std::string& name, SpriteStyle style)
    {
        // insert reports false in second when the name was there already; set and list therefore
        // hold the same names.
        if (seen.insert(name).second)
            list.push_back({name, style});
    }
    void Icon(const std::string& name) { Add(name, SpriteStyle::kIcon); }
};

uint32_t NameHash(const std::string& name)
{
    // FNV-1a: the same colour on every run and machine.
    uint32_t hash = 2166136261u;
    // The cast to uint8_t keeps a negative char from spreading its sign over the upper bits, which
    // would make the hash depend on whether char is signed. The product wraps at 32 bits, as
    // FNV-1a needs.
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

// RGBA rows from the top.
struct Canvas
{
    int32_t width = 0, height = 0;
    // Four bytes a pixel, sized by the owner to width * height * 4 before the first At.
    std::vector<uint8_t> pixels;
    // Does no range check: callers keep x and y inside the canvas. The casts to size_t come before
    // the product, so the offset is not worked out in 32 bits.
    uint8_t* At(int32_t x, int32_t y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Overwrites the pixel, alpha included; blending is done by DrawCharacter alone.
    void Put(int32_t x, int32_t y, const uint8_t (&rgb)[3], uint8_t alpha)
    {
        uint8_t* p = At(x, y);
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = alpha;
    }
};

// A flat shape filling the cell at (left, top): which one follows from the name's hash.
void DrawShape(Canvas& canvas, int32_t left, int32_t top, const std::string& name, const uint8_t (&rgb)[3])
{
    // Takes the hash's top byte, while SpriteColour uses the three lower ones, so two names of the
    // same colour can still differ in shape.
    const uint32_t shape = (NameHash(name) >> 24) % 4;
    const float half = 0.5f * float(kSpriteCell);
    for (int32_t y = 0; y < kSpriteCell; ++y)
        for (int32_t x = 0; x < kSpriteCell; ++x)
        {
            // Maps the pixel's centre to -1..1 across the cell. The added 0.5 makes the shape
            // symmetric: the first and last pixels lie equally far from the middle.
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            bool inside = true;
            switch (shape)
            {
            case 0: // a square with a margin
                inside = std::abs(dx) <= 0.9f && std::abs(dy) <= 0.9f;
                break;
            case 1: // a disc
                // Compared with the squared distance, so 0.9 means a radius of about 0.95 of the
                // half cell.
                inside = dx * dx + dy * dy <= 0.9f;
                break;
            case 2: // a diamond
                // Its corners reach the middle of each side of the cell.
                inside = std::abs(dx) + std::abs(dy) <= 1.0f;
                break;
            default: // a ring
            {
                // Squared distance again: the ring runs from a radius of about 0.55 to about 0.97.
                const float r = dx * dx + dy * dy;
                inside = r <= 0.95f && r >= 0.3f;
                break;
            }
            }
            if (inside)
                canvas.Put(left + x, top + y, rgb, 255);
        }
}

// A frame: the colour inside, a darker line along the 8-pixel border (flat white for the plain sprite).
void DrawSliced(Canvas& canvas, int32_t left, int32_t top, const std::string& name, const uint8_t (&rgb)[3])
{
    const bool plain = name == texts::kPrefabPlainSprite;
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t edge[3] = {uint8_t(rgb[0] / 2), uint8_t(rgb[1] / 2), uint8_t(rgb[2] / 2)};
    for (int32_t y = 0; y < kSpriteCell; ++y)
        for (int32_t x = 0; x < kSpriteCell; ++x)
        {
            // Distance in pixels to the nearest side, 0 on the outermost row or column. The darker
            // line takes the distances below half the border, so it stays within the part that
            // slicing keeps unstretched.
            const int32_t d = std::min(std::min(x, y), std::min(kSpriteCell - 1 - x, kSpriteCell - 1 - y));
            if (plain)
                canvas.Put(left + x, top + y, white, 255);
            else
                canvas.Put(left + x, top + y, d < kSlicedBorder / 2 ? edge : rgb, 255);
        }
}

// Binary search, so the font's glyphs must be sorted by rising code point. The pointer goes into
// the font's own list and lives no longer than that; null means the font lacks the character.
const uifontbaker::BakedGlyph* FindGlyph(const uifontbaker::BakedFont& font, uint32_t code)
{
    auto it = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code,
                               [](const uifontbaker::BakedGlyph& g, uint32_t c) { return g.codePoint < c; });
    return it != font.glyphs.end() && it->codePoint == code ? &*it : nullptr;
}

// The character centred in the cell, its coverage blended over what is there in the colour.
void DrawCharacter(Canvas& canvas, int32_t left, int32_t top, const uifontbaker::BakedFont& font, uint32_t code,
                   const uint8_t (&rgb)[3])
{
    const uifontbaker::BakedGlyph* glyph = FindGlyph(font, code);
    // A character the font lacks leaves the cell as it was: an icon keeps its bare shape and a
    // digit cell stays clear.
    if (glyph == nullptr)
        return;
    // Goes left of the cell when the glyph is wider than it; the range check in the loop then cuts
    // off the overhang.
    const int32_t x0 = left + (kSpriteCell - glyph->width) / 2;
    const int32_t y0 = top + (kSpriteCell - glyph->height) / 2;
    for (int32_t y = 0; y < glyph->height; ++y)
        for (int32_t x = 0; x < glyph->width; ++x)
        {
            const int32_t tx = x0 + x, ty = y0 + y;
            // Without this an oversized glyph would paint over the gap and the neighbouring cells,
            // or index outside the canvas at its edges.
            if (tx < left || ty < top || tx >= left + kSpriteCell || ty >= top + kSpriteCell)
                continue;
            // The font's sheet is RGBA with the coverage in the alpha byte, hence the + 3.
            const uint8_t coverage =
                font.sheet[(size_t(glyph->y + y) * size_t(font.sheetWidth) + size_t(glyph->x + x)) * 4 + 3];
            uint8_t* p = canvas.At(tx, ty);
            // Coverage 255 gives the full colour and 0 leaves the pixel alone. White at coverage
            // 128 over a channel of 100 gives (255 * 128 + 100 * 127) / 255 = 177.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((int(rgb[c]) * coverage + int(p[c]) * (255 - coverage)) / 255);
            // Taking the larger alpha keeps an opaque shape opaque under a letter's soft edge,
            // while on a clear cell the letter's coverage becomes the alpha.
            p[3] = std::max(p[3], coverage);
        }
}

// The character an icon or digit shows: the first letter or digit after the sprite's known prefix.
uint32_t LeadCharacter(const std::string& name)
{
    std::string rest = name;
    // Each prefix is tried once in this order and stripped as often as it repeats, so
    // side_reward_x loses side_ and then reward_. The size test leaves at least one character of
    // the name. No prefix may be empty: it would match without shortening the name and the loop
    // would not end.
    for (const char* prefix : {texts::kGaugeSpritePrefix, texts::kMenuSpritePrefix, texts::kTabIconPrefix,
                               texts::kUpgradeIconPrefix, texts::kBrandLogoPrefix, texts::kBoardTrackSpritePrefix,
                               texts::kTrackSpritePrefix, "side_", "reward_", "medal_", "result_icon_", "scheme_"})
        while (rest.size() > std::string(prefix).size() && rest.rfind(prefix, 0) == 0)
            rest = rest.substr(std::string(prefix).size());
    // Skips underscores and other marks, and raises small letters by ASCII arithmetic, so the
    // result is a capital, a digit or the question mark.
    for (char c : rest)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return uint32_t(uint8_t(c));
        else if (c >= 'a' && c <= 'z')
            return uint32_t(uint8_t(c - 'a' + 'A'));
    return '?';
}

// Copies width * height * 4 bytes out of rowsTopDown, so the caller may free its buffer
// afterwards. The texture is not listed anywhere here: the caller must add it to the assets'
// objects.
Texture2D* MakeTexture(const char* name, int32_t width, int32_t height, const uint8_t* rowsTopDown)
{
    auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, name));
    texture->SetName(name);
    texture->InitImages(width, height, kTexFormatRGBA32, 0, 1);
    // Texture rows count from the bottom.
    const size_t row = size_t(width) * 4;
    // Turns the picture over: row 0 of the texture is the last row of the source, and row height -
    // 1 is its first.
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(rowsTopDown + size_t(height - 1 - y) * row, row, texture->GetRawImageData() + size_t(y) * row);
    texture->SetFilterMode(1);
    texture->SetWrapMode(1);
    return texture;
}

// Holds the work in progress of one build. Finished objects go straight into out, while new script
// assets wait in scripts until GetGameMenuAssets puts them in front.
struct Maker
{
    GameMenuAssets& out;
    std::vector<Object*> scripts;

    GameObject& NewObject(const char* name)
    {
        GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
        return object;
    }
    // The behaviour as loading attaches one: its script set, then attached to the game object.
    vantor::Object* AddBehaviour(GameObject& target, vantor::Class* klass)
    {
        // A script that already exists for the class is used again and not added to scripts; one
        // made here is, so that it gets stored with the assets.
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
        {
            script = CreateScriptAssetForClass(klass);
            script->SetName(klass->name);
            scripts.push_back(script);
        }
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(script->GetInstanceID());
        target.AttachComponent(*behaviour);
        // What comes back is the scripting instance, not the native behaviour: Font and Atlas cast
        // it to their class and fill its fields.
        return static_cast<vantor::Object*>(behaviour->GetInstance());
    }
    // Lists the object and then its components as they are now, so it must run after the last
    // AddBehaviour on that object; a component attached later would not be stored.
    void Keep(GameObject& object)
    {
        out.objects.push_back(&object);
        for (int i = 0; i < object.GetComponentCount(); ++i)
            out.objects.push_back(&object.GetComponentAtIndex(i));
    }

    // Bakes the file at the given size and copies the result into a UIFont on its own game object.
    // Returns null, with the error logged, before anything is created, so a failed bake leaves no
    // half-made font among the objects.
    uikit::UIFont* Font(const char* objectName, const char* file, int32_t size)
    {
        uifontbaker::BakedFont baked;
        std::string error;
        if (!uifontbaker::BakeFont(file, size, uifontbaker::DefaultCharacterSet(), baked, error))
        {
            ErrorString(std::string("The menu font is not baked: ") + error);
            return nullptr;
        }
        Texture2D* sheet = MakeTexture(objectName, baked.sheetWidth, baked.sheetHeight, baked.sheet.data());
        out.objects.push_back(sheet);
        GameObject& object = NewObject(objectName);
        auto* font = static_cast<uikit::UIFont*>(AddBehaviour(object, vantor::ClassOf<uikit::UIFont>()));
        // The behaviour's field wants the scripting side's wrapper, while the list of objects
        // above takes the native texture.
        font->mTexture = static_cast<kavraengine::Texture2D*>(ScriptingWrapperForObject(sheet));
        font->mSize = baked.size;
        font->mLineHeight = baked.lineHeight;
        font->mBaseline = baked.baseline;
        font->mSolidX = baked.solidX;
        font->mSolidY = baked.solidY;
        // The glyphs keep the baker's order, and their positions are in pixels of the sheet just
        // made from the same bake.
        for (const uifontbaker::BakedGlyph& g : baked.glyphs)
        {
            auto* glyph = vantor::New<uikit::UIGlyph>();
            glyph->codePoint = int32_t(g.codePoint);
            glyph->x = g.x;
            glyph->y = g.y;
            glyph->width = g.width;
            glyph->height = g.height;
            glyph->offsetX = g.offsetX;
            glyph->offsetY = g.offsetY;
            glyph->advance = g.advance;
            font->mGlyphs->Add(vantor::Ref<uikit::UIGlyph>(glyph));
        }
        for (const uifontbaker::BakedKerning& k : baked.kerning)
        {
            auto* pair = vantor::New<uikit::UIKerningPair>();
            pair->first = int32_t(k.first);
            pair->second = int32_t(k.second);
            pair->amount = k.amount;
            font->mKerning->Add(vantor::Ref<uikit::UIKerningPair>(pair));
        }
        Keep(object);
        return font;
    }

    // Lays the entries of GameSpriteEntries out in a grid, paints each one and records its
    // rectangle. Returns null, with the error logged, when the letters cannot be baked, since
    // digits and icons both need them.
    uikit::UIAtlas* Atlas()
    {
        uifontbaker::BakedFont letters;
        std::string error;
        if (!uifontbaker::BakeFont(kMenuBoldFontFile, kSpriteCell / 2, uifontbaker::DefaultCharacterSet(), letters,
                                   error))
        {
            ErrorString(std::string("The atlas's letters are not baked: ") + error);
            return nullptr;
        }
        const std::vector<SpriteEntry>& entries = GameSpriteEntries();
        // Whole cells only; the rest of the width stays clear. A stride of 66, for example, would
        // give 15 columns and leave 34 pixels unused.
        const int32_t columns = kAtlasWidth / kCellStride;
        // Rounds up, so a part-filled last row still counts: 33 entries in 15 columns give (33 +
        // 14) / 15 = 3 rows.
        const int32_t rows = int32_t((entries.size() + size_t(columns) - 1) / size_t(columns));
        int32_t height = 1;
        // Doubles until the rows fit: 3 rows of 66 pixels need 198, which gives 256.
        while (height < rows * kCellStride)
            height *= 2;
        Canvas canvas;
        canvas.width = kAtlasWidth;
        canvas.height = height;
        // Zero in all four bytes makes every pixel transparent, so the gaps and whatever a shape
        // does not cover stay clear.
        canvas.pixels.assign(size_t(kAtlasWidth) * size_t(height) * 4, 0);

        GameObject& object = NewObject(kGameAtlasName);
        auto* atlas = static_cast<uikit::UIAtlas*>(AddBehaviour(object, vantor::ClassOf<uikit::UIAtlas>()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const SpriteEntry& entry = entries[i];
            // The added 1 is the cell's own clear margin. With 15 columns and a stride of 66,
            // entry 16 falls in column 1 of row 1, so left and top are both 67.
            const int32_t left = int32_t(i % size_t(columns)) * kCellStride + 1;
            const int32_t top = int32_t(i / size_t(columns)) * kCellStride + 1;
            uint8_t rgb[3];
            SpriteColour(entry.name, rgb);
            const uint8_t white[3] = {255, 255, 255};
            auto* sprite = vantor::New<uikit::UISpriteData>();
            sprite->name = vantor::StringNew(entry.name.c_str());
            // The rectangle leaves the margin out and counts y from the top, as the canvas does;
            // only MakeTexture turns the rows over.
            sprite->x = left;
            sprite->y = top;
            sprite->width = kSpriteCell;
            sprite->height = kSpriteCell;
            switch (entry.style)
            {
            case SpriteStyle::kSliced:
                DrawSliced(canvas, left, top, entry.name, rgb);
                // Must match the border DrawSliced paints by, or the darker line would be
                // stretched with the middle.
                sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = kSlicedBorder;
                break;
            case SpriteStyle::kDigit:
                DrawCharacter(canvas, left, top, letters, LeadCharacter(entry.name), rgb);
                break;
            case SpriteStyle::kIcon:
                // The shape has to come first, because the letter is blended over what the cell
                // already holds.
                DrawShape(canvas, left, top, entry.name, rgb);
                DrawCharacter(canvas, left, top, letters, LeadCharacter(entry.name), white);
                break;
            }
            atlas->sprites->Add(vantor::Ref<uikit::UISpriteData>(sprite));
        }
        // Comes after the loop because the pixels are copied: anything painted on the canvas later
        // would not reach the texture.
        Texture2D* texture = MakeTexture(kGameAtlasName, canvas.width, canvas.height, canvas.pixels.data());
        out.objects.push_back(texture);
        atlas->texture = static_cast<kavraengine::Texture2D*>(ScriptingWrapperForObject(texture));
        Keep(object);
        return atlas;
    }

    // The engine's dynamic font for the languages the bitmap fonts do not cover: the system's family by
    // name, with the font file's bytes inside for a system without it.
    Object* FallbackFont()
    {
        // A file that cannot be opened reads as no bytes, so the one test below covers both a
        // missing and an empty file.
        std::ifstream in(kMenuFontFile, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
        {
            ErrorString(std::string("The fallback font needs ") + kMenuFontFile);
            return nullptr;
        }
        auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, kFallbackFontName));
        texture->SetName("FallbackFont Texture");
        texture->InitImages(256, 256, kTexFormatAlpha8, 0, 1);
        // One byte a pixel in this format, so 256 * 256 bytes clear the whole texture.
        std::fill_n(texture->GetRawImageData(), 256 * 256, uint8_t(0));
        // The leading colons are needed: inside Maker, Font alone names the member function.
        auto* font = static_cast<::Font*>(enginesetup::MakeInstance(ClassID::Font, kFallbackFontName));
        font->SetName(kFallbackFontName);
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {kFallbackFontFamily};
        font->m_FontSize = kFallbackFontSize;
        // Has to read the bytes before the next line moves them into the font.
        GetFontFileMetricsAtSize(bytes, kFallbackFontSize, font->m_LineSpacing, font->m_Ascent);
        font->m_FontData = std::move(bytes);
        font->m_Texture = texture;
        out.objects.push_back(texture);
        out.objects.push_back(font);
        // Gives the font its resource path, under which the game's texts name it; this is the only
        // asset here that gets one.
        out.resources.emplace_back(texts::kFallbackFont, font);
        return font;
    }
};

// Null until the first GetGameMenuAssets and again after ForgetGameMenuAssets.
GameMenuAssets* s_Assets = nullptr;
} // namespace

// Channel c comes from byte c of the hash, scaled into the range: a byte of 128 gives 48 + 128 *
// 160 / 255 = 128.
void SpriteColour(const std::string& name, uint8_t (&rgb)[3])
{
    const uint32_t hash = NameHash(name);
    // Each channel in 48..207: never near black or white, so every shape shows on both.
    for (int c = 0; c < 3; ++c)
        rgb[c] = uint8_t(48 + ((hash >> (8 * c)) & 0xFF) * 160 / 255);
}

// Built on the first call and kept for the whole run. The order matters: an entry's index is its
// place in the atlas, so a name put in the middle moves the cells after it.
const std::vector<SpriteEntry>& GameSpriteEntries()
{
    static const std::vector<SpriteEntry> s_Entries = []
    {
        Entries e;
        // The sliced names go first, so one that a later list repeats as an icon keeps its border.
        for (const char* name :
             {texts::kPrefabPlainSprite, texts::kOwnedCarRowTopSprite, texts::kOwnedCarRowBottomSprite,
              texts::kOwnedCarRowSingleSprite, texts::kPopupNextSprite, texts::kPopupCloseSprite})
            e.Add(name, SpriteStyle::kSliced);
        // The rev counter's digits and gear marks.
        for (char digit = '0'; digit <= '9'; ++digit)
            e.Add(std::string(texts::kGaugeSpritePrefix) + digit, SpriteStyle::kDigit);
        // The marks share the digits' prefix and style, so LeadCharacter strips the prefix and
        // draws the mark's first letter or digit.
        for (const char* mark : {texts::kGaugeNeutralMark, texts::kGaugeReverseMark})
            e.Add(std::string(texts::kGaugeSpritePrefix) + mark, SpriteStyle::kDigit);
        for (const char* name :
             {texts::kGaugeUnitsSpriteFirst, texts::kGaugeUnitsSpriteSecond, texts::kPopupIconInfo,
              texts::kPopupIconWarning, texts::kPageDotActiveSprite, texts::kPageDotInactiveSprite,
              texts::kRewardHardSprite, texts::kRewardCarSprite, texts::kRewardKitSprite, texts::kRewardFinishSprite,
              texts::kMedalGoldSprite, texts::kMedalSilverSprite, texts::kMedalBronzeSprite, texts::kTabMenuIconA,
              texts::kTabMenuIconB})
            e.Icon(name);
        for (const char* name : texts::kCareerSeriesIcons)
            e.Icon(name);
        for (const char* name : texts::kResultNoticeIcons)
            e.Icon(name);
        for (const char* name : texts::kSchemePreviewSprites)
            e.Icon(name);
        // The header's icons, the side buttons and the icon bars' items take the menu prefix.
        std::vector<const char*> menuNames = {
            texts::kMainScreenTitleKey, texts::kModeSelectIconKey,   texts::kModeSelectHomeSprite,
            texts::kTrackSelectBackSprite, texts::kCareerEventsIconKey, texts::kCareerSeriesIconName,
            texts::kMenuBackSprite,     texts::kDealerIconName,      texts::kBrandSelectTitleKey,
            texts::kOptionsHeaderIcon,  texts::kPreRaceHeaderIcon,   texts::kSceneLinkIcon,
            texts::kChallengeIcon,      texts::kAchievementsIcon,    texts::kLeaderboardPickerIcon,
            texts::kPaintShopIcon,      texts::kPaintShopKitSprite,  texts::kKitShopIcon,
            texts::kKitShopPaintSprite, texts::kResultsHeaderIcon};
        for (const char* name : texts::kSideButtonDefaultSprites)
            menuNames.push_back(name);
        for (const char* name : texts::kMainSideSprites)
            menuNames.push_back(name);
        for (const char* name : texts::kMainMenuASprites)
            menuNames.push_back(name);
        for (const char* name : texts::kMainMenuBSprites)
            menuNames.push_back(name);
        for (const char* name : texts::kMainMenuCSprites)
            menuNames.push_back(name);
        for (const char* name : texts::kAchievementTabLabels)
            menuNames.push_back(name);
        // A name that already starts with the prefix gets it twice here and is added bare by the
        // next loop. LeadCharacter strips repeats, so both show the same letter, though their
        // colours follow from the different full names.
        for (const char* name : menuNames)
            e.Icon(std::string(texts::kMenuSpritePrefix) + name);
        // Icon menus and tab labels also name some of them without the prefix.
        for (const char* name : menuNames)
            if (std::string(name).rfind(texts::kMenuSpritePrefix, 0) == 0 || std::string(name).rfind("side_", 0) == 0)
                e.Icon(name);
        for (const char* name : texts::kSetupTabNames)
            e.Icon(std::string(texts::kTabIconPrefix) + name);
        for (const char* name : texts::kUpgradeKindNames)
            e.Icon(std::string(texts::kUpgradeIconPrefix) + name);
        // Each track gets two sprites, one for each prefix.
        for (const char* id : texts::kCameraTourTrackIds)
        {
            e.Icon(std::string(texts::kTrackSpritePrefix) + id);
            e.Icon(std::string(texts::kBoardTrackSpritePrefix) + id);
        }
        for (const game::EnumValueName& brand : game::CarBrandValues())
        {
            std::string kept;
            // Keeps only ASCII letters and digits, so a brand written Ab-C 1 ends up as AbC1 after
            // the prefix. A lookup must reduce the name the same way to find its logo.
            for (const char* c = brand.name; *c != 0; ++c)
                if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
                    kept += *c;
            e.Icon(texts::kBrandLogoPrefix + kept);
        }
        return e.list;
    }();
    return s_Entries;
}

// The first call does the whole build and later ones return the same record. A part that could not
// be made is null in it and is not tried again until ForgetGameMenuAssets has run, so callers must
// check the pointers.
const GameMenuAssets& GetGameMenuAssets()
{
    if (s_Assets != nullptr)
        return *s_Assets;
    s_Assets = new GameMenuAssets();
    Maker maker{*s_Assets, {}};
    s_Assets->atlas = maker.Atlas();
    s_Assets->font = maker.Font(kGameFontName, kMenuFontFile, kMenuFontSize);
    s_Assets->boldFont = maker.Font(kGameBoldFontName, kMenuBoldFontFile, kMenuBoldFontSize);
    s_Assets->fallbackFont = maker.FallbackFont();
    // Moves the new scripts ahead of the behaviours that refer to them; it must follow the last
    // Maker call, as each of them may add one.
    s_Assets->objects.insert(s_Assets->objects.begin(), maker.scripts.begin(), maker.scripts.end());
    return *s_Assets;
}

// Adds the pointers of the shared assets, not copies.
void AddGameMenuAssets(GameTrackObjects& resources)
{
    const GameMenuAssets& assets = GetGameMenuAssets();
    std::set<Object*> known(resources.objects.begin(), resources.objects.end());
    // insert is false for an object the file already lists, so each is added once even when the
    // assets were merged before.
    for (Object* object : assets.objects)
        if (known.insert(object).second)
            resources.objects.push_back(object);
    // The paths are not checked like the objects, so a second call for the same file would list
    // them twice.
    resources.resources.insert(resources.resources.end(), assets.resources.begin(), assets.resources.end());
}

// Ends the life of the record, so references and lists taken from GetGameMenuAssets must not be
// used afterwards. Calling it before anything was built is harmless, as deleting null does
// nothing.
void ForgetGameMenuAssets()
{
    delete s_Assets;
    s_Assets = nullptr;
}
} // namespace gamebundle
