#include "Game/GameImage.h"

#include <vector>

#include "Game/App/AppClasses.h"
#include "Game/Data/DataClasses.h"
#include "Game/Menus/MenusClasses.h"
#include "Game/Race/RaceClasses.h"
#include "Game/Vehicle/VehicleClasses.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"

namespace game
{
namespace
{
const std::vector<vantor::DescribeFn>& ImageList()
{
    static const std::vector<vantor::DescribeFn> s_List = []
    {
        std::vector<vantor::DescribeFn> list;
        for (std::span<const vantor::DescribeFn> area :
             {GameAppClasses(), GameDataClasses(), GameVehicleClasses(), GameMenusClasses(), GameRaceClasses()})
            list.insert(list.end(), area.begin(), area.end());
        return list;
    }();
    return s_List;
}

const bool s_HandedOver =
    kavraengine::AddScriptImage({kGameImageName, ImageList().data(), ImageList().size()});
} // namespace

std::span<const vantor::DescribeFn> GameImageClasses()
{
    return ImageList();
}

bool HandOverGameImage()
{
    // The game's classes derive from and hold the kit's, so its image needs the kit's in every program
    // that links the game, even one that calls nothing else of the kit (a static link would drop it).
    const bool kit = uikit::HandOverUiKitImage();
    return kit && s_HandedOver;
}
} // namespace game
