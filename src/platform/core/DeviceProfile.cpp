/*
 * Builds device profiles from text such as "414x736@1242x2208,7.1" and keeps one process-wide
 * current profile in a function-local static. It also derives the main-screen bounds from the
 * orientation and the system version.
 */
#include "platform/core/DeviceProfile.h"

#include <QRegularExpression>

namespace {
// The version text read as a number ("8.0" -> 8.0, "7.1.2" -> 7.1).
double versionNumber(const QString& version)
{
    // Takes only the leading major or major.minor digits after any blanks, so text without a
    // leading number reads as 0.0.
    static const QRegularExpression lead(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)"));
    const auto m = lead.match(version);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

DeviceProfile& currentProfile()
{
    static DeviceProfile profile;
    return profile;
}
} // namespace

DeviceProfile::DeviceProfile(QSize points, QSize pixels, QString systemVersion)
    : m_points(points), m_pixels(pixels), m_systemVersion(std::move(systemVersion)),
      m_systemVersionNumber(versionNumber(m_systemVersion))
{
}

std::optional<DeviceProfile> DeviceProfile::parse(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+)x(\\d+))?(?:,(\\d+(?:\\.\\d+)*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QSize points(m.captured(1).toInt(), m.captured(2).toInt());
    if (points.width() <= 0 || points.height() <= 0 || points.width() > 4000 || points.height() > 4000)
        return std::nullopt;
    // Without an explicit pixel part, pixels are twice the points: "375x667" gives 750x1334.
    QSize pixels = points * 2;
    if (!m.captured(3).isEmpty())
        pixels = QSize(m.captured(3).toInt(), m.captured(4).toInt());
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return std::nullopt;
    // A missing version part means "8.0", so bounds() follows the orientation by default.
    const QString version = m.captured(5).isEmpty() ? QStringLiteral("8.0") : m.captured(5);
    return DeviceProfile(points, pixels, version);
}

const DeviceProfile& DeviceProfile::current()
{
    return currentProfile();
}

void DeviceProfile::setCurrent(const DeviceProfile& profile)
{
    // Assigns over the static object, so references returned earlier by current() see the new
    // profile.
    currentProfile() = profile;
}

bool DeviceProfile::isLandscape(Orientation orientation)
{
    return orientation == LandscapeLeft || orientation == LandscapeRight;
}

QRect DeviceProfile::bounds() const
{
    // Width and height swap: 375x667 in LandscapeLeft gives 667x375 on 8.0, but stays 375x667 on
    // 7.1.
    if (isLandscape(m_orientation) && systemVersionNumber() >= 8.0)
        return QRect(0, 0, m_points.height(), m_points.width());
    return QRect(QPoint(0, 0), m_points);
}
