#pragma once

#include <QByteArray>

struct OggOpusEnc;

// Encodes a voice message, 16 kHz mono 16-bit samples, into an Ogg Opus stream kept in memory:
// 20 ms frames, voice application, 16 kbit/s variable bit rate.
class OpusVoiceEncoder
{
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kChannels = 1;
    static constexpr int kFrameMilliseconds = 20;
    static constexpr int kBitrate = 16000;

    OpusVoiceEncoder();
    ~OpusVoiceEncoder();
    OpusVoiceEncoder(const OpusVoiceEncoder&) = delete;
    OpusVoiceEncoder& operator=(const OpusVoiceEncoder&) = delete;

    // False when the encoder could not be set up or an encoding step failed.
    bool isValid() const { return m_encoder && !m_failed; }

    // Little-endian 16-bit samples as an audio source delivers them; a byte left over from an odd
    // length is kept for the next call.
    bool write(const QByteArray& pcm);
    bool write(const qint16* samples, int count);

    // Ends the stream and answers it whole; empty when encoding failed. Nothing can be written after.
    QByteArray finish();

    qint64 samplesWritten() const { return m_samples; }
    qint64 durationMilliseconds() const { return m_samples * 1000 / kSampleRate; }
    // Audio packets produced so far (one per 20 ms frame).
    int packetCount() const { return m_packets; }

private:
    static int writeBytes(void* self, const unsigned char* data, int length);
    static int closeStream(void* self);
    static void packetWritten(void* self, const unsigned char* packet, int length, unsigned flags);

    OggOpusEnc* m_encoder = nullptr;
    QByteArray m_stream;
    QByteArray m_pending;
    qint64 m_samples = 0;
    int m_packets = 0;
    bool m_failed = false;
    bool m_finished = false;
};
