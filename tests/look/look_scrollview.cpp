// A test window for a look under Xvfb (scripts/look-scrollview): a list-sized scroll view whose
// delegate events, and the double clicks its subview receives, are printed one per line, in the
// words the scroll view suite records.
#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/View.h"

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>

namespace {

class Printer : public ScrollViewDelegate
{
public:
    void print(const char* word)
    {
        // Runs of didScroll collapse into one "scroll", as in the suite.
        if (qstrcmp(word, "scroll") == 0 && m_lastWasScroll)
            return;
        m_lastWasScroll = qstrcmp(word, "scroll") == 0;
        std::printf("%s\n", word);
        std::fflush(stdout);
    }
    void scrollViewDidScroll(ScrollView*) override { print("scroll"); }
    void scrollViewWillBeginDragging(ScrollView*) override { print("willDrag"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool decelerate) override
    {
        print(decelerate ? "endDrag(1)" : "endDrag(0)");
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { print("willDecel"); }
    void scrollViewDidEndDecelerating(ScrollView*) override { print("endDecel"); }

private:
    bool m_lastWasScroll = false;
};

class DoubleClickTarget : public View
{
public:
    DoubleClickTarget(const QRectF& frame, QWidget* parent, Printer* printer)
        : View(frame, parent), m_printer(printer)
    {
        setBackgroundColor(QColor(200, 80, 80));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_printer->print("doubleClick");
        event->accept();
    }

private:
    Printer* m_printer;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Printer printer;
    View window(QRectF(0, 0, 375, 667));
    window.setWindowTitle(QStringLiteral("scrollview-look"));
    window.setBackgroundColor(Qt::white);
    auto* list = new ScrollView(QRectF(0, 0, 375, 667), &window);
    list->setContentSize(QSizeF(375, 3000));
    list->setDelegate(&printer);
    for (int i = 0; i < 30; ++i) {
        auto* row = new View(QRectF(0, i * 100, 375, 99), list->contentView());
        row->setBackgroundColor(QColor::fromHsv(i * 12 % 360, 60, 240));
    }
    new DoubleClickTarget(QRectF(100, 200, 175, 175), list->contentView(), &printer);
    window.show();
    return app.exec();
}
