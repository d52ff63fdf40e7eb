/*
 * Builds a blob by appending blocks to one byte array and filling them through a stack of open
 * blocks. Push reserves a block's bytes, WriteField and TransferOffsetPtr fill it from its cursor
 * onward, and Pop returns to the enclosing block. A pointer is written before its pointee exists,
 * so its offset rests on predicting where the next Push lands. Once the pointee is complete,
 * ShareIdenticalBlock can redirect that pointer to earlier equal bytes.
 */
#include "Runtime/Foundation/Serialize/BlobWriter.h"

#include <algorithm>
#include <cstring>

// Also works for alignments that are not powers of two. 13 with alignment 8 gives 20 / 8 * 8 = 16;
// alignment 0 or 1 leaves the value unchanged.
static uint64_t RoundUp(uint64_t value, size_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

bool BlobWriterUsesWideOffsets(int32_t buildTarget)
{
    return buildTarget == kBuildTargetRunningPlatform || buildTarget == 19 || buildTarget == 22 ||
           buildTarget == 24 || buildTarget == 25;
}

BlobWriter::BlobWriter(ByteArray& output, TransferInstructionFlags flags, int32_t buildTarget)
    : TransferBase(flags), m_Output(output), m_BuildTarget(buildTarget),
      m_64BitOffsets(BlobWriterUsesWideOffsets(buildTarget)), m_Swap((flags & kTransferSwapEndianness) != 0)
{
}

void BlobWriter::Push(size_t size, const void* source, size_t alignment)
{
    uint64_t position = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back({position, 0, source, size});
    m_Output.resize(static_cast<size_t>(position + size));
    m_PushNext = false;
}

void BlobWriter::Pop()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

uint64_t BlobWriter::GetCursorPosition() const
{
    const BlockRecord& block = m_Blocks.back();
    return block.position + block.cursor;
}

void BlobWriter::TransferOffsetPtr(bool notNull, ShareRecord* record, size_t alignment)
{
    BlockRecord& block = m_Blocks.back();
    uint64_t pointer = block.position + block.cursor;
    m_PushNext = notNull;
    // Push has to follow with the same alignment and no growth of the output in between, or the
    // block lands elsewhere. With the pointer at 8, 20 bytes of output and alignment 8, the target
    // is 24 and the stored offset 16.
    uint64_t target = RoundUp(m_Output.size(), alignment);
    WriteOffset(pointer, notNull ? static_cast<int64_t>(target) - static_cast<int64_t>(pointer) : 0);
    if (record != nullptr)
    {
        if (notNull)
            *record = {pointer, target, m_Output.size()};
        else
            *record = {kNullRecord, kNullRecord, kNullRecord};
    }
    block.cursor += m_64BitOffsets ? 8 : 4;
    if (IsRunningPlatform())
        block.cursor += 8;
}

void BlobWriter::ShareIdenticalBlock(const ShareRecord& record, size_t alignment)
{
    uint64_t target = record.targetPosition;
    if (!m_ShareIdenticalBlocks || target == kNullRecord || target == 0 || target > m_Output.size())
        return;
    // The run extends to the end of the output, so blocks nested under the pointee are compared
    // and dropped with it.
    uint64_t length = m_Output.size() - target;
    // With target 32, old size 30, length 8 and alignment 8, the starts 0, 8 and 16 are tried; 24
    // would end at 32, past the old size.
    uint64_t step = std::max<size_t>(alignment, 1);
    // Only runs wholly inside the output as it was before the pointee's block: a run that reached into
    // the new block would point at bytes that are about to be dropped.
    for (uint64_t start = 0; start < target && start + length <= record.oldSize; start += step)
    {
        if (std::memcmp(m_Output.data() + start, m_Output.data() + target, static_cast<size_t>(length)) == 0)
        {
            WriteOffset(record.pointerPosition,
                        static_cast<int64_t>(start) - static_cast<int64_t>(record.pointerPosition));
            m_Output.resize(static_cast<size_t>(record.oldSize));
            return;
        }
    }
}

void BlobWriter::WriteSwapped(uint64_t position, const void* data, size_t size)
{
    uint8_t* out = m_Output.data() + position;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (m_Swap && (size == 2 || size == 4 || size == 8))
    {
        for (size_t i = 0; i < size; ++i)
            out[i] = in[size - 1 - i];
    }
    else
    {
        std::memcpy(out, in, size);
    }
}

void BlobWriter::WriteOffset(uint64_t position, int64_t value)
{
    if (m_64BitOffsets)
    {
        WriteSwapped(position, &value, 8);
    }
    else
    {
        int32_t narrow = static_cast<int32_t>(value);
        WriteSwapped(position, &narrow, 4);
    }
}

void BlobWriter::WriteField(const void* data, size_t size)
{
    BlockRecord& block = m_Blocks.back();
    WriteSwapped(block.position + block.cursor, data, size);
    block.cursor += size;
}
