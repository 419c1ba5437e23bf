#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The phone the window stands for: its screen in points, its pixel mode and its system version, and
// the orientation the interface is in. Layout code asks this, never QScreen.
class DeviceProfile
{
public:
    enum Orientation {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4,
    };
    // Orientation masks as the platform numbers them (1 << orientation).
    enum OrientationMask {
        MaskPortrait = 1 << Portrait,
        MaskPortraitUpsideDown = 1 << PortraitUpsideDown,
        MaskLandscapeRight = 1 << LandscapeRight,
        MaskLandscapeLeft = 1 << LandscapeLeft,
        MaskLandscape = MaskLandscapeRight | MaskLandscapeLeft,
        MaskAll = MaskPortrait | MaskPortraitUpsideDown | MaskLandscape,
        MaskAllButUpsideDown = MaskPortrait | MaskLandscape,
    };

    DeviceProfile() = default;
    DeviceProfile(QSize points, QSize pixels, QString systemVersion);

    // "375x667", "320x480@640x960", "414x736@1242x2208", optionally ",7.1" for the system version.
    static std::optional<DeviceProfile> parse(const QString& text);
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);

    QSize portraitPoints() const { return m_points; }
    // The screen's mode in pixels (portrait), as the platform reports the current mode.
    QSize pixels() const { return m_pixels; }
    QString systemVersion() const { return m_systemVersion; }
    // The version text read as a number ("8.0" -> 8.0, "7.1.2" -> 7.1).
    double systemVersionNumber() const { return m_systemVersionNumber; }

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    static bool isLandscape(Orientation orientation);
    // Main-screen bounds as the platform reports them: from system 8.0 on they follow the interface
    // orientation; before 8.0 they stay portrait.
    QRect bounds() const;

private:
    QSize m_points{375, 667};
    QSize m_pixels{750, 1334};
    QString m_systemVersion = QStringLiteral("8.0");
    // Read once: layouts ask for it on every frame they compute.
    double m_systemVersionNumber = 8.0;
    Orientation m_orientation = Portrait;
};
