#pragma once

#include "platform/kits/OpusVoiceEncoder.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

// Records a voice message from the default microphone (16 kHz, mono, 16-bit) and encodes it as it
// arrives into an Ogg Opus stream.
class VoiceRecorder : public QObject
{
    Q_OBJECT
public:
    // The longest message kept: recording stops by itself there.
    static constexpr qint64 kMaxMilliseconds = 60 * 1000;

    explicit VoiceRecorder(QObject* parent = nullptr);
    ~VoiceRecorder() override;

    // Whether the computer has a microphone that records 16 kHz mono 16-bit (tests can decide). Without
    // a sound server the answer is no, and the audio layer is not asked (it would print its failure).
    static bool microphoneAvailable();
    // Whether the desktop's sound server can be reached (its socket is there).
    static bool soundServerReachable();
    static void setMicrophoneAvailableOverride(std::optional<bool> available);

    // Starts a new recording, which replaces an earlier one once it has started; false (the earlier
    // recording kept) when no microphone could be opened.
    bool start();
    // Records from `input`, a device that delivers 16 kHz mono 16-bit little-endian samples (the
    // microphone's, or a test's); the recorder does not own it.
    bool startFrom(QIODevice* input);
    // Ends the recording; the encoded message is then in recording().
    void stop();
    bool isRecording() const { return m_active; }

    // The last finished recording (empty when none or when encoding failed).
    QByteArray recording() const { return m_recording; }
    qint64 durationMilliseconds() const { return m_milliseconds; }
    void clear();

signals:
    void durationChanged(qint64 milliseconds);
    void stopped();

private:
    void readAvailable();
    // Encodes what the input holds, up to the longest message; false when encoding failed.
    bool drain();

    QAudioSource* m_source = nullptr;
    bool m_active = false;
    QPointer<QIODevice> m_input;
    std::unique_ptr<OpusVoiceEncoder> m_encoder;
    QByteArray m_recording;
    qint64 m_milliseconds = 0;
};
