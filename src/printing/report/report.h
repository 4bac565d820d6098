#pragma once
// One report: a loaded template with its objects, the hook that fills the rows, and the
// pages prepared last.
#include "printing/report/prepared.h"
#include "printing/report/reportmodel.h"

namespace report {

// Called before each object of a master band instance is laid out, with the index of
// the row that instance prints (0-based, counting over all pages).
using RowHook = std::function<void(ReportObject *object, int rowIndex)>;
// A routine a template names for an object's before-print event.
using ObjectRoutine = std::function<void(ReportObject *object)>;

class Report {
public:
    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Empties the template: bands, objects, options, name and row hook. The prepared
    // pages stay until the next prepare() that clears them.
    void clear();

    QString name;
    PageSetup page;
    ReportOptions options;
    std::vector<Band> bands;
    RowHook beforePrint;
    PreparedReport prepared;

    Band *findBand(const QString &name);
    ReportObject *findObject(const QString &name, Band **owner = nullptr);
    // Destroys the object so it neither prints nor answers a later lookup.
    bool removeObject(const QString &name);
    bool hasObject(const QString &name) { return findObject(name) != nullptr; }

    // Lays the report out. clearLast: start from no pages; otherwise the new pages are
    // appended, on the last sheet below what stands there when page.printOnPreviousPage
    // is on and the first band fits.
    void prepare(bool clearLast = true);

    static void registerRoutine(const QString &name, ObjectRoutine routine);
    static ObjectRoutine routine(const QString &name);
};

// Whether the pages prepared last end above the middle of their sheet, so a copy can
// follow on the same sheet: the position after the last band, measured from the top
// margin, is less than (paper height - 12 px) / 2 in the engine's 96 px per inch (about
// 147 mm on A4).
bool leavesRoomForCopy(const Report &rep);

} // namespace report
