/*
 * Checks how a program's parameter layout is built, sorted by name ID and turned into the bytes
 * recorded for a draw. Tests add parameters by name, let MakeReady or a look-up sort them, and
 * pass a MapPropertySheet to PrepareValues, which writes the values and can list patches for
 * sources that may change later. Patch offsets count from a given stream start, not from the first
 * value. Name IDs follow the order of registration, so the order of the Name calls in a test can
 * decide the expected order of its output. The last tests cover the single value writers, texture
 * binding on the real device and the creation of a layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/MapPropertySheet.h"

namespace
{
using ValueParameter = GpuProgramParameters::ValueParameter;

// Reads the parameter buffer back the way a program applies it.
struct BufferReader
{
    // Each read moves this forward, so reads must follow the written order exactly. The reader
    // knows no end; comparing it with the pointer returned by PrepareValues shows whether both
    // sides agree on the size.
    const uint8_t* at;
    // Copying with memcpy allows any alignment, which matters because count words and short arrays
    // shift the entries behind them by multiples of four bytes. T has to be trivially copyable.
    template <class T> T Read()
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    Vector4f ReadVector() { return Read<Vector4f>(); }
    // An array entry is a count word followed by that many floats. A negative count is read as an
    // empty array, since converting it to size_t would ask for a huge vector.
    std::vector<float> ReadArray()
    {
        const int32_t count = Read<int32_t>();
        std::vector<float> values(size_t(count < 0 ? 0 : count));
        for (float& f : values)
            f = Read<float>();
        return values;
    }
};

// Exact comparison works because the tested values are copied and not computed.
bool Equal(const Vector4f& a, const Vector4f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Names registered in this order get increasing IDs.
ShaderPropertyNameID Name(const char* name)
{
    // Tests call this again with the same text and rely on getting the same ID back.
    return ShaderPropertyName::Init(name);
}

std::vector<float> Sequence(int count, float first)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + float(i));
    return values;
}
} // namespace

// Fixed sizes per kind: a vector takes 16 bytes, a matrix 68 (a 4-byte count word and 16 floats),
// a texture 88 and a buffer 8. The layout counts every entry, while the name set counts a name's
// size only when the name is new to it.
TEST(GpuProgramParameters, SizesAndNameSetsGrowByKindAndOnlyForNewPlainNames)
{
    const ShaderPropertyNameID color = Name("_PPSizeColor");
    GpuProgramParameters params;
    PropertyNamesSet names;
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);

    // The -1 puts the parameter into the main list; 0 and up would be the index of a constant
    // buffer.
    params.AddVectorParam(0, 0, 4, "_PPSizeColor", -1, &names);
    EXPECT_EQ(params.GetBufferSize(), 16u);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    params.AddVectorParam(1, 0, 4, "_PPSizeColor", -1, &names); // the name again: the set does not grow
    params.AddMatrixParam(2, 0, "_PPSizeMatrix", 4, 4, -1, &names);
    params.AddTextureParam(0, -1, "_PPSizeTex", 2, &names);
    params.AddBufferParam(3, "_PPSizeBuffer", &names);
    EXPECT_EQ(params.GetBufferSize(), 16u + 16u + 68u + 88u + 8u);
    // This is 180, which is 16 less than the layout's 196, because _PPSizeColor was added twice
    // but entered the set once.
    EXPECT_EQ(names.valueSize, 16u + 68u + 88u + 8u);
    EXPECT_EQ(names.names.size(), 4u);
    EXPECT_EQ(names.names.count(color), 1u);

    // Built-in names count in the layout but never in the set.
    params.AddVectorParam(4, 0, 4, "kavra_LightColor0", -1, &names);
    params.AddMatrixParam(5, 0, "kavra_MatrixV", 4, 4, -1, &names);
    params.AddTextureParam(1, -1, "white", 2, &names);
    // The three built-in entries add 172 bytes and bring the layout to 368; the set stays at 180
    // bytes and four names.
    EXPECT_EQ(params.GetBufferSize(), 196u + 16u + 68u + 88u);
    EXPECT_EQ(names.valueSize, 180u);
    EXPECT_EQ(names.names.size(), 4u);

    // Without a set the layout alone grows.
    params.AddBufferParam(6, "_PPSizeOther", nullptr);
    EXPECT_EQ(params.GetBufferSize(), 376u);
    // A buffer parameter is packed into 64 bits, with its index in the upper half and the name ID
    // in the lower.
    EXPECT_EQ(params.GetBufferParams().back() >> 32, 6u);
    EXPECT_EQ(uint32_t(params.GetBufferParams().back()), uint32_t(Name("_PPSizeOther")));
}

// These names get a slot in a fixed table and take no room in the value buffer. Not every built-in
// name is treated so: kavra_MatrixV in the test above does add to the layout's size.
TEST(GpuProgramParameters, PerDrawBuiltinsGoToTheBuiltinIndicesOnly)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    params.AddMatrixParam(7, 0, "glstate_matrix_mvp", 4, 4, -1, &names);
    params.AddMatrixParam(9, 0, "_glesNormalMatrix", 3, 3, -1, &names);
    params.AddVectorParam(8, 0, 4, "kavra_Scale", -1, &names);
    EXPECT_EQ(params.GetBufferSize(), 0u);
    // The status stays new because the layout itself did not change, so a program using only such
    // names still counts as having no parameters.
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);
    EXPECT_TRUE(params.HasNoParameters());
    EXPECT_TRUE(names.names.empty());
    const BuiltinShaderParamIndices& builtins = params.GetBuiltinIndices();
    EXPECT_EQ(builtins.mat[0].gpuIndex, 7);
    EXPECT_EQ(builtins.mat[0].rows, 4);
    // Each name has its own slot whatever the order of the calls: _glesNormalMatrix goes to 14
    // although it is the second matrix added.
    EXPECT_EQ(builtins.mat[14].gpuIndex, 9);
    EXPECT_EQ(builtins.mat[14].cols, 3);
    EXPECT_EQ(builtins.vec[0].gpuIndex, 8);
    EXPECT_EQ(builtins.vec[0].dim, 4);
}

TEST(GpuProgramParameters, MakeReadySortsByNameAndPacksTheNameIndex)
{
    // Registering low, mid and high in this order fixes their IDs, and the expected index below
    // depends on it. The parameters are then added in another order, so that sorting has something
    // to do.
    const ShaderPropertyNameID low = Name("_PPIndexLow");
    const ShaderPropertyNameID mid = Name("_PPIndexMid");
    const ShaderPropertyNameID high = Name("_PPIndexHigh");
    GpuProgramParameters params;
    // The constant buffer has to be listed before a parameter can refer to it by its index, here
    // 0.
    params.GetConstantBuffers().emplace_back();
    params.GetConstantBuffers()[0].nameID = Name("_PPIndexBlock");
    params.AddVectorParam(10, 0, 4, "_PPIndexHigh", -1, nullptr);
    params.AddVectorParam(11, 0, 4, "_PPIndexLow", -1, nullptr);
    params.AddMatrixParam(64, 0, "_PPIndexMid", 4, 4, 0, nullptr);
    params.AddVectorParam(0, 0, 2, "kavra_LightColor1", 0, nullptr); // a built-in ID sorts above plain ones

    params.MakeReady();
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
    // Each list is sorted by itself: low and high belong to the main list, mid and the light
    // colour to the block.
    ASSERT_EQ(params.GetValueParams().size(), 2u);
    EXPECT_EQ(params.GetValueParams()[0].nameID, low);
    EXPECT_EQ(params.GetValueParams()[1].nameID, high);
    const auto& block = params.GetConstantBuffers()[0].valueParams;
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[0].nameID, mid);

    const uint32_t builtin = uint32_t(Name("kavra_LightColor1"));
    // One index spans both lists in ID order. The low 32 bits hold the name, bits 32 to 47 the
    // constant buffer (0xFFFF for the main list) and the bits from 48 up the position within that
    // list. For example, high is the second entry of the main list, which gives 0xFFFF and 1.
    // Converting the ID to uint32_t first keeps a negative one from filling the upper bits.
    const std::vector<uint64_t> expected = {
        uint64_t(uint32_t(low)) | (0xFFFFull << 32) | (0ull << 48),
        uint64_t(uint32_t(mid)) | (0ull << 32) | (0ull << 48),
        uint64_t(uint32_t(high)) | (0xFFFFull << 32) | (1ull << 48),
        uint64_t(builtin) | (0ull << 32) | (1ull << 48),
    };
    EXPECT_EQ(std::vector<uint64_t>(params.GetNameIndex().begin(), params.GetNameIndex().end()), expected);

    // The preset 99 is no valid answer, so the look-up has to store the constant buffer's index
    // itself: 0 for the block, -1 for the main list.
    int cb = 99;
    const ValueParameter* found = params.FindParam(mid, &cb);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 64);
    EXPECT_EQ(found->rows, 4);
    EXPECT_EQ(cb, 0);
    found = params.FindParam(high, &cb);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 10);
    EXPECT_EQ(cb, -1);
    EXPECT_EQ(params.FindParam(Name("_PPIndexAbsent"), &cb), nullptr);
    EXPECT_EQ(cb, -1);
    // The ID -1 stands for no name and finds nothing, and the second argument may be null.
    EXPECT_EQ(params.FindParam(-1, nullptr), nullptr);

    // A parameter added later makes the layout changed again; the next look-up sorts it in.
    params.AddVectorParam(12, 0, 1, "_PPIndexLow2", -1, nullptr);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    // No MakeReady call is needed in between, as the look-up brings the index up to date. This
    // name is registered last, so its ID is above that of high even though its spelling is close
    // to low: the order goes by ID and not by text.
    found = params.FindParam(Name("_PPIndexLow2"), &cb);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 12);
    EXPECT_EQ(params.GetNameIndex().size(), 5u);
}

// A name alone does not identify a texture parameter. _PPTexMain is listed with dimensions 2 and 4
// and both entries remain, while asking for dimension 3 finds neither of them.
TEST(GpuProgramParameters, TexturesAreFoundByNameAndDimension)
{
    GpuProgramParameters params;
    params.AddTextureParam(0, -1, "_PPTexMain", 2, nullptr);
    params.AddTextureParam(1, 3, "_PPTexMain", 4, nullptr);
    const auto* cube = params.FindTextureParam(Name("_PPTexMain"), 4);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->index, 1);
    EXPECT_EQ(cube->samplerIndex, 3);
    EXPECT_EQ(params.FindTextureParam(Name("_PPTexMain"), 3), nullptr);
}

// Index 0 is just as wrong as 2 while no constant buffer is listed. Each refused call logs one
// message and leaves the layout as it was.
TEST(GpuProgramParameters, AConstantBufferThatIsNotListedIsRefused)
{
    GpuProgramParameters params;
    // The capture has to exist before the calls whose messages it counts.
    ScopedLogCapture log;
    params.AddVectorParam(0, 0, 4, "_PPNoBlock", 2, nullptr);
    params.AddMatrixParam(0, 0, "_PPNoBlockM", 4, 4, 0, nullptr);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_NE(log.All().find("GpuProgramParameters: constant buffer 2 does not exist (0 listed)"), std::string::npos);
    EXPECT_EQ(params.GetBufferSize(), 0u);
    EXPECT_TRUE(params.HasNoParameters());
}

TEST(GpuProgramParameters, ALayoutWithoutParametersWritesNothing)
{
    GpuProgramParameters params;
    MapPropertySheet sheet;
    GfxPatchInfo patches;
    uint8_t buffer[16] = {0xAB};
    bool missing = false;
    // The destination lies 4 bytes after the stream start, so returning the wrong one of the two
    // pointers would show.
    EXPECT_EQ(params.PrepareValues(sheet, buffer + 4, buffer, &patches, &missing), buffer + 4);
    EXPECT_EQ(params.PrepareValues(sheet, buffer, buffer, nullptr, nullptr), buffer);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_TRUE(patches.IsEmpty());
    EXPECT_FALSE(missing);
    // The layout is still new and not ready, so an empty one is not sorted on the way.
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);
}

TEST(GpuProgramParameters, ValuesAreWrittenInNameOrderWithTheirFormats)
{
    // Registered before seven but added after it, so the expected output tells ID order from the
    // order of adding.
    const ShaderPropertyNameID three = Name("_PPOrderThree");
    const ShaderPropertyNameID seven = Name("_PPOrderSeven");
    const ShaderPropertyNameID matrix = Name("_PPOrderMatrix");
    const ShaderPropertyNameID shortMatrix = Name("_PPOrderShort");
    const ShaderPropertyNameID emptyMatrix = Name("_PPOrderEmpty");
    const ShaderPropertyNameID scalar = Name("_PPOrderScalar");
    MapPropertySheet sheet;
    sheet.vectors[seven] = Vector4f(7, 7, 7, 7);
    sheet.vectors[three] = Vector4f(3, 3, 3, 3);
    sheet.arrays[matrix] = Sequence(16, 1.0f);
    // Only 4 floats for a 4x4 matrix: the entry is written with the count the sheet delivers and
    // is not padded to 16.
    sheet.arrays[shortMatrix] = Sequence(4, 100.0f);
    sheet.arrays[emptyMatrix] = {};
    sheet.floats[scalar] = 0.5f;

    GpuProgramParameters params;
    params.AddVectorParam(0, 0, 4, "_PPOrderSeven", -1, nullptr); // added first, sorted after three
    params.AddVectorParam(1, 0, 4, "_PPOrderThree", -1, nullptr);
    params.AddMatrixParam(2, 0, "_PPOrderMatrix", 4, 4, -1, nullptr);
    params.AddMatrixParam(3, 0, "_PPOrderShort", 4, 4, -1, nullptr);
    params.AddMatrixParam(4, 0, "_PPOrderEmpty", 3, 3, -1, nullptr);
    params.AddVectorParam(5, 0, 1, "_PPOrderScalar", -1, nullptr);

    // The non-zero fill makes skipped bytes visible: the zero count of the empty matrix and the
    // zeros after the scalar must really have been written.
    std::vector<uint8_t> buffer(params.GetBufferSize() + 8, 0xCD);
    uint8_t* end = params.PrepareValues(sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    // This adds up to 140 bytes. Entries are packed one behind the other, so a short matrix moves
    // everything after it forward.
    EXPECT_EQ(size_t(end - buffer.data()), 16u + 16u + (4u + 64u) + (4u + 16u) + 4u + 16u);
    // The layout's size is an upper limit for allocation, not the number of bytes that a given
    // sheet produces.
    EXPECT_LE(size_t(end - buffer.data()), params.GetBufferSize());

    BufferReader reader{buffer.data()};
    EXPECT_TRUE(Equal(reader.ReadVector(), Vector4f(3, 3, 3, 3)));
    EXPECT_TRUE(Equal(reader.ReadVector(), Vector4f(7, 7, 7, 7)));
    EXPECT_EQ(reader.ReadArray(), Sequence(16, 1.0f));
    EXPECT_EQ(reader.ReadArray(), Sequence(4, 100.0f)); // count word 4, not 16
    EXPECT_EQ(reader.ReadArray(), std::vector<float>());  // count word 0
    // A parameter of dimension 1 still fills a whole vector, with zeros behind its value.
    EXPECT_TRUE(Equal(reader.ReadVector(), Vector4f(0.5f, 0, 0, 0)));
    EXPECT_EQ(reader.at, end);
}

// The block's parameter is added first, yet its value comes second, because the main list is
// written completely before the constant buffers.
TEST(GpuProgramParameters, ConstantBufferValuesFollowTheMainList)
{
    MapPropertySheet sheet;
    sheet.vectors[Name("_PPBlockMain")] = Vector4f(1, 2, 3, 4);
    sheet.vectors[Name("_PPBlockInner")] = Vector4f(5, 6, 7, 8);
    GpuProgramParameters params;
    params.GetConstantBuffers().emplace_back();
    params.AddVectorParam(0, 0, 4, "_PPBlockInner", 0, nullptr);
    params.AddVectorParam(1, 0, 4, "_PPBlockMain", -1, nullptr);
    // Exactly two 16-byte vectors, with no room to spare.
    uint8_t buffer[32];
    params.PrepareValues(sheet, buffer, buffer, nullptr, nullptr);
    BufferReader reader{buffer};
    EXPECT_TRUE(Equal(reader.ReadVector(), Vector4f(1, 2, 3, 4)));
    EXPECT_TRUE(Equal(reader.ReadVector(), Vector4f(5, 6, 7, 8)));
}

TEST(GpuProgramParameters, PatchesRecordChangeableSourcesWithOffsetsFromTheBufferStart)
{
    const ShaderPropertyNameID own = Name("_PPPatchOwn");
    const ShaderPropertyNameID fromGlobal = Name("_PPPatchGlobal");
    const ShaderPropertyNameID absent = Name("_PPPatchAbsent");
    const ShaderPropertyNameID matrix = Name("_PPPatchMatrix");
    const ShaderPropertyNameID scalar = Name("_PPPatchScalar");
    const ShaderPropertyNameID buffer1 = Name("_PPPatchBufferOwn");
    const ShaderPropertyNameID buffer2 = Name("_PPPatchBufferGlobal");
    const ShaderPropertyNameID builtinVector = Name("kavra_LightColor2");
    const ShaderPropertyNameID builtinMatrix = Name("kavra_MatrixV");

    BuiltinShaderParamValues builtins;
    // Reset comes first because it would wipe the two values set after it.
    builtins.Reset();
    builtins.vectors[2] = Vector4f(9, 8, 7, 6);
    builtins.matrices[0].SetIdentity();
    MapPropertySheet global;
    global.vectors[fromGlobal] = Vector4f(2, 2, 2, 2);
    global.arrays[matrix] = Sequence(16, 0.0f);
    global.buffers[buffer2] = 0x1234;
    MapPropertySheet sheet;
    // Names that the sheet lacks are looked up here. The tests rely on this difference: a value of
    // the sheet itself gets no patch, one from the global sheet does.
    sheet.global = &global;
    sheet.builtins = &builtins;
    sheet.vectors[own] = Vector4f(1, 1, 1, 1);
    sheet.buffers[buffer1] = 0x99;

    GpuProgramParameters params;
    params.AddVectorParam(0, 0, 4, "_PPPatchOwn", -1, nullptr);
    params.AddVectorParam(1, 0, 4, "_PPPatchGlobal", -1, nullptr);
    params.AddVectorParam(2, 0, 4, "_PPPatchAbsent", -1, nullptr);
    params.AddMatrixParam(3, 0, "_PPPatchMatrix", 4, 4, -1, nullptr);
    params.AddVectorParam(4, 0, 1, "_PPPatchScalar", -1, nullptr);
    params.AddVectorParam(5, 0, 4, "kavra_LightColor2", -1, nullptr);
    params.AddMatrixParam(6, 0, "kavra_MatrixV", 4, 4, -1, nullptr);
    params.AddBufferParam(0, "_PPPatchBufferOwn", nullptr);
    params.AddBufferParam(1, "_PPPatchBufferGlobal", nullptr);

    // The layout's values start 40 bytes into the recorded stream: offsets count from the stream's start.
    std::vector<uint8_t> stream(40 + params.GetBufferSize());
    GfxPatchInfo patches;
    bool missing = false;
    uint8_t* end = params.PrepareValues(sheet, stream.data() + 40, stream.data(), &patches, &missing);
    // Two names have no value anywhere and the flag still stays false: a missing vector or float
    // is no reason to raise it.
    EXPECT_FALSE(missing);

    // Order: own 40, global 56, absent 72, matrix 88 (+4 count word), scalar 156, light colour 172,
    // view matrix 188 (+4); buffers 256 and 264.
    ASSERT_EQ(patches.GetVectorPatches().size(), 3u);
    const ParameterPatch& g = patches.GetVectorPatches()[0];
    EXPECT_EQ(g.nameID, fromGlobal);
    // The source is the address of the value inside the global map, so that entry has to stay in
    // place for as long as the patch is used.
    EXPECT_EQ(g.source, &global.vectors[fromGlobal]);
    EXPECT_EQ(g.offset, 56u);
    const ParameterPatch& a = patches.GetVectorPatches()[1];
    EXPECT_EQ(a.nameID, absent);
    EXPECT_EQ(a.source, nullptr);
    EXPECT_EQ(a.offset, 72u);
    const ParameterPatch& b = patches.GetVectorPatches()[2];
    EXPECT_EQ(b.nameID, builtinVector);
    EXPECT_EQ(b.source, &builtins.vectors[2]);
    EXPECT_EQ(b.offset, 172u);

    ASSERT_EQ(patches.GetMatrixPatches().size(), 2u);
    EXPECT_EQ(patches.GetMatrixPatches()[0].nameID, matrix);
    EXPECT_EQ(patches.GetMatrixPatches()[0].source, global.arrays[matrix].data());
    // A matrix patch points past the count word: the entry starts at 88 and its floats at 92. A
    // patch therefore replaces the floats and leaves the count alone.
    EXPECT_EQ(patches.GetMatrixPatches()[0].offset, 92u);
    EXPECT_EQ(patches.GetMatrixPatches()[1].nameID, builtinMatrix);
    EXPECT_EQ(patches.GetMatrixPatches()[1].offset, 192u);

    ASSERT_EQ(patches.GetFloatPatches().size(), 1u); // the scalar is missing
    EXPECT_EQ(patches.GetFloatPatches()[0].nameID, scalar);
    EXPECT_EQ(patches.GetFloatPatches()[0].source, nullptr);
    EXPECT_EQ(patches.GetFloatPatches()[0].offset, 156u);

    // The sheet's own buffer at 256 needs no patch; the global one follows 8 bytes later.
    ASSERT_EQ(patches.GetBufferPatches().size(), 1u);
    EXPECT_EQ(patches.GetBufferPatches()[0].nameID, buffer2);
    EXPECT_EQ(patches.GetBufferPatches()[0].offset, 264u);
    // From 40 to 272 are 232 bytes: five vectors of 16, two matrices of 68 and two buffers of 8.
    EXPECT_EQ(end, stream.data() + 272);
    uint64_t handle = 0;
    // The handle is written to the stream even though it also has a patch.
    std::memcpy(&handle, stream.data() + 264, 8);
    EXPECT_EQ(handle, 0x1234u);
    EXPECT_TRUE(patches.GetTexturePatches().empty());

    patches.Clear();
    EXPECT_TRUE(patches.IsEmpty());
}

TEST(GpuProgramParameters, TextureRecordsPatchesAndTheMissingFlag)
{
    const ShaderPropertyNameID own = Name("_PPTexOwn");
    const ShaderPropertyNameID ownTexel = Name("_PPTexOwn_TexelSize");
    const ShaderPropertyNameID fromGlobal = Name("_PPTexGlobal");
    const ShaderPropertyNameID absent = Name("_PPTexAbsent");
    const ShaderPropertyNameID sheetTexel = Name("_PPTexSheet_TexelSize");
    const ShaderPropertyNameID sheetTex = Name("_PPTexSheet");
    const ShaderPropertyNameID white = Name("white");

    BuiltinShaderParamValues builtins;
    builtins.Reset();
    MapPropertySheet global;
    global.SetTexture(fromGlobal, 21, 2);
    MapPropertySheet sheet;
    // This slot is what the built-in name "white" resolves to, and SetDefault must run before the
    // ID and the dimension are changed.
    sheet.builtinTextures[0].SetDefault();
    sheet.builtinTextures[0].textureID = 77;
    sheet.builtinTextures[0].dimension = 2;
    sheet.global = &global;
    sheet.builtins = &builtins;
    // Own texture with its texel size missing (bit 1 only); a cube texture with its texel size in the sheet
    // (no patch).
    BuiltinTextureBinding& ownBinding = sheet.SetTexture(own, 5, 2);
    ownBinding.texelSizeName = ownTexel;
    ownBinding.texGen = 3;
    ownBinding.mipBias = -0.5f;
    // With the flag cleared, the matrix below counts as a real transform and the resolved record
    // must not be marked as identity.
    ownBinding.identityMatrix = false;
    ownBinding.textureMatrix.SetIdentity();
    ownBinding.textureMatrix.Get(0, 3) = 0.25f;
    BuiltinTextureBinding& cube = sheet.SetTexture(sheetTex, 6, 4);
    cube.texelSizeName = sheetTexel;
    sheet.vectors[sheetTexel] = Vector4f(1, 1, 1, 1);

    GpuProgramParameters params;
    params.AddTextureParam(0, -1, "_PPTexOwn", 2, nullptr);
    params.AddTextureParam(1, -1, "_PPTexGlobal", 2, nullptr);
    params.AddTextureParam(2, -1, "_PPTexAbsent", 3, nullptr);
    params.AddTextureParam(3, -1, "_PPTexSheet", 4, nullptr);
    params.AddTextureParam(4, -1, "white", 2, nullptr);
    ASSERT_EQ(params.GetBufferSize(), 5u * 88u);

    // The 8 bytes in front make offsets from the stream start differ from offsets within the
    // layout.
    std::vector<uint8_t> buffer(8 + params.GetBufferSize());
    GfxPatchInfo patches;
    bool missing = false;
    EXPECT_EQ(params.PrepareValues(sheet, buffer.data() + 8, buffer.data(), &patches, &missing),
              buffer.data() + buffer.size());
    // _PPTexAbsent has a binding neither in the sheet nor in the global one. Unlike a missing
    // vector it gets no patch, and its record holds the default binding.
    EXPECT_TRUE(missing);

    BufferReader reader{buffer.data() + 8};
    const auto first = reader.Read<ResolvedTextureBinding>();
    EXPECT_EQ(first.textureID, 5u);
    // The flags pack the dimension into the low bits, the texGen from bit 4 and the identity mark
    // at 0x100. Here 2 and 3 give 0x32 without the mark; the default binding of dimension 3
    // further down gives 0x103.
    EXPECT_EQ(first.flags, 2u | (3u << 4));
    EXPECT_EQ(first.GetDimension(), 2);
    EXPECT_EQ(first.GetTexGen(), 3);
    EXPECT_FALSE(first.IsIdentityMatrix());
    EXPECT_EQ(first.mipBias, -0.5f);
    EXPECT_EQ(first.matrix.Get(0, 3), 0.25f);
    EXPECT_EQ(reader.Read<ResolvedTextureBinding>().textureID, 21u);
    const auto third = reader.Read<ResolvedTextureBinding>();
    EXPECT_EQ(third.textureID, 0u); // the default binding of dimension 3
    EXPECT_EQ(third.flags, 3u | 0x100u);
    EXPECT_EQ(reader.Read<ResolvedTextureBinding>().flags, 4u | 0x100u);
    EXPECT_EQ(reader.Read<ResolvedTextureBinding>().textureID, 77u);

    // Patches: own (texel size), global (binding), white (binding); the missing texture and the sheet's
    // cube none.
    const auto& list = patches.GetTexturePatches();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].textureName, own);
    EXPECT_EQ(list[0].texelSizeName, ownTexel);
    EXPECT_EQ(list[0].binding, &ownBinding);
    EXPECT_EQ(list[0].dimension, 2);
    EXPECT_EQ(list[0].offset, 8u);
    // The binding belongs to the sheet and stays fixed; only the texel size, which the sheet has
    // no value for, may still change.
    EXPECT_EQ(list[0].flags, uint32_t(TexturePatch::kPatchTexelSize));
    EXPECT_EQ(list[1].textureName, fromGlobal);
    EXPECT_EQ(list[1].binding, &global.textures[fromGlobal]);
    // The global binding was given no texel size name, so there is nothing besides the binding to
    // patch.
    EXPECT_EQ(list[1].texelSizeName, -1);
    EXPECT_EQ(list[1].offset, 8u + 88u);
    EXPECT_EQ(list[1].flags, uint32_t(TexturePatch::kPatchBinding));
    EXPECT_EQ(list[2].textureName, white);
    EXPECT_EQ(list[2].binding, &sheet.builtinTextures[0]);
    // The record of "white" is the fifth, which places it at 8 + 352 = 360.
    EXPECT_EQ(list[2].offset, 8u + 4u * 88u);
    EXPECT_EQ(list[2].flags, uint32_t(TexturePatch::kPatchBinding));
    (void)absent;

    // Without patches the bindings are the same and the flag is left alone.
    std::vector<uint8_t> plain(params.GetBufferSize());
    bool untouched = false;
    params.PrepareValues(sheet, plain.data(), plain.data(), nullptr, &untouched);
    EXPECT_FALSE(untouched);
    // Compares the records byte for byte, skipping the 8 leading bytes of the first buffer.
    EXPECT_EQ(std::memcmp(plain.data(), buffer.data() + 8, plain.size()), 0);
}

TEST(GpuProgramParameters, ASheetDeliveringMoreThanSixteenFloatsIsCutAtTheEntrysRoom)
{
    class GenerousSheet : public MapPropertySheet
    {
    public:
        // Reports 40 floats whatever the caller asked for. The array really holds 40, so reading
        // all of them would be in bounds and the test is about the writing side alone.
        const float* LookupFloatArray(ShaderPropertyNameID, int, int& outCount, int& outSource) const override
        {
            outCount = 40;
            outSource = kPropertySourceSheet;
            return values;
        }
        float values[40] = {};
    };
    GenerousSheet sheet;
    GpuProgramParameters params;
    params.AddMatrixParam(0, 0, "_PPGenerous", 4, 4, -1, nullptr);
    // Exactly the 68 bytes of one matrix; 40 floats with their count word would need 164.
    std::vector<uint8_t> buffer(params.GetBufferSize());
    EXPECT_EQ(params.PrepareValues(sheet, buffer.data(), buffer.data(), nullptr, nullptr),
              buffer.data() + 68);
    int32_t count = 0;
    std::memcpy(&count, buffer.data(), 4);
    // The count word is cut along with the data, otherwise a reader would step past the entry.
    EXPECT_EQ(count, 16);
}

TEST(GpuProgramParameters, ShaderValueWritersTakeLiteralsAndPatchChangeableProperties)
{
    const ShaderPropertyNameID own = Name("_PPValueOwn");
    const ShaderPropertyNameID fromGlobal = Name("_PPValueGlobal");
    const ShaderPropertyNameID absent = Name("_PPValueAbsent");
    const ShaderPropertyNameID color = Name("_PPValueColor");
    MapPropertySheet global;
    global.floats[fromGlobal] = 4.0f;
    global.vectors[color] = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    MapPropertySheet sheet;
    sheet.global = &global;
    sheet.floats[own] = 2.0f;

    struct Recorded
    {
        // Keeps every field away from offset 0, so an offset that is not counted from the start of
        // the record shows up. The floats a, c and d lie at 12, 20 and 24.
        uint8_t header[12];
        float a, b, c, d;
        Vector4f components;
        Vector4f whole;
    } out{};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(&out);
    GfxPatchInfo patches;
    // A value is a literal plus a name ID, and the literal counts only when the ID is -1. The 9.0
    // in the named values must never appear, not even for the absent property, which gives 0.
    ResolveFloatValue(Surfex::FloatValue{1.5f, -1}, out.a, &patches, start, &sheet);
    ResolveFloatValue(Surfex::FloatValue{9.0f, own}, out.b, &patches, start, &sheet);
    ResolveFloatValue(Surfex::FloatValue{9.0f, fromGlobal}, out.c, &patches, start, &sheet);
    ResolveFloatValue(Surfex::FloatValue{9.0f, absent}, out.d, &patches, start, &sheet);
    EXPECT_EQ(out.a, 1.5f);
    EXPECT_EQ(out.b, 2.0f);
    EXPECT_EQ(out.c, 4.0f);
    EXPECT_EQ(out.d, 0.0f);
    // Neither the literal nor the sheet's own value can change later, so only c and d get a patch.
    ASSERT_EQ(patches.GetFloatPatches().size(), 2u);
    EXPECT_EQ(patches.GetFloatPatches()[0].nameID, fromGlobal);
    EXPECT_EQ(patches.GetFloatPatches()[0].source, &global.floats[fromGlobal]);
    EXPECT_EQ(patches.GetFloatPatches()[0].offset, offsetof(Recorded, c));
    EXPECT_EQ(patches.GetFloatPatches()[1].source, nullptr);
    EXPECT_EQ(patches.GetFloatPatches()[1].offset, offsetof(Recorded, d));

    // An unnamed vector is four values of its own; a named one is one look-up.
    patches.Clear();
    const Surfex::VectorValue mixed{{{1, -1}, {0, fromGlobal}, {3, -1}, {0, own}}, -1};
    ResolveVectorValue(mixed, out.components, &patches, start, &sheet);
    EXPECT_TRUE(Equal(out.components, Vector4f(1, 4, 3, 2)));
    // Of the four components only the second comes from the global sheet, hence a single float
    // patch 4 bytes into the vector.
    ASSERT_EQ(patches.GetFloatPatches().size(), 1u);
    EXPECT_EQ(patches.GetFloatPatches()[0].offset, offsetof(Recorded, components) + 4);
    EXPECT_TRUE(patches.GetVectorPatches().empty());

    // The name takes precedence over the four literal ones and leads to one vector patch instead
    // of four float patches.
    const Surfex::VectorValue named{{{1, -1}, {1, -1}, {1, -1}, {1, -1}}, color};
    ResolveVectorValue(named, out.whole, &patches, start, &sheet);
    EXPECT_TRUE(Equal(out.whole, Vector4f(0.1f, 0.2f, 0.3f, 0.4f)));
    ASSERT_EQ(patches.GetVectorPatches().size(), 1u);
    EXPECT_EQ(patches.GetVectorPatches()[0].offset, offsetof(Recorded, whole));

    // No patch list: values only. No sheet: a named value is missing.
    ResolveFloatValue(Surfex::FloatValue{9.0f, fromGlobal}, out.a, nullptr, start, &sheet);
    EXPECT_EQ(out.a, 4.0f);
    patches.Clear();
    ResolveFloatValue(Surfex::FloatValue{9.0f, own}, out.b, &patches, start, nullptr);
    EXPECT_EQ(out.b, 0.0f);
    // Without a sheet, even a name that has a value elsewhere counts as missing: it writes 0 and
    // records a patch with a null source.
    ASSERT_EQ(patches.GetFloatPatches().size(), 1u);
    EXPECT_EQ(patches.GetFloatPatches()[0].source, nullptr);
}

TEST(GpuProgramParameters, ApplyTextureBindingBindsOnTheRealDevice)
{
    // Two recorders tell the devices apart: the calls have to arrive at the real one while the
    // main one stays empty.
    GfxDeviceRecorder main;
    GfxDeviceRecorder real;
    SetGfxDevice(&main);
    SetRealGfxDevice(&real);
    BuiltinTextureBinding binding;
    binding.SetDefault();
    binding.textureID = 12;
    binding.dimension = 4;
    binding.texGen = 2;
    binding.mipBias = 1.5f;
    ResolvedTextureBinding resolved;
    resolved.Resolve(binding);
    ApplyTextureBinding(3, 1, resolved);
    ApplyTextureBinding(8, 2, resolved); // units 8 and up have no texture transform
    // After the leading 2, SetTexture lists unit, sampler, texture ID, dimension and mip bias. The
    // transform repeats the unit and dimension and adds texGen, the identity flag and the matrix.
    // Unit 8 gets the first call only.
    const std::vector<std::string> expected = {
        "SetTexture(2, 3, 1, 12, 4, 1.5)",
        "SetTextureTransform(3, 4, 2, true, [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])",
        "SetTexture(2, 8, 2, 12, 4, 1.5)",
    };
    EXPECT_EQ(real.GetCalls(), expected);
    EXPECT_TRUE(main.GetCalls().empty());
    // Both recorders are locals of this test, so the global pointers must be cleared before it
    // ends or later code would use destroyed devices.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    ApplyTextureBinding(0, 0, resolved); // no device: nothing
}

TEST(GpuProgramParameters, CreateOutputMakesTheLayoutOnce)
{
    GpuProgramCreateOutput output;
    EXPECT_EQ(output.params, nullptr);
    GpuProgramParameters& params = output.CreateParams();
    params.AddVectorParam(0, 0, 4, "_PPOutput", -1, nullptr);
    // A second call returns the existing layout. Making a new one would lose the parameters added
    // so far and leave the reference held above dangling.
    EXPECT_EQ(&output.CreateParams(), &params);
    EXPECT_EQ(output.CreateParams().GetBufferSize(), 16u);
}
