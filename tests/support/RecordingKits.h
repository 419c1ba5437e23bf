#pragma once

#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/SharingKit.h"
#include "platform/kits/UsageReportClient.h"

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
