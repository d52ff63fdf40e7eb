/*
 * Makes a small atlas and a baked font in memory, each as a behaviour on its own object with a
 * texture beside it. Both take the same path: pixels go into a texture, a hook makes the object
 * and its behaviour, and the behaviour is filled with the texture's wrapper and its sprites or
 * glyphs. The textures are also collected in the result, since a caller that writes the assets to
 * a file needs them too. Failures are reported as test expectations and the building goes on.
 */
#include "Game/Menus/Tests/Support/TestUiAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/GameTexts.h"
#include "Platform/UiKit/Tests/Support/UiKitSceneParts.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/UiFontBaker/UiFontBaker.h"

namespace menustest
{
namespace
{
// The font must be installed on the machine that runs the tests; otherwise the bake below fails
// and its error text is printed.
constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Texture2D* MakeTexture(int width, int height, const uint8_t* rowsTopDown)
{
    auto* texture = static_cast<Texture2D*>(
        ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(texture->InitImages(width, height, kTexFormatRGBA32, 0, 1));
    // Texture rows count from the bottom.
    const size_t row = size_t(width) * 4;
    // Flips the image: with 8 rows, texture row 0 takes source row 7. The pixels have to be in
    // place before the upload below.
    for (int y = 0; y < height; ++y)
        std::copy_n(rowsTopDown + size_t(height - 1 - y) * row, row,
                    texture->GetRawImageData() + size_t(y) * row);
    texture->UploadImageData(true);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->ApplySettings();
    return texture;
}

// Every sprite covers the whole 8 x 8 sheet, so sprites differ by name alone and draw as plain
// white.
uikit::UISpriteData* Sprite(const char* name)
{
    auto* sprite = vantor::New<uikit::UISpriteData>();
    sprite->name = vantor::StringNew(name);
    sprite->x = 0;
    sprite->y = 0;
    sprite->width = 8;
    sprite->height = 8;
    return sprite;
}
} // namespace

TestUiAssets BuildTestUiAssets(const PopupRigHooks& hooks)
{
    TestUiAssets made;
    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    Texture2D* sheet = MakeTexture(8, 8, white.data());
    sheet->SetName("TestAtlas");
    made.textures.push_back(sheet);
    made.atlasObject = &hooks.makeObject("TestAtlas");
    made.atlas = static_cast<uikit::UIAtlas*>(
        hooks.addBehaviour(*made.atlasObject, vantor::ClassOf<uikit::UIAtlas>()));
    // Without the behaviour the atlas stays null, but its object and texture are still returned.
    if (made.atlas != nullptr)
    {
        made.atlas->texture = static_cast<kavraengine::Texture2D*>(ScriptingWrapperForObject(sheet));
        // A sprite name that a prefab newly uses has to be added here to be found in this atlas.
        for (const char* name :
             {game::texts::kPrefabPlainSprite, game::texts::kPopupIconInfo, game::texts::kPopupIconWarning,
              game::texts::kPopupNextSprite, game::texts::kPopupCloseSprite})
            made.atlas->sprites->Add(vantor::Ref<uikit::UISpriteData>(Sprite(name)));
    }

    uifontbaker::BakedFont baked;
    std::string error;
    EXPECT_TRUE(
        uifontbaker::BakeFont(kSansPath, kTestFontSize, uifontbaker::DefaultCharacterSet(), baked, error))
        << error;
    // Keeps the texture at least 1 x 1 when the bake gave no sheet; the white pixels then stand in
    // for the glyphs.
    Texture2D* glyphs = MakeTexture(std::max(baked.sheetWidth, 1), std::max(baked.sheetHeight, 1),
                                    baked.sheet.empty() ? white.data() : baked.sheet.data());
    glyphs->SetName("TestFont");
    made.textures.push_back(glyphs);
    made.fontObject = &hooks.makeObject("TestFont");
    made.font =
        static_cast<uikit::UIFont*>(hooks.addBehaviour(*made.fontObject, vantor::ClassOf<uikit::UIFont>()));
    if (made.font != nullptr)
    {
        made.font->mTexture = static_cast<kavraengine::Texture2D*>(ScriptingWrapperForObject(glyphs));
        made.font->mSize = baked.size;
        made.font->mLineHeight = baked.lineHeight;
        made.font->mBaseline = baked.baseline;
        made.font->mSolidX = baked.solidX;
        made.font->mSolidY = baked.solidY;
        // Glyph metrics are copied as baked, so they match the sheet only together with the size,
        // line height and baseline set above.
        for (const uifontbaker::BakedGlyph& g : baked.glyphs)
            made.font->mGlyphs->Add(vantor::Ref<uikit::UIGlyph>(uikittest::UiKitSceneParts::Glyph(
                int(g.codePoint), g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance)));
    }
    return made;
}
} // namespace menustest
