#pragma once

// What the GUI's texture draw hands to the engine by reference: the screen rectangle, the texture, the
// source rectangle in normalised texture coordinates, four borders in pixels, the colour and the material
// (null: the engine's own), 72 bytes.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Material;
struct Texture;

struct InternalDrawTextureArguments
{
    VANTOR_DECLARE_CLASS(InternalDrawTextureArguments);

    Rect screenRect;
    Texture* texture;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color32 color;
    Material* mat;
};
static_assert(sizeof(InternalDrawTextureArguments) == 72 && offsetof(InternalDrawTextureArguments, texture) == 16 &&
                  offsetof(InternalDrawTextureArguments, sourceRect) == 24 &&
                  offsetof(InternalDrawTextureArguments, leftBorder) == 40 &&
                  offsetof(InternalDrawTextureArguments, color) == 56 &&
                  offsetof(InternalDrawTextureArguments, mat) == 64,
              "the engine reads the record in this order");
} // namespace kavraengine
