#pragma once
// What every fuzz target shares: the engine started once per process, the state an input touched put
// back afterwards (with a check that no object outlived it), and a reader that draws choices from the
// input's leading bytes.

#include <cstddef>
#include <cstdint>

class GfxDevice;

namespace fuzz
{
// Once, from LLVMFuzzerInitialize: object model, every core and player class and every optional module
// (the 2D physics with its world), the manager context, and a
// console that drops the engine's messages (bad input is expected to be reported, millions of times).
// Remembers the live object count. registerMore (may be null) registers a target's own classes with the
// modules' (before the class callbacks run).
void StartEngine(void (*registerMore)() = nullptr);

// After every input: destroys each object the input created (game objects with their hierarchy), empties
// the manager context slots it filled, and aborts when the live object count differs from the count
// after StartEngine: an object the reader leaked or destroyed twice; also when the 2D world still holds a
// body, fixture, joint, contact record or ignored pair.
void ResetObjects();

// Starts the managed runtime on the images registered by now, its metadata written into a temporary
// folder for the start and removed after it. False when it did not start.
bool StartManagedRuntime();

// Once, after StartEngine, for the targets that draw: a surfaceless OpenGL ES 3 context of the host made
// current, and the engine's OpenGL ES 3.0 device made over it and installed, drawing into a back buffer of
// backBufferSize x backBufferSize pixels (RGBA8, depth-stencil) on a framebuffer of its own. Aborts with a
// line on standard error when the host offers no such context or device.
GfxDevice& StartES3Device(int backBufferSize);

// Draws small numbers from the front of the input; once the input is used up every draw is 0.
class InputReader
{
public:
    InputReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t U8() { return m_Offset < m_Size ? m_Data[m_Offset++] : 0; }
    uint16_t U16()
    {
        const uint16_t low = U8();
        return uint16_t(low | uint16_t(U8()) << 8);
    }
    const uint8_t* Rest() const { return m_Data + m_Offset; }
    size_t RestSize() const { return m_Size - m_Offset; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

// A number drawn by the operation sequence targets: a pick below 200 indexes `table` (modulo its size),
// any other pick is followed by four bytes of a raw float.
float DrawNumber(InputReader& input, const float* table, size_t count);

} // namespace fuzz
