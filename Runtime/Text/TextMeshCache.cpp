#include "Runtime/Text/TextMeshCache.h"

void TextMeshCache::Flush()
{
    // No mesh is cached yet: the text meshes lay their text out when they draw.
}
