#pragma once

// LightProbes (class 197): baked lighting at points of the scene. Each probe has a position and nine
// spherical-harmonics coefficients per colour channel; a tetrahedral mesh over the probes, whose outer
// faces reach without bound along hull rays, locates any point. A renderer's lighting is the barycentric
// blend of the enclosing cell's probes; each renderer remembers the cell its last look-up ended in, so a
// slowly moving object is usually found with one test.
//
// Loaded cells are checked after load: a cell naming a probe outside the positions, coefficients or hull
// rays, or a neighbour beyond the cell count, makes the asset keep no cells (an error names the asset), so
// every look-up gives zero lighting.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class BaseRenderer;

enum
{
    kLightProbeCoefficientCount = 27
};

// The nine coefficients of one probe, each as red, green, blue (coefficient k's red at 3k).
struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4 * kLightProbeCoefficientCount;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A 3×4 matrix held column by column, stored row by row ("e00", "e01" ... "e23").
struct LightProbeMatrix3x4
{
    float m[12] = {};
    float& Get(int row, int column) { return m[column * 3 + row]; }
    float Get(int row, int column) const { return m[column * 3 + row]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 48;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One cell. An inner cell has four probe indices; an outer cell has indices[3] negative (-1: its sweep
// parameter solves a cubic; other negative values: a quadratic) and is the hull triangle indices[0..2]
// swept along the probes' hull rays. neighbors[i] is the cell across the face opposite vertex i.
struct LightProbeTetrahedron
{
    int indices[4] = {0, 0, 0, 0};
    int neighbors[4] = {-1, -1, -1, -1};
    LightProbeMatrix3x4 matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 80;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)

    LightProbes(MemoryLabel label, ObjectCreateMode mode);
    ~LightProbes() override;

    // Checks the cells against the probe arrays (see above).
    void OnAfterLoad(int mode) override;

    // Stored form after NamedObject's: "bakedPositions", "bakedCoefficients", "tetrahedra", "hullRays".
    DECLARE_OBJECT_SERIALIZE()

    // The look-up: 27 SH values at position (zero when there are no cells or the point is not found).
    // With a renderer, a negative or out-of-range start cell starts at the renderer's remembered cell,
    // and the cell found is remembered.
    void GetInterpolatedLightProbe(const Vector3f& position, BaseRenderer* renderer, float outSH[27], int& inOutCell,
                                   float outWeights[4], float& outT) const;
    // The walk from inOutCell (out of range: 0) towards position; at most one step per cell. Returns
    // whether a cell with all weights >= 0 was found; inOutCell is the cell the walk ended in (-1 when it
    // left the mesh).
    bool FindTetrahedron(const Vector3f& position, int& inOutCell, float outWeights[4], float& outT,
                         int& outSteps) const;
    void GetBarycentric(int cell, const Vector3f& position, float outWeights[4], float& outT) const;

    // Replaces the data and checks it as a load does.
    void SetData(DynamicArray<Vector3f> positions, DynamicArray<LightProbeCoefficients> coefficients,
                 DynamicArray<LightProbeTetrahedron> tetrahedra, DynamicArray<Vector3f> hullRays);

    const DynamicArray<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const DynamicArray<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const DynamicArray<LightProbeTetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    const DynamicArray<Vector3f>& GetHullRays() const { return m_HullRays; }
    int GetTetrahedraCount() const { return int(m_Tetrahedra.size()); }

private:
    // False (and the cells dropped, an error logged) when a cell is inconsistent.
    bool ValidateTetrahedra();

    DynamicArray<Vector3f> m_BakedPositions;
    DynamicArray<LightProbeCoefficients> m_BakedCoefficients;
    DynamicArray<LightProbeTetrahedron> m_Tetrahedra;
    DynamicArray<Vector3f> m_HullRays;
};

// The real root of t³ + a t² + b t + c (Cardano, in double precision).
double SolveLightProbeCubic(double a, double b, double c);
