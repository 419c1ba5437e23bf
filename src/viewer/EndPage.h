#pragma once

#include "viewer/WebRecordPage.h"

// The end-of-album page after the last record: the server's preview page on black, built with the
// pager and kept while the viewer is open, whichever page is current.
class EndPage : public WebRecordPage
{
    Q_OBJECT
public:
    // `index` is the album's number of records: the page after the last one.
    EndPage(int index, const ViewerGeometry& geometry, bool landscape, QWidget* pagerContent,
            QObject* parent = nullptr);

    void layout(const ViewerGeometry& geometry, bool landscape) override;
    int reach() const override;
};
