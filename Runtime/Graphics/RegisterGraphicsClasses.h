#pragma once

// The texture and mesh classes, entered into the class registry in one list that the host hands to
// start-up as a class list: Texture (27), Texture2D (28), then Mesh (43).
void RegisterGraphicsClasses();
