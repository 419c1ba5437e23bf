#pragma once

#include <QString>

// Usage-report client: started once with its service key. This stand-in records the key and sends and
// collects nothing. Tests may install their own client.
class UsageReportClient
{
public:
    virtual ~UsageReportClient() = default;
    virtual void startWithAppkey(const QString& key) { m_key = key; }
    QString appKey() const { return m_key; }

    static UsageReportClient& shared();
    static void setShared(UsageReportClient* client);

private:
    QString m_key;
};
