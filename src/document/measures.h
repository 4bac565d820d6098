#pragma once
// The built-in units of measure. A unit is stored everywhere (rows, the "measure_id"
// setting, the monthly archive) by its ID; positions differ between the two tables and
// only serve as indexes into the unit drop-downs.
#include <QList>
#include <QString>
#include <optional>
#include <span>

class TIDList;

struct TMeasuresMap {
    int ID;
    const char *Title; // full name, UTF-8
    const char *Short; // short name, UTF-8; empty for the blank unit
};

extern const std::span<const TMeasuresMap> MeasuresBG; // 42 units
extern const std::span<const TMeasuresMap> MeasuresEN; // 39 units

// The unit table of an interface language (slBG → MeasuresBG, otherwise MeasuresEN).
std::span<const TMeasuresMap> MeasuresTable(int systemLanguage);

// One unit as it appears in a list: its ID and the text shown for it.
struct MeasureItem {
    int id;
    QString text;
};

// The items of a unit table in table order, named by Title with mmFullName in
// `modes`, else by Short.
QList<MeasureItem> MeasureItems(std::span<const TMeasuresMap> table, int modes);

// The unit `id` of whichever table has it, the Bulgarian one first, named as in
// MeasureItems; nullopt for an ID neither table has. A row keeps a unit that the
// interface language's table lacks and shows it by this name.
std::optional<MeasureItem> MeasureItemOfAnyTable(int id, int modes);

// Appends the units of the interface language (SystemOptions.SystemLanguage) to `list`,
// each line carrying a TIDObject with the unit's ID and the same text. The list is not
// cleared first.
void LoadMeasureList(TIDList &list, int modes);
