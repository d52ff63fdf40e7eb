// The track set-up's stored fields, the contract between the track prefabs and the code: their names in
// declaration order, empty on a new behaviour, and the class-wide instance the wheels' probes read.

#include "Game/Race/Track/TrackSetup.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Platform/Vantor/VantorClasses.h"

namespace tracksetupfieldtest
{
namespace
{
class TrackSetupFieldTest : public gametest::GameTest
{
};

TEST_F(TrackSetupFieldTest, StoredFieldsInOrderAndTheInstance)
{
    const vantor::Class* klass = vantor::ClassOf<game::TrackSetup>();
    int32_t previous = 0;
    for (const char* name : {"roadCollider", "roadMaterial", "startPoint", "alternativeStart"})
    {
        const vantor::Field* field = vantor::FindField(klass, name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_GT(field->offset, previous) << name;
        previous = field->offset;
    }
    const vantor::Field* instance = vantor::FindField(klass, "instance");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->staticAddress, static_cast<void*>(&game::TrackSetup::instance));

    game::TrackSetup* setup = AddScript<game::TrackSetup>(MakeObject("Track"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->roadCollider.Get(), nullptr);
    EXPECT_EQ(setup->startPoint.Get(), nullptr);
}
} // namespace
} // namespace tracksetupfieldtest
