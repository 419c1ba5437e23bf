#pragma once

#include <QObject>

class QWidget;
class ScrollView;
class ViewerGeometry;

// One page of a viewer's pager, whatever it shows: a picture (PicturePage), a web page (WebRecordPage) or
// the end-of-album page (EndPage). The pager screen's PageStrip builds pages through the viewer's
// builder, lays them out after a rotation, asks them to load in the order it wants and releases them;
// a new kind of page is a new subclass here, not a branch in a screen. Deleting a page removes its
// views and stops what it loads.
class ViewerPage : public QObject
{
    Q_OBJECT
public:
    explicit ViewerPage(int index, QObject* parent = nullptr) : QObject(parent), m_index(index) {}

    int index() const { return m_index; }
    // The page's own view in the pager's content.
    virtual QWidget* view() const = 0;
    // The view that zooms, or nothing for a page that does not zoom.
    virtual ScrollView* zoomView() const { return nullptr; }
    // Lays the page out for the screen as it is now (a rotation).
    virtual void layout(const ViewerGeometry& geometry, bool landscape) = 0;
    // Asks for what the page shows; `ahead` when the page is far from the one on screen.
    virtual void load(bool ahead) { Q_UNUSED(ahead) }
    // Stops what the page loads now (the viewer is left); the page stays built.
    virtual void stopLoading() {}
    // How many pages away from the current one the page is kept; kStripReach keeps it as far as the
    // strip keeps every page.
    virtual int reach() const { return kStripReach; }
    // Whether one of the page's views is inside a call it makes to the page: such a page is never
    // deleted then (its view would be deleted under its own feet), only once the call has returned.
    virtual bool isReporting() const { return false; }

    static constexpr int kStripReach = -1;

private:
    int m_index;
};
