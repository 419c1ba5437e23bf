#pragma once

#include "platform/view/TableView.h"
#include "ui/PortraitViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class AlertController;
class Switch;
class WaitView;

// The settings screen "更多": one grouped table with the favourites list, the image cache's size and
// its clearing, the orientation lock and the landscape caption default (the settings file), the
// simplified-character switch (the user defaults), the store page, the feedback screen and About.
//
// The cache is measured and cleared only through the image loader's own disk-cache folder, on the
// loader's worker: nothing of this screen is touched off the UI thread, a size that arrives after the
// screen is gone is dropped, and so is one that was measured before a clearing began. The waits that
// follow (0.5 s before a measured size shows, 2.0 s before a clearing is reported) run on the Clock,
// bound to this screen.
class SettingViewController : public PortraitViewController,
                              public TableViewDataSource,
                              public TableViewDelegate
{
    Q_OBJECT
public:
    explicit SettingViewController(QObject* parent = nullptr);
    ~SettingViewController() override;

    QPointer<TableView> settingTable;
    // Row titles of sections 0 to 3, in that order of names.
    QStringList array3;
    QStringList array0;
    QStringList array1;
    QStringList array2;
    // The disk cache's size in MB (1,048,576 bytes); 0 until the first measurement has arrived.
    double cacheSizeFloat = 0;
    WaitView* waitA = nullptr;
    QPointer<Switch> picJieshaoSwitch;
    QPointer<Switch> lockScrenSwitch;
    QPointer<Switch> jiantiSwitch;
    // Set from the confirmation until it is cancelled or the clearing has been reported.
    bool qingchuLock = false;
    QPointer<AlertController> alertql;

    void viewDidLoad() override;

    int numberOfSectionsInTableView(TableView* tableView) override;
    int tableViewNumberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    QString tableViewTitleForFooterInSection(TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // The clearing confirmation's answer: the cancel button unlocks, the other one clears.
    void alertViewClickedButtonAtIndex(AlertController* alertView, int buttonIndex);

    // The switches' actions: each stores its switch's new state, and puts the switch back when the
    // state could not be stored.
    void picJieshaoSwitchDidChange();
    void lockScrenSwitchDidChange();
    void jiantiSwichChange();
    // Stores a settings-file switch; false when it could not be stored (the switch goes back).
    bool storeSettingsSwitch(const QString& key, bool on);

    void settingList();
    void createSettingTable();
    void createPicJieshaoSwitch();
    void picJianjieSet();
    void createlockScrenSwitch();
    void lockScrenSet();
    void createJiantiSwitch();

    // The image loader's disk-cache folder.
    static QString loadCachePath();
    // Size in MB of the files in the image loader's disk cache, `path` being its folder (0 when
    // nothing is there); folders weigh nothing and links are not followed. Any other path measures 0:
    // this screen measures nothing else.
    static float folderSizeAtPath(const QString& path);
    // Bytes of the file at `path`; 0 when it does not exist.
    static quint64 fileSizeAtPath(const QString& path);
    // Measures the disk cache on the loader's worker; the size is stored when it arrives, and the table
    // shows it 0.5 s later.
    void chackCacheSize();
    // The cache row's detail text: the size with two decimals and "M".
    static QString cacheSizeText(double megabytes);

    void querenQingli();
    void removeImgCache();
    void qingLiWanCheng();

    void toLink();
    void showNativeFeedback();

    void setTitleView(const QString& text);
    void returnButton();
    void returnButtonClick();

    static constexpr double kMeasureShowSeconds = 0.5;
    static constexpr double kClearingStepSeconds = 2.0;

signals:
    // A measured size was stored (not sent for one that was dropped).
    void cacheSizeStored(double megabytes);
    // The clearing has been reported, with its outcome.
    void clearingFinished(bool cleared);

private:
    // Reports the clearing once both the 2.0 s step has passed and the worker has answered.
    void finishClearingWhenReady();
    void afterMeasured(std::function<void()> then);
    void makeSwitch(QPointer<Switch>& slot, void (SettingViewController::*action)());

    // Bumped when a clearing begins: a measurement started before it is stale.
    quint64 m_cacheGeneration = 0;
    bool m_clearingAnswered = false;
    bool m_clearingCleared = false;
    bool m_clearingStepDue = false;
};
