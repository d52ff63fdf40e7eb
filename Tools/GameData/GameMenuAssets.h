#pragma once
// The menu kit's assets of the game bundle: one atlas holding every sprite the menus and the race HUD name
// (each a flat shape in a colour of its name: sliced sprites with 8-pixel borders, digit and icon sprites
// drawn with the baked bold font), the bitmap fonts baked from DejaVu Sans regular and bold, and the
// dynamic fallback font of languages 6 and 7. The atlas and each bitmap font are game objects of their own
// (the atlas or font behaviour) beside their textures; the levels and prefabs written with them refer to
// them in the resources file. For GameBundle.cpp and the level writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"

#include "Tools/GameData/GameTrack.h"

class Object;

namespace gamebundle
{
// The fonts' own pixel sizes: labels of the menus' prefabs use the font's size.
inline constexpr int32_t kMenuFontSize = 24;
inline constexpr int32_t kMenuBoldFontSize = 32;
// The font files (Debian's fonts-dejavu-core).
inline constexpr const char* kMenuFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kMenuBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The atlas's sprite cells in pixels (every sprite is one cell; cells are apart by 2 pixels).
inline constexpr int32_t kSpriteCell = 48;
// The game objects of the atlas and the two bitmap fonts.
inline constexpr const char* kGameAtlasName = "GameAtlas";
inline constexpr const char* kGameFontName = "GameFont";
inline constexpr const char* kGameBoldFontName = "GameFontBold";
// The border of every sliced sprite, in pixels on each side.
inline constexpr int32_t kSlicedBorder = 8;

enum class SpriteStyle
{
    kSliced, // a frame with 8-pixel borders (the plain "white" sprite is flat white)
    kDigit,  // the sprite's character drawn with the bold font, on transparent
    kIcon,   // a flat shape with the first letter of the sprite's own part drawn on it
};
struct SpriteEntry
{
    std::string name;
    SpriteStyle style;
};

// Every sprite name the menus, their prefabs and the race HUD give a kit sprite, each once, in atlas order.
const std::vector<SpriteEntry>& GameSpriteEntries();

// The colour a sprite is drawn in (RGB, from a hash of its name; never near black or white).
void SpriteColour(const std::string& name, uint8_t (&rgb)[3]);

struct GameMenuAssets
{
    vantor::Ref<uikit::UIAtlas> atlas;
    vantor::Ref<uikit::UIFont> font;     // DejaVu Sans at kMenuFontSize
    vantor::Ref<uikit::UIFont> boldFont; // DejaVu Sans Bold at kMenuBoldFontSize
    Object* fallbackFont = nullptr;      // the engine's dynamic font over DejaVu Sans
    // Every object made, to be written in the resources file, in writing order (scripts first).
    std::vector<Object*> objects;
    // The resources among them, by path (the fallback font).
    std::vector<std::pair<std::string, Object*>> resources;
};

// Makes the assets on the first call of a writing run and returns them then and on every later call until
// ForgetGameMenuAssets (the managed runtime and the host's classes must run). Null references (and an error
// logged) for a font file that does not open.
const GameMenuAssets& GetGameMenuAssets();
// Makes them (when not made yet) into the resources file's objects and paths.
void AddGameMenuAssets(GameTrackObjects& resources);
// The next call makes them anew (the writer calls it when it empties the object registry).
void ForgetGameMenuAssets();
} // namespace gamebundle
