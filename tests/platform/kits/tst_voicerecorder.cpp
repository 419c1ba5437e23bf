// The voice recorder on a stand-in microphone: samples arriving in odd-sized pieces become one Ogg
// Opus message of the right length, a stop takes what is still unread, and a message never runs
// past the longest one.
#include "platform/kits/VoiceRecorder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vector>

#include <unistd.h>

namespace {
// Delivers bytes the test pushes, with readyRead, as an audio source's device does.
class FakeMicrophone : public QIODevice
{
public:
    // Opened read-only at once, so the recorder can read from it as soon as it is handed over.
    FakeMicrophone() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // The test's pending bytes plus whatever QIODevice itself still buffers, so the recorder sees
    // every byte pushed, whether announced or not.
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }
    // With announce false the bytes wait unannounced and are found only by a later read, such as
    // the one the stop makes in the first test.
    void push(const QByteArray& bytes, bool announce = true)
    {
        m_data.append(bytes);
        if (announce)
            emit readyRead();
    }

protected:
    // Hands out up to max bytes from the front and drops them. With nothing pending it returns 0,
    // not -1, so the device reads as open but drained.
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, m_data.size());
        if (n > 0)
            memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, n);
        return n;
    }
    // A microphone is only read, so every write fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

// Makes count mono 16-bit little-endian samples, twice as many bytes. The values cycle through
// -1000..999 in steps of 37, and at 16 kHz 16000 samples make one second.
QByteArray samples(qint64 count)
{
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16((i * 37) % 2000 - 1000), bytes.data() + i * 2);
    return bytes;
}
} // namespace

class tst_VoiceRecorder : public QObject
{
    Q_OBJECT

private slots:
    void recordsWhatArrivesAndWhatIsLeftAtStop()
    {
        FakeMicrophone mic;
        VoiceRecorder recorder;
        QSignalSpy stopped(&recorder, &VoiceRecorder::stopped);
        QVERIFY(recorder.startFrom(&mic));
        QVERIFY(recorder.isRecording());
        const QByteArray pcm = samples(19200); // 1.2 s
        // Odd-sized pieces split samples; the last piece is not announced, and the stop still takes it.
        const qsizetype tail = 500;
        // Pieces of 1001 bytes are odd, so each boundary splits a sample. 37900 bytes go out
        // announced: 37 full pieces and a last one of 863.
        for (qsizetype at = 0; at < pcm.size() - tail; at += 1001)
            mic.push(pcm.mid(at, qMin<qsizetype>(1001, pcm.size() - tail - at)));
        mic.push(pcm.right(tail), false);
        // The announced 18950 samples, about 1184 ms at 16 samples per millisecond, are already
        // counted before the stop.
        QVERIFY(recorder.durationMilliseconds() > 1000);
        recorder.stop();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(stopped.size(), 1);
        // All 19200 samples, the unannounced 250 included: 19200 / 16 = 1200 ms.
        QCOMPARE(recorder.durationMilliseconds(), 1200);
        QVERIFY(recorder.recording().startsWith("OggS"));
        // A second stop emits nothing more.
        recorder.stop();
        QCOMPARE(stopped.size(), 1);
    }

    void stopsByItselfAtTheLongestMessage()
    {
        FakeMicrophone mic;
        VoiceRecorder recorder;
        QSignalSpy stopped(&recorder, &VoiceRecorder::stopped);
        QVERIFY(recorder.startFrom(&mic));
        // The longest message in samples, at 16 samples per millisecond for 16 kHz.
        const qint64 longest = VoiceRecorder::kMaxMilliseconds * 16;
        mic.push(samples(longest - 16000));
        QVERIFY(recorder.isRecording());
        // Two seconds arrive at once with one second of room left: the recorder stops itself
        // exactly at the longest message.
        mic.push(samples(32000)); // runs one second past the end
        QVERIFY(!recorder.isRecording());
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(recorder.durationMilliseconds(), VoiceRecorder::kMaxMilliseconds);
        // What came after the stop is not recorded.
        mic.push(samples(16000));
        QCOMPARE(recorder.durationMilliseconds(), VoiceRecorder::kMaxMilliseconds);
        QCOMPARE(stopped.size(), 1);
    }

    void newRecordingReplacesTheOldOne()
    {
        FakeMicrophone mic;
        VoiceRecorder recorder;
        QVERIFY(recorder.startFrom(&mic));
        mic.push(samples(16000));
        recorder.stop();
        const QByteArray first = recorder.recording();
        QVERIFY(recorder.startFrom(&mic));
        // Starting again drops the earlier message at once, before any new sample arrives.
        QVERIFY(recorder.recording().isEmpty());
        mic.push(samples(8000));
        recorder.stop();
        // 8000 samples are half a second at 16 kHz.
        QCOMPARE(recorder.durationMilliseconds(), 500);
        QVERIFY(recorder.recording() != first);
    }

    // Without a sound server there is no microphone, and asking prints nothing.
    void noSoundServerMeansNoMicrophoneQuietly()
    {
        QTemporaryDir runtime;
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedServer = qgetenv("PULSE_SERVER");
        // An empty runtime folder and no PULSE_SERVER leave the per-user sound server nowhere to
        // be found.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qunsetenv("PULSE_SERVER");
        // A system-wide socket would still answer. On such a machine the short-circuits skip the
        // probes, and the test skips below.
        const bool systemSocket =
            QFileInfo::exists(QStringLiteral("/run/user/%1/pulse/native").arg(getuid())) ||
            QFileInfo::exists(QStringLiteral("/run/pulse/native")) ||
            QFileInfo::exists(QStringLiteral("/var/run/pulse/native"));
        // Any warning printed from here on fails the test, which is how printing nothing is
        // checked.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const bool reachable = VoiceRecorder::soundServerReachable();
        const bool available = systemSocket || VoiceRecorder::microphoneAvailable();
        VoiceRecorder recorder;
        const bool started = systemSocket || recorder.start();
        // The environment is restored before skipping or verifying, so later tests get the
        // machine's own settings; a PULSE_SERVER that was unset stays unset.
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        if (!savedServer.isNull())
            qputenv("PULSE_SERVER", savedServer);
        if (systemSocket)
            QSKIP("this machine has a system-wide sound server");
        QVERIFY(!reachable);
        QVERIFY(!available);
        QVERIFY(!started);
    }

    // Re-recording when the new recording cannot start keeps the message recorded before.
    void failedStartKeepsTheEarlierRecording_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no microphone") << QStringLiteral("microphone");
        QTest::newRow("no input device") << QStringLiteral("device");
    }
    void failedStartKeepsTheEarlierRecording()
    {
        QFETCH(QString, how);
        FakeMicrophone mic;
        VoiceRecorder recorder;
        QVERIFY(recorder.startFrom(&mic));
        mic.push(samples(16000));
        recorder.stop();
        const QByteArray first = recorder.recording();
        QVERIFY(first.startsWith("OggS"));
        if (how == u"microphone") {
            // The override is cleared again before the check, so a failed QVERIFY cannot leave the
            // microphone reported missing for later tests.
            VoiceRecorder::setMicrophoneAvailableOverride(false);
            const bool started = recorder.start();
            VoiceRecorder::setMicrophoneAvailableOverride(std::nullopt);
            QVERIFY(!started);
        } else {
            QVERIFY(!recorder.startFrom(nullptr));
        }
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.recording(), first);
        // Still the first message: 16000 samples, 1000 ms.
        QCOMPARE(recorder.durationMilliseconds(), 1000);
    }
};

QTEST_MAIN(tst_VoiceRecorder)
#include "tst_voicerecorder.moc"
