/*
 * Keeps one process-wide client: the one installed with setShared, or else a built-in instance.
 */
#include "platform/kits/UsageReportClient.h"

namespace {
UsageReportClient* installed = nullptr;
}

UsageReportClient& UsageReportClient::shared()
{
    static UsageReportClient standIn;
    return installed ? *installed : standIn;
}

void UsageReportClient::setShared(UsageReportClient* client)
{
    installed = client;
}
