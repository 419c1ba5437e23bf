#pragma once

#include <QString>

// Values fixed when the application is built (CMake cache values with harmless defaults).
// The content-server address may be overridden at start-up from the command line.
class BuildSettings
{
public:
    static QString serverUrl();
    static void setServerUrl(const QString& url);
    static QString storeUrl();
    static QString shareShortLink();
    static QString usageReportKey();
    static QString shareAppKey();
    static QString sinaAppKey();
    static QString sinaAppSecret();
    static QString sinaRedirectUrl();
    static QString weChatAppId();
    static QString qqAppId();
    static QString qzoneAppKey();
    static QString tencentAppKey();
    static QString tencentAppSecret();
    static QString tencentRedirectUrl();
    static QString renrenAppId();
    static QString renrenApiKey();
    static QString renrenSecretKey();
    static QString version();
    // The largest answer body read from the server: JSON answers, and picture bodies. A larger answer
    // fails its request as a cut-short one does.
    static qint64 maxJsonBytes();
    static qint64 maxImageBytes();
    // Where the feedback screen posts its messages; empty keeps them on the computer.
    static QString feedbackServiceUrl();
};
