#pragma once

// The engine-supplied shader parameter names (light colours, view and projection matrices, fog, default
// textures...). A name's position in its list is the index into the device's built-in values; older shader
// code reaches some entries through aliases. Lookups compare names byte for byte (case-sensitive).

enum
{
    kBuiltinPerDrawMatrixCount = 15,
    kBuiltinPerDrawVectorCount = 1,
    kBuiltinVectorCount = 118,
    kBuiltinVectorAliasCount = 16,
    kBuiltinMatrixCount = 15,
    kBuiltinMatrixAliasCount = 5,
    kBuiltinTextureCount = 14
};

// The look-up tables are sorted at compile time, so there is nothing to build or free: these two calls are
// kept for the shader system's start-up and clean-up order and do nothing.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True and the index when the name (or an alias) is in the table. Safe from any thread.
bool FindBuiltinPerDrawMatrix(const char* name, int& outIndex);
bool FindBuiltinPerDrawVector(const char* name, int& outIndex);
bool FindBuiltinVector(const char* name, int& outIndex);
bool FindBuiltinMatrix(const char* name, int& outIndex);
bool FindBuiltinTexture(const char* name, int& outIndex);

// The name at a list position (never an alias). [Limit: 0 <= index < the list's count; not checked]
const char* GetBuiltinPerDrawMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);
