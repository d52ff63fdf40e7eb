// The built-in DSP units: their parameters and the processing the mixer runs on a stereo block.
// Coefficients are worked out on the mixer thread whenever the parameters of a block differ from the
// ones last applied; every state lives in the unit (no static data), and tiny values in feedback paths
// are flushed to 0 by the code itself (no floating-point mode), so a block's result depends only on the
// unit's parameters and the blocks before it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = double(kOutputRate);
// Room for the longest echo of 5000 ms plus one frame: a delay equal to the ring's length would
// read the very frame about to be written. At 48000 Hz this makes 240001 frames.
constexpr unsigned kEchoFrames = 5000 * kOutputRate / 1000 + 1;
constexpr unsigned kChorusFrames = 16384;
// Has to stay a power of two, like kTailLineFrames and kDiffuserFrames, because RunReverb wraps
// its positions with a mask of size - 1.
constexpr unsigned kReverbInputFrames = 32768; // 0.68 s: reflections delay + reverb delay + the taps
constexpr int kTailLines = 8;
constexpr unsigned kTailLineFrames = 4096;
constexpr int kDiffusers = 2;
constexpr unsigned kDiffuserFrames = 1024;
// Configure scales these by 0.6 to 1.0, so they are the longest lengths in use. The furthest read
// is 2897 + 24 frames of sweep + 1 for interpolation = 2922 frames back, which must stay below
// kTailLineFrames. The lengths differ so that the lines do not repeat in step.
constexpr unsigned kTailLengths[kTailLines] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2897};
constexpr unsigned kDiffuserLengths[kDiffusers] = {347, 521};
// The early reflection taps after the reflections delay (ms) and their gains; even taps left, odd right.
constexpr float kTapMs[6] = {0.0f, 3.1f, 5.3f, 7.9f, 11.2f, 13.7f};
constexpr float kTapGains[6] = {0.84f, 0.76f, 0.62f, 0.55f, 0.43f, 0.36f};

// One parameter's limits and starting value; its position in a table is the parameter's index.
struct Range
{
    float low, high, initial;
};

constexpr Range kFilterRanges[] = {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}};
constexpr Range kEchoRanges[] = {
    {10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
constexpr Range kDistortionRanges[] = {{0.0f, 1.0f, 0.5f}};
constexpr Range kChorusRanges[] = {{0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},  {0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},
                                   {0.1f, 100.0f, 40.0f}, {0.0f, 20.0f, 0.8f}, {0.0f, 1.0f, 0.03f}};
// The order is tied to the numeric indices used in Configure and ReverbRecordToParameters, so an
// entry moved here must be moved there as well. A low of -10000 on a level is silence, as
// Millibels turns it into 0.
constexpr Range kReverbRanges[] = {
    {-10000.0f, 0.0f, 0.0f},     {-10000.0f, 0.0f, -10000.0f}, {-10000.0f, 0.0f, 0.0f}, {0.1f, 20.0f, 1.0f},
    {0.1f, 2.0f, 0.5f},          {-10000.0f, 1000.0f, -10000.0f}, {0.0f, 0.3f, 0.02f},  {-10000.0f, 2000.0f, 0.0f},
    {0.0f, 0.1f, 0.04f},         {0.0f, 100.0f, 100.0f},       {0.0f, 100.0f, 100.0f}, {20.0f, 20000.0f, 5000.0f},
    {-10000.0f, 0.0f, 0.0f},     {20.0f, 1000.0f, 250.0f},
    // The unit's own slots: decay LF ratio, modulation time and depth, environment diffusion.
    {0.1f, 2.0f, 1.0f},          {0.04f, 4.0f, 0.25f},         {0.0f, 1.0f, 0.0f},     {0.0f, 1.0f, 1.0f}};
static_assert(sizeof(kReverbRanges) / sizeof(kReverbRanges[0]) == kDSPParameterSlots, "every reverb slot has a range");
// The deepest sweep of a tail line's read point, in frames either way.
constexpr float kModulationFrames = 24.0f;

// slots: every slot of the type, its own ones included.
const Range* RangesOf(int type, int* count, int* slots = nullptr)
{
    // Only the reverb has slots beyond its counted parameters; for other types 0 is stored and
    // SlotsOf falls back on the count.
    if (slots != nullptr)
        *slots = type == kDSPTypeSFXReverb ? kDSPParameterSlots : 0;
    switch (type)
    {
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
        *count = 2;
        return kFilterRanges;
    case kDSPTypeEcho:
        *count = 5;
        return kEchoRanges;
    case kDSPTypeDistortion:
        *count = 1;
        return kDistortionRanges;
    case kDSPTypeChorus:
        *count = 7;
        return kChorusRanges;
    case kDSPTypeSFXReverb:
        *count = 14;
        return kReverbRanges;
    default:
        *count = 0;
        return nullptr;
    }
}

int SlotsOf(int type)
{
    int count = 0, slots = 0;
    RangesOf(type, &count, &slots);
    return std::max(count, slots);
}

// Decaying feedback would otherwise sink into denormal floats, which can be very slow to compute
// with. 1e-20 is far above that range and far below anything audible.
inline float Flush(float v)
{
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

inline float Millibels(float mB)
{
    // Converts hundredths of a decibel to an amplitude factor: 0 gives 1.0 and -2000 gives 0.1.
    // The bottom value is mapped to an exact 0, where the formula would leave 0.00001.
    return mB <= -10000.0f ? 0.0f : float(std::pow(10.0, double(mB) / 2000.0));
}

// The coefficient of a one-pole low-pass at frequency.
inline float OnePole(float frequency)
{
    // The result is used as state += coefficient * (input - state). At a rate of 48000, a
    // frequency of 5000 Hz gives about 0.48.
    return float(1.0 - std::exp(-2.0 * kPi * double(frequency) / kRate));
}
} // namespace

// One layout serves every unit type, and each type uses only its part of it. The buffers belong to
// the state and are released by DestroyDSPUnitState.
struct DSPUnitState
{
    int type = 0;
    // The last reset request carried out; RunBuiltInDSP clears the state when it is given a
    // different number.
    uint32_t resetSerial = 0;
    bool configured = false;
    // The parameters that the present coefficients were worked out from, compared on each block to
    // detect a change.
    float applied[kDSPParameterSlots] = {};
    // Biquad (low-pass, high-pass): coefficients over a0, two states per side (transposed form II).
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    // Indexed by side first, then by state.
    float z[2][2] = {};
    // Delay lines (echo, chorus: one per side; reverb: the mono input).
    float* line = nullptr;
    // The line holds lineFrames * lineSides floats, with the sides interleaved.
    unsigned lineFrames = 0;
    unsigned lineSides = 0;
    unsigned write = 0;
    unsigned delayFrames = 0;
    // In whole turns from 0 up to 1, not radians; drives the chorus sweep or the modulation of the
    // reverb tail.
    double phase = 0.0;
    // SFX reverb.
    float* tail = nullptr; // kTailLines x kTailLineFrames
    float* diffuser = nullptr;
    unsigned tailWrite = 0;
    unsigned diffuserWrite = 0;
    unsigned tailLength[kTailLines] = {};
    unsigned diffuserLength[kDiffusers] = {};
    // Gain of each frequency band for one trip through a tail line.
    float gainLow[kTailLines] = {}, gainMid[kTailLines] = {}, gainHigh[kTailLines] = {};
    float lowState[kTailLines] = {}, highState[kTailLines] = {};
    float inputHigh = 0.0f, inputLow = 0.0f;
    float hfCoefficient = 0.0f, lfCoefficient = 0.0f;
    float dry = 1.0f, roomHF = 1.0f, roomLF = 1.0f, reflections = 0.0f, tailGain = 0.0f, diffusion = 0.0f;
    float modulationFrames = 0.0f; // the sweep's depth
    double modulationStep = 0.0;   // of the sweep's phase per frame (whole turns)
    unsigned reflectionsFrames = 0, tailFrames = 0;
    unsigned tapFrames[6] = {};
};

// For the reverb this is 14, while DSPParameterSlotCount also includes the unit's own slots that
// follow.
int DSPParameterCount(int type)
{
    int count = 0;
    RangesOf(type, &count);
    return count;
}

int DSPParameterSlotCount(int type)
{
    return SlotsOf(type);
}

// Accepts the unit's own slots as well as the counted parameters. An unknown type or an index out
// of range yields three zeros rather than an error.
void DSPParameterRange(int type, int index, float* low, float* high, float* initial)
{
    int count = 0;
    const Range* ranges = RangesOf(type, &count);
    const Range r = ranges != nullptr && index >= 0 && index < SlotsOf(type) ? ranges[index] : Range{0.0f, 0.0f, 0.0f};
    *low = r.low;
    *high = r.high;
    *initial = r.initial;
}

// The buffers are not cleared here: configured starts as false, which makes the first
// RunBuiltInDSP call reset everything before any sample is read.
DSPUnitState* CreateDSPUnitState(int type)
{
    DSPUnitState* state = KitNew<DSPUnitState>(kMemoryDSPBuffer);
    if (state == nullptr)
        return nullptr;
    state->type = type;
    size_t lineFloats = 0;
    if (type == kDSPTypeEcho)
    {
        state->lineFrames = kEchoFrames;
        state->lineSides = 2;
    }
    else if (type == kDSPTypeChorus)
    {
        state->lineFrames = kChorusFrames;
        state->lineSides = 2;
    }
    else if (type == kDSPTypeSFXReverb)
    {
        state->lineFrames = kReverbInputFrames;
        state->lineSides = 1;
    }
    // Comes to 0 for the filters and the distortion, which then get no delay line.
    lineFloats = size_t(state->lineFrames) * state->lineSides;
    bool ok = true;
    if (lineFloats > 0)
    {
        state->line = static_cast<float*>(KitAlloc(lineFloats * sizeof(float), kMemoryDSPBuffer));
        ok = state->line != nullptr;
    }
    if (ok && type == kDSPTypeSFXReverb)
    {
        state->tail = static_cast<float*>(KitAlloc(sizeof(float) * kTailLines * kTailLineFrames, kMemoryDSPBuffer));
        state->diffuser = static_cast<float*>(KitAlloc(sizeof(float) * kDiffusers * kDiffuserFrames, kMemoryDSPBuffer));
        ok = state->tail != nullptr && state->diffuser != nullptr;
    }
    // Whatever was allocated before the failure is released together with the state, so the caller
    // gets either a complete unit or null.
    if (!ok)
    {
        DestroyDSPUnitState(state);
        return nullptr;
    }
    return state;
}

void DestroyDSPUnitState(DSPUnitState* state)
{
    if (state == nullptr)
        return;
    KitFree(state->line, kMemoryDSPBuffer);
    KitFree(state->tail, kMemoryDSPBuffer);
    KitFree(state->diffuser, kMemoryDSPBuffer);
    KitDelete(state, kMemoryDSPBuffer);
}

namespace
{
// Clears the signal history but leaves the coefficients and applied alone; RunBuiltInDSP makes
// Configure run afterwards.
void ResetState(DSPUnitState& s)
{
    std::memset(s.z, 0, sizeof(s.z));
    if (s.line != nullptr)
        std::memset(s.line, 0, sizeof(float) * s.lineFrames * s.lineSides);
    if (s.tail != nullptr)
        std::memset(s.tail, 0, sizeof(float) * kTailLines * kTailLineFrames);
    if (s.diffuser != nullptr)
        std::memset(s.diffuser, 0, sizeof(float) * kDiffusers * kDiffuserFrames);
    s.write = s.tailWrite = s.diffuserWrite = 0;
    s.phase = 0.0;
    std::memset(s.lowState, 0, sizeof(s.lowState));
    std::memset(s.highState, 0, sizeof(s.highState));
    s.inputHigh = s.inputLow = 0.0f;
}

// Expects values inside the ranges of RangesOf. Resonance, decay time, both decay ratios and
// modulation time are used as divisors, and their lower limits keep these above 0.
void Configure(DSPUnitState& s, const float* p)
{
    switch (s.type)
    {
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
    {
        // RBJ's cookbook biquads.
        const double w0 = 2.0 * kPi * double(p[0]) / kRate;
        // Resonance 1 is the flat (Butterworth) response: Q = resonance / sqrt(2).
        const double alpha = std::sin(w0) / (2.0 * double(p[1]) * 0.70710678118654752);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha;
        const bool low = s.type == kDSPTypeLowPass;
        // For the low-pass the numerator and denominator both sum to 2 - 2c, a gain of 1 at 0 Hz.
        // For the high-pass the numerator sums to 0, so a constant input is removed.
        const double b0 = low ? (1.0 - c) / 2.0 : (1.0 + c) / 2.0;
        const double b1 = low ? 1.0 - c : -(1.0 + c);
        // Dividing by a0 here spares RunBiquad a division per sample.
        s.b0 = float(b0 / a0);
        s.b1 = float(b1 / a0);
        s.b2 = float(b0 / a0);
        s.a1 = float(-2.0 * c / a0);
        s.a2 = float((1.0 - alpha) / a0);
        break;
    }
    case kDSPTypeEcho:
        // At 48000 Hz a delay of 500 ms becomes 24000 frames. The cap keeps the read position from
        // coming round to the write position.
        s.delayFrames = std::min(kEchoFrames - 1, unsigned(std::lround(double(p[0]) * kRate / 1000.0)));
        break;
    case kDSPTypeSFXReverb:
    {
        s.dry = Millibels(p[0]);
        const float room = Millibels(p[1]);
        s.roomHF = Millibels(p[2]);
        s.roomLF = Millibels(p[12]);
        s.reflections = room * Millibels(p[5]);
        // Each side adds up four tail lines, and the factor 0.25 turns that sum into an average.
        s.tailGain = room * Millibels(p[7]) * 0.25f;
        s.hfCoefficient = OnePole(std::min(p[11], 20000.0f));
        s.lfCoefficient = OnePole(p[13]);
        // The tail's delay and the taps are both counted from the start of the reflections. At the
        // upper limits the tail starts after 0.3 + 0.1 s, which is 19200 frames at 48000 Hz and
        // fits in the input ring.
        s.reflectionsFrames = unsigned(std::lround(double(p[6]) * kRate));
        s.tailFrames = s.reflectionsFrames + unsigned(std::lround(double(p[8]) * kRate));
        for (int t = 0; t < 6; ++t)
            s.tapFrames[t] = s.reflectionsFrames + unsigned(std::lround(double(kTapMs[t]) * kRate / 1000.0));
        // At most 0.6, which keeps the feedback inside the all-pass diffusers below 1 and so
        // stable.
        s.diffusion = 0.6f * p[9] / 100.0f * p[kReverbEnvironmentDiffusion];
        s.modulationFrames = kModulationFrames * p[kReverbModulationDepth];
        s.modulationStep = 1.0 / (double(p[kReverbModulationTime]) * kRate);
        // Density 0 shortens the lines to 0.6 of their length and 100 keeps them whole. The
        // shortest line is then 860 frames, still much longer than the 24-frame sweep, so a swept
        // read never goes ahead of the write position.
        const double scale = 0.6 + 0.4 * double(p[10]) / 100.0;
        const double decay = double(p[3]);
        const double hfRatio = double(p[4]);
        const double lfRatio = double(p[kReverbDecayLFRatio]);
        for (int i = 0; i < kTailLines; ++i)
        {
            s.tailLength[i] = unsigned(std::lround(double(kTailLengths[i]) * scale));
            // 60 dB down after the decay time: 10^(-3 x length / (T60 x rate)) a pass through the line.
            const double passes = double(s.tailLength[i]) / kRate;
            // At 48000 Hz the line of 1433 frames lasts about 0.030 s, so a decay of 1 s gives a
            // gain of about 0.81 per trip. An HF ratio of 0.5 halves the decay time for the high
            // band, which squares that gain to about 0.66.
            s.gainMid[i] = float(std::pow(10.0, -3.0 * passes / decay));
            s.gainHigh[i] = float(std::pow(10.0, -3.0 * passes / (decay * hfRatio)));
            s.gainLow[i] = float(std::pow(10.0, -3.0 * passes / (decay * lfRatio)));
        }
        for (int d = 0; d < kDiffusers; ++d)
            s.diffuserLength[d] = unsigned(std::lround(double(kDiffuserLengths[d]) * scale));
        break;
    }
    // Distortion and chorus have nothing to prepare; they read their parameters while running.
    default:
        break;
    }
}

void RunBiquad(DSPUnitState& s, float* block, unsigned frames)
{
    for (unsigned i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
        {
            float& x = block[2 * i + unsigned(c)];
            const float y = s.b0 * x + s.z[c][0];
            // The first state needs the old value of the second, so the second is updated after
            // it. Both need the input sample, which is why x is overwritten last.
            s.z[c][0] = Flush(s.b1 * x - s.a1 * y + s.z[c][1]);
            s.z[c][1] = Flush(s.b2 * x - s.a2 * y);
            x = y;
        }
}

void RunEcho(DSPUnitState& s, const float* p, float* block, unsigned frames)
{
    const float decay = p[1], dry = p[3], wet = p[4];
    for (unsigned i = 0; i < frames; ++i)
    {
        // lineFrames is added before subtracting so that the unsigned value does not drop below 0.
        // With 240001 frames, a write position of 100 and a delay of 24000, the read position is
        // 216101.
        const unsigned read = (s.write + s.lineFrames - s.delayFrames) % s.lineFrames;
        for (unsigned c = 0; c < 2; ++c)
        {
            float& x = block[2 * i + c];
            const float delayed = s.line[size_t(read) * 2 + c];
            // Decay is applied on the way in, so even the first echo is reduced: at 0.5 the echoes
            // come back at 0.5, 0.25, 0.125 and so on, before the wet level. x must still be the
            // input here, since the next line replaces it.
            s.line[size_t(s.write) * 2 + c] = Flush((x + delayed) * decay);
            x = x * dry + delayed * wet;
        }
        s.write = s.write + 1 == s.lineFrames ? 0 : s.write + 1;
    }
}

void RunDistortion(const float* p, float* block, unsigned frames)
{
    // At level 0 the block is left untouched; the formula with k = 1 would still bend the signal.
    if (p[0] <= 0.0f)
        return;
    // The drive runs from 1 to 50; level 0.5 gives 25.5. Dividing by tanh(k) keeps an input of 1.0
    // at 1.0, so a higher level raises the quiet parts rather than the peak.
    const float k = 1.0f + 49.0f * p[0];
    const float norm = 1.0f / std::tanh(k);
    for (unsigned i = 0; i < 2 * frames; ++i)
        block[i] = std::tanh(k * block[i]) * norm;
}

void RunChorus(DSPUnitState& s, const float* p, float* block, unsigned frames)
{
    const float dry = p[0];
    // The delay in frames: 40 ms at 48000 Hz is 1920, and a depth of 0.03 swings it by about 58
    // frames either way.
    const float delay = p[4] * float(kRate) / 1000.0f;
    const float depth = p[6];
    const double step = double(p[5]) / kRate;
    for (unsigned i = 0; i < frames; ++i)
    {
        // The input is stored before the taps are read, so that a delay of 0 finds the present
        // frame and not the oldest one.
        for (unsigned c = 0; c < 2; ++c)
            s.line[size_t(s.write) * 2 + c] = block[2 * i + c];
        float taps[2] = {0.0f, 0.0f};
        for (int t = 0; t < 3; ++t)
        {
            // Three taps read the same line a third of a turn apart, each with its own level from
            // p[1] to p[3].
            const double phase = s.phase + double(t) / 3.0;
            const float d = delay * (1.0f + depth * float(std::sin(2.0 * kPi * phase)));
            // The upper limit leaves room for the neighbour one frame further back, which
            // interpolation also reads.
            const float back = std::min(float(kChorusFrames - 2), std::max(0.0f, d));
            const unsigned whole = unsigned(back);
            const float fraction = back - float(whole);
            const unsigned a = (s.write + kChorusFrames - whole) % kChorusFrames;
            // b is the frame before a in time. A distance of 10.25 frames mixes 0.75 of the frame
            // 10 back with 0.25 of the frame 11 back.
            const unsigned b = (a + kChorusFrames - 1) % kChorusFrames;
            for (unsigned c = 0; c < 2; ++c)
            {
                const float va = s.line[size_t(a) * 2 + c], vb = s.line[size_t(b) * 2 + c];
                taps[c] += (va + (vb - va) * fraction) * p[1 + t];
            }
        }
        for (unsigned c = 0; c < 2; ++c)
            block[2 * i + c] = block[2 * i + c] * dry + taps[c];
        s.write = (s.write + 1) % kChorusFrames;
        s.phase += step;
        // One subtraction is enough, because a single step is far less than a whole turn.
        if (s.phase >= 1.0)
            s.phase -= 1.0;
    }
}

// In-place fast Hadamard transform of eight values, scaled to stay orthogonal.
inline void Hadamard8(float* v)
{
    // Three rounds of sums and differences, at spans 1, 2 and 4, mix every value into every other.
    for (int span = 1; span < kTailLines; span *= 2)
        for (int i = 0; i < kTailLines; i += 2 * span)
            for (int j = i; j < i + span; ++j)
            {
                const float a = v[j], b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
    // With this scale the sum of squares is unchanged: a lone 1.0 becomes eight values of
    // magnitude 0.354. In the reverb's feedback loop the mixing therefore adds no energy, and the
    // decay is left to the band gains.
    const float scale = 0.35355339059327373f; // 1 / sqrt(8)
    for (int i = 0; i < kTailLines; ++i)
        v[i] *= scale;
}

// The input is mixed to mono, shaped and stored in one ring. The early taps and the feed to the
// tail read that ring at different delays; the feed passes the diffusers and enters eight lines
// that feed back into each other.
void RunReverb(DSPUnitState& s, float* block, unsigned frames)
{
    // Positions are unsigned, so a difference below 0 wraps and the mask brings it back into the
    // ring: (5 - 100) & 32767 is 32673.
    const unsigned inputMask = kReverbInputFrames - 1;
    const unsigned tailMask = kTailLineFrames - 1;
    const unsigned diffuserMask = kDiffuserFrames - 1;
    for (unsigned i = 0; i < frames; ++i)
    {
        const float left = block[2 * i], right = block[2 * i + 1];
        // The room's tone: high and low bands of the input scaled by room HF and room LF.
        float x = (left + right) * 0.5f;
        s.inputHigh = Flush(s.inputHigh + s.hfCoefficient * (x - s.inputHigh));
        // inputHigh holds the band below the HF reference, so x - inputHigh is the band above it.
        // A factor of 1 leaves x as it was.
        x = s.inputHigh + s.roomHF * (x - s.inputHigh);
        s.inputLow = Flush(s.inputLow + s.lfCoefficient * (x - s.inputLow));
        x = s.roomLF * s.inputLow + (x - s.inputLow);
        // Stored after the tone shaping, so reflections and tail both carry it, while the dry
        // signal at the end uses the untouched left and right.
        s.line[s.write] = x;

        float early[2] = {0.0f, 0.0f};
        for (int t = 0; t < 6; ++t)
            early[t & 1] += s.line[(s.write - s.tapFrames[t]) & inputMask] * kTapGains[t];

        // Into the tail through two all-pass diffusers.
        float feed = s.line[(s.write - s.tailFrames) & inputMask];
        for (int d = 0; d < kDiffusers; ++d)
        {
            float* line = s.diffuser + size_t(d) * kDiffuserFrames;
            const float delayed = line[(s.diffuserWrite - s.diffuserLength[d]) & diffuserMask];
            // The same coefficient feeds back here and forward with the opposite sign below, which
            // smears the signal in time without colouring its spectrum. With diffusion 0 each
            // stage is a plain delay.
            const float v = feed + s.diffusion * delayed;
            line[s.diffuserWrite] = Flush(v);
            feed = delayed - s.diffusion * v;
        }

        float outs[kTailLines];
        for (int l = 0; l < kTailLines; ++l)
        {
            const float* line = s.tail + size_t(l) * kTailLineFrames;
            float y;
            if (s.modulationFrames > 0.0f)
            {
                // Each line's read point swings by the depth, the lines a turn / 8 apart in phase.
                const double phase = s.phase + double(l) / double(kTailLines);
                const float back = float(s.tailLength[l]) +
                                   s.modulationFrames * float(std::sin(2.0 * kPi * phase));
                // Reads between two frames by linear interpolation; rounding to whole frames would
                // make the sweep move in audible steps.
                const unsigned whole = unsigned(back);
                const float fraction = back - float(whole);
                const float a = line[(s.tailWrite - whole) & tailMask];
                const float b = line[(s.tailWrite - whole - 1) & tailMask];
                y = a + (b - a) * fraction;
            }
            else
                y = line[(s.tailWrite - s.tailLength[l]) & tailMask];
            // Damping: the band below the HF reference decays by the mid gain, the band above by the HF gain.
            s.highState[l] = Flush(s.highState[l] + s.hfCoefficient * (y - s.highState[l]));
            // Filters highState rather than y, so the three bands add up to y exactly: low + (high
            // - low) + (y - high). With three equal gains the line is simply scaled.
            s.lowState[l] = Flush(s.lowState[l] + s.lfCoefficient * (s.highState[l] - s.lowState[l]));
            outs[l] = s.gainLow[l] * s.lowState[l] + s.gainMid[l] * (s.highState[l] - s.lowState[l]) +
                      s.gainHigh[l] * (y - s.highState[l]);
        }
        // The output is taken from the damped lines before Hadamard8 mixes them in place, even
        // lines to the left and odd ones to the right.
        float tailLeft = 0.0f, tailRight = 0.0f;
        for (int l = 0; l < kTailLines; l += 2)
        {
            tailLeft += outs[l];
            tailRight += outs[l + 1];
        }
        // Mixes every line into all the others for the next trip; the diffused input is then added
        // to each on the way back into the ring.
        Hadamard8(outs);
        for (int l = 0; l < kTailLines; ++l)
            s.tail[size_t(l) * kTailLineFrames + s.tailWrite] = Flush(outs[l] + feed);
        block[2 * i] = left * s.dry + early[0] * s.reflections + tailLeft * s.tailGain;
        block[2 * i + 1] = right * s.dry + early[1] * s.reflections + tailRight * s.tailGain;
        s.write = (s.write + 1) & inputMask;
        s.tailWrite = (s.tailWrite + 1) & tailMask;
        s.diffuserWrite = (s.diffuserWrite + 1) & diffuserMask;
        // The sweep's phase moves on only while modulation is on, and so holds its place when the
        // depth is 0.
        if (s.modulationFrames > 0.0f)
        {
            s.phase += s.modulationStep;
            if (s.phase >= 1.0)
                s.phase -= 1.0;
        }
    }
}
} // namespace

// Reads all kDSPParameterSlots values of params whatever the type, so a caller must supply the
// full array even for a unit with one parameter. state must not be null, and block holds
// interleaved stereo that is changed in place.
void RunBuiltInDSP(DSPUnitState* state, const float* params, uint32_t resetSerial, float* block, unsigned frames)
{
    DSPUnitState& s = *state;
    // Runs before the parameter check and clears configured, so a reset is followed by a fresh
    // Configure even when the parameters are the same.
    if (!s.configured || s.resetSerial != resetSerial)
    {
        ResetState(s);
        s.resetSerial = resetSerial;
        s.configured = false;
    }
    // A change of parameters only recomputes coefficients; delay lines and filter states carry on,
    // so the sound is not cut off. Comparing bytes may treat 0.0 and -0.0 as different, which
    // costs no more than a recomputation.
    if (!s.configured || std::memcmp(s.applied, params, sizeof(s.applied)) != 0)
    {
        std::memcpy(s.applied, params, sizeof(s.applied));
        Configure(s, params);
        s.configured = true;
    }
    switch (s.type)
    {
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
        RunBiquad(s, block, frames);
        break;
    case kDSPTypeEcho:
        RunEcho(s, params, block, frames);
        break;
    case kDSPTypeDistortion:
        RunDistortion(params, block, frames);
        break;
    case kDSPTypeChorus:
        RunChorus(s, params, block, frames);
        break;
    case kDSPTypeSFXReverb:
        RunReverb(s, block, frames);
        break;
    default:
        break;
    }
}

// Writes values as they are, without clamping to kReverbRanges. p needs room for all the reverb's
// slots, including the four after index 13.
void ReverbRecordToParameters(const ReverbProperties& r, float* p)
{
    p[0] = -10000.0f; // the sends carry no dry signal
    p[1] = float(r.room);
    p[2] = float(r.roomHF);
    p[3] = r.decayTime;
    p[4] = r.decayHFRatio;
    p[5] = float(r.reflections);
    p[6] = r.reflectionsDelay;
    p[7] = float(r.reverb);
    p[8] = r.reverbDelay;
    p[9] = r.diffusion;
    p[10] = r.density;
    p[11] = r.hfReference;
    p[12] = float(r.roomLF);
    p[13] = r.lfReference;
    p[kReverbDecayLFRatio] = r.decayLFRatio;
    p[kReverbModulationTime] = r.modulationTime;
    p[kReverbModulationDepth] = r.modulationDepth;
    p[kReverbEnvironmentDiffusion] = r.environmentDiffusion;
}
} // namespace AudioKit
