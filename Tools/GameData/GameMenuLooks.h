#pragma once
// What the menu levels and prefabs look like: the builders give every backing sprite the kit's plain white
// sprite (the game tints a few of them at run time), so that buttons, panels and the bars would all show as
// white boxes under the white labels. The writer gives each untinted plain sprite a sliced sprite of its
// role instead (the header bar's background, the side bar's, a button's, a panel's), each a colour of its
// own that white text shows on, turns popup backdrops dark, puts a header bar the builder left at the UI
// root's centre along the top and spreads the bar's parts (built at its centre) along it. Sprites the game
// tints at run time (swatches, class badges) keep the plain one. For the level writer (GameMenuLevels.cpp),
// the prefabs' writer (GameResourcePaths.cpp) and the atlas (GameMenuAssets.cpp: the role sprites and the
// dealer's model badges).

#include <string>
#include <vector>

class Object;

namespace gamebundle
{
// The role sprites' names, in the atlas beside the menus' own.
inline constexpr const char* kLooksHeaderBarSprite = "looks_header_bar";
inline constexpr const char* kLooksSideBarSprite = "looks_side_bar";
inline constexpr const char* kLooksButtonSprite = "looks_button";
inline constexpr const char* kLooksPanelSprite = "looks_panel";
inline constexpr const char* const kLooksSprites[] = {kLooksHeaderBarSprite, kLooksSideBarSprite, kLooksButtonSprite,
                                                      kLooksPanelSprite};

// The model badges the car dealer shows by the catalogue cars' second names (drawn as icons; the managed
// runtime must run), each once, in catalogue order.
std::vector<std::string> LooksModelBadgeSprites();

// Gives every kit sprite among the objects (game objects and their components) that shows the plain sprite
// untinted the sprite of its role; the game objects not among them are not looked at.
void DressMenuSprites(const std::vector<Object*>& objects);

// Puts each header bar among the objects that sits at its parent's origin along the top of the UI (the
// menu levels' manual height), and each of its parts still at the bar's centre in its place along the bar.
void PlaceHeaderBars(const std::vector<Object*>& objects);
} // namespace gamebundle
