/*
 * Keeps one replaceable callback in a file-local pointer and answers mesh reference queries
 * through it.
 */
#include "Runtime/Graphics/MeshFilterMesh.h"

namespace
{
MeshFilterMeshReader s_Reader = nullptr;
}

void SetMeshFilterMeshReader(MeshFilterMeshReader reader)
{
    s_Reader = reader;
}

MeshFilterMeshReader GetMeshFilterMeshReader()
{
    return s_Reader;
}

bool GetMeshFilterSharedMeshRef(GameObject& gameObject, int& meshInstanceID)
{
    meshInstanceID = 0;
    if (s_Reader == nullptr)
        return false;
    if (!s_Reader(gameObject, meshInstanceID))
    {
        // A failing reader may already have written an id, so it is cleared again.
        meshInstanceID = 0;
        return false;
    }
    return true;
}
