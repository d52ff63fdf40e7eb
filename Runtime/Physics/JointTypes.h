#pragma once

// The value types of the joints' stored forms: a spring (the wheel's suspension uses it too), a motor and
// a pair of angle limits.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Serialize/TransferFlags.h"

// A spring: handed to the kit as its spring description. The hinge's target is in degrees.
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    friend bool operator==(const JointSpring&, const JointSpring&) = default;
    static const char* GetTypeString() { return "JointSpring"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kMetaManagerSettings);
        transfer.Transfer(damper, "damper", kMetaManagerSettings);
        transfer.Transfer(targetPosition, "targetPosition", kMetaManagerSettings);
    }
};

// A hinge motor: the target speed in degrees per second, the largest torque, and whether it only drives
// while the hinge turns slower than the target (1) or brakes as well (0).
struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;

    friend bool operator==(const JointMotor&, const JointMotor&) = default;
    static const char* GetTypeString() { return "JointMotor"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kMetaManagerSettings);
        transfer.Transfer(force, "force", kMetaManagerSettings);
        transfer.Transfer(freeSpin, "freeSpin", kMetaManagerSettings);
    }
};

// Hinge limits in degrees, each end with its bounce and hardness. The hardness values are not stored.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;

    friend bool operator==(const JointLimits&, const JointLimits&) = default;
    static const char* GetTypeString() { return "JointLimits"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", kMetaManagerSettings);
        transfer.Transfer(max, "max", kMetaManagerSettings);
        transfer.Transfer(minBounce, "minBounce", kMetaManagerSettings);
        transfer.Transfer(maxBounce, "maxBounce", kMetaManagerSettings);
    }
};
