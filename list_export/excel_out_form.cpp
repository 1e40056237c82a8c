#include "list_export/excel_out_form.h"

namespace folivo {

TExcelOutFrm::TExcelOutFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ExcelOutFrm"));
    setWindowTitle(QStringLiteral("输出"));
    resize(640, 420);
}

} // namespace folivo
