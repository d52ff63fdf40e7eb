#pragma once

// Hands a mesh's vertex data to the device layer: the device's vertex-data record filled from a
// VertexData (channels, streams, data pointer and size, vertex count) without copying the bytes, and the
// buffered VBO's two buffering calls taking vertex data directly. The record points into the vertex data:
// it is valid while that is neither resized nor freed.

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/VertexData.h"

// The record as it is; a vertex data without a block gives a null data pointer.
void DescribeVertexData(const VertexData& vertices, VertexBufferData& out);
VertexBufferData DescribeVertexData(const VertexData& vertices);

// BufferedVBO::BufferAllStreams / BufferMappableStreams of the vertex data's record.
void BufferAllStreams(BufferedVBO& vbo, const VertexData& vertices);
void BufferMappableStreams(BufferedVBO& vbo, const VertexData& vertices);
