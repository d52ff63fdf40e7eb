/*
 * Turns float samples into complete compressed files held in memory. Both encoders take
 * interleaved frames, push them through their library and gather the output in a growing byte
 * vector, which comes back empty if the library refuses the settings. They share no state, so
 * calls are independent. The checksum helper works on bytes such as the Ogg encoder's output,
 * after a test has edited a page.
 */
#pragma once

// Test clips made in the test: Ogg Vorbis through libvorbisenc and MP3 through LAME (test-only
// libraries; the kit links neither encoder), and the page checksum that lets a test change an Ogg page.

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace audiokittest
{
// samples: interleaved frames of channels.
inline std::vector<unsigned char> EncodeOgg(const std::vector<float>& samples, int channels, long rate, float quality = 0.6f)
{
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        // The info struct has to be cleared even when the setup fails.
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The stream's serial number is fixed at 1, so it does not vary between runs.
    ogg_stream_init(&os, 1);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto append = [&] {
        // The page points into memory owned by the stream, which later calls reuse, so header and
        // body are copied at once.
        const size_t at = out.size();
        out.resize(at + size_t(page.header_len) + size_t(page.body_len));
        std::memcpy(out.data() + at, page.header, size_t(page.header_len));
        std::memcpy(out.data() + at + size_t(page.header_len), page.body, size_t(page.body_len));
    };
    // Flushing forces the three header packets out now, so that audio data begins on a new page as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0)
        append();
    const size_t frames = samples.size() / size_t(channels);
    auto drain = [&] {
        ogg_packet packet;
        // Each finished block goes through analysis and the bitrate manager before it yields
        // packets, and packets only yield a page once enough have gathered.
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0)
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    append();
            }
        }
    };
    for (size_t done = 0; done < frames;)
    {
        const size_t n = std::min<size_t>(4096, frames - done);
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        // The encoder wants one array per channel. In stereo with done = 4096, the right sample of
        // i = 0 is samples[8193].
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&vd, int(n));
        drain();
        done += n;
    }
    // Zero frames marks the end of the input. Without it the encoder would hold back its last
    // blocks and the stream would have no end mark, so it is drained once more.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0)
        append();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    // The encoder state refers to the info struct, so vi is cleared last.
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Mono or stereo (interleaved) at rate, constant bitrate kbps; with the encoder's info frame (gapless).
inline std::vector<unsigned char> EncodeMp3(const std::vector<float>& samples, int channels, int rate, int kbps = 128)
{
    std::vector<unsigned char> out;
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, kbps);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return out;
    }
    const size_t frames = samples.size() / size_t(channels);
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        left[i] = samples[i * size_t(channels)];
        // In mono channels - 1 is 0, so right repeats left; in stereo it is the second sample of
        // the frame.
        right[i] = samples[i * size_t(channels) + size_t(channels - 1)];
    }
    // LAME's worst case is 1.25 bytes per frame plus 7200, with room to spare: 48000 frames give
    // 60000 + 7200 + 16384 = 83584.
    std::vector<unsigned char> buffer(frames * 5 / 4 + 7200 + 16384);
    auto append = [&](int n) {
        // LAME returns a negative count on error and 0 when it has no output yet; neither adds
        // bytes.
        if (n <= 0)
            return;
        const size_t at = out.size();
        out.resize(at + size_t(n));
        std::memcpy(out.data() + at, buffer.data(), size_t(n));
    };
    append(lame_encode_buffer_ieee_float(lame, left.data(), right.data(), int(frames), buffer.data(), int(buffer.size())));
    append(lame_encode_flush(lame, buffer.data(), int(buffer.size())));
    // The info frame (the first frame) with the encoder delay and padding.
    std::vector<unsigned char> tag(4096);
    // Fetched after the flush, when the totals are known. It overwrites the placeholder frame at
    // the start, so the length stays the same.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= out.size())
        std::memcpy(out.data(), tag.data(), tagBytes);
    lame_close(lame);
    return out;
}

// Ogg's page checksum (polynomial 0x04c11db7, not reflected, start 0) over the page with its checksum
// field zeroed; rewrites the page at offset in place.
inline void FixOggPageChecksum(std::vector<unsigned char>& bytes, size_t offset)
{
    // offset must be the start of a page that lies wholly in bytes. Byte 26 counts the segments
    // and the table after it holds their sizes: segments of 255 and 10 give 27 + 2 + 265 = 294
    // bytes.
    const size_t segments = bytes[offset + 26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        length += bytes[offset + 27 + i];
    std::memset(&bytes[offset + 22], 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= uint32_t(bytes[offset + i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    // Stored low byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[offset + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
}
} // namespace audiokittest
