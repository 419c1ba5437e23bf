/*
 * Runs the settings screen: a grouped four-section table whose positions rowAt maps to the Row
 * enum. Three long-lived switches stand for stored settings, and other rows open favourites, cache
 * clearing, rating, feedback and about. Switch changes are written to the settings property list
 * or to the user defaults, and are rolled back when storing fails. Clearing the cache follows a
 * chain: a confirmation alert, then a background delete and a minimum delay that must both finish,
 * then a fresh measurement whose result picks the toast. m_cacheGeneration ties each measurement
 * to the clearing it belongs to, and qingchuLock stops a second clearing from starting while one
 * is under way.
 */
#include "more/SettingViewController.h"

#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "more/AboutViewController.h"
#include "more/SettingSwitchCell.h"
#include "more/ShouCangListViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SystemOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/kits/FeedbackComponent.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Switch.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/View.h"
#include "settings/BuildSettings.h"
#include "ui/TitleBarBuilder.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include <QFileInfo>

#include <memory>

namespace {

constexpr double kBytesToMegabytes = 9.5367431640625e-07; // 1 / 1,048,576

QString lookUp(const char* text)
{
    return Bundle::localizedString(QString::fromUtf8(text));
}

bool showsIcons()
{
    // Icons, and the taller 64-point bars in createSettingTable, are used only from system version
    // 7.0 up; older systems get 44 points and no icons.
    return DeviceProfile::current().systemVersionNumber() >= 7.0;
}

// What each row shows and does, by section and row.
enum class Row { Favourites, Cache, Lock, Caption, Simplified, Rate, Feedback, About, None };

Row rowAt(const IndexPath& indexPath)
{
    // The sections follow the same order as settingList's title lists: section 0 is array3, 1 is
    // array0, 2 is array1 and 3 is array2.
    static const QList<QList<Row>> rows = {{Row::Favourites},
                                           {Row::Cache, Row::Lock, Row::Caption},
                                           {Row::Simplified},
                                           {Row::Rate, Row::Feedback, Row::About}};
    // Any position outside the table, for example section 4 or row 3 of section 0, maps to
    // Row::None. Every switch over rows treats Row::None as doing nothing.
    if (indexPath.section < 0 || indexPath.section >= rows.size())
        return Row::None;
    return rows[indexPath.section].value(indexPath.row, Row::None);
}

QString iconName(Row row)
{
    switch (row) {
    case Row::Favourites:
        return QStringLiteral("set-mine");
    case Row::Cache:
        return QStringLiteral("set1");
    case Row::Lock:
        return QStringLiteral("set3");
    case Row::Caption:
        return QStringLiteral("set2");
    case Row::Simplified:
        return QStringLiteral("set4");
    case Row::Rate:
        return QStringLiteral("set6");
    case Row::Feedback:
        return QStringLiteral("set7");
    case Row::About:
        return QStringLiteral("set8");
    case Row::None:
        break;
    }
    // Row::None has no icon, and the cell code skips it anyway.
    return {};
}

} // namespace

SettingViewController::SettingViewController(QObject* parent) : PortraitViewController(parent) {}

SettingViewController::~SettingViewController()
{
    // The switches are this screen's, whether a row holds one now or not; a row that goes later
    // finds its switch gone.
    for (const QPointer<Switch>& s : {picJieshaoSwitch, lockScrenSwitch, jiantiSwitch})
        delete s.data();
}

void SettingViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(QColor(231, 231, 231));
    setTitleView(QStringLiteral("更多"));
    returnButton();
    // The lock starts open and the size starts at zero, so the cache row reads 0.00M until the
    // first measurement lands.
    qingchuLock = false;
    cacheSizeFloat = 0;
    waitA = new WaitView(this);
    // Each switch must exist before its set function reads the stored state into it; picJianjieSet
    // and lockScrenSet dereference their switch.
    createPicJieshaoSwitch();
    picJianjieSet();
    createlockScrenSwitch();
    lockScrenSet();
    createJiantiSwitch();
    // The titles are filled before the table exists, so the table's first row counts are already
    // right.
    settingList();
    createSettingTable();
    // Last: the table must exist before the measurement can show its result in it.
    chackCacheSize();
}

// --- Title and back button -------------------------------------------------------------------------

void SettingViewController::setTitleView(const QString& text)
{
    TitleBarBuilder::setTitleView(this, text);
}

void SettingViewController::returnButton()
{
    TitleBarBuilder::returnButton(this, QStringLiteral("back-nor"), QStringLiteral("back-down"),
                                  [this] { returnButtonClick(); });
}

void SettingViewController::returnButtonClick()
{
    // Back returns to the navigation root, not one level up.
    if (NavigationController* stack = navigationController())
        stack->popToRootViewControllerAnimated(true);
}

// --- Rows and table --------------------------------------------------------------------------------

void SettingViewController::settingList()
{
    array3 = {lookUp("我的收藏")};
    array0 = {lookUp("清除图片缓存"), lookUp("禁止横屏"), lookUp("横屏默认显示图片描述")};
    array1 = {lookUp("简体切换")};
    array2 = {lookUp("去给我们打个分"), lookUp("意见反馈"), lookUp("关于我们")};
}

void SettingViewController::createSettingTable()
{
    const QRectF bounds = View::frame(view());
    const qreal barsHeight = showsIcons() ? 64 : 44;
    settingTable = new TableView(QRectF(0, 0, bounds.width(), bounds.height() - barsHeight),
                                 TableView::Style::Grouped, view());
    settingTable->setDataSource(this);
    settingTable->setTableDelegate(this);
    auto* background = new ImageView;
    background->setImage(Images::imageNamed(QStringLiteral("bjbj")));
    settingTable->setBackgroundView(background);
    settingTable->show();
}

int SettingViewController::numberOfSectionsInTableView(TableView*)
{
    // Fixed at four, matching the four lists in rowAt and settingList.
    return 4;
}

int SettingViewController::tableViewNumberOfRowsInSection(TableView*, int section)
{
    switch (section) {
    case 0:
        return int(array3.size());
    case 1:
        return int(array0.size());
    case 2:
        return int(array1.size());
    case 3:
        return int(array2.size());
    default:
        return 0;
    }
}

TableViewCell* SettingViewController::tableViewCellForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    const Row row = rowAt(indexPath);
    Switch* accessory = nullptr;
    if (row == Row::Lock)
        accessory = lockScrenSwitch;
    else if (row == Row::Caption)
        accessory = picJieshaoSwitch;
    else if (row == Row::Simplified)
        accessory = jiantiSwitch;

    // Rows are built anew every time: each is small and there are eight.
    TableViewCell* cell = accessory ? new SettingSwitchCell(accessory)
                                    : new TableViewCell(TableViewCell::Style::Value1, QString());
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    // Indexed by section in the same order as rowAt. value() gives an empty title for a row past
    // the end of a list.
    const QStringList* titles[] = {&array3, &array0, &array1, &array2};
    if (indexPath.section >= 0 && indexPath.section < 4)
        cell->textLabel()->setText(titles[indexPath.section]->value(indexPath.row));
    // Only the cache row shows a detail: the last measured size, for example 3.5 MB reads 3.50M.
    cell->detailTextLabel()->setText(row == Row::Cache ? cacheSizeText(cacheSizeFloat) : QString());
    if (showsIcons() && row != Row::None)
        cell->imageView()->setImage(Images::imageNamed(iconName(row)));
    // Rows that open another screen or the store get the disclosure indicator. The cache row and
    // the switch rows get none.
    if (row == Row::Favourites || row == Row::Rate || row == Row::Feedback || row == Row::About)
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    return cell;
}

QString SettingViewController::tableViewTitleForFooterInSection(TableView*, int section)
{
    // Only sections 1 and 2 have footer text.
    if (section == 1)
        return lookUp("图片描述的显示与隐藏");
    if (section == 2)
        return lookUp("图片描述切换为简体");
    return {};
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    switch (rowAt(indexPath)) {
    case Row::Favourites:
        if (NavigationController* stack = navigationController())
            stack->pushViewControllerAnimated(new ShouCangListViewController, true);
        break;
    case Row::Cache:
        // While a confirmation or a clearing is under way, tapping the cache row does nothing.
        if (!qingchuLock)
            querenQingli();
        break;
    case Row::Rate:
        toLink();
        break;
    case Row::Feedback:
        showNativeFeedback();
        break;
    case Row::About:
        if (NavigationController* stack = navigationController())
            stack->pushViewControllerAnimated(new AboutViewController, true);
        break;
    case Row::Lock:
    case Row::Caption:
    case Row::Simplified:
    case Row::None:
        break;
    }
    // The action may have left the screen; the table goes with it.
    if (tableView == settingTable)
        tableView->deselectRowAtIndexPath(indexPath, true);
}

// --- Switches --------------------------------------------------------------------------------------

void SettingViewController::makeSwitch(QPointer<Switch>& slot, void (SettingViewController::*action)())
{
    // Without a parent until a row holds it: the rows come and go, the switch stays.
    auto* s = new Switch;
    s->setOnTintColor(QColor(255, 215, 0));
    // Connected with this screen as the context, so the connection ends when the screen is
    // destroyed.
    connect(s, &Switch::valueChanged, this, action);
    slot = s;
}

void SettingViewController::createPicJieshaoSwitch()
{
    makeSwitch(picJieshaoSwitch, &SettingViewController::picJieshaoSwitchDidChange);
}

void SettingViewController::createlockScrenSwitch()
{
    makeSwitch(lockScrenSwitch, &SettingViewController::lockScrenSwitchDidChange);
}

void SettingViewController::createJiantiSwitch()
{
    makeSwitch(jiantiSwitch, &SettingViewController::jiantiSwichChange);
    // Unlike the other two switches, this one reads its state from the user defaults, not from
    // UserSetting.
    jiantiSwitch->setOn(UserDefaults::standardUserDefaults()->boolForKey(UserDefaultsKeys::jianti()));
}

void SettingViewController::picJianjieSet()
{
    picJieshaoSwitch->setOn(UserSetting::switchIsOn(UserSetting::picJianjieShowKey()));
}

void SettingViewController::lockScrenSet()
{
    lockScrenSwitch->setOn(UserSetting::switchIsOn(UserSetting::lockScrenKey()));
}

void SettingViewController::picJieshaoSwitchDidChange()
{
    const bool on = picJieshaoSwitch->isOn();
    // A switch must not claim a state that is not stored (no settings file, or one that cannot be
    // written): it goes back.
    if (!storeSettingsSwitch(UserSetting::picJianjieShowKey(), on))
        picJieshaoSwitch->setOn(!on, true);
}

void SettingViewController::lockScrenSwitchDidChange()
{
    const bool on = lockScrenSwitch->isOn();
    if (!storeSettingsSwitch(UserSetting::lockScrenKey(), on))
        lockScrenSwitch->setOn(!on, true);
}

bool SettingViewController::storeSettingsSwitch(const QString& key, bool on)
{
    // The usual path: UserSetting stores the value, and nothing else is touched.
    if (UserSetting::setValue(key, on))
        return true;
    // A file that is there but cannot be read or parsed would refuse every change for ever: it is
    // written afresh (atomically) with what both switches show now. Nothing is written where there is
    // no file, a folder, or a readable file that could not be written.
    const QString path = UserSetting::path();
    if (!QFileInfo(path).isFile())
        return false;
    bool readable = false;
    // Only the readable flag is used; the dictionary it returns is thrown away.
    PropertyList::readDictionary(path, &readable);
    if (readable)
        return false;
    const auto text = [](const QPointer<Switch>& s) {
        // A switch that is already gone writes NO.
        return s && s->isOn() ? QStringLiteral("YES") : QStringLiteral("NO");
    };
    // The rewritten file holds exactly these two keys, each set from its switch as it is now.
    return PropertyList::writeDictionary(path, {{UserSetting::picJianjieShowKey(), text(picJieshaoSwitch)},
                                                {UserSetting::lockScrenKey(), text(lockScrenSwitch)}});
}

void SettingViewController::jiantiSwichChange()
{
    const bool on = jiantiSwitch->isOn();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setBoolForKey(on, UserDefaultsKeys::jianti());
    // The result of synchronize decides whether the change counts as stored; setBoolForKey alone
    // is not checked.
    if (!defaults->synchronize()) {
        // The defaults keep what they hold in memory: put that back too, so the requests that read
        // "jianti" agree with the switch.
        defaults->setBoolForKey(!on, UserDefaultsKeys::jianti());
        jiantiSwitch->setOn(!on, true);
    }
}

// --- Cache size ------------------------------------------------------------------------------------

QString SettingViewController::loadCachePath()
{
    return ImageLoader::diskCachePath();
}

quint64 SettingViewController::fileSizeAtPath(const QString& path)
{
    const QFileInfo info(path);
    // A missing path or a folder counts as 0 bytes.
    return info.isFile() ? quint64(info.size()) : 0;
}

float SettingViewController::folderSizeAtPath(const QString& path)
{
    // Only the image loader's own folder is ever measured, by the loader itself.
    if (path != loadCachePath())
        return 0;
    // Uses the same conversion as afterMeasured: 5,242,880 bytes times 1/1,048,576 gives 5.0.
    return float(double(ImageLoader::diskCacheSize()) * kBytesToMegabytes);
}

QString SettingViewController::cacheSizeText(double megabytes)
{
    // Two decimals followed by M: 0 reads 0.00M and 1.234 reads 1.23M.
    return QString::asprintf("%.2fM", megabytes);
}

void SettingViewController::chackCacheSize()
{
    afterMeasured({});
}

void SettingViewController::afterMeasured(std::function<void()> then)
{
    // The generation is taken now and removeImgCache raises it, so a measurement that started
    // before a clearing still lands but is dropped.
    const quint64 generation = m_cacheGeneration;
    ImageLoader::measureDiskCache(this, [this, generation, then = std::move(then)](qint64 bytes) {
        // A clearing began after this measurement did: its size is no longer true.
        if (generation != m_cacheGeneration)
            return;
        // Rounded through float; for example, 1,572,864 bytes become 1.5.
        cacheSizeFloat = double(float(double(bytes) * kBytesToMegabytes));
        emit cacheSizeStored(cacheSizeFloat);
        // The reload and then run only after kMeasureShowSeconds. When the generation check drops
        // a result, then is not called at all.
        Clock::shared().after(kMeasureShowSeconds, this, [this, then] {
            if (settingTable)
                settingTable->reloadData();
            if (then)
                then();
        });
    });
}

// --- Clearing --------------------------------------------------------------------------------------

void SettingViewController::querenQingli()
{
    // The shared slot lets the button callback see the alert, which exists only after showAlert
    // returns. Until the slot is filled it holds null, and alertViewClickedButtonAtIndex ignores
    // the click.
    auto asked = std::make_shared<QPointer<AlertController>>();
    // Checked in the callback, so a click after this screen is gone does nothing.
    QPointer<SettingViewController> self(this);
    AlertController* alert = AlertController::showAlert(
        view(), lookUp("确认清理"), QString(), lookUp("取消"), {lookUp("确定")}, [self, asked](int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(asked->data(), index);
        });
    // If no alert is shown, the lock stays open and the row can be tapped again.
    if (!alert)
        return;
    *asked = alert;
    alertql = alert;
    qingchuLock = true;
}

void SettingViewController::alertViewClickedButtonAtIndex(AlertController* alertView, int buttonIndex)
{
    // Answers only the alert this screen showed last.
    if (!alertView || alertView != alertql)
        return;
    // Cancel reopens the lock. Any other button starts the clearing, and the lock stays closed
    // until qingLiWanCheng reopens it.
    if (buttonIndex == alertView->cancelButtonIndex())
        qingchuLock = false;
    else
        removeImgCache();
}

void SettingViewController::removeImgCache()
{
    if (waitA && settingTable)
        waitA->waitingStartAddView(lookUp("清理中"), settingTable);
    // Raised before the delete starts, so any measurement still in flight is now dropped.
    ++m_cacheGeneration;
    // Both flags are reset so that the finish waits for this clearing's own answer and its own
    // delay.
    m_clearingAnswered = false;
    m_clearingStepDue = false;
    ImageLoader::clearDiskInBackground(this, [this](bool cleared) {
        m_clearingAnswered = true;
        m_clearingCleared = cleared;
        finishClearingWhenReady();
    });
    // The delay sets a minimum time for the wait view to stay up, however fast the delete answers.
    Clock::shared().after(kClearingStepSeconds, this, [this] {
        m_clearingStepDue = true;
        finishClearingWhenReady();
    });
}

void SettingViewController::finishClearingWhenReady()
{
    // Whichever of the two arrives second finishes the clearing; a delete that answers before the
    // delay ends finishes when the delay does.
    if (!m_clearingAnswered || !m_clearingStepDue)
        return;
    // Reset first, so a repeated call cannot finish the same clearing twice.
    m_clearingAnswered = false;
    m_clearingStepDue = false;
    qingLiWanCheng();
}

void SettingViewController::qingLiWanCheng()
{
    if (waitA)
        waitA->waitingStop();
    // Copied now, because the measurement below lands later.
    const bool answeredCleared = m_clearingCleared;
    afterMeasured([this, answeredCleared] {
        // Only a clearing that left nothing behind is reported as done: the folder is measured again,
        // and a file still there (one that could not be deleted) makes the clearing incomplete.
        const bool cleared = answeredCleared && cacheSizeFloat <= 0;
        ToastView::toastInViewWithText(view(),
                                       cleared ? lookUp("缓存图片清理完成") : lookUp("缓存图片清理失败"));
        // The lock reopens only after the toast, once the whole chain has run.
        qingchuLock = false;
        emit clearingFinished(cleared);
    });
}

// --- Store page and feedback -----------------------------------------------------------------------

void SettingViewController::toLink()
{
    const QUrl store(BuildSettings::storeUrl());
    // Same rule as for addresses from the server: a refused address does nothing, and an allowed
    // one that fails to open shows the toast.
    if (SystemOpener::isAllowed(store) && !SystemOpener::openURL(store))
        ToastView::toastInViewWithText(view(), lookUp("没有可用的浏览器"));
}

void SettingViewController::showNativeFeedback()
{
    ViewController* feedback = FeedbackComponent::shared().feedbackViewController();
    // No feedback screen available: the row does nothing.
    if (!feedback)
        return;
    presentViewControllerAnimated(feedback, true);
    // Another screen is already presented (or there is no window): nobody took it.
    NavigationController* stack = navigationController();
    // The presenter checked is the navigation controller when there is one, otherwise this screen.
    ViewController* presenter = stack ? static_cast<ViewController*>(stack) : this;
    if (presenter->presentedViewController() != feedback)
        delete feedback;
}
