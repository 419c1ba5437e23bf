// Scrolls a table of 10,000 picture rows at the device size, offscreen, and measures each scroll step
// (offset change, cell reuse and configuration, and painting the window) and how many cells were made.
// Target: the worst step under 8 ms and no more cells than the visible rows.
#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr qreal kRowHeight = 298; // the home list's row on a 750-pixel-wide screen
constexpr int kWarmUpSteps = 20;
constexpr int kSteps = 3000;
constexpr qreal kStep = 37; // points per frame: about 2,200 points a second at 60 frames a second

// A cover picture at the 2x pixel density, as the image loader hands it over.
QPixmap cover(int seed)
{
    QImage image(710, 500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 710, 500);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 160, 90));
    p.fillRect(image.rect(), g);
    p.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

class CoverCell : public TableViewCell
{
public:
    CoverCell() : TableViewCell(Style::Default, QStringLiteral("cell"))
    {
        setBackgroundColor(QColor(220, 223, 226));
        picture = new ImageView(QRectF(10, 10, 355, 250), contentView());
        picture->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        title = new Label(QRectF(10, 262, 320, 30), contentView());
        title->setSystemFont(16, true);
        marker = new ImageView(QRectF(340, 268, 20, 20), contentView());
        marker->setBackgroundColor(Qt::red);
        picture->show();
        title->show();
        marker->show();
    }
    ImageView* picture;
    Label* title;
    ImageView* marker;
};

class Source : public TableViewDataSource, public TableViewDelegate
{
public:
    std::vector<QPixmap> covers;
    int tableViewNumberOfRowsInSection(TableView*, int) override { return kRows; }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        auto* cell =
            static_cast<CoverCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("cell")));
        if (!cell)
            cell = new CoverCell;
        cell->picture->setImage(covers[size_t(ip.row) % covers.size()]);
        cell->title->setText(QStringLiteral("相册 %1").arg(ip.row));
        View::setAlpha(cell->marker, ip.row % 3 == 0 ? 0 : 1);
        return cell;
    }
    qreal tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) override { return kRowHeight; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QSize screen = DeviceProfile::current().bounds().size();

    Source source;
    for (int i = 0; i < 12; ++i)
        source.covers.push_back(cover(i));
    QWidget window;
    window.resize(screen);
    // Below a 64-point bar, as the home list sits.
    TableView table(QRectF(0, 64, screen.width(), screen.height() - 64), TableView::Style::Plain, &window);
    table.setSeparatorStyleNone(true);
    table.setDataSource(&source);
    table.setTableDelegate(&source);
    window.show();
    // Until the window system has exposed the window, repaint() paints nothing.
    QElapsedTimer exposing;
    exposing.start();
    while (!window.windowHandle()->isExposed() && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    table.layoutIfNeeded();
    window.repaint();

    std::vector<double> steps;
    steps.reserve(kSteps);
    qreal y = 0;
    for (int i = 0; i < kWarmUpSteps + kSteps; ++i) {
        y += kStep;
        QElapsedTimer timer;
        timer.start();
        table.setContentOffset(QPointF(0, y));
        window.repaint();
        if (i >= kWarmUpSteps)
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    const int visibleRows = int(std::ceil(table.height() / kRowHeight)) + 1;
    std::printf("%d rows of %.0f points in a %d x %d table; %d steps of %.0f points after %d warm-up steps\n",
                kRows, kRowHeight, table.width(), table.height(), kSteps, kStep, kWarmUpSteps);
    std::printf("table-median-step-ms: %.3f\n", steps[steps.size() / 2]);
    std::printf("table-p99-step-ms: %.3f\n", steps[steps.size() * 99 / 100]);
    std::printf("table-worst-step-ms: %.3f\n", steps.back());
    std::printf("table-cells-created: %d\n", table.cellsCreated());
    std::printf("table-visible-rows-bound: %d\n", visibleRows);
    return table.cellsCreated() <= visibleRows ? 0 : 1;
}
