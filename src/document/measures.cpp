/*
 * Holds the built-in unit tables in Bulgarian and English and turns them into display lists.
 * MeasuresTable picks a table by interface language, and MeasureItems maps each entry to its ID
 * plus its full or short name, chosen by the mmFullName bit. LoadMeasureList feeds the current
 * language's items into a TIDList. MeasureItemOfAnyTable looks an ID up across both tables. Units
 * are matched by ID and never by position, because the two tables differ in order and length.
 */
#include "document/measures.h"

#include "foundation/options.h"
#include "foundation/records.h"

#include <QList>

namespace {

// Table order is the order of the drop-down lines. The -1 entry is the blank unit, with an empty
// short name.
const TMeasuresMap kMeasuresBG[] = {
    {70, "Брой", "бр."},
    {-1, "Празно", ""},
    {75, "Връзка", "вр."},
    {90, "Година", "год."},
    {110, "Грам", "гр."},
    {130, "Ден", "ден"},
    {150, "Декар", "da"},
    {162, "Думи", "думи"},
    {220, "Кашон", "кашон"},
    {250, "Квадратен метър", "m2"},
    {255, "Квадратен сантиметър", "cm2"},
    {270, "Киловатчас", "kWh"},
    {290, "Килограм", "kg"},
    {310, "Километър", "km"},
    {313, "Комплект", "компл."},
    {315, "Кутия", "кутия"},
    {320, "Кубичен метър", "куб.м."},
    {327, "Линеен метър", "лин.м."},
    {330, "Литър", "l"},
    {331, "Лева/мегаварчас", "лв./MVarh"},
    {332, "Лева/мегаватчас", "лв./MWh"},
    {336, "Мегабайт", "MB"},
    {337, "Мегаварчас", "MVarh"},
    {338, "Мегаватчас", "MWh"},
    {340, "Месец", "месец"},
    {350, "Метър", "m"},
    {430, "Минута", "мин."},
    {450, "Милилитър", "мл."},
    {470, "Милиметър", "мм."},
    {490, "Милиграм", "мг."},
    {498, "Нощувка", "нощувка"},
    {500, "Пакет", "пакет"},
    {507, "Порция", "порция"},
    {800, "Ролка", "ролка"},
    {572, "Стек", "стек"},
    {575, "Страница", "стр."},
    {590, "Тон", "t"},
    {595, "Торба", "торба"},
    {675, "Хил. бр.", "хил. бр."},
    {690, "Час", "h"},
    {700, "Чифт", "чифт"},
    {705, "Човеко часове", "чов.час."},
};

// Has no entries for IDs 162, 507 and 572, so those resolve only through the Bulgarian table.
const TMeasuresMap kMeasuresEN[] = {
    {70, "Item", "pcs"},
    {-1, "Empty", ""},
    {75, "Bunch", "bunch"},
    {90, "Year", "year"},
    {110, "Gram", "g"},
    {130, "Day", "day"},
    {150, "Dekar", "da"},
    {220, "Cardboard box", "c. box"},
    {250, "Quadratmetre", "m2"},
    {255, "Quadratcentimetre", "cm2"},
    {270, "Kilowatt-Hour", "kWh"},
    {290, "Kilogram", "kg"},
    {310, "Kilometre", "km"},
    {313, "Set", "set"},
    {315, "Box", "box"},
    {320, "Cubic Metre", "m3"},
    {327, "Linear Metre", "LM"},
    {330, "Litre", "l"},
    {331, "Kilo Volt Ampere Reactive", "kVAR"},
    {332, "Megawatt Hour", "MWh"},
    {336, "Megabyte", "MB"},
    {337, "Megavar-Hour", "MVarh"},
    {338, "Megawatt-Hour", "MWh"},
    {340, "Month", "month"},
    {350, "Metre", "m"},
    {430, "Minute", "min"},
    {450, "Millilitre", "mL"},
    {470, "Millimetre", "mm"},
    {490, "Milligram", "mg"},
    {498, "Stay", "stay"},
    {500, "Pack", "pack"},
    {575, "Page", "page"},
    {800, "Roll", "roll"},
    {590, "Ton", "t"},
    {595, "Bag", "bag"},
    {675, "Thousands of pcs", "th. of pcs."},
    {690, "Hour", "h"},
    {700, "Pair", "pair"},
    {705, "Man-hour", "m.h."},
};

} // namespace

// The spans view the static arrays, so their sizes follow the array lengths: 42 and 39.
const std::span<const TMeasuresMap> MeasuresBG(kMeasuresBG);
const std::span<const TMeasuresMap> MeasuresEN(kMeasuresEN);

std::span<const TMeasuresMap> MeasuresTable(int systemLanguage)
{
    // Any value other than slBG, including an unknown one, selects the English table.
    return systemLanguage == slBG ? MeasuresBG : MeasuresEN;
}

QList<MeasureItem> MeasureItems(std::span<const TMeasuresMap> table, int modes)
{
    QList<MeasureItem> items;
    items.reserve(qsizetype(table.size()));
    // Only the mmFullName bit of `modes` matters here; other bits have no effect on the text.
    for (const TMeasuresMap &m : table)
        items.append({m.ID, QString::fromUtf8((modes & mmFullName) ? m.Title : m.Short)});
    return items;
}

std::optional<MeasureItem> MeasureItemOfAnyTable(int id, int modes)
{
    // The Bulgarian table is searched first, so an ID both tables have gets its Bulgarian name.
    // For example, 290 with mmFullName yields "Килограм" even under an English interface, while
    // 507 is found only there, as "Порция".
    for (std::span<const TMeasuresMap> table : {MeasuresBG, MeasuresEN})
        for (const TMeasuresMap &m : table)
            if (m.ID == id)
                return MeasureItem{m.ID, QString::fromUtf8((modes & mmFullName) ? m.Title : m.Short)};
    // An ID in neither table, such as a stored value that no entry has, gives no item.
    return std::nullopt;
}

void LoadMeasureList(TIDList &list, int modes)
{
    // The language is read from SystemOptions at call time, so the lines follow whatever interface
    // language is set when this runs.
    for (const MeasureItem &item : MeasureItems(MeasuresTable(SystemOptions.SystemLanguage), modes))
        list.appendNew(item.id, item.text);
}
