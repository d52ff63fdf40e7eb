#pragma once

// What the graphics device can do: one record for the process, constructed with the defaults below and
// refilled by the chosen back end before its device object is built; afterwards only read (render
// paths, texture import, shader loading, the scripts' system-information queries). Headless runs on the
// null device keep the defaults. Main thread only.
//
// Fields are in the record's fixed order. Rows no part of the device layer reads keep neutral names
// (flagN, spareN); their readers elsewhere give them meaning.

#include <cstdint>
#include <string>

// Engine texture formats 0-59 and render-texture formats. The scripts ask about render-texture formats
// 0 to 20: the back ends fill 0-19, number 20 stays false.
constexpr int kTextureFormatCount = 60;
constexpr int kRenderTextureFormatCount = 21;

struct GfxDeviceCaps
{
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    // What the scripts see as the graphics device version.
    std::string displayVersionString;
    std::string driverVersionString;
    uint64_t vendorID{};
    int shaderLevel{};
    float videoMemoryMB{};
    bool flag0{};
    int maxLights{};
    int maxAnisoLevel{};
    int maxTexImageUnits{};
    int maxTexCoords{};
    int maxTexUnits{};
    int maxTextureSize{};
    int maxCubeMapSize{};
    int maxRenderTextureSize{};
    int maxMRTs{};
    bool hasAnisoFilter{};
    bool hasMipLevelBias{};
    bool hasMipMaxLevel{};
    bool shaderSystemFlag{};
    bool hasMultiSample{};
    bool hasMultiSampleRTT{};
    bool shaderFlags[3]{};
    bool hasBlendMinMax{};
    bool imageFlag{};
    // Font textures stay readable: glyphs are written into the CPU copy and the texture is uploaded
    // whole; when clear, each glyph goes to the device as a sub-rectangle.
    bool fontTexturesReadable{};
    bool renderTextureFlag{};
    bool supportsTextureFormat[kTextureFormatCount]{};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount]{};
    bool has3DTexture{};
    // 0 none, 1 restricted (no mipmaps, clamp only), 2 full.
    int npotSupport{};
    // Same scale for render textures; image effects need it above 0.
    int npotRenderTextureSupport{};
    bool flag2{};
    bool hasSRGBReadWrite{};
    bool hasComputeShaders{};
    // Draws whose counts come from a device buffer; with compute shaders, what indirect drawing needs.
    bool hasIndirectDraw{};
    bool flag4{};
    bool hasRenderToTexture{};
    bool hasRenderToCubemap{};
    bool hasStencilInDepthTexture{};
    bool hasRenderTargetStencil{};
    bool hasNativeDepthTexture{};
    bool hasStencilWithDepthTextures{};
    bool hasNativeShadowMap{};
    bool hasScreenSpaceShadowPass{};
    bool clearTargetsWhenBound{};
    // The device's Clear touches only the current viewport; no back end here does (theirs clear the whole
    // target), so partial clears are drawn.
    bool hasViewportLimitedClear{};
    bool hasTwoSidedStencil{};
    bool renderLoopFlag{};
    bool has16BitFloatVertex{};
    bool meshFlag0{};
    bool meshFlag1{};
    bool shaderLoadingFlag{};
    bool hasPrePassRenderLoop{};
    int flag6{};
    bool shadowFlag{};
    bool renderLoopFlag1{};
    bool flags7[4]{};
    int maxAttributes{};
    int maxVaryings{};
    int maxSamples{};
    int maxVertexTextureUnits{};
    uint32_t samplesQueryEnum{};
    uint32_t halfFloatPixelType{};
    bool isPvrGpu{};
    bool isMaliGpu{};
    bool isAdrenoGpu{};
    bool isTegraGpu{};
    bool isIntelGpu{};
    bool isVivanteGpu{};
    bool hasBinaryShaderCache{};
    bool useUniformBuffers{};
    bool hasDebugMarkers{};
    bool spare0{};
    bool useHighpDefaultFSPrec{};
    bool spare1{};
    bool bufferUpdateFlag{};
    bool hasAlphaTestQCOM{};
    bool hasDebugOutput{};
    bool spare2{};
    bool flag8{};
    bool skipTrivialAlphaTest{};
    bool useClientSideVertexArrays{};
    bool useClientSideIndexArrays{};
    bool has24BitDepth{};
    bool hasMapBuffer{};
    bool hasMapBufferRange{};
    bool hasDiscardFramebuffer{};
    bool hasHalfLinearFilter{};
    bool hasAppleMSAA{};
    bool hasImgMSAA{};
    bool buggyPartialColorMaskWithMSAA{};
    bool maliCopy{};
    bool spare3[2]{};
    bool flag9{};
    bool finishBeforeTextureUpdate{};
    bool dynamicBufferFlag{};
    bool emulateEmptyColorMask{};
    bool hasNonLinearDepth{};
    bool hasNVDrawBuffers{};
    uint8_t spare4[3]{};
    int maxUniformBlockSize{};
    int maxVertexUniformComponents{};
    bool transformFeedbackFlags[7]{};

    // Every field zero (texts empty), then the defaults of a basic device.
    GfxDeviceCaps();
};

// The other parts of the engine know the record by this name.
using GraphicsCaps = GfxDeviceCaps;

GfxDeviceCaps& GetGraphicsCaps();
// Back to the constructed defaults.
void ResetGraphicsCaps();

// Sets the light pre-pass flag of the record: true only with shader level 30 or more, render to
// texture, depth render textures (render-texture format 1), depth-stencil render targets, two-sided
// stencil, and physical memory (the shell's answer) of at least 450 MB or unknown (0). Called at device
// selection, once the back end filled the record.
void UpdateLightPrePassSupport(GfxDeviceCaps& caps);
// The same on the process-wide record.
void UpdateLightPrePassSupport();
