#include "Runtime/Graphics/Texture/BuiltinTextures.h"

BuiltinTextureIDs& GetBuiltinTextures()
{
    static BuiltinTextureIDs s_Textures;
    return s_Textures;
}
