/*
 * Checks the world poses that transforms derive from their local position, rotation and scale, and
 * the caching behind them. The tests build small hierarchies through the fixture, read world
 * matrices, types or points, and compare them with products of local matrices, hand-computed
 * values or a second hierarchy read in another order. A matrix read fills caches and a plain local
 * setter invalidates them from that transform down, so the order of reads and writes decides which
 * path a check exercises. The deferred setters differ: they leave the cached matrix in place until
 * the pending changes are sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Tests/Math/MathTestSupport.h"
#include "Runtime/Foundation/Tests/Transform/TransformTestSupport.h"

using namespace transformtest;

namespace
{
// Compares component by component with an absolute tolerance. The bound does not grow with the
// size of the values, so callers that go through several float operations pass a wider one.
void ExpectNear(const Vector3f& a, const Vector3f& b, float epsilon = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, epsilon);
    EXPECT_NEAR(a.y, b.y, epsilon);
    EXPECT_NEAR(a.z, b.z, epsilon);
}

using mathtest::ExpectSameRotation;

// Walks the 16 elements as a flat array and names the failing index. An epsilon of 0 demands equal
// values, which some callers use to show that a matrix was left untouched.
void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], epsilon) << "element " << i;
}

// Rebuilds the local matrix from the three local getters, so the reference never reads a cached
// world matrix and a stale cache cannot hide in both sides of a comparison.
Matrix4x4f ReferenceLocal(const Transform& t)
{
    Matrix4x4f m;
    m.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
}

// Adds a builder for deep parent chains to the shared transform fixture. Index 0 of a chain is the
// root and the last entry is the leaf.
class WorldPoseTest : public TransformTest
{
protected:
    // A chain of count game objects, each a child of the previous one, with varied local poses.
    std::vector<Transform*> MakeChain(int count)
    {
        std::vector<Transform*> chain;
        for (int i = 0; i < count; ++i)
        {
            GameObject& object = MakeObject("Link");
            Transform& t = object.GetTransform();
            // The root has no parent to attach to. The local pose is written after this call, so
            // the link ends up with exactly the values below, whatever its parent's world pose is.
            if (!chain.empty())
                t.SetParent(chain.back(), Transform::kLocalPositionStays);
            float f = float(i);
            // Mixes scale kinds along the chain, and the first condition wins: link 1 gets the
            // uniform 1.01, link 3 the non-uniform scale, and link 31, which meets both
            // conditions, the non-uniform one. The factors stay near 1 so that 40 levels neither
            // blow up nor shrink the product.
            Vector3f scale = i % 7 == 3 ? Vector3f(1.02f, 0.98f, 1.0f)
                                        : (i % 5 == 1 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f(1, 1, 1));
            t.SetLocalTRS(Vector3f(0.1f * f, 0.5f, -0.2f),
                          Normalize(Quaternionf(0.05f * f, 0.1f, 0.02f, 1.0f)), scale);
            chain.push_back(&t);
        }
        return chain;
    }
};

TEST_F(WorldPoseTest, FortyLevelChainEqualsTheProductOfLocalMatrices)
{
    std::vector<Transform*> chain = MakeChain(40);
    // Compares the leaf's world matrix with the product of all local matrices. Each call also
    // leaves caches filled, and the validity checks between the calls depend on that.
    auto expectLeafMatches = [&]()
    {
        // Multiplies from the root down with the parent on the left. The product is both the left
        // operand and the output, so MultiplyMatrices4x4 has to accept that overlap.
        Matrix4x4f product = ReferenceLocal(*chain[0]);
        for (size_t i = 1; i < chain.size(); ++i)
            MultiplyMatrices4x4(product, ReferenceLocal(*chain[i]), product);
        Matrix4x4f cached;
        chain.back()->GetLocalToWorldMatrixAndType(cached);
        ExpectMatrixNear(cached, product, 2e-4f);
        ExpectNear(cached.GetPosition(), chain.back()->GetPosition(), 2e-4f);
    };

    // All invalid: the leaf and 30 ancestors are rebuilt top down, the 31st ancestor (index 8) gets its
    // matrix from the deep walk, and the ones above it stay invalid.
    expectLeafMatches();
    // With the leaf at index 39, 31 levels up is index 39 - 31 = 8. Links 8 to 39 must be valid
    // and links 0 to 7 must not be.
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->IsMatrixCacheValid(), i >= 8) << i;

    // A change in the middle invalidates only the part below it.
    chain[20]->SetLocalPosition(Vector3f(3, -1, 2));
    // Link 19 was made valid by the previous leaf read and lies above the change, so it must keep
    // its cache. The next leaf read can then start from it instead of going further up.
    EXPECT_TRUE(chain[19]->IsMatrixCacheValid());
    EXPECT_FALSE(chain[20]->IsMatrixCacheValid());
    EXPECT_FALSE(chain[39]->IsMatrixCacheValid());
    expectLeafMatches();

    // The root moves: the deep path caches the ancestor 31 levels up, not the ones in between.
    chain[0]->SetLocalRotation(Quaternionf(0, 0.3f, 0, 1));
    Matrix4x4f m;
    // The matrix itself is not compared here; the read is made for its effect on the caches, which
    // the next three lines inspect.
    chain[39]->GetLocalToWorldMatrixAndType(m);
    EXPECT_TRUE(chain[8]->IsMatrixCacheValid());
    EXPECT_FALSE(chain[7]->IsMatrixCacheValid());
    EXPECT_FALSE(chain[0]->IsMatrixCacheValid());
    expectLeafMatches();

    // A middle query first, then the leaf from that valid ancestor.
    chain[0]->SetLocalPosition(Vector3f(1, 1, 1));
    // After the root's move the whole chain is invalid again. Reading link 15 first gives the leaf
    // a valid ancestor 24 levels up, within the 31 that the leaf's read can cover without the deep
    // walk.
    chain[15]->GetLocalToWorldMatrixAndType(m);
    expectLeafMatches();
}

TEST_F(WorldPoseTest, WorldToLocalInvertsLocalToWorld)
{
    std::vector<Transform*> chain = MakeChain(12);
    Transform& leaf = *chain.back();
    Matrix4x4f product;
    // Inverse times matrix must give identity. The chain contains non-uniform scales at links 3
    // and 10, so the inverse has to undo more than rotation and translation.
    MultiplyMatrices4x4(leaf.GetWorldToLocalMatrix(), leaf.GetLocalToWorldMatrix(), product);
    ExpectMatrixNear(product, Matrix4x4f::Identity(), 1e-4f);
    Vector3f p(1, 2, 3);
    ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(p)), p, 1e-4f);
    // TransformPoint has to agree with the matrix as well as with its own inverse; the round trip
    // alone would pass if both directions shared the same mistake.
    ExpectNear(leaf.TransformPoint(p), leaf.GetLocalToWorldMatrix().MultiplyPoint3(p), 1e-4f);
    Vector3f d(0, 0, 1);
    ExpectNear(leaf.InverseTransformDirection(leaf.TransformDirection(d)), d);
}

TEST_F(WorldPoseTest, ScaledParentCarriesChildPosition)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Attach(parent, child);
    Quaternionf rotation = Normalize(Quaternionf(0, 0.4f, 0, 1));
    parent.GetTransform().SetLocalTRS(Vector3f(5, 1, 0), rotation, Vector3f(2, 2, 2));
    child.GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    // The parent's scale applies to the child's offset first, then its rotation, then its
    // translation: (1, 0, 0) becomes (2, 0, 0), is rotated, and is added to (5, 1, 0).
    ExpectNear(child.GetTransform().GetPosition(),
               Vector3f(5, 1, 0) + RotateVectorByQuat(rotation, Vector3f(2, 0, 0)));
    ExpectNear(child.GetTransform().GetLossyScale(), Vector3f(2, 2, 2));
}

// Covers the world type as a set of bits, and how the split of world matrix and scale depends on
// it. The expected values show 1 for a uniform scale, 2 for a non-uniform one and 4 for an odd
// number of negative axes.
TEST_F(WorldPoseTest, NegativeScalesAndTheSplitScaleMatrix)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Attach(parent, child);
    parent.GetTransform().SetLocalScale(Vector3f(-1, -1, -1));
    child.GetTransform().SetLocalPosition(Vector3f(0, 2, 0));

    Matrix4x4f matrix;
    // Three equal factors of -1 are not treated as uniform: the result is 6, which is 2 for
    // non-uniform plus 4 for the odd count of negative axes.
    EXPECT_EQ(child.GetTransform().GetLocalToWorldMatrixAndType(matrix), 6);
    Matrix4x4f split;
    Matrix4x4f scale;
    float uniform = 0;
    // For this type the split matrix carries only position and rotation, and the scale goes to the
    // separate matrix. The child's (0, 2, 0) is mirrored by the parent to (0, -2, 0), and the
    // uniform factor stays 1.
    EXPECT_EQ(child.GetTransform().GetWorldMatrixSplitScale(split, scale, uniform), 6);
    Matrix4x4f positionRotation;
    positionRotation.SetTR(Vector3f(0, -2, 0), Quaternionf::identity());
    ExpectMatrixNear(split, positionRotation, 1e-6f);
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, -1, -1));
    ExpectMatrixNear(scale, mirror, 1e-6f);
    EXPECT_EQ(uniform, 1.0f);

    // Two mirrors cancel the odd-negative bit.
    parent.GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    child.GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    // Each transform alone is mirrored, but -1 times -1 leaves no negative axis in the world. Bit
    // 4 goes and 2 stays, because the type is built from the kinds of the local scales and not
    // from the resulting product.
    EXPECT_EQ(child.GetTransform().GetLocalToWorldMatrixAndType(matrix), 2);
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(child.GetTransform().GetPositionRotationAndType(position, rotation), 2);

    // Uniform scales: the full matrix and the product of the x scales.
    parent.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    child.GetTransform().SetLocalScale(Vector3f(3, 3, 3));
    // With a uniform type nothing is split off: the first matrix keeps the scale, the second is
    // exactly identity, and the factor is 2 * 3 = 6. A caller must therefore not apply the factor
    // on top of the first matrix.
    EXPECT_EQ(child.GetTransform().GetWorldMatrixSplitScale(split, scale, uniform), 1);
    EXPECT_EQ(uniform, 6.0f);
    ExpectMatrixNear(scale, Matrix4x4f::Identity(), 0);
    ExpectMatrixNear(split, child.GetTransform().GetLocalToWorldMatrix(), 1e-6f);
    Matrix4x4f worldScale;
    EXPECT_EQ(child.GetTransform().GetWorldScaleMatrix(worldScale), 1);
    Matrix4x4f six;
    six.SetScale(Vector3f(6, 6, 6));
    ExpectMatrixNear(worldScale, six, 1e-5f);
}

TEST_F(WorldPoseTest, ChildTypeBelowACachedScaledParentIncludesTheParentScale)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Attach(parent, child);
    parent.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    Matrix4x4f matrix;
    EXPECT_EQ(parent.GetTransform().GetLocalToWorldMatrixAndType(matrix), 1);
    // An assertion, because the reads below test the step from a cached parent only if the
    // parent's cache is valid at this point.
    ASSERT_TRUE(parent.GetTransform().IsMatrixCacheValid());
    // The child has no scale of its own: its type comes from the parent's cached one.
    EXPECT_EQ(child.GetTransform().GetLocalToWorldMatrixAndType(matrix), 1);
    EXPECT_EQ(child.GetTransform().GetLocalToWorldMatrixAndType(matrix), 1); // and from its own cache
}

// A read whose parent's matrix is valid (reads parent first) takes one step from it; a read below invalid
// ancestors walks the chain from the top. Both must give the same bits and world types, whatever scale
// kinds the chain holds (a mirroring scale makes the type depend on the whole chain).
TEST_F(WorldPoseTest, ReadsParentFirstGiveTheChainWalksBitsAndTypes)
{
    // One scale of each kind: none, uniform, non-uniform, a mirror on one axis, a negative equal
    // on all axes, and a negative on one axis mixed with a size change.
    const Vector3f scales[] = {Vector3f(1, 1, 1),  Vector3f(2, 2, 2),  Vector3f(1, 2, 1),
                               Vector3f(-1, 1, 1), Vector3f(-2, -2, -2), Vector3f(1, 1, -0.5f)};
    constexpr int kKinds = 6;
    constexpr int kDepth = 3;
    // Decodes the combination as a base-6 number with the root's kind as the lowest digit. For 45
    // the digits are 3, 1, 1: a root mirrored in x with two links of scale 2 below it. The
    // parameter is a copy, so dividing it leaves the caller's loop counter alone.
    auto makeChain = [&](int combination)
    {
        std::vector<Transform*> chain;
        for (int level = 0; level < kDepth; ++level)
        {
            GameObject& object = MakeObject("Link");
            Transform& t = object.GetTransform();
            if (!chain.empty())
                t.SetParent(chain.back(), Transform::kLocalPositionStays);
            int kind = combination % kKinds;
            combination /= kKinds;
            // The rotation also varies with the kind, so the links' axes are not all aligned and
            // the order of the matrix products matters to the bits.
            t.SetLocalTRS(Vector3f(0.5f * float(level + 1), -0.25f, 1.0f),
                          Normalize(Quaternionf(0.1f * float(kind), 0.3f, -0.2f, 1.0f)), scales[kind]);
            chain.push_back(&t);
        }
        return chain;
    };
    // Three levels of six kinds give 6 * 6 * 6 = 216 combinations.
    int combinations = 1;
    for (int level = 0; level < kDepth; ++level)
        combinations *= kKinds;
    for (int combination = 0; combination < combinations; ++combination)
    {
        SCOPED_TRACE(combination);
        // Two separate chains with equal local poses are needed, because reading one fills its
        // caches and would spoil the other read order.
        std::vector<Transform*> inOrder = makeChain(combination);
        std::vector<Transform*> leafFirst = makeChain(combination);
        Matrix4x4f stepped[kDepth];
        int steppedTypes[kDepth];
        // Root to leaf: by the time a level is read, its parent is already valid, so every read
        // below the root is a single step.
        for (int level = 0; level < kDepth; ++level)
            steppedTypes[level] = inOrder[size_t(level)]->GetLocalToWorldMatrixAndType(stepped[level]);
        Matrix4x4f walked;
        // Only the leaf is read while everything is invalid, which forces the walk over the whole
        // chain. Three levels are few enough for that walk to leave every link valid, as the loop
        // below asserts.
        leafFirst.back()->GetLocalToWorldMatrixAndType(walked);
        for (int level = kDepth; level-- > 0;)
        {
            ASSERT_TRUE(leafFirst[size_t(level)]->IsMatrixCacheValid());
            int type = leafFirst[size_t(level)]->GetLocalToWorldMatrixAndType(walked);
            EXPECT_EQ(steppedTypes[level], type) << "level " << level;
            // Compares bytes, not values, so even a difference between 0.0 and -0.0 fails. A
            // tolerance would hide two paths that multiply in a different order.
            EXPECT_EQ(std::memcmp(stepped[level].m_Data, walked.m_Data, sizeof(walked.m_Data)), 0)
                << "level " << level;
        }
        // Moving the top makes every read below a step again, and changes nothing of the agreement.
        inOrder.front()->SetLocalPosition(Vector3f(0, 3, 0));
        leafFirst.front()->SetLocalPosition(Vector3f(0, 3, 0));
        for (int level = 0; level < kDepth; ++level)
            steppedTypes[level] = inOrder[size_t(level)]->GetLocalToWorldMatrixAndType(stepped[level]);
        leafFirst.back()->GetLocalToWorldMatrixAndType(walked);
        for (int level = kDepth; level-- > 0;)
        {
            int type = leafFirst[size_t(level)]->GetLocalToWorldMatrixAndType(walked);
            EXPECT_EQ(steppedTypes[level], type) << "level " << level << " after the move";
            EXPECT_EQ(std::memcmp(stepped[level].m_Data, walked.m_Data, sizeof(walked.m_Data)), 0)
                << "level " << level << " after the move";
        }
    }
}

TEST_F(WorldPoseTest, ToleranceRules)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Attach(parent, child);
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();

    // A zero scale has no inverse. The collapsed axis must come back as 0, not as infinity or NaN,
    // while the others still divide normally: x = 7 gives 0 and y = 2 gives 2.
    p.SetLocalScale(Vector3f(0, 1, 1));
    Vector3f local = p.InverseTransformPoint(Vector3f(7, 2, 3));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 2.0f);

    // A quaternion of zero length cannot be normalized and becomes identity; one of length 2 is
    // normalized, which here also yields identity exactly.
    c.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(c.GetLocalRotation(), Quaternionf::identity());
    c.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(c.GetLocalRotation(), Quaternionf::identity());

    // Axes of squared length 1e-5 or less are ignored.
    c.RotateAround(Vector3f(0.001f, 0, 0), 1.0f);
    EXPECT_EQ(c.GetLocalRotation(), Quaternionf::identity());
}

TEST_F(WorldPoseTest, EulerAnglesRoundTripWithTheirConstants)
{
    // Both conversion factors are one float step away from the correctly rounded value, the first
    // above it and the second below it. Replacing them with the nearest float would change the low
    // bits of converted angles.
    EXPECT_EQ(0.0174532942f, std::nextafter(float(M_PI / 180.0), 1.0f));
    EXPECT_EQ(57.2957764f, std::nextafter(float(180.0 / M_PI), 0.0f));
    GameObject& object = MakeObject("E");
    Transform& t = object.GetTransform();
    t.SetLocalEulerAngles(Vector3f(0, 90, 0));
    Vector3f angles = t.GetLocalEulerAngles();
    EXPECT_NEAR(angles.y, 90.0f, 1e-4f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-4f);
    t.SetLocalEulerAngles(Vector3f(30, 45, 10));
    ExpectNear(t.GetLocalEulerAngles(), Vector3f(30, 45, 10), 2e-4f);
}

TEST_F(WorldPoseTest, DeferredSettersWaitForThePendingChanges)
{
    GameObject& parent = MakeWatched("P");
    GameObject& child = MakeWatched("C");
    Attach(parent, child);
    Transform& c = child.GetTransform();
    // This read makes the child's cache valid, without which the check that a deferred setter
    // leaves it alone would prove nothing. The events are cleared afterwards so that the list
    // holds only what the deferred calls cause.
    Matrix4x4f before = c.GetLocalToWorldMatrix();
    Events().clear();

    // The local position changes at once, but the cached world matrix stays as it was and only bit
    // 0x1 is recorded. Until the changes are sent, local and world values disagree.
    c.SetLocalPositionDeferred(Vector3f(0, 0, 5));
    EXPECT_TRUE(c.IsMatrixCacheValid());
    ExpectMatrixNear(c.GetLocalToWorldMatrix(), before, 0);
    EXPECT_EQ(c.GetPendingChangeMask(), 0x1);

    // Below the threshold, and the negated quaternion, change nothing.
    c.SetLocalPositionDeferred(Vector3f(0, 0, 5.000001f));
    EXPECT_EQ(c.GetLocalPosition(), Vector3f(0, 0, 5));
    // q and -q describe the same rotation, so the setter must compare rotations and not raw
    // components; otherwise a rotation bit would join the mask.
    Quaternionf negated(-c.GetLocalRotation().x, -c.GetLocalRotation().y, -c.GetLocalRotation().z,
                        -c.GetLocalRotation().w);
    c.SetLocalRotationDeferred(negated);
    EXPECT_EQ(c.GetPendingChangeMask(), 0x1);
    EXPECT_TRUE(Events().empty());

    // Sent from the parent, the call reaches the child's pending change. The child is told once,
    // with its mask, and its world matrix then shows the new position.
    parent.GetTransform().SendPendingChanges();
    EXPECT_EQ(Events(), (std::vector<std::string>{"C changed 0x1"}));
    EXPECT_EQ(c.GetLocalToWorldMatrix().GetPosition(), Vector3f(0, 0, 5));

    // Under a mirrored world, a deferred rotation also records a scale change.
    parent.GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    // The scale change above invalidated the child's cache; this read refreshes it, so the
    // deferred rotation meets a valid, mirrored world matrix.
    c.GetLocalToWorldMatrix();
    c.SetLocalRotationDeferred(Quaternionf(0, 1, 0, 0));
    // 0xA is 0x8 plus 0x2, the two bits for scale and rotation. The position bit 0x1 is gone
    // because it was already sent.
    EXPECT_EQ(c.GetPendingChangeMask(), 0xA);
}

TEST_F(WorldPoseTest, KeepingTheWorldPoseUnderNonUniformParent)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    p.SetLocalTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0, 0, 0.3f, 1)), Vector3f(2, 1, 0.5f));
    Quaternionf rotation = Normalize(Quaternionf(0.2f, 0.1f, 0, 1));
    c.SetLocalTRS(Vector3f(-4, 0, 1), rotation, Vector3f(1, 1, 1));

    // With no second argument SetParent keeps the world pose, so it has to compute new local
    // values from the parent's inverse.
    ASSERT_TRUE(c.SetParent(&p));
    ExpectNear(c.GetPosition(), Vector3f(-4, 0, 1), 1e-5f);
    ExpectSameRotation(c.GetRotation(), rotation);
    // A diagonal local scale cannot undo a skewed parent; the diagonal of the world scale comes close.
    Vector3f lossy = c.GetLossyScale();
    // The wide tolerance is deliberate: position and rotation survive exactly enough for tight
    // checks, but the scale is only an approximation under this parent.
    EXPECT_NEAR(lossy.x, 1.0f, 0.35f);
    EXPECT_NEAR(lossy.y, 1.0f, 0.35f);
    EXPECT_NEAR(lossy.z, 1.0f, 0.35f);

    // Under a rotated uniform parent the world scale is reproduced exactly.
    GameObject& uniform = MakeObject("U");
    GameObject& scaled = MakeObject("S");
    uniform.GetTransform().SetLocalTRS(Vector3f(), Normalize(Quaternionf(0.3f, 0.2f, 0.1f, 1)),
                                       Vector3f(4, 4, 4));
    Transform& s = scaled.GetTransform();
    s.SetLocalTRS(Vector3f(1, 1, 1), rotation, Vector3f(0.5f, 1, 2));
    ASSERT_TRUE(s.SetParent(&uniform.GetTransform()));
    // Each world scale is divided by the parent's 4: 0.5, 1 and 2 become 0.125, 0.25 and 0.5. The
    // parent's rotation does not mix the axes because its scale is uniform.
    ExpectNear(s.GetLocalScale(), Vector3f(0.125f, 0.25f, 0.5f), 1e-5f);
    ExpectNear(s.GetLossyScale(), Vector3f(0.5f, 1, 2), 1e-5f);
    ExpectNear(s.GetPosition(), Vector3f(1, 1, 1), 1e-5f);
}

TEST_F(WorldPoseTest, WorldSettersAndLocalPoints)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    Attach(parent, child);
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    p.SetLocalTRS(Vector3f(1, 0, 0), Normalize(Quaternionf(0, 1, 0, 1)), Vector3f(2, 2, 2));

    // World setters must convert through the inverse of the parent, which here moves, turns by 90
    // degrees about y and doubles, so writing the value straight into the local pose would fail.
    c.SetPosition(Vector3f(3, 4, 5));
    ExpectNear(c.GetPosition(), Vector3f(3, 4, 5));
    Quaternionf wanted = Normalize(Quaternionf(0.3f, 0, 0.1f, 1));
    c.SetRotation(wanted);
    ExpectSameRotation(c.GetRotation(), wanted);
    c.SetPositionAndRotation(Vector3f(0, 0, 0), Quaternionf::identity());
    ExpectNear(c.GetPosition(), Vector3f(0, 0, 0));

    // Takes the world target first and the local point second. The world rotation is identity and
    // the world scale 2, so local (1, 0, 0) lies 2 units from the origin of the child, which has
    // to end at (8, 0, 0).
    c.MoveLocalPointTo(Vector3f(10, 0, 0), Vector3f(1, 0, 0));
    ExpectNear(c.TransformPoint(Vector3f(1, 0, 0)), Vector3f(10, 0, 0), 1e-4f);

    Matrix4x4f noScale = c.GetLocalToWorldMatrixNoScale();
    Matrix4x4f inverse = c.GetWorldToLocalMatrixNoScale();
    Matrix4x4f product;
    // The parent's scale of 2 must be left out of both matrices. If only one of them kept it, the
    // diagonal of the product would be off by that factor.
    MultiplyMatrices4x4(noScale, inverse, product);
    ExpectMatrixNear(product, Matrix4x4f::Identity(), 1e-5f);
}
} // namespace
