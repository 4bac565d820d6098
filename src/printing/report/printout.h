#pragma once
// Printing prepared pages through Qt's printer support.
#include "printing/report/report.h"

class QPrinter;
class QWidget;

namespace report {

// Draws every page on the printer, one page per sheet, without the objects that are
// not printed on paper. False with *error set when the printer cannot be started.
bool printPages(const PreparedReport &pages, QPrinter &printer, QString *error = nullptr);

// Prints the report's prepared pages on the template's printer (the default one when
// it names none), after the printer dialog when the report's options ask for it.
// False when the user cancels the dialog or printing fails.
bool printReport(const Report &rep, QWidget *parent = nullptr, QString *error = nullptr);

} // namespace report
