// Scrolling benchmark: frame time per scroll step, offscreen, at the device size. Each step moves
// the content and paints the window the way a frame would be drawn.
//
// Sections: the pager (100 full-screen pages of pictures, dragged and paged through) below; the
// table of 10,000 rows with image cells joins it in its own section.
#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct StepTimes
{
    std::vector<double> ms;
    double median()
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Draws the window into an offscreen image, as a frame would.
void drawFrame(QWidget* window, QImage& frame)
{
    QPainter painter(&frame);
    window->render(&painter);
}

QPixmap pagePicture(int index, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(index * 37 % 360, 150, 220));
    g.setColorAt(1, QColor::fromHsv(index * 71 % 360, 180, 80));
    p.fillRect(image.rect(), g);
    return QPixmap::fromImage(image);
}

// ---- Pager: 100 pages of the device's width (plus the viewers' 8-point gap), each a zoom view
// holding a picture, dragged across every page in finger-sized steps.
void benchPager(const QSize& screen)
{
    constexpr int kPages = 100;
    constexpr int kGap = 8;
    const int page = screen.width() + kGap;
    QWidget window;
    window.resize(screen);
    auto* pager = new ScrollView(QRectF(0, 0, page, screen.height()), &window);
    pager->setPagingEnabled(true);
    pager->setShowsHorizontalScrollIndicator(false);
    pager->setContentSize(QSizeF(double(page) * kPages, screen.height() - 20));
    const QPixmap picture = pagePicture(1, QSize(1280, 960));
    for (int i = 0; i < kPages; ++i) {
        auto* zoom = new ScrollView(QRectF(double(i) * page, 0, screen.width(), screen.height()),
                                    pager->contentView());
        zoom->setNestedInOuterScrollView(true);
        zoom->setMaximumZoomScale(5);
        zoom->setContentSize(QSizeF(screen.width(), screen.height()));
        auto* image = new ImageView(QRectF(0, 0, screen.width(), screen.height() - 120), zoom->contentView());
        image->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        image->setImage(i % 2 ? picture : pagePicture(i, QSize(640, 480)));
    }
    window.show();
    QImage frame(screen, QImage::Format_RGB32);
    drawFrame(&window, frame); // warm-up
    if (qEnvironmentVariableIsSet("BENCH_SAVE_FRAME"))
        frame.save(qEnvironmentVariable("BENCH_SAVE_FRAME"));

    StepTimes steps;
    QElapsedTimer timer;
    constexpr int kStepsPerPage = 12;
    for (int i = 0; i < kPages - 1; ++i) {
        pager->beginDrag();
        for (int s = 0; s < kStepsPerPage; ++s) {
            timer.start();
            pager->dragBy(QPointF(-double(page) / kStepsPerPage / 2, 0));
            drawFrame(&window, frame);
            steps.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        pager->endDrag(QPointF(-800, 0));
        // The snap to the next page, frame by frame.
        while (pager->isDecelerating()) {
            timer.start();
            pager->finishScrolling();
            drawFrame(&window, frame);
            steps.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("pager: %d pages of %d x %d, %zu steps, final offset %.0f\n", kPages, page, screen.height(),
                steps.ms.size(), pager->contentOffset().x());
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        for (size_t i = 0; i < steps.ms.size(); ++i) {
            if (steps.ms[i] > 4)
                std::printf("  step %zu: %.3f ms\n", i, steps.ms[i]);
        }
    }
    std::printf("pager-median-step-ms: %.3f\n", steps.median());
    std::printf("pager-worst-step-ms: %.3f\n", steps.worst());
}

// ---- Table: (its own section)

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QSize screen = DeviceProfile::current().portraitPoints();
    benchPager(screen);
    return 0;
}
