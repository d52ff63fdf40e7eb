/*
 * Passes a mesh's vertex data to a buffered VBO through a temporary record built anew on each
 * call, so nothing is cached here.
 */
#include "Runtime/Graphics/VertexDataBuffering.h"

#include <cstring>

void DescribeVertexData(const VertexData& vertices, VertexBufferData& out)
{
    // The size comes from the record's arrays, so VertexData's tables must have the same element
    // types and lengths.
    std::memcpy(out.channels, vertices.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, vertices.GetStreams(), sizeof(out.streams));
    out.data = vertices.GetDataPtr();
    out.dataSize = vertices.GetDataSize();
    out.vertexCount = vertices.GetVertexCount();
}

VertexBufferData DescribeVertexData(const VertexData& vertices)
{
    VertexBufferData out;
    DescribeVertexData(vertices, out);
    return out;
}

void BufferAllStreams(BufferedVBO& vbo, const VertexData& vertices)
{
    vbo.BufferAllStreams(DescribeVertexData(vertices));
}

void BufferMappableStreams(BufferedVBO& vbo, const VertexData& vertices)
{
    vbo.BufferMappableStreams(DescribeVertexData(vertices));
}
