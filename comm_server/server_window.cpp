#include "comm_server/server_window.h"

namespace merlo {

TZem_OPC_Server::TZem_OPC_Server(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Zem_OPC_Server"));
    setWindowTitle(QStringLiteral("Merlo_Server"));
    resize(640, 420);
}

} // namespace merlo
