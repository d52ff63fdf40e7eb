/*
 * Checks the device base class and its helper records on the CPU, with NullGfxDevice for state and
 * results and GfxDeviceRecorder where the sequence of forwarded calls matters. A typical test
 * makes a fresh device, calls it and compares its built-in shader values, statistics, call list or
 * captured log lines with values worked out by hand. Capabilities, the texture name map, the
 * texture ID counter and the installed services are process-wide, so tests reset them, compare
 * against an earlier reading or remove what they installed. The VBO tests depend on lifetimes:
 * devices and buffers unlink from each other whichever is destroyed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// The lines a test's errors printed, without the stack-trace lines that follow each.
std::vector<std::string> ErrorLines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    for (const ScopedLogCapture::Entry& entry : log.Entries())
    {
        std::string text = entry.text;
        const size_t end = text.find('\n');
        // An entry without a line break is taken whole.
        lines.push_back(end == std::string::npos ? text : text.substr(0, end));
    }
    return lines;
}

TEST(GfxDeviceBase, TransformTypeFiveSetsNormalizationOneAndMirroredWinding)
{
    GfxDeviceRecorder device;
    Matrix4x4f world = Identity();
    world.SetPosition(Vector3f(1, 2, 3));
    device.SetWorldMatrixAndType(world, 5);
    // The recorder notes the outer call first and then the two calls the base body makes from it.
    // The matrix prints column by column, so the position (1, 2, 3) stands in elements 12 to 14.
    const std::vector<std::string> expected = {
        "SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1], 5)",
        "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1])",
        "SetNormalizationBackface(1, true)",
    };
    EXPECT_EQ(device.GetCalls(), expected);
    EXPECT_EQ(device.GetNormalizationMode(), 1);
    EXPECT_TRUE(device.GetBackface());
    EXPECT_EQ(device.GetWorldMatrix().GetPosition().y, 2.0f);

    // Type 2 is the contrast: the normalization mode becomes 2 and the winding is not mirrored, so
    // the flag must follow from the type and not stay set from the call before.
    device.ClearCalls();
    device.SetWorldMatrixAndType(world, 2);
    EXPECT_EQ(device.GetCalls().back(), "SetNormalizationBackface(2, false)");
}

TEST(GfxDeviceBase, RenderTargetsWithFlagsBehaveAsRenderTargets)
{
    GfxDeviceRecorder device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(7, 64, 32, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(7, 64, 32, 1, 2, 2, 0);
    device.ClearCalls();
    device.SetRenderTargetsWithFlags(1, &color, depth, 2, 3, 0xFF);
    // The flags value 255 appears only in the outer call; the base forwards the other arguments
    // and drops it.
    const std::vector<std::string> expected = {
        "SetRenderTargetsWithFlags(1, ptr, ptr, 2, 3, 255)",
        "SetRenderTargets(1, ptr, ptr, 2, 3)",
    };
    EXPECT_EQ(device.GetCalls(), expected);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(device.GetFrameStats().renderTargetChanges, 1);
    // Destroying takes the handle by reference and sets it to null. A surface that is still the
    // active target is also dropped from the device, so no stale pointer is left in the active
    // slots.
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), nullptr);
}

TEST(GfxDeviceBase, RecordingFormsLogTheirErrorAndDoNothingElse)
{
    GfxDeviceRecorder device;
    ScopedLogCapture log;
    // The shader values are the shader system's records; the base never reads them, so any storage will do.
    alignas(16) static const unsigned char storage[64] = {};
    const auto& value = *reinterpret_cast<const Surfex::FloatValue*>(storage);
    const auto& vector = *reinterpret_cast<const Surfex::VectorValue*>(storage);
    device.RecordSetBlendState(nullptr, value, nullptr);
    device.RecordSetMaterial(vector, vector, vector, vector, value, nullptr);
    device.RecordSetColor(vector, nullptr);
    device.RecordEnableFog(1, vector, value, value, value, nullptr);
    // Four calls, one error each. The parentheses matter: they build four copies of the line,
    // where braces would be read differently.
    const std::vector<std::string> expected(4, "GfxDevice does not support recording");
    EXPECT_EQ(ErrorLines(log), expected);
    // Only the four recording calls themselves are listed; a body that went on to set state would
    // have added more entries.
    EXPECT_EQ(device.GetCalls().size(), 4u);
}

TEST(GfxDeviceBase, ThreadableDeviceRefusesMainThreadShaders)
{
    GfxDeviceRecorder device;
    ScopedLogCapture log;
    // The set is empty and there is no data: the refusal comes from the device being threadable,
    // not from what is passed.
    device.SetShadersMainThread(GfxShaderSet(), nullptr);
    EXPECT_EQ(ErrorLines(log),
              std::vector<std::string>{
                  "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"});
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
}

struct RecordingDispatcher : IGfxPluginEventServices
{
    std::vector<int> events;
    void DispatchPluginRenderEvent(int eventID) override { events.push_back(eventID); }
};

TEST(GfxDeviceBase, PluginEventsGoToTheInstalledDispatcher)
{
    GfxDeviceRecorder device;
    device.IssuePluginEvent(3); // nobody installed: nothing happens
    RecordingDispatcher dispatcher;
    SetGfxPluginEventServices(&dispatcher);
    device.IssuePluginEvent(42);
    // The dispatcher is a local of this test, so the global pointer is cleared before it is
    // destroyed.
    SetGfxPluginEventServices(nullptr);
    EXPECT_EQ(dispatcher.events, std::vector<int>{42});
}

TEST(GfxDeviceBase, PresentFramePresentsToScreenThroughTheShell)
{
    struct Shell : IGfxShellServices
    {
        int sent = 0;
        int GetSelectedRenderingAPI() override { return 0; }
        void SendFrameStats() override { ++sent; }
    } shell;
    GfxDeviceRecorder device;
    // The first frame runs with no shell installed. It is still presented, but nobody is asked to
    // send statistics, which is why two presents give only one send below.
    device.PresentFrame();
    SetGfxShellServices(&shell);
    device.PresentFrame();
    SetGfxShellServices(nullptr);
    const std::vector<std::string> expected = {"PresentFrame(null)", "PresentToScreen()",
                                               "PresentFrame(null)", "PresentToScreen()"};
    EXPECT_EQ(device.GetCalls(), expected);
    EXPECT_EQ(device.GetPresentCount(), 2);
    EXPECT_EQ(shell.sent, 1);
}

// State objects are shared by description: asking again with equal contents returns the pointer
// made earlier, and changing a single field makes a new object.
TEST(GfxDeviceBase, EqualDescriptionsGiveOneStateObject)
{
    NullGfxDevice device;
    BlendStateDesc blend = BlendStateDesc::Default();
    DeviceBlendState* first = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(BlendStateDesc::Default()), first);
    EXPECT_TRUE(StateDescBytesEqual(first->sourceState, blend));
    blend.alphaToMask = true;
    EXPECT_NE(device.CreateBlendState(blend), first);

    EXPECT_EQ(device.CreateDepthState(DepthStateDesc::Default()),
              device.CreateDepthState(DepthStateDesc::Default()));
    EXPECT_EQ(device.CreateStencilState(StencilStateDesc::Default()),
              device.CreateStencilState(StencilStateDesc::Default()));
    RasterStateDesc raster = RasterStateDesc::Default();
    DeviceRasterState* rasterState = device.CreateRasterState(raster);
    raster.depthBias = 1.0f;
    EXPECT_NE(device.CreateRasterState(raster), rasterState);
    // Two blend, one depth, one stencil and two raster states; the repeated requests added nothing
    // to the count.
    EXPECT_EQ(device.GetStateObjectCount(), 6u);
}

TEST(GfxDeviceBase, StateDescriptionDefaultsAreTheShaderSystemsPassDefaults)
{
    const BlendStateDesc blend = BlendStateDesc::Default();
    // One times the source plus zero times the destination is the source itself, so the default
    // blend replaces the target's colour. Write mask 15 has the four low bits set.
    EXPECT_EQ(blend.srcBlend, kBlendOne);
    EXPECT_EQ(blend.dstBlend, kBlendZero);
    EXPECT_EQ(blend.blendOp, kBlendOpAdd);
    EXPECT_EQ(blend.renderTargetWriteMask, 15u);
    EXPECT_EQ(blend.alphaTest, kFuncDisabled);
    const StencilStateDesc stencil = StencilStateDesc::Default();
    EXPECT_FALSE(stencil.stencilEnable);
    EXPECT_EQ(stencil.readMask, 255);
    EXPECT_EQ(stencil.stencilFuncBack, kFuncAlways);
    EXPECT_EQ(stencil.stencilZFailOpBack, kStencilOpKeep);
    EXPECT_EQ(RasterStateDesc::Default().cullMode, kCullBack);
    EXPECT_TRUE(DepthStateDesc::Default().depthWrite);
    EXPECT_EQ(DepthStateDesc::Default().depthFunc, kFuncLess);
}

TEST(GfxDeviceBase, CreationValuesOfTheBuiltinsAndIndices)
{
    NullGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        // The eight light positions start as (1, 0, 0, 0) and the remaining vectors as zero, so a
        // light that was never set has a usable direction rather than a zero vector.
        const Vector4f expected = i >= kBuiltinVecLightPosition0 && i < kBuiltinVecLightPosition0 + 8
                                      ? Vector4f(1, 0, 0, 0)
                                      : Vector4f();
        EXPECT_TRUE(values.vectors[i].x == expected.x && values.vectors[i].y == 0.0f &&
                    values.vectors[i].z == 0.0f && values.vectors[i].w == 0.0f)
            << i;
    }
    for (const Matrix4x4f& m : values.matrices)
        EXPECT_TRUE(std::all_of(m.m_Data, m.m_Data + 16, [](float f) { return f == 0.0f; }));
    EXPECT_EQ(values.scale.w, 0.0f);
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        const BuiltinShaderParamIndices& indices = device.GetBuiltinParamIndices(ShaderType(type));
        // Comparing addresses shows that the stages share one empty record until a program
        // supplies its own indices.
        EXPECT_EQ(&indices, &device.GetBuiltinParamIndices(kShaderNone));
        EXPECT_TRUE(indices.IsEmpty());
        // A gpuIndex of -1 marks a value the program does not use, since 0 is a possible index.
        // The cbID of -1 likewise means that it is in no constant buffer.
        EXPECT_EQ(indices.mat[14].gpuIndex, -1);
        EXPECT_EQ(indices.mat[14].cbID, -1);
        EXPECT_EQ(indices.mat[14].rows, 0);
        EXPECT_EQ(indices.vec[0].dim, 0);
    }
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_FALSE(device.IsRecording());
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
    EXPECT_EQ(device.GetBackBufferDepthFormat(), 0);
    EXPECT_EQ(device.GetActiveRenderTextureCount(), 0u);
    EXPECT_EQ(device.GetDefaultRTFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRTFormat(), 2);
}

// SetMatrix and SetVector fill a slot and return true only for a name of their own kind. A
// built-in that is not per-draw, a name of the other kind and a null name are refused, so a caller
// can tell which parameters it must handle in another way.
TEST(GfxDeviceBase, BuiltinIndicesTakeThePerDrawNamesOnly)
{
    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(indices.SetMatrix("glstate_matrix_mvp", 3, 4, 4, -1));
    EXPECT_EQ(indices.mat[0].gpuIndex, 3);
    EXPECT_EQ(indices.mat[0].rows, 4);
    // The normal matrix has 3 rows and lies in constant buffer 2, which shows that the size and
    // the buffer are stored per slot and not assumed to be 4 by 4 and loose.
    EXPECT_TRUE(indices.SetMatrix("_glesNormalMatrix", 9, 3, 3, 2));
    EXPECT_EQ(indices.mat[14].cbID, 2);
    EXPECT_FALSE(indices.SetMatrix("kavra_MatrixV", 1, 4, 4, -1)); // a built-in, not a per-draw matrix
    EXPECT_FALSE(indices.SetMatrix("kavra_Scale", 1, 4, 4, -1));
    EXPECT_FALSE(indices.SetMatrix(nullptr, 1, 4, 4, -1));
    EXPECT_FALSE(indices.SetVector("_Time", 1, 4, -1));
    EXPECT_FALSE(indices.SetVector("glstate_matrix_mvp", 1, 4, -1));
    EXPECT_TRUE(indices.SetVector("kavra_Scale", 5, 4, -1));
    EXPECT_EQ(indices.vec[0].gpuIndex, 5);
    EXPECT_EQ(indices.vec[0].dim, 4);
    EXPECT_FALSE(indices.IsEmpty());
}

// A view matrix that turns x into y and y into -x, then moves by (1, 2, 3).
Matrix4x4f TestView()
{
    // Get takes the row first and then the column. Column 0 becomes (0, 1, 0) and column 1 becomes
    // (-1, 0, 0); the point (1, 0, 0) therefore turns into (0, 1, 0) and, with the move added,
    // ends at (1, 3, 3).
    Matrix4x4f view = Identity();
    view.Get(0, 0) = 0.0f;
    view.Get(1, 0) = 1.0f;
    view.Get(0, 1) = -1.0f;
    view.Get(1, 1) = 0.0f;
    view.SetPosition(Vector3f(1, 2, 3));
    return view;
}

// The tolerance is absolute, so it suits the small values used here; the text and the component
// number identify the row of the table that failed.
void ExpectNear(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

// The expected vectors are in view space, so the view matrix has to be set before the lights. The
// view both turns and moves, which separates directions, which are only turned, from positions,
// which are also moved.
TEST(GfxDeviceLights, BuiltinsMatchHandWorkedValues)
{
    NullGfxDevice device;
    device.SetViewMatrix(TestView());
    struct Case
    {
        const char* name;
        int index;
        int type;
        Vector4f position;
        Vector4f direction;
        float spotAngle;
        Vector4f expectedPosition;
        Vector4f expectedDirection;
        Vector4f expectedAtten;
    };
    // Spot 60 degrees: a = pi / 3, cos(a / 4) = 0.96592583, cos(a / 2) = 0.8660254, 1 / difference
    // = 10.009967.
    const Case cases[] = {
        {"directional",
         0,
         kGfxLightDirectional,
         {1, 0, 0, 7},
         {0, 0, 1, 0},
         0.0f,
         {0, -1, 0, 0},
         {0, 0, 1, 0},
         {-1, 1, 0.5f, 4}},
        {"point", 1, 2, {1, 0, 0, 7}, {0, 0, 1, 0}, 0.0f, {1, 3, 3, 1}, {0, 0, 1, 0}, {-1, 1, 0.5f, 4}},
        {"spot",
         2,
         0,
         {0, 1, 0, 0},
         {0, 1, 0, 9},
         60.0f,
         {0, 2, 3, 1},
         {1, 0, 0, 0},
         {0.8660254f, 10.009967f, 0.5f, 4}},
        {"spot at 0 degrees",
         7,
         0,
         {0, 0, 2, 0},
         {0, 1, 0, 0},
         0.0f,
         {1, 2, 5, 1},
         {0, 0, 1, 0},
         {-1, 1, 0.5f, 4}},
    };
    for (const Case& c : cases)
    {
        GfxVertexLight light{};
        light.position = c.position;
        light.spotDirection = c.direction;
        light.color = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
        // The last two attenuation components come from these fields: range 2 gives the 4 in w,
        // and the quadratic factor 0.5 is passed through in z.
        light.range = 2.0f;
        light.quadAtten = 0.5f;
        light.spotAngle = c.spotAngle;
        light.type = c.type;
        device.SetLight(c.index, light);
        const BuiltinShaderParamValues& v = device.GetBuiltinParamValues();
        // The values of one kind lie next to each other for the eight lights, so the light's index
        // is added to the constant of light 0.
        ExpectNear(v.vectors[kBuiltinVecLightColor0 + c.index], light.color, c.name);
        ExpectNear(v.vectors[kBuiltinVecLightPosition0 + c.index], c.expectedPosition, c.name);
        ExpectNear(v.vectors[kBuiltinVecSpotDirection0 + c.index], c.expectedDirection, c.name);
        ExpectNear(v.vectors[kBuiltinVecLightAtten0 + c.index], c.expectedAtten, c.name);
    }
}

TEST(GfxDeviceLights, IndexOutsideTheEightLightsIsRefused)
{
    NullGfxDevice device;
    ScopedLogCapture log;
    GfxVertexLight light{};
    light.color = Vector4f(1, 1, 1, 1);
    // Index 8 is the first one past the end and -1 the first one before it. A write for light 8
    // would put its attenuation into the vector after the last light, and a cone of 0 degrees
    // starts with -1 there, so the zero checked below would change.
    device.SetupLightBuiltins(8, light);
    device.SetupLightBuiltins(-1, light);
    EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Light index 8 is outside the 8 built-in lights",
                                                         "Light index -1 is outside the 8 built-in lights"}));
    // Nothing beyond light 7 was written: the ambient vector that follows the attenuations is untouched.
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[32].x, 0.0f);
}

TEST(GfxDeviceProjection, InversionTogglesOnceAndRestoresExactly)
{
    NullGfxDevice device;
    Matrix4x4f projection;
    // The sixteen elements are distinct and none is zero, so a changed sign or a moved element
    // cannot go unnoticed.
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = 0.1f * float(i + 1);
    device.SetProjectionMatrix(projection);
    // A copy and not a reference, because the inversion changes the built-in matrix in place. It
    // is read back from the device, so it already holds whatever SetProjectionMatrix made of the
    // input.
    const Matrix4x4f before = device.GetBuiltinParamValues().matrices[kBuiltinMatProjection];

    device.SetInvertProjectionMatrix(true);
    // The second call must do nothing: negating the row again would undo the first inversion while
    // the flag still said inverted.
    device.SetInvertProjectionMatrix(true);
    const BuiltinShaderParamValues& v = device.GetBuiltinParamValues();
    EXPECT_EQ(v.vectors[kBuiltinVecProjectionParams].x, -1.0f);
    const Matrix4x4f& inverted = v.matrices[kBuiltinMatProjection];
    for (int i = 0; i < 16; ++i)
    {
        // Elements 5 and 13 are row 1 in columns 1 and 3. Only these two change sign; the
        // remaining elements of the row stay as they are.
        const bool toggled = i == 1 + 4 * 1 || i == 1 + 4 * 3;
        EXPECT_EQ(inverted.m_Data[i], toggled ? -before.m_Data[i] : before.m_Data[i]) << i;
    }
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    device.SetInvertProjectionMatrix(false);
    // The reference taken above still shows the device's live values, so it sees the restored
    // state without being fetched again. Comparing exactly is right here, because negating a float
    // twice loses nothing.
    EXPECT_EQ(v.vectors[kBuiltinVecProjectionParams].x, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.matrices[kBuiltinMatProjection].m_Data[i], before.m_Data[i]) << i;
}

TEST(GfxDeviceProjection, AdjustForDevice)
{
    // With both switches off, the depth row becomes half of itself plus half of the w row, which
    // takes depth from -1..1 to 0..1. For the identity that gives 0.5 and 0.5: z = -1 goes to 0
    // and z = 1 stays 1.
    Matrix4x4f m = Identity();
    AdjustProjectionForDevice(m, false, false);
    EXPECT_EQ(m.Get(2, 0), 0.0f);
    EXPECT_EQ(m.Get(2, 1), 0.0f);
    EXPECT_EQ(m.Get(2, 2), 0.5f);
    EXPECT_EQ(m.Get(2, 3), 0.5f);
    EXPECT_EQ(m.Get(1, 1), 1.0f);

    Matrix4x4f inverted = Identity();
    // An offset in the y row shows that the flip reaches column 3 as well as the scale: 1 becomes
    // -1 and 2 becomes -2.
    inverted.Get(1, 3) = 2.0f;
    AdjustProjectionForDevice(inverted, false, true);
    EXPECT_EQ(inverted.Get(1, 1), -1.0f);
    EXPECT_EQ(inverted.Get(1, 3), -2.0f);

    Matrix4x4f gl = Identity();
    // The first switch wins: the matrix keeps its depth row and its y row even though the flip is
    // asked for too.
    AdjustProjectionForDevice(gl, true, true);
    EXPECT_EQ(gl.Get(1, 1), 1.0f);
    EXPECT_EQ(gl.Get(2, 3), 0.0f);
}

TEST(GfxDeviceBase, InverseScaleAndMaterialProperties)
{
    NullGfxDevice device;
    // The components start out different from zero to show that SetInverseScale replaces the whole
    // vector: x, y and z are cleared and only w takes the scale.
    device.GetBuiltinParamValues().scale = Vector4f(1, 2, 3, 4);
    device.SetInverseScale(0.5f);
    ExpectNear(device.GetBuiltinParamValues().scale, Vector4f(0, 0, 0, 0.5f), "scale");

    const GfxPropertyRecord records[2] = {{1, 2, 1, 0}, {5, 3, 4, 1}};
    const uint32_t values[5] = {10, 11, 12, 13, 14};
    device.SetMaterialProperties(GfxPropertyBlockView{records, 2, values, 5});
    ASSERT_EQ(device.GetMaterialPropertyRecords().size(), 2u);
    EXPECT_EQ(device.GetMaterialPropertyRecords()[1].nameID, 5);
    ASSERT_EQ(device.GetMaterialPropertyValues().size(), 5u);
    EXPECT_EQ(device.GetMaterialPropertyValues()[4], 14u);
    // An empty block clears what the previous one left, both the records and the words; otherwise
    // old overrides would stay on the device.
    device.SetMaterialProperties(GfxPropertyBlockView{});
    EXPECT_EQ(device.GetMaterialPropertyRecords().size(), 0u);
    EXPECT_EQ(device.GetMaterialPropertyValues().size(), 0u);
}

TEST(GfxDeviceBase, RenderTargetSizesWithinOneToTheCapabilityMaximum)
{
    NullGfxDevice device;
    // The limit comes from the capability record and both ends are inclusive: 1 and 128 are
    // accepted, 0 and 129 are not. The extreme integers check that the comparison itself does not
    // overflow.
    const int max = GetGraphicsCaps().maxRenderTextureSize;
    EXPECT_EQ(max, 128);
    struct Case
    {
        int width, height;
        bool supported;
    };
    const Case cases[] = {
        {max, max, true}, {1, 1, true},    {max + 1, max, false}, {max, max + 1, false}, {0, 16, false},
        {16, 0, false},   {-1, 16, false}, {16, -1, false},       {INT_MIN, 1, false},   {INT_MAX, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(device.IsRenderTargetSizeSupported(c.width, c.height), c.supported)
            << c.width << "x" << c.height;
}

struct CountingProgram : GpuProgram
{
    // The counter belongs to the test and must outlive the program, whose destructor writes
    // through this pointer.
    int* destroyed;
    explicit CountingProgram(int* counter) : destroyed(counter) {}
    ~CountingProgram() override { ++*destroyed; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

TEST(GfxDeviceBase, DestroyGpuProgramDeletesAndIgnoresNull)
{
    NullGfxDevice device;
    device.DestroyGpuProgram(nullptr);
    int destroyed = 0;
    // Allocated with new because the device takes ownership and deletes the program; the counter
    // reaching exactly 1 rules out a second delete.
    device.DestroyGpuProgram(new CountingProgram(&destroyed));
    EXPECT_EQ(destroyed, 1);
}

TEST(GfxDeviceBase, FixedAnswersOfTheBaseBodies)
{
    NullGfxDevice device;
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNextCPUFence(), 0u);
    EXPECT_EQ(device.CreateTiledTexture(1, 2, 3, 4, 5, 6).width, 1);
    EXPECT_EQ(device.CreateTiledTexture(1, 2, 3, 4, 5, 6).height, 1);
    // The base has no native textures to look up, so the number comes back unchanged.
    EXPECT_EQ(device.ResolveNativeTexturePointer(1234), 1234);
    EXPECT_EQ(device.GetNativeGfxDevice(), nullptr);
    EXPECT_EQ(device.CreateComputeProgram(nullptr, 0), nullptr);
    EXPECT_FALSE(device.SetDisplayTarget(1));
    EXPECT_EQ(device.GetStereoTarget(), 0);
    EXPECT_TRUE(device.IsReadyToBeginFrame());
    uint8_t pixel[4] = {};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    device.SetDeviceMode(-1);
    EXPECT_EQ(device.GetDeviceMode(), -1);
    RenderSurfaceHandle surface = device.CreateRenderColorSurface(1, 2, 2, 1, 1, 2, 0, 0);
    device.SetBackBufferColorSurface(surface);
    EXPECT_EQ(device.GetBackBufferColorSurface(), surface);
    device.DestroyRenderSurface(surface);
    // The back buffer slot is cleared together with the surface, as the active targets are, so it
    // never points at a destroyed surface.
    EXPECT_EQ(device.GetBackBufferColorSurface(), nullptr);
    const uint32_t first = device.CreateComputeBufferID();
    // Only the step between two IDs is checked, not the first value, so the test does not depend
    // on how many were handed out before.
    EXPECT_EQ(device.CreateComputeBufferID(), first + 1);
}

// Zero is the answer for a name that is not known, both for an ID that was created but not
// registered yet and for one far beyond it. Registering the same ID twice replaces the native
// name, so 78 follows 77.
TEST(GfxDeviceTextureNames, RegisterReplaceAndLookUp)
{
    NullGfxDevice device;
    const TextureID id = device.CreateTextureID();
    EXPECT_GE(id, 1u);
    EXPECT_EQ(device.GetNativeTextureID(id), 0u);
    device.RegisterNativeTexture(id, 77);
    EXPECT_EQ(device.GetNativeTextureID(id), 77u);
    device.RegisterNativeTexture(id, 78);
    EXPECT_EQ(device.GetNativeTextureID(id), 78u);
    EXPECT_EQ(device.GetNativeTextureID(id + 1000), 0u);
}

TEST(GfxDeviceTextureNames, ReservedKeysAreRefusedAndNeverInserted)
{
    NullGfxDevice device;
    // The name map is shared by the whole process and may already hold entries from other tests,
    // so the size is compared with this reading and not with zero.
    const size_t before = GetTextureGLNameMap().size();
    ScopedLogCapture log;
    device.RegisterNativeTexture(0xFFFFFFFFu, 5);
    device.RegisterNativeTexture(0xFFFFFFFEu, 5);
    // Looking up a reserved ID must not touch the map either: it logs its own error and answers 0,
    // like an unknown ID.
    EXPECT_EQ(device.GetNativeTextureID(0xFFFFFFFFu), 0u);
    EXPECT_EQ(device.GetNativeTextureID(0xFFFFFFFEu), 0u);
    const std::vector<std::string> expected = {
        "RegisterNativeTexture: texture ID 0xFFFFFFFF is reserved and cannot name a texture",
        "RegisterNativeTexture: texture ID 0xFFFFFFFE is reserved and cannot name a texture",
        "GetNativeTextureID: texture ID 0xFFFFFFFF is reserved and names no texture",
        "GetNativeTextureID: texture ID 0xFFFFFFFE is reserved and names no texture",
    };
    EXPECT_EQ(ErrorLines(log), expected);
    EXPECT_EQ(GetTextureGLNameMap().size(), before);
}

TEST(GfxDeviceIDs, TextureIDsFromEightThreadsAreDistinctAndNeverZero)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 100000;
    NullGfxDevice device;
    // The outer vector has its final size before the threads start and each thread appends only to
    // its own inner vector, so the test needs no lock; the ID counter is the only thing the
    // threads compete for.
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&device, &ids, t]
            {
                ids[t].reserve(kPerThread);
                for (int i = 0; i < kPerThread; ++i)
                    ids[t].push_back(device.CreateTextureID());
            });
    // The lists may be read only after the joins, which also order the threads' writes before the
    // reads below.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<TextureID> all;
    for (const std::vector<TextureID>& perThread : ids)
        all.insert(all.end(), perThread.begin(), perThread.end());
    // Sorting puts equal IDs next to each other, so one pass over neighbours finds a duplicate. It
    // also brings the smallest ID to the front, where a single comparison rules out zero.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_NE(all.front(), 0u);
    // The counter is process-wide: the IDs form one unbroken run.
    EXPECT_EQ(all.back() - all.front(), TextureID(kThreads * kPerThread - 1));
}

struct CountingVBO : CpuFakeVBO
{
    int lost = 0;
    int recreated = 0;
    void MarkBuffersLost() override { ++lost; }
    void Recreate() override { ++recreated; }
};

// Hands out no chunks and draws nothing; it exists only to count whether the device asks its
// dynamic buffer to recreate itself.
struct CountingDynamicVBO : DynamicVBO
{
    int recreated = 0;
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, void**, void**) override { return false; }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(uint32_t) override {}
    void Recreate() override { ++recreated; }
};

struct DynamicVBODevice : NullGfxDevice
{
    CountingDynamicVBO dynamic;
    // The override puts the counting buffer in the place where the base device looks for its
    // dynamic VBO, so the unload below can be observed.
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
};

TEST(GfxDeviceVBOList, RegisterRelinksAndDestructionOnlyUnlinks)
{
    // Declared outside the inner block so that both buffers outlive the devices; the checks at the
    // end read them after the lists are gone.
    CountingVBO a, b;
    {
        DynamicVBODevice first;
        NullGfxDevice second;
        first.RegisterVBO(&a);
        first.RegisterVBO(&b);
        first.RegisterVBO(&b); // already at the front: nothing changes
        EXPECT_EQ(first.GetVBOCount(), 2u);
        // A VBO is in one list at a time, so registering it with the second device takes it out of
        // the first: the counts go from 2 and 0 to 1 and 1.
        second.RegisterVBO(&a); // moves it
        EXPECT_EQ(first.GetVBOCount(), 1u);
        EXPECT_EQ(second.GetVBOCount(), 1u);
        first.RegisterVBO(&a);
        EXPECT_EQ(first.GetVBOCount(), 2u);
        EXPECT_EQ(second.GetVBOCount(), 0u);

        // The reset marks the listed buffers as lost, and the unload has them recreated. The
        // dynamic buffer is not in the list, so the unload must reach it separately.
        first.ForEachVBOReset();
        EXPECT_EQ(a.lost, 1);
        EXPECT_EQ(b.lost, 1);
        first.ForEachVBOUnload();
        EXPECT_EQ(a.recreated, 1);
        EXPECT_EQ(b.recreated, 1);
        EXPECT_EQ(first.dynamic.recreated, 1);

        first.UnregisterVBO(&b);
        EXPECT_FALSE(b.IsInList());
        EXPECT_EQ(first.GetVBOCount(), 1u);
        // Put back so that two linked buffers are in the list when the device is destroyed; the
        // destructor has to unlink both, and it must not delete them, since they are locals.
        first.RegisterVBO(&b);
    }
    // The devices are gone; the VBOs live on, out of any list.
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(b.IsInList());
}

TEST(GfxDeviceVBOList, DeviceMadeVBOsAreListedAndLeaveWhenDeleted)
{
    NullGfxDevice device;
    VBO* first = device.CreateVBO();
    VBO* second = device.CreateVBO();
    EXPECT_EQ(device.GetVBOCount(), 2u);
    // Plain delete, without going through the device: the destructor of the VBO takes care of the
    // list by itself, and the count drops to 1.
    delete second; // a VBO destroyed in the list relinks its neighbours
    EXPECT_EQ(device.GetVBOCount(), 1u);
    // Deletes the buffer as well as unlinking it, so the pointer must not be used afterwards.
    device.DeleteVBO(first);
    EXPECT_EQ(device.GetVBOCount(), 0u);
}

TEST(GfxDeviceStatsTest, CreationValues)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenWidth, 64);
    EXPECT_EQ(stats.screenHeight, 64);
    EXPECT_EQ(stats.frontBufferBytesPerPixel, 4);
    EXPECT_EQ(stats.backBufferBytesPerPixel, 4);
    EXPECT_EQ(stats.depthBytesPerPixel, 4);
    EXPECT_EQ(stats.antiAliasing, 0);
    // 64 by 64 pixels times 12 bytes, that is 4 each for the front buffer, the back buffer and the
    // depth buffer.
    EXPECT_EQ(stats.screenBytes, 49152);
    EXPECT_EQ(stats.drawCounters[3], 0);
    EXPECT_EQ(stats.furtherCounters[2], 0u);
    EXPECT_FALSE(stats.timing);
}

TEST(GfxDeviceStatsTest, ScreenParams)
{
    struct Case
    {
        int width, height, back, front, depth, samples;
        int expectedBytes;
        int expectedBack, expectedSamples;
    };
    // The front buffer counts once, while back and depth count once per sample, with 0 samples
    // treated as 1. For 640 by 480 with 4 samples that is 4 + 4 * (4 + 4) = 36 bytes a pixel,
    // 11059200 in all. In the row with the largest integers the product is near 2 to the power 96,
    // so even 64-bit arithmetic would overflow without care.
    const Case cases[] = {
        {640, 480, 4, 4, 4, 0, 640 * 480 * 12, 4, 0},
        {640, 480, 4, 4, 4, 4, 640 * 480 * (4 + 4 * 8), 4, 4},
        {640, 480, 2, 4, 4, 1, 640 * 480 * (4 + 2 + 4), 2, 1},
        // Negative values keep the old ones (the creation values), screenBytes is still recomputed.
        {100, 10, -1, -1, -1, -1, 100 * 10 * 12, 4, 0},
        // Too large for 32 bits: saturated, never wrapped.
        {100000, 100000, 4, 4, 4, 8, INT32_MAX, 4, 8},
        {65536, 65536, 4, 4, 4, 0, INT32_MAX, 4, 0},
        {INT32_MAX, INT32_MAX, 4, 4, 4, INT32_MAX, INT32_MAX, 4, INT32_MAX},
        // Negative sizes are kept as given; the estimate stays in range.
        {-640, 480, 4, 4, 4, 0, -640 * 480 * 12, 4, 0},
        {INT32_MIN, 2, 4, 4, 4, 0, INT32_MIN, 4, 0},
    };
    for (const Case& c : cases)
    {
        // A new record for each row, because a negative argument keeps the old value and that old
        // value must be the creation value.
        GfxDeviceStats stats;
        stats.SetScreenParams(c.width, c.height, c.back, c.front, c.depth, c.samples);
        EXPECT_EQ(stats.screenWidth, c.width);
        EXPECT_EQ(stats.screenHeight, c.height);
        EXPECT_EQ(stats.screenBytes, c.expectedBytes)
            << c.width << "x" << c.height << " samples " << c.samples;
        EXPECT_EQ(stats.backBufferBytesPerPixel, c.expectedBack);
        EXPECT_EQ(stats.antiAliasing, c.expectedSamples);
    }
}

// Gives each counter and timer its own value, the base plus its number, so that a field left out
// or mixed up with another shows in the result. The screen values are not touched. The numbers are
// small enough for the float fields to hold them exactly.
void FillCounters(GfxDeviceStats& stats, int base)
{
    stats.renderTargetChanges = base + 1;
    stats.vertexBufferUploads = base + 2;
    stats.vertexBufferUploadBytes = base + 3;
    stats.indexBufferUploads = base + 4;
    stats.indexBufferUploadBytes = base + 5;
    stats.unused = uint32_t(base + 6);
    for (int i = 0; i < 4; ++i)
        stats.drawCounters[i] = base + 7 + i;
    stats.batches = base + 11;
    stats.batchedCalls = base + 12;
    stats.batchedTriangles = base + 13;
    stats.batchedVertices = base + 14;
    for (int i = 0; i < 3; ++i)
        stats.furtherCounters[i] = uint64_t(base + 15 + i);
    stats.mainThreadCounters.shadowCasterDraws = base + 18;
    stats.mainThreadCounters.unused = uint32_t(base + 19);
    stats.mainThreadCounters.counter = uint64_t(base + 20);
    stats.mainThreadCounters.clearTime = uint64_t(base + 21);
    stats.frameTime = float(base + 22);
    stats.secondTime = float(base + 23);
    stats.frameStartTime = base + 24;
}

TEST(GfxDeviceStatsTest, ClearingLeavesUnusedWordsTimersAndScreenAlone)
{
    GfxDeviceStats stats;
    stats.SetScreenParams(320, 200, 2, 2, 2, 2);
    FillCounters(stats, 100);
    stats.ClearCounters();
    EXPECT_EQ(stats.renderTargetChanges, 0);
    EXPECT_EQ(stats.indexBufferUploadBytes, 0);
    // 100 + 6, the value filled in: clearing skips this word and the one in the main-thread part,
    // which keeps 100 + 19.
    EXPECT_EQ(stats.unused, 106u);
    EXPECT_EQ(stats.drawCounters[3], 0);
    EXPECT_EQ(stats.batchedVertices, 0);
    EXPECT_EQ(stats.furtherCounters[2], 0u);
    EXPECT_EQ(stats.mainThreadCounters.shadowCasterDraws, 0);
    EXPECT_EQ(stats.mainThreadCounters.unused, 119u);
    EXPECT_EQ(stats.mainThreadCounters.clearTime, 0u);
    EXPECT_EQ(stats.frameTime, 122.0f);
    EXPECT_EQ(stats.secondTime, 123.0f);
    EXPECT_EQ(stats.screenWidth, 320);
    // 2 bytes for the front buffer plus 2 samples of 4 bytes for back and depth: 10 bytes for each
    // of the 64000 pixels.
    EXPECT_EQ(stats.screenBytes, 320 * 200 * (2 + 2 * 4));

    // Filled anew with another base, because the first clear has left zeros that would hide what
    // the second one does. ClearMainThreadCounters also clears the frame time, which ClearCounters
    // keeps, and leaves the draw counters such as batches alone.
    FillCounters(stats, 200);
    stats.ClearMainThreadCounters();
    EXPECT_EQ(stats.mainThreadCounters.shadowCasterDraws, 0);
    EXPECT_EQ(stats.mainThreadCounters.unused, 219u);
    EXPECT_EQ(stats.mainThreadCounters.counter, 0u);
    EXPECT_EQ(stats.frameTime, 0.0f);
    EXPECT_EQ(stats.batches, 211);
    EXPECT_EQ(stats.secondTime, 223.0f);
}

TEST(GfxDeviceStatsTest, TheTwoCopyGroups)
{
    // The source uses base 0 and the targets base 1000, so a value below 1000 was copied and one
    // above it was left as it was.
    GfxDeviceStats source, draw, main;
    FillCounters(source, 0);
    FillCounters(draw, 1000);
    FillCounters(main, 1000);
    draw.CopyDrawGroup(source);
    EXPECT_EQ(draw.renderTargetChanges, 1);
    EXPECT_EQ(draw.batchedVertices, 14);
    EXPECT_EQ(draw.furtherCounters[2], 17u);
    EXPECT_EQ(draw.secondTime, 23.0f);
    // The main-thread counters and the frame time are outside the draw group, while the time of
    // the last second belongs to it.
    EXPECT_EQ(draw.mainThreadCounters.clearTime, 1021u);
    EXPECT_EQ(draw.frameTime, 1022.0f);

    // The other half of the split: only the main-thread counters and the frame time come over, so
    // the two copies together cover both groups without overlapping in the fields checked.
    main.CopyMainThreadGroup(source);
    EXPECT_EQ(main.mainThreadCounters.shadowCasterDraws, 18);
    EXPECT_EQ(main.mainThreadCounters.clearTime, 21u);
    EXPECT_EQ(main.frameTime, 22.0f);
    EXPECT_EQ(main.renderTargetChanges, 1001);
    EXPECT_EQ(main.secondTime, 1023.0f);
}

TEST(GfxDeviceStatsTest, DeviceSaveRestoreResetAndTiming)
{
    NullGfxDevice device;
    FillCounters(device.GetFrameStats(), 0);
    // Saving takes both groups, the draw counters and the frame time, into a second record that
    // the following reset does not touch.
    device.SaveStats();
    EXPECT_EQ(device.GetSavedStats().batches, 11);
    EXPECT_EQ(device.GetSavedStats().frameTime, 22.0f);
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().batches, 0);
    EXPECT_EQ(device.GetFrameStats().frameTime, 22.0f); // reset leaves the frame time
    device.RestoreStats();
    EXPECT_EQ(device.GetFrameStats().batches, 11);

    // One call counts as one batch, and the arguments are triangles, vertices and merged calls: 11
    // + 1 = 12 batches, 12 + 5 = 17 calls, 13 + 30 = 43 triangles and 14 + 40 = 54 vertices.
    device.AddBatchingStats(30, 40, 5);
    EXPECT_EQ(device.GetFrameStats().batches, 12);
    EXPECT_EQ(device.GetFrameStats().batchedCalls, 17);
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 43);
    EXPECT_EQ(device.GetFrameStats().batchedVertices, 54);

    GfxDeviceStats& stats = device.GetFrameStats();
    // The end adds to the frame time instead of replacing it, so the 22 restored above has to go
    // first for the value read below to be the measured time alone.
    stats.frameTime = 0.0f;
    device.BeginFrameStats();
    EXPECT_TRUE(stats.timing);
    // The pause gives the clock something to measure; without it a coarse timer could report zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    device.EndFrameStats();
    const float once = stats.frameTime;
    EXPECT_FALSE(stats.timing);
    EXPECT_GT(once, 0.0f);
    // The start is not reset: a second end adds the whole time since the start again.
    device.EndFrameStats();
    EXPECT_GE(stats.frameTime, 2.0f * once);
}

TEST(GfxDeviceStatsTest, TrianglesPerTopology)
{
    struct Case
    {
        int count, topology, triangles;
    };
    // Incomplete primitives are dropped: 10 vertices make 3 triangles, and 7 make one quad,
    // counted as 2. A strip gives its count less 2 and a line strip its count less 1, but never
    // below 0. Lines and points count as one each. INT_MIN less 2 would overflow, so negative
    // counts must be caught before the subtraction; unknown topologies give 0.
    const Case cases[] = {
        {9, kPrimitiveTriangles, 3},
        {10, kPrimitiveTriangles, 3},
        {5, kPrimitiveTriangleStrip, 3},
        {1, kPrimitiveTriangleStrip, 0},
        {0, kPrimitiveTriangleStrip, 0},
        {8, kPrimitiveQuads, 4},
        {7, kPrimitiveQuads, 2},
        {7, kPrimitiveLines, 3},
        {5, kPrimitiveLineStrip, 4},
        {0, kPrimitiveLineStrip, 0},
        {6, kPrimitivePoints, 6},
        {6, 6, 0},
        {6, -1, 0},
        {INT_MIN, kPrimitiveTriangleStrip, 0},
        {-5, kPrimitivePoints, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.count, c.topology), c.triangles)
            << c.count << " topology " << c.topology;
}

TEST(GfxDeviceCapsTest, DefaultsOfTheRecord)
{
    // The record is shared by the process and a device made by another test may have changed it,
    // so it is put back to its defaults before it is read.
    ResetGraphicsCaps();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTexImageUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.shaderSystemFlag);
    // Formats 14 and 15 lie on either side of the boundary between supported and unsupported, so a
    // range that is off by one fails here.
    EXPECT_TRUE(caps.supportsTextureFormat[14]);
    EXPECT_FALSE(caps.supportsTextureFormat[15]);
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9) << format;
    EXPECT_FALSE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.hasScreenSpaceShadowPass);
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
    for (const std::string* name : {&caps.rendererString, &caps.vendorString, &caps.versionString,
                                    &caps.displayVersionString, &caps.driverVersionString})
        EXPECT_TRUE(name->empty());
    EXPECT_EQ(caps.vendorID, 0u);
    EXPECT_EQ(caps.maxAttributes, 0);
    // A freshly constructed record, not the process-wide one, holds the same values.
    const GfxDeviceCaps fresh;
    EXPECT_EQ(fresh.shaderLevel, 20);
    EXPECT_TRUE(fresh.rendererString.empty());
    EXPECT_FALSE(fresh.hasComputeShaders);
    // Works on the shared record, which the reference still shows. With the default capabilities
    // the answer stays false, the same value the record was created with.
    UpdateLightPrePassSupport();
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
}
} // namespace
