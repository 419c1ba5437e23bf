// Layout resources: views, their properties and outlets come out of a small JSON file; a class the
// application registers is built by name; broken files make nothing; the owner keeps what nobody took.
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/View.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

// A cell class of the kind the application registers, with its own outlet member.
class PhotoCell : public TableViewCell
{
    Q_OBJECT
public:
    using TableViewCell::TableViewCell;
    // Filled by the test from the "photo" outlet. A QPointer turns null if the ImageView is
    // deleted.
    QPointer<ImageView> photo;
};

// Two top-level objects in file order, a spare View and then the cell. Colours come either as RGB
// arrays or as "#80ff0000" strings, where the leading 80 is the alpha (128) that the strip's check
// expects. The title's markup string is used to show that text is kept as plain text.
const char* const kCellLayout = R"({
  "objects": [
    { "class": "View", "frame": [0, 0, 10, 10], "outlet": "spare" },
    { "class": "PhotoCell", "reuseIdentifier": "cell", "style": "subtitle", "selectionStyle": "none",
      "frame": [0, 0, 320, 270], "backgroundColor": [220, 223, 226],
      "subviews": [
        { "class": "ImageView", "frame": [10, 10, 300, 200], "image": "logo2",
          "contentMode": "scaleAspectFill", "outlet": "photo", "tag": 7 },
        { "class": "Label", "frame": [10, 215, 260, 30], "text": "<b>Title</b>", "fontSize": 15,
          "bold": true, "textColor": "#336699", "alignment": "center", "outlet": "title" },
        { "class": "ImageView", "frame": [290, 220, 20, 20], "alpha": 0.5, "hidden": true,
          "outlet": "marker" },
        { "class": "View", "frame": [0, 250, 320, 20], "backgroundColor": "#80ff0000", "cornerRadius": 4,
          "subviews": [ { "class": "ImageButton", "frame": [2, 2, 40, 16], "image": "back-nor",
                          "highlightedImage": "back-down", "outlet": "button" } ] }
      ] }
  ]
})";

} // namespace

class tst_LayoutResource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The folder override makes load(name) read name.json from this temporary directory, which
        // write() fills. The cell class must be registered before any load so "PhotoCell" can be
        // built by name.
        QVERIFY(folder.isValid());
        LayoutResource::setFolderOverride(folder.path());
        LayoutResource::registerCellClass<PhotoCell>(QStringLiteral("PhotoCell"));
        write(QStringLiteral("PhotoCell"), kCellLayout);
        // Reading a FIFO would block until something writes to it.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("Fifo.json"))).constData(), 0600),
                 0);
        // 2 << 20 is 2,097,152 spaces, just over 2 MiB, which the broken-resource table expects
        // load to refuse.
        write(QStringLiteral("Huge"), R"({"objects": [)" + QByteArray(2 << 20, ' ') + "]}");
    }
    void cleanupTestCase() { LayoutResource::setFolderOverride({}); }

    void buildsViewsPropertiesAndOutlets()
    {
        auto result = LayoutResource::load(QStringLiteral("PhotoCell"));
        QVERIFY2(result.isValid(), qPrintable(result.error));
        QCOMPARE(result.topLevelObjects.size(), 2);
        // No owner was passed, so the test takes both top-level objects itself; unique_ptr deletes
        // them when the test ends.
        std::unique_ptr<QWidget> spare(result.topLevelObjects.first());
        std::unique_ptr<PhotoCell> cell(qobject_cast<PhotoCell*>(result.topLevelObjects.last()));
        QVERIFY(cell);
        QCOMPARE(result.outlet<View>(QStringLiteral("spare")), spare.get());
        QCOMPARE(cell->reuseIdentifier(), QStringLiteral("cell"));
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
        QCOMPARE(View::frame(cell.get()), QRectF(0, 0, 320, 270));
        QCOMPARE(cell->backgroundColor(), QColor(220, 223, 226));

        // Subviews go into the cell's content view, with their properties.
        auto* photo = result.outlet<ImageView>(QStringLiteral("photo"));
        QVERIFY(photo);
        QCOMPARE(photo->parentWidget(), cell->contentView());
        QCOMPARE(View::frame(photo), QRectF(10, 10, 300, 200));
        QCOMPARE(photo->contentMode(), ImageView::ContentMode::ScaleAspectFill);
        QVERIFY(!photo->image().isNull());
        // Tag 7 is found by searching down from the cell, through its content view.
        QCOMPARE(View::viewWithTag(cell.get(), 7), photo);

        auto* title = result.outlet<Label>(QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("<b>Title</b>"));
        // The markup string stays plain text, so its tags show literally.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->font().pixelSize(), 15);
        QVERIFY(title->font().bold());
        QCOMPARE(title->textColor(), QColor(0x33, 0x66, 0x99));
        // Masking keeps only the horizontal bits, since the alignment may also carry a vertical
        // flag.
        QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

        auto* marker = result.outlet<ImageView>(QStringLiteral("marker"));
        QCOMPARE(View::alpha(marker), 0.5);
        QVERIFY(View::isHidden(marker));

        auto* button = result.outlet<ImageButton>(QStringLiteral("button"));
        QVERIFY(button);
        QVERIFY(!button->backgroundImage(ImageButton::Highlighted).isNull());
        auto* strip = qobject_cast<View*>(button->parentWidget());
        QCOMPARE(strip->backgroundColor(), QColor(255, 0, 0, 128));
        QCOMPARE(strip->cornerRadius(), 4.0);
        QCOMPARE(strip->parentWidget(), cell->contentView());

        // The application fills its own members from the outlets.
        cell->photo = photo;
        QVERIFY(cell->photo);
    }

    void brokenResourcesMakeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("json");
        // Every "Broken" row rewrites the same file. The unknown-class row fails only after an
        // outer View could already have been built.
        QTest::newRow("not JSON") << QStringLiteral("Broken") << QByteArray("{ objects: ");
        QTest::newRow("no objects") << QStringLiteral("Broken") << QByteArray(R"({"views": []})");
        QTest::newRow("unknown class")
            << QStringLiteral("Broken")
            << QByteArray(R"({"objects": [{"class": "View", "subviews": [{"class": "Nonesuch"}]}]})");
        QTest::newRow("bad frame") << QStringLiteral("Broken")
                                   << QByteArray(R"({"objects": [{"class": "View", "frame": [1, 2]}]})");
        // These rows write nothing: Missing has no file, the relative path must be refused as a
        // name, and Fifo and Huge come from initTestCase.
        QTest::newRow("missing file") << QStringLiteral("Missing") << QByteArray();
        QTest::newRow("a path, not a name") << QStringLiteral("../PhotoCell") << QByteArray();
        QTest::newRow("a FIFO") << QStringLiteral("Fifo") << QByteArray();
        QTest::newRow("past the size bound") << QStringLiteral("Huge") << QByteArray();
    }
    void brokenResourcesMakeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, json);
        if (!json.isEmpty())
            write(name, json);
        // Equal live-view counts before and after show that a failed load deletes whatever it had
        // built partway through.
        const int before = liveViews();
        const auto result = LayoutResource::load(name);
        QVERIFY(!result.isValid());
        QVERIFY(result.topLevelObjects.isEmpty());
        QVERIFY(result.outlets.isEmpty());
        QCOMPARE(liveViews(), before);
    }

    void ownerKeepsWhatNobodyTook()
    {
        auto owner = std::make_unique<QObject>();
        // Objects that nobody reparents are deleted along with the owner. The cell is moved under
        // another parent, so it survives the owner's reset while the spare View does not.
        auto result = LayoutResource::load(QStringLiteral("PhotoCell"), owner.get());
        QVERIFY(result.isValid());
        QPointer<QWidget> spare = result.topLevelObjects.first();
        QPointer<QWidget> cell = result.topLevelObjects.last();
        auto parent = std::make_unique<QWidget>();
        cell->setParent(parent.get()); // taken
        owner.reset();
        QVERIFY(!spare);
        QVERIFY(cell);
    }

private:
    // Truncate keeps a shorter file from leaving an old tail behind. A failing QVERIFY here
    // returns only from this helper.
    void write(const QString& name, const QByteArray& json)
    {
        QFile file(folder.filePath(name + QStringLiteral(".json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    // Counts View and Label objects, found through qobject_cast, among all widgets the application
    // knows.
    static int liveViews()
    {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<View*>(w) || qobject_cast<Label*>(w) ? 1 : 0;
        return n;
    }

    // Lives as long as the test object, so the layout files stay on disk for every test.
    QTemporaryDir folder;
};

QTEST_MAIN(tst_LayoutResource)
#include "tst_layoutresource.moc"
