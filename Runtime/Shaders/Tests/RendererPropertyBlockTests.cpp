/*
 * Pins down how a property block packs shader values: a list of descriptors beside one float
 * array, where a descriptor's offset says where its values start. The tests add, replace and find
 * entries, then read both arrays back, because the layout itself is part of what callers rely on.
 * Colour tests run under a chosen active colour space, which the fixture produces through a
 * settings object and two hook functions that are taken out again after each test. The last test
 * builds a block on the caller's own arrays and follows it through its first growth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// Expected first line of the log entry when a replace finds the name with another shape; it is
// compared whole, so the wording has to match exactly.
const char* const kClash = "The material property is different from already stored property.";

// Keeps the first line of each log entry, so text after a line break cannot upset a comparison. An
// entry without a line break is kept whole, since find then gives npos and substr takes
// everything.
std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    std::vector<std::string> messages;
    for (const std::string& text : log.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    return messages;
}

// Gives the raw bit pattern of a float. Comparing floats directly would not do for texture IDs: a
// NaN is unequal to itself, and 0x80000000 and 0 compare equal as floats.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The active colour space is linear while a player-settings object is in the context, the device supports
// linear rendering and the setting reads linear.
class RendererPropertyBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RunClassRegisterCallbacks();
        // Any object will do as the settings: the reader installed by UseColorSpace ignores the
        // object it is given, and only its presence in the context matters.
        m_Settings = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(m_Settings, nullptr);
    }
    void TearDown() override
    {
        // The two hooks are global, so they are cleared here; otherwise the next test would start
        // with this one's colour space.
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        objectmodeltest::StopObjectModel();
    }
    void UseColorSpace(int space)
    {
        // Set before the check at the end, because the reader lambda has no captures and gets its
        // answer from this static. For kUninitializedColorSpace the context entry is null instead,
        // so no settings object is there to be read.
        s_Space = space;
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, space == kUninitializedColorSpace ? nullptr : m_Settings);
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return s_Space; });
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(GetActiveColorSpace(), space);
    }

    static inline int s_Space = kGammaColorSpace;
    Object* m_Settings = nullptr;
};

// Each offset is the sum of the sizes before it: float at 0, vector at 0 + 1 = 1, matrix at 1 + 4
// = 5, texture at 5 + 16 = 21, which makes 22 floats in all.
TEST_F(RendererPropertyBlockTest, DescriptorsAreDenseRunsOfFloatsInOrderOfAddition)
{
    RendererPropertyBlock block;
    const float vector[4] = {1, 2, 3, 4};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(100 + i);
    block.AddFloat(7, 0.5f);
    block.AddVector(8, vector);
    block.AddMatrix(9, matrix);
    block.AddTexture(10, 4, 0xABCD0123u);

    struct Expected
    {
        int name, rows, columns, dimension, offset;
    };
    // Columns are name, rows, columns, texture dimension and offset. A plain value has dimension
    // 0, and a texture is a 1 x 1 entry whose dimension is not 0.
    const Expected expected[] = {{7, 1, 1, 0, 0}, {8, 1, 4, 0, 1}, {9, 4, 4, 0, 5}, {10, 1, 1, 4, 21}};
    ASSERT_EQ(block.GetDescriptors().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const RendererPropertyDescriptor& d = block.GetDescriptors()[i];
        EXPECT_EQ(d.name, expected[i].name);
        EXPECT_EQ(d.rows, expected[i].rows);
        EXPECT_EQ(d.columns, expected[i].columns);
        EXPECT_EQ(d.textureDimension, expected[i].dimension);
        EXPECT_EQ(d.count, 1);
        EXPECT_EQ(d.offset, expected[i].offset);
    }
    // The value array is exactly as long as the properties, with no gaps.
    ASSERT_EQ(block.GetValues().size(), 22u);
    // Capacity equal to size shows that four separate adds left no spare room, so growth is exact
    // rather than by doubling.
    EXPECT_EQ(block.GetValues().capacity(), 22u);
    EXPECT_EQ(block.GetValues()[0], 0.5f);
    EXPECT_EQ(std::vector<float>(block.GetValues().begin() + 1, block.GetValues().begin() + 5),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(block.GetValues()[5], 100.0f);
    // The matrix starts at 5, so its last element is at 5 + 15 = 20 and holds 100 + 15.
    EXPECT_EQ(block.GetValues()[20], 115.0f);
    // The ID is kept as the bits of a float, not converted to a number, hence the comparison by
    // bits.
    EXPECT_EQ(Bits(block.GetValues()[21]), 0xABCD0123u);
    ASSERT_NE(block.FindProperty(9, 4, 4), nullptr);
    EXPECT_EQ(block.FindProperty(9, 4, 4)[15], 115.0f);
}

TEST_F(RendererPropertyBlockTest, TextureIDsSurviveBitForBitEvenAsNaNPatterns)
{
    // Signalling and quiet NaN patterns, a denormal and all ones: any float arithmetic would change them.
    const uint32_t ids[] = {0x7F800001u, 0x7FC00000u, 0xFFFFFFFFu, 0x00000001u, 0x80000000u, 0u};
    RendererPropertyBlock block;
    int name = 1;
    for (uint32_t id : ids)
        block.AddTexture(name++, 2, id);
    // Replaced with another pattern of the same kind.
    block.ReplaceTexture(1, 3, 0xFF800001u);
    const uint32_t expected[] = {0xFF800001u, 0x7FC00000u, 0xFFFFFFFFu, 0x00000001u, 0x80000000u, 0u};
    // Each texture takes one float, so the value index equals the descriptor index here.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Bits(block.GetValues()[i]), expected[i]) << i;
    // Replacing changes the dimension along with the ID, from 2 to 3, and leaves the neighbouring
    // entry at 2.
    EXPECT_EQ(block.GetDescriptors()[0].textureDimension, 3);
    EXPECT_EQ(block.GetDescriptors()[1].textureDimension, 2);
    // Replace without that name appends a 1 x 1 entry with the dimension.
    block.ReplaceTexture(50, 4, 0x7F800002u);
    ASSERT_EQ(block.GetDescriptors().size(), 7u);
    EXPECT_EQ(block.GetDescriptors()[6].textureDimension, 4);
    EXPECT_EQ(Bits(block.GetValues()[6]), 0x7F800002u);
}

// Adding does not merge entries of one name, so a name can own several descriptors. Replace stops
// at the first of them and compares shapes, while the find functions go on to the first one that
// fits.
TEST_F(RendererPropertyBlockTest, ReplaceLooksOnlyAtTheFirstDescriptorOfTheNameAndLogsAShapeClash)
{
    const float vector[4] = {1, 2, 3, 4};
    const float other[4] = {9, 9, 9, 9};
    RendererPropertyBlock block;
    block.AddVector(5, vector);
    block.AddFloat(5, 7.0f); // a second descriptor of the name, of another shape

    // One name replaced with three shapes: only the vector shape fits the first descriptor.
    struct Case
    {
        const char* what;
        void (*replace)(RendererPropertyBlock&);
        bool clash;
    };
    // All four cases run on the same block in turn, so a write by a clashing case would still show
    // in the values checked after the loop.
    const Case cases[] = {
        {"float", [](RendererPropertyBlock& b) { b.ReplaceFloat(5, 3.0f); }, true},
        {"texture", [](RendererPropertyBlock& b) { b.ReplaceTexture(5, 2, 77u); }, true},
        {"two-column component", [](RendererPropertyBlock& b) { b.ReplaceFloatComponent(5, 2, 1, 3.0f); }, true},
        {"vector component", [](RendererPropertyBlock& b) { b.ReplaceFloatComponent(5, 4, 2, 30.0f); }, false},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        c.replace(block);
        EXPECT_EQ(Messages(log), c.clash ? std::vector<std::string>{kClash} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(block.GetDescriptors().size(), 2u) << c.what;
    }
    // Only component 2 of the vector changed, from 3 to 30. The float 7 of the second descriptor
    // is untouched although ReplaceFloat was called with its name.
    EXPECT_EQ(std::vector<float>(block.GetValues().begin(), block.GetValues().end()),
              (std::vector<float>{1, 2, 30, 4, 7}));
    // Finds skip the wrong shape: the float under the name is the second descriptor.
    ASSERT_NE(block.FindFloat(5), nullptr);
    EXPECT_EQ(*block.FindFloat(5), 7.0f);
    block.ReplaceVector(5, other);
    EXPECT_EQ(block.FindVector(5)[0], 9.0f);

    // A name first added as a float: ReplaceVector clashes, FindVector finds nothing, GetColor is false.
    RendererPropertyBlock floats;
    // Two entries of the same name and shape: the later ReplaceFloat writes 5 into the first and
    // leaves the second at 2.
    floats.AddFloat(6, 1.0f);
    floats.AddFloat(6, 2.0f);
    {
        ScopedLogCapture log;
        floats.ReplaceVector(6, vector);
        EXPECT_EQ(Messages(log), std::vector<std::string>{kClash});
    }
    EXPECT_EQ(floats.FindVector(6), nullptr);
    ColorRGBAf color;
    EXPECT_FALSE(floats.GetColor(6, color));
    floats.ReplaceFloat(6, 5.0f);
    EXPECT_EQ(floats.GetValues()[0], 5.0f);
    EXPECT_EQ(floats.GetValues()[1], 2.0f);
}

TEST_F(RendererPropertyBlockTest, ReplaceComponentOfAMissingNameAddsZerosAndRefusesComponentsOutsideTheProperty)
{
    RendererPropertyBlock block;
    // Name 3 is missing, so a four-column entry is appended with zeros and only component 2 is
    // set, giving 0, 0, 8, 0.
    block.ReplaceFloatComponent(3, 4, 2, 8.0f);
    ASSERT_EQ(block.GetDescriptors().size(), 1u);
    EXPECT_EQ(block.GetDescriptors()[0].columns, 4);
    EXPECT_EQ(std::vector<float>(block.GetValues().begin(), block.GetValues().end()),
              (std::vector<float>{0, 0, 8, 0}));
    // One below the range, the first one past it and one far past it. Name 3 exists and name 4
    // does not, and both calls log, which makes two messages per component.
    for (int component : {-1, 4, 100})
    {
        ScopedLogCapture log;
        block.ReplaceFloatComponent(3, 4, component, 1.0f);
        block.ReplaceFloatComponent(4, 4, component, 1.0f);
        EXPECT_EQ(log.Count(), 2u) << component;
    }
    // The component is checked before anything is appended, so the refused calls for name 4 leave
    // no empty entry behind.
    EXPECT_EQ(block.GetDescriptors().size(), 1u);
    EXPECT_EQ(block.GetValues().size(), 4u);
}

TEST_F(RendererPropertyBlockTest, ColoursAreConvertedOnlyInLinearSpaceAndNeverTheAlphaOfAWholeColour)
{
    const ColorRGBAf color(0.5f, 0.04f, 1.0f, 0.5f);
    // The uninitialised space behaves like gamma: values are stored as given.
    for (int space : {kUninitializedColorSpace, kGammaColorSpace, kLinearColorSpace})
    {
        UseColorSpace(space);
        const bool linear = space == kLinearColorSpace;
        RendererPropertyBlock block;
        block.AddColor(1, color);
        const float* stored = block.FindVector(1);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored[0], linear ? GammaToLinearSpace(0.5f) : 0.5f) << space;
        // 0.04 lies on the straight part of the curve, so it is divided by 12.92; 0.5 lies on the
        // power part and becomes about 0.214.
        EXPECT_EQ(stored[1], linear ? 0.04f / 12.92f : 0.04f) << space;
        EXPECT_EQ(stored[2], 1.0f) << space;
        EXPECT_EQ(stored[3], 0.5f) << space;
        if (linear)
        {
            EXPECT_NEAR(stored[0], 0.214f, 0.001f);
        }
        ColorRGBAf back;
        // Reading back applies the opposite curve. Red and green are compared with a tolerance
        // because the two curves are not exact inverses in floats; alpha was not converted and
        // must match exactly.
        ASSERT_TRUE(block.GetColor(1, back));
        EXPECT_NEAR(back.r, 0.5f, 1e-4f);
        EXPECT_NEAR(back.g, 0.04f, 1e-4f);
        EXPECT_EQ(back.b, linear ? LinearToGammaSpace(1.0f) : 1.0f);
        EXPECT_EQ(back.a, 0.5f);

        // A colour component is converted whichever it is, alpha included.
        block.ReplaceColorComponent(2, 4, 3, 0.5f);
        EXPECT_EQ(block.FindVector(2)[3], linear ? GammaToLinearSpace(0.5f) : 0.5f) << space;
    }
}

TEST_F(RendererPropertyBlockTest, ConversionsFollowTheCurvesInSinglePrecision)
{
    struct Case
    {
        float in, toLinear, toGamma;
    };
    // The rows cover zero, a negative, the straight part, the power part, one, and a value above
    // one. Negatives are scaled on the way to linear but clamped to 0 on the way to gamma; above
    // one a bare power is used, without the 0.055 offset.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {-0.5f, -0.5f / 12.92f, 0.0f},
        {0.002f, 0.002f / 12.92f, 12.92f * 0.002f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1.055f * std::pow(0.5f, 0.41666f) - 0.055f},
        {1.0f, 1.0f, 1.055f * 1.0f - 0.055f},
        {2.0f, std::pow(2.0f, 2.4f), std::pow(2.0f, 0.41666f)},
    };
    for (const Case& c : cases)
    {
        // Exact equality is intended: the expected values use the float overload of pow, and a
        // calculation in double precision could differ in the last bits.
        EXPECT_EQ(GammaToLinearSpace(c.in), c.toLinear) << c.in;
        EXPECT_EQ(LinearToGammaSpace(c.in), c.toGamma) << c.in;
    }
    // 0.41666 is not 1 / 2.4.
    EXPECT_NE(LinearToGammaSpace(0.5f), 1.055f * std::pow(0.5f, 1.0f / 2.4f) - 0.055f);
}

// Until it has to grow, the block reads the caller's arrays in place, so they must outlive that
// use.
TEST_F(RendererPropertyBlockTest, AViewOverForeignMemoryCopiesBeforeGrowingAndLeavesTheSourceAlone)
{
    RendererPropertyDescriptor descriptors[1] = {{11, 1, 1, 0, 1, 0}};
    float values[1] = {4.0f};
    RendererPropertyBlock block(descriptors, 1, values, 1);
    EXPECT_FALSE(block.GetValues().owns_data());
    EXPECT_EQ(*block.FindFloat(11), 4.0f);
    // The same address, not just the same value: nothing has been copied yet.
    EXPECT_EQ(block.FindFloat(11), values);

    // Adding a second entry does not fit the borrowed arrays, so both are copied into memory the
    // block owns.
    block.AddFloat(12, 5.0f);
    EXPECT_TRUE(block.GetValues().owns_data());
    EXPECT_TRUE(block.GetDescriptors().owns_data());
    EXPECT_EQ(block.GetValues().get_memory_label(), kMemDynamicArray);
    block.ReplaceFloat(11, 6.0f);
    EXPECT_EQ(*block.FindFloat(11), 6.0f);
    EXPECT_EQ(*block.FindFloat(12), 5.0f);
    // The replace after the copy wrote 6 to the block's own array, so the source still holds 4.
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(descriptors[0].name, 11);

    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.GetValues().size(), 0u);
    EXPECT_EQ(block.FindFloat(11), nullptr);
}
} // namespace
