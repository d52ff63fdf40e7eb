#pragma once

#include <cstddef>

#include "Runtime/Foundation/Containers/EngineString.h"

// OpenGL ES has no fixed-function fog: the GLES back end adds it to a linked
// program's texts when a draw needs fog and the shader does not compute it.
enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3
};

// Rewrites both texts so the vertex stage computes a fog factor from the
// clip-space depth and the fragment stage blends its colour with the fog
// colour. With premultiplied set, the vertex stage also passes the fog colour
// times (1 - factor) (two varyings instead of one). False when a text has no
// place to patch; the texts are then left as they were.
bool PatchShaderFogGLES(EngineString& vertexText, EngineString& fragmentText, int fogMode,
                        bool premultiplied);

// True when the device, with maxVaryingVectors varying vectors, has room for
// the two varyings of the premultiplied variant beside those of vertexText.
bool HasRoomForFogVaryings(const char* vertexText, int maxVaryingVectors);

// The number after a leading "#version"; 0 when the text does not start with one.
int FindShaderVersion(const char* text, size_t start);
// First position at or after start that is neither a blank nor inside a line
// beginning with "#".
size_t SkipPreprocessorHeader(const char* text, size_t start);
// Moves position past the next ";" and any line breaks after it. False when
// that leaves the text (position is then the text length).
bool AdvancePastStatement(const EngineString& text, size_t& position);
// Replaces every occurrence of search at or after start; an empty search
// changes nothing.
void ReplaceAll(EngineString& text, const char* search, const char* replacement, size_t start);

// Whether an active uniform is an array: its name ends with "[0]" (reported in
// endsWithIndex) or the device reports more than one element.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsWithIndex);
