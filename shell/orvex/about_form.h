// The about window: normally hidden, its caption is the instance number other copies look for.
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

namespace orvex {

class TZemDebugAboutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TZemDebugAboutFrm(QWidget *parent = nullptr);

    void markInstance(int number);
    int tag() const { return tag_; }
    void setAppInfo(const QString &email, const QString &homePage, const QString &auxMark, const QString &company);
    // The contact and home-page labels' actions, also the help menu's.
    void contactClicked();
    void homePageClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label1;
    QPushButton *CloseButton = nullptr;
    QLabel *ContactLabel;
    QLabel *HomePageLabel;
    QLabel *MarkLabel;
    QLabel *CompanyLabel;
    int tag_ = 0;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool moved_ = false;
};

} // namespace orvex
