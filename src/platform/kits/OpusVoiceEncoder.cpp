/*
 * Wraps a libopusenc encoder that writes Ogg pages back through writeBytes into m_stream, while
 * packetWritten counts the audio packets. The byte overload turns little-endian bytes into samples
 * for the sample overload, which feeds the encoder. finish drains the encoder and answers the
 * stream. Once setup or any step fails, or finish has run, writes return false.
 */
#include "platform/kits/OpusVoiceEncoder.h"

#include <QtEndian>

#include <opus/opusenc.h>

#include <vector>

OpusVoiceEncoder::OpusVoiceEncoder()
{
    OggOpusComments* comments = ope_comments_create();
    if (!comments) {
        m_failed = true;
        return;
    }
    // Each Ogg page is appended to m_stream; closing needs no work because the stream stays in
    // memory.
    OpusEncCallbacks callbacks{&OpusVoiceEncoder::writeBytes, &OpusVoiceEncoder::closeStream};
    int error = OPE_OK;
    // Family 0: a plain mono stream, readable by every Ogg Opus player.
    m_encoder = ope_encoder_create_callbacks(&callbacks, this, comments, kSampleRate, kChannels, 0, &error);
    ope_comments_destroy(comments);
    if (!m_encoder || error != OPE_OK) {
        m_failed = true;
        return;
    }
    // && stops at the first setting that fails, leaving the rest untried, and that failure marks
    // the encoder failed.
    const bool configured =
        ope_encoder_ctl(m_encoder, OPUS_SET_APPLICATION(OPUS_APPLICATION_VOIP)) == OPE_OK &&
        ope_encoder_ctl(m_encoder, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_20_MS)) == OPE_OK &&
        ope_encoder_ctl(m_encoder, OPUS_SET_BITRATE(kBitrate)) == OPE_OK &&
        ope_encoder_ctl(m_encoder, OPUS_SET_VBR(1)) == OPE_OK &&
        ope_encoder_ctl(m_encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)) == OPE_OK &&
        ope_encoder_ctl(m_encoder, OPE_SET_PACKET_CALLBACK(&OpusVoiceEncoder::packetWritten, this)) == OPE_OK;
    if (!configured)
        m_failed = true;
}

OpusVoiceEncoder::~OpusVoiceEncoder()
{
    if (m_encoder)
        ope_encoder_destroy(m_encoder);
}

bool OpusVoiceEncoder::write(const QByteArray& pcm)
{
    m_pending.append(pcm);
    // With 5 bytes pending, count is 2: 4 bytes become samples and 1 byte waits for the next call.
    const int count = int(m_pending.size() / 2);
    // Fewer than two bytes encode nothing; the answer just reports whether writing is still
    // possible.
    if (count == 0)
        return isValid() && !m_finished;
    std::vector<qint16> samples(static_cast<size_t>(count));
    qFromLittleEndian<qint16>(m_pending.constData(), count, samples.data());
    m_pending.remove(0, count * 2);
    return write(samples.data(), count);
}

bool OpusVoiceEncoder::write(const qint16* samples, int count)
{
    // Negative counts are refused; once finished or failed, nothing more is accepted.
    if (!isValid() || m_finished || count < 0)
        return false;
    if (count == 0)
        return true;
    if (ope_encoder_write(m_encoder, samples, count) != OPE_OK) {
        m_failed = true;
        return false;
    }
    // Only accepted samples count toward the duration: 32000 samples make 2000 ms.
    m_samples += count;
    return true;
}

QByteArray OpusVoiceEncoder::finish()
{
    if (!isValid())
        return {};
    // A second call skips the drain and answers the same stream again.
    if (!m_finished) {
        m_finished = true;
        // Draining flushes buffered samples, so the final pages reach m_stream through writeBytes.
        if (ope_encoder_drain(m_encoder) != OPE_OK) {
            m_failed = true;
            return {};
        }
    }
    return m_stream;
}

int OpusVoiceEncoder::writeBytes(void* self, const unsigned char* data, int length)
{
    static_cast<OpusVoiceEncoder*>(self)->m_stream.append(reinterpret_cast<const char*>(data), length);
    // Zero tells libopusenc the write succeeded.
    return 0;
}

int OpusVoiceEncoder::closeStream(void*)
{
    return 0;
}

void OpusVoiceEncoder::packetWritten(void* self, const unsigned char* packet, int length, unsigned)
{
    // The two header packets are told too; only audio packets are frames.
    const QByteArray start(reinterpret_cast<const char*>(packet), qMin(length, 8));
    // Header packets are told apart by their first eight bytes.
    if (start == "OpusHead" || start == "OpusTags")
        return;
    ++static_cast<OpusVoiceEncoder*>(self)->m_packets;
}
