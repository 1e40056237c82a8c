// The files Folivo finds beside its program file.
#pragma once

#include <QString>

namespace folivo {

// The logo printed in the footers of the list print and the screen print.
QString logoPath();

} // namespace folivo
