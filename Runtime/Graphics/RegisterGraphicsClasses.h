#pragma once

// The texture classes, entered into the class registry in one list that the host hands to start-up as a
// class list: Texture (27), then Texture2D (28).
void RegisterGraphicsClasses();
