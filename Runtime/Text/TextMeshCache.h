#pragma once

// The shared cache of laid-out text meshes (text meshes, GUI texts and the immediate-mode GUI draw
// from it). A font whose glyph set was rebuilt flushes it: every cached mesh refers to old texture
// positions.

class TextMeshCache
{
public:
    // Drops every cached mesh.
    static void Flush();
};
