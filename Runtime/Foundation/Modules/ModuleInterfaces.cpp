/*
 * Holds one global pointer per module service and two function hooks that decide the active colour
 * space, and does the box arithmetic for batches of ray segments. The slots are plain storage: a
 * setter overwrites, and a getter returns what was set last, null at first. SegmentBoxOverlapsAny
 * builds on SegmentBox, while ComputeSegmentBatchBounds works on the raw end points.
 */
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"

#include <cmath>
#include <limits>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

namespace
{
// Not owned: setting a slot does not delete the object it held, so the installer must keep the
// object alive until the slot is replaced or cleared.
IPhysics* s_Physics = nullptr;
IRaycast* s_Raycast = nullptr;
ITerrainManager* s_TerrainManager = nullptr;
IAudio* s_Audio = nullptr;
IPhysics2D* s_Physics2D = nullptr;
IAnimation* s_Animation = nullptr;
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;

ColorSpaceSettingReader s_ColorSpaceSettingReader = nullptr;
LinearRenderingSupportQuery s_LinearRenderingSupportQuery = nullptr;

// Inclusive: boxes that only touch overlap.
bool IntersectCenterExtentBoxesInclusive(const CenterExtentBox& a, const CenterExtentBox& b)
{
    // One separated axis rules out overlap. Centres 0 and 3 with extents 1 and 2 give 3 > 3, which
    // is false, so boxes that touch pass.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(a.center[axis] - b.center[axis]) > a.extents[axis] + b.extents[axis])
            return false;
    return true;
}
} // namespace

IPhysics* GetIPhysics()
{
    return s_Physics;
}
void SetIPhysics(IPhysics* physics)
{
    s_Physics = physics;
}
IRaycast* GetIRaycast()
{
    return s_Raycast;
}
void SetIRaycast(IRaycast* raycast)
{
    s_Raycast = raycast;
}
ITerrainManager* GetITerrainManager()
{
    return s_TerrainManager;
}
void SetITerrainManager(ITerrainManager* terrainManager)
{
    s_TerrainManager = terrainManager;
}
IAudio* GetIAudio()
{
    return s_Audio;
}
void SetIAudio(IAudio* audio)
{
    s_Audio = audio;
}
IPhysics2D* GetIPhysics2D()
{
    return s_Physics2D;
}
void SetIPhysics2D(IPhysics2D* physics2D)
{
    s_Physics2D = physics2D;
}
IAnimation* GetIAnimation()
{
    return s_Animation;
}
void SetIAnimation(IAnimation* animation)
{
    s_Animation = animation;
}
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return s_AnimationStateNetworkProvider;
}
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    s_AnimationStateNetworkProvider = provider;
}

void SetColorSpaceSettingReader(ColorSpaceSettingReader reader)
{
    s_ColorSpaceSettingReader = reader;
}

ColorSpaceSettingReader GetColorSpaceSettingReader()
{
    return s_ColorSpaceSettingReader;
}

void SetLinearRenderingSupportQuery(LinearRenderingSupportQuery query)
{
    s_LinearRenderingSupportQuery = query;
}

LinearRenderingSupportQuery GetLinearRenderingSupportQuery()
{
    return s_LinearRenderingSupportQuery;
}

int GetActiveColorSpace()
{
    Object* playerSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    if (playerSettings == nullptr)
        return kUninitializedColorSpace;
    // Asked again on every call, not cached. A missing query counts as unsupported and gives gamma
    // even if the setting says linear.
    bool linearSupported = s_LinearRenderingSupportQuery != nullptr && s_LinearRenderingSupportQuery();
    if (!linearSupported || s_ColorSpaceSettingReader == nullptr)
        return kGammaColorSpace;
    return s_ColorSpaceSettingReader(*playerSettings);
}

MinMaxBounds ComputeSegmentBatchBounds(const SegmentBatchElement* batch, size_t count)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    MinMaxBounds bounds = {{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    for (size_t i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            for (float value : {batch[i].start[axis], batch[i].end[axis]})
            {
                if (value < bounds.min[axis])
                    bounds.min[axis] = value;
                // Not an else branch: a first value of 5 must lower min from +inf and also raise
                // max from -inf.
                if (value > bounds.max[axis])
                    bounds.max[axis] = value;
            }
        }
    }
    return bounds;
}

CenterExtentBox SegmentBox(const SegmentBatchElement& element)
{
    CenterExtentBox box;
    for (int axis = 0; axis < 3; ++axis)
    {
        box.center[axis] = (element.start[axis] + element.end[axis]) * 0.5f;
        // The absolute value keeps the extent non-negative when a segment runs backwards: start 4
        // and end 1 give centre 2.5 and extent 1.5.
        box.extents[axis] = std::fabs(element.end[axis] - element.start[axis]) * 0.5f;
    }
    return box;
}

// Tests the segment's box, not the line itself, so true may be a near miss: (0,0,0) to (10,10,0)
// matches a box at (9,1,0) with extents 0.5, which the line does not cross.
bool SegmentBoxOverlapsAny(const SegmentBatchElement& element, const CenterExtentBox* boxes, size_t count)
{
    CenterExtentBox segmentBox = SegmentBox(element);
    for (size_t i = 0; i < count; ++i)
        if (IntersectCenterExtentBoxesInclusive(segmentBox, boxes[i]))
            return true;
    return false;
}
