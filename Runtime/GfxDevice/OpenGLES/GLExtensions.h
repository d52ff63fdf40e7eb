#pragma once

// Whether the current OpenGL ES context lists an extension. The extension text is read once per context
// and a copy kept (a query in another current context reads that context's text); a context that
// answered null is asked again on the next query.

// True when name stands in the current context's extension text as a whole blank-separated word. A
// null or empty name, or one with a blank, is false without reading the text.
bool QueryGLExtension(const char* name);

// The whole-word search of QueryGLExtension: name found at the start of text or after a blank, and
// followed by a blank or the end. False for a null text, and for a null or empty name or one with a
// blank.
bool FindGLExtensionInString(const char* text, const char* name);

// Forgets the kept extension text (a new context was made current). For the capability code and tests.
void ResetGLExtensionCache();
