#pragma once

#include "platform/kits/FeedbackOutbox.h"
#include "platform/view/ViewController.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

class FeedbackComponent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class VoiceRecorder;

// The feedback component's screen, presented modally: a text message, an optional photo chosen from
// a file and an optional voice message, kept in the outbox and posted to the feedback service when
// one is configured. It says which of the two happened.
class FeedbackViewController : public ViewController
{
    Q_OBJECT
public:
    explicit FeedbackViewController(FeedbackComponent* component, QObject* parent = nullptr);
    ~FeedbackViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Laid out for portrait only, like the settings screen that presents it.
    bool shouldAutorotate() override { return false; }
    int supportedInterfaceOrientations() override { return DeviceProfile::MaskPortrait; }

    // Takes the picture in `path` as the message's photo; false (and the photo unchanged) when the
    // file cannot be read or is not a picture. The file dialog ends here.
    bool setPhotoFile(const QString& path);
    void removePhoto();
    // Starts or stops the voice recording (the voice button).
    void toggleRecording();
    // Keeps the message and posts it when a service is configured (the send button).
    void send();
    // Dismisses the screen (the close button); a recording in progress is dropped.
    void close();

    QString messageText() const;
    void setMessageText(const QString& text);
    QString statusText() const;
    QString voiceButtonText() const;
    bool voiceButtonEnabled() const;
    bool hasPhoto() const { return !m_photo.isEmpty(); }

    static QString textForOutcome(FeedbackOutbox::Outcome outcome);
    // Where the photo's file dialog opens: the user's Pictures folder, else the home folder.
    static QString photoFolder();

signals:
    // The send button's message has been dealt with (kept, sent, or neither).
    void sendFinished(FeedbackOutbox::Outcome outcome);

private:
    void choosePhoto();
    void updateVoice();
    void updatePhoto();
    void setStatus(const QString& text);
    void layoutContent();

    QUrl m_service;
    bool m_audio = true;
    FeedbackOutbox* m_outbox = nullptr;
    VoiceRecorder* m_recorder = nullptr;
    QByteArray m_photo;
    bool m_sending = false;

    QPointer<QLabel> m_title;
    QPointer<QPushButton> m_closeButton;
    QPointer<QPushButton> m_sendButton;
    QPointer<QPlainTextEdit> m_text;
    QPointer<QPushButton> m_photoButton;
    QPointer<QPushButton> m_photoRemoveButton;
    QPointer<QLabel> m_photoPreview;
    QPointer<QPushButton> m_voiceButton;
    QPointer<QPushButton> m_voiceRemoveButton;
    QPointer<QLabel> m_voiceLabel;
    QPointer<QLabel> m_status;
    QPointer<QWidget> m_photoDialog;
};
