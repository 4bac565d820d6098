/*
 * Implements the report model's copying and lookups. A band copy clones each of its objects so two
 * bands never share one. Objects are found and removed by name, searching the bands in order. A
 * process-wide table maps routine names to routines.
 */
#include "printing/report/report.h"
#include <QHash>

namespace report {

Band::Band(const Band &other)
    : name(other.name), kind(other.kind), height(other.height), stretches(other.stretches),
      rowCount(other.rowCount), keepHeader(other.keepHeader), keepFooter(other.keepFooter)
{
    objects.reserve(other.objects.size());
    for (const auto &o : other.objects)
        objects.push_back(o->clone());
}

Band &Band::operator=(const Band &other)
{
    if (this != &other) {
        // The copy is built before any member changes, so a clone that throws leaves this band as
        // it was.
        Band copy(other);
        name = copy.name;
        kind = copy.kind;
        height = copy.height;
        stretches = copy.stretches;
        rowCount = copy.rowCount;
        keepHeader = copy.keepHeader;
        keepFooter = copy.keepFooter;
        objects = std::move(copy.objects);
    }
    return *this;
}

void Report::clear()
{
    name.clear();
    page = PageSetup();
    options = ReportOptions();
    bands.clear();
    beforePrint = nullptr;
}

Band *Report::findBand(const QString &bandName)
{
    for (auto &b : bands)
        if (b.name == bandName)
            return &b;
    return nullptr;
}

ReportObject *Report::findObject(const QString &objectName, Band **owner)
{
    for (auto &b : bands)
        for (auto &o : b.objects)
            if (o->name == objectName) {
                if (owner)
                    *owner = &b;
                // The first match in band order wins, and owner is written only on a hit.
                return o.get();
            }
    return nullptr;
}

bool Report::removeObject(const QString &objectName)
{
    for (auto &b : bands)
        for (auto it = b.objects.begin(); it != b.objects.end(); ++it)
            if ((*it)->name == objectName) {
                // Returning at once keeps the erased iterator from being used again, so only the
                // first match is removed.
                b.objects.erase(it);
                return true;
            }
    return false;
}

static QHash<QString, ObjectRoutine> &routines()
{
    static QHash<QString, ObjectRoutine> map;
    return map;
}

void Report::registerRoutine(const QString &routineName, ObjectRoutine r)
{
    // A second registration under the same name replaces the first.
    routines().insert(routineName, std::move(r));
}

ObjectRoutine Report::routine(const QString &routineName)
{
    return routines().value(routineName);
}

bool leavesRoomForCopy(const Report &rep)
{
    constexpr double pxPerMm = 96 / 25.4;
    const double position = (rep.prepared.cursorY - rep.page.top) * pxPerMm;
    // Example: cursor at 150 mm with a top margin of 5 mm gives 145 × 3.78 ≈ 548 px. A 297 mm page
    // gives (1122.5 − 12) / 2 ≈ 555 px, so there is still room.
    return position < (rep.page.height * pxPerMm - 12) / 2;
}

} // namespace report
