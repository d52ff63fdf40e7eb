/*
 * Checks AnimationClip from its defaults and time range through its stored bytes, rotation
 * compression, type tree, reference pass and change callback. Most storage tests build a clip,
 * write it, compare words at fixed offsets or damage them, then read the bytes into a second clip.
 * The offsets hold only for a clip with a four-letter name and, past the first count, with empty
 * lists before the place looked at. Writing is not free of side effects: it creates the muscle
 * clip when there is none, and several tests call Write for that reason.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Tests/Serialize/TypeTreeWalk.h"

namespace
{
using animationtest::AnimationClipTest;

// Stored offsets of a clip named "Clip" (8 bytes of name).
constexpr size_t kRotationCountAt = 16;
// Six list counts of 4 bytes each fill offsets 16 to 39 when the lists are empty, so this third
// one stands at 16 + 2 * 4 = 24. It moves as soon as a list before it holds anything.
constexpr size_t kPositionCountAt = 24;
// The sample rate at 40, the wrap mode at 44 and 24 bytes of bounds from 48 bring the size field
// to 72, with the muscle clip right after it.
constexpr size_t kMuscleClipSizeAt = 72;
constexpr size_t kMuscleClipAt = 76;

// Copies instead of casting the pointer, so the offset needs no alignment. Nothing checks the
// range: offset + 4 must not exceed the size of the array. The word is read in the machine's byte
// order, and the expected values assume little-endian.
uint32_t StoredWord(const ByteArray& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

void PatchWord(ByteArray& bytes, size_t offset, uint32_t word)
{
    std::memcpy(bytes.data() + offset, &word, 4);
}
} // namespace

TEST_F(AnimationClipTest, ConstructsWithTheStoredDefaults)
{
    AnimationClip& clip = NewClip();
    EXPECT_EQ(clip.GetSampleRate(), 60.0f);
    EXPECT_FALSE(clip.GetCompressed());
    EXPECT_TRUE(clip.GetUseHighQualityCurve());
    EXPECT_EQ(clip.GetWrapMode(), 0);
    EXPECT_EQ(clip.GetAnimationType(), 1);
    EXPECT_EQ(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetAllocator().GetBlockSize(), 4096u);
    EXPECT_EQ(clip.GetAllocator().GetBlockCount(), 0);
    EXPECT_FALSE(clip.IsAnimatorMotion());
    EXPECT_FALSE(clip.HasEvents());
    // The clip object itself has to start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&clip) % 16, 0u);
    // Types 2 and 3 count as animator motions, while the default type 1 does not.
    for (int type : {2, 3})
    {
        clip.SetAnimationType(type);
        EXPECT_TRUE(clip.IsAnimatorMotion()) << type;
    }
}

TEST_F(AnimationClipTest, RangeAndLengthCases)
{
    float start = 0.0f, stop = 0.0f;
    AnimationClip& empty = NewClip();
    empty.GetRange(start, stop);
    EXPECT_EQ(start, 0.0f);
    // A clip without keys or events has the range 0 to 1, not an empty one.
    EXPECT_EQ(stop, 1.0f);
    EXPECT_EQ(empty.GetLength(), 1.0f);

    AnimationClip& references = NewClip();
    PPtrCurve pptr;
    pptr.curve.push_back(PPtrKeyframe{0.0f, {}});
    pptr.curve.push_back(PPtrKeyframe{1.0f, {}});
    references.GetPPtrCurves().push_back(pptr);
    references.GetRange(start, stop);
    EXPECT_EQ(start, 0.0f);
    // The last reference key stays visible for one more frame: at the default rate of 60, keys at
    // 0 and 1 give a stop of 1 + 1/60.
    EXPECT_EQ(stop, 1.0f + 1.0f / 60.0f);

    // A rate of 0 (or one that is not finite) adds nothing to the last key.
    for (float rate : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        AnimationClip& noRate = NewClip();
        noRate.GetPPtrCurves().push_back(pptr);
        noRate.SetSampleRate(rate);
        noRate.GetRange(start, stop);
        EXPECT_EQ(stop, 1.0f) << rate;
    }

    AnimationClip& legacy = NewClip();
    legacy.GetPositionCurves().push_back(PositionCurve("a", {{0.5f, {}}, {1.0f, {}}}));
    legacy.GetFloatCurves().push_back(FloatCurveOf("m_LocalScale.x", {{0.75f, 1.0f}, {2.0f, 0.0f}}));
    legacy.GetRange(start, stop);
    // The range spans all the curves: the earliest first key (0.5 against 0.75) and the latest
    // last key (2.0 against 1.0).
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(stop, 2.0f);
    // The length is the stop time, not the distance from start to stop, which would be 1.5 here.
    EXPECT_EQ(legacy.GetLength(), 2.0f);

    // Events count by their stored order, never sorted: the first as the earliest, the last as the latest.
    AnimationClip& events = NewClip();
    events.GetEvents() = {Event(0.5f, "first"), Event(3.0f, "middle"), Event(1.5f, "last")};
    events.GetRange(start, stop);
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(stop, 1.5f);
}

TEST_F(AnimationClipTest, TheRangeIsCachedUntilTheNextLoad)
{
    AnimationClip& clip = NewClip();
    float start = 0.0f, stop = 0.0f;
    // This call on the empty clip fills the cache with 0 to 1. The curve added next leaves the
    // cache alone, so code that edits curves directly keeps getting the old range.
    clip.GetRange(start, stop);
    clip.GetRotationCurves().push_back(RotationCurve("", {{0.0f, {}}, {4.0f, {}}}));
    clip.GetRange(start, stop);
    EXPECT_EQ(stop, 1.0f);
    // The after-load step drops the cache, and the next query finds the key at 4.
    clip.OnAfterLoad(0);
    clip.GetRange(start, stop);
    EXPECT_EQ(stop, 4.0f);
}

TEST_F(AnimationClipTest, AnimatorClipLengthComesFromItsMuscleClip)
{
    AnimationClip& clip = NewClip();
    clip.GetPositionCurves().push_back(PositionCurve("a", {{0.0f, {}}, {5.0f, {}}}));
    clip.SetAnimationType(2);
    // Called for its side effect: the write creates the muscle clip whose times are set below.
    ByteArray bytes = Write(clip);
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    clip.GetMuscleClip()->m_StartTime = 0.2f;
    clip.GetMuscleClip()->m_StopTime = 1.2f;
    // For an animator type the length is stop minus start, 1.2 - 0.2, and the position curve that
    // ends at 5 is ignored. The subtraction rounds, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(clip.GetLength(), 1.0f);
    clip.SetAnimationType(1);
    // The muscle clip is still there, but type 1 goes back to the curves, so the type decides
    // which source is used.
    EXPECT_EQ(clip.GetLength(), 5.0f);
}

TEST_F(AnimationClipTest, ADefaultClipStoresTheEmptyListsAndA1688ByteMuscleClip)
{
    AnimationClip& clip = NewClip();
    ByteArray bytes = Write(clip);
    // The last 12 bytes are three zero counts: the bindings, the reference curve mapping and the
    // events. The total is 76 + 1688 + 12 = 1776.
    ASSERT_EQ(bytes.size(), kMuscleClipAt + 1688 + 12);
    EXPECT_EQ(StoredWord(bytes, 8), 1u); // m_AnimationType
    EXPECT_EQ(StoredWord(bytes, 12), 0x0100u); // not compressed, high-quality curves, padding
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(StoredWord(bytes, kRotationCountAt + 4 * i), 0u) << i;
    float rate = 0.0f;
    std::memcpy(&rate, bytes.data() + 40, 4);
    EXPECT_EQ(rate, 60.0f);
    // The size field is a value the clip carries, not a measure of what follows: it is 0 here
    // although 1688 bytes of muscle clip come next.
    EXPECT_EQ(StoredWord(bytes, kMuscleClipSizeAt), 0u);
    // The write made the muscle clip and kept it.
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(StoredWord(bytes, kMuscleClipAt + 1132), 134u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(StoredWord(bytes, kMuscleClipAt + 1688 + 4 * i), 0u) << i;
}

TEST_F(AnimationClipTest, OneBindingIsStoredAsTwentyBytesFollowedByTheMapping)
{
    AnimationClip& clip = NewClip();
    GenericBinding binding;
    // Each byte of the path and attribute differs from its neighbours, so a swapped byte order or
    // a shifted field cannot pass unnoticed.
    binding.path = 0x11223344;
    binding.attribute = 0x55667788;
    binding.script = 0;
    binding.classID = 0xABCD;
    binding.customType = 0x21;
    binding.isPPtrCurve = 1;
    clip.GetBindingConstant().genericBindings.push_back(binding);
    ByteArray bytes = Write(clip);
    const size_t at = kMuscleClipAt + 1688;
    // The binding takes 4 bytes of path, 4 of attribute, 8 of script reference, 2 of class ID and
    // 1 for each of the last two fields, 20 in all. With its count and the two empty lists after
    // it, the tail is 32 bytes.
    const uint8_t expected[] = {1,    0,    0,    0,                   // count
                                0x44, 0x33, 0x22, 0x11,                // path
                                0x88, 0x77, 0x66, 0x55,                // attribute
                                0,    0,    0,    0,    0, 0, 0, 0,    // script: file ID, path ID
                                0xCD, 0xAB, 0x21, 0x01,                // classID, customType, isPPtrCurve
                                0,    0,    0,    0,                   // pptrCurveMapping
                                0,    0,    0,    0};                  // m_Events
    // Stops the test on a wrong size, since the memcmp below would otherwise read beyond a shorter
    // array.
    ASSERT_EQ(bytes.size(), at + sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data() + at, expected, sizeof(expected)), 0);

    AnimationClip& read = ReadNew(bytes);
    ASSERT_EQ(read.GetBindingConstant().genericBindings.size(), 1u);
    const GenericBinding& back = read.GetBindingConstant().genericBindings[0];
    EXPECT_EQ(back.path, binding.path);
    EXPECT_EQ(back.attribute, binding.attribute);
    EXPECT_EQ(back.classID, binding.classID);
    EXPECT_EQ(back.customType, binding.customType);
    EXPECT_EQ(back.isPPtrCurve, 1);
}

// Runs the same clip through both rotation forms. The fields are checked one by one first, so that
// a failure names the field and not just a difference in bytes.
TEST_F(AnimationClipTest, PlainAndCompressedClipsWriteReadWriteTheSameBytes)
{
    for (bool compressed : {false, true})
    {
        AnimationClip& clip = NewClip("Walk");
        FillClip(clip);
        clip.SetCompressed(compressed);
        ByteArray bytes = Write(clip);
        AnimationClip& read = ReadNew(bytes);
        EXPECT_STREQ(read.GetName(), "Walk");
        EXPECT_EQ(read.GetCompressed(), compressed);
        ASSERT_EQ(read.GetRotationCurves().size(), 2u) << compressed;
        EXPECT_EQ(read.GetRotationCurves()[1].path, "Body/Arm");
        ASSERT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 3);
        // The time of the middle key has to come back exactly, even from the compressed form.
        EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKey(1).time, 0.5f);
        ASSERT_EQ(read.GetPositionCurves().size(), 1u);
        EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKey(1).value.z, 5.0f);
        EXPECT_EQ(read.GetScaleCurves()[0].path, "Body/Arm");
        ASSERT_EQ(read.GetFloatCurves().size(), 2u);
        EXPECT_EQ(read.GetFloatCurves()[1].attribute, "material._Color.r");
        EXPECT_EQ(read.GetFloatCurves()[0].classID, int(ClassID::Transform));
        ASSERT_EQ(read.GetPPtrCurves().size(), 1u);
        EXPECT_EQ(read.GetPPtrCurves()[0].classID, 212);
        ASSERT_EQ(read.GetEvents().size(), 2u);
        EXPECT_EQ(read.GetEvents()[1].data, "done");
        EXPECT_EQ(read.GetEvents()[1].intParameter, 7);
        EXPECT_EQ(read.GetSampleRate(), 30.0f);
        EXPECT_EQ(read.GetWrapMode(), 2);
        EXPECT_EQ(read.GetBounds().GetCenter().y, 2.0f);
        ASSERT_NE(read.GetMuscleClip(), nullptr);
        // Also proves that packing is stable: curves unpacked from a compressed clip must pack
        // again into the very same bytes, so repeated saves do not drift.
        EXPECT_TRUE(SameBytes(Write(read), bytes)) << compressed;
        if (compressed)
        {
            // The offset still applies because "Walk" is as long as "Clip". The two rotation
            // curves went to the compressed list instead.
            EXPECT_EQ(StoredWord(bytes, kRotationCountAt), 0u); // m_RotationCurves of "Walk" holds nothing
        }
    }
}

TEST_F(AnimationClipTest, TheTypeTreeDescribesEveryWrittenByteWithTheMuscleClip)
{
    for (bool compressed : {false, true})
    {
        AnimationClip& clip = NewClip("Walk");
        FillClip(clip);
        clip.SetCompressed(compressed);
        clip.SetAnimationType(AnimationClip::kGeneric);
        GenericBinding binding{};
        binding.path = 7;
        clip.GetBindingConstant().genericBindings.push_back(binding);
        clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());
        // A clip without a muscle clip yet is described with a default one, which its write then creates.
        TypeTreeNode before;
        GenerateTypeTree(clip, before, kTransferNone);
        ByteArray first = Write(clip);
        std::string failedAt;
        size_t endedAt = 0;
        // The walk follows the tree over the bytes, and on failure the message names the node and
        // the offset where it stopped.
        EXPECT_TRUE(serializetest::TypeTreeCoversBytes(before, first.data(), first.size(), failedAt, endedAt))
            << compressed << " at " << failedAt << ", ended at " << endedAt << " of " << first.size();

        // Every array of the muscle clip filled in the clip's own allocator.
        motorig::ClipMuscleConstant* muscle = clip.GetMuscleClip();
        // The write above created this muscle clip. Without it there would be nothing to fill.
        ASSERT_NE(muscle, nullptr);
        motorig::memory::ChainedAllocator& allocator = clip.GetAllocator();
        motorig::Clip* samples = muscle->m_Clip.Get();
        ASSERT_NE(samples, nullptr);
        ASSERT_TRUE(motorig::AllocateOffsetPtrArray(samples->m_StreamedClip.dataSize,
                                                    samples->m_StreamedClip.data, allocator, true, 3));
        ASSERT_TRUE(motorig::AllocateOffsetPtrArray(samples->m_DenseClip.m_SampleArraySize,
                                                    samples->m_DenseClip.m_SampleArray, allocator, true, 5));
        ASSERT_TRUE(motorig::AllocateOffsetPtrArray(samples->m_ConstantClip.dataSize,
                                                    samples->m_ConstantClip.data, allocator, true, 2));
        ASSERT_TRUE(motorig::AllocateOffsetPtrArray(samples->m_Binding->m_Count,
                                                    samples->m_Binding->m_ValueArray, allocator, false, 4));
        ASSERT_TRUE(motorig::AllocateOffsetPtrArray(muscle->m_ValueArrayDeltaCount, muscle->m_ValueArrayDelta,
                                                    allocator, true, 6));
        ByteArray bytes = Write(clip);
        // The counts were already stored as zeros, so only elements add bytes: 10 samples of 4
        // bytes, 4 bound values of 16 and 6 deltas of 8, which makes 40 + 64 + 48 = 152 more than
        // the first write.
        EXPECT_EQ(bytes.size(), first.size() + 4 * (3 + 5 + 2) + 16 * 4 + 8 * 6);
        TypeTreeNode tree;
        GenerateTypeTree(clip, tree, kTransferNone);
        // The tree describes the layout and not the content, so neither creating the muscle clip
        // nor filling its arrays may change it.
        EXPECT_TRUE(CompareTypeTrees(before, tree));
        EXPECT_TRUE(serializetest::TypeTreeCoversBytes(tree, bytes.data(), bytes.size(), failedAt, endedAt))
            << compressed << " at " << failedAt << ", ended at " << endedAt << " of " << bytes.size();

        const TypeTreeNode* node = FindTypeTreeNodeByPath(tree, "m_MuscleClip");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), "ClipMuscleConstant");
        EXPECT_EQ(node->m_Version, 2);
        // Fields 13 to 15 of the clip's stored form in their order.
        auto field =
            std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                         [](const TypeTreeNode& child) { return child.m_Name == "m_MuscleClipSize"; });
        ASSERT_NE(field, tree.m_Children.end());
        // Each increment moves to the next sibling. The iterator ends on m_ClipBindingConstant, so
        // the element before it, which is erased below, is m_MuscleClip.
        EXPECT_EQ((++field)->m_Name, "m_MuscleClip");
        EXPECT_EQ((++field)->m_Name, "m_ClipBindingConstant");
        // Without the muscle clip's nodes the tree no longer matches the bytes.
        tree.m_Children.erase(std::prev(field));
        EXPECT_FALSE(serializetest::TypeTreeCoversBytes(tree, bytes.data(), bytes.size(), failedAt, endedAt));
    }
}

TEST_F(AnimationClipTest, APlainClipIgnoresStoredCompressedCurvesAndTheOtherWayRound)
{
    AnimationClip& plain = NewClip();
    FillClip(plain);
    plain.SetCompressed(true);
    // With the flag set, the rotations are written to the compressed list and the plain list is
    // stored empty.
    ByteArray compressedBytes = Write(plain);
    // Flip the flag: the stored rotation list (empty) is used and the compressed one dropped.
    compressedBytes[12] = 0;
    AnimationClip& read = ReadNew(compressedBytes);
    EXPECT_TRUE(read.GetRotationCurves().empty());
    // Positions are stored outside the compressed rotation list, so flipping the flag does not
    // affect them.
    EXPECT_EQ(read.GetPositionCurves().size(), 1u);
}

TEST_F(AnimationClipTest, ResizeTrimmedKeepsNoSpareCapacity)
{
    struct Case
    {
        size_t held;
        size_t capacity;
    };
    // One case grows from 0 to 3 within the spare room, the other shrinks from 5 to 3. Both must
    // end with a capacity of exactly 3, which a plain resize would leave at 8.
    for (const Case& c : {Case{0, 8}, Case{5, 8}})
    {
        std::vector<Vector3Curve> curves;
        curves.reserve(c.capacity);
        curves.resize(c.held);
        ResizeTrimmed(curves, 3);
        EXPECT_EQ(curves.size(), 3u) << c.held;
        EXPECT_EQ(curves.capacity(), 3u) << c.held;
    }
    std::vector<Vector3Curve> exact;
    exact.reserve(8);
    exact.resize(3);
    exact[2].path = "kept";
    const Vector3Curve* storage = exact.data();
    ResizeTrimmed(exact, 3);
    // When the size is already right, nothing is touched: the spare capacity of 8 stays, and so do
    // the storage and the elements.
    EXPECT_EQ(exact.capacity(), 8u);
    EXPECT_EQ(exact.data(), storage);
    EXPECT_EQ(exact[2].path, "kept");
    // Growth into exactly the capacity stays in place.
    std::vector<Vector3Curve> full;
    full.reserve(4);
    full.resize(2);
    storage = full.data();
    ResizeTrimmed(full, 4);
    EXPECT_EQ(full.data(), storage);
    // A new record has empty strings and keys and both infinity modes 2.
    EXPECT_EQ(full[3].curve.GetKeyCount(), 0);
    EXPECT_EQ(full[3].curve.GetPreInfinity(), 2);
    EXPECT_EQ(full[3].curve.GetPostInfinity(), 2);
}

TEST_F(AnimationClipTest, ConsistencyRepairsUnknownAnimationTypes)
{
    // The two values just outside the known range of 1 to 3.
    for (int32_t type : {0, 4})
    {
        AnimationClip& clip = NewClip();
        clip.SetAnimationType(2);
        clip.GetBindingConstant().genericBindings.push_back(GenericBinding());
        clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());
        // Gives the clip a muscle clip, and with it allocator blocks, while the type is still
        // valid, so the repair has something to remove.
        Write(clip);
        ASSERT_NE(clip.GetMuscleClip(), nullptr);
        clip.SetAnimationType(type);
        // A size other than 0, so that the reset can be seen.
        clip.SetMuscleClipSize(100);
        clip.CheckConsistency();
        EXPECT_EQ(clip.GetAnimationType(), 1) << type;
        EXPECT_EQ(clip.GetMuscleClip(), nullptr);
        EXPECT_EQ(clip.GetMuscleClipSize(), 0u);
        EXPECT_EQ(clip.GetAllocator().GetBlockCount(), 0);
        EXPECT_TRUE(clip.GetBindingConstant().genericBindings.empty());
        // The storage has to be released as well; clearing the list alone would keep its capacity.
        EXPECT_EQ(clip.GetBindingConstant().genericBindings.capacity(), 0u);
        EXPECT_TRUE(clip.GetBindingConstant().pptrCurveMapping.empty());
    }
    AnimationClip& kept = NewClip();
    kept.SetAnimationType(3);
    kept.CheckConsistency();
    EXPECT_EQ(kept.GetAnimationType(), 3);
}

TEST_F(AnimationClipTest, NegativeKeyTimesWarnOncePerCompression)
{
    AnimationClip& clip = NewClip("Early");
    clip.GetRotationCurves().push_back(RotationCurve("a", {{-0.5f, {}}, {1.0f, {}}}));
    clip.GetRotationCurves().push_back(RotationCurve("b", {{-0.5f, {}}, {1.0f, {}}}));
    // Capturing starts here, so only messages from the compression below are counted.
    ScopedLogCapture log;
    std::vector<CompressedAnimationCurve> out;
    clip.CompressRotationCurves(out);
    // Both curves start at -0.5, yet the warning comes once for the clip and not once for each
    // curve.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].find("Animation Clip Early contains negative time keys. This may cause your animation to look "
                              "wrong, as negative time keys are not supported in compressed animation clips!"),
              0u);
    ASSERT_EQ(out.size(), 2u);
    // Still compressed, its times moved to start at 0.
    std::string path;
    AnimationCurveQuat back;
    ASSERT_TRUE(UnpackRotationCurve(out[0], path, back));
    EXPECT_EQ(back.GetKey(0).time, 0.0f);
    // The whole curve moves by the same amount: with -0.5 shifted to 0, the key at 1 lands on 1.5
    // and the spacing is kept.
    EXPECT_FLOAT_EQ(back.GetKey(1).time, 1.5f);
}

TEST_F(AnimationClipTest, CompressedSlopesAreFourPerKeyUnlessAKeyDiffers)
{
    AnimationClip& clip = NewClip();
    clip.GetRotationCurves().push_back(RotationCurve("a", {{0.0f, {}}, {1.0f, {}}, {2.0f, {}}}));
    std::vector<CompressedAnimationCurve> out;
    clip.CompressRotationCurves(out);
    // The helper gives every key equal in and out slopes, so one quaternion per key is enough: 3 *
    // 4 = 12 values.
    EXPECT_EQ(out[0].m_Slopes.m_NumItems, 3u * 4u);
    // One key whose slopes differ switches the whole curve to the long form, in which every key
    // stores both: 3 * 8 = 24 values.
    clip.GetRotationCurves()[0].curve.GetKey(1).outSlope = Quaternionf(0.5f, 0, 0, 0);
    // The same output vector is passed again. Its first record must describe the new curve, so the
    // results replace the old ones and are not appended.
    clip.CompressRotationCurves(out);
    EXPECT_EQ(out[0].m_Slopes.m_NumItems, 3u * 8u);
}

TEST_F(AnimationClipTest, ARecordThatDoesNotUnpackGivesAnEmptyCurveAndOneError)
{
    AnimationClip& clip = NewClip("Broken");
    clip.GetRotationCurves().push_back(RotationCurve("a", {{0.0f, {}}, {1.0f, {}}}));
    std::vector<CompressedAnimationCurve> records;
    clip.CompressRotationCurves(records);
    // Copied before any damage, so each record can be broken in its own way.
    records.push_back(records[0]);
    records[0].m_Path = "bad";
    records[0].m_PreInfinity = 1;
    // Two keys need 2 * 4 = 8 values, and this claims 28.
    records[0].m_Values.m_NumItems = 4 * 7; // keys and values disagree
    records[1].m_Times.m_BitSize = 40;
    records[1].m_Times.m_NumItems = 2;
    ScopedLogCapture log;
    clip.DecompressRotationCurves(records);
    ASSERT_EQ(clip.GetRotationCurves().size(), 2u);
    EXPECT_EQ(clip.GetRotationCurves()[0].path, "bad");
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetKeyCount(), 0);
    // The path and the infinity mode come from the record even though its keys do not unpack. A
    // new curve has mode 2, so the 1 can only have been copied.
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetPreInfinity(), 1);
    EXPECT_EQ(clip.GetRotationCurves()[1].curve.GetKeyCount(), 0);
    // Two broken records, one message: the error is logged once for the whole call and names the
    // clip.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Texts()[0].find("Broken"), std::string::npos);
}

TEST_F(AnimationClipTest, UnsortedStoredKeysAreSortedByTheRead)
{
    AnimationClip& clip = NewClip();
    clip.GetRotationCurves().push_back(RotationCurve("a", {{0.0f, {}}, {1.0f, {}}, {2.0f, {}}}));
    clip.GetPositionCurves().push_back(PositionCurve("a", {{0.0f, {}}, {1.0f, {}}}));
    // Changing the key in place goes around the ordering of AddKey. The stored times are 3, 1, 2
    // and have to come back as 1, 2, 3.
    clip.GetRotationCurves()[0].curve.GetKey(0).time = 3.0f;
    clip.GetPositionCurves()[0].curve.GetKey(1).time = std::numeric_limits<float>::quiet_NaN();
    ByteArray bytes = Write(clip);
    ScopedLogCapture log;
    AnimationClip& read = ReadNew(bytes);
    const AnimationCurveQuat& rotation = read.GetRotationCurves()[0].curve;
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_EQ(rotation.GetKey(0).time, 1.0f);
    EXPECT_EQ(rotation.GetKey(2).time, 3.0f);
    // A NaN time is dropped with the curve read's error.
    EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKeyCount(), 1);
    // Reordering the rotation keys is silent; the single message belongs to the NaN.
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(AnimationClipTest, CountsBeyondTheBytesLeftAreRefusedAndTheArrayLeftEmpty)
{
    AnimationClip& clip = NewClip();
    FillClip(clip);
    ByteArray bytes = Write(clip);
    const size_t positionAt = kPositionCountAt;
    ASSERT_EQ(StoredWord(bytes, 8), 1u);
    // FillClip's clip has two rotation curves: find the position count by reading a clip with none.
    AnimationClip& plain = NewClip();
    plain.GetPositionCurves().push_back(PositionCurve("a", {{0.0f, {}}}));
    ByteArray plainBytes = Write(plain);
    // Confirms that the offset really holds the position count before it is overwritten.
    ASSERT_EQ(StoredWord(plainBytes, positionAt), 1u);
    // Claims 2147483647 curves in a stream that holds one. The count has to be checked against the
    // bytes left before anything is allocated for it.
    PatchWord(plainBytes, positionAt, 0x7FFFFFFF);
    ScopedLogCapture log;
    AnimationClip& read = ReadNew(plainBytes, false);
    EXPECT_TRUE(read.GetPositionCurves().empty());
    EXPECT_GE(log.Count(), 1u);
}

TEST_F(AnimationClipTest, TheMuscleClipReserveIsCappedAtTheStoredBytesLeft)
{
    AnimationClip& clip = NewClip();
    ByteArray bytes = Write(clip);
    // The claimed size is close to 4 GB, while the whole stream is 1776 bytes.
    PatchWord(bytes, kMuscleClipSizeAt, 0xFFFFFFF0u);
    // The read still completes, because the size is only a hint for the reserve and the muscle
    // clip's own bytes are all present.
    AnimationClip& read = ReadNew(bytes);
    ASSERT_NE(read.GetMuscleClip(), nullptr);
    EXPECT_EQ(read.GetMuscleClipSize(), 0xFFFFFFF0u);
    // Capped by the bytes left, the reserve needs no more than the default block of 4096.
    EXPECT_LE(read.GetAllocator().GetTailCapacity(), 4096u);
    // Written back unchanged.
    EXPECT_EQ(StoredWord(Write(read), kMuscleClipSizeAt), 0xFFFFFFF0u);
}

TEST_F(AnimationClipTest, TruncatedStreamsReadWithoutACrash)
{
    AnimationClip& clip = NewClip();
    FillClip(clip);
    clip.SetCompressed(true);
    ByteArray bytes = Write(clip);
    ScopedLogCapture log;
    // Since 37 is one more than a multiple of 4, the cuts at 0, 37, 74 and 111 fall on each
    // position within a word, so the stream ends inside fields as well as between them. The first
    // cut is an empty stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 37)
    {
        ByteArray shortened;
        for (size_t i = 0; i < cut; ++i)
            shortened.push_back(bytes[i]);
        AnimationClip& read = ReadNew(shortened, false);
        float start = 0.0f, stop = 0.0f;
        // The result is not checked. The query walks whatever curves and events the partial read
        // left, which must be consistent enough for that.
        read.GetRange(start, stop);
        // Destroying a half-read clip is part of the test, and it also keeps the loop from piling
        // up clips.
        DestroySingleObject(&read);
    }
}

namespace
{
// Records the references in the order they are visited and answers with a changed ID, so a test
// can see both the visits and whether the answers were stored.
struct RecordingFunctor : GenerateIDFunctor
{
    struct Visit
    {
        int32_t instanceID;
        TransferMetaFlags flags;
    };
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back({instanceID, metaFlags});
        // The offset makes a replaced reference easy to recognise: 2 becomes 1002.
        return instanceID + 1000;
    }
    std::vector<Visit> visits;
};
} // namespace

TEST_F(AnimationClipTest, TheReferencePassVisitsInOrderWithItsFlags)
{
    for (bool writeBack : {false, true})
    {
        AnimationClip& clip = NewClip();
        FloatCurve floatCurve = FloatCurveOf("a", {});
        floatCurve.script.SetInstanceID(2);
        clip.GetFloatCurves().push_back(floatCurve);
        PPtrCurve pptr;
        pptr.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>::FromInstanceID(4)});
        pptr.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>::FromInstanceID(6)});
        pptr.script.SetInstanceID(8);
        clip.GetPPtrCurves().push_back(pptr);
        GenericBinding binding;
        // A binding holds its script as a bare instance ID and not as a PPtr, but the pass has to
        // visit it like the others.
        binding.script = 10;
        clip.GetBindingConstant().genericBindings.push_back(binding);
        clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(12));
        clip.GetEvents().push_back(Event(0.0f, "e"));
        clip.GetEvents()[0].objectReferenceParameter.SetInstanceID(14);

        RecordingFunctor functor;
        RemapPPtrTransfer transfer(kTransferNone, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        clip.VirtualTransferRemapPPtrs(transfer);
        ASSERT_EQ(functor.visits.size(), 7u);
        // Ascending IDs spell out the expected order: float curve script, the reference curve's
        // two keys and then its script, binding script, curve mapping, event object.
        const int32_t ids[] = {2, 4, 6, 8, 10, 12, 14};
        // The binding's visit serves as the reference for unmarked flags, so the test depends on
        // no fixed flag value.
        const TransferMetaFlags base = functor.visits[4].flags;
        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ(functor.visits[i].instanceID, ids[i]) << i;
            // The references of curves (visits 0 to 3) and of the event (6) carry kMetaHidden as
            // well; those of the binding constant (4 and 5) do not.
            const bool marked = i < 4 || i == 6;
            EXPECT_EQ(functor.visits[i].flags, marked ? TransferMetaFlags(base | kMetaHidden) : base) << i;
        }
        EXPECT_EQ(functor.visits[5].flags, base);
        // Without write-back the functor is still asked, but its answers are dropped and the clip
        // keeps its IDs.
        const int32_t shift = writeBack ? 1000 : 0;
        EXPECT_EQ(clip.GetFloatCurves()[0].script.GetInstanceID(), 2 + shift);
        EXPECT_EQ(clip.GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 6 + shift);
        EXPECT_EQ(clip.GetBindingConstant().genericBindings[0].script, 10 + shift);
        EXPECT_EQ(clip.GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 12 + shift);
        EXPECT_EQ(clip.GetEvents()[0].objectReferenceParameter.GetInstanceID(), 14 + shift);
    }
}

namespace
{
// The callback is a plain function pointer and cannot carry state, so what it saw is kept in these
// variables. The test resets the counter before it starts.
int s_CallbackCalls = 0;
AnimationClip* s_CallbackClip = nullptr;
void RecordClipChanged(AnimationClip* clip, AnimationClipStateList&)
{
    ++s_CallbackCalls;
    s_CallbackClip = clip;
}
void OtherClipChanged(AnimationClip*, AnimationClipStateList&) {}
} // namespace

TEST_F(AnimationClipTest, TheClipChangedCallbackHearsOfLoadsAndDestruction)
{
    s_CallbackCalls = 0;
    AnimationClip::SetClipChangedCallback(&OtherClipChanged);
    // There is a single slot: the second call replaces the first function without chaining to it.
    AnimationClip::SetClipChangedCallback(&RecordClipChanged);
    EXPECT_EQ(AnimationClip::GetClipChangedCallback(), &RecordClipChanged);
    AnimationClip& clip = NewClip();
    AnimationClipStateLink state;
    // A linked state gives the destruction something to unlink.
    clip.GetStateList().push_back(state);
    clip.OnAfterLoad(0);
    EXPECT_EQ(s_CallbackCalls, 1);
    EXPECT_EQ(s_CallbackClip, &clip);
    DestroySingleObject(&clip);
    EXPECT_EQ(s_CallbackCalls, 2);
    // On destruction the callback gets null in place of the clip, so a handler must not use the
    // pointer without a check.
    EXPECT_EQ(s_CallbackClip, nullptr);
    // The link outlives the clip, so it must not be left pointing into the destroyed list.
    EXPECT_FALSE(state.IsLinked());
}
