#include "platform/kits/VoiceRecorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace {
std::optional<bool>& availableOverride()
{
    static std::optional<bool> value;
    return value;
}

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

bool VoiceRecorder::microphoneAvailable()
{
    if (availableOverride())
        return *availableOverride();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    return !device.isNull() && device.isFormatSupported(voiceFormat());
}

void VoiceRecorder::setMicrophoneAvailableOverride(std::optional<bool> available)
{
    availableOverride() = available;
}

bool VoiceRecorder::start()
{
    stop();
    clear();
    if (!microphoneAvailable())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    m_encoder = std::make_unique<OpusVoiceEncoder>();
    if (!m_encoder->isValid()) {
        m_encoder.reset();
        return false;
    }
    m_source = new QAudioSource(device, voiceFormat(), this);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_encoder.reset();
        return false;
    }
    connect(m_input.data(), &QIODevice::readyRead, this, &VoiceRecorder::readAvailable);
    return true;
}

void VoiceRecorder::readAvailable()
{
    if (!m_source || !m_input || !m_encoder)
        return;
    const QByteArray pcm = m_input->readAll();
    if (pcm.isEmpty())
        return;
    if (!m_encoder->write(pcm)) {
        stop();
        return;
    }
    m_milliseconds = m_encoder->durationMilliseconds();
    emit durationChanged(m_milliseconds);
    if (m_milliseconds >= kMaxMilliseconds)
        stop();
}

void VoiceRecorder::stop()
{
    if (!m_source)
        return;
    QAudioSource* source = m_source;
    m_source = nullptr; // from here on readAvailable() does nothing, so a failure cannot stop twice
    if (m_input && m_encoder)
        m_encoder->write(m_input->readAll());
    source->stop();
    source->deleteLater();
    m_input = nullptr;
    if (m_encoder) {
        m_recording = m_encoder->finish();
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
