// Ogg Vorbis encoding of float PCM into memory, with a fixed stream serial and fixed comments.
#include "music_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

constexpr int kSerial = 0x5A0C5; // fixed: a random serial would change the file on every build
constexpr long kChunk = 1024;    // frames handed to the encoder at a time

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished block through the bitrate manager into Ogg pages.
void drain(vorbis_dsp_state& vd, vorbis_block& vb, ogg_stream_state& os, std::vector<uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout(&os, &page)) appendPage(out, page);
        }
    }
}

} // namespace

std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved, long rate,
                                     float quality, const std::vector<VorbisTag>& tags) {
    std::vector<uint8_t> out;
    if (rate <= 0 || !(quality >= -0.1f && quality <= 1.0f)) return out; // libvorbis would clamp quietly
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const VorbisTag& tag : tags) vorbis_comment_add_tag(&vc, tag.key, tag.value);
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, kSerial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) appendPage(out, page); // audio starts on a fresh page

    const long frames = static_cast<long>(interleaved.size() / 2);
    for (long done = 0; done < frames; done += kChunk) {
        const long n = std::min(kChunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        const float* src = interleaved.data() + 2 * done;
        for (long i = 0; i < n; ++i) {
            buffer[0][i] = src[2 * i];
            buffer[1][i] = src[2 * i + 1];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain(vd, vb, os, out);
    }
    vorbis_analysis_wrote(&vd, 0); // end of stream
    drain(vd, vb, os, out);
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
