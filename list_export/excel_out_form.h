// Folivo's main window.
#pragma once

#include <QMainWindow>

namespace folivo {

class TExcelOutFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TExcelOutFrm(QWidget *parent = nullptr);
};

} // namespace folivo
