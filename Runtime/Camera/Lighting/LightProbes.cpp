/*
 * Stores baked light probes with a mesh of cells over them, and blends the probe coefficients at
 * any position. Loading and SetData both end in ValidateTetrahedra, which drops the cells when one
 * has an index out of range, so the look-up can index the arrays without further tests.
 * GetInterpolatedLightProbe walks from a remembered cell through neighbours (FindTetrahedron),
 * taking weights from GetBarycentric at each step, then sums the weighted coefficients. Cells with
 * a negative fourth index are open hull cells: their triangle is swept along the hull rays, and
 * the sweep parameter may need SolveLightProbeCubic.
 */
#include "Runtime/Camera/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/ResourceImageRecords.h"

namespace
{
// The name at position i goes with sh[i]. A larger coefficient count would leave null names at the
// end of this table, and a smaller one would not compile.
const char* const kShNames[kLightProbeCoefficientCount] = {
    "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
    "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
const char* const kMatrixNames[3][4] = {
    {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};

// Both ends are covered: -1 and index == count fail, so an empty array has no valid index.
bool InRange(int index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

// The real cube root, negative for a negative argument.
double RealCubeRoot(double x)
{
    // std::pow with an exponent of 1/3 would give NaN for a negative argument; cbrt(-8) is -2.
    return std::cbrt(x);
}
} // namespace

template <class TransferFunction> void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        transfer.Transfer(sh[i], kShNames[i]);
}

template <class TransferFunction> void LightProbeMatrix3x4::Transfer(TransferFunction& transfer)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kMatrixNames[row][column]);
}

// A negative indices[3] marks a hull cell. Its value also picks the equation for the sweep
// parameter: -1 means the cubic, any other negative value the quadratic.
template <class TransferFunction> void LightProbeTetrahedron::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(indices[0], "indices[0]");
    transfer.Transfer(indices[1], "indices[1]");
    transfer.Transfer(indices[2], "indices[2]");
    transfer.Transfer(indices[3], "indices[3]");
    transfer.Transfer(neighbors[0], "neighbors[0]");
    transfer.Transfer(neighbors[1], "neighbors[1]");
    transfer.Transfer(neighbors[2], "neighbors[2]");
    transfer.Transfer(neighbors[3], "neighbors[3]");
    transfer.Transfer(matrix, "matrix");
}

LightProbes::LightProbes(MemoryLabel label, ObjectCreateMode mode)
    : NamedObject(label, mode), m_BakedPositions(kMemDynamicArray), m_BakedCoefficients(kMemDynamicArray),
      m_Tetrahedra(kMemDynamicArray), m_HullRays(kMemDynamicArray)
{
}

LightProbes::~LightProbes() = default;

// Moves the arrays without checking that they agree with each other; OnAfterLoad does that once
// they are filled.
template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferResourceImageRecords(transfer, m_BakedPositions, "bakedPositions", kMetaHidden);
    TransferResourceImageRecords(transfer, m_BakedCoefficients, "bakedCoefficients", kMetaNone);
    TransferResourceImageRecords(transfer, m_Tetrahedra, "tetrahedra", kMetaHidden);
    TransferResourceImageRecords(transfer, m_HullRays, "hullRays", kMetaHidden);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

void LightProbes::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    ValidateTetrahedra();
}

// Takes over the four arrays together and checks them as a set, since cells refer to positions,
// coefficients and rays by the same index. After a failed check the probes stay but the cells are
// gone.
void LightProbes::SetData(DynamicArray<Vector3f> positions, DynamicArray<LightProbeCoefficients> coefficients,
                          DynamicArray<LightProbeTetrahedron> tetrahedra, DynamicArray<Vector3f> hullRays)
{
    m_BakedPositions = std::move(positions);
    m_BakedCoefficients = std::move(coefficients);
    m_Tetrahedra = std::move(tetrahedra);
    m_HullRays = std::move(hullRays);
    ValidateTetrahedra();
}

// One bad cell discards the whole mesh, because the walk could reach it from any other cell. With
// no cells left, the look-up returns zero coefficients and cell -1. An empty mesh passes.
bool LightProbes::ValidateTetrahedra()
{
    // A cell's vertex needs both a position and coefficients, so the shorter array sets the limit.
    const size_t probes = std::min(m_BakedPositions.size(), m_BakedCoefficients.size());
    const size_t count = m_Tetrahedra.size();
    for (size_t i = 0; i < count; ++i)
    {
        const LightProbeTetrahedron& cell = m_Tetrahedra[i];
        const bool inner = cell.indices[3] >= 0;
        bool consistent = true;
        // Hull cells have three vertices, and each of them also needs a ray under its probe index.
        for (int k = 0; k < (inner ? 4 : 3); ++k)
            consistent = consistent && InRange(cell.indices[k], probes) &&
                         (inner || InRange(cell.indices[k], m_HullRays.size()));
        // Only the upper bound is tested: a negative neighbour is legal and means that the walk
        // leaves the mesh there.
        for (int k = 0; k < 4; ++k)
            consistent = consistent && cell.neighbors[k] < int(count > 0x7fffffff ? 0x7fffffff : count);
        if (!consistent)
        {
            ErrorStringObject(std::string("Light probes '") + GetName() + "' have an inconsistent tetrahedron (" +
                                  std::to_string(i) + "); the light probes give no lighting.",
                              GetInstanceID());
            m_Tetrahedra.clear_dealloc();
            return false;
        }
    }
    return true;
}

// Look-up ------------------------------------------------------------------------------------------------

void LightProbes::GetBarycentric(int cellIndex, const Vector3f& p, float w[4], float& t) const
{
    const LightProbeTetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
    const LightProbeMatrix3x4& m = cell.matrix;
    if (cell.indices[3] >= 0)
    {
        // The matrix maps the offset from the fourth probe to the first three weights, and the
        // fourth makes the sum 1. At the fourth probe itself the offset is zero, giving 0, 0, 0,
        // 1. The matrix's last column is used by hull cells only.
        const Vector3f v = p - m_BakedPositions[size_t(cell.indices[3])];
        w[0] = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z;
        w[1] = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z;
        w[2] = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        t = 0.0f;
        return;
    }

    const Vector3f& a = m_BakedPositions[size_t(cell.indices[0])];
    const Vector3f& b = m_BakedPositions[size_t(cell.indices[1])];
    const Vector3f& c = m_BakedPositions[size_t(cell.indices[2])];

    // 1. On the inner side of the hull face: cross face 3 inwards.
    const float s = Dot(p - a, Cross(c - a, b - a));
    // The weight of -1 is the lowest, so the walk takes neighbors[3]. With a = (0,0,0), b =
    // (1,0,0), c = (0,1,0), the cross product is (0,0,-1): a point at z = 1 gives s = -1 and goes
    // inwards, one at z = -1 stays for the sweep.
    if (s < 0.0f)
    {
        w[0] = w[1] = w[2] = 0.0f;
        w[3] = -1.0f;
        t = s;
        return;
    }

    // 2. The sweep parameter.
    const float d2 = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float d1 = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float d0 = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    if (cell.indices[3] == -1)
        t = float(SolveLightProbeCubic(d2, d1, d0));
    else if (std::fabs(d2) < 1e-5f)
        t = std::fabs(d1) > 1e-5f ? -d0 / d1 : 0.0f;
    else
    {
        // With d2 = 1, d1 = -3, d0 = 2 the discriminant is 1 and t is 2, the larger root. A
        // negative discriminant falls back to the unswept triangle at t = 0.
        const float discriminant = d1 * d1 - 4.0f * d2 * d0;
        t = discriminant < 0.0f ? 0.0f : (std::sqrt(discriminant) - d1) * 0.5f / d2;
    }

    // 3. Barycentrics in the triangle at t, in the coordinate plane the normal is largest across.
    const Vector3f& ra = m_HullRays[size_t(cell.indices[0])];
    const Vector3f& rb = m_HullRays[size_t(cell.indices[1])];
    const Vector3f& rc = m_HullRays[size_t(cell.indices[2])];
    const Vector3f a2 = a + ra * t;
    const Vector3f b2 = b + rb * t;
    const Vector3f c2 = c + rc * t;
    // Dropping the normal's largest axis projects the triangle with its largest area, which keeps
    // the denominator below as far from zero as possible.
    const Vector3f n = Cross(b2 - a2, c2 - a2);
    const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    int u = 1, v = 2; // drop x
    if (!(nx >= ny && nx >= nz))
    {
        if (ny >= nx && ny >= nz)
            u = 0, v = 2; // drop y
        else
            u = 0, v = 1; // drop z
    }
    auto coordinate = [](const Vector3f& vector, int axis) { return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z; };
    const float e0u = coordinate(a2, u) - coordinate(c2, u), e0v = coordinate(a2, v) - coordinate(c2, v);
    const float e1u = coordinate(b2, u) - coordinate(c2, u), e1v = coordinate(b2, v) - coordinate(c2, v);
    const float pu = coordinate(p, u) - coordinate(c2, u), pv = coordinate(p, v) - coordinate(c2, v);
    // Cramer's rule for p - c = w0 (a - c) + w1 (b - c). With a = (1,0), b = (0,1), c = (0,0) and
    // p = (0.25, 0.25) the weights are 0.25, 0.25, 0.5. A triangle of no area divides by zero and
    // gives weights that are not finite.
    const float denominator = e0u * e1v - e1u * e0v;
    w[0] = (pu * e1v - e1u * pv) / denominator;
    w[1] = (e0u * pv - pu * e0v) / denominator;
    w[2] = 1.0f - w[0] - w[1];
    w[3] = 0.0f;
}

// Returns true only when the cell contains p. On false, inOutCell may still be a usable cell whose
// weights are in w, some of them negative; it is -1 when the walk left the mesh.
bool LightProbes::FindTetrahedron(const Vector3f& p, int& inOutCell, float w[4], float& t, int& outSteps) const
{
    const int count = int(m_Tetrahedra.size());
    outSteps = 0;
    // An unusable start, such as -1, begins at cell 0.
    int cell = InRange(inOutCell, size_t(count)) ? inOutCell : 0;
    int previous = -1;
    int beforePrevious = -1;
    while (outSteps < count)
    {
        GetBarycentric(cell, p, w, t);
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
        {
            inOutCell = cell;
            return true;
        }
        // Going back to where the walk came from two steps ago: it oscillates between cells, and this one
        // is the answer.
        if (cell == beforePrevious)
        {
            inOutCell = cell;
            return false;
        }
        const LightProbeTetrahedron& tetrahedron = m_Tetrahedra[size_t(cell)];
        int next;
        // Crosses the face opposite the vertex with the lowest weight. On a tie the later index
        // wins, and NaN weights fail every comparison and end at neighbors[3].
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            next = tetrahedron.neighbors[0];
        else if (w[1] < w[2] && w[1] < w[3])
            next = tetrahedron.neighbors[1];
        else if (w[2] < w[3])
            next = tetrahedron.neighbors[2];
        else
            next = tetrahedron.neighbors[3];
        if (!InRange(next, size_t(count)))
        {
            inOutCell = -1;
            return false;
        }
        beforePrevious = previous;
        previous = cell;
        cell = next;
        ++outSteps;
    }
    // The step budget is spent: the last cell evaluated, whose weights these are.
    inOutCell = previous;
    return false;
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, BaseRenderer* renderer, float outSH[27],
                                            int& inOutCell, float outWeights[4], float& outT) const
{
    // 1-2. Zero, and nothing more without cells.
    std::fill(outSH, outSH + kLightProbeCoefficientCount, 0.0f);
    outT = 0.0f;
    const int count = int(m_Tetrahedra.size());
    if (count == 0)
    {
        inOutCell = -1;
        std::fill(outWeights, outWeights + 4, 0.0f);
        return;
    }

    // 3. The renderer's remembered cell as the start.
    if (renderer != nullptr && !InRange(inOutCell, size_t(count)))
        inOutCell = renderer->GetLastLightProbeCell();

    // 4. The walk; a walk that left the mesh gives no lighting.
    int steps = 0;
    // The result is not needed: a walk that oscillated or ran out of steps still leaves a cell to
    // blend from, so the cell index decides.
    FindTetrahedron(position, inOutCell, outWeights, outT, steps);
    if (!InRange(inOutCell, size_t(count)))
        return;

    // 5. Remembered.
    if (renderer != nullptr)
        renderer->SetLastLightProbeCell(inOutCell);

    // 6. The blend of the cell's probes. Weights that are not numbers (a flat cell) give no lighting.
    const LightProbeTetrahedron& cell = m_Tetrahedra[size_t(inOutCell)];
    const int vertices = cell.indices[3] >= 0 ? 4 : 3;
    for (int i = 0; i < vertices; ++i)
        if (!std::isfinite(outWeights[i]))
            return;
    for (int i = 0; i < vertices; ++i)
    {
        const float* sh = m_BakedCoefficients[size_t(cell.indices[i])].sh;
        for (int k = 0; k < kLightProbeCoefficientCount; ++k)
            outSH[k] += outWeights[i] * sh[k];
    }
}

// Returns one real root of t³ + a t² + b t + c. Substituting t = x - f turns it into x³ + 3g x +
// 2i = 0, and the sign of delta tells whether there is a single real root or three distinct ones.
double SolveLightProbeCubic(double a, double b, double c)
{
    const double f = a / 3.0;
    const double g = b / 3.0 - f * f;
    const double h = g * g * g;
    const double i = f * f * f - f * b / 2.0 + c / 2.0;
    const double delta = h + i * i;
    if (delta >= 0.0)
    {
        const double u = RealCubeRoot(std::sqrt(delta) - i);
        // u is 0 only when g is 0 and i >= 0: then t³ = -2i.
        if (u == 0.0)
            return RealCubeRoot(-2.0 * i) - f;
        return u - g / u - f;
    }
    // Three real roots: the cosine form yields the largest. For a = -6, b = 11, c = -6 (roots 1,
    // 2, 3), f = -2, g = -1/3 and i = 0, so theta is 90 degrees and the result is 1 + 2 = 3. Here
    // g is negative, so r is above zero.
    const double r = std::sqrt(-h);
    // Rounding can push the ratio slightly past 1 or -1, where acos would return NaN.
    const double theta = std::acos(std::clamp(-i / r, -1.0, 1.0));
    const double rc = RealCubeRoot(r);
    return (rc - g / rc) * std::cos(theta / 3.0) - f;
}
