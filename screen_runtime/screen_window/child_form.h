// TChildForm: a form that can live inside a host panel of another window, filling it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvex {

class TChildForm : public QWidget {
    Q_OBJECT
public:
    // An ordinary form.
    TChildForm();
    // A form inside the host panel: the panel's child, following the panel's size.
    explicit TChildForm(QWidget *hostPanel);

    bool Embedded() const { return embedded_; }
    QWidget *HostPanel() const { return hostPanel_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool embedded_ = false;
    QPointer<QWidget> hostPanel_;
};

} // namespace orvex
