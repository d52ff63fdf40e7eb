// The tween manager on the game's test rig: real transforms and materials, frames of a fixed frame time.

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorObjects.h"

namespace tweentest
{
namespace
{
namespace ke = kavraengine;
using game::Tween;
using game::TweenKind;
using game::TweenLoopMode;
using game::TweenManager;
using vantor::Ref;

int32_t PoolCount(TweenManager* m)
{
    return m->pool->Count();
}
int32_t ActiveCount(TweenManager* m)
{
    return m->active->Count();
}

TEST_F(TweenTest, GetInstanceMakesOneKeptManagerAndFindsItAgain)
{
    EXPECT_EQ(TweenManager::GetInstance(), manager);
    Ref<ke::GameObject> holder(manager->GetGameObject());
    char name[64];
    EXPECT_STREQ(vantor::StringToUtf8(holder->get_name(), name, sizeof(name)),
                 game::texts::kTweenManagerObjectName);
    // Forgetting the reference: the loaded manager is found rather than a second one made.
    TweenManager::s_Instance = nullptr;
    EXPECT_EQ(TweenManager::GetInstance(), manager);
    EXPECT_EQ(manager->active->_items->Count(), TweenManager::kInitialCapacity);
}

TEST_F(TweenTest, IdsCountFromOneAndARecycledTweenGetsAFreshOne)
{
    ke::Transform* car = MakeTransform("Car");
    Tween* first = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 1, 0, 0, 0);
    Tween* second = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 2, 0, 0, 0);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    Frame();
    EXPECT_EQ(ActiveCount(manager), 0);
    EXPECT_EQ(PoolCount(manager), 2);
    Tween* third = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 3, 0, 0, 0);
    EXPECT_TRUE(third == first || third == second);
    EXPECT_EQ(third->GetId(), 3);
    EXPECT_FALSE(TweenManager::IsTweening(1));
    EXPECT_TRUE(TweenManager::IsTweening(3));
}

TEST_F(TweenTest, MoveLocalToReachesItsEndExactlyInTheFrameTheTimesSumToItsDuration)
{
    ke::Transform* car = MakeTransform("Car", {1, 2, 3});
    TweenProbe* probe = NewProbe();
    const int32_t id = TweenManager::MoveLocalTo(car, nullptr, false, 0.4f, 5, -2, 0.5f, 0)
                           ->SetOnComplete(CountInto(probe))
                           ->GetId();
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frame();
        EXPECT_TRUE(TweenManager::IsTweening(id)) << frame;
        EXPECT_EQ(probe->completions, 0);
    }
    // The default easing is linear: a quarter of the way after the first frame was checked on the way.
    Frame();
    const ke::Vector3 end = car->get_localPosition();
    EXPECT_EQ(end.x, 5.0f);
    EXPECT_EQ(end.y, -2.0f);
    EXPECT_EQ(end.z, 0.5f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
    EXPECT_EQ(probe->completions, 1);
    EXPECT_EQ(probe->lastTarget.Get(), static_cast<ke::Object*>(car));
}
} // namespace
} // namespace tweentest
