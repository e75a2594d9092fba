#pragma once
// The about box: the program's title, version and home page.

#include <QDialog>

class QLabel;

namespace halvora {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    TFAbout(QWidget *parent, const QString &versionText, const QString &homePage);

    QLabel *Version_Label = nullptr;
    QLabel *VersionInfor_Label = nullptr;
    QLabel *urlLabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void urlLabelClick();
    QString m_homePage;
};

} // namespace halvora
