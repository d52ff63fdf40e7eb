/*
 * Exercises a keyframe curve: evaluation with and without its segment cache, wrap modes, key
 * edits, tangent smoothing, and reading keys from stored bytes or a resource image. Curve builds
 * curves through AddKey, while CurveBytes lays out the stored form for ReadValue, which lets
 * equal, unsorted and NaN times reach the curve. CurveResourceImage writes keys to a file, loads
 * it and reads curves that may point straight into the image, so it has to outlive them. An
 * infinite cache time is the mark of an empty cache, which tests look for after edits and reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <utility>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

using namespace curvetest;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// With the default zero slopes, two neighbouring keys are joined by a smoothstep that is flat at
// both ends.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// AddKey refuses a repeated or NaN time by returning -1, and that result is dropped here, so a
// list with such keys gives a shorter curve. Tests that need them go through SetKeys or stored
// bytes.
AnimationCurve Curve(std::initializer_list<Keyframe> keys, int pre = kWrapClamp, int post = kWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Stored layout: a four-byte count, sixteen bytes a key, then two wrap modes of four bytes each.
// The keys are written in the order given and are not checked, so unsorted or NaN times come
// through as they are.
std::vector<uint8_t> CurveBytes(const std::vector<Keyframe>& keys, int pre, int post)
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, uint32_t(keys.size()));
    for (const Keyframe& key : keys)
    {
        PutF32(bytes, key.time);
        PutF32(bytes, key.value);
        PutF32(bytes, key.inSlope);
        PutF32(bytes, key.outSlope);
    }
    PutU32(bytes, uint32_t(pre));
    PutU32(bytes, uint32_t(post));
    return bytes;
}

// A resource image file of `offset` filler bytes and then the keys, loaded; Read takes a curve stored as
// (count, offset in the image, wrap modes) through it.
class CurveResourceImage
{
public:
    // The filler puts the first key at exactly `offset` in the file, so the offset decides both
    // where the keys are looked up and how their floats are aligned.
    CurveResourceImage(const std::vector<Keyframe>& keys, uint32_t offset) : m_Bytes(offset, 0xEE)
    {
        const std::vector<uint8_t> stored = CurveBytes(keys, 0, 0);
        // Skips the four-byte count and leaves out the eight mode bytes at the end: the image
        // carries bare keys, while count and modes travel in the stream that Read builds.
        m_Bytes.insert(m_Bytes.end(), stored.begin() + 4,
                       stored.begin() + 4 + std::ptrdiff_t(keys.size() * 16));
        const std::filesystem::path path = m_Folder / "curve.resS";
        {
            // The inner scope closes the stream, which flushes the bytes, before the image is
            // opened on the same path.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
        }
        m_Image = std::make_unique<ResourceImage>(EngineString(path.c_str()), false);
    }

    ResourceImage& Image() { return *m_Image; }
    // Borrowed keys point into this memory, at Data() + offset, which is how a test tells them
    // from a copy.
    const uint8_t* Data() const { return static_cast<const uint8_t*>(m_Image->GetData()); }
    // The image holds the bytes it was written with.
    bool Unchanged() const { return std::equal(m_Bytes.begin(), m_Bytes.end(), Data()); }

    // Whether the transfer read every stored byte and left the image mode.
    bool Read(AnimationCurve& curve, uint32_t count, uint32_t offset, int pre = kWrapClamp,
              int post = kWrapClamp)
    {
        // The stream is four numbers of four bytes, sixteen in all; the keys themselves are not in
        // it.
        std::vector<uint8_t> bytes;
        PutU32(bytes, count);
        PutU32(bytes, offset);
        PutU32(bytes, uint32_t(pre));
        PutU32(bytes, uint32_t(post));
        serialize_test::VectorCacheReader cache(bytes, 64);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        // Made before Transfer, so that the key array is looked up in the image by count and
        // offset. The check after the transfer wants this request used up.
        transfer.RequestResourceImage(m_Image.get());
        transfer.Transfer(curve, "curve");
        const bool leftImageMode = !transfer.GetCachedReader().HasPendingResourceImage();
        // Keys that lie outside the image still give true here, because the four numbers are
        // consumed all the same. What the curve received has to be checked on the curve.
        return transfer.EndTransfer() == bytes.size() && leftImageMode;
    }

private:
    // Members are destroyed in reverse order, so the image goes before the folder that holds its
    // file.
    TemporaryFolder m_Folder;
    // A second copy of the file's content, separate from the loaded image, so that Unchanged has
    // something to compare with.
    std::vector<uint8_t> m_Bytes;
    std::unique_ptr<ResourceImage> m_Image;
};
} // namespace

TEST(AnimationCurve, NoKeysAndOneKey)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.GetPreInfinity(), kWrapClamp);
    EXPECT_EQ(empty.GetPostInfinity(), kWrapClamp);
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(3.0f), 0.0f);
    float begin, end;
    // With no keys the range is inverted, from plus to minus infinity, so begin > end tells an
    // empty curve from one with keys.
    empty.GetRange(begin, end);
    EXPECT_EQ(begin, kInf);
    EXPECT_EQ(end, -kInf);

    // One key makes no segment, so neither the different modes on the two sides nor a time of 1e9
    // changes the value.
    AnimationCurve single = Curve({Key(2.0f, 7.5f, 1.0f, 1.0f)}, kWrapRepeat, kWrapPingPong);
    for (float t : {-100.0f, 0.0f, 2.0f, 2.5f, 1e9f})
        EXPECT_EQ(single.Evaluate(t), 7.5f) << t;
    EXPECT_EQ(single.cache.time, kInf); // the cache is not touched
    EXPECT_EQ(single.EvaluateClamp(-5.0f), 7.5f);
}

TEST(AnimationCurve, ClampedSmoothstep)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1)});
    // The segment is 3*t*t - 2*t*t*t, which at 0.25 gives 0.1875 - 0.03125 = 0.15625. Times
    // outside 0 to 1 hold the end values.
    struct Case
    {
        float t, expected;
    } cases[] = {{0.5f, 0.5f}, {-3.0f, 0.0f}, {7.0f, 1.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-6f) << c.t;
    // t = 1 is on the post side: the cached range starts at the last key and never ends.
    EXPECT_EQ(curve.cache.time, 1.0f);
    EXPECT_EQ(curve.cache.timeEnd, kInf);
    // Before the first key the cached range ends at that key's time and starts 1000 below the time
    // asked for: -3 - 1000 = -1003.
    curve.Evaluate(-3.0f);
    EXPECT_EQ(curve.cache.time, -1003.0f);
    EXPECT_EQ(curve.cache.timeEnd, 0.0f);
}

TEST(AnimationCurve, RepeatShiftsTheCachedSegment)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1)}, kWrapClamp, kWrapRepeat);
    AnimationCurve reference = Curve({Key(0, 0), Key(1, 1)});
    // Time 1.25 is one curve length past 0.25 and evaluates like it. The cache keeps the segment
    // moved by that length, from 1 to 2, so later lookups can compare the unwrapped time with its
    // bounds.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), reference.Evaluate(0.25f));
    EXPECT_EQ(curve.cache.time, 1.0f);
    EXPECT_EQ(curve.cache.timeEnd, 2.0f);
    // A hit inside the cached repetition.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.75f), reference.Evaluate(-0.75f)); // pre side still clamps
    // This time lies in the repetition from 3 to 4, outside the cached one, so the segment has to
    // be found again.
    EXPECT_FLOAT_EQ(curve.Evaluate(3.75f), reference.Evaluate(0.75f));

    AnimationCurve other = Curve({Key(0, 0), Key(1, 1)}, 5, 5); // unknown modes repeat
    EXPECT_FLOAT_EQ(other.Evaluate(1.25f), reference.Evaluate(0.25f));
    EXPECT_FLOAT_EQ(other.Evaluate(-0.75f), reference.Evaluate(0.25f));
    // -0.75 falls in the repetition from -1 to 0, and the cached bounds are those of that
    // repetition, not the key times 0 and 1.
    EXPECT_EQ(other.cache.time, -1.0f);
    EXPECT_EQ(other.cache.timeEnd, 0.0f);
}

TEST(AnimationCurve, PingPongIsUncached)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1)}, kWrapPingPong, kWrapPingPong);
    AnimationCurve reference = Curve({Key(0, 0), Key(1, 1)});
    // 1.25 is 0.25 past the end and runs backwards from 1 to 0.75, while 2.25 runs forwards again
    // at 0.25. The cache time stays infinite throughout, as a mirrored segment is not a shifted
    // copy of the original.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), reference.Evaluate(0.75f));
    EXPECT_EQ(curve.cache.time, kInf);
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.25f), reference.Evaluate(0.25f));
    EXPECT_FLOAT_EQ(curve.Evaluate(2.25f), reference.Evaluate(0.25f));
    EXPECT_EQ(curve.cache.time, kInf);
}

TEST(AnimationCurve, WrapTimeTable)
{
    // The keys at 1 and 3 give a length of 2. Repeat takes 3.5 to 1 + 0.5 = 1.5 and 0.5 to 3 - 0.5
    // = 2.5. Ping-pong mirrors instead: 3.5 goes back to 2.5, and 5.5 is 4.5 from the start, 0.5
    // into the next full cycle of 4, hence 1.5. The unknown mode 7 repeats.
    struct Case
    {
        int pre, post;
        float t, expected;
    } cases[] = {
        {kWrapClamp, kWrapClamp, -1.0f, 1.0f},
        {kWrapClamp, kWrapClamp, 9.0f, 3.0f},
        {kWrapRepeat, kWrapRepeat, 3.5f, 1.5f},
        {kWrapRepeat, kWrapRepeat, 0.5f, 2.5f},
        {kWrapPingPong, kWrapPingPong, 3.5f, 2.5f},
        {kWrapPingPong, kWrapPingPong, 5.5f, 1.5f},
        {kWrapPingPong, kWrapPingPong, 0.5f, 1.5f},
        {kWrapClamp, kWrapClamp, 2.0f, 2.0f},
        {7, 7, 3.5f, 1.5f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Curve({Key(1, 0), Key(3, 1)}, c.pre, c.post);
        EXPECT_FLOAT_EQ(curve.WrapTime(c.t), c.expected) << c.pre << " " << c.t;
    }
}

TEST(AnimationCurve, SteppedKeys)
{
    // An infinite out slope on the left key holds that key's value up to the next key; fed into
    // the cubic, it would give infinities or NaN.
    AnimationCurve stepped = Curve({Key(0, 2.0f, 0.0f, kInf), Key(1, 5.0f)});
    EXPECT_EQ(stepped.Evaluate(0.5f), 2.0f);
    EXPECT_EQ(stepped.Evaluate(0.99f), 2.0f);
    EXPECT_EQ(stepped.EvaluateClamp(0.5f), 2.0f);
    EXPECT_EQ(stepped.EvaluateUncached(0.5f), 2.0f);

    // An infinite in slope on the right key has the same effect, so a step can be marked from
    // either side of the segment.
    AnimationCurve enter = Curve({Key(0, 2.0f), Key(1, 5.0f, kInf, 0.0f)});
    EXPECT_EQ(enter.Evaluate(0.5f), 2.0f);

    // Minus infinity is not a step mark, so this segment does not hold the left value.
    AnimationCurve negative = Curve({Key(0, 2.0f), Key(1, 5.0f, -kInf, 0.0f)});
    EXPECT_NE(negative.Evaluate(0.5f), 2.0f);
}

TEST(AnimationCurve, NarrowSegmentUsesMinimumWidth)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(0.00001f, 1)});
    curve.Evaluate(0.000005f);
    EXPECT_EQ(curve.cache.time, 0.0f);
    EXPECT_EQ(curve.cache.timeEnd, 0.00001f);
    // The keys are 0.00001 apart, but the coefficients use a width of at least 0.0001, which
    // limits their size. With flat slopes and a rise of 1, the square term is 3 / (dx * dx) and
    // the cubic one that same scale times -2 / dx. The cached range keeps the real key times.
    const float dx = 0.0001f;
    const float k = 1.0f / (dx * dx);
    EXPECT_FLOAT_EQ(curve.cache.coeff[1], k * 3.0f);
    EXPECT_FLOAT_EQ(curve.cache.coeff[0], k * -2.0f / dx);
}

TEST(AnimationCurve, AddKeyResults)
{
    AnimationCurve curve;
    // AddKey returns the index at which the key landed: time 0 goes ahead of 2 and gets 0, then
    // time 1 goes between them and gets 1. A second key at time 1 gives -1 and leaves the stored
    // value at 10.
    EXPECT_EQ(curve.AddKey(Key(2, 20)), 0);
    EXPECT_EQ(curve.AddKey(Key(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(1, 10)), 1);
    EXPECT_EQ(curve.AddKey(Key(1, 99)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 10.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);

    curve.Evaluate(0.5f);
    // The cache has to be filled at this point, or finding it empty after the next AddKey would
    // prove nothing.
    EXPECT_NE(curve.cache.time, kInf);
    curve.AddKey(Key(3, 30));
    EXPECT_EQ(curve.cache.time, kInf);
    EXPECT_EQ(curve.cache.index, 0);
}

TEST(AnimationCurve, ScaleKeyTimesKeepsTheShape)
{
    // Stretching time by 2 keeps the values but needs the slopes halved, since a slope is value
    // over time. The non-zero tangents here would expose a scale that moved the key times alone.
    AnimationCurve curve = Curve({Key(0, 0, 0, 2), Key(1, 3, 1, 1), Key(2, 1, -1, 0)});
    AnimationCurve original = curve;
    curve.ScaleKeyTimes(2.0f);
    float begin, end;
    curve.GetRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 4.0f);
    // Steps of 0.125 are exact in binary, so the loop does reach t = 2 and with it the last key.
    for (float t = 0.0f; t <= 2.0f; t += 0.125f)
        EXPECT_NEAR(curve.Evaluate(2.0f * t), original.Evaluate(t), 1e-5f) << t;
}

TEST(AnimationCurve, CacheRangesFollowTheSegments)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 1), Key(4, 0)});
    // One curve runs through the rows, so a row starts from the cache the previous one left: there
    // is a step to the next segment, a hit, a jump ahead and a jump back. A time equal to a key's
    // belongs to the segment that begins there, so 1.0 gives index 1 and the range 1 to 2.
    struct Case
    {
        float t;
        int index;
        float time, timeEnd;
    } cases[] = {{0.5f, 0, 0, 1}, {1.0f, 1, 1, 2}, {1.5f, 1, 1, 2},
                 {3.9f, 3, 3, 4}, {0.1f, 0, 0, 1}, {2.0f, 2, 2, 3}};
    for (const Case& c : cases)
    {
        curve.Evaluate(c.t);
        EXPECT_EQ(curve.cache.index, c.index) << c.t;
        EXPECT_EQ(curve.cache.time, c.time) << c.t;
        EXPECT_EQ(curve.cache.timeEnd, c.timeEnd) << c.t;
    }
}

TEST(AnimationCurve, FindSegmentTable)
{
    AnimationCurve curve =
        Curve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0), Key(6, 0)});
    // The cached index is just where the search starts, and the answer must not depend on it, even
    // when it is -1 or the last key. No segment begins at the last key, so 6.0 gives index 6 on
    // both sides.
    struct Case
    {
        float t;
        int cached, lhs, rhs;
    } cases[] = {
        {0.5f, -1, 0, 1},
        {2.5f, 0, 2, 3},
        {3.5f, 0, 3, 4},
        {5.5f, 0, 5, 6}, // beyond three neighbours:
                         // bisection
        {0.5f, 3, 0, 1},
        {2.0f, 3, 2, 3},
        {6.0f, 2, 6, 6},
        {3.0f, 3, 3, 4},
        {1.0f, 6, 1, 2},
    };
    for (const Case& c : cases)
    {
        // -2 is not a possible answer, so an output that was left unwritten fails the row.
        int lhs = -2, rhs = -2;
        curve.FindSegment(c.t, c.cached, lhs, rhs);
        EXPECT_EQ(lhs, c.lhs) << c.t << " from " << c.cached;
        EXPECT_EQ(rhs, c.rhs) << c.t << " from " << c.cached;
    }
}

TEST(AnimationCurve, CachedAndUncachedAgree)
{
    AnimationCurve curve =
        Curve({Key(-1, 2, 0, 1), Key(0.5f, -1, 3, -2), Key(2, 4, 0.5f, 0.5f), Key(3, 0, -1, 2)},
              kWrapPingPong, kWrapRepeat);
    // The upward sweep passes through the three segments with several cache hits in each; the loop
    // below comes back down, so segments are also found from a later cached one. Both stay between
    // the first and last key, and the tolerance leaves room for different rounding on the two
    // paths.
    for (float t = -1.0f; t < 3.0f; t += 0.0625f)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateUncached(t), 1e-4f) << t;
    // At exactly the last key time Evaluate is on the post side while WrapTime is not: start below it.
    for (float t = 2.9f; t > -1.0f; t -= 0.1f)
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateUncached(t), 1e-4f) << t;
}

TEST(AnimationCurve, EvaluateClampBoundaries)
{
    // The repeat modes show that EvaluateClamp ignores them: at 2.0 it gives 20, where repeating
    // would start over at 10.
    AnimationCurve curve = Curve({Key(1, 10), Key(2, 20)}, kWrapRepeat, kWrapRepeat);
    EXPECT_EQ(curve.EvaluateClamp(2.0f), 20.0f);
    EXPECT_EQ(curve.clampCache.index, 1);
    EXPECT_EQ(curve.clampCache.time, 2.0f);
    // At exactly the last key's time the cached range is the single point 2, while a time beyond
    // it, such as 9 below, gets a range without end.
    EXPECT_EQ(curve.clampCache.timeEnd, 2.0f);

    EXPECT_EQ(curve.EvaluateClamp(-4.0f), 10.0f);
    EXPECT_EQ(curve.clampCache.time, -1004.0f);
    EXPECT_EQ(curve.clampCache.timeEnd, 1.0f);
    EXPECT_EQ(curve.clampCache.index, 1); // left as it was
    EXPECT_EQ(curve.EvaluateClamp(9.0f), 20.0f);
    EXPECT_EQ(curve.clampCache.timeEnd, kInf);
    EXPECT_EQ(curve.cache.time, kInf); // the wrap-mode cache is separate
}

TEST(AnimationCurve, Vector3fStepsOnlyTheSteppedComponent)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> b(1.0f, Vector3f(1, 2, 3));
    b.inSlope = Vector3f(0, kInf, 0);
    curve.AddKey(a);
    curve.AddKey(b);
    // The slopes are judged component by component: y holds 0, while x and z follow the smoothstep
    // to half of 1 and half of 3.
    Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 1.5f);
    // The step holds only inside the segment; past the last key y takes that key's value.
    Vector3f after = curve.EvaluateClamp(5.0f);
    EXPECT_EQ(after.y, 2.0f);
}

TEST(AnimationCurve, QuaternionStepsAllComponents)
{
    AnimationCurveQuat curve;
    KeyframeTpl<Quaternionf> a(0.0f, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> b(1.0f, Quaternionf(1, 1, 1, 0));
    curve.AddKey(a);
    curve.AddKey(b);
    Quaternionf smooth = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(smooth.x, 0.5f);
    EXPECT_FLOAT_EQ(smooth.w, 0.5f); // not normalised

    // Infinity in y alone is enough to hold all four components, unlike the vector curve, where
    // the others go on blending.
    curve.GetKey(1).inSlope = Quaternionf(0, kInf, 0, 0);
    // Throws away the coefficients cached by the first evaluation at 0.5, so that the slope
    // written through the key reference takes effect.
    curve.InvalidateCache();
    Quaternionf held = curve.EvaluateClamp(0.5f);
    EXPECT_EQ(held, Quaternionf(0, 0, 0, 1));
    float begin, end;
    curve.GetRange(begin, end);
    EXPECT_EQ(end, 1.0f);
}

TEST(AnimationCurve, StoredFormByteForByte)
{
    AnimationCurve curve = Curve({Key(0, 1, 2, 3), Key(0.5f, -1, 0, kInf)}, kWrapPingPong, kWrapRepeat);
    std::vector<uint8_t> bytes = WriteValue(curve);
    // The modes are compared as stored numbers, ping-pong as 0 and repeat as 1, and the infinite
    // slope is stored like any other float.
    EXPECT_EQ(bytes, CurveBytes({Key(0, 1, 2, 3), Key(0.5f, -1, 0, kInf)}, 0, 1));
    ASSERT_EQ(bytes.size(), 4u + 32u + 8u);

    AnimationCurve copy;
    copy.Evaluate(0.0f);
    // ReadValue returns the number of bytes consumed, so all 44 must be used. Writing the copy out
    // again then closes the round trip.
    EXPECT_EQ(ReadValue(copy, bytes), bytes.size());
    EXPECT_EQ(copy.cache.time, kInf);
    EXPECT_EQ(copy.GetPreInfinity(), 0);
    EXPECT_EQ(copy.GetPostInfinity(), 1);
    EXPECT_EQ(WriteValue(copy), bytes);
}

TEST(AnimationCurve, TypeTree)
{
    AnimationCurve curve;
    TypeTreeNode root;
    BuildTypeTree(curve, "m_Curve", AnimationCurve::GetTypeString(), root);
    EXPECT_EQ(root.m_Type, "AnimationCurve");
    EXPECT_EQ(root.m_Version, 2);
    ASSERT_EQ(root.m_Children.size(), 3u);
    const TypeTreeNode& keys = Child(root, 0);
    EXPECT_EQ(keys.m_Name, "m_Curve");
    EXPECT_EQ(keys.m_Type, "vector");
    EXPECT_EQ(keys.m_MetaFlag & 1u, 1u);
    // The path begins below the root, so m_Curve here is the vector child and not the root, which
    // was built under the same name. Its element is sixteen bytes, four floats.
    const TypeTreeNode* data = FindTypeTreeNodeByPath(root, "m_Curve.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "Keyframe");
    EXPECT_EQ(data->m_ByteSize, 16);
    const char* fields[] = {"time", "value", "inSlope", "outSlope"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Child(*data, i).m_Name, fields[i]);
        EXPECT_EQ(Child(*data, i).m_Type, "float");
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Curve.Array.size")->m_Type, "int");
    EXPECT_EQ(Child(root, 1).m_Name, "m_PreInfinity");
    EXPECT_EQ(Child(root, 1).m_Type, "int");
    EXPECT_EQ(Child(root, 2).m_Name, "m_PostInfinity");
    EXPECT_EQ(Child(root, 2).m_ByteSize, 4);
    EXPECT_EQ(Child(root, 2).m_MetaFlag & 1u, 1u);
}

TEST(AnimationCurve, StoredUnsortedKeysAreSortedOnRead)
{
    AnimationCurve curve;
    // The times arrive as 2, 0, 1, and evaluating to 10 at time 1 shows that the values moved
    // together with their times. The stored mode 2 clamps, so times outside the keys give 0 and
    // 20.
    ReadValue(curve, CurveBytes({Key(2, 20), Key(0, 0), Key(1, 10)}, 2, 2));
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 20.0f);
}

TEST(AnimationCurve, ZeroLengthRangeClamps)
{
    // Both keys sit at time 1, so the range has length 0, and wrapping into it would divide by
    // zero. The modes tried, the unknown 9 among them, hold the ends instead: 4 before time 1 and
    // 6 from it on.
    for (int mode : {0, 1, 2, 9})
    {
        AnimationCurve curve;
        // The keys come from stored bytes because AddKey would refuse the second one at time 1.
        ReadValue(curve, CurveBytes({Key(1, 4), Key(1, 6)}, mode, mode));
        EXPECT_EQ(curve.Evaluate(0.0f), 4.0f) << mode;
        EXPECT_EQ(curve.Evaluate(1.0f), 6.0f) << mode;
        EXPECT_EQ(curve.Evaluate(5.0f), 6.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(0.0f), 4.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(5.0f), 6.0f) << mode;
        EXPECT_FALSE(std::isnan(curve.EvaluateUncached(-2.0f))) << mode;
    }
}

TEST(AnimationCurve, NaNTimeGivesTheFirstValue)
{
    // Ordered comparisons with NaN are false, so range checks alone cannot place such a time; the
    // first key's value is the fixed answer.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int mode : {0, 1, 2})
    {
        AnimationCurve curve = Curve({Key(0, 3), Key(1, 5)}, mode, mode);
        EXPECT_EQ(curve.Evaluate(nan), 3.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(nan), 3.0f) << mode;
    }
}

TEST(AnimationCurve, StoredKeysWithNaNTimesAreDroppedWithAnError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ScopedLogCapture capture;
    AnimationCurve curve;
    ReadValue(curve, CurveBytes({Key(1, 10), Key(nan, 99), Key(0, 0)}, 2, 2));
    EXPECT_TRUE(HasMessage(capture, "AnimationCurve: 1 keys with a time that is not a number were dropped"));
    // The NaN key is gone and the other two are sorted. Halfway between the values 0 and 10 the
    // smoothstep gives 5.
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
}

TEST(AnimationCurve, StoredKeyOrderAndNaNTimesAtEveryPosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        // Times as written to the stream; `read` has the times expected back. A key's value is its
        // index in this list.
        std::vector<float> stored;
        std::vector<float> read;
        bool dropped;
    };
    const Row rows[] = {
        {{0, 1, 1, 2}, {0, 1, 1, 2}, false}, // equal times keep their places
        {{nan, 0, 1}, {0, 1}, true},         {{0, 1, nan}, {0, 1}, true},      {{nan}, {}, true},
        {{2, 1, 0}, {0, 1, 2}, false},       {{1, nan, 0, nan}, {0, 1}, true},
    };
    for (const Row& row : rows)
    {
        std::vector<Keyframe> keys;
        for (size_t i = 0; i < row.stored.size(); ++i)
            keys.push_back(Key(row.stored[i], float(i)));
        ScopedLogCapture capture;
        AnimationCurve curve;
        ReadValue(curve, CurveBytes(keys, 2, 2));
        ASSERT_EQ(size_t(curve.GetKeyCount()), row.read.size()) << row.stored.size();
        for (size_t i = 0; i < row.read.size(); ++i)
            EXPECT_EQ(curve.GetKey(int(i)).time, row.read[i]) << i;
        // Looks for the error by its text, so that rows without NaN times are also checked for not
        // reporting one.
        bool dropped = false;
        for (const std::string& text : capture.Texts())
            dropped |= text.find("not a number were dropped") != std::string::npos;
        EXPECT_EQ(dropped, row.dropped) << row.stored.size();
    }
    // Equal stored times keep their stored order.
    AnimationCurve curve;
    // Two keys at one time make a jump in the curve, so exchanging the values 6 and 7 would change
    // it on both sides of time 1.
    ReadValue(curve, CurveBytes({Key(0, 5), Key(1, 6), Key(1, 7)}, 2, 2));
    EXPECT_EQ(curve.GetKey(1).value, 6.0f);
    EXPECT_EQ(curve.GetKey(2).value, 7.0f);
}

TEST(AnimationCurve, TruncatedStoredCurveReadsEmpty)
{
    ScopedLogCapture capture;
    std::vector<uint8_t> bytes = CurveBytes({Key(0, 1), Key(1, 2)}, 2, 2);
    bytes[0] = 0xFF; // a count far beyond the bytes present
    bytes[1] = 0xFF;
    // The curve starts with a key of its own, so a failed read that kept the old content would
    // show up as a count of 1.
    AnimationCurve curve = Curve({Key(5, 5)});
    ReadValue(curve, bytes);
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_GE(capture.Count(), 1u);
}

TEST(AnimationCurve, KeysFromAResourceImage)
{
    CurveResourceImage image({Key(0, 1, 0, 0), Key(2, 3, 0, 0)}, 8);
    ASSERT_TRUE(image.Image().IsLoaded());
    AnimationCurve curve;
    // The keys begin after eight filler bytes, which is the offset passed here. Two different
    // modes show that reading goes back to the stream after the keys.
    EXPECT_TRUE(image.Read(curve, 2, 8, kWrapRepeat, kWrapClamp));
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKeys()[1].time, 2.0f);
    EXPECT_EQ(curve.GetKeys()[1].value, 3.0f);
    EXPECT_EQ(curve.GetPreInfinity(), kWrapRepeat);
    EXPECT_EQ(curve.GetPostInfinity(), kWrapClamp);
}

// Ordered keys are read where they lie in the image; keys that need repair are copied and repaired, and the
// image is never written.
TEST(AnimationCurve, ImageKeysAreBorrowedWhenOrderedAndCopiedWhenRepaired)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        std::vector<Keyframe> keys;
        uint32_t offset; // of the keys in the image
        bool borrowed;
        std::vector<float> times;
    };
    // The first row is sorted and aligned, so its keys can be used in place. Sorting, dropping a
    // NaN key, or reading from offset 9, where the floats are off a four-byte boundary, takes a
    // copy.
    const std::vector<Row> rows = {
        {"ordered", {Key(0, 1), Key(1, 2), Key(2, 3)}, 8, true, {0, 1, 2}},
        {"unordered", {Key(2, 3), Key(0, 1), Key(1, 2)}, 8, false, {0, 1, 2}},
        {"a NaN time", {Key(0, 1), Key(kNaN, 5), Key(2, 3)}, 8, false, {0, 2}},
        {"misaligned", {Key(0, 1), Key(1, 2)}, 9, false, {0, 1}},
    };
    for (const Row& row : rows)
    {
        CurveResourceImage image(row.keys, row.offset);
        ASSERT_TRUE(image.Image().IsLoaded()) << row.name;
        AnimationCurve curve;
        curve.Evaluate(0.5f); // a cache the read must invalidate
        std::optional<ScopedLogCapture> capture;
        // The NaN row is the one that loses a key, three stored and two read, and the drop logs an
        // error for the capture to take.
        if (row.times.size() != row.keys.size())
            capture.emplace();
        EXPECT_TRUE(image.Read(curve, uint32_t(row.keys.size()), row.offset)) << row.name;
        EXPECT_EQ(curve.cache.time, kInf) << row.name;
        EXPECT_EQ(curve.KeysAreBorrowed(), row.borrowed) << row.name;
        ASSERT_EQ(curve.GetKeyCount(), int(row.times.size())) << row.name;
        // GetKeys is used for looking, since GetKey on a non-const curve hands out a writable key
        // and so copies borrowed ones first. That would spoil the address check below.
        for (size_t i = 0; i < row.times.size(); ++i)
            EXPECT_EQ(curve.GetKeys()[i].time, row.times[i]) << row.name;
        if (row.borrowed)
        {
            EXPECT_EQ(static_cast<const void*>(curve.GetKeys().data()),
                      static_cast<const void*>(image.Data() + row.offset))
                << row.name;
        }
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), curve.EvaluateUncached(0.5f)) << row.name;
        // A copy owns its keys.
        AnimationCurve copy = curve;
        // Otherwise the copy would hold pointers into an image whose lifetime it has no part in.
        EXPECT_FALSE(copy.KeysAreBorrowed()) << row.name;
        EXPECT_TRUE(image.Unchanged()) << row.name;
    }
    // Keys past the image's end, or more of them than it holds: no keys.
    CurveResourceImage image({Key(0, 1), Key(1, 2)}, 8);
    // The image holds 8 + 32 bytes. The first offset is far past its end, and three keys would
    // need 48 bytes from offset 8. 0x80000000 keys of 16 bytes overflow 32 bits to exactly 0, so a
    // size computed in 32 bits would seem to fit.
    for (const auto& [count, offset] : {std::pair<uint32_t, uint32_t>{2, 1u << 20}, {3, 8}, {0x80000000u, 8}})
    {
        AnimationCurve curve;
        EXPECT_TRUE(image.Read(curve, count, offset)) << count << " at " << offset;
        EXPECT_EQ(curve.GetKeyCount(), 0) << count << " at " << offset;
        EXPECT_FALSE(curve.KeysAreBorrowed());
    }
}

// Each edit of borrowed keys copies them first; the image stays as it was.
TEST(AnimationCurve, EditsOfBorrowedKeysNeverWriteTheImage)
{
    CurveResourceImage image({Key(0, 1), Key(1, 2), Key(2, 3)}, 8);
    ASSERT_TRUE(image.Image().IsLoaded());
    // GetKey counts as an edit because it returns a reference the caller can write through, so the
    // copy has to be made before the reference is handed out.
    const std::vector<std::function<void(AnimationCurve&)>> edits = {
        [](AnimationCurve& c) { c.GetKey(1).value = 9.0f; },
        [](AnimationCurve& c) { c.AddKey(Key(0.5f, 9)); },
        [](AnimationCurve& c) { c.RemoveKey(0); },
        [](AnimationCurve& c) { c.ScaleKeyTimes(3.0f); },
        [](AnimationCurve& c) { c.SmoothTangents(1, 0.5f); },
        [](AnimationCurve& c)
        {
            const Keyframe one[] = {Key(5, 5)};
            c.Assign(one, 1);
        },
        [](AnimationCurve& c)
        {
            const Keyframe two[] = {Key(7, 7), Key(6, 6)};
            c.SetKeys(two, 2);
        },
        // A second read into the same curve reads into storage of its own.
        [&image](AnimationCurve& c) { image.Read(c, 0, 8); },
    };
    for (size_t e = 0; e < edits.size(); ++e)
    {
        AnimationCurve curve;
        ASSERT_TRUE(image.Read(curve, 3, 8)) << e;
        // The keys must start out borrowed, or the edit would have nothing to copy and the checks
        // after it would pass without meaning.
        ASSERT_TRUE(curve.KeysAreBorrowed()) << e;
        edits[e](curve);
        EXPECT_FALSE(curve.KeysAreBorrowed()) << e;
        EXPECT_TRUE(image.Unchanged()) << e;
    }
}

TEST(AnimationCurve, InfiniteTimesHoldTheEndsWithoutSpoilingTheCache)
{
    // Wrapping an infinite time into the key range would end in NaN, so such a time holds the end
    // on its side, also in the unknown mode 5.
    for (int mode : {0, 1, 2, 5})
    {
        AnimationCurve curve = Curve({Key(0, 3), Key(1, 5)}, mode, mode);
        EXPECT_EQ(curve.Evaluate(kInf), 5.0f) << mode;
        EXPECT_EQ(curve.Evaluate(-kInf), 3.0f) << mode;
        EXPECT_EQ(curve.EvaluateUncached(kInf), 5.0f) << mode;
        EXPECT_EQ(curve.EvaluateUncached(-kInf), 3.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(kInf), 5.0f) << mode;
        // A curve that has never seen an infinite time is the yardstick. Infinite or NaN bounds or
        // coefficients left in the cache by the calls above would make the used curve differ from
        // it.
        AnimationCurve reference = Curve({Key(0, 3), Key(1, 5)}, mode, mode);
        EXPECT_EQ(curve.Evaluate(1.25f), reference.Evaluate(1.25f)) << mode;
        EXPECT_EQ(curve.Evaluate(-0.25f), reference.Evaluate(-0.25f)) << mode;
    }
}

TEST(AnimationCurve, AddKeyRefusesANaNTime)
{
    AnimationCurve curve = Curve({Key(0, 3), Key(1, 5)});
    // A NaN time has no place among sorted keys, so it gets the same -1 as a repeated time, and
    // the keys stay as they were.
    EXPECT_EQ(curve.AddKey(Key(std::numeric_limits<float>::quiet_NaN(), 1)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
}

TEST(AnimationCurve, AssignSortsAndRemoveKeyIgnoresBadIndices)
{
    const Keyframe keys[] = {Key(2, 20), Key(0, 0), Key(1, 10)};
    AnimationCurve curve;
    curve.Evaluate(0.5f);
    curve.Assign(keys, 3);
    EXPECT_EQ(curve.cache.time, kInf);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(2).time, 2.0f);
    // Three keys make 0 to 2 the valid indices; one past the end and one below zero are both
    // ignored.
    curve.RemoveKey(3);
    curve.RemoveKey(-1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    // Fills the cache from the segment between times 1 and 2, which stops existing when key 1 is
    // removed.
    curve.Evaluate(1.5f);
    curve.RemoveKey(1);
    EXPECT_EQ(curve.cache.time, kInf);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
}

TEST(AnimationCurve, SetKeysSortsAndKeepsEqualTimes)
{
    // Time 1 comes twice: SetKeys keeps both keys, where AddKey would refuse the second.
    const Keyframe keys[] = {Key(2, 20), Key(0, 0), Key(1, 10), Key(1, 11)};
    AnimationCurve curve;
    curve.Evaluate(0.5f);
    curve.SetKeys(keys, 4);
    EXPECT_EQ(curve.cache.time, kInf);
    EXPECT_EQ(curve.GetKeys().get_memory_label(), kMemDynamicArray);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    // The capacity matches the four keys exactly, with no spare room as growth by doubling could
    // leave.
    EXPECT_EQ(curve.GetKeys().capacity(), 4u);
    const float times[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.GetKey(i).time, times[i]) << i;
    // An empty array empties the curve.
    curve.SetKeys(nullptr, 0);
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
}

// A NaN time sorts after every number (a plain < would not order it, which std::sort may not survive);
// the curve evaluates its numbered keys as before and never reads past its keys.
TEST(AnimationCurve, SetKeysPutsNaNTimesLast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Keyframe> keys;
    // Indices 0, 3 and so on up to 39 make 14 NaN keys and leave 26 with numbers. The numbered
    // times, 40 - i, fall as i rises, so the sort has to reverse them.
    for (int i = 0; i < 40; ++i)
        keys.push_back(i % 3 == 0 ? Key(nan, float(i)) : Key(float(40 - i), float(i)));
    AnimationCurve curve;
    curve.SetKeys(keys.data(), keys.size());
    int numbered = 0;
    // The count is tested first, so GetKey is not asked for an index past the last key when no NaN
    // is found.
    while (numbered < curve.GetKeyCount() && !std::isnan(curve.GetKey(numbered).time))
        ++numbered;
    for (int i = 1; i < numbered; ++i)
        EXPECT_LE(curve.GetKey(i - 1).time, curve.GetKey(i).time);
    // SetKeys keeps NaN keys at the end, unlike a read of stored keys, which drops them.
    for (int i = numbered; i < curve.GetKeyCount(); ++i)
        EXPECT_TRUE(std::isnan(curve.GetKey(i).time)) << i;
    EXPECT_EQ(numbered, 26);

    const Keyframe mixed[] = {Key(nan, 5), Key(1, 10), Key(0, 0)};
    AnimationCurve withNaN;
    withNaN.SetKeys(mixed, 3);
    AnimationCurve plain = Curve({Key(0, 0), Key(1, 10)});
    EXPECT_EQ(withNaN.Evaluate(0.25f), plain.Evaluate(0.25f));
    // The results are not compared. The calls cover times before, on, between and after the
    // numbered keys, where a search could run on into the NaN key or beyond it.
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f, kInf, -kInf, nan})
        (void)withNaN.Evaluate(t);
    const Keyframe allNaN[] = {Key(nan, 1), Key(nan, 2)};
    withNaN.SetKeys(allNaN, 2);
    // With no numbered key to go by, the first key's value is the answer.
    EXPECT_EQ(withNaN.Evaluate(0.0f), 1.0f);
}

TEST(AnimationCurve, SortKeyframesByTimeOrdersEveryKeyKind)
{
    KeyframeVec3 vec[3];
    vec[0].time = 3;
    vec[1].time = -1;
    vec[2].time = 0;
    SortKeyframesByTime(vec, vec + 3);
    EXPECT_EQ(vec[0].time, -1.0f);
    EXPECT_EQ(vec[2].time, 3.0f);
    KeyframeQuat quat[2];
    // Infinity still counts as a number for the order, so it has to move ahead of NaN.
    quat[0].time = std::numeric_limits<float>::quiet_NaN();
    quat[1].time = kInf;
    SortKeyframesByTime(quat, quat + 2);
    EXPECT_EQ(quat[0].time, kInf);
    EXPECT_TRUE(std::isnan(quat[1].time));
}

// (keys, index, weight) → the tangent both sides of the key get.
TEST(AnimationCurve, SmoothTangentsTable)
{
    struct Case
    {
        std::vector<Keyframe> keys;
        int index;
        float weight;
        float slope;
    };
    // The slopes before and after the key are mixed with shares 0.5 + 0.5 * weight and 0.5 - 0.5 *
    // weight. For the middle key at times 0, 1 and 3 they are 2 / 1 = 2 and -2 / 2 = -1, so weight
    // 0 gives 0.5, weight 1 gives 2 and weight -1 gives -1. End keys take the slope to their one
    // neighbour. Times 0.000001 apart count as slope 0, which leaves that row half its right-hand
    // slope, about -0.5.
    const Case cases[] = {
        {{Key(0, 0), Key(1, 2)}, 0, 0.0f, 2.0f},
        {{Key(0, 0), Key(1, 2)}, 1, 0.0f, 2.0f},
        {{Key(0, 0), Key(1, 2), Key(3, 0)}, 1, 0.0f, 0.5f * 2.0f + 0.5f * -1.0f},
        {{Key(0, 0), Key(1, 2), Key(3, 0)}, 1, 1.0f, 2.0f},
        {{Key(0, 0), Key(1, 2), Key(3, 0)}, 1, -1.0f, -1.0f},
        {{Key(0, 0), Key(1, 2), Key(3, 0)}, 2, 0.0f, -1.0f},
        {{Key(0, 0), Key(1, 2), Key(1.000001f, 5), Key(2, 4)}, 2, 0.0f, 0.5f * ((4.0f - 5.0f) / (2.0f - 1.000001f))},
        // The ends get the guard of the middle keys too: no infinite tangent.
        {{Key(1, 0), Key(1, 3), Key(2, 4)}, 0, 0.0f, 0.0f},
        {{Key(1, 0), Key(2, 3), Key(2, 4)}, 2, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        // SetKeys is needed here, as AddKey would refuse the equal times in the last two rows.
        curve.SetKeys(c.keys.data(), c.keys.size());
        // Evaluated first so that the tangent change has something to clear from the cache.
        curve.Evaluate(0.5f);
        curve.SmoothTangents(c.index, c.weight);
        EXPECT_EQ(curve.cache.time, kInf);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).inSlope, c.slope) << c.index << " of " << c.keys.size();
        EXPECT_EQ(curve.GetKey(c.index).inSlope, curve.GetKey(c.index).outSlope);
    }
    // Fewer than two keys, or an index outside the keys: nothing.
    AnimationCurve one = Curve({Key(0, 1, 7, 7)});
    one.SmoothTangents(0, 0.0f);
    EXPECT_EQ(one.GetKey(0).inSlope, 7.0f);
    // Smoothing would give a slope of 1 here, so a 7 that is still in place shows that the indices
    // 2 and -1 wrote nothing.
    AnimationCurve two = Curve({Key(0, 0, 7, 7), Key(1, 1, 7, 7)});
    two.SmoothTangents(2, 0.0f);
    two.SmoothTangents(-1, 0.0f);
    EXPECT_EQ(two.GetKey(1).inSlope, 7.0f);
    EXPECT_EQ(two.GetKey(0).outSlope, 7.0f);
}
