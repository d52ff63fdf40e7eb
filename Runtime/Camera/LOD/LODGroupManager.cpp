/*
 * Keeps a packed array of LOD records and turns it, per camera, into a mask byte and a fade value
 * for each record index. Adding or updating a group converts its screen heights into distances, so
 * the per-camera pass compares plain numbers without reading the groups. A group and its record
 * refer to each other, by index one way and by pointer the other, and both must change when a
 * record moves. A caller takes the record count, provides arrays of that size and then requests
 * the masks, with no group added or removed in between.
 */
#include "Runtime/Camera/LOD/LODGroupManager.h"

#include <cmath>

#include "Runtime/Camera/LOD/LODGroup.h"

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;

float LengthSquared(const Vector3f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
} // namespace

LODGroupManager::LODGroupManager() : m_Records(kMemDynamicArray)
{
    // Record 0 belongs to no group: masks[0] is always 0, so renderers of a disabled group are culled.
    m_Records.push_back(LODGroupRecord());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Records.size());
    m_Records.push_back(LODGroupRecord());
    group.SetLODGroupIndex(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    // Index 0 is refused along with indices out of range, so the reserved record keeps its zero
    // values.
    if (index <= 0 || index >= int(m_Records.size()))
        return;
    LODGroupRecord& record = m_Records[size_t(index)];
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    const DynamicArray<LOD>& lods = group.GetLODs();
    const int count = int(lods.size()) < kMaximumLODLevels ? int(lods.size()) : kMaximumLODLevels;
    record.lodCount = count;
    float largest = 0.0f;
    for (int i = 0; i < kMaximumLODLevels; ++i)
    {
        // The limit up to which a level is drawn, for a view of size 1: worldSize 2 and height 0.5
        // give 4. Slots past the count are zeroed so that a group which lost levels keeps no old
        // limits.
        record.distances[i] = i < count ? worldSize / lods[size_t(i)].screenRelativeHeight : 0.0f;
        if (i < count && record.distances[i] > largest)
            largest = record.distances[i];
    }
    record.maxDistanceSqr = largest * largest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 1e-5f && count > 0)
    {
        const float h0 = lods[0].screenRelativeHeight;
        // The stretch before a level's limit in which it blends with the next one. It is derived
        // from level 0 but applied to each level: worldSize 1, h0 0.5 and transition 0.1 give 1 /
        // 0.4 - 1 / 0.5 = 0.5.
        record.fadeDistance = worldSize / (h0 - transition) - worldSize / h0;
    }
    else
    {
        record.fadeDistance = 0.0f;
    }
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = int(m_Records.size()) - 1;
    // The pointer comparison keeps a group with an outdated index from removing another group's
    // record.
    if (index <= 0 || index > last || m_Records[size_t(index)].group != &group)
        return;
    // Filling the gap with the last record keeps the array dense: with records 0 to 4, removing 2
    // moves 4 into slot 2 and leaves four records.
    if (index != last)
    {
        LODGroup* moved = m_Records[size_t(last)].group;
        if (moved != nullptr)
            moved->SetLODGroupIndex(index);
        m_Records[size_t(index)] = m_Records[size_t(last)];
    }
    m_Records.pop_back();
    group.SetLODGroupIndex(-1);
}

void LODGroupManager::CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades) const
{
    float size = parameters.isOrthographic != 0 ? 2.0f * parameters.orthoSize
                                                : 2.0f * std::tan(parameters.fieldOfView * float(M_PI) / 360.0f);
    // A bias of 2 halves the view size, so each level reaches twice as far.
    size = size / m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0f;
    const int count = int(m_Records.size());
    // Only upper limits are tested below, so with a start of 1 the range of level 0 falls to level
    // 1.
    const int start = m_MaximumLOD > 0 ? m_MaximumLOD : 0;
    for (int r = 1; r < count; ++r)
    {
        const LODGroupRecord& record = m_Records[size_t(r)];
        uint32_t mask = 0;
        float fade = 0.0f;
        if (parameters.isOrthographic != 0)
        {
            for (int i = start; i < record.lodCount; ++i)
            {
                if (size < record.distances[i])
                {
                    const uint32_t bit = 1u << uint32_t(i);
                    const float m = record.distances[i] - size;
                    if (record.fadeDistance > m)
                    {
                        mask = bit | (bit << 1);
                        fade = m / record.fadeDistance;
                    }
                    else
                    {
                        mask = bit;
                        fade = 1.0f;
                    }
                    break;
                }
            }
        }
        else
        {
            // Squared distance times squared view size, so the root is needed only once a level is
            // found. With a 90 degree field of view size is 2, and a limit of 4 is reached 2 units
            // from the camera.
            const float h = size * size * LengthSquared(record.worldReferencePoint - parameters.cameraPosition);
            if (!(h > record.maxDistanceSqr))
            {
                for (int i = start; i < record.lodCount; ++i)
                {
                    if (h < record.distances[i] * record.distances[i])
                    {
                        const uint32_t bit = 1u << uint32_t(i);
                        const float m = record.distances[i] - std::sqrt(h);
                        if (record.fadeDistance != 0.0f && record.fadeDistance > m)
                        {
                            mask = bit | (bit << 1);
                            // Falls from 1 to 0 as the level nears its limit, while both it and
                            // the next level are in the mask.
                            fade = m / record.fadeDistance;
                        }
                        else
                        {
                            mask = bit;
                            fade = 1.0f;
                        }
                        break;
                    }
                }
            }
        }
        masks[r] = uint8_t(mask);
        fades[r] = fade;
    }
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    return *s_LODGroupManager;
}

void CreateLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}

int GetLODGroupCountForCulling()
{
    return s_LODGroupManager != nullptr ? s_LODGroupManager->GetRecordCount() : 0;
}

void CalculateLODMasksForCulling(const LODParameters& parameters, uint8_t* masks, float* fades, int count)
{
    // CalculateLODMasks() writes one entry per record whatever the caller's arrays hold, so a
    // differing count leaves them untouched.
    if (s_LODGroupManager == nullptr || count != s_LODGroupManager->GetRecordCount() || count <= 0)
        return;
    s_LODGroupManager->CalculateLODMasks(parameters, masks, fades);
}
