#pragma once
// The settings items of the main window's menu: which option each on/off item turns,
// which value each value item stands for, and the settings keys they write.
#include <QList>
#include <QString>

// One item that stands for a value (its Tag). A separator has an empty name.
struct TMenuValueItem {
    QString name;
    QString caption;
    int tag = -1;
    bool isSeparator() const { return name.isEmpty(); }
};

// One group of value items: the submenu that holds them, the settings key the chosen
// value goes to, and the items in menu order.
struct TMenuValueGroup {
    QString parent;   // object name of the submenu ("miPrimaryDocument"…)
    QString key;      // settings key in the section "settings"
    bool radio = true; // false: plain items, ticked only when the submenu opens
    QList<TMenuValueItem> items;
};

enum class MenuGroup {
    DocKind,
    Currency,
    ActiveInput,
    FormatQuantities,
    FormatPrices,
    FormatTotals,
    PrintCopies,
    BarcodeType,
    PrintMode,
    CompanyRegister
};

const TMenuValueGroup &menuValueGroup(MenuGroup group);
QList<MenuGroup> allMenuGroups();

// An on/off item. `flag` is the option it turns; nullptr for the two print items whose
// tick is itself the option.
struct TMenuSwitch {
    QString name;
    QString caption;
    QString key;
    bool *flag = nullptr;
};
const QList<TMenuSwitch> &menuSwitches();
const TMenuSwitch *findMenuSwitch(const QString &name);

// The settings value of a switch: "1" on, "0" off.
inline QString switchValue(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
