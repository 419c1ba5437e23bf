#pragma once

#include "ui/PortraitViewController.h"

#include <QString>

// The home album list. (Placeholder until the list itself lands: an empty screen that keeps the
// splash advertisement's click-through address.)
class MainViewController : public PortraitViewController
{
    Q_OBJECT
public:
    explicit MainViewController(QObject* parent = nullptr);

    // The splash advertisement's click-through address, opened in the in-app browser when set.
    QString adurl;
    void setAdurl(const QString& address) { adurl = address; }
};
