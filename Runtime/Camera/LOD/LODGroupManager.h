#pragma once

// The LOD group manager: one compact record per enabled LOD group (record 0 is reserved and never used),
// and, per camera, the byte of drawn LOD levels and the cross-fade value of every group.

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class LODGroup;

constexpr int kMaximumLODLevels = 8;

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr = 0.0f;
    float distances[kMaximumLODLevels] = {};
    int lodCount = 0;
    float fadeDistance = 0.0f;
    LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    LODGroupManager();

    // Appends a record for the group and writes its index into it.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record takes the removed one's index; the removed group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);
    // Masks and fades sized to the record count; index 0 gets mask 0 and fade 0.
    void CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades) const;

    int GetRecordCount() const { return int(m_Records.size()); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }
    void SetWorldReferencePoint(int index, const Vector3f& point) { m_Records[size_t(index)].worldReferencePoint = point; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int level) { m_MaximumLOD = level; }

private:
    DynamicArray<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int m_MaximumLOD = 0;
};

// The process's manager, or null outside the runtime-initialise and clean-up callbacks.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();

// Culling's LOD call points: the record count (0 without a manager) and the masks for a camera.
int GetLODGroupCountForCulling();
void CalculateLODMasksForCulling(const LODParameters& parameters, uint8_t* masks, float* fades, int count);
