// Dabrin's main window.
#pragma once

#include <QMainWindow>

namespace dabrin {

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget *parent = nullptr);
};

} // namespace dabrin
