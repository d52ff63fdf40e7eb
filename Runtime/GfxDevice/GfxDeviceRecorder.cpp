/*
 * Turns calls on a graphics device into lines of text while a null device carries them out. A
 * device method hands its name and arguments to Record, which formats each argument through the
 * FormatRecorderArg overload for its type, joins the pieces into one entry and appends it to
 * m_Calls; the method then calls its NullGfxDevice version and passes back any result. GetCallText
 * reads the entries out in call order. Device behaviour and return values come from the base
 * classes, and the list is what this class adds. DestroySubPrograms and DynamicBatchSprites make
 * no entry under their own names.
 */
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <type_traits>

namespace
{
// The format attribute lets GCC and Clang check the arguments against the format string at compile
// time. It sits on a separate declaration because GCC does not accept it in this position on a
// function definition.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    // Bounds one formatted piece, not a whole record: vsnprintf writes at most 511 characters and
    // the terminator and drops the rest without an error. A struct formatter that makes a single
    // Printf call must fit all its fields into that space.
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The return type turns the local array into a std::string, copied up to the terminator, so
    // the result does not point into the dying buffer.
    return buffer;
}

// The quotes keep the text null apart from a null pointer, which prints without them. Characters
// are copied as they are, with no escapes and outside Printf's length limit, so a long shader
// source stays whole and a newline inside it spreads one record over several lines of GetCallText.
std::string FormatRecorderArg(const char* text)
{
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined. The explicit std::string is what makes the plus signs concatenate; a literal and
    // a char pointer cannot be added.
    return text != nullptr ? "\"" + std::string(text) + "\"" : "null";
}

// %g keeps six significant digits and drops trailing zeros, so opaque orange may read (1, 0.5, 0,
// 1). Colours that differ beyond the sixth digit give the same text: 0.1234567 and 0.1234571 both
// print as 0.123457.
std::string FormatRecorderArg(const ColorRGBAf& c)
{
    return Printf("(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
}

// The brackets hold the four numbers together as one argument inside the record; a 640 by 480
// rectangle at the origin reads (0, 0, 640, 480).
std::string FormatRecorderArg(const GfxRect& r)
{
    return Printf("(%d, %d, %d, %d)", r.x, r.y, r.width, r.height);
}

// Prints the sixteen floats in the order m_Data stores them, with no row breaks, so an identity
// matrix reads [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]. Spaces rather than commas separate them, which
// keeps the commas of the record for its arguments.
std::string FormatRecorderArg(const Matrix4x4f& m)
{
    std::string text = "[";
    // One Printf per element puts the length limit on a single number instead of the whole matrix.
    // The leading space is left out for element 0 so that the text starts right after the bracket.
    for (int i = 0; i < 16; ++i)
        text += Printf(i == 0 ? "%g" : " %g", m.m_Data[i]);
    return text + "]";
}

// The first four numbers are the source and destination factors for colour, then the same pair for
// alpha; after op come the colour and alpha operations. Factors and operations print as plain
// numbers, the write mask in decimal, so a mask of 15 reads mask 15 and not 0xf.
std::string FormatRecorderArg(const BlendStateDesc& d)
{
    return Printf("blend{%d %d %d %d op %d %d mask %u alpha %d a2m %d}", d.srcBlend, d.dstBlend,
                  d.srcBlendAlpha, d.dstBlendAlpha, d.blendOp, d.blendOpAlpha, d.renderTargetWriteMask,
                  d.alphaTest, int(d.alphaToMask));
}

// The cast prints the write flag as a number: writing on with function 4 gives depth{write 1 func
// 4}.
std::string FormatRecorderArg(const DepthStateDesc& d)
{
    return Printf("depth{write %d func %d}", int(d.depthWrite), d.depthFunc);
}

// The numbers after front and back have no labels, so their order matters to a reader: compare
// function, then the operations for pass, stencil fail and depth fail. Both faces are printed even
// when the enable flag is 0. The casts give the %u conversions the unsigned type they expect,
// whatever width the mask fields have.
std::string FormatRecorderArg(const StencilStateDesc& d)
{
    return Printf("stencil{on %d read %u write %u front %d %d %d %d back %d %d %d %d}", int(d.stencilEnable),
                  unsigned(d.readMask), unsigned(d.writeMask), d.stencilFuncFront, d.stencilPassOpFront,
                  d.stencilFailOpFront, d.stencilZFailOpFront, d.stencilFuncBack, d.stencilPassOpBack,
                  d.stencilFailOpBack, d.stencilZFailOpBack);
}

// Both biases are floats under %g, so zero reads 0 and not 0.000000: raster{cull 2 bias 0 slope
// 0}.
std::string FormatRecorderArg(const RasterStateDesc& d)
{
    return Printf("raster{cull %d bias %g slope %g}", d.cullMode, d.depthBias, d.slopeScaledDepthBias);
}

// Writes out all the values whatever the type number says, so a light's record also shows a spot
// direction and angle when its type may not use them. Position and direction print three
// components, the colour four; quad is quadAtten and spot is spotAngle.
std::string FormatRecorderArg(const GfxVertexLight& l)
{
    return Printf(
        "light{pos (%g, %g, %g) dir (%g, %g, %g) color (%g, %g, %g, %g) range %g quad %g spot %g type %d}",
        l.position.x, l.position.y, l.position.z, l.spotDirection.x, l.spotDirection.y, l.spotDirection.z,
        l.color.x, l.color.y, l.color.z, l.color.w, l.range, l.quadAtten, l.spotAngle, l.type);
}

// Start, end and density are all printed for any mode, so two fog settings that differ in one
// value the mode ignores still give different text.
std::string FormatRecorderArg(const GfxFogParams& f)
{
    return Printf("fog{mode %d color (%g, %g, %g, %g) start %g end %g density %g}", f.mode, f.color.x,
                  f.color.y, f.color.z, f.color.w, f.start, f.end, f.density);
}

// Reduces the block to its two counts. Blocks of the same size with different contents therefore
// read alike, for example block{2 records, 8 values}; a change of a property's value does not show
// in the text.
std::string FormatRecorderArg(const GfxPropertyBlockView& b)
{
    return Printf("block{%zu records, %zu values}", b.recordCount, b.valueCount);
}

// Takes a pointer, unlike the other struct formatters, because a present call may come without a
// rectangle. As an exact non-template match it wins over the generic template, which would print
// just ptr.
std::string FormatRecorderArg(const GfxPresentRect* r)
{
    if (r == nullptr)
        return "null";
    return Printf("present{(%d, %d, %d, %d) -> (%d, %d, %d, %d) flags %u}", r->sourceRect[0],
                  r->sourceRect[1], r->sourceRect[2], r->sourceRect[3], r->destRect[0], r->destRect[1],
                  r->destRect[2], r->destRect[3], r->flags);
}

// Catches the types without an overload above. A class type ends as {...}, and so does a class
// derived from one that has an overload, because the template matches it exactly. A new overload
// has to be declared above Record: ordinary name lookup there sees what precedes it, and
// argument-dependent lookup does not search this unnamed namespace for global types, so a later
// one would be passed over silently in favour of {...}.
template <class T> std::string FormatRecorderArg(const T& value)
{
    // The order of the tests matters: bool is also an integral type and would print as 1 or 0 if
    // it reached the unsigned branch. Signed and unsigned integers part so that uint32_t
    // 0xFFFFFFFF reads 4294967295 and not -1, and a uint8_t prints as a number, not a character.
    // Enums show their numeric value. Pointers give ptr or null instead of an address, so the text
    // does not change with memory layout. The if constexpr drops the casts that would not compile
    // for a class.
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_floating_point_v<T>)
        return Printf("%g", double(value));
    else if constexpr (std::is_enum_v<T>)
        return Printf("%" PRId64, int64_t(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return Printf("%" PRId64, int64_t(value));
    else if constexpr (std::is_integral_v<T>)
        return Printf("%" PRIu64, uint64_t(value));
    else if constexpr (std::is_pointer_v<T>)
        return value != nullptr ? "ptr" : "null";
    else
        return "{...}";
}
} // namespace

// Ends each record with a newline, the last one included, and gives an empty string when nothing
// was recorded. The list is left as it is, so a second reading returns the earlier records again
// with any new ones after them.
std::string GfxDeviceRecorder::GetCallText() const
{
    std::string text;
    for (const std::string& line : m_Calls)
        text += line + "\n";
    return text;
}

// Formats the arguments during the call and keeps nothing but text, so the objects behind them may
// change or be destroyed afterwards without altering the record. References spare a copy of large
// arguments such as matrices. It is const so that the const queries can log too, which relies on
// m_Calls being writable from const methods.
template <class... Args> void GfxDeviceRecorder::Record(const char* name, const Args&... args) const
{
    std::string line = name;
    line += "(";
    // The comma fold below visits the arguments from left to right and clears this flag after the
    // first one, so a separator goes between arguments but not in front of them:
    // SetFFLighting(true, false, 2). With no arguments the fold does nothing and the line reads
    // BeginFrame().
    bool first = true;
    ((line += (first ? "" : ", ") + FormatRecorderArg(args), first = false), ...);
    line += ")";
    // Appends without a lock, so device calls and GetCallText must not overlap on different
    // threads. The list grows by one string per recorded call.
    m_Calls.push_back(line);
}

// The name given to Record is a hand-written literal that nothing compares with the method, so a
// renamed or copied method needs its literal changed as well.
void GfxDeviceRecorder::InvalidateState()
{
    Record("InvalidateState");
    // The qualified name matters: an unqualified call would enter this same method again and
    // recurse without end. Since the record is made first, any device calls that the base version
    // dispatches back to this class follow the entry of the call that caused them.
    NullGfxDevice::InvalidateState();
}

void GfxDeviceRecorder::BeginExternalRendering()
{
    Record("BeginExternalRendering");
    NullGfxDevice::BeginExternalRendering();
}

void GfxDeviceRecorder::EndExternalRendering()
{
    Record("EndExternalRendering");
    NullGfxDevice::EndExternalRendering();
}

void GfxDeviceRecorder::SetDeviceMode(int mode)
{
    Record("SetDeviceMode", mode);
    NullGfxDevice::SetDeviceMode(mode);
}

// The flags print in decimal and whole floats without a point, so clearing with flags 7 to opaque
// black at depth 1 reads Clear(7, (0, 0, 0, 1), 1, 0).
void GfxDeviceRecorder::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    Record("Clear", clearFlags, color, depth, stencil);
    NullGfxDevice::Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceRecorder::SetInvertProjectionMatrix(bool enable)
{
    Record("SetInvertProjectionMatrix", enable);
    NullGfxDevice::SetInvertProjectionMatrix(enable);
}

// The description is recorded but not the state object returned. SetBlendState later shows that
// object as ptr, so the text alone cannot tell which created state was set; the same holds for the
// depth, stencil and raster pairs.
DeviceBlendState* GfxDeviceRecorder::CreateBlendState(const BlendStateDesc& state)
{
    Record("CreateBlendState", state);
    return NullGfxDevice::CreateBlendState(state);
}

DeviceDepthState* GfxDeviceRecorder::CreateDepthState(const DepthStateDesc& state)
{
    Record("CreateDepthState", state);
    return NullGfxDevice::CreateDepthState(state);
}

DeviceStencilState* GfxDeviceRecorder::CreateStencilState(const StencilStateDesc& state)
{
    Record("CreateStencilState", state);
    return NullGfxDevice::CreateStencilState(state);
}

DeviceRasterState* GfxDeviceRecorder::CreateRasterState(const RasterStateDesc& state)
{
    Record("CreateRasterState", state);
    return NullGfxDevice::CreateRasterState(state);
}

// A device call whose name happens to start with Record, not a variant of the logging helper. The
// alpha reference has no formatter of its own and goes to the generic template, and the property
// sheet shows just as ptr or null.
void GfxDeviceRecorder::RecordSetBlendState(const DeviceBlendState* state, const Surfex::FloatValue& alphaRef,
                                            const Surfex::PropertySheet* props)
{
    Record("RecordSetBlendState", state, alphaRef, props);
    NullGfxDevice::RecordSetBlendState(state, alphaRef, props);
}

// Here the alpha reference is a plain float, so its value appears in the text, unlike in
// RecordSetBlendState.
void GfxDeviceRecorder::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    Record("SetBlendState", state, alphaRef);
    NullGfxDevice::SetBlendState(state, alphaRef);
}

void GfxDeviceRecorder::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState", state);
    NullGfxDevice::SetRasterState(state);
}

void GfxDeviceRecorder::SetDepthState(const DeviceDepthState* state)
{
    Record("SetDepthState", state);
    NullGfxDevice::SetDepthState(state);
}

void GfxDeviceRecorder::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Record("SetStencilState", state, stencilRef);
    NullGfxDevice::SetStencilState(state, stencilRef);
}

void GfxDeviceRecorder::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite", enable);
    NullGfxDevice::SetSRGBWrite(enable);
}

// Queries are recorded as well, so merely asking for a value adds a line. Text compared with an
// expected sequence has to count these reads.
bool GfxDeviceRecorder::GetSRGBWrite()
{
    Record("GetSRGBWrite");
    return NullGfxDevice::GetSRGBWrite();
}

void GfxDeviceRecorder::SetUserBackfaceMode(bool enable)
{
    Record("SetUserBackfaceMode", enable);
    NullGfxDevice::SetUserBackfaceMode(enable);
}

void GfxDeviceRecorder::SetWireframe(bool wire)
{
    Record("SetWireframe", wire);
    NullGfxDevice::SetWireframe(wire);
}

bool GfxDeviceRecorder::GetWireframe() const
{
    Record("GetWireframe");
    return NullGfxDevice::GetWireframe();
}

// GfxDevice calls this while ending a static or dynamic batch, with the identity matrix in the
// dynamic case, since those vertices are already transformed. Where that call dispatches here, its
// record comes after the one for the batch's end.
void GfxDeviceRecorder::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    Record("SetWorldMatrixAndType", matrix, transformType);
    NullGfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void GfxDeviceRecorder::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record("SetWorldMatrix", matrix);
    NullGfxDevice::SetWorldMatrix(matrix);
}

void GfxDeviceRecorder::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record("SetViewMatrix", matrix);
    NullGfxDevice::SetViewMatrix(matrix);
}

void GfxDeviceRecorder::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record("SetProjectionMatrix", matrix);
    NullGfxDevice::SetProjectionMatrix(matrix);
}

// The output matrix is formatted before the base fills it, so the record shows what the caller
// passed in, not the world-view matrix it gets back.
void GfxDeviceRecorder::GetWorldViewMatrix(Matrix4x4f& outMatrix) const
{
    Record("GetWorldViewMatrix", outMatrix);
    NullGfxDevice::GetWorldViewMatrix(outMatrix);
}

// Returns the reference the base gives out, so the caller reads the base device's matrix; its
// values do not appear in the record.
const Matrix4x4f& GfxDeviceRecorder::GetWorldMatrix() const
{
    Record("GetWorldMatrix");
    return NullGfxDevice::GetWorldMatrix();
}

const Matrix4x4f& GfxDeviceRecorder::GetViewMatrix() const
{
    Record("GetViewMatrix");
    return NullGfxDevice::GetViewMatrix();
}

const Matrix4x4f& GfxDeviceRecorder::GetProjectionMatrix() const
{
    Record("GetProjectionMatrix");
    return NullGfxDevice::GetProjectionMatrix();
}

const Matrix4x4f& GfxDeviceRecorder::GetDeviceProjectionMatrix() const
{
    Record("GetDeviceProjectionMatrix");
    return NullGfxDevice::GetDeviceProjectionMatrix();
}

void GfxDeviceRecorder::SetInverseScale(float invScale)
{
    Record("SetInverseScale", invScale);
    NullGfxDevice::SetInverseScale(invScale);
}

void GfxDeviceRecorder::SetNormalizationBackface(int mode, bool backface)
{
    Record("SetNormalizationBackface", mode, backface);
    NullGfxDevice::SetNormalizationBackface(mode, backface);
}

void GfxDeviceRecorder::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    Record("SetFFLighting", on, separateSpecular, colorMaterial);
    NullGfxDevice::SetFFLighting(on, separateSpecular, colorMaterial);
}

// The value arguments have no formatter here, so this record shows that the call was made and
// whether it had a property sheet, while SetMaterial below prints actual colours.
void GfxDeviceRecorder::RecordSetMaterial(const Surfex::VectorValue& ambient,
                                          const Surfex::VectorValue& diffuse,
                                          const Surfex::VectorValue& specular,
                                          const Surfex::VectorValue& emissive,
                                          const Surfex::FloatValue& shininess,
                                          const Surfex::PropertySheet* props)
{
    Record("RecordSetMaterial", ambient, diffuse, specular, emissive, shininess, props);
    NullGfxDevice::RecordSetMaterial(ambient, diffuse, specular, emissive, shininess, props);
}

// Four colours and a float in a fixed order without labels: ambient, diffuse, specular, emissive,
// shininess. Each colour keeps its own brackets, so the five arguments stay distinguishable.
void GfxDeviceRecorder::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                    const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    Record("SetMaterial", ambient, diffuse, specular, emissive, shininess);
    NullGfxDevice::SetMaterial(ambient, diffuse, specular, emissive, shininess);
}

void GfxDeviceRecorder::RecordSetColor(const Surfex::VectorValue& color, const Surfex::PropertySheet* props)
{
    Record("RecordSetColor", color, props);
    NullGfxDevice::RecordSetColor(color, props);
}

void GfxDeviceRecorder::SetColor(const ColorRGBAf& color)
{
    Record("SetColor", color);
    NullGfxDevice::SetColor(color);
}

void GfxDeviceRecorder::SetViewport(const GfxRect& rect)
{
    Record("SetViewport", rect);
    NullGfxDevice::SetViewport(rect);
}

// As with the matrix getter, the rectangle in the record is the caller's content from before the
// call.
void GfxDeviceRecorder::GetViewport(GfxRect& outRect) const
{
    Record("GetViewport", outRect);
    NullGfxDevice::GetViewport(outRect);
}

void GfxDeviceRecorder::SetScissorRect(const GfxRect& rect)
{
    Record("SetScissorRect", rect);
    NullGfxDevice::SetScissorRect(rect);
}

void GfxDeviceRecorder::DisableScissor()
{
    Record("DisableScissor");
    NullGfxDevice::DisableScissor();
}

bool GfxDeviceRecorder::IsScissorEnabled() const
{
    Record("IsScissorEnabled");
    return NullGfxDevice::IsScissorEnabled();
}

void GfxDeviceRecorder::GetScissorRect(GfxRect& outRect) const
{
    Record("GetScissorRect", outRect);
    NullGfxDevice::GetScissorRect(outRect);
}

// The stages are an array of count elements, but the record holds just the count and ptr, so two
// combiners with equal counts and flags read the same.
TextureCombinersHandle GfxDeviceRecorder::CreateTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                                 const Surfex::PropertySheet* props,
                                                                 bool hasVertexColorOrLighting,
                                                                 bool usesAddSpecular)
{
    Record("CreateTextureCombiners", count, stages, props, hasVertexColorOrLighting, usesAddSpecular);
    return NullGfxDevice::CreateTextureCombiners(count, stages, props, hasVertexColorOrLighting,
                                                 usesAddSpecular);
}

// The handle comes by reference and the base may change it, so the record has to be made before
// the base call to describe the handle as the caller passed it.
void GfxDeviceRecorder::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    Record("DeleteTextureCombiners", textureCombiners);
    NullGfxDevice::DeleteTextureCombiners(textureCombiners);
}

void GfxDeviceRecorder::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                            const Surfex::PropertySheet* props)
{
    Record("SetTextureCombiners", textureCombiners, props);
    NullGfxDevice::SetTextureCombiners(textureCombiners, props);
}

// The shader type is an enum and prints as its number; unit and samplerUnit are separate arguments
// and stay separate in the text.
void GfxDeviceRecorder::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                   int dim, float bias)
{
    Record("SetTexture", shaderType, unit, samplerUnit, texture, dim, bias);
    NullGfxDevice::SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
}

void GfxDeviceRecorder::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                         bool hasMipMap, int colorSpace)
{
    Record("SetTextureParams", texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    NullGfxDevice::SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
}

// The matrix is written out in full even when identity is true, so the flag and the sixteen
// numbers can be checked against each other.
void GfxDeviceRecorder::SetTextureTransform(int unit, int dim, int texGen, bool identity,
                                            const Matrix4x4f& matrix)
{
    Record("SetTextureTransform", unit, dim, texGen, identity, matrix);
    NullGfxDevice::SetTextureTransform(unit, dim, texGen, identity, matrix);
}

// The name goes through the text overload: a null name reads as a bare null, an empty one as a
// pair of quotes.
void GfxDeviceRecorder::SetTextureName(TextureID texture, const char* name)
{
    Record("SetTextureName", texture, name);
    NullGfxDevice::SetTextureName(texture, name);
}

// A sheet of properties shows up as its record and value counts alone, through the block
// formatter.
void GfxDeviceRecorder::SetMaterialProperties(const GfxPropertyBlockView& block)
{
    Record("SetMaterialProperties", block);
    NullGfxDevice::SetMaterialProperties(block);
}

// A string_view need not end in a terminator and has no overload of its own; passed directly it
// would be logged as {...}. The copy gives the text overload a terminated string, while the base
// still receives the view unchanged.
GpuProgram* GfxDeviceRecorder::CreateGpuProgram(std::string_view source, GpuProgramCreateOutput& output)
{
    // Recorded as the terminated text it is read as.
    const std::string text(source);
    // The record contains the whole source, up to an embedded null character if there is one, and
    // its line breaks with it. The output prints as {...}, and it is recorded before the base has
    // written to it.
    Record("CreateGpuProgram", text.c_str(), output);
    return NullGfxDevice::CreateGpuProgram(source, output);
}

void GfxDeviceRecorder::SetShadersMainThread(const GfxShaderSet& shaders, const Surfex::PropertySheet* props)
{
    Record("SetShadersMainThread", shaders, props);
    NullGfxDevice::SetShadersMainThread(shaders, props);
}

bool GfxDeviceRecorder::IsShaderActive(ShaderType type) const
{
    Record("IsShaderActive", type);
    return NullGfxDevice::IsShaderActive(type);
}

void GfxDeviceRecorder::DestroySubProgram(Surfex::SubProgram* subprogram)
{
    Record("DestroySubProgram", subprogram);
    NullGfxDevice::DestroySubProgram(subprogram);
}

// Leaves no entry for the batch itself, so the count is not logged. Lines can come just from
// device calls that the base version dispatches back here, such as DestroySubProgram.
void GfxDeviceRecorder::DestroySubPrograms(Surfex::SubProgram* const* subprograms, size_t count)
{
    // Goes to GfxDevice directly and passes over NullGfxDevice, unlike the other forwarding calls.
    // Changing it to match them would let a NullGfxDevice version of this method take over.
    GfxDevice::DestroySubPrograms(subprograms, count);
}

void GfxDeviceRecorder::DestroyGpuProgram(const GpuProgram* program)
{
    Record("DestroyGpuProgram", program);
    NullGfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceRecorder::SetConstantBufferInfo(int id, int size)
{
    Record("SetConstantBufferInfo", id, size);
    NullGfxDevice::SetConstantBufferInfo(id, size);
}

void GfxDeviceRecorder::DisableLights(int startLight)
{
    Record("DisableLights", startLight);
    NullGfxDevice::DisableLights(startLight);
}

// The light's fields are printed in full, so lights set to the same index with different ranges or
// colours can be told apart.
void GfxDeviceRecorder::SetLight(int light, const GfxVertexLight& data)
{
    Record("SetLight", light, data);
    NullGfxDevice::SetLight(light, data);
}

void GfxDeviceRecorder::SetAmbient(const ColorRGBAf& ambient)
{
    Record("SetAmbient", ambient);
    NullGfxDevice::SetAmbient(ambient);
}

// The mode is a plain int and shows its number; colour, start, end and density are value objects
// without a formatter. EnableFog below logs the actual numbers.
void GfxDeviceRecorder::RecordEnableFog(int fogMode, const Surfex::VectorValue& color,
                                        const Surfex::FloatValue& start, const Surfex::FloatValue& end,
                                        const Surfex::FloatValue& density, const Surfex::PropertySheet* props)
{
    Record("RecordEnableFog", fogMode, color, start, end, density, props);
    NullGfxDevice::RecordEnableFog(fogMode, color, start, end, density, props);
}

void GfxDeviceRecorder::EnableFog(const GfxFogParams& fog)
{
    Record("EnableFog", fog);
    NullGfxDevice::EnableFog(fog);
}

void GfxDeviceRecorder::DisableFog()
{
    Record("DisableFog");
    NullGfxDevice::DisableFog();
}

// The returned buffer belongs to the base device and is not wrapped. Drawing or mapping through it
// does not pass through this class, so it adds lines just where the buffer calls the device in
// turn.
VBO* GfxDeviceRecorder::CreateVBO()
{
    Record("CreateVBO");
    return NullGfxDevice::CreateVBO();
}

void GfxDeviceRecorder::DeleteVBO(VBO* vbo)
{
    Record("DeleteVBO", vbo);
    NullGfxDevice::DeleteVBO(vbo);
}

// Hands out the base device's streaming buffer. The chunk calls that dynamic batching makes on it,
// GetChunk, ReleaseChunk and DrawChunk, are calls on that object and have no record here.
DynamicVBO& GfxDeviceRecorder::GetDynamicVBO()
{
    Record("GetDynamicVBO");
    return NullGfxDevice::GetDynamicVBO();
}

void GfxDeviceRecorder::BeginSkinning(int maxSkinCount)
{
    Record("BeginSkinning", maxSkinCount);
    NullGfxDevice::BeginSkinning(maxSkinCount);
}

// The skin structure prints as {...}, the buffer as ptr or null. Null is a legal argument in
// GfxDevice::SkinMesh, which then maps no stream and hands on no destination. The returned success
// flag is not recorded.
bool GfxDeviceRecorder::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    Record("SkinMesh", skin, vbo);
    return NullGfxDevice::SkinMesh(skin, vbo);
}

void GfxDeviceRecorder::EndSkinning()
{
    Record("EndSkinning");
    NullGfxDevice::EndSkinning();
}

// Opens the sequence of one begin, any number of StaticBatchMesh calls and one end. The topology
// appears as its enum number and the channel bindings as {...}.
void GfxDeviceRecorder::BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology)
{
    Record("BeginStaticBatching", channels, topology);
    NullGfxDevice::BeginStaticBatching(channels, topology);
}

// Logs the request, not what the batch makes of it. GfxDevice ignores a mesh with no indices and
// refuses one outside a batch, yet both leave a line. The count is the caller's too: 8 quad
// indices are stored as 12, and a 5-index strip added to a non-empty batch takes 8, two joining
// indices and one for the odd length. firstIndexByte is a byte offset, so 12 means index 6.
void GfxDeviceRecorder::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount,
                                        const IndexBufferData& indices, uint32_t firstIndexByte,
                                        uint32_t indexCount)
{
    Record("StaticBatchMesh", firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    NullGfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
}

// The buffer is a reference to a class and reads {...}. The last argument is recorded, though
// GfxDevice::EndStaticBatching leaves it unnamed and unused.
void GfxDeviceRecorder::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int channels)
{
    Record("EndStaticBatching", vbo, matrix, transformType, channels);
    NullGfxDevice::EndStaticBatching(vbo, matrix, transformType, channels);
}

// The limits in the record are those the caller asked for. With quads GfxDevice turns maxIndices
// into room for triangles, so a recorded 8 becomes 12 there. A line strip is logged as well,
// although the base reports an error and opens no batch.
void GfxDeviceRecorder::BeginDynamicBatching(const VertexChannelBindings& channels, uint32_t channelsInVBO,
                                             size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    Record("BeginDynamicBatching", channels, channelsInVBO, maxVertices, maxIndices, topology);
    NullGfxDevice::BeginDynamicBatching(channels, channelsInVBO, maxVertices, maxIndices, topology);
}

// The matrix prints in full, but vertex and index data are structures that show as {...}; the
// ranges are what identifies the mesh. A line does not prove that the mesh was added, since the
// base skips meshes that exceed the ranges or the space left in the batch.
void GfxDeviceRecorder::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                         uint32_t firstVertex, uint32_t vertexCount,
                                         const IndexBufferData& indices, uint32_t firstIndexByte,
                                         uint32_t indexCount)
{
    Record("DynamicBatchMesh", matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
           indexCount);
    NullGfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                                    indexCount);
}

// Recorded even when no dynamic batch is open, in which case GfxDevice returns without drawing.
void GfxDeviceRecorder::EndDynamicBatching(int transformType)
{
    Record("EndDynamicBatching", transformType);
    NullGfxDevice::EndDynamicBatching(transformType);
}

// The matrix is passed by pointer, so it prints as ptr and not as sixteen numbers; null stands for
// the identity in GfxDevice. Vertices and indices are pointers too, which leaves the counts and
// the colour as the readable part.
void GfxDeviceRecorder::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices,
                                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                           const ColorRGBAf& color)
{
    Record("DynamicBatchSprite", matrix, vertices, vertexCount, indices, indexCount, color);
    NullGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
}

// Calls this class's own DynamicBatchSprite, which both records and forwards, so the base version
// of the array call must not run as well or the sprites would be added twice. Three items give
// three DynamicBatchSprite lines, and a count of zero gives none. The batch ends up the same,
// because GfxDevice adds a single sprite as an array of one through the same code.
void GfxDeviceRecorder::DynamicBatchSprites(const DynamicBatchSpriteItem* items, size_t count)
{
    // One record per sprite, as the single calls make them.
    for (size_t i = 0; i < count; ++i)
        DynamicBatchSprite(items[i].matrix, items[i].vertices, items[i].vertexCount, items[i].indices,
                           items[i].indexCount, items[i].color);
}

// GfxDevice's batching adds its counts to its m_Stats member directly and not through this method,
// so ending a batch does not by itself produce this line.
void GfxDeviceRecorder::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    Record("AddBatchingStats", batchedTris, batchedVerts, batchedCalls);
    NullGfxDevice::AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
}

GPUSkinningInfo* GfxDeviceRecorder::CreateGPUSkinningInfo()
{
    Record("CreateGPUSkinningInfo");
    return NullGfxDevice::CreateGPUSkinningInfo();
}

void GfxDeviceRecorder::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    Record("DeleteGPUSkinningInfo", info);
    NullGfxDevice::DeleteGPUSkinningInfo(info);
}

void GfxDeviceRecorder::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    Record("SkinOnGPU", info, lastThisFrame);
    NullGfxDevice::SkinOnGPU(info, lastThisFrame);
}

// Both data pointers are untyped and show as ptr or null; the dirty flag is the one argument whose
// value can be read from the text.
void GfxDeviceRecorder::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData,
                                             const void* skinData, bool dirty)
{
    Record("UpdateSkinSourceData", info, vertData, skinData, dirty);
    NullGfxDevice::UpdateSkinSourceData(info, vertData, skinData, dirty);
}

// The poses are an array behind a pointer, so the matrix formatter does not apply and the bones
// appear just as their count.
void GfxDeviceRecorder::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    Record("UpdateSkinBonePoses", info, boneCount, poses);
    NullGfxDevice::UpdateSkinBonePoses(info, boneCount, poses);
}

RenderSurfaceHandle GfxDeviceRecorder::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                                int samples, int depth, int dim,
                                                                int colorFormat, uint32_t createFlags)
{
    Record("CreateRenderColorSurface", textureID, width, height, samples, depth, dim, colorFormat,
           createFlags);
    return NullGfxDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, colorFormat,
                                                   createFlags);
}

RenderSurfaceHandle GfxDeviceRecorder::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                                int samples, int dim, int depthFormat,
                                                                uint32_t createFlags)
{
    Record("CreateRenderDepthSurface", textureID, width, height, samples, dim, depthFormat, createFlags);
    return NullGfxDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat,
                                                   createFlags);
}

// Recorded ahead of the base call for the same reason as the other destroying calls that take a
// handle by reference: the base is free to change it.
void GfxDeviceRecorder::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    Record("DestroyRenderSurface", rs);
    NullGfxDevice::DestroyRenderSurface(rs);
}

// The colour handles are an array of count elements and print as a single ptr, so a change of
// target inside the array does not show. The depth handle is passed by value and formatted on its
// own.
void GfxDeviceRecorder::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                         RenderSurfaceHandle depthHandle, int mipLevel, int face)
{
    Record("SetRenderTargets", count, colorHandles, depthHandle, mipLevel, face);
    NullGfxDevice::SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
}

void GfxDeviceRecorder::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                                  RenderSurfaceHandle depthHandle, int mipLevel, int face,
                                                  uint32_t flags)
{
    Record("SetRenderTargetsWithFlags", count, colorHandles, depthHandle, mipLevel, face, flags);
    NullGfxDevice::SetRenderTargetsWithFlags(count, colorHandles, depthHandle, mipLevel, face, flags);
}

void GfxDeviceRecorder::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    Record("ResolveColorSurface", srcHandle, dstHandle);
    NullGfxDevice::ResolveColorSurface(srcHandle, dstHandle);
}

void GfxDeviceRecorder::DiscardContents(RenderSurfaceHandle& rs)
{
    Record("DiscardContents", rs);
    NullGfxDevice::DiscardContents(rs);
}

void GfxDeviceRecorder::ResetActiveSurfacesClearedFlag()
{
    Record("ResetActiveSurfacesClearedFlag");
    NullGfxDevice::ResetActiveSurfacesClearedFlag();
}

void GfxDeviceRecorder::ResetSurfaceClearedFlag(RenderSurfaceHandle rs)
{
    Record("ResetSurfaceClearedFlag", rs);
    NullGfxDevice::ResetSurfaceClearedFlag(rs);
}

void GfxDeviceRecorder::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle,
                                                RenderSurfaceHandle depthHandle)
{
    Record("ResolveDepthIntoTexture", colorHandle, depthHandle);
    NullGfxDevice::ResolveDepthIntoTexture(colorHandle, depthHandle);
}

RenderSurfaceHandle GfxDeviceRecorder::GetActiveRenderColorSurface(int index)
{
    Record("GetActiveRenderColorSurface", index);
    return NullGfxDevice::GetActiveRenderColorSurface(index);
}

RenderSurfaceHandle GfxDeviceRecorder::GetActiveRenderDepthSurface()
{
    Record("GetActiveRenderDepthSurface");
    return NullGfxDevice::GetActiveRenderDepthSurface();
}

RenderSurfaceHandle GfxDeviceRecorder::GetBackBufferColorSurface()
{
    Record("GetBackBufferColorSurface");
    return NullGfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceHandle GfxDeviceRecorder::GetBackBufferDepthSurface()
{
    Record("GetBackBufferDepthSurface");
    return NullGfxDevice::GetBackBufferDepthSurface();
}

void GfxDeviceRecorder::SetBackBufferColorSurface(RenderSurfaceHandle color)
{
    Record("SetBackBufferColorSurface", color);
    NullGfxDevice::SetBackBufferColorSurface(color);
}

void GfxDeviceRecorder::SetBackBufferDepthSurface(RenderSurfaceHandle depth)
{
    Record("SetBackBufferDepthSurface", depth);
    NullGfxDevice::SetBackBufferDepthSurface(depth);
}

bool GfxDeviceRecorder::IsRenderTargetSizeSupported(int width, int height) const
{
    Record("IsRenderTargetSizeSupported", width, height);
    return NullGfxDevice::IsRenderTargetSizeSupported(width, height);
}

void GfxDeviceRecorder::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    Record("SetSurfaceFlags", surf, flags, keepFlags);
    NullGfxDevice::SetSurfaceFlags(surf, flags, keepFlags);
}

TextureID GfxDeviceRecorder::CreateTextureID()
{
    Record("CreateTextureID");
    return NullGfxDevice::CreateTextureID();
}

void GfxDeviceRecorder::FreeTextureID(TextureID texture)
{
    Record("FreeTextureID", texture);
    NullGfxDevice::FreeTextureID(texture);
}

// The native pointer arrives as an intptr_t and takes the signed integer branch, so its actual
// value is printed. If it is a real address, this line can differ between runs where true pointer
// arguments would read ptr.
NativeTextureHandle GfxDeviceRecorder::ResolveNativeTexturePointer(intptr_t nativeTex)
{
    Record("ResolveNativeTexturePointer", nativeTex);
    return NullGfxDevice::ResolveNativeTexturePointer(nativeTex);
}

void GfxDeviceRecorder::RegisterNativeTexture(TextureID texture, NativeTextureHandle nativeTex)
{
    Record("RegisterNativeTexture", texture, nativeTex);
    NullGfxDevice::RegisterNativeTexture(texture, nativeTex);
}

// The pixels are not read or kept: srcData is a pointer to uint8_t, which does not convert to
// const char*, so it prints as ptr and not as quoted text. Uploads of different images with the
// same size and settings read alike.
void GfxDeviceRecorder::UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize,
                                        int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                        int skipMipLevels, int usageMode, int colorSpace)
{
    Record("UploadTexture2D", texture, dimension, srcData, srcSize, width, height, format, mipCount,
           uploadFlags, skipMipLevels, usageMode, colorSpace);
    NullGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount,
                                   uploadFlags, skipMipLevels, usageMode, colorSpace);
}

// Position and size stay four plain integers without brackets, in the order x, y, width, height,
// right after the mip level.
void GfxDeviceRecorder::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize,
                                               int mipLevel, int x, int y, int width, int height, int format,
                                               int colorSpace)
{
    Record("UploadTextureSubData2D", texture, srcData, srcSize, mipLevel, x, y, width, height, format,
           colorSpace);
    NullGfxDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format,
                                          colorSpace);
}

void GfxDeviceRecorder::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize,
                                          int faceDataSize, int size, int format, int mipCount,
                                          uint32_t uploadFlags, int colorSpace)
{
    Record("UploadTextureCube", texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags,
           colorSpace);
    NullGfxDevice::UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount,
                                     uploadFlags, colorSpace);
}

void GfxDeviceRecorder::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width,
                                        int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D", texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
    NullGfxDevice::UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount,
                                   uploadFlags);
}

void GfxDeviceRecorder::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture", texture);
    NullGfxDevice::DeleteTexture(texture);
}

GfxTileSize GfxDeviceRecorder::CreateTiledTexture(TextureID texture, int p0, int p1, int p2, int p3, int p4)
{
    Record("CreateTiledTexture", texture, p0, p1, p2, p3, p4);
    return NullGfxDevice::CreateTiledTexture(texture, p0, p1, p2, p3, p4);
}

void GfxDeviceRecorder::UploadTextureTile(TextureID texture, int p0, int p1, int p2, const uint8_t* data,
                                          int dataSize, int p3)
{
    Record("UploadTextureTile", texture, p0, p1, p2, data, dataSize, p3);
    NullGfxDevice::UploadTextureTile(texture, p0, p1, p2, data, dataSize, p3);
}

bool GfxDeviceRecorder::IsReadyToBeginFrame()
{
    Record("IsReadyToBeginFrame");
    return NullGfxDevice::IsReadyToBeginFrame();
}

void GfxDeviceRecorder::BeginFrame()
{
    Record("BeginFrame");
    NullGfxDevice::BeginFrame();
}

void GfxDeviceRecorder::EndFrame()
{
    Record("EndFrame");
    NullGfxDevice::EndFrame();
}

void GfxDeviceRecorder::PresentToScreen()
{
    Record("PresentToScreen");
    NullGfxDevice::PresentToScreen();
}

// A null rectangle gives PresentFrame(null); otherwise the source and destination rectangles and
// the flags are printed through the pointer overload.
void GfxDeviceRecorder::PresentFrame(const GfxPresentRect* rect)
{
    Record("PresentFrame", rect);
    NullGfxDevice::PresentFrame(rect);
}

bool GfxDeviceRecorder::IsValidState()
{
    Record("IsValidState");
    return NullGfxDevice::IsValidState();
}

bool GfxDeviceRecorder::HandleInvalidState()
{
    Record("HandleInvalidState");
    return NullGfxDevice::HandleInvalidState();
}

void GfxDeviceRecorder::ResetDynamicResourcesHook()
{
    Record("ResetDynamicResourcesHook");
    NullGfxDevice::ResetDynamicResourcesHook();
}

void GfxDeviceRecorder::FinishRendering()
{
    Record("FinishRendering");
    NullGfxDevice::FinishRendering();
}

// The fence number is a return value and so is not logged here; it first becomes visible when a
// caller passes it to WaitOnCPUFence.
uint32_t GfxDeviceRecorder::InsertCPUFence()
{
    Record("InsertCPUFence");
    return NullGfxDevice::InsertCPUFence();
}

uint32_t GfxDeviceRecorder::GetNextCPUFence()
{
    Record("GetNextCPUFence");
    return NullGfxDevice::GetNextCPUFence();
}

void GfxDeviceRecorder::WaitOnCPUFence(uint32_t fence)
{
    Record("WaitOnCPUFence", fence);
    NullGfxDevice::WaitOnCPUFence(fence);
}

void GfxDeviceRecorder::AcquireThreadOwnership()
{
    Record("AcquireThreadOwnership");
    NullGfxDevice::AcquireThreadOwnership();
}

// The line is appended before the base gives up ownership, while the calling thread has not yet
// handed the device on.
void GfxDeviceRecorder::ReleaseThreadOwnership()
{
    Record("ReleaseThreadOwnership");
    NullGfxDevice::ReleaseThreadOwnership();
}

void GfxDeviceRecorder::ImmediateShape(int shape, float x, float y, float z, float size)
{
    Record("ImmediateShape", shape, x, y, z, size);
    NullGfxDevice::ImmediateShape(shape, x, y, z, size);
}

// Adds one line per vertex, so a large immediate-mode shape makes a correspondingly long list. The
// coordinates are separate arguments and read ImmediateVertex(1, 2, 3), without the inner brackets
// that a colour or rectangle has.
void GfxDeviceRecorder::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex", x, y, z);
    NullGfxDevice::ImmediateVertex(x, y, z);
}

void GfxDeviceRecorder::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal", x, y, z);
    NullGfxDevice::ImmediateNormal(x, y, z);
}

void GfxDeviceRecorder::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor", r, g, b, a);
    NullGfxDevice::ImmediateColor(r, g, b, a);
}

void GfxDeviceRecorder::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll", x, y, z);
    NullGfxDevice::ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceRecorder::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord", unit, x, y, z);
    NullGfxDevice::ImmediateTexCoord(unit, x, y, z);
}

// The primitive type prints as its enum number. The vertex, normal, colour and texture coordinate
// lines that belong to the shape lie between this line and ImmediateEnd.
void GfxDeviceRecorder::ImmediateBegin(GfxPrimitiveType type)
{
    Record("ImmediateBegin", type);
    NullGfxDevice::ImmediateBegin(type);
}

void GfxDeviceRecorder::ImmediateEnd()
{
    Record("ImmediateEnd");
    NullGfxDevice::ImmediateEnd();
}

// The destination prints as ptr before anything is written to it, so neither the pixels nor the
// success flag reach the record.
bool GfxDeviceRecorder::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    Record("CaptureScreenshot", left, bottom, width, height, rgba32);
    return NullGfxDevice::CaptureScreenshot(left, bottom, width, height, rgba32);
}

bool GfxDeviceRecorder::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                      int destX, int destY)
{
    Record("ReadbackImage", image, left, bottom, width, height, destX, destY);
    return NullGfxDevice::ReadbackImage(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceRecorder::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                              int y, int width, int height)
{
    Record("GrabIntoRenderTexture", color, depth, x, y, width, height);
    NullGfxDevice::GrabIntoRenderTexture(color, depth, x, y, width, height);
}

void GfxDeviceRecorder::BeforeDrawCall(bool immediateMode)
{
    Record("BeforeDrawCall", immediateMode);
    NullGfxDevice::BeforeDrawCall(immediateMode);
}

void GfxDeviceRecorder::AfterDrawCall()
{
    Record("AfterDrawCall");
    NullGfxDevice::AfterDrawCall();
}

bool GfxDeviceRecorder::IsPositionRequiredForTexGen(int texStageIndex) const
{
    Record("IsPositionRequiredForTexGen", texStageIndex);
    return NullGfxDevice::IsPositionRequiredForTexGen(texStageIndex);
}

bool GfxDeviceRecorder::IsNormalRequiredForTexGen(int texStageIndex) const
{
    Record("IsNormalRequiredForTexGen", texStageIndex);
    return NullGfxDevice::IsNormalRequiredForTexGen(texStageIndex);
}

bool GfxDeviceRecorder::IsPositionRequiredForTexGenAny() const
{
    Record("IsPositionRequiredForTexGenAny");
    return NullGfxDevice::IsPositionRequiredForTexGenAny();
}

bool GfxDeviceRecorder::IsNormalRequiredForTexGenAny() const
{
    Record("IsNormalRequiredForTexGenAny");
    return NullGfxDevice::IsNormalRequiredForTexGenAny();
}

// The 64-bit value takes the unsigned branch, so the upper half of the range prints as large
// positive numbers and not as negative ones.
void GfxDeviceRecorder::ReservedSyncCall(uint64_t value)
{
    Record("ReservedSyncCall", value);
    NullGfxDevice::ReservedSyncCall(value);
}

void GfxDeviceRecorder::ResetFrameStats()
{
    Record("ResetFrameStats");
    NullGfxDevice::ResetFrameStats();
}

void GfxDeviceRecorder::BeginFrameStats()
{
    Record("BeginFrameStats");
    NullGfxDevice::BeginFrameStats();
}

void GfxDeviceRecorder::EndFrameStats()
{
    Record("EndFrameStats");
    NullGfxDevice::EndFrameStats();
}

void GfxDeviceRecorder::SaveStats()
{
    Record("SaveStats");
    NullGfxDevice::SaveStats();
}

void GfxDeviceRecorder::RestoreStats()
{
    Record("RestoreStats");
    NullGfxDevice::RestoreStats();
}

void GfxDeviceRecorder::SynchronizeStats()
{
    Record("SynchronizeStats");
    NullGfxDevice::SynchronizeStats();
}

int GfxDeviceRecorder::GetCurrentTargetWidth() const
{
    Record("GetCurrentTargetWidth");
    return NullGfxDevice::GetCurrentTargetWidth();
}

int GfxDeviceRecorder::GetCurrentTargetHeight() const
{
    Record("GetCurrentTargetHeight");
    return NullGfxDevice::GetCurrentTargetHeight();
}

void GfxDeviceRecorder::ReservedNoOp1()
{
    Record("ReservedNoOp1");
    NullGfxDevice::ReservedNoOp1();
}

void GfxDeviceRecorder::ReservedNoOp2()
{
    Record("ReservedNoOp2");
    NullGfxDevice::ReservedNoOp2();
}

void GfxDeviceRecorder::ResetDynamicResources()
{
    Record("ResetDynamicResources");
    NullGfxDevice::ResetDynamicResources();
}

int GfxDeviceRecorder::GetDefaultRTFormat() const
{
    Record("GetDefaultRTFormat");
    return NullGfxDevice::GetDefaultRTFormat();
}

int GfxDeviceRecorder::GetDefaultHDRRTFormat() const
{
    Record("GetDefaultHDRRTFormat");
    return NullGfxDevice::GetDefaultHDRRTFormat();
}

void* GfxDeviceRecorder::GetNativeGfxDevice()
{
    Record("GetNativeGfxDevice");
    return NullGfxDevice::GetNativeGfxDevice();
}

void* GfxDeviceRecorder::GetNativeTexturePointer(TextureID id)
{
    Record("GetNativeTexturePointer", id);
    return NullGfxDevice::GetNativeTexturePointer(id);
}

uint32_t GfxDeviceRecorder::GetNativeTextureID(TextureID id)
{
    Record("GetNativeTextureID", id);
    return NullGfxDevice::GetNativeTextureID(id);
}

void GfxDeviceRecorder::IssuePluginEvent(int eventID)
{
    Record("IssuePluginEvent", eventID);
    NullGfxDevice::IssuePluginEvent(eventID);
}

uint32_t GfxDeviceRecorder::CreateComputeBufferID()
{
    Record("CreateComputeBufferID");
    return NullGfxDevice::CreateComputeBufferID();
}

// CreateComputeBufferID does not log the number it returns, so an ID can be followed in the text
// just through calls that take it, such as this one and CreateComputeBuffer.
void GfxDeviceRecorder::FreeComputeBufferID(uint32_t id)
{
    Record("FreeComputeBufferID", id);
    NullGfxDevice::FreeComputeBufferID(id);
}

// Only the size describes the contents; writing other data of the same size to the same buffer
// gives an identical line.
void GfxDeviceRecorder::SetComputeBufferData(uint32_t bufferHandle, const void* data, size_t size)
{
    Record("SetComputeBufferData", bufferHandle, data, size);
    NullGfxDevice::SetComputeBufferData(bufferHandle, data, size);
}

// Logged before the read, and the destination is an untyped pointer, so the data fetched does not
// appear.
void GfxDeviceRecorder::GetComputeBufferData(uint32_t bufferHandle, void* dest, size_t destSize)
{
    Record("GetComputeBufferData", bufferHandle, dest, destSize);
    NullGfxDevice::GetComputeBufferData(bufferHandle, dest, destSize);
}

void GfxDeviceRecorder::CopyComputeBufferCount(uint32_t srcBuffer, uint32_t dstBuffer, uint32_t dstOffset)
{
    Record("CopyComputeBufferCount", srcBuffer, dstBuffer, dstOffset);
    NullGfxDevice::CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
}

void GfxDeviceRecorder::SetRandomWriteTargetTexture(int index, TextureID tid)
{
    Record("SetRandomWriteTargetTexture", index, tid);
    NullGfxDevice::SetRandomWriteTargetTexture(index, tid);
}

void GfxDeviceRecorder::SetRandomWriteTargetBuffer(int index, uint32_t bufferHandle)
{
    Record("SetRandomWriteTargetBuffer", index, bufferHandle);
    NullGfxDevice::SetRandomWriteTargetBuffer(index, bufferHandle);
}

void GfxDeviceRecorder::ClearRandomWriteTargets()
{
    Record("ClearRandomWriteTargets");
    NullGfxDevice::ClearRandomWriteTargets();
}

ComputeProgramHandle GfxDeviceRecorder::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    Record("CreateComputeProgram", code, codeSize);
    return NullGfxDevice::CreateComputeProgram(code, codeSize);
}

void GfxDeviceRecorder::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    Record("DestroyComputeProgram", cpHandle);
    NullGfxDevice::DestroyComputeProgram(cpHandle);
}

// The sizes and the output handles are arrays of count elements that both print as ptr. The
// handles have not been filled in when the line is made.
void GfxDeviceRecorder::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                     ComputeBufferHandle* outHandles)
{
    Record("CreateComputeConstantBuffers", count, sizes, outHandles);
    NullGfxDevice::CreateComputeConstantBuffers(count, sizes, outHandles);
}

void GfxDeviceRecorder::DestroyComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles)
{
    Record("DestroyComputeConstantBuffers", count, handles);
    NullGfxDevice::DestroyComputeConstantBuffers(count, handles);
}

void GfxDeviceRecorder::CreateComputeBuffer(uint32_t id, size_t count, size_t stride, uint32_t flags)
{
    Record("CreateComputeBuffer", id, count, stride, flags);
    NullGfxDevice::CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceRecorder::DestroyComputeBuffer(uint32_t handle)
{
    Record("DestroyComputeBuffer", handle);
    NullGfxDevice::DestroyComputeBuffer(handle);
}

// The bind mask prints in decimal, so bits 0 and 2 together read 5. Handles, sizes and data are
// pointers and say no more than whether they were null.
void GfxDeviceRecorder::UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles,
                                                     uint32_t bindMask, const uint32_t* sizes,
                                                     const uint8_t* data)
{
    Record("UpdateComputeConstantBuffers", count, handles, bindMask, sizes, data);
    NullGfxDevice::UpdateComputeConstantBuffers(count, handles, bindMask, sizes, data);
}

void GfxDeviceRecorder::UpdateComputeResources(const ComputeResourceBindings& resources)
{
    Record("UpdateComputeResources", resources);
    NullGfxDevice::UpdateComputeResources(resources);
}

void GfxDeviceRecorder::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX,
                                               unsigned threadsY, unsigned threadsZ)
{
    Record("DispatchComputeProgram", cpHandle, threadsX, threadsY, threadsZ);
    NullGfxDevice::DispatchComputeProgram(cpHandle, threadsX, threadsY, threadsZ);
}

// Topology is the enum's number, followed by the vertex and instance counts as signed integers, so
// a negative count would be visible as such.
void GfxDeviceRecorder::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawNullGeometry", topology, vertexCount, instanceCount);
    NullGfxDevice::DrawNullGeometry(topology, vertexCount, instanceCount);
}

void GfxDeviceRecorder::DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t bufferHandle,
                                                 uint32_t bufferOffset)
{
    Record("DrawNullGeometryIndirect", topology, bufferHandle, bufferOffset);
    NullGfxDevice::DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
}

void GfxDeviceRecorder::SetStereoTarget(int eye)
{
    Record("SetStereoTarget", eye);
    NullGfxDevice::SetStereoTarget(eye);
}

int GfxDeviceRecorder::GetStereoTarget() const
{
    Record("GetStereoTarget");
    return NullGfxDevice::GetStereoTarget();
}

bool GfxDeviceRecorder::SetDisplayTarget(int displayIndex)
{
    Record("SetDisplayTarget", displayIndex);
    return NullGfxDevice::SetDisplayTarget(displayIndex);
}

void GfxDeviceRecorder::OnDeviceCreated(bool callingFromRenderThread)
{
    Record("OnDeviceCreated", callingFromRenderThread);
    NullGfxDevice::OnDeviceCreated(callingFromRenderThread);
}

bool GfxDeviceRecorder::IsCombineModeSupported(unsigned combiner)
{
    Record("IsCombineModeSupported", combiner);
    return NullGfxDevice::IsCombineModeSupported(combiner);
}

// Textures and colours come as pointers without a count, so the formatter has no length to go by
// and shows ptr for both.
void GfxDeviceRecorder::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                      const BuiltinTextureBinding* textures,
                                                      const Vector4f* texColors)
{
    Record("SetTextureCombinersThreadable", textureCombiners, textures, texColors);
    NullGfxDevice::SetTextureCombinersThreadable(textureCombiners, textures, texColors);
}

// Array parameters are really pointers to their first element, so each of the three prints as a
// single ptr. The text therefore does not tell which shader stages have a program and which
// entries are null.
void GfxDeviceRecorder::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                             const GpuProgramParameters* params[kShaderTypeCount],
                                             const uint8_t* paramsBuffer[kShaderTypeCount])
{
    Record("SetShadersThreadable", programs, params, paramsBuffer);
    NullGfxDevice::SetShadersThreadable(programs, params, paramsBuffer);
}

void GfxDeviceRecorder::CreateShaderFogVariant(GpuProgram* programs[kShaderTypeCount], int fogMode)
{
    Record("CreateShaderFogVariant", programs, fogMode);
    NullGfxDevice::CreateShaderFogVariant(programs, fogMode);
}

// Has its own name in the record, so it can be told apart from RegisterNativeTexture, which takes
// the same arguments.
void GfxDeviceRecorder::RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle nativeTex)
{
    Record("RegisterNativeTextureThreadable", texture, nativeTex);
    NullGfxDevice::RegisterNativeTextureThreadable(texture, nativeTex);
}
