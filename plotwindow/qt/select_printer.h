// The "Select Printer" dialog: the queues in a list, OK and Cancel.  It
// finishes with the chosen queue's index plus one; 0 for Cancel, the help
// key, closing it, or OK with nothing selected.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace kurvo {

QDialog* makeSelectPrinterDialog(QWidget* parent, const std::vector<std::string>& queues);

}  // namespace kurvo
