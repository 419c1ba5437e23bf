/*
 * The feedback screen: viewDidLoad builds the widgets under a dark top bar and lays them out at
 * fixed pixel sizes, while the chosen photo's bytes live in m_photo and the voice message lives in
 * the VoiceRecorder. updatePhoto and updateVoice refresh the widgets from that state and do
 * nothing before the view exists. send gathers text, photo and voice into one outbox message and
 * submits it. The outbox's callback then shows the outcome, re-enables sending and clears the form
 * unless nothing was kept.
 */
#include "platform/kits/FeedbackViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalFile.h"
#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/VoiceRecorder.h"
#include "platform/view/View.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// Content starts below the bar at kBarHeight + kMargin = 76.
constexpr int kBarHeight = 64; // status bar and navigation bar
constexpr int kMargin = 12;
constexpr int kRowHeight = 36;
constexpr int kPreviewSize = 72;

// Whole seconds only, so the remainder is dropped: 65432 ms gives 65 s, shown as "1:05".
QString voiceLength(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QLabel* plainLabel(QWidget* parent)
{
    // Plain-text format, so status and voice texts are never read as rich text.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

// Both helpers are parented to the controller and go with it; deleting the outbox during a post
// abandons it, so a pending callback never runs.
FeedbackViewController::FeedbackViewController(FeedbackComponent* component, QObject* parent)
    : ViewController(parent), m_outbox(new FeedbackOutbox(this)), m_recorder(new VoiceRecorder(this))
{
    // Read once: the screen keeps the configuration it was made with.
    if (component) {
        m_service = component->serviceAddress();
        m_audio = component->audioEnabled();
    }
    // The recorder's signals may arrive before the view exists; updateVoice returns early then.
    connect(m_recorder, &VoiceRecorder::durationChanged, this, &FeedbackViewController::updateVoice);
    connect(m_recorder, &VoiceRecorder::stopped, this, &FeedbackViewController::updateVoice);
}

FeedbackViewController::~FeedbackViewController() = default;

void FeedbackViewController::loadView()
{
    auto* v = new View;
    // The view takes the device's full bounds, which viewDidLoad and layoutContent then read as
    // its width.
    View::setFrame(v, DeviceProfile::current().bounds());
    v->setAutoFillBackground(true);
    QPalette palette = v->palette();
    palette.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
    v->setPalette(palette);
    setView(v);
}

void FeedbackViewController::viewDidLoad()
{
    QWidget* root = view();
    auto* bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("feedbackBar"));
    bar->setGeometry(0, 0, root->width(), kBarHeight);
    bar->setStyleSheet(QStringLiteral("#feedbackBar { background: #202020; }"));
    m_title = plainLabel(bar);
    m_title->setText(QStringLiteral("意见反馈"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    // The title sits from y = 20 to 64, filling the bar below its top 20 pixels.
    m_title->setGeometry(0, 20, root->width(), 44);
    const QString barButton = QStringLiteral("QPushButton { color: white; border: none; font-size: 16px; }"
                                             "QPushButton:disabled { color: #777; }");
    m_closeButton = new QPushButton(QStringLiteral("关闭"), bar);
    m_closeButton->setStyleSheet(barButton);
    m_closeButton->setGeometry(4, 20, 60, 44);
    connect(m_closeButton.data(), &QPushButton::clicked, this, &FeedbackViewController::close);
    // The desktop's back keys (Escape, Alt+Left) close the screen as this button does.
    setBackButton(m_closeButton);
    m_sendButton = new QPushButton(QStringLiteral("发送"), bar);
    m_sendButton->setStyleSheet(barButton);
    // The send button ends 4 pixels from the right edge, mirroring the close button at x = 4.
    m_sendButton->setGeometry(root->width() - 64, 20, 60, 44);
    connect(m_sendButton.data(), &QPushButton::clicked, this, &FeedbackViewController::send);

    m_text = new QPlainTextEdit(root);
    m_text->setPlaceholderText(QStringLiteral("请写下您的意见或建议"));
    m_text->setStyleSheet(QStringLiteral("background: white; border: 1px solid #ccc; font-size: 15px;"));

    m_photoButton = new QPushButton(QStringLiteral("添加图片"), root);
    connect(m_photoButton.data(), &QPushButton::clicked, this, &FeedbackViewController::choosePhoto);
    m_photoRemoveButton = new QPushButton(QStringLiteral("移除图片"), root);
    connect(m_photoRemoveButton.data(), &QPushButton::clicked, this, &FeedbackViewController::removePhoto);
    m_photoPreview = plainLabel(root);
    m_photoPreview->setAlignment(Qt::AlignCenter);
    m_photoPreview->setStyleSheet(QStringLiteral("background: white; border: 1px solid #ccc;"));

    m_voiceButton = new QPushButton(root);
    connect(m_voiceButton.data(), &QPushButton::clicked, this, &FeedbackViewController::toggleRecording);
    m_voiceRemoveButton = new QPushButton(QStringLiteral("删除语音"), root);
    connect(m_voiceRemoveButton.data(), &QPushButton::clicked, this, [this] {
        // The remove action refreshes the voice widgets itself, because this slot calls
        // updateVoice directly rather than waiting on a recorder signal.
        m_recorder->clear();
        updateVoice();
    });
    m_voiceLabel = plainLabel(root);

    m_status = plainLabel(root);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #333; font-size: 14px;"));

    // All widgets must exist before layout and the two updates, which set the initial button texts
    // and visibility.
    layoutContent();
    updatePhoto();
    updateVoice();
}

void FeedbackViewController::layoutContent()
{
    // At width 375: inner is 351, the text box sits at y 76, the photo row at 268 with the preview
    // at x 291, the voice row at 352, the voice label at 392 and the status at 428.
    const int width = view()->width();
    const int inner = width - 2 * kMargin;
    int y = kBarHeight + kMargin;
    m_text->setGeometry(kMargin, y, inner, 180);
    y += 180 + kMargin;
    m_photoButton->setGeometry(kMargin, y, 110, kRowHeight);
    m_photoRemoveButton->setGeometry(kMargin, y + kRowHeight + 4, 110, kRowHeight);
    m_photoPreview->setGeometry(width - kMargin - kPreviewSize, y, kPreviewSize, kPreviewSize);
    y += kPreviewSize + kMargin;
    m_voiceButton->setGeometry(kMargin, y, 180, kRowHeight);
    m_voiceRemoveButton->setGeometry(width - kMargin - 110, y, 110, kRowHeight);
    y += kRowHeight + 4;
    m_voiceLabel->setGeometry(kMargin, y, inner, 24);
    y += 24 + kMargin;
    m_status->setGeometry(kMargin, y, inner, 60);
}

void FeedbackViewController::viewWillDisappear(bool animated)
{
    // Let the base class do its part before the recording is stopped.
    ViewController::viewWillDisappear(animated);
    // Leaving the screen ends the recording: the microphone is never held by a closed screen.
    m_recorder->stop();
}

bool FeedbackViewController::setPhotoFile(const QString& path)
{
    // A chosen file is read only when it is a regular file of a sane size: a FIFO or a device picked
    // by mistake must not hold the screen.
    constexpr qint64 kMaxPhotoBytes = 64LL * 1024 * 1024;
    const LocalFile::Read file = LocalFile::read(path, kMaxPhotoBytes);
    // On any read failure the status says so and the current photo stays.
    if (!file.ok()) {
        setStatus(QStringLiteral("无法读取图片文件"));
        return false;
    }
    const QByteArray& bytes = file.bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes decide whether the file is a picture, whatever its extension.
    if (!reader.canRead() || !reader.size().isValid()) {
        setStatus(QStringLiteral("所选文件不是图片"));
        return false;
    }
    // The original file bytes are kept, not re-encoded, so the outbox gets the picture as it was
    // chosen.
    m_photo = bytes;
    setStatus({});
    updatePhoto();
    return true;
}

void FeedbackViewController::removePhoto()
{
    m_photo.clear();
    updatePhoto();
}

QString FeedbackViewController::photoFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the Pictures location is unknown or is not an existing
    // folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void FeedbackViewController::choosePhoto()
{
    // Only one dialog at a time; m_photoDialog becomes null once the dialog deletes itself on
    // close.
    if (m_photoDialog)
        return;
    // Non-blocking: the dialog answers through a signal, no nested event loop. Qt's own dialog (it
    // speaks the application's language) drawn inside the screen, so it fits the phone's window.
    auto* dialog = new QFileDialog(view(), QStringLiteral("选择图片"), photoFolder(),
                                   QStringLiteral("图片 (*.jpg *.jpeg *.png *.gif *.bmp *.webp)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // As a plain child widget, the dialog covers the content below the bar instead of opening its
    // own window.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setGeometry(view()->rect().adjusted(0, kBarHeight, 0, 0));
    dialog->setAutoFillBackground(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    m_photoDialog = dialog;
    // While the dialog shows, the back keys cancel it rather than closing the screen under it.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        // Without a button box or cancel button, the back keys keep closing the screen.
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
            setBackButton(cancel);
    }
    // Whichever way the dialog ends, the back keys go back to the close button.
    connect(dialog, &QDialog::finished, this, [this] { setBackButton(m_closeButton); });
    QPointer<FeedbackViewController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self)
            self->setPhotoFile(path);
    });
    // open() shows the dialog and returns at once; the choice arrives through fileSelected.
    dialog->open();
}

void FeedbackViewController::updatePhoto()
{
    if (!m_photoPreview)
        return;
    if (m_photo.isEmpty()) {
        m_photoPreview->setPixmap({});
        m_photoPreview->setText(QStringLiteral("无图片"));
    } else {
        // The preview is decoded again from the kept bytes on each update; scaling to 70 pixels
        // keeps it inside the 1-pixel border.
        QImage image = QImage::fromData(m_photo);
        m_photoPreview->setPixmap(QPixmap::fromImage(
            image.scaled(kPreviewSize - 2, kPreviewSize - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_photoButton->setText(m_photo.isEmpty() ? QStringLiteral("添加图片") : QStringLiteral("更换图片"));
    m_photoRemoveButton->setVisible(!m_photo.isEmpty());
}

void FeedbackViewController::toggleRecording()
{
    if (m_recorder->isRecording()) {
        m_recorder->stop();
    } else if (!m_recorder->start()) {
        setStatus(QStringLiteral("无法打开麦克风"));
    }
    updateVoice();
}

void FeedbackViewController::updateVoice()
{
    if (!m_voiceButton)
        return;
    const bool recording = m_recorder->isRecording();
    // While recording, the button stays enabled even if no microphone is reported any more, so the
    // recording can still be stopped.
    const bool available = m_audio && (recording || VoiceRecorder::microphoneAvailable());
    if (!m_audio)
        m_voiceButton->setText(QStringLiteral("语音留言未开启"));
    else if (!available)
        m_voiceButton->setText(QStringLiteral("没有可用的麦克风"));
    else if (recording)
        m_voiceButton->setText(QStringLiteral("停止录音 ") + voiceLength(m_recorder->durationMilliseconds()));
    else if (!m_recorder->recording().isEmpty())
        m_voiceButton->setText(QStringLiteral("重新录音"));
    else
        m_voiceButton->setText(QStringLiteral("开始录音"));
    m_voiceButton->setEnabled(available);
    // The label and remove button show only for a finished recording, not for one in progress.
    const bool hasVoice = !recording && !m_recorder->recording().isEmpty();
    m_voiceLabel->setText(
        hasVoice ? QStringLiteral("语音留言 ") + voiceLength(m_recorder->durationMilliseconds()) : QString());
    m_voiceRemoveButton->setVisible(hasVoice);
}

void FeedbackViewController::setStatus(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}

QString FeedbackViewController::textForOutcome(FeedbackOutbox::Outcome outcome)
{
    switch (outcome) {
    case FeedbackOutbox::Outcome::Sent:
        return QStringLiteral("反馈已发送，谢谢！");
    case FeedbackOutbox::Outcome::KeptNoService:
        return QStringLiteral("反馈已保存在本机，没有发送：未设置反馈服务地址");
    case FeedbackOutbox::Outcome::KeptBadService:
        return QStringLiteral("反馈已保存在本机，没有发送：反馈服务地址不是 http 或 https 地址");
    case FeedbackOutbox::Outcome::KeptNotSent:
        return QStringLiteral("发送失败，反馈已保存在本机");
    case FeedbackOutbox::Outcome::NotKept:
        return QStringLiteral("无法保存反馈，没有发送");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

void FeedbackViewController::send()
{
    // Called only for its effect, before any widget is touched.
    view();
    // While an outcome is pending, further sends are ignored, on top of the disabled button.
    if (m_sending)
        return;
    // Stopping first makes recording() and the duration cover the whole message.
    if (m_recorder->isRecording())
        m_recorder->stop();
    FeedbackOutbox::Message message;
    message.text = m_text->toPlainText();
    message.photo = m_photo;
    message.voice = m_recorder->recording();
    message.voiceMilliseconds = m_recorder->durationMilliseconds();
    // Whitespace-only text with no photo or voice counts as empty, so nothing is submitted.
    if (message.isEmpty()) {
        setStatus(QStringLiteral("请先写下意见，或添加图片、语音"));
        return;
    }
    m_sending = true;
    m_sendButton->setEnabled(false);
    // The wording depends only on whether an address is set: a non-http address still shows the
    // sending text.
    setStatus(m_service.isEmpty() ? QStringLiteral("正在保存…") : QStringLiteral("正在发送…"));
    QPointer<FeedbackViewController> self(this);
    // The outbox runs this later on the UI thread; the QPointer drops it if the screen is gone.
    m_outbox->submit(message, m_service, [self](FeedbackOutbox::Outcome outcome) {
        if (!self)
            return;
        self->m_sending = false;
        self->m_sendButton->setEnabled(true);
        self->setStatus(textForOutcome(outcome));
        // A kept message leaves the form, so a second tap does not keep it twice.
        if (outcome != FeedbackOutbox::Outcome::NotKept) {
            self->m_text->clear();
            self->removePhoto();
            self->m_recorder->clear();
            self->updateVoice();
        }
        // Emitted for every outcome, after the widgets show it.
        emit self->sendFinished(outcome);
    });
}

void FeedbackViewController::close()
{
    // Stops the microphone before the dismissal starts.
    m_recorder->stop();
    dismissViewControllerAnimated(true);
}

QString FeedbackViewController::messageText() const
{
    // Before the view is loaded, these accessors answer empty or false.
    return m_text ? m_text->toPlainText() : QString();
}

void FeedbackViewController::setMessageText(const QString& text)
{
    view();
    m_text->setPlainText(text);
}

QString FeedbackViewController::statusText() const
{
    return m_status ? m_status->text() : QString();
}

QString FeedbackViewController::voiceButtonText() const
{
    return m_voiceButton ? m_voiceButton->text() : QString();
}

bool FeedbackViewController::voiceButtonEnabled() const
{
    return m_voiceButton && m_voiceButton->isEnabled();
}
