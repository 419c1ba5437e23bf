#pragma once

#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/SharingKit.h"
#include "platform/kits/UsageReportClient.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// Installs kits that write every call they get, in order, into one shared log, and restores the
// stand-ins when destroyed. `probe` runs before each entry is logged, so a test can note the state of
// the world at that moment (for example whether the database copies exist yet).
class RecordingKits
{
public:
    RecordingKits();
    ~RecordingKits();

    QStringList log;
    std::function<QString()> probe;
    // Answer of the sharing kit's URL hand-back (in addition to the networks' return schemes).
    bool urlAnswer = false;

    // Every share menu asked for, in order: what the caller passed, so a test can read the content
    // and deliver the outcomes itself.
    struct ShareRequest
    {
        SharingKit::ShareContent content;
        SharingKit::ShareOptions options;
        SharingKit::ShareResult result;
    };
    QList<ShareRequest> shares;
    // Calls the newest share's result callback, as the kit does on the UI thread; false when no share
    // was asked for.
    bool deliverShare(SharingKit::ShareState state, const SharingKit::ShareError& error = {},
                      SharingKit::Network network = SharingKit::Mail, bool end = true);

    void record(const QString& entry);

private:
    struct Usage;
    struct Feedback;
    struct Push;
    struct Sharing;
    std::unique_ptr<Usage> m_usage;
    std::unique_ptr<Feedback> m_feedback;
    std::unique_ptr<Push> m_push;
    std::unique_ptr<Sharing> m_sharing;
};
