#pragma once
// The game bundle's shaders: the ones the game finds by name (the script mapper's entries) and the sky's.
// Each game shader draws its material's _Color unlit and declares every property the car, rim and scene
// materials set or read; the sky has six passes, one per face of the box drawn around the camera. Each
// has a GLSL program for OpenGL ES 2 and 3, which the null device also accepts. For the bundle's files.

#include <string>
#include <vector>

#include "Tools/GameData/GameTrack.h"

class Shader;

namespace gamebundle
{
inline constexpr const char* kSkyboxShaderName = "Kavra/Skybox";
// The shader of the track's surfaces before the race set-up chooses theirs (the lit scene shader).
const char* TrackSurfaceShaderName();

// The names the game finds, in making order (the sky's last).
const std::vector<std::string>& GameShaderNames();

// The stored text of the named shader.
std::string GameShaderSource(const std::string& name);

// Makes every shader of GameShaderNames into out (objects and the by-name list).
void MakeGameShaders(GameTrackObjects& out);

// The made shader of the name in out, or null.
Shader* FindGameShader(const GameTrackObjects& out, const std::string& name);
} // namespace gamebundle
