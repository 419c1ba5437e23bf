// Saving pictures to the photo album: the bytes land unchanged under a new name with the picture's
// own extension, nothing is ever replaced, failures answer false, and the answer comes on the UI
// thread only while its context lives.
#include "platform/kits/PhotoAlbum.h"

#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

// Each test gets a fresh temporary home, and init points the album inside it; cleanup waits for
// the pool's workers and handles their posted answers before it clears the override and deletes
// the folder, so no save lands in a later test's album.
class tst_PhotoAlbum : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> home;

    // A folder inside the temporary home. A QDir that does not exist lists nothing, so savedFiles
    // reads as empty when a refused save made no folder.
    QString albumFolder() const { return home->path() + QStringLiteral("/Pictures/Lumivista"); }

    // Saves and waits for the answer; nullopt when none came.
    std::optional<bool> save(const QByteArray& bytes)
    {
        // The answer must come on this object's thread, which is the test thread running the event
        // loop below.
        QObject context;
        std::optional<bool> answer;
        bool onUiThread = false;
        PhotoAlbum::saveImageData(bytes, &context, [&](bool ok) {
            answer = ok;
            onUiThread = QThread::currentThread() == context.thread();
        });
        // Never inside the call.
        if (answer)
            return std::nullopt;
        // qWaitFor spins the event loop for up to 10 s, and that is what lets the queued answer be
        // delivered; no answer in that time reads as nullopt.
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
            return std::nullopt;
        // An answer from any other thread is treated as no answer, so a test expecting true or
        // false fails on it as well.
        if (!onUiThread)
            return std::nullopt;
        return answer;
    }

    QStringList savedFiles() const
    {
        return QDir(albumFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        // Set before any save, so every picture goes into this test's empty album folder.
        PhotoAlbum::setFolderOverride(albumFolder());
    }
    void cleanup()
    {
        // Saves run on the global thread pool. Waiting here, then handling their posted answers,
        // keeps a late write or answer from touching a home that is about to be deleted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        PhotoAlbum::setFolderOverride({});
        home.reset();
    }

    void defaultFolderIsALumivistaFolderUnderPictures()
    {
        // With no override the platform default is used. Only its shape is checked, a Lumivista
        // folder below some parent, since the real path depends on the machine.
        PhotoAlbum::setFolderOverride({});
        QVERIFY(PhotoAlbum::folder().endsWith(QStringLiteral("/Lumivista")));
        QVERIFY(PhotoAlbum::folder() != QStringLiteral("/Lumivista"));
    }

    void savesTheBytesUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        QTest::newRow("jpeg") << encodedImage(image, "JPEG") << "jpg";
        QTest::newRow("progressive jpeg") << encodedImage(image, "JPEG", true) << "jpg";
        QTest::newRow("png") << encodedImage(image, "PNG") << "png";
    }
    void savesTheBytesUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QCOMPARE(save(bytes), std::optional<bool>(true));
        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 1);
        // The extension follows the picture's format: both JPEG rows end in .jpg and the PNG row
        // in .png.
        QVERIFY2(files[0].endsWith(u'.' + extension), qPrintable(files[0]));
        QFile file(albumFolder() + u'/' + files[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // No temporary file is left behind.
        QCOMPARE(QDir(albumFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }

    void twoSavesNeverReplaceEachOtherNorAnExistingFile()
    {
        QImage a(8, 8, QImage::Format_RGB32);
        a.fill(Qt::red);
        QImage b(8, 8, QImage::Format_RGB32);
        b.fill(Qt::blue);
        const QByteArray first = encodedImage(a, "PNG");
        const QByteArray second = encodedImage(b, "PNG");
        // The first file exists before the race, so the two racing saves must also avoid its name.
        QCOMPARE(save(first), std::optional<bool>(true));
        const QString firstName = savedFiles().value(0);

        // Both at once: they race on the worker threads.
        QObject context;
        int answers = 0;
        int ok = 0;
        for (int i = 0; i < 2; ++i) {
            PhotoAlbum::saveImageData(second, &context, [&](bool saved) {
                ++answers;
                ok += saved ? 1 : 0;
            });
        }
        // Waits with the event loop running until both queued answers arrive; three files then
        // means each racing save chose its own name.
        QTRY_COMPARE(answers, 2);
        QCOMPARE(ok, 2);
        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 3);
        QFile firstFile(albumFolder() + u'/' + firstName);
        QVERIFY(firstFile.open(QIODevice::ReadOnly));
        QCOMPARE(firstFile.readAll(), first);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unwritable");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QByteArray png = encodedImage(image, "PNG");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("html error page") << QByteArray("<html><body>404</body></html>") << false;
        QTest::newRow("truncated header") << png.left(12) << false;
        QTest::newRow("unwritable folder") << png << true;
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unwritable);
        if (unwritable) {
            // A file where the album's parent folder should be: no folder can be made, even as root.
            QFile blocker(home->path() + QStringLiteral("/Pictures"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a folder");
        }
        // Empty bytes, an HTML page and a 12-byte PNG prefix are refused just as an unwritable
        // folder is: false, and no file.
        QCOMPARE(save(bytes), std::optional<bool>(false));
        QVERIFY(savedFiles().isEmpty());
    }

    void noAnswerOnceTheContextHasGone()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        auto context = std::make_unique<QObject>();
        int calls = 0;
        PhotoAlbum::saveImageData(encodedImage(image, "PNG"), context.get(), [&](bool) { ++calls; });
        // Destroyed before any answer could be handled, so the posted answer must be dropped.
        context.reset();
        // The barrier: the worker has finished and its answer has been posted and handled.
        QThreadPool::globalInstance()->waitForDone();
        // Delivers any event the finished worker posted, then runs the loop once more, so a call
        // would have happened by now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        // The picture itself was still saved.
        QCOMPARE(savedFiles().size(), 1);
    }
};

QTEST_MAIN(tst_PhotoAlbum)
#include "tst_photoalbum.moc"
