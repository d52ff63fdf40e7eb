#pragma once

// The saved form of owned cars inside the player profile: one save pass's context (the document root and
// the running car index) writes each car to garage.cars[index].car; ReadGarageCar turns one stored car
// object back into a car.
//
// Every scalar is a JSON string (integers in decimal, floats in general format with at most seven
// significant digits); `upgrades` is the car's marks node itself and `gearRatios` an array.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct GarageCar;
struct JsonNode;

struct ProfileSaveContext : vantor::Object
{
    VANTOR_DECLARE_CLASS(ProfileSaveContext);

    vantor::Ref<JsonNode> root;
    int32_t carIndex; // the next car's position in garage.cars

    static ProfileSaveContext* New(JsonNode* root);

    // Writes the car at the running index (the first car creates garage and cars; an index equal to the
    // array's length appends) and advances the index. A marks node that is not an object is replaced by a
    // new empty object first.
    void WriteGarageCar(GarageCar* car);

    // The car object alone, members in their written order.
    static JsonNode* BuildCarObject(GarageCar* car);

    // A new car from a stored car object; null (and a log line) when its model is empty or unknown. Numbers
    // that do not read fall back to the member's default; unknown finish or kit keys keep the new car's
    // finishes and the model's stock kit (one log line per key); a gear ratio list that is not an array of
    // numbers leaves the specification's ratios; marks that are not an object count as absent.
    static GarageCar* ReadGarageCar(JsonNode* carObject);
};
} // namespace game
