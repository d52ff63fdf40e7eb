/*
 * Brings particle module settings into their allowed ranges and defines the stored form of each
 * module. The two jobs are separate: a Transfer passes fields through as they are, and limits
 * apply only when CheckConsistency is called. Each Transfer hands the enabled state and then the
 * named fields to a transfer object, so one function body serves writing, reading, reference
 * remapping and type tree building. The order of calls, the names and the Align steps therefore
 * make up the format, and changing one changes it in all four uses.
 */
#include "Runtime/Particles/ParticleModules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace
{
// Passed as the upper bound where a setting has a minimum but no maximum.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// Shared by the three by-speed modules, so their speed ranges are stored under the same name.
template <class TransferFunction> void TransferRange(TransferFunction& transfer, Vector2f& range)
{
    transfer.Transfer(range, "range");
}

// A speed range whose low end stays 0.001 below its high one (NaN ends read as the default range).
void KeepLowBelowHigh(Vector2f& range)
{
    // Tested first because std::min compares with <, which is false for NaN, so a NaN end would
    // survive the line below. One NaN end replaces both ends.
    if (std::isnan(range.x) || std::isnan(range.y))
        range = Vector2f(0.0f, 1.0f);
    // The high end wins: (5, 3) becomes (2.999, 3), while (0, 1) is left alone.
    range.x = std::min(range.x, range.y - 0.001f);
}

void ClampScalarAtLeastZero(MinMaxCurve& curve)
{
    // Clamped before BuildOptimized so that the rebuild sees the corrected scalar.
    curve.scalar = ClampStored(curve.scalar, 0.0f, kNoLimit);
    curve.BuildOptimized();
}
} // namespace

// Checks ------------------------------------------------------------------------------------------------------

void ShapeModule::CheckConsistency()
{
    // The field is a plain int, so a stored number need not match a ShapeType. 12 becomes 9
    // (kConeSurface) and -3 becomes 0 (kSphereVolume).
    type = std::clamp(type, 0, 9);
    placementMode = std::clamp(placementMode, 0, 2);
    angle = ClampStored(angle, 0.0f, 90.0f);
    // Unlike the length and box sizes below, the radius may not reach zero.
    radius = ClampStored(radius, 0.01f, kNoLimit);
    length = ClampStored(length, 0.0f, kNoLimit);
    boxX = ClampStored(boxX, 0.0f, kNoLimit);
    boxY = ClampStored(boxY, 0.0f, kNoLimit);
    boxZ = ClampStored(boxZ, 0.0f, kNoLimit);
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    // Holds the row count as it was before tilesY is raised to at least 1; the rowIndex check
    // below uses it.
    const int rows = tilesY;
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    // Drops the fraction, so 2.9 becomes 2. NaN and infinity become 1, and so does whatever is
    // still below 2 afterwards, negatives included.
    cycles = std::isfinite(cycles) ? std::trunc(cycles) : 1.0f;
    if (cycles < 2.0f)
        cycles = 1.0f;
    // With 4 rows, a rowIndex of 7 becomes 3. Fewer than 2 rows gives 0 directly, which also keeps
    // std::clamp from getting an upper bound below its lower one (0 rows would give -1), which is
    // undefined.
    rowIndex = rows < 2 ? 0 : std::clamp(rowIndex, 0, rows - 1);
    frameOverTime.scalar = ClampStored(frameOverTime.scalar, 0.0f, 1.0f);
    frameOverTime.BuildOptimized();
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampStored(dampen, 0.0f, 1.0f);
    // The list holds pointers so that the loop changes the members themselves, not copies. Each
    // curve is rebuilt even if its scalar was already in range.
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        ClampScalarAtLeastZero(*curve);
}

void SizeBySpeedModule::CheckConsistency()
{
    KeepLowBelowHigh(range);
}

void RotationBySpeedModule::CheckConsistency()
{
    if (std::isnan(range.x) || std::isnan(range.y))
        range = Vector2f(0.0f, 1.0f);
    // Here the low end wins and the high end moves, the reverse of KeepLowBelowHigh: (5, 3)
    // becomes (5, 5.001), not (2.999, 3).
    range.y = std::max(range.y, range.x + 0.001f);
}

void ColorBySpeedModule::CheckConsistency()
{
    KeepLowBelowHigh(range);
}

void CollisionModule::CheckConsistency()
{
    dampen = ClampStored(dampen, 0.0f, 1.0f);
    // Goes up to 2 where the neighbouring factors stop at 1, so values above 1 are kept.
    bounce = ClampStored(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampStored(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = ClampStored(particleRadius, 0.01f, kNoLimit);
}

// Stored forms ---------------------------------------------------------------------------------------------------

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    // Set before any field is transferred. ShapeModule is the only module here that sets a
    // version.
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(placementMode, "placementMode");
    // The stored name differs from the member's name, so renaming the member must not change this
    // string.
    transfer.Transfer(mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    // Pads after the bool so that whatever is stored next starts aligned. The generator, the
    // resolved mesh and the caches are not part of the stored form.
    transfer.Align();
}

template <class TransferFunction> void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
}

template <class TransferFunction> void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
}

template <class TransferFunction> void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
}

template <class TransferFunction> void UVModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    transfer.Align();
}

template <class TransferFunction> void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}

template <class TransferFunction> void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    // The two bools sit next to each other and share one padding step. The module's random
    // generator is not stored.
    transfer.Align();
}

template <class TransferFunction> void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(multiplier, "multiplier");
}

template <class TransferFunction> void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    // The stored order is that of these calls, not of the declarations: the class declares
    // inWorldSpace before separateAxis.
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    // Must stay between the bools and dampen, so that the float starts on an aligned offset when
    // written and when read.
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}

template <class TransferFunction> void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    TransferRange(transfer, range);
}

template <class TransferFunction> void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    TransferRange(transfer, range);
}

template <class TransferFunction> void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    TransferRange(transfer, range);
}

template <class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    // "plane0" to "plane5" take 7 bytes with the terminator. Two-digit indexes would just fit in
    // 8; a third digit would be cut off by snprintf and names would repeat.
    char name[8];
    // The planes are stored as separately named fields, not as an array, so changing kMaxPlanes
    // changes the stored layout.
    for (int i = 0; i < kMaxPlanes; ++i)
    {
        std::snprintf(name, sizeof(name), "plane%d", i);
        transfer.Transfer(planes[i], name);
    }
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
}

// The Transfer bodies live in this source file, so other source files can link only to the
// versions instantiated here. A new kind of transfer needs its own line in this macro.
#define KAVRA_INSTANTIATE_MODULE(Name)                                                                             \
    template void Name::Transfer(BinaryWriteTransfer&);                                                            \
    template void Name::Transfer(BinaryReadTransfer&);                                                             \
    template void Name::Transfer(RemapPPtrTransfer&);                                                              \
    template void Name::Transfer(TypeTreeBuildTransfer&);
// Thirteen modules with four transfers each give 52 instantiations. A new module has to be added
// to this list, or uses of its Transfer elsewhere can fail at link time.
KAVRA_INSTANTIATE_MODULE(ShapeModule)
KAVRA_INSTANTIATE_MODULE(SizeModule)
KAVRA_INSTANTIATE_MODULE(RotationModule)
KAVRA_INSTANTIATE_MODULE(ColorModule)
KAVRA_INSTANTIATE_MODULE(UVModule)
KAVRA_INSTANTIATE_MODULE(VelocityModule)
KAVRA_INSTANTIATE_MODULE(ForceModule)
KAVRA_INSTANTIATE_MODULE(ExternalForcesModule)
KAVRA_INSTANTIATE_MODULE(ClampVelocityModule)
KAVRA_INSTANTIATE_MODULE(SizeBySpeedModule)
KAVRA_INSTANTIATE_MODULE(RotationBySpeedModule)
KAVRA_INSTANTIATE_MODULE(ColorBySpeedModule)
KAVRA_INSTANTIATE_MODULE(CollisionModule)
#undef KAVRA_INSTANTIATE_MODULE
