#pragma once

// The engine side of KavraEngine.WWW: the web request's internal calls (WebBindings.def) and the seam
// through which the texture work makes the texture of a download.

class Object;
class WWW;

// Makes the texture a script asks of a request: a Texture2D created at run time holding the request's
// data decoded as an image (the empty image while nothing was downloaded), marked non-readable when asked,
// and with reading refused when the request's cross-domain permission is not 1. Null when it could not be
// made.
using WWWTextureFactory = Object* (*)(WWW& request, bool markNonReadable);
// Null: GetTexture logs an error and gives null.
void SetWWWTextureFactory(WWWTextureFactory factory);
WWWTextureFactory GetWWWTextureFactory();
