// Merlo_Server's main window.
#pragma once

#include <QMainWindow>

namespace merlo {

class TZem_OPC_Server : public QMainWindow {
    Q_OBJECT
public:
    explicit TZem_OPC_Server(QWidget *parent = nullptr);
};

} // namespace merlo
