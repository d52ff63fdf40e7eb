#pragma once

// A stream over a byte vector for cooking into memory and reading cooked bytes back (tests, tools, seeds):
// stores append; reads past the end give 0 and leave the position, as the engine's memory stream does.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class ByteStream : public Stream
{
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    ByteStream(const uint8_t* data, size_t size) : bytes(data, data + size) {}

    uint8_t ReadByte() const override { return Read<uint8_t>(); }
    uint16_t ReadWord() const override { return Read<uint16_t>(); }
    uint32_t ReadDword() const override { return Read<uint32_t>(); }
    float ReadFloat() const override { return Read<float>(); }
    double ReadDouble() const override { return Read<double>(); }
    void ReadBuffer(void* buffer, uint32_t size) const override
    {
        if (size > bytes.size() - position)
        {
            std::memset(buffer, 0, size);
            return;
        }
        std::memcpy(buffer, bytes.data() + position, size);
        position += size;
    }
    Stream& StoreByte(uint8_t value) override { return StoreBuffer(&value, 1); }
    Stream& StoreWord(uint16_t value) override { return StoreBuffer(&value, 2); }
    Stream& StoreDword(uint32_t value) override { return StoreBuffer(&value, 4); }
    Stream& StoreFloat(float value) override { return StoreBuffer(&value, 4); }
    Stream& StoreDouble(double value) override { return StoreBuffer(&value, 8); }
    Stream& StoreBuffer(const void* buffer, uint32_t size) override
    {
        const uint8_t* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + size);
        return *this;
    }

    std::vector<uint8_t> bytes;
    mutable size_t position = 0;

private:
    template <class T> T Read() const
    {
        T value{};
        ReadBuffer(&value, sizeof(T));
        return value;
    }
};
} // namespace PhysicsKit
