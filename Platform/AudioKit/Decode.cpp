// Decoders of this part: WAV (RIFF and RIFX; PCM 8/16/24/32-bit and float32), AIFF and AIFC
// (uncompressed, both byte orders, float32) and raw PCM. Every size is checked against the bytes there
// are before anything is read; a header that lies is refused, never followed.

#include <cmath>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Below 2^24, so the conversion to float in CheckLayout is exact and a rate of exactly 768000
// still passes.
constexpr int kMaxRate = 768000;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The bytes 00 00 BB 80 read big-endian give 48000. Each byte is widened to uint32_t before the
// shift, because a promoted int shifted by 24 could run into the sign bit.
uint32_t Read32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                     : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

uint16_t Read16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// A result of 0 doubles as "not a PCM format this code handles"; CheckLayout and ParseRawLayout
// refuse on it before a frame size is used as a divisor.
int BytesOf(int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 1;
    case kFormatPCM16:
        return 2;
    case kFormatPCM24:
        return 3;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 4;
    default:
        return 0;
    }
}

// The 80-bit extended float of an AIFF sample rate; 0 for anything not a finite positive number.
double ReadExtended(const unsigned char* p)
{
    // The top bit of the first byte is the sign; the other 15 bits are the exponent, biased by
    // 16383.
    int exponent = ((p[0] & 0x7f) << 8) | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = mantissa << 8 | p[2 + i];
    // The 0.0 returned here fails the lower rate limit in ParseAiff, so a bad rate needs no error
    // path of its own.
    if ((p[0] & 0x80) != 0 || exponent == 0x7fff || mantissa == 0)
        return 0.0;
    // The mantissa is taken as a 64-bit integer with its leading 1 stored, hence the extra 63
    // places down. For 48000 the exponent field is 0x400E (16398) and the mantissa is 0xBB80 <<
    // 48; ldexp scales by 2^(15 - 63) = 2^-48 and gives 48000.
    return std::ldexp(double(mantissa), exponent - 16383 - 63);
}

struct Chunk
{
    // SIZE_MAX means "not found yet". FindChunks fills a Chunk only in that state, so a later
    // chunk with the same id is passed over, and the parsers test for it afterwards.
    size_t offset = SIZE_MAX; // of the body
    uint32_t size = 0;
};

// Walks the chunks after a 12-byte RIFF or FORM header and finds the first of each of two ids. declared is
// the whole data's length, available how much of it is at hand (a stream's bytes so far): a chunk whose
// size runs past the declared length is refused; the first chunk's body must be at hand, the second's
// only its start (the walk stops once both are found when not everything is at hand), and kErrNotReady
// asks for more bytes. Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
Result FindChunks(const unsigned char* data, size_t available, uint64_t declared, bool bigEndian, const char* firstId,
                  Chunk& first, const char* secondId, Chunk& second, size_t firstMinimum)
{
    uint64_t position = 12;
    // The subtraction cannot wrap: both callers refuse a declared length below 12, and the steps
    // below never move position beyond declared. Fewer than 8 bytes left cannot hold a chunk
    // header and end the walk.
    while (declared - position >= 8)
    {
        if (available < position + 8)
            return kErrNotReady;
        const uint32_t size = Read32(data + position + 4, bigEndian);
        const uint64_t left = declared - position - 8;
        // With 100 bytes declared and a header at position 36, 56 bytes are left for the body, so
        // a size of 57 is refused.
        if (size > left)
            return kErrFileBad;
        const bool isFirst = std::memcmp(data + position, firstId, 4) == 0;
        Chunk* found = isFirst ? &first : std::memcmp(data + position, secondId, 4) == 0 ? &second : nullptr;
        if (found != nullptr && found->offset == SIZE_MAX)
        {
            // The first chunk is read whole (at least its minimum), the second from its start.
            const uint64_t needed = position + 8 + (isFirst ? std::max<uint64_t>(size, firstMinimum) : 8);
            // The cap at declared matters for a chunk that is shorter than its minimum and lies at
            // the end: without it the walk would ask for bytes that can never arrive. The caller's
            // own size check then refuses such a chunk.
            if (available < std::min(needed, declared))
                return kErrNotReady;
            *found = Chunk{size_t(position + 8), size};
        }
        // In a partly received stream the next header lies behind the sample data, so walking on
        // would demand the whole body. With everything at hand the walk continues and checks the
        // sizes of the remaining chunks too.
        if (available < declared && first.offset != SIZE_MAX && second.offset != SIZE_MAX)
            break;
        // A body of 5 bytes advances by 6. The sum is made in 64 bits because a size of 0xFFFFFFFF
        // plus its pad byte would wrap to 0 in 32.
        const uint64_t advance = uint64_t(size) + (size & 1u);
        // The size was already held against left, so only a missing pad byte can make advance
        // larger.
        if (advance > left)
            break;
        position += 8 + advance;
    }
    // Success says only that the walk met no bad size; either chunk may still be absent, which the
    // caller must test.
    return kOk;
}

Result CheckLayout(const PCMLayout& layout)
{
    if (layout.channels < 1 || layout.channels > kMaxInputChannels || BytesOf(layout.format) == 0)
        return kErrFormat;
    // Written as a negated range so that a NaN rate, for which both comparisons are false, is
    // refused as well.
    if (!(layout.rate >= 1.0f && layout.rate <= float(kMaxRate)))
        return kErrFormat;
    // Checked while frames is still 64 bits wide, before Fill narrows it to size_t.
    if (layout.frames > kMaxSoundFrames)
        return kErrFormat;
    return kOk;
}

// Takes no data length, so the parser that made the layout must already have matched offset and
// frames to the bytes present. The descriptive fields of out are set last, after allocation and
// conversion have both succeeded.
Result Fill(const unsigned char* data, const PCMLayout& layout, DecodedSound& out)
{
    if (Result checked = CheckLayout(layout); checked != kOk)
        return checked;
    Result result = out.Allocate(size_t(layout.frames), layout.channels);
    if (result != kOk)
        return result;
    result = ConvertPCM(data + layout.offset, size_t(layout.frames), layout.channels, layout.format, layout.bigEndian,
                        layout.unsigned8, out.samples);
    if (result != kOk)
        return result;
    out.type = layout.type;
    out.format = layout.format;
    out.channels = layout.channels;
    // Describes the source, not the decoded floats: 24-bit PCM reports 24.
    out.bits = BytesOf(layout.format) * 8;
    out.frequency = layout.rate;
    return kOk;
}

Result ParseWav(const unsigned char* data, size_t available, uint64_t declared, PCMLayout& layout)
{
    // The two length tests differ in meaning and must keep this order: too short in total is
    // final, too short so far is worth a retry. Swapped, a complete 5-byte input would be reported
    // as kErrNotReady.
    if (declared < 12)
        return kErrFormat;
    if (available < 12)
        return kErrNotReady;
    bool bigEndian;
    if (std::memcmp(data, "RIFF", 4) == 0)
        bigEndian = false;
    else if (std::memcmp(data, "RIFX", 4) == 0)
        bigEndian = true;
    else
        return kErrFormat;
    if (std::memcmp(data + 8, "WAVE", 4) != 0)
        return kErrFormat;
    Chunk format, samples;
    if (Result walked = FindChunks(data, available, declared, bigEndian, "fmt ", format, "data", samples, 16);
        walked != kOk)
        return walked;
    // The 16 bytes cover the last field read below, the bit depth at bytes 14 and 15.
    if (format.offset == SIZE_MAX || samples.offset == SIZE_MAX || format.size < 16)
        return kErrFileBad;
    const unsigned char* fmt = data + format.offset;
    uint16_t tag = Read16(fmt, bigEndian);
    int channels = Read16(fmt + 2, bigEndian);
    uint32_t rate = Read32(fmt + 4, bigEndian);
    int bits = Read16(fmt + 14, bigEndian);
    // With this tag the sample format comes from a second tag at bytes 24 and 25, so the chunk
    // must hold at least 26 bytes. FindChunks has made sure that the whole body is at hand.
    if (tag == 0xfffe)
    {
        if (format.size < 26)
            return kErrFileBad;
        tag = Read16(fmt + 24, bigEndian);
    }
    int pcmFormat = kFormatNone;
    if (tag == 1)
        pcmFormat = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : kFormatNone;
    else if (tag == 3 && bits == 32)
        pcmFormat = kFormatPCMFloat;
    // Must come before the frame size is worked out: it keeps channels and sample bytes above 0,
    // so the modulo below has a nonzero divisor.
    if (pcmFormat == kFormatNone || channels < 1 || channels > kMaxInputChannels || rate == 0 || rate > uint32_t(kMaxRate))
        return kErrFormat;
    size_t frameBytes = size_t(channels) * size_t(BytesOf(pcmFormat));
    // A 16-bit stereo frame takes 4 bytes, so 400 bytes make 100 frames and 402 bytes are refused.
    if (samples.size % frameBytes != 0)
        return kErrFileBad;
    // The sixth value marks 8-bit samples as unsigned, which holds for WAV; ParseAiff passes false
    // because its 8-bit samples are signed.
    layout = PCMLayout{kSoundTypeWAV, pcmFormat, channels, float(rate), bigEndian, true, samples.offset,
                       samples.size / frameBytes};
    return kOk;
}

Result ParseAiff(const unsigned char* data, size_t available, uint64_t declared, PCMLayout& layout)
{
    if (declared < 12)
        return kErrFormat;
    if (available < 12)
        return kErrNotReady;
    if (std::memcmp(data, "FORM", 4) != 0)
        return kErrFormat;
    bool aifc;
    if (std::memcmp(data + 8, "AIFF", 4) == 0)
        aifc = false;
    else if (std::memcmp(data + 8, "AIFC", 4) == 0)
        aifc = true;
    else
        return kErrFormat;
    Chunk common, sound;
    // The headers are big-endian even when the samples are not. AIFC needs 22 bytes of COMM
    // instead of 18 because the compression id sits at bytes 18 to 21.
    if (Result walked = FindChunks(data, available, declared, true, "COMM", common, "SSND", sound, aifc ? 22 : 18);
        walked != kOk)
        return walked;
    if (common.offset == SIZE_MAX || sound.offset == SIZE_MAX || common.size < (aifc ? 22u : 18u) || sound.size < 8)
        return kErrFileBad;
    const unsigned char* comm = data + common.offset;
    const unsigned char* ssnd = data + sound.offset;
    const uint32_t ssndSize = sound.size;
    int channels = Read16(comm, true);
    uint32_t frames = Read32(comm + 2, true);
    int bits = Read16(comm + 6, true);
    double rate = ReadExtended(comm + 8);
    // Concerns the samples only; the "sowt" compression turns it off for little-endian data.
    bool bigEndian = true;
    int format = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : kFormatNone;
    if (aifc)
    {
        const unsigned char* compression = comm + 18;
        if (std::memcmp(compression, "sowt", 4) == 0)
            bigEndian = false;
        else if (std::memcmp(compression, "fl32", 4) == 0 || std::memcmp(compression, "FL32", 4) == 0)
            format = bits == 32 ? kFormatPCMFloat : kFormatNone;
        else if (std::memcmp(compression, "NONE", 4) != 0 && std::memcmp(compression, "twos", 4) != 0)
            return kErrFormat;
    }
    if (format == kFormatNone || channels < 1 || channels > kMaxInputChannels || !(rate >= 1.0 && rate <= kMaxRate))
        return kErrFormat;
    uint32_t offset = Read32(ssnd, true);
    // The chunk size is known to be at least 8, so the subtraction cannot wrap. The 8 bytes are
    // the chunk's offset and block size fields, which precede the samples.
    if (offset > ssndSize - 8)
        return kErrFileBad;
    size_t remaining = ssndSize - 8 - offset;
    size_t frameBytes = size_t(channels) * size_t(BytesOf(format));
    // The product is made in 64 bits so that a huge frame count cannot wrap to a small number. An
    // SSND body of 4008 bytes with offset 0 leaves 4000, enough for 1000 frames of 16-bit stereo;
    // bytes beyond the stated frames are ignored.
    if (uint64_t(frames) * frameBytes > remaining)
        return kErrFileBad;
    layout = PCMLayout{kSoundTypeAIFF, format, channels, float(rate), bigEndian, false, sound.offset + 8 + offset, frames};
    return kOk;
}
} // namespace

// Raw data has no header, so the layout comes wholly from exinfo, with samples taken as
// little-endian and 8-bit ones as signed. A declared length of UINT64_MAX stands for an unknown
// length: it skips the whole-frame test and is handed on as the frame count.
Result ParseRawLayout(const CreateSoundExInfo* exinfo, uint64_t declared, PCMLayout& layout)
{
    if (exinfo == nullptr)
        return kErrInvalidParam;
    int bytes = BytesOf(exinfo->format);
    if (bytes == 0 || exinfo->numChannels < 1 || exinfo->numChannels > kMaxInputChannels ||
        exinfo->defaultFrequency < 1 || exinfo->defaultFrequency > kMaxRate)
        return kErrInvalidParam;
    const uint64_t frameBytes = uint64_t(bytes) * uint64_t(exinfo->numChannels);
    if (declared != UINT64_MAX && declared % frameBytes != 0)
        return kErrFileBad;
    layout = PCMLayout{kSoundTypeRaw, exinfo->format, exinfo->numChannels, float(exinfo->defaultFrequency), false,
                       false, 0, declared == UINT64_MAX ? UINT64_MAX : declared / frameBytes};
    return kOk;
}

// Every type other than WAV goes to the AIFF parser, so callers must pass one of these two types.
Result ParsePCMLayout(int type, const unsigned char* data, size_t available, uint64_t declared, PCMLayout& layout)
{
    return type == kSoundTypeWAV ? ParseWav(data, available, declared, layout) : ParseAiff(data, available, declared, layout);
}

// Gives up the old buffer before asking for the new one, so a failure leaves the sound empty with
// 0 frames. memoryType must not change while samples is held, since it is used for both allocating
// and freeing.
Result DecodedSound::Allocate(size_t frameCount, int channelCount)
{
    KitFree(samples, memoryType);
    samples = nullptr;
    frames = 0;
    // A sound of more than a gigabyte of frames is refused before it is asked of the allocator.
    const size_t bytes = sizeof(float) * frameCount * size_t(channelCount);
    // Counts bytes of decoded floats, not of the source: the limit is 268435456 samples, or
    // 134217728 stereo frames.
    if (bytes > (size_t(1) << 30))
        return kErrMemory;
    samples = static_cast<float*>(KitAlloc(bytes, memoryType));
    frames = samples != nullptr ? frameCount : 0;
    return samples != nullptr ? kOk : kErrMemory;
}

int BytesOfFormat(int format)
{
    return BytesOf(format);
}

// Keeps the interleaved order and scales integers by their negative full scale, so the lowest code
// becomes exactly -1.0 and the highest stays just under 1.0. out must have room for frames *
// channels floats.
Result ConvertPCM(const unsigned char* data, size_t frames, int channels, int format, bool bigEndian,
                  bool unsigned8, float* out)
{
    size_t count = frames * size_t(channels);
    switch (format)
    {
    // Unsigned bytes are centred on 128: 0 gives -1.0, 128 gives 0.0 and 255 gives 127/128.
    case kFormatPCM8:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(unsigned8 ? int(data[i]) - 128 : int(int8_t(data[i]))) * (1.0f / 128.0f);
        return kOk;
    case kFormatPCM16:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int16_t(Read16(data + 2 * i, bigEndian))) * (1.0f / 32768.0f);
        return kOk;
    case kFormatPCM24:
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = data + 3 * i;
            uint32_t u = bigEndian ? (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                                   : (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            // Moves bit 23 into the sign position and shifts back down, which copies the sign into
            // the top byte: 0xFFFFFF becomes 0xFFFFFF00 and then -1.
            int32_t v = int32_t(u << 8) >> 8;
            out[i] = float(v) * (1.0f / 8388608.0f);
        }
        return kOk;
    // A double holds each 32-bit value exactly, so the only rounding is the final conversion to
    // float.
    case kFormatPCM32:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(double(int32_t(Read32(data + 4 * i, bigEndian))) * (1.0 / 2147483648.0));
        return kOk;
    case kFormatPCMFloat:
        for (size_t i = 0; i < count; ++i)
        {
            // The byte order is settled on the integer first; memcpy then carries the bits over to
            // a float without an aliasing violation.
            uint32_t bits = Read32(data + 4 * i, bigEndian);
            float v;
            std::memcpy(&v, &bits, 4);
            // Non-finite samples never reach the mix.
            out[i] = Finite(v);
        }
        return kOk;
    default:
        return kErrFormat;
    }
}

// Raw data is dealt with first, as it has no signature to recognise. Otherwise the suggested type
// is tried, and the content is inspected only if that attempt answers kErrFormat.
Result DecodeSound(const unsigned char* data, size_t length, int suggestedType, const CreateSoundExInfo* exinfo,
                   bool raw, unsigned mode, DecodedSound& out)
{
    if (raw || suggestedType == kSoundTypeRaw)
    {
        PCMLayout layout;
        const Result parsed = ParseRawLayout(exinfo, length, layout);
        return parsed != kOk ? parsed : Fill(data, layout, out);
    }
    // The engine asks for streamed MPEG by the audio-queue type.
    if (suggestedType == kSoundTypeAudioQueue)
        suggestedType = kSoundTypeMPEG;
    auto decodeAs = [&](int type) -> Result {
        switch (type)
        {
        case kSoundTypeWAV:
        case kSoundTypeAIFF:
        {
            PCMLayout layout;
            // The full length is passed as both available and declared, so the parsers have no
            // cause to answer kErrNotReady here.
            const Result parsed = ParsePCMLayout(type, data, length, length, layout);
            return parsed != kOk ? parsed : Fill(data, layout, out);
        }
        case kSoundTypeOggVorbis:
            return DecodeCompressed(kSoundTypeOggVorbis, data, length, mode, out);
        case kSoundTypeMPEG:
            return DecodeCompressed(kSoundTypeMPEG, data, length, mode, out);
        default:
            // Tracker modules (IT, MOD, S3M, XM) and XMA: no decoder.
            return kErrFormat;
        }
    };
    if (suggestedType != kSoundTypeUnknown)
    {
        const Result result = decodeAs(suggestedType);
        // kErrFormat means "not this type" and lets detection go on; success or any other error is
        // final. A WAV file suggested as AIFF fails on the missing "FORM" and is then found by its
        // content.
        if (result != kErrFormat)
            return result;
    }
    // By content, in the order WAV, AIFF, Ogg, MPEG (the suggested type was tried already).
    int detected = kSoundTypeUnknown;
    // The length test comes first because the comparisons read up to byte 12.
    if (length >= 12 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0) &&
        std::memcmp(data + 8, "WAVE", 4) == 0)
        detected = kSoundTypeWAV;
    else if (length >= 12 && std::memcmp(data, "FORM", 4) == 0 &&
             (std::memcmp(data + 8, "AIFF", 4) == 0 || std::memcmp(data + 8, "AIFC", 4) == 0))
        detected = kSoundTypeAIFF;
    else if (LooksLikeOgg(data, length))
        detected = kSoundTypeOggVorbis;
    else if (FindMPEGStart(data, length, (mode & kModeMPEGSearch) != 0) != SIZE_MAX)
        detected = kSoundTypeMPEG;
    // Decoding again as the suggested type would only repeat the kErrFormat already received. The
    // audio-queue type was rewritten to MPEG above, so this comparison covers it too.
    if (detected == kSoundTypeUnknown || detected == suggestedType)
        return kErrFormat;
    return decodeAs(detected);
}
} // namespace AudioKit
