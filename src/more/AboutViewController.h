#pragma once

#include "ui/PortraitViewController.h"

#include <QPointer>
#include <QString>

class Label;

// The About screen: a static page about the application, drawn in the layout resource
// "AboutViewController", with the application's version under the logo. Portrait only.
class AboutViewController : public PortraitViewController
{
    Q_OBJECT
public:
    explicit AboutViewController(QObject* parent = nullptr);

    // The version line, from the layout resource.
    QPointer<Label> versionLabel;

    void loadView() override;
    void viewDidLoad() override;

    void setTitleView(const QString& text);
    void returnButton();
    void returnButtonClick();
    // The package's short version string.
    static QString appVersion();
};
