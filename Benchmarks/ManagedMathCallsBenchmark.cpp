// The managed Quaternion and Matrix4x4: products, vector rotation and point transform over 2^20 items
// (2^16 matrix products) beside glm and Eigen, built with the same flags (Release, -ffp-contract=off, the
// SSE2 baseline); and the members that reach the engine through an internal call (AngleAxis, Slerp,
// LookRotation, an Euler round trip, Matrix4x4.Inverse) beside glm's functions, per call including the
// dispatch.
// Goals: the managed products and transforms within about 1.2x of glm.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/RandomFloats.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

namespace
{
namespace ke = kavraengine;
// A glm::mat4 takes 64 bytes, so 2^16 of them fill 4 MiB an array, while 2^20 quaternions of 16
// bytes fill 16 MiB.
constexpr size_t kItems = size_t(1) << 20;
constexpr size_t kMatrices = size_t(1) << 16;

// Called first by the Kavra benchmarks that time single calls. The array templates don't call it,
// so the operations in the Kavra struct must work without a started engine.
void StartEngine()
{
    StartKavraEngineOnce();
}

// The same operation in each library.
struct Kavra
{
    using Quat = ke::Quaternion;
    using Vec3 = ke::Vector3;
    using Mat4 = ke::Matrix4x4;
    // The templates below reach a library only through the three type names and these four
    // functions, so another library needs the full set. Product is chosen by argument type,
    // quaternion or matrix.
    static Quat Product(const Quat& a, const Quat& b) { return Quat::Multiply(a, b); }
    static Vec3 Rotate(const Quat& q, const Vec3& v) { return Quat::RotateVector(q, v); }
    static Mat4 Product(const Mat4& a, const Mat4& b) { return Mat4::Multiply(a, b); }
    static Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return m.TransformPointAffine(p); }
};
struct Glm
{
    using Quat = glm::quat;
    using Vec3 = glm::vec3;
    using Mat4 = glm::mat4;
    static Quat Product(const Quat& a, const Quat& b) { return a * b; }
    static Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
    static Mat4 Product(const Mat4& a, const Mat4& b) { return a * b; }
    // The full 4x4 product with w = 1; the resulting w is dropped without a division, so the
    // bottom row does not affect the result.
    static Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return Vec3(m * glm::vec4(p, 1.0f)); }
};
struct Eig
{
    using Quat = Eigen::Quaternionf;
    using Vec3 = Eigen::Vector3f;
    using Mat4 = Eigen::Matrix4f;
    static Quat Product(const Quat& a, const Quat& b) { return a * b; }
    // Rotates the vector directly, without building a matrix first. The quaternion is not
    // normalised, so for the random inputs this is the work of a rotation and not a true one.
    static Vec3 Rotate(const Quat& q, const Vec3& v) { return q._transformVector(v); }
    static Mat4 Product(const Mat4& a, const Mat4& b) { return a * b; }
    static Vec3 TransformPoint(const Mat4& m, const Vec3& p)
    {
        // The rotation part times the point plus the translation column; the bottom row is not
        // read at all.
        return m.topLeftCorner<3, 3>() * p + m.topRightCorner<3, 1>();
    }
};

// out[i] = item(i) over the whole array, once per iteration.
template <class Out, class Item> void RunOverArray(benchmark::State& state, std::vector<Out>& out, Item item)
{
    // out.size() sets the number of items, so the arrays that item reads must be at least that
    // long. One iteration is a whole pass, and the item count set at the end turns it into a rate
    // per item.
    for (auto _ : state)
    {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = item(i);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

template <class L> void QuaternionProduct(benchmark::State& state)
{
    // The second argument differs between the two operands, and the three libraries share it
    // because they share this template. The single-call benchmarks keep to the same pattern, each
    // Kavra and glm pair using equal numbers.
    const auto a = RandomBlocks<typename L::Quat>(kItems, 1);
    const auto b = RandomBlocks<typename L::Quat>(kItems, 2);
    std::vector<typename L::Quat> out(kItems);
    RunOverArray(state, out, [&](size_t i) { return L::Product(a[i], b[i]); });
}

// Each vector rotated by its own (non-unit) quaternion.
template <class L> void RotateVector(benchmark::State& state)
{
    const auto q = RandomBlocks<typename L::Quat>(kItems, 3);
    const auto v = RandomBlocks<typename L::Vec3>(kItems, 4);
    std::vector<typename L::Vec3> out(kItems);
    RunOverArray(state, out, [&](size_t i) { return L::Rotate(q[i], v[i]); });
}

template <class L> void MatrixProduct(benchmark::State& state)
{
    const auto a = RandomBlocks<typename L::Mat4>(kMatrices, 5);
    const auto b = RandomBlocks<typename L::Mat4>(kMatrices, 6);
    std::vector<typename L::Mat4> out(kMatrices);
    RunOverArray(state, out, [&](size_t i) { return L::Product(a[i], b[i]); });
}

// One matrix, every point.
template <class L> void TransformPointAffine(benchmark::State& state)
{
    // Must be a copy: the vector that RandomBlocks returns is gone at the end of this statement,
    // and a reference to its element 0 would dangle.
    const typename L::Mat4 m = RandomBlocks<typename L::Mat4>(1, 7)[0];
    const auto p = RandomBlocks<typename L::Vec3>(kItems, 8);
    std::vector<typename L::Vec3> out(kItems);
    RunOverArray(state, out, [&](size_t i) { return L::TransformPoint(m, p[i]); });
}

// One call per iteration, the inputs cycling through a small table.
constexpr size_t kInputs = 256;
// The result goes through DoNotOptimize, so the call can't be dropped, and the changing index
// keeps it from being computed once for a constant input.
template <class Call> void RunCycling(benchmark::State& state, Call call)
{
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(call(i));
        // The mask wraps the index without a division and works because kInputs is a power of two:
        // 255 + 1 = 256, and 256 & 255 = 0.
        i = (i + 1) & (kInputs - 1);
    }
}

void AngleAxis_Kavra(benchmark::State& state)
{
    // Starting the engine and filling the table come before the loop, so neither is timed.
    StartEngine();
    const auto axes = RandomBlocks<ke::Vector3>(kInputs, 9);
    RunCycling(state,
               [&](size_t i) { return ke::Quaternion::AngleAxis(37.0f + static_cast<float>(i), axes[i]); });
}
void AngleAxis_Glm(benchmark::State& state)
{
    const auto axes = RandomBlocks<glm::vec3>(kInputs, 9);
    // glm wants radians and a unit axis, so the conversion and the normalisation are timed with
    // the call. The Kavra side passes degrees and the raw axis. The angles run from 37 to 292
    // degrees over the table.
    RunCycling(
        state, [&](size_t i)
        { return glm::angleAxis(glm::radians(37.0f + static_cast<float>(i)), glm::normalize(axes[i])); });
}

void Slerp_Kavra(benchmark::State& state)
{
    StartEngine();
    const auto a = RandomBlocks<ke::Quaternion>(kInputs, 10);
    const auto b = RandomBlocks<ke::Quaternion>(kInputs, 11);
    RunCycling(state, [&](size_t i) { return ke::Quaternion::Slerp(a[i], b[i], 0.3f); });
}
void Slerp_Glm(benchmark::State& state)
{
    const auto a = RandomBlocks<glm::quat>(kInputs, 10);
    const auto b = RandomBlocks<glm::quat>(kInputs, 11);
    // glm::slerp does not normalise its inputs and changes to a linear mix when their dot product
    // is close to 1 or above, so the values in the table decide which branch is timed.
    RunCycling(state, [&](size_t i) { return glm::slerp(a[i], b[i], 0.3f); });
}

void LookRotation_Kavra(benchmark::State& state)
{
    StartEngine();
    const auto forward = RandomBlocks<ke::Vector3>(kInputs, 12);
    RunCycling(state, [&](size_t i) { return ke::Quaternion::LookRotation(forward[i]); });
}
void LookRotation_Glm(benchmark::State& state)
{
    // glm wants a unit direction; the engine normalises its own, so glm's normalisation is timed too.
    const auto forward = RandomBlocks<glm::vec3>(kInputs, 12);
    // The up direction is written out here, while the Kavra call leaves it to the default. Only
    // the time is compared, not the rotations, so the two need not agree on which axis points
    // forward.
    RunCycling(state, [&](size_t i)
               { return glm::quatLookAt(glm::normalize(forward[i]), glm::vec3(0.0f, 1.0f, 0.0f)); });
}

// Degrees to a quaternion and back.
void EulerRoundTrip_Kavra(benchmark::State& state)
{
    StartEngine();
    const auto angles = RandomBlocks<ke::Vector3>(kInputs, 13);
    RunCycling(state,
               [&](size_t i)
               {
                   // The table's values are scaled by 180 to give degrees: 0.5 becomes 90. The
                   // scaling is inside the timed call on both sides.
                   const ke::Vector3 a = angles[i];
                   return ke::Quaternion::FromEulerDegrees(a.x * 180.0f, a.y * 180.0f, a.z * 180.0f)
                       .GetEulerDegrees();
               });
}
void EulerRoundTrip_Glm(benchmark::State& state)
{
    const auto angles = RandomBlocks<glm::vec3>(kInputs, 13);
    // glm works in radians both ways, so the two unit conversions belong to the round trip being
    // timed.
    RunCycling(state, [&](size_t i)
               { return glm::degrees(glm::eulerAngles(glm::quat(glm::radians(angles[i] * 180.0f)))); });
}

void MatrixInverse_Kavra(benchmark::State& state)
{
    StartEngine();
    const auto m = RandomBlocks<ke::Matrix4x4>(kInputs, 14);
    RunCycling(state, [&](size_t i) { return ke::Matrix4x4::Inverse(m[i]); });
}
void MatrixInverse_Glm(benchmark::State& state)
{
    const auto m = RandomBlocks<glm::mat4>(kInputs, 14);
    // glm::inverse divides by the determinant without testing it for zero, so its time holds no
    // check for a singular matrix.
    RunCycling(state, [&](size_t i) { return glm::inverse(m[i]); });
}
} // namespace

// Name() is needed because a template instance would otherwise be listed as, say,
// RotateVector<Glm>, and the ratio table looks for RotateVector_Glm. Eig is listed as "_Eigen".
// Microseconds suit these, as one iteration is a pass over a whole array. The last line has no
// semicolon; the place of use supplies it.
#define KAVRA_THREE_WAY(NAME)                                                                                \
    BENCHMARK(NAME<Kavra>)->Name(#NAME "_Kavra")->Unit(benchmark::kMicrosecond);                             \
    BENCHMARK(NAME<Glm>)->Name(#NAME "_Glm")->Unit(benchmark::kMicrosecond);                                 \
    BENCHMARK(NAME<Eig>)->Name(#NAME "_Eigen")->Unit(benchmark::kMicrosecond)
KAVRA_THREE_WAY(QuaternionProduct);
KAVRA_THREE_WAY(RotateVector);
KAVRA_THREE_WAY(MatrixProduct);
KAVRA_THREE_WAY(TransformPointAffine);
// From here on an iteration is one call, so the default unit of nanoseconds is kept.
BENCHMARK(AngleAxis_Kavra);
BENCHMARK(AngleAxis_Glm);
BENCHMARK(Slerp_Kavra);
BENCHMARK(Slerp_Glm);
BENCHMARK(LookRotation_Kavra);
BENCHMARK(LookRotation_Glm);
BENCHMARK(EulerRoundTrip_Kavra);
BENCHMARK(EulerRoundTrip_Glm);
BENCHMARK(MatrixInverse_Kavra);
BENCHMARK(MatrixInverse_Glm);

// The names must match the registered ones letter for letter. Only the four templates have an
// Eigen row; the single calls are set beside glm alone.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS(
    {"QuaternionProduct_Kavra", "QuaternionProduct_Glm"},
    {"QuaternionProduct_Kavra", "QuaternionProduct_Eigen"}, {"RotateVector_Kavra", "RotateVector_Glm"},
    {"RotateVector_Kavra", "RotateVector_Eigen"}, {"MatrixProduct_Kavra", "MatrixProduct_Glm"},
    {"MatrixProduct_Kavra", "MatrixProduct_Eigen"},
    {"TransformPointAffine_Kavra", "TransformPointAffine_Glm"},
    {"TransformPointAffine_Kavra", "TransformPointAffine_Eigen"}, {"AngleAxis_Kavra", "AngleAxis_Glm"},
    {"Slerp_Kavra", "Slerp_Glm"}, {"LookRotation_Kavra", "LookRotation_Glm"},
    {"EulerRoundTrip_Kavra", "EulerRoundTrip_Glm"}, {"MatrixInverse_Kavra", "MatrixInverse_Glm"})
