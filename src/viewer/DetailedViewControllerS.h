#pragma once

#include "data/FavouritesList.h"
#include "viewer/PictureViewerController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class ImageButton;
class TextView;
class View;

// The favourites viewer: pages full-screen on the pager screen through the favourites list it
// borrows, starting at the tapped picture, with only the current page and its two neighbours built.
// What is its own: fixed texts (the save confirmation in traditional characters), a plain-text caption
// that follows the pager as it moves, pages that show black until their picture is there (no
// placeholder, no spinner) and give back their decodes when released, and pictures taken back kept as
// pending removals, applied to the store and the list once, when the viewer leaves the navigation
// stack. It is left through its return button only.
class DetailedViewControllerS : public PictureViewerController
{
    Q_OBJECT
public:
    // `list` the favourites it borrows (owned by the list screen), `row` the one to show first (a row
    // outside the list starts at its nearest end); `storeDelete` deletes a favourite from the store
    // when the pending removals are applied.
    DetailedViewControllerS(std::weak_ptr<FavouritesList> list, qint64 row,
                            FavouritesList::StoreDelete storeDelete = FavouritesList::mainStoreDelete(),
                            QObject* parent = nullptr);
    ~DetailedViewControllerS() override;

    // Views of this viewer alone.
    TextView* jianjie() const;
    View* csView() const;
    ImageButton* csButton() const;

    // The current page: the pager's offset over the pitch, rounded and clamped to the pictures; the
    // same number wherever it is read (`dangqiantu` holds it too).
    int currentIndex() const { return int(dangqiantu()); }
    // The pictures taken back during this visit and not marked again, in the order of taking back.
    const QList<FavouritesList::Removal>& pendingRemovals() const { return m_pending; }
    bool shoucangDList(const std::optional<QString>& id) const;

    void viewWillDisappear(bool animated) override;

    // Applies the pending removals to the list and the store.
    void quxiaoShoucang();

    static constexpr double kRevealSeconds = 0.4;

protected:
    void loadLayout() override;
    void prepare() override;
    void start() override;
    Texts texts() const override;
    qreal gap() const override { return 0; }
    int recordCount() const override { return m_count; }
    ViewerPage* buildPage(int index, int distance) override;
    std::optional<PagerRules::Settled> settleAt(qreal x, qreal pitch) const override;
    bool captionFollowsScroll() const override { return true; }
    void describe(int index) override;
    void settingJianjie() override;
    double revealSeconds() const override { return kRevealSeconds; }
    bool favouriteState(int index) override;
    FavouriteChange setFavourite(int index, bool favourite) override;
    ShareTexts::Content shareContent() const override;

private:
    std::optional<ShoucangItem> recordAt(int index) const;

    const std::weak_ptr<FavouritesList> m_list;
    const qint64 m_row;
    const FavouritesList::StoreDelete m_storeDelete;
    QPointer<TextView> m_jianjie;
    QPointer<View> m_csView;
    QPointer<ImageButton> m_csButton;
    QList<FavouritesList::Removal> m_pending;
    int m_count = 0;
};
