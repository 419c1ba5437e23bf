#include "SampleCatalog.h"

#include <algorithm>

namespace {

using Text = SampleCatalog::Text;

// Album themes; theme t shows photographs of scene t % 7.
const Text kThemes[] = {
    {QStringLiteral("雪山湖泊"), QStringLiteral("雪山湖泊")},
    {QStringLiteral("城市夜景"), QStringLiteral("城市夜景")},
    {QStringLiteral("海边日落"), QStringLiteral("海邊日落")},
    {QStringLiteral("花卉微距"), QStringLiteral("花卉微距")},
    {QStringLiteral("森林晨雾"), QStringLiteral("森林晨霧")},
    {QStringLiteral("沙漠之旅"), QStringLiteral("沙漠之旅")},
    {QStringLiteral("星空银河"), QStringLiteral("星空銀河")},
    {QStringLiteral("群山之巅"), QStringLiteral("群山之巔")},
    {QStringLiteral("霓虹街头"), QStringLiteral("霓虹街頭")},
    {QStringLiteral("潮汐与礁石"), QStringLiteral("潮汐與礁石")},
    {QStringLiteral("春日花园"), QStringLiteral("春日花園")},
    {QStringLiteral("林间光影"), QStringLiteral("林間光影")},
    {QStringLiteral("风吹沙丘"), QStringLiteral("風吹沙丘")},
    {QStringLiteral("极光之夜"), QStringLiteral("極光之夜")},
};
// Theme k % kThemeCount names album k, and its scene is theme % sceneCount, so themes 7 to 13
// reuse scenes 0 to 6.
constexpr int kThemeCount = int(std::size(kThemes));

const Text kVolumes[] = {
    {QStringLiteral("第一辑"), QStringLiteral("第一輯")},
    {QStringLiteral("第二辑"), QStringLiteral("第二輯")},
    {QStringLiteral("第三辑"), QStringLiteral("第三輯")},
    {QStringLiteral("第四辑"), QStringLiteral("第四輯")},
    {QStringLiteral("第五辑"), QStringLiteral("第五輯")},
    {QStringLiteral("第六辑"), QStringLiteral("第六輯")},
    {QStringLiteral("第七辑"), QStringLiteral("第七輯")},
    {QStringLiteral("第八辑"), QStringLiteral("第八輯")},
    {QStringLiteral("第九辑"), QStringLiteral("第九輯")},
    {QStringLiteral("第十辑"), QStringLiteral("第十輯")},
};
// With this product equal to maxAlbums, k / kThemeCount stays below the volume count for every
// clamped album index, so kVolumes is never read out of range.
static_assert(std::size(kVolumes) * std::size(kThemes) == SampleCatalog::maxAlbums);

// Picture titles, six for each scene, in scene order.
const Text kTitles[PhotoPainter::sceneCount][6] = {
    {{QStringLiteral("晨光照雪峰"), QStringLiteral("晨光照雪峰")},
     {QStringLiteral("湖面倒影"), QStringLiteral("湖面倒影")},
     {QStringLiteral("远山如黛"), QStringLiteral("遠山如黛")},
     {QStringLiteral("山谷云海"), QStringLiteral("山谷雲海")},
     {QStringLiteral("登顶时刻"), QStringLiteral("登頂時刻")},
     {QStringLiteral("松林与湖"), QStringLiteral("松林與湖")}},
    {{QStringLiteral("万家灯火"), QStringLiteral("萬家燈火")},
     {QStringLiteral("夜色江畔"), QStringLiteral("夜色江畔")},
     {QStringLiteral("高楼林立"), QStringLiteral("高樓林立")},
     {QStringLiteral("雨后街道"), QStringLiteral("雨後街道")},
     {QStringLiteral("午夜霓虹"), QStringLiteral("午夜霓虹")},
     {QStringLiteral("桥上车流"), QStringLiteral("橋上車流")}},
    {{QStringLiteral("落日余晖"), QStringLiteral("落日餘暉")},
     {QStringLiteral("金色海面"), QStringLiteral("金色海面")},
     {QStringLiteral("浪花"), QStringLiteral("浪花")},
     {QStringLiteral("退潮时分"), QStringLiteral("退潮時分")},
     {QStringLiteral("海岸线"), QStringLiteral("海岸線")},
     {QStringLiteral("渔船归港"), QStringLiteral("漁船歸港")}},
    {{QStringLiteral("含苞待放"), QStringLiteral("含苞待放")},
     {QStringLiteral("花间光斑"), QStringLiteral("花間光斑")},
     {QStringLiteral("粉色花瓣"), QStringLiteral("粉色花瓣")},
     {QStringLiteral("晨露"), QStringLiteral("晨露")},
     {QStringLiteral("盛开"), QStringLiteral("盛開")},
     {QStringLiteral("蝴蝶来过"), QStringLiteral("蝴蝶來過")}},
    {{QStringLiteral("薄雾林间"), QStringLiteral("薄霧林間")},
     {QStringLiteral("丁达尔光"), QStringLiteral("丁達爾光")},
     {QStringLiteral("古树"), QStringLiteral("古樹")},
     {QStringLiteral("落叶小径"), QStringLiteral("落葉小徑")},
     {QStringLiteral("苔藓"), QStringLiteral("苔蘚")},
     {QStringLiteral("林中清晨"), QStringLiteral("林中清晨")}},
    {{QStringLiteral("沙丘曲线"), QStringLiteral("沙丘曲線")},
     {QStringLiteral("风的痕迹"), QStringLiteral("風的痕跡")},
     {QStringLiteral("驼队远行"), QStringLiteral("駝隊遠行")},
     {QStringLiteral("大漠孤烟"), QStringLiteral("大漠孤煙")},
     {QStringLiteral("日落沙海"), QStringLiteral("日落沙海")},
     {QStringLiteral("绿洲"), QStringLiteral("綠洲")}},
    {{QStringLiteral("银河拱桥"), QStringLiteral("銀河拱橋")},
     {QStringLiteral("极光舞动"), QStringLiteral("極光舞動")},
     {QStringLiteral("繁星满天"), QStringLiteral("繁星滿天")},
     {QStringLiteral("星轨"), QStringLiteral("星軌")},
     {QStringLiteral("夜空下的树"), QStringLiteral("夜空下的樹")},
     {QStringLiteral("流星"), QStringLiteral("流星")}},
};

// Captions are picked by modular formulas over this count, so adding or removing entries changes
// which caption each picture gets.
const Text kCaptions[] = {
    {QStringLiteral("清晨五点出发，赶在日出前到达观景点。光线柔和，空气里还带着凉意，整个山谷都安静下来。"),
     QStringLiteral("清晨五點出發，趕在日出前到達觀景點。光線柔和，空氣裡還帶著涼意，整個山谷都安靜下來。")},
    {QStringLiteral("用长曝光压低了水面的波纹，让画面显得更安静。"),
     QStringLiteral("用長曝光壓低了水面的波紋，讓畫面顯得更安靜。")},
    {QStringLiteral("这一刻的色彩只持续了不到十分钟，按下快门之后，天色就暗了下来。"),
     QStringLiteral("這一刻的色彩只持續了不到十分鐘，按下快門之後，天色就暗了下來。")},
    {QStringLiteral("前景、中景和远景层层叠叠，是这次旅行中最喜欢的一张。"),
     QStringLiteral("前景、中景和遠景層層疊疊，是這次旅行中最喜歡的一張。")},
    {QStringLiteral(
         "天气预报说有雨，结果云层在傍晚裂开了一道缝，光从缝隙里洒了下来，我们在原地等了将近一个小时才"
         "等到这样的画面。"),
     QStringLiteral(
         "天氣預報說有雨，結果雲層在傍晚裂開了一道縫，光從縫隙裡灑了下來，我們在原地等了將近一個小時才"
         "等到這樣的畫面。")},
    {QStringLiteral("没有带三脚架，只能靠在栏杆上屏住呼吸拍下这张。"),
     QStringLiteral("沒有帶三腳架，只能靠在欄杆上屏住呼吸拍下這張。")},
    {QStringLiteral("后期只做了少量的曝光和白平衡调整，尽量保留现场的感觉。"),
     QStringLiteral("後期只做了少量的曝光和白平衡調整，盡量保留現場的感覺。")},
    {QStringLiteral("安静。"), QStringLiteral("安靜。")},
    {QStringLiteral("50% 的云量刚刚好，再多一点就看不到光了。"),
     QStringLiteral("50% 的雲量剛剛好，再多一點就看不到光了。")},
    {QStringLiteral("ISO 100，光圈 f/8，快门 1/125 秒，焦距 35mm。"),
     QStringLiteral("ISO 100，光圈 f/8，快門 1/125 秒，焦距 35mm。")},
};
constexpr int kCaptionCount = int(std::size(kCaptions));

// Pictures per album for the first albums; later ones follow a formula. Album 1 is the empty one.
constexpr int kFirstCounts[] = {24, 0, 1, 60, 12, 18, 9, 33, 6, 15, 27, 3, 40, 10, 21};

// Result is 4 to 48 past the table; for example k = 15 gives 4 + 555 % 45 = 19.
int picturesInAlbum(int k)
{
    if (k < int(std::size(kFirstCounts)))
        return kFirstCounts[k];
    return 4 + (k * 37) % 45;
}

} // namespace

SampleCatalog::SampleCatalog(const QString& base, int albumCount, bool largeAlbums)
{
    // Zero or negative counts become one album, and counts above maxAlbums are cut to maxAlbums.
    albumCount = std::clamp(albumCount, 1, maxAlbums);
    // Two photographs per album, at least two per scene, at most fourteen per scene.
    const int perScene =
        std::clamp((albumCount * 2 + PhotoPainter::sceneCount - 1) / PhotoPainter::sceneCount, 2, 14);
    m_photoCount = perScene * PhotoPainter::sceneCount;

    // The link texts are built once with base substituted for %1, then copied into every picture
    // that uses them.
    const Text linkToStory{
        QStringLiteral(
            "拍摄地点的更多介绍见<a href='%1/pages/story-1.html'>这篇游记</a>，路线和住宿都写在里面。")
            .arg(base),
        QStringLiteral(
            "拍攝地點的更多介紹見<a href='%1/pages/story-1.html'>這篇遊記</a>，路線和住宿都寫在裡面。")
            .arg(base)};
    const Text linkToMailAndReview{
        QStringLiteral("欢迎投稿：<a href='mailto:photos@example.com'>photos@example.com</a>。往期精选请看<a "
                       "href='%1/pages/story-2.html' target='_blank'>上期回顾</a>。")
            .arg(base),
        QStringLiteral("歡迎投稿：<a href='mailto:photos@example.com'>photos@example.com</a>。往期精選請看<a "
                       "href='%1/pages/story-2.html' target='_blank'>上期回顧</a>。")
            .arg(base)};
    // Raw line break and tab inside the text: the album reader deletes both before parsing.
    const Text twoLines{QStringLiteral("第一次来这里。\n\t沿着湖边走了一圈，风很大，但值得。"),
                        QStringLiteral("第一次來這裡。\n\t沿著湖邊走了一圈，風很大，但值得。")};

    const auto& people = photographers();
    m_albums.reserve(size_t(albumCount));
    for (int k = 0; k < albumCount; ++k) {
        Album album;
        // Ids run from 3001 upward, and picture ids extend them, so album 0 has pictures "300101",
        // "300102" and so on.
        album.id = QString::number(3001 + k);
        const int theme = k % kThemeCount;
        const Text& volume = kVolumes[k / kThemeCount];
        album.title = {kThemes[theme].simplified + u' ' + volume.simplified,
                       kThemes[theme].traditional + u' ' + volume.traditional};
        // Every third album, starting with the first, has adshow set.
        album.adshow = k % 3 == 0;
        const int scene = theme % PhotoPainter::sceneCount;
        // Photograph scene + 7 * (j % perScene) always has the album's scene and stays below
        // m_photoCount, so sceneOfPhoto recovers the scene from the index alone.
        const auto photoOf = [&](int j) { return scene + PhotoPainter::sceneCount * (j % perScene); };
        // The cover is the same photograph as the album's first picture, because picture i uses
        // offset k / 7 + i.
        album.cover = photoOf(k / PhotoPainter::sceneCount);
        const int count = picturesInAlbum(k);
        for (int i = 0; i < count; ++i) {
            Picture pic;
            // Two digits cover every count here, whose largest is 60.
            pic.id = album.id + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            pic.photo = photoOf(k / PhotoPainter::sceneCount + i);
            // A few pictures get no title, such as k = 0, i = 11, where 11 % 29 == 11.
            if ((k * 7 + i) % 29 != 11)
                pic.title = kTitles[scene][(i + k) % 6];
            // The branches are tried in order, so a story link at i % 8 == 5 wins over the others;
            // when none match and (k + i) % 13 == 4 the content stays empty.
            if (i % 8 == 5)
                pic.content = linkToStory;
            else if (i % 8 == 6 && k % 2 == 0)
                pic.content = linkToMailAndReview;
            else if (i % 10 == 7)
                pic.content = twoLines;
            else if ((k + i) % 13 != 4)
                pic.content = kCaptions[(k + i * 3) % kCaptionCount];
            // Pictures with i % 3 == 0 get no author; those with i % 3 == 2 also get a one-based
            // photographer number from the same (k + i) rotation.
            if (i % 3 != 0)
                pic.author = people[size_t((k + i) % int(people.size()))];
            if (i % 3 == 2)
                pic.photographer = (k + i) % int(people.size()) + 1;
            // Album 0 (24 pictures) marks picture 2 as web, album 3 (60 pictures) marks its last,
            // picture 59; albums with fewer than three pictures never have one.
            pic.web = (k % 4 == 0 && i == 2 && count >= 3) || (k % 5 == 3 && i == count - 1 && count >= 3);
            if (pic.web) {
                // Pages are numbered from 1 to webPageCount, matching the numbering webPageTitle
                // expects.
                pic.webPage = (k + i) % webPageCount + 1;
                pic.webPath = QStringLiteral("pages/web-%1.html").arg(pic.webPage);
            }
            pic.copyright = !pic.web && (k + i) % 9 == 4;
            album.pictures.push_back(pic);
        }
        m_albums.push_back(std::move(album));
    }
    if (largeAlbums)
        addLargeAlbums();
}

// Appends two albums after the regular ones: one picture per web album page, then
// longAlbumPictures pictures.
void SampleCatalog::addLargeAlbums()
{
    const auto& people = photographers();
    Album web;
    web.id = QLatin1String(webAlbumId);
    web.title = {QStringLiteral("一百个网页"), QStringLiteral("一百個網頁")};
    web.cover = 1;
    for (int i = 0; i < webAlbumPages; ++i) {
        Picture pic;
        // Three digits, so "001" for the first page.
        pic.id = web.id + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // Cycles through every photograph of the pool in index order, so it must run after the
        // constructor has set m_photoCount.
        pic.photo = i % m_photoCount;
        pic.title = webAlbumPageTitle(i + 1);
        pic.content = kCaptions[i % kCaptionCount];
        pic.web = true;
        // Page number and path are both i + 1, so picture i opens webAlbumPagePath(i + 1).
        pic.webPage = i + 1;
        pic.webPath = webAlbumPagePath(i + 1);
        web.pictures.push_back(pic);
    }
    m_albums.push_back(std::move(web));

    // Short records (most texts empty) so the answer stays a few megabytes, and one photograph of
    // each scene, so the tree holds no picture of its own for this album.
    Album long_;
    long_.id = QLatin1String(longAlbumId);
    long_.title = {QStringLiteral("一万张图片"), QStringLiteral("一萬張圖片")};
    long_.cover = 2;
    long_.sharePages = false;
    long_.pictures.reserve(longAlbumPictures);
    for (int i = 0; i < longAlbumPictures; ++i) {
        Picture pic;
        // Five-digit suffixes, for example "00001".
        pic.id = long_.id + QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const int scene = i % PhotoPainter::sceneCount;
        // Indices 0 to 6 are the first photograph of each scene, the ones photoOf gives for j %
        // perScene == 0.
        pic.photo = scene;
        // The title moves on every seven pictures and repeats after six: i = 7 uses scene 0's
        // second title.
        pic.title = kTitles[scene][(i / PhotoPainter::sceneCount) % 6];
        // Only every tenth picture carries a caption, and every third, from i = 1, an author.
        if (i % 10 == 0)
            pic.content = kCaptions[(i / 10) % kCaptionCount];
        if (i % 3 == 1)
            pic.author = people[size_t(i % int(people.size()))];
        long_.pictures.push_back(pic);
    }
    m_albums.push_back(std::move(long_));
}

PhotoPainter::Scene SampleCatalog::sceneOfPhoto(int photo)
{
    // Matches photoOf, which keeps photo % sceneCount equal to the scene.
    return PhotoPainter::Scene(photo % PhotoPainter::sceneCount);
}

// Tests run in order, so a photograph matching both rules is portrait: 3 and 8 give 960 x 1280, 17
// gives 1600 x 1200, 2 gives 1280 x 960.
QSize SampleCatalog::sizeOfPhoto(int photo)
{
    if (photo % 5 == 3)
        return {960, 1280};
    if (photo % 11 == 6)
        return {1600, 1200};
    return {1280, 960};
}

const std::vector<SampleCatalog::Text>& SampleCatalog::photographers()
{
    // A function-local static, built once on first call and kept for the program's life, so the
    // returned reference stays valid.
    static const std::vector<Text> people = {
        {QStringLiteral("林晓"), QStringLiteral("林曉")},
        {QStringLiteral("陈一舟"), QStringLiteral("陳一舟")},
        {QStringLiteral("王若溪"), QStringLiteral("王若溪")},
        {QStringLiteral("赵明远"), QStringLiteral("趙明遠")},
        {QStringLiteral("周雨桐"), QStringLiteral("周雨桐")},
        {QStringLiteral("苏可"), QStringLiteral("蘇可")},
    };
    return people;
}

QString SampleCatalog::webAlbumPagePath(int page)
{
    // Page 7 gives "pages/album-web/page-007.html".
    return QStringLiteral("pages/album-web/page-%1.html").arg(page, 3, 10, QLatin1Char('0'));
}

SampleCatalog::Text SampleCatalog::webAlbumPageTitle(int page)
{
    // Page 7 gives "网页 7 / " followed by webAlbumPages.
    return {QStringLiteral("网页 %1 / %2").arg(page).arg(webAlbumPages),
            QStringLiteral("網頁 %1 / %2").arg(page).arg(webAlbumPages)};
}

SampleCatalog::Text SampleCatalog::webPageTitle(int page)
{
    static const Text titles[webPageCount] = {
        {QStringLiteral("摄影技巧：把握黄金时刻"), QStringLiteral("攝影技巧：把握黃金時刻")},
        {QStringLiteral("器材推荐：旅行三脚架"), QStringLiteral("器材推薦：旅行三腳架")},
        {QStringLiteral("专题：夜空摄影入门"), QStringLiteral("專題：夜空攝影入門")},
        {QStringLiteral("影展预告：山与海"), QStringLiteral("影展預告：山與海")},
    };
    // Page numbers below 1 return the first title and those above webPageCount the last, so the
    // lookup never leaves the array.
    return titles[std::clamp(page, 1, webPageCount) - 1];
}
