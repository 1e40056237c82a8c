// The network card window: what the system reported about its network adapters.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace morvane {

class TTCP_set : public QWidget {
    Q_OBJECT
public:
    explicit TTCP_set(QWidget *owner);

    void log(const QString &line);
    void setLogText(const QString &text);
    QString logText() const;

    // How the system names its wired adapters ("本地连接 " or "以太网 "); empty until found.
    QString AdapterNamePrefix;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *Memo1 = nullptr;
};

} // namespace morvane
