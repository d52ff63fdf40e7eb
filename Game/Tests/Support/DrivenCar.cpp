/*
 * Adjusts a car that is already spawned for the waypoint driver: one function sets the steering
 * angle on the car's own garage car, the other chooses the marker to drive to next.
 */
#include "Game/Tests/Support/DrivenCar.h"

#include "Game/Data/GarageCar.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace gametest
{
namespace ke = kavraengine;
using vantor::Ref;

void SetDrivenSteeringAngle(game::CarController& car, float degrees)
{
    Ref<game::GarageCar>(Ref<game::CarController>(&car)->garageCar)->setupValue = degrees;
}

void PointDriverAhead(game::WaypointDriver& driverArg, float ahead)
{
    Ref<game::WaypointDriver> driver = &driverArg;
    Ref<game::CarController> car =
        Ref<ke::GameObject>(driver->GetGameObject())->GetComponent<game::CarController>();
    Ref<ke::Transform> body = car->body;
    Ref<game::WaypointCourse::MarkerList> markers =
        Ref<game::WaypointCourse>(game::WaypointCourse::instance)->markers;
    // Larger than any distance on a course, so the first marker that passes the test is taken.
    float nearest = 1e9f;
    for (int32_t i = 0; i < markers->Count(); ++i)
    {
        const ke::Vector3 to = ke::Vector3::Subtract(
            Ref<ke::Transform>(Ref<ke::GameObject>(markers->At(i))->get_transform())->get_position(),
            body->get_position());
        const float d = ke::Vector3::Length(to);
        // The limit applies along the body's forward axis, while the choice goes by straight-line
        // distance. With ahead = 5, a marker 3 m forward and 20 m aside is skipped.
        if (ke::Vector3::Dot(to, body->GetForwardAxis()) > ahead && d < nearest)
        {
            nearest = d;
            driver->index = i;
        }
    }
}
} // namespace gametest
