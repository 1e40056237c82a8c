#include "record_viewer/main_window.h"

namespace dabrin {

TMainFrm::TMainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("Dabrin"));
    resize(640, 420);
}

} // namespace dabrin
