// The voice-message encoder: a generated tone goes in as 16 kHz PCM and comes out as an Ogg Opus
// stream that another decoder reads back: one 20 ms packet per frame, the exact duration in the
// stream's end position, about 16 kbit/s, and the same tone after decoding.
#include "platform/kits/OpusVoiceEncoder.h"

#include <QtEndian>
#include <QtTest>

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <cmath>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<qint16> tone(qint64 samples, double hz, double amplitude = 8000)
{
    std::vector<qint16> out(static_cast<size_t>(samples));
    for (qint64 i = 0; i < samples; ++i)
        out[size_t(i)] = qint16(std::lround(amplitude * std::sin(2 * kPi * hz * double(i) / 16000.0)));
    return out;
}

QByteArray littleEndian(const std::vector<qint16>& samples)
{
    QByteArray bytes(qsizetype(samples.size() * 2), Qt::Uninitialized);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), bytes.data());
    return bytes;
}

// The logical stream read back with libogg: its packets in order and the last page's position.
struct OggStream
{
    std::vector<QByteArray> packets;
    qint64 lastGranule = -1;
    bool sawEndOfStream = false;
    bool ok = false;
};

OggStream readOgg(const QByteArray& bytes)
{
    OggStream out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    bool streamStarted = false;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamStarted) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamStarted = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0)
            break;
        if (ogg_page_granulepos(&page) >= 0)
            out.lastGranule = ogg_page_granulepos(&page);
        out.sawEndOfStream = ogg_page_eos(&page) != 0;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
            out.packets.emplace_back(reinterpret_cast<const char*>(packet.packet), int(packet.bytes));
    }
    out.ok = streamStarted;
    if (streamStarted)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return out;
}

int preSkip(const QByteArray& head)
{
    return qFromLittleEndian<quint16>(head.constData() + 10);
}
} // namespace

class tst_OpusVoiceEncoder : public QObject
{
    Q_OBJECT

private slots:
    void framesAndDurationOfAToneReadBack_data()
    {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<int>("chunk"); // bytes handed over per write, as an audio source would
        QTest::newRow("one second, one write") << qint64(16000) << 0;
        QTest::newRow("one frame") << qint64(320) << 0;
        QTest::newRow("a frame and a sample") << qint64(321) << 0;
        QTest::newRow("2.5 s in odd-sized reads") << qint64(40000) << 777;
        QTest::newRow("one sample") << qint64(1) << 0;
    }
    void framesAndDurationOfAToneReadBack()
    {
        QFETCH(qint64, samples);
        QFETCH(int, chunk);
        const std::vector<qint16> input = tone(samples, 440);
        const QByteArray pcm = littleEndian(input);

        OpusVoiceEncoder encoder;
        QVERIFY(encoder.isValid());
        if (chunk == 0) {
            QVERIFY(encoder.write(pcm));
        } else {
            // Odd chunk sizes split samples between writes.
            for (qsizetype at = 0; at < pcm.size(); at += chunk)
                QVERIFY(encoder.write(pcm.mid(at, chunk)));
        }
        QCOMPARE(encoder.samplesWritten(), samples);
        const QByteArray stream = encoder.finish();
        QVERIFY(!stream.isEmpty());
        QCOMPARE(encoder.durationMilliseconds(), samples * 1000 / 16000);

        const OggStream ogg = readOgg(stream);
        QVERIFY(ogg.ok);
        QVERIFY(ogg.sawEndOfStream);
        QVERIFY(ogg.packets.size() >= 3);
        const QByteArray head = ogg.packets[0];
        QVERIFY(head.startsWith("OpusHead"));
        QCOMPARE(int(quint8(head[9])), 1);                                   // mono
        QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 12), 16000u); // the input's rate
        QVERIFY(ogg.packets[1].startsWith("OpusTags"));

        // Every audio packet is one 20 ms frame; together they cover the pre-skip and every sample.
        const int skip = preSkip(head);
        const qint64 samples48k = samples * 3;
        const int audioPackets = int(ogg.packets.size()) - 2;
        QCOMPARE(audioPackets, encoder.packetCount());
        QCOMPARE(qint64(audioPackets), (samples48k + skip + 959) / 960);
        for (size_t i = 2; i < ogg.packets.size(); ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(ogg.packets[i].constData());
            const int length = int(ogg.packets[i].size());
            QCOMPARE(opus_packet_get_nb_frames(p, length), 1);
            QCOMPARE(opus_packet_get_nb_samples(p, length, 48000), 960);
        }
        // The end position gives the exact duration.
        QCOMPARE(ogg.lastGranule - skip, samples48k);

        // Decoded at 16 kHz, the tone is back: same pitch (zero crossings), similar loudness.
        int error = 0;
        OpusDecoder* decoder = opus_decoder_create(16000, 1, &error);
        QCOMPARE(error, OPUS_OK);
        std::vector<qint16> decoded;
        std::vector<qint16> frame(5760);
        for (size_t i = 2; i < ogg.packets.size(); ++i) {
            const int n =
                opus_decode(decoder, reinterpret_cast<const unsigned char*>(ogg.packets[i].constData()),
                            opus_int32(ogg.packets[i].size()), frame.data(), int(frame.size()), 0);
            QVERIFY(n > 0);
            decoded.insert(decoded.end(), frame.begin(), frame.begin() + n);
        }
        opus_decoder_destroy(decoder);
        const size_t skip16k = size_t(skip / 3);
        QVERIFY(decoded.size() >= skip16k + size_t(samples));
        if (samples >= 16000) {
            // Skip the first 100 ms, where the codec settles.
            const size_t from = skip16k + 1600;
            const size_t to = skip16k + size_t(samples);
            int crossings = 0;
            double energyIn = 0;
            double energyOut = 0;
            for (size_t i = from + 1; i < to; ++i) {
                if ((decoded[i - 1] < 0) != (decoded[i] < 0))
                    ++crossings;
                energyOut += double(decoded[i]) * decoded[i];
                energyIn += double(input[i - skip16k]) * input[i - skip16k];
            }
            const double seconds = double(to - from) / 16000.0;
            const double hz = crossings / 2.0 / seconds;
            QVERIFY2(std::abs(hz - 440) < 10, qPrintable(QString::number(hz)));
            const double ratio = std::sqrt(energyOut / energyIn);
            QVERIFY2(ratio > 0.7 && ratio < 1.3, qPrintable(QString::number(ratio)));

            // About 16 kbit/s: the audio packets of a second of voice stay well under 24 kbit.
            qint64 audioBytes = 0;
            for (size_t i = 2; i < ogg.packets.size(); ++i)
                audioBytes += ogg.packets[i].size();
            const double kbits = audioBytes * 8 / 1000.0 / (double(samples) / 16000.0);
            QVERIFY2(kbits > 8 && kbits < 24, qPrintable(QString::number(kbits)));
        }
    }

    void variableRate()
    {
        // Silence then a tone: with a variable rate the silent packets are much smaller.
        std::vector<qint16> input(16000, 0);
        const std::vector<qint16> loud = tone(16000, 300, 12000);
        input.insert(input.end(), loud.begin(), loud.end());
        OpusVoiceEncoder encoder;
        QVERIFY(encoder.write(input.data(), int(input.size())));
        const OggStream ogg = readOgg(encoder.finish());
        QVERIFY(ogg.packets.size() > 100);
        const qsizetype silent = ogg.packets[20].size();
        const qsizetype voiced = ogg.packets[80].size();
        QVERIFY2(silent * 3 < voiced, qPrintable(QStringLiteral("%1 vs %2").arg(silent).arg(voiced)));
    }

    void nothingWrittenAfterFinish()
    {
        OpusVoiceEncoder encoder;
        const std::vector<qint16> input = tone(320, 440);
        QVERIFY(encoder.write(input.data(), 320));
        const QByteArray stream = encoder.finish();
        QVERIFY(!encoder.write(input.data(), 320));
        QCOMPARE(encoder.finish(), stream);
        QCOMPARE(encoder.samplesWritten(), 320);
    }
};

QTEST_MAIN(tst_OpusVoiceEncoder)
#include "tst_opusvoiceencoder.moc"
