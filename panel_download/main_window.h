// Morvane's main window.
#pragma once

#include <QMainWindow>

namespace morvane {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
};

} // namespace morvane
