// The feedback screen: every message is kept in the outbox, posted when a service is configured, and
// the screen says which of the two happened; a photo must be a picture; the voice button says when
// there is no microphone; closing returns to the presenter.
#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/FeedbackOutbox.h"
#include "platform/kits/FeedbackViewController.h"
#include "platform/kits/OpusVoiceEncoder.h"
#include "platform/kits/VoiceRecorder.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

// Declaring the enum lets QFETCH columns and QVariant hold FeedbackOutbox::Outcome; initTestCase
// also registers it at run time so QSignalSpy can keep the argument.
Q_DECLARE_METATYPE(FeedbackOutbox::Outcome)

class tst_FeedbackViewController : public QObject
{
    Q_OBJECT

private:
    // init() creates a fresh screen, content server and temporary folder for each test, and
    // cleanup() destroys them.
    std::unique_ptr<ScreenTestFixture> screen;
    std::unique_ptr<TestContentServer> server;
    std::unique_ptr<QTemporaryDir> outbox;
    // The component lives across tests, so init() resets its service address and voice switch
    // before each one.
    FeedbackComponent component;
    // These QPointer fields turn null when their object is deleted, which the closing tests wait
    // for.
    QPointer<ViewController> root;
    QPointer<FeedbackViewController> feedback;

    void present()
    {
        // A new root each time becomes the window's root and presents the feedback screen without
        // animation, so it is shown at once.
        root = new ViewController;
        screen->window()->setRootViewController(root);
        feedback = qobject_cast<FeedbackViewController*>(component.feedbackViewController());
        // The cast gives null unless the component hands out a FeedbackViewController.
        QVERIFY(feedback);
        root->presentViewControllerAnimated(feedback, false);
        QCOMPARE(root->presentedViewController(), feedback.data());
    }

    QString photoFile()
    {
        // A 40 by 30 image of one colour, saved as PNG. Each call writes the same bytes to the
        // same path, so a later call can be read to compare with what was kept.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString path = outbox->path() + QStringLiteral("/chosen.png");
        QFile file(path);
        // If the file cannot be opened, the path is still returned, and setPhotoFile then gets a
        // missing file.
        if (file.open(QIODevice::WriteOnly))
            file.write(encodedImage(image, "PNG"));
        return path;
    }

    QStringList keptMessages() const
    {
        // Each kept message is one subfolder of the outbox folder; its name is what keptRecord
        // takes.
        return QDir(FeedbackOutbox::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QJsonObject keptRecord(const QString& folder) const
    {
        QFile file(FeedbackOutbox::folder() + u'/' + folder + QStringLiteral("/message.json"));
        // A missing or unreadable record gives an empty object, whose "sent" reads as false.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private slots:
    void initTestCase() { qRegisterMetaType<FeedbackOutbox::Outcome>(); }
    void init()
    {
        screen = std::make_unique<ScreenTestFixture>();
        server = std::make_unique<TestContentServer>();
        outbox = std::make_unique<QTemporaryDir>();
        // Messages are kept in the temporary folder, so nothing is kept outside the test.
        FeedbackOutbox::setFolderOverride(outbox->path() + QStringLiteral("/outbox"));
        // There is no microphone by default; the voice button test turns one on for some rows.
        VoiceRecorder::setMicrophoneAvailableOverride(false);
        // An empty address means no service until a test sets one.
        component.setServiceAddress({});
        component.setAudioEnabled(true);
    }
    void cleanup()
    {
        server.reset(); // ends stalled answers first
        screen.reset();
        // The overrides are undone before the folder they point into is removed.
        VoiceRecorder::setMicrophoneAvailableOverride(std::nullopt);
        FeedbackOutbox::setFolderOverride({});
        outbox.reset();
    }

    void messageIsKeptAndSentOnlyWhenTheServiceTakesIt_data()
    {
        QTest::addColumn<QString>("service"); // "server" for the test server's /feedback
        QTest::addColumn<int>("status");
        QTest::addColumn<FeedbackOutbox::Outcome>("outcome");
        using O = FeedbackOutbox::Outcome;
        QTest::newRow("no service") << "" << 0 << O::KeptNoService;
        // ftp, a missing host and plain words are all set addresses that cannot be used, so they
        // get KeptBadService and not KeptNoService.
        QTest::newRow("not http") << "ftp://127.0.0.1/feedback" << 0 << O::KeptBadService;
        QTest::newRow("no host") << "http:///feedback" << 0 << O::KeptBadService;
        QTest::newRow("not an address") << "feedback service" << 0 << O::KeptBadService;
        QTest::newRow("accepted") << "server" << 200 << O::Sent;
        QTest::newRow("accepted, no content") << "server" << 204 << O::Sent;
        QTest::newRow("server error") << "server" << 500 << O::KeptNotSent;
        QTest::newRow("not found") << "server" << 404 << O::KeptNotSent;
        // "closed" points at a port where nothing listens.
        QTest::newRow("nobody listening") << "closed" << 0 << O::KeptNotSent;
        // The service only points elsewhere: 301, 302 and 303 would turn the post into a GET without
        // the message, so they are not followed; 307 and 308 carry the message on.
        QTest::newRow("moved permanently") << "server" << 301 << O::KeptNotSent;
        QTest::newRow("found") << "server" << 302 << O::KeptNotSent;
        QTest::newRow("see other") << "server" << 303 << O::KeptNotSent;
        QTest::newRow("temporary redirect") << "server" << 307 << O::Sent;
        QTest::newRow("permanent redirect") << "server" << 308 << O::Sent;
        // "loop" answers 307 pointing back at /feedback, so the post repeats until the redirect
        // limit is reached.
        QTest::newRow("redirect loop") << "loop" << 307 << O::KeptNotSent;
    }
    void messageIsKeptAndSentOnlyWhenTheServiceTakesIt()
    {
        QFETCH(QString, service);
        QFETCH(int, status);
        QFETCH(FeedbackOutbox::Outcome, outcome);
        // For "server", "loop" and "closed" this address is replaced below; for the other rows the
        // column itself is the address.
        QUrl address(service);
        // Every 3xx status gets a Location header, and a /took path that answers 200.
        const bool redirect = status >= 300 && status < 400;
        if (service == u"server" || service == u"loop") {
            address = server->url(QStringLiteral("/feedback"));
            TestContentServer::Response answer;
            answer.status = status;
            // A 204 answer carries no body.
            answer.body = status == 204 ? QByteArray() : "ok";
            if (redirect) {
                // The loop sends each redirect back to /feedback; every other redirect points at
                // /took.
                answer.headers = {{"Location", service == u"loop" ? "/feedback" : "/took"}};
                server->setBody(QStringLiteral("/took"), "ok", 200);
            }
            server->setResponse(QStringLiteral("/feedback"), answer);
        } else if (service == u"closed") {
            address =
                QUrl(QStringLiteral("http://127.0.0.1:%1/feedback").arg(TestContentServer::closedPort()));
        }
        component.setServiceAddress(address);
        present();
        // The text holds '&', '%' and '%1', so any escaping or argument filling on the way would
        // show in the kept record and in the upload.
        feedback->setMessageText(QStringLiteral("相册打不开 & 100% %1"));
        QVERIFY(feedback->setPhotoFile(photoFile()));
        QSignalSpy finished(feedback.data(), &FeedbackViewController::sendFinished);
        feedback->send();
        // Even with no service, the outcome comes later and never inside send().
        QVERIFY(finished.isEmpty());
        // This allows up to ten seconds of wall time for the post and its redirects.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished[0][0].value<FeedbackOutbox::Outcome>(), outcome);
        QCOMPARE(feedback->statusText(), FeedbackViewController::textForOutcome(outcome));
        // A set address that cannot be used is not reported as no address at all.
        QCOMPARE(feedback->statusText().contains(QStringLiteral("未设置反馈服务地址")),
                 outcome == FeedbackOutbox::Outcome::KeptNoService);

        // Kept whatever happened to the post, and marked sent only when it was.
        const QStringList kept = keptMessages();
        // Exactly one message folder exists, whatever the outcome.
        QCOMPARE(kept.size(), 1);
        const QJsonObject record = keptRecord(kept[0]);
        QCOMPARE(record.value(QStringLiteral("text")).toString(), QStringLiteral("相册打不开 & 100% %1"));
        QCOMPARE(record.value(QStringLiteral("sent")).toBool(), outcome == FeedbackOutbox::Outcome::Sent);
        QFile photo(FeedbackOutbox::folder() + u'/' + kept[0] + QStringLiteral("/photo.png"));
        QVERIFY(photo.open(QIODevice::ReadOnly));
        // photoFile() writes the same image again and returns its path, so its bytes stand for the
        // photo that was chosen.
        QFile chosen(photoFile());
        QVERIFY(chosen.open(QIODevice::ReadOnly));
        QCOMPARE(photo.readAll(), chosen.readAll());

        const QList<TestContentServer::Upload> uploads = server->uploads();
        // Only 307 and 308 send the post on to the Location.
        const bool carriedOn = status == 307 || status == 308;
        // The expected posts: the loop posts once plus once per allowed redirect; an unusable or
        // closed service gets none here; 307 or 308 gives two, to /feedback and then /took; any
        // other server answer gives one.
        const int posts = service == u"loop"     ? 1 + FeedbackOutbox::kMaxRedirects
                          : service != u"server" ? 0
                          : carriedOn            ? 2
                                                 : 1;
        QCOMPARE(uploads.size(), posts);
        // Nothing but the posts reached the service (no GET of a redirect's target).
        QCOMPARE(server->requestCount(QStringLiteral("/took")), carriedOn && service == u"server" ? 1 : 0);
        for (const TestContentServer::Upload& upload : uploads) {
            QCOMPARE(upload.parts.value(QStringLiteral("text")),
                     QStringLiteral("相册打不开 & 100% %1").toUtf8());
            // With two uploads the second one went to /took; every other upload went to /feedback.
            QCOMPARE(upload.path, uploads.size() == 2 && &upload == &uploads.last()
                                      ? QStringLiteral("/took")
                                      : QStringLiteral("/feedback"));
        }
        if (!uploads.isEmpty()) {
            // The first post is multipart form data with text and photo parts and, since nothing
            // was recorded, no voice part.
            QVERIFY(uploads[0].contentType.startsWith("multipart/form-data"));
            QCOMPARE(uploads[0].parts.value(QStringLiteral("text")),
                     QStringLiteral("相册打不开 & 100% %1").toUtf8());
            // The earlier readAll left the file at its end; seek(0) lets it be read again from the
            // start.
            chosen.seek(0);
            QCOMPARE(uploads[0].parts.value(QStringLiteral("photo")), chosen.readAll());
            QVERIFY(!uploads[0].parts.contains(QStringLiteral("voice")));
        }
        // A kept message leaves the form empty.
        QVERIFY(feedback->messageText().isEmpty());
        QVERIFY(!feedback->hasPhoto());
    }

    // The service took the message but its outbox mark cannot be written: the screen says it was
    // sent, so the user does not send it a second time.
    void acceptedMessageThatCannotBeMarkedSaysSent()
    {
        // The server holds its answer, so the record can be changed while the post is in flight.
        TestContentServer::Response held;
        held.stall = true;
        server->setResponse(QStringLiteral("/feedback"), held);
        component.setServiceAddress(server->url(QStringLiteral("/feedback")));
        present();
        feedback->setMessageText(QStringLiteral("好"));
        QSignalSpy finished(feedback.data(), &FeedbackViewController::sendFinished);
        feedback->send();
        // Once the server holds the request, the message has already been kept, because its folder
        // is read right after.
        QTRY_COMPARE_WITH_TIMEOUT(server->stalledCount(), 1, 10000);
        // The kept record is replaced by a folder: it can be neither read nor written.
        const QStringList kept = keptMessages();
        QCOMPARE(kept.size(), 1);
        const QString record = FeedbackOutbox::folder() + u'/' + kept[0] + QStringLiteral("/message.json");
        QVERIFY(QFile::remove(record));
        // A folder at the record's path makes both reading and rewriting the record fail.
        QVERIFY(QDir().mkdir(record));
        // Releasing the answer lets the service accept the message while its mark can no longer be
        // written.
        server->releaseStalled();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished[0][0].value<FeedbackOutbox::Outcome>(), FeedbackOutbox::Outcome::Sent);
        QCOMPARE(feedback->statusText(), QStringLiteral("反馈已发送，谢谢！"));
    }

    void voiceMessageIsKeptAndPostedAsOggOpus()
    {
        OpusVoiceEncoder encoder;
        // 8000 samples of silence come out as 500 ms below, so the encoder counts 16 samples per
        // millisecond.
        std::vector<qint16> silence(8000, 0);
        QVERIFY(encoder.write(silence.data(), int(silence.size())));
        FeedbackOutbox::Message message;
        message.voice = encoder.finish();
        message.voiceMilliseconds = encoder.durationMilliseconds();
        QVERIFY(!message.voice.isEmpty());
        server->setBody(QStringLiteral("/feedback"), "ok");
        // This test drives FeedbackOutbox directly, without the screen.
        FeedbackOutbox outboxObject;
        std::optional<FeedbackOutbox::Outcome> outcome;
        outboxObject.submit(message, server->url(QStringLiteral("/feedback")),
                            [&](FeedbackOutbox::Outcome o) { outcome = o; });
        // submit() returns before the callback runs.
        QVERIFY(!outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(*outcome, FeedbackOutbox::Outcome::Sent);
        // lastMessageFolder() is the folder of the message just submitted, and the voice is kept
        // there as voice.opus.
        QFile kept(outboxObject.lastMessageFolder() + QStringLiteral("/voice.opus"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), message.voice);
        const QJsonObject record = keptRecord(QFileInfo(outboxObject.lastMessageFolder()).fileName());
        QCOMPARE(record.value(QStringLiteral("voiceMilliseconds")).toInteger(), 500);
        QCOMPARE(server->uploads().size(), 1);
        QCOMPARE(server->uploads()[0].parts.value(QStringLiteral("voice")), message.voice);
        // The duration is posted as the decimal text of its milliseconds, and the empty text still
        // goes as an empty part.
        QCOMPARE(server->uploads()[0].parts.value(QStringLiteral("voiceMilliseconds")), QByteArray("500"));
        QCOMPARE(server->uploads()[0].parts.value(QStringLiteral("text")), QByteArray());
    }

    void longReplyEndsThePostByItsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<FeedbackOutbox::Outcome>("outcome");
        QTest::newRow("accepted") << 200 << FeedbackOutbox::Outcome::Sent;
        QTest::newRow("refused") << 500 << FeedbackOutbox::Outcome::KeptNotSent;
    }

    void longReplyEndsThePostByItsStatus()
    {
        // Megabytes of answer, the end of which never comes: the outbox does not wait for it (nor
        // keep it), the status has said everything.
        QFETCH(int, status);
        QFETCH(FeedbackOutbox::Outcome, outcome);
        TestContentServer::Response endless;
        endless.status = status;
        // The body is 8 MiB, of which the server sends 4 MiB and then stalls.
        endless.body = QByteArray(8 << 20, 'x');
        endless.stallAfterBytes = 4 << 20;
        server->setResponse(QStringLiteral("/feedback"), endless);
        FeedbackOutbox::Message message;
        message.text = QStringLiteral("hello");
        FeedbackOutbox outboxObject;
        std::optional<FeedbackOutbox::Outcome> answered;
        outboxObject.submit(message, server->url(QStringLiteral("/feedback")),
                            [&](FeedbackOutbox::Outcome o) { answered = o; });
        QTRY_VERIFY_WITH_TIMEOUT(answered.has_value(), 10000);
        QCOMPARE(*answered, outcome);
        const QJsonObject record = keptRecord(QFileInfo(outboxObject.lastMessageFolder()).fileName());
        // The sent mark follows the status and not the body, which is never read to its end.
        QCOMPARE(record.value(QStringLiteral("sent")).toBool(), outcome == FeedbackOutbox::Outcome::Sent);
    }

    void emptyMessageIsNeitherKeptNorSent()
    {
        component.setServiceAddress(server->url(QStringLiteral("/feedback")));
        server->setBody(QStringLiteral("/feedback"), "ok");
        present();
        // Text made only of blanks and a line break counts as no text.
        feedback->setMessageText(QStringLiteral("  \n "));
        QSignalSpy finished(feedback.data(), &FeedbackViewController::sendFinished);
        feedback->send();
        // The hint shows at once; nothing is kept and sendFinished never fires.
        QCOMPARE(feedback->statusText(), QStringLiteral("请先写下意见，或添加图片、语音"));
        QVERIFY(keptMessages().isEmpty());
        QCOMPARE(finished.size(), 0);
    }

    void unanswerablePostTimesOutOnTheClock()
    {
        TestContentServer::Response stalled;
        stalled.stall = true;
        server->setResponse(QStringLiteral("/feedback"), stalled);
        component.setServiceAddress(server->url(QStringLiteral("/feedback")));
        present();
        feedback->setMessageText(QStringLiteral("hello"));
        QSignalSpy finished(feedback.data(), &FeedbackViewController::sendFinished);
        feedback->send();
        // QTRY_COMPARE waits in wall time for the request to reach the server; the time-out below
        // runs on the fixture's clock.
        QTRY_COMPARE(server->stalledCount(), 1);
        // Advancing the fixture's clock to 0.1 s short of kPostTimeOutSeconds must not end the
        // post; processEvents lets any due timer fire.
        screen->clock().advance(FeedbackOutbox::kPostTimeOutSeconds - 0.1);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        // The last 0.1 s reaches the limit, and the post ends as kept but not sent.
        screen->clock().advance(0.1);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<FeedbackOutbox::Outcome>(), FeedbackOutbox::Outcome::KeptNotSent);
        // value(0) gives an empty name if nothing was kept, and the record then reads as not sent.
        QCOMPARE(keptRecord(keptMessages().value(0)).value(QStringLiteral("sent")).toBool(), false);
    }

    void closingWhilePostingKeepsTheMessage()
    {
        TestContentServer::Response stalled;
        stalled.stall = true;
        server->setResponse(QStringLiteral("/feedback"), stalled);
        component.setServiceAddress(server->url(QStringLiteral("/feedback")));
        present();
        feedback->setMessageText(QStringLiteral("bye"));
        feedback->send();
        QTRY_COMPARE(server->stalledCount(), 1);
        // The screen is closed while the post is still waiting.
        feedback->close();
        // One second on the clock covers the dismissal. The controller is then deleted, which the
        // QPointer shows.
        screen->clock().advance(1);
        QTRY_VERIFY(!feedback);
        QVERIFY(!root->presentedViewController());
        // The answer arrives only after the screen is gone, and the message stays kept and unsent.
        server->releaseStalled();
        QCOMPARE(keptMessages().size(), 1);
        QCOMPARE(keptRecord(keptMessages()[0]).value(QStringLiteral("sent")).toBool(), false);
    }

    void photoMustBeAPicture_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("status");
        QTest::newRow("text file") << QByteArray("hello") << QStringLiteral("所选文件不是图片");
        // An empty content writes no file, so the path does not exist at all.
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("无法读取图片文件");
        // Chosen by mistake: read without blocking (nothing writes to it), and refused.
        QTest::newRow("FIFO") << QByteArray("<fifo>") << QStringLiteral("无法读取图片文件");
    }
    void photoMustBeAPicture()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, status);
        present();
        // A valid photo is set first, so the test can see that the refusal below keeps it.
        QVERIFY(feedback->setPhotoFile(photoFile()));
        const QString path = outbox->path() + QStringLiteral("/not-a-picture.txt");
        // The "<fifo>" content is a marker: it makes a FIFO at the path instead of a file.
        if (content == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!feedback->setPhotoFile(path));
        QCOMPARE(feedback->statusText(), status);
        QVERIFY(feedback->hasPhoto()); // the earlier photo stays
    }

    void voiceButtonSaysWhyItCannotRecord_data()
    {
        QTest::addColumn<bool>("audioEnabled");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no microphone") << true << false << QStringLiteral("没有可用的麦克风") << false;
        // With the voice switch off, the button says so even when a microphone is present.
        QTest::newRow("voice switched off") << false << true << QStringLiteral("语音留言未开启") << false;
        QTest::newRow("ready") << true << true << QStringLiteral("开始录音") << true;
    }
    void voiceButtonSaysWhyItCannotRecord()
    {
        QFETCH(bool, audioEnabled);
        QFETCH(bool, microphone);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        component.setAudioEnabled(audioEnabled);
        // The switch and the override are set before present(), and the button is read right after
        // it.
        VoiceRecorder::setMicrophoneAvailableOverride(microphone);
        present();
        QCOMPARE(feedback->voiceButtonText(), text);
        QCOMPARE(feedback->voiceButtonEnabled(), enabled);
    }

    void staysInPortrait()
    {
        present();
        // rotateTo returns false; the screen does not rotate, and its view keeps the portrait
        // width of 375.
        QVERIFY(!screen->window()->rotateTo(DeviceProfile::LandscapeRight));
        QCOMPARE(feedback->view()->width(), 375);
    }

    void closeReturnsToThePresenter()
    {
        present();
        feedback->close();
        // The dismissal runs on the fixture's clock, and one second lets it finish.
        screen->clock().advance(1);
        QVERIFY(!root->presentedViewController());
        QTRY_VERIFY(!feedback);
        // Only the presented screen is deleted; the presenter stays.
        QVERIFY(root);
    }

    // The desktop's back keys close the screen as its close button does; while the photo dialog
    // shows, they cancel the dialog first.
    void backKeysClose_data()
    {
        // Key and modifiers are kept as int in the data columns and cast back to Qt types when
        // pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeysClose()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        present();
        Window* window = screen->window();
        window->activateWindow();
        // The window must be active for the key clicks to reach it.
        QVERIFY(QTest::qWaitForWindowActive(window));

        photoButton()->click();
        // The dialog is a child of the screen's view, so it is looked up there.
        QPointer<QFileDialog> dialog = feedback->view()->findChild<QFileDialog*>();
        QVERIFY(dialog);
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The first key press cancels the dialog, which may end up hidden or deleted, and the
        // screen stays presented.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(root->presentedViewController(), feedback.data());

        // A second press, with no dialog showing, closes the screen.
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        screen->clock().advance(1);
        QVERIFY(!root->presentedViewController());
    }

    // The photo's file dialog is drawn inside the phone's window, below the screen's bar, and opens
    // in the user's Pictures folder.
    void photoDialogFitsTheWindowAndOpensInPictures()
    {
        QTemporaryDir config;
        const QString pictures = config.filePath(QStringLiteral("我的图片"));
        QVERIFY(QDir().mkpath(pictures));
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // A user-dirs.dirs file in the temporary config folder names the Pictures folder, which
        // has a non-ASCII name.
        dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
        dirs.close();
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME points at the temporary folder only until the click; right after it, the
        // saved value or its absence is restored.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        present();
        photoButton()->click();
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);

        auto* dialog = feedback->view()->findChild<QFileDialog*>();
        QVERIFY(dialog);
        // The dialog is a widget inside the window, not a window of its own.
        QVERIFY(!dialog->isWindow());
        QVERIFY(dialog->isVisible());
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
        const QRect inWindow(dialog->mapTo(screen->window(), QPoint(0, 0)), dialog->size());
        QVERIFY(screen->window()->rect().contains(inWindow));
        // Its top is at 64 pixels or lower, below the screen's bar.
        QVERIFY(inWindow.top() >= 64);
        // What the window shows in its middle is the dialog.
        QWidget* hit = screen->window()->childAt(screen->window()->rect().center());
        // The widget under the centre may be the dialog itself or any of its children.
        QVERIFY(hit == dialog || dialog->isAncestorOf(hit));
        // A second tap while it shows opens no second dialog.
        photoButton()->click();
        QCOMPARE(feedback->view()->findChildren<QFileDialog*>().size(), 1);
        // Rejecting closes the dialog before the test ends.
        dialog->reject();
    }

private:
    QPushButton* photoButton() const
    {
        // The photo button is found by either of its two labels, one for adding a picture and one
        // for changing it; the result is nullptr if neither is shown.
        const auto buttons = feedback->view()->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->text() == u"添加图片" || button->text() == u"更换图片")
                return button;
        }
        return nullptr;
    }
};

QTEST_MAIN(tst_FeedbackViewController)
#include "tst_feedbackviewcontroller.moc"
