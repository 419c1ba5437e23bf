/*
 * Records from a QAudioSource, or from any QIODevice handed to startFrom. Each readyRead passes
 * through readAvailable and drain into an OpusVoiceEncoder, until stop() is called or the length
 * cap is reached. stop() drains what is left, lets go of the source and keeps the encoder's
 * finished stream. A process-wide override can fix the microphone answer for tests.
 */
#include "platform/kits/VoiceRecorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFileInfo>
#include <QMediaDevices>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace {
// Function-local static; empty means the real devices are asked.
std::optional<bool>& availableOverride()
{
    static std::optional<bool> value;
    return value;
}

// The availability check and the opened source share this format, so a device judged usable is
// opened in it.
QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(OpusVoiceEncoder::kSampleRate);
    format.setChannelCount(OpusVoiceEncoder::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
} // namespace

VoiceRecorder::VoiceRecorder(QObject* parent) : QObject(parent) {}

VoiceRecorder::~VoiceRecorder()
{
    if (m_source)
        m_source->stop();
}

bool VoiceRecorder::soundServerReachable()
{
    // The audio layer talks to the desktop's sound server (PulseAudio, or PipeWire speaking its
    // protocol); without one it only prints a connection failure. Its socket tells beforehand.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    // Sockets are tried in this order: the session runtime directory, the per-user default, then
    // the system-wide paths.
    QStringList sockets;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        sockets << runtime + QStringLiteral("/pulse/native");
    sockets << QStringLiteral("/run/user/%1/pulse/native").arg(getuid())
            << QStringLiteral("/run/pulse/native") << QStringLiteral("/var/run/pulse/native");
    return std::any_of(sockets.cbegin(), sockets.cend(),
                       [](const QString& path) { return QFileInfo::exists(path); });
}

bool VoiceRecorder::microphoneAvailable()
{
    if (availableOverride())
        return *availableOverride();
    if (!soundServerReachable())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    return !device.isNull() && device.isFormatSupported(voiceFormat());
}

void VoiceRecorder::setMicrophoneAvailableOverride(std::optional<bool> available)
{
    availableOverride() = available;
}

bool VoiceRecorder::start()
{
    // An active recording is finished first, into recording(), with stopped emitted, so two
    // recordings never share an encoder.
    stop();
    // The earlier recording stays until the new one has started: a microphone that fails to open
    // loses nothing.
    if (!microphoneAvailable())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    m_source = new QAudioSource(device, voiceFormat(), this);
    QIODevice* input = m_source->start();
    // On any failure the source is deleted at once, and the recorder is left idle.
    if (!input || m_source->error() != QAudio::NoError || !startFrom(input)) {
        delete m_source;
        m_source = nullptr;
        return false;
    }
    return true;
}

bool VoiceRecorder::startFrom(QIODevice* input)
{
    if (m_active || !input)
        return false;
    // clear() runs only after the encoder proves valid, so a failed encoder keeps the previous
    // recording.
    m_encoder = std::make_unique<OpusVoiceEncoder>();
    if (!m_encoder->isValid()) {
        m_encoder.reset();
        return false;
    }
    clear();
    m_input = input;
    m_active = true;
    connect(input, &QIODevice::readyRead, this, &VoiceRecorder::readAvailable);
    return true;
}

bool VoiceRecorder::drain()
{
    if (!m_input || !m_encoder)
        return false;
    // Never past the longest message: what arrives beyond it is left unread.
    const qint64 room =
        (kMaxMilliseconds - m_encoder->durationMilliseconds()) * OpusVoiceEncoder::kSampleRate / 1000 * 2;
    if (room <= 0)
        return true;
    const QByteArray pcm = m_input->read(room);
    if (pcm.isEmpty())
        return true;
    if (!m_encoder->write(pcm))
        return false;
    m_milliseconds = m_encoder->durationMilliseconds();
    emit durationChanged(m_milliseconds);
    return true;
}

void VoiceRecorder::readAvailable()
{
    if (!m_active)
        return;
    // This stops on an encoder failure or once 60 s is reached.
    if (!drain() || m_milliseconds >= kMaxMilliseconds)
        stop();
}

void VoiceRecorder::stop()
{
    if (!m_active)
        return;
    m_active = false; // from here on readAvailable() does nothing, so nothing stops twice
    // The last buffered samples are encoded before the input is released.
    drain();
    if (m_input)
        disconnect(m_input.data(), nullptr, this, nullptr);
    m_input = nullptr;
    if (QAudioSource* source = m_source) {
        m_source = nullptr;
        source->stop();
        // deleteLater, because this can run inside a readyRead of the source's own device.
        source->deleteLater();
    }
    if (m_encoder) {
        m_recording = m_encoder->finish();
        // An empty result from finish() reports zero duration.
        m_milliseconds = m_recording.isEmpty() ? 0 : m_encoder->durationMilliseconds();
        m_encoder.reset();
    }
    emit stopped();
}

void VoiceRecorder::clear()
{
    m_recording.clear();
    m_milliseconds = 0;
}
