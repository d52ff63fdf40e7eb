/*
 * Drives an OpenGL ES 2.0 context behind the engine's GfxDevice interface, and serves as the base
 * for the ES 3.0 device. State descriptions are translated once into cached objects holding GL
 * enums; binding one compares it with m_State, the mirror of what GL was last told, and sends the
 * differences. InvalidateState makes that mirror distrust itself, which is needed whenever other
 * code has used the context or the context was replaced. Matrices, lights, material, fog and
 * texture combiners are fixed-function inputs that ES 2.0 has no calls for, so they are stored in
 * m_State, m_Fog and m_BuiltinParamValues. Framebuffer work goes through m_Targets, and window or
 * context work through the shell services.
 */
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

namespace
{
// Indexed by the compare code of a state description, so the order must follow that enum. The
// first entry is also what Lookup returns for an unknown code, which makes such a comparison pass.
constexpr GLenum kCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by the stencil operation code. An unknown code falls back to GL_KEEP, which leaves the
// stencil value alone.
constexpr GLenum kStencilOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the blend factor code: code 5 gives GL_SRC_ALPHA and code 10 gives
// GL_ONE_MINUS_SRC_ALPHA. Reordering the entries silently changes how materials blend.
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
// Codes 3 and 4, minimum and maximum, depend on an extension; SetBlendState checks hasBlendMinMax
// before it sends them.
constexpr GLenum kBlendOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT,
                                GL_MAX_EXT};

// Out-of-range codes read as the first entry, never past the table.
template <size_t N> GLenum Lookup(const GLenum (&table)[N], int32_t value)
{
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

int FindMatrix(const char* name, int fallback)
{
    // The lookup writes into a copy, so the fallback comes back intact when the name is not found.
    int index = fallback;
    return FindBuiltinMatrix(name, index) ? index : fallback;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value)
{
    // A name the builtin table does not know is skipped silently, so callers can pass names
    // without checking for them first.
    int index = 0;
    if (FindBuiltinVector(name, index))
        values.GetVector(index) = value;
}

// Stages a combiner set can carry: every stage needs a texture-coordinate attribute.
constexpr int kMaxCombinerStagesGLES = 32;

IGfxShellServices* Shell()
{
    return GetGfxShellServices();
}

} // namespace

GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES20(false) {}

// The ES 3.0 device builds on this one: it announces itself, reports its own kind and brings its own
// render targets.
GfxDeviceGLES20::GfxDeviceGLES20(bool es3Device)
{
    m_State.world = m_State.projection = m_State.worldView = Identity();
    PrintfConsole(es3Device ? "Creating OpenGL ES 3.0 graphics device\n" : "Creating OpenGLES2.0 graphics device\n");
    OnCreate();
    // The fallback slots 0, 1 and 2 differ, so the view, projection and view-projection matrices
    // do not overwrite each other if none of the names is found.
    m_MatView = FindMatrix("kavra_MatrixV", 0);
    m_MatProjection = FindMatrix("glstate_matrix_projection", 1);
    m_MatViewProjection = FindMatrix("kavra_MatrixVP", 2);
    m_BuiltinParamValues.GetMatrix(m_MatView) = Identity();
    m_BuiltinParamValues.GetMatrix(m_MatProjection) = Identity();
    m_BuiltinParamValues.GetMatrix(m_MatViewProjection) = Identity();
    SetBGRAInternalFormatGLES(QueryGLExtension("GL_EXT_texture_format_BGRA8888") ? GL_BGRA_EXT : GL_RGBA);
    if (!es3Device)
        m_Targets = std::make_unique<RenderTargetsGLES2>(*this);
    // The program cache is created for both kinds of device, unlike m_Targets, which stays null
    // here for ES 3.0. Methods such as Clear and SetViewport use m_Targets without a null check,
    // so the derived device must supply it before they are called.
    m_FFPrograms = std::make_unique<FixedFunctionProgramCache>(es3Device ? 300 : 200);
    MakeCurrentDeviceStateGLES(&m_State);
    // Runs after m_Targets is created because it applies the render targets when there are any,
    // and after the state is made current so that helpers working on the current state see this
    // device's.
    InvalidateState();
    SetRendererKind(es3Device ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    SetThreadable(true);
    // InvalidateState leaves these three pointers alone, so they get their starting value here.
    m_State.blend = nullptr;
    m_State.stencil = nullptr;
    m_State.raster = nullptr;
    // Null for the ES 3.0 device at this point, which therefore has to fill in the back buffer
    // surfaces itself.
    if (m_Targets != nullptr)
    {
        m_BackBufferColor = m_Targets->GetBackBufferColor();
        m_BackBufferDepth = m_Targets->GetBackBufferDepth();
    }
}

// Deletes GL objects, so the context must still be current on this thread. The targets go first,
// while the rest of the device they were built with still exists. The global state pointer is
// cleared only if it still points at this device, so another device that has taken over keeps its
// own.
GfxDeviceGLES20::~GfxDeviceGLES20()
{
    m_Targets.reset();
    m_DynamicVBO.reset();
    if (m_ImmediateQuadIndexBuffer != 0)
        glDeleteBuffers(1, &m_ImmediateQuadIndexBuffer);
    m_FFPrograms.reset();
    if (GetCurrentDeviceStateGLES() == &m_State)
        MakeCurrentDeviceStateGLES(nullptr);
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    // The two flags cancel each other out: with both false or both true the front face is
    // clockwise, and with exactly one true it is counter-clockwise. Nothing is cached here, so the
    // setters check for a change before calling.
    glFrontFace(m_State.objectBackface == m_State.userBackface ? GL_CW : GL_CCW);
}

// Gives the mirrored values settings that no real request matches, such as -1 for enums and
// switches or -1000 for depth bias, so the next setter call reaches GL. The front face, vertex
// attribute arrays and depth state are instead forced to a known value at once. The blend and
// stencil pointers are kept, but resetting alphaRef and stencilRef to -1 defeats the early return
// for a real reference value.
void GfxDeviceGLES20::InvalidateState()
{
    m_Fog.mode = -1;
    m_Fog.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;

    DeviceStateGLES& s = m_State;
    s.blendEnabled = -1;
    s.srcBlend = s.dstBlend = s.srcBlendAlpha = s.dstBlendAlpha = -1;
    s.blendOp = s.blendOpAlpha = -1;
    s.cullMode = -1;
    s.scissorEnabled = -1;
    s.normalization = -1;
    s.colorWriteMask = -1;
    s.activeTextureUnit = -1;
    // 255 lies outside the nine compare codes, so the next alpha test setting counts as a change.
    s.alphaFunc = 255;
    s.colorMaterial = 255;
    s.alphaRef = -1.0f;
    s.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    s.depthBias = s.slopeScaledDepthBias = -1000.0f;
    s.stencilRef = -1;
    s.lightCount = 0;
    for (int& type : s.lightTypes)
        type = 1;
    s.program = nullptr;
    s.currentProgram = -1;
    s.unitsInUse = 0;
    s.texGenNeedsPosition = s.texGenNeedsNormal = 0;
    s.viewport = GfxRect();
    s.scissor = GfxRect();
    for (TextureUnitStateGLES& unit : s.units)
        unit.Reset();
    s.programParams = nullptr;
    s.arrayBuffer = s.elementBuffer = -1;
    s.objectBackface = false;
    ApplyFrontFace();
    s.meshHasVertexColors = true;
    // Starts at zero so that a failed query leaves the loop with nothing to do. Arrays left
    // enabled by other code could otherwise make a draw read from stale pointers; the cached
    // attribute record is then dropped to match.
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(GLuint(i));
    ForgetVertexAttributesGLES();

    // Sets all three dirty bits: 1 for world, 2 for view and 4 for projection.
    s.matrixDirty = 7;
    if (m_Targets != nullptr)
        m_Targets->ApplyRenderTargets();

    // Depth is put into a definite state, with test and writes off, and the mirror is filled to
    // match. Binding this same description next finds test 0 and write 0 already recorded and
    // sends nothing.
    DepthStateDesc depth{};
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    s.depth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(depth));
    glDepthFunc(GL_NEVER);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    s.depthTest = 0;
    s.depthFunc = GL_NEVER;
    s.depthWrite = 0;

    // Gives the fixed-function uniforms neutral starting values: white for material and vertex
    // colour, zero for the alpha reference, fog and texture environment colours.
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (const char* name :
         {"_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
          "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesFFColor"})
        SetBuiltinVector(values, name, one);
    for (const char* name :
         {"_glesAlphaTestReference", "_glesFogColor", "_glesFogParams", "_glesTextureEnvColor0",
          "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3", "_glesTextureEnvColor4",
          "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7"})
        SetBuiltinVector(values, name, zero);
}

void GfxDeviceGLES20::BeginExternalRendering()
{
    GfxDevice::BeginExternalRendering();
}

void GfxDeviceGLES20::EndExternalRendering()
{
    // The external code may have changed any GL state, so none of the mirrored values can be
    // relied on after it.
    InvalidateState();
}

// Equal descriptions yield the same pointer, which is what lets SetBlendState detect a repeat by
// comparing addresses. The map owns the object, and m_State keeps pointers into it, so the
// container must not move its elements as it grows.
DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const BlendStateDesc& desc)
{
    auto found = m_BlendStates.find(desc);
    if (found != m_BlendStates.end())
        return &found->second;
    DeviceBlendStateGLES state{};
    state.sourceState = desc;
    state.srcFactor = Lookup(kBlendFactors, desc.srcBlend);
    state.dstFactor = Lookup(kBlendFactors, desc.dstBlend);
    state.srcFactorAlpha = Lookup(kBlendFactors, desc.srcBlendAlpha);
    state.dstFactorAlpha = Lookup(kBlendFactors, desc.dstBlendAlpha);
    state.blendOp = Lookup(kBlendOps, desc.blendOp);
    state.blendOpAlpha = Lookup(kBlendOps, desc.blendOpAlpha);
    return &m_BlendStates.emplace(desc, state).first->second;
}

// Shared by callers and by this class itself: InvalidateState and ClearBuffersGLES fetch their
// depth states here. The translated function is not used for a disabled comparison; SetDepthState
// picks GL_ALWAYS in that case.
DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const DepthStateDesc& desc)
{
    auto found = m_DepthStates.find(desc);
    if (found != m_DepthStates.end())
        return &found->second;
    DeviceDepthStateGLES state{};
    state.sourceState = desc;
    state.depthFunc = Lookup(kCompareFunctions, desc.depthFunc);
    return &m_DepthStates.emplace(desc, state).first->second;
}

// Both faces are translated whatever the hardware supports; SetStencilState decides whether the
// back-face values are used.
DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const StencilStateDesc& desc)
{
    auto found = m_StencilStates.find(desc);
    if (found != m_StencilStates.end())
        return &found->second;
    DeviceStencilStateGLES state{};
    state.sourceState = desc;
    state.funcFront = Lookup(kCompareFunctions, desc.stencilFuncFront);
    state.failFront = Lookup(kStencilOps, desc.stencilFailOpFront);
    state.zFailFront = Lookup(kStencilOps, desc.stencilZFailOpFront);
    state.passFront = Lookup(kStencilOps, desc.stencilPassOpFront);
    state.funcBack = Lookup(kCompareFunctions, desc.stencilFuncBack);
    state.failBack = Lookup(kStencilOps, desc.stencilFailOpBack);
    state.zFailBack = Lookup(kStencilOps, desc.stencilZFailOpBack);
    state.passBack = Lookup(kStencilOps, desc.stencilPassOpBack);
    return &m_StencilStates.emplace(desc, state).first->second;
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const RasterStateDesc& desc)
{
    auto found = m_RasterStates.find(desc);
    if (found != m_RasterStates.end())
        return &found->second;
    // Nothing is translated in advance, since SetRasterState maps the cull mode and bias directly
    // from the description.
    DeviceRasterStateGLES state{};
    state.sourceState = desc;
    return &m_RasterStates.emplace(desc, state).first->second;
}

// Works out the effective mask, factors and equation first, including driver workarounds, and then
// sends what differs from the mirror. A null state is recorded and leaves GL as it is, so the next
// non-null state passes the early return and is compared in full.
void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* baseState, float alphaRef)
{
    const auto* state = static_cast<const DeviceBlendStateGLES*>(baseState);
    DeviceStateGLES& s = m_State;
    if (state == s.blend && alphaRef == s.alphaRef)
        return;
    s.blend = state;
    if (state == nullptr)
        return;
    const BlendStateDesc& desc = state->sourceState;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    GLenum src = state->srcFactor, dst = state->dstFactor;
    GLenum srcA = state->srcFactorAlpha, dstA = state->dstFactorAlpha;
    GLenum op = state->blendOp, opA = state->blendOpAlpha;
    // One and Zero for both colour and alpha count as opaque and turn blending off. SrcAlpha with
    // OneMinusSrcAlpha turns it on, and so does a difference in the alpha pair alone.
    bool blendOn = !(desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                     desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero);
    // Stays 0 when the active colour surface cannot take colour, whatever write mask the
    // description asks for.
    int mask = 0;
    if (m_Targets->ActiveColorCanTakeColor())
    {
        mask = int(desc.renderTargetWriteMask & 15u);
        // Where an empty mask has to be emulated, all channels are opened and blending computes 0
        // * source + 1 * destination, so the target keeps its contents. The other workaround
        // widens a partial mask to 15 when blending into a multisampled target, which means
        // channels the description masked out are written there.
        if (caps.emulateEmptyColorMask && mask == 0)
        {
            mask = 15;
            blendOn = true;
            src = srcA = GL_ZERO;
            dst = dstA = GL_ONE;
            op = opA = GL_FUNC_ADD;
        }
        else if (caps.buggyPartialColorMaskWithMSAA && mask != 0 && mask != 15 && blendOn &&
                 m_Targets->IsActiveColorMultisampled())
            mask = 15;
    }
    if (mask != s.colorWriteMask)
    {
        // Bit 8 is red, 4 green, 2 blue and 1 alpha. A mask of 14 therefore writes the colour and
        // keeps the destination alpha.
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        s.colorWriteMask = mask;
    }
    // Factors and equation are sent only while blending is on. When it is off the mirror keeps the
    // old values, as GL does, so the comparison still holds once blending returns.
    if (blendOn)
    {
        if (src != s.srcBlend || dst != s.dstBlend || srcA != s.srcBlendAlpha || dstA != s.dstBlendAlpha)
        {
            glBlendFuncSeparate(src, dst, srcA, dstA);
            s.srcBlend = src;
            s.dstBlend = dst;
            s.srcBlendAlpha = srcA;
            s.dstBlendAlpha = dstA;
        }
        const auto isMinMax = [](GLenum e) { return e == GL_MIN_EXT || e == GL_MAX_EXT; };
        // Without min/max support such an equation is neither sent nor recorded, so the mirror
        // keeps naming the equation GL really has.
        if ((op != s.blendOp || opA != s.blendOpAlpha) &&
            ((!isMinMax(op) && !isMinMax(opA)) || caps.hasBlendMinMax))
        {
            glBlendEquationSeparate(op, opA);
            s.blendOp = op;
            s.blendOpAlpha = opA;
        }
        if (s.blendEnabled != 1)
        {
            glEnable(GL_BLEND);
            s.blendEnabled = 1;
        }
    }
    else if (s.blendEnabled != 0)
    {
        glDisable(GL_BLEND);
        s.blendEnabled = 0;
    }

    uint8_t function = uint8_t(desc.alphaTest);
    // Some devices do better without a test that rejects almost nothing: Greater with a reference
    // of 0.01 is dropped, while Greater with 0.5 stays.
    if (caps.skipTrivialAlphaTest && function == kFuncGreater && alphaRef <= 0.01f)
        function = kFuncDisabled;
    // Compares against the mirrored function and reference, so it has to run before the two
    // assignments at the end. Those are made even without the extension, because the early return
    // at the top depends on alphaRef.
    if (caps.hasAlphaTestQCOM && g_GLESEntryPoints != nullptr &&
        g_GLESEntryPoints->alphaFuncQCOM != nullptr && (function != s.alphaFunc || alphaRef != s.alphaRef))
    {
        if (function != kFuncDisabled)
        {
            g_GLESEntryPoints->alphaFuncQCOM(Lookup(kCompareFunctions, function), alphaRef);
            glEnable(0x0BC0 /* GL_ALPHA_TEST_QCOM */);
        }
        else
            glDisable(0x0BC0 /* GL_ALPHA_TEST_QCOM */);
    }
    s.alphaFunc = function;
    s.alphaRef = alphaRef;
}

// There is no early return on an equal pointer. Each field is compared with the mirror instead, so
// binding the same state again after InvalidateState still restores culling and bias.
void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* baseState)
{
    const auto* state = static_cast<const DeviceRasterStateGLES*>(baseState);
    DeviceStateGLES& s = m_State;
    if (state == nullptr)
    {
        s.raster = nullptr;
        return;
    }
    s.raster = state;
    const RasterStateDesc& desc = state->sourceState;
    if (desc.cullMode != s.cullMode)
    {
        switch (desc.cullMode)
        {
        case kCullOff:
            glDisable(GL_CULL_FACE);
            break;
        case kCullFront:
            glCullFace(GL_FRONT);
            glEnable(GL_CULL_FACE);
            break;
        case kCullBack:
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
            break;
        default:
            break;
        }
        s.cullMode = desc.cullMode;
    }
    // The bias pair is sent together, and offsetting is enabled if either value is non-zero. The
    // -1000 markers from InvalidateState make the first call go through even for a bias of zero,
    // which then disables the offset.
    if (desc.slopeScaledDepthBias != s.slopeScaledDepthBias || desc.depthBias != s.depthBias)
    {
        glPolygonOffset(desc.slopeScaledDepthBias, desc.depthBias);
        if (desc.slopeScaledDepthBias != 0.0f || desc.depthBias != 0.0f)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        s.slopeScaledDepthBias = desc.slopeScaledDepthBias;
        s.depthBias = desc.depthBias;
    }
}

// Sends only the parts of the depth state that differ. The function is skipped while the test is
// off, when GL would not use it; depthFunc then keeps the value GL still holds, so turning the
// test back on compares correctly.
void GfxDeviceGLES20::ApplyDepth(bool test, GLenum func, bool write)
{
    DeviceStateGLES& s = m_State;
    if (int(test) != s.depthTest)
    {
        if (test)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        s.depthTest = test;
    }
    if (test && GLenum(s.depthFunc) != func)
    {
        glDepthFunc(func);
        s.depthFunc = func;
    }
    if (int(write) != s.depthWrite)
    {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        s.depthWrite = write;
    }
}

// GL stops depth writes with the depth test: a state that writes without comparing keeps the test on
// with GL_ALWAYS, so the depth buffer receives what it asked for.
void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* baseState)
{
    const auto* state = static_cast<const DeviceDepthStateGLES*>(baseState);
    if (state == nullptr)
        return;
    const DepthStateDesc& desc = state->sourceState;
    const bool write = desc.depthWrite;
    // With comparison disabled and writes on, this gives test on, GL_ALWAYS and write on. With
    // both off the test is simply disabled.
    const bool test = desc.depthFunc != kFuncDisabled || write;
    const GLenum func = desc.depthFunc != kFuncDisabled ? state->depthFunc : GL_ALWAYS;
    DeviceStateGLES& s = m_State;
    // An equal pointer alone is not enough. After a depth clear, s.depth is the state that writes
    // without comparing, yet the GL test is off; binding that state needs the test on, so the
    // mismatch in depthTest sends it on to ApplyDepth.
    if (state == s.depth && s.depthTest == int(test) && s.depthWrite == int(write) &&
        (!test || GLenum(s.depthFunc) == func))
        return;
    ApplyDepth(test, func, write);
    s.depth = state;
}

// The function, masks and operations are sent as one block whenever the state or reference
// changes, with no comparison by field. A null state changes nothing in GL but makes the next real
// state count as new.
void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* baseState, int stencilRef)
{
    const auto* state = static_cast<const DeviceStencilStateGLES*>(baseState);
    DeviceStateGLES& s = m_State;
    if (state == s.stencil && stencilRef == s.stencilRef)
        return;
    s.stencil = state;
    if (state == nullptr)
        return;
    const StencilStateDesc& desc = state->sourceState;
    if (desc.stencilEnable)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    // Without separate face support the front-face settings apply to both faces, and the back-face
    // ones are ignored.
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        glStencilFuncSeparate(GL_FRONT, state->funcFront, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_FRONT, state->failFront, state->zFailFront, state->passFront);
        glStencilFuncSeparate(GL_BACK, state->funcBack, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_BACK, state->failBack, state->zFailBack, state->passBack);
    }
    else
    {
        glStencilFunc(state->funcFront, stencilRef, desc.readMask);
        glStencilOp(state->failFront, state->zFailFront, state->passFront);
    }
    glStencilMask(desc.writeMask);
    s.stencilRef = stencilRef;
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackface == enable)
        return;
    m_State.userBackface = enable;
    ApplyFrontFace();
}

// glClear acts on the bound framebuffer, so the pending render targets are applied before anything
// is cleared. The colour flag is dropped when the active surface cannot take colour; depth and
// stencil still go ahead.
void GfxDeviceGLES20::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    m_Targets->CaptureSystemFramebuffer();
    m_Targets->ApplyRenderTargets();
    if (!m_Targets->ActiveColorCanTakeColor())
        clearFlags &= ~uint32_t(kGfxClearColor);
    ClearBuffersGLES(clearFlags, color, depth, stencil, false, false);
}

// GL clears obey the write masks, so each requested buffer first has its mask fully opened, and
// the mirror is updated or reset to match. alwaysForgetBlend drops the bound blend state even if
// the colour mask was already full. skipEmptyClear avoids the glClear call when no flag is set.
void GfxDeviceGLES20::ClearBuffersGLES(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
                                       bool alwaysForgetBlend, bool skipEmptyClear)
{
    DeviceStateGLES& s = m_State;
    GLbitfield mask = 0;
    if ((clearFlags & kGfxClearColor) != 0)
    {
        if (s.colorWriteMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            s.colorWriteMask = 15;
            // Forgetting the blend state makes the next SetBlendState restore its mask. If a state
            // with mask 14 was bound, the clear has just changed it to 15, and an equal pointer
            // would otherwise return early and leave alpha writable.
            s.blend = nullptr;
        }
        if (alwaysForgetBlend)
            s.blend = nullptr;
        glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        // The mirror has to describe the state the clear leaves behind: writes on and the test
        // off. Later binds are compared against these values, so each GL call here needs its
        // matching assignment.
        DepthStateDesc desc{};
        desc.depthWrite = true;
        desc.depthFunc = kFuncDisabled;
        s.depth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(desc));
        glDepthFunc(GL_NEVER);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        s.depthFunc = GL_NEVER;
        s.depthTest = 0;
        s.depthWrite = 1;
        glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        // The clear changes the stencil test and write mask directly, so the bound state is
        // forgotten and the next SetStencilState sends everything again.
        s.stencil = nullptr;
        s.stencilRef = -1;
        glDisable(GL_STENCIL_TEST);
        glStencilMask(255);
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0 || !skipEmptyClear)
        glClear(mask);
}

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The world-view product is not computed here; the dirty bit postpones it until
    // GetWorldViewMatrix is called.
    m_State.world = matrix;
    m_State.matrixDirty |= 1;
}

// Also resets the world matrix to identity, so a caller must set the view before the world matrix
// or lose the latter. The view-projection product is refreshed at once from the stored projection,
// and bits 1 and 2 mark the world-view product as stale.
void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.GetMatrix(m_MatView) = matrix;
    MultiplyMatrices4x4(values.GetMatrix(m_MatProjection), matrix, values.GetMatrix(m_MatViewProjection));
    m_State.world = Identity();
    m_State.matrixDirty |= 3;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrix(m_MatView);
}

// The view-projection product follows a projection change too, not only a view change.
void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projection = matrix;
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.GetMatrix(m_MatProjection) = matrix;
    MultiplyMatrices4x4(matrix, values.GetMatrix(m_MatView), values.GetMatrix(m_MatViewProjection));
    // Bit 4 does not trigger a new world-view product, which does not depend on the projection.
    m_State.matrixDirty |= 4;
}

// Computes view times world on demand and caches it, which is why the const qualifier is cast
// away. Only bits 1 and 2 are cleared: a value of 7 becomes 4, so the projection change stays
// visible to other readers of the flags.
void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& outMatrix) const
{
    auto& s = const_cast<DeviceStateGLES&>(m_State);
    if ((s.matrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(GetViewMatrix(), s.world, s.worldView);
        s.matrixDirty &= ~3u;
    }
    outMatrix = s.worldView;
}

void GfxDeviceGLES20::SetNormalizationBackface(int mode, bool backface)
{
    m_State.normalization = mode;
    // The mode is stored on each call, but the winding is sent again only when the flag flips,
    // since ApplyFrontFace does no comparison of its own.
    if (m_State.objectBackface != backface)
    {
        m_State.objectBackface = backface;
        ApplyFrontFace();
    }
}

// Only records the settings; no GL call is made, as ES 2.0 has no built-in lighting.
void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES20::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                  const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    m_State.matAmbient = ambient;
    m_State.matDiffuse = diffuse;
    m_State.matSpecular = specular;
    m_State.matEmission = emissive;
    // Maps the 0 to 1 range onto an exponent of 0 to 128: 0.5 becomes 64, and 2.0 is clamped to
    // 128.
    m_State.shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES20::SetColor(const ColorRGBAf& color)
{
    m_State.color = color;
    // Also passed to the immediate-mode path, so vertices emitted afterwards start with the same
    // colour.
    ImmediateColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceGLES20::SetViewport(const GfxRect& rect)
{
    // The rectangle is kept as the caller gave it, while m_Targets carries it to the active
    // target.
    m_State.viewport = rect;
    m_Targets->SetViewport(rect);
}

void GfxDeviceGLES20::SetScissorRect(const GfxRect& rect)
{
    // The unknown value -1 differs from both 0 and 1, so after InvalidateState either this method
    // or DisableScissor reaches GL.
    if (m_State.scissorEnabled != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = 1;
    }
    m_State.scissor = rect;
    m_Targets->SetScissor(rect);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_State.scissorEnabled != 0)
    {
        glDisable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = 0;
    }
}

TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                               const Surfex::PropertySheet* props, bool, bool)
{
    // A stage whose texture the device cannot sample (a 3D texture without 3D support) has no combiner
    // form: the material falls back.
    if (const ITexEnvServices* services = GetTexEnvServices(); services != nullptr && stages != nullptr)
        for (int i = 0; i < count; ++i)
        {
            // The dimension comes from the texture found through the property sheet, so the same
            // stages can pass with one material and fail with another. The whole check is skipped
            // when there are no services or no stages.
            const int dimension = services->FindTexEnvProperty(stages[i].texEnv, props).dimension;
            if (!services->IsTexEnvValidForTexture(stages[i].texEnv, dimension))
                return nullptr;
        }
    return CreateTextureCombinersGLES(count, stages);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    // The handle is taken by reference and set to null, so a second call with it deletes nothing.
    delete static_cast<TextureCombinersGLES*>(textureCombiners);
    textureCombiners = nullptr;
}

// Resolves the material's properties into plain arrays, then hands these to
// SetTextureCombinersThreadable, which needs no property sheet. The stage count is clamped to the
// size of the stack arrays.
void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Surfex::PropertySheet* props)
{
    if (textureCombiners == nullptr)
        return;
    const auto& combiners = *static_cast<const TextureCombinersGLES*>(textureCombiners);
    const int count = std::clamp(combiners.stageCount, 0, int(kMaxCombinerStagesGLES));
    const int units = std::min(count, GetGraphicsCaps().maxTexUnits);
    BuiltinTextureBinding textures[kMaxCombinerStagesGLES];
    Vector4f colors[kMaxCombinerStagesGLES];
    const ITexEnvServices* services = GetTexEnvServices();
    for (int i = 0; i < count; ++i)
    {
        const void* texEnv = combiners.stages != nullptr ? combiners.stages[i].texEnv : nullptr;
        textures[i].SetDefault();
        // Stages beyond the hardware units keep the default texture but still get a constant
        // colour. With 10 stages and 8 units, stages 8 and 9 have no texture resolved, and the
        // call below applies only the first 8.
        if (services != nullptr && i < units)
        {
            ResolvedTextureBinding resolved;
            services->ResolveTexEnv(texEnv, i, props, resolved);
            textures[i].textureID = resolved.textureID;
            textures[i].dimension = resolved.GetDimension();
            textures[i].texGen = resolved.GetTexGen();
            textures[i].mipBias = resolved.mipBias;
            textures[i].identityMatrix = resolved.IsIdentityMatrix();
            textures[i].textureMatrix = resolved.matrix;
        }
        colors[i] = services != nullptr ? services->GetTexEnvConstantColor(texEnv, props) : Vector4f(0, 0, 0, 0);
    }
    SetTextureCombinersThreadable(textureCombiners, textures, colors);
}

// Both arrays must hold at least as many entries as there are units applied, which is the stage
// count limited by the hardware. The limit of 32 keeps the per-unit shifts within the 32-bit
// texgen masks.
void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                    const BuiltinTextureBinding* textures, const Vector4f* texColors)
{
    if (textureCombiners == nullptr)
        return;
    const auto& combiners = *static_cast<const TextureCombinersGLES*>(textureCombiners);
    const int capsUnits = std::clamp(GetGraphicsCaps().maxTexUnits, 0, 32);
    const int units = std::clamp(combiners.stageCount, 0, capsUnits);
    m_State.unitsInUse = units;
    for (int i = 0; i < units; ++i)
    {
        const BuiltinTextureBinding& texture = textures[i];
        SetTexture(kShaderFragment, i, i, texture.textureID, texture.dimension, texture.mipBias);
        // Texture transforms exist only for the fixed-function units, so later units get a texture
        // and combiner but no matrix or texgen setup.
        if (i < kFixedFunctionMaxUnits)
            SetTextureTransform(i, texture.dimension, texture.texGen, texture.identityMatrix, texture.textureMatrix);
        TextureUnitStateGLES& unit = m_State.units[i];
        const Vector4f& color = texColors[i];
        unit.envColor = ColorRGBAf(color.x, color.y, color.z, color.w);
        // Without stage descriptions a unit passes the previous stage on unscaled.
        constexpr uint32_t kPassPrevious = 1u << 24;
        unit.colorCombiner = int32_t(combiners.stages != nullptr ? combiners.stages[i].colorCombiner : kPassPrevious);
        unit.alphaCombiner = int32_t(combiners.stages != nullptr ? combiners.stages[i].alphaCombiner : kPassPrevious);
    }
    // Units no longer in use must not leave texgen bits behind: the Any queries below test the
    // whole mask and would keep asking for positions or normals.
    for (int i = units; i < capsUnits; ++i)
    {
        m_State.texGenNeedsPosition &= ~(1u << i);
        m_State.texGenNeedsNormal &= ~(1u << i);
    }
    // The fixed-function path draws next.
    m_State.program = nullptr;
    // Leaves unit 0 active, with the mirror agreeing, after the loop may have switched units.
    if (m_State.activeTextureUnit != 0)
    {
        glActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
}

// Binds directly instead of through SetTexture, then records name and target in the mirror of unit
// 0. Without that, a later comparison would believe the previous texture was still bound.
void GfxDeviceGLES20::BindTextureUnit0(GLenum target, GLuint name)
{
    if (m_State.activeTextureUnit != 0)
    {
        glActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
    glBindTexture(target, name);
    m_State.units[0].boundName = name;
    m_State.units[0].target = target;
}

void GfxDeviceGLES20::DestroySubProgram(Surfex::SubProgram* subprogram)
{
    GfxDevice::DestroySubProgram(subprogram);
}

void GfxDeviceGLES20::DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    FreeSubPrograms(subprograms, count);
}

// Keeps lights below startLight and neutralises the rest. The start is clamped to between 0 and
// the supported count, itself at most 4: with maxLights 2, a start of 3 becomes 2, so lights 2 and
// 3 are cleared. A cleared light is black and points along z, so it adds nothing.
void GfxDeviceGLES20::DisableLights(int startLight)
{
    const int first = std::min(GetGraphicsCaps().maxLights > 0 ? std::min(GetGraphicsCaps().maxLights, 4) : 4,
                               std::max(startLight, 0));
    m_State.lightCount = first;
    for (int light = first; light < 4; ++light)
    {
        m_BuiltinParamValues.GetVector(kBuiltinVecLightPosition0 + light) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        m_BuiltinParamValues.GetVector(kBuiltinVecLightColor0 + light) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    // There are four light slots; an index outside 0 to 3 is ignored. The number of lights in use
    // is recorded by DisableLights.
    if (light < 0 || light > 3)
        return;
    m_State.lightTypes[light] = data.type;
    SetupLightBuiltins(light, data);
}

void GfxDeviceGLES20::SetAmbient(const ColorRGBAf& ambient)
{
    m_State.ambient = ambient;
    SetBuiltinVector(m_BuiltinParamValues, "glstate_lightmodel_ambient",
                     Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_Fog = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    // Mode 0 means no fog. The -1 left by InvalidateState also enters here and is turned into a
    // definite off.
    if (m_Fog.mode != 0)
    {
        m_Fog.mode = 0;
        m_Fog.density = 0.0f;
    }
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    m_Targets->RequestBackBufferClear();
}

void GfxDeviceGLES20::EndFrame()
{
    // The depth contents are not needed after the frame, so they are discarded while the back
    // buffer may still be bound.
    m_Targets->DiscardBackBufferDepthIfBound();
    m_FinishedThisFrame = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES20::PresentToScreen()
{
    if (IGfxShellServices* shell = Shell())
        shell->SendFrameStats();
}

bool GfxDeviceGLES20::IsValidState()
{
    IGfxShellServices* shell = Shell();
    // With no shell there is nothing that could report a lost context, so the device counts as
    // valid.
    return shell == nullptr || shell->IsGraphicsDeviceValid();
}

// Returns false, with nothing reset, when the shell's context check does not succeed. A lost
// context has its resources rebuilt first; in either case the mirror is then invalidated, because
// GL state may no longer match it.
bool GfxDeviceGLES20::HandleInvalidState()
{
    IGfxShellServices* shell = Shell();
    bool lost = false;
    if (shell != nullptr && !shell->CheckContextLost(lost))
        return false;
    if (lost)
        ResetDynamicResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::FinishRendering()
{
    glFinish();
}

// A GL context is current on one thread at a time, so the owning thread has to release it before
// another can acquire it.
void GfxDeviceGLES20::AcquireThreadOwnership()
{
    if (IGfxShellServices* shell = Shell())
        shell->MakeMainContextCurrent();
}

void GfxDeviceGLES20::ReleaseThreadOwnership()
{
    if (IGfxShellServices* shell = Shell())
        shell->ClearCurrentContext();
}

// The buffer must hold width * height * 4 bytes, 32 for a 4 by 2 area, with rows packed tightly
// from the bottom up. The active render targets are applied first so that the read comes from
// them. Pack alignment stays at 1 afterwards.
bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    m_Targets->ApplyRenderTargets();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

// True only for a unit in use on the fixed-function path, meaning no program is set. The range
// check comes before the shift, and as at most 32 units are in use the shift stays valid.
bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_State.unitsInUse && m_State.program == nullptr &&
           (m_State.texGenNeedsPosition & (1u << unit)) != 0;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_State.unitsInUse && m_State.program == nullptr &&
           (m_State.texGenNeedsNormal & (1u << unit)) != 0;
}

// Tests the whole mask with no limit on units, relying on SetTextureCombinersThreadable to clear
// the bits of unused ones.
bool GfxDeviceGLES20::IsPositionRequiredForTexGenAny() const
{
    return m_State.texGenNeedsPosition != 0 && m_State.program == nullptr;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGenAny() const
{
    return m_State.texGenNeedsNormal != 0 && m_State.program == nullptr;
}

void GfxDeviceGLES20::ForgetDrawProgramsGLES()
{
    m_FFPrograms->Clear();
    m_FogVariantBuiltins.clear();
}

// Rebuilds everything that lived in a lost context. Old names mean nothing in the new one, so the
// quad index buffer is zeroed rather than deleted: the same number could already belong to a new
// object. Old framebuffers are forgotten before InvalidateState, which applies the render targets
// again and would otherwise use dead names.
void GfxDeviceGLES20::ResetDynamicResources()
{
    ForEachVBOReset();
    m_ImmediateQuadIndexBuffer = 0;
    // Programs and shaders share one name space: the caches are emptied before the reload makes the new
    // context's shaders, so that no name they hand out is deleted as a stale one.
    ForgetDrawProgramsGLES();
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->Recreate();
    ReloadGfxResources(kGfxReloadAll);
    m_Targets->ForgetFramebuffers();
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = m_Targets->GetActiveColorFormat();
    // The range test comes first because the format indexes the support table. An unknown or
    // unsupported format yields 0.
    return format >= 0 && format < kRenderTextureFormatCount &&
                   GetGraphicsCaps().supportsRenderTextureFormat[format]
               ? format
               : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}

void* GfxDeviceGLES20::GetNativeTexturePointer(TextureID id)
{
    // The result is a GL texture name widened to pointer size, not an address; callers must
    // convert it back and never dereference it.
    return reinterpret_cast<void*>(uintptr_t(GetGLTextureName(id)));
}

// The shell must set up the context first, because the capability query and the constructor both
// talk to GL. A missing shell or failed setup returns null. The caller owns the new device.
GfxDevice* CreateGfxDeviceGLES20()
{
    IGfxShellServices* shell = GetGfxShellServices();
    int width = 0;
    int height = 0;
    if (shell == nullptr || !shell->SetupGLESRendering(2, width, height))
        return nullptr;
    InitGfxDeviceCapsGLES20(GetGraphicsCaps());
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, MakeGlslGpuProgramGLES);
    return new GfxDeviceGLES20();
}

GfxDeviceGLES20* GetRealGfxDeviceGLES20()
{
    if (!IsGfxDevicePresent())
        return nullptr;
    // The kind check also excludes the ES 3.0 device, which derives from this class and would pass
    // the cast. The returned pointer is borrowed from the global device.
    GfxDevice& device = GetRealGfxDevice();
    // Another device may report kind 8 (a recorder in tests): only the ES 2.0 device itself qualifies.
    return device.GetRenderer() == kGfxRendererOpenGLES20 ? dynamic_cast<GfxDeviceGLES20*>(&device) : nullptr;
}
