#pragma once
// The interface texts of the main window in Bulgarian and English: one table from
// control name and property to both texts, the lists of the drop-down boxes, and the
// day and month names. SetLanguage drives the window from these tables.
#include "foundation/options.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Which property of a control a text goes into.
enum class TextProperty {
    Caption,     // label, button, check box, menu item or submenu text
    Hint,        // tool tip
    Column0,     // header of a list view's column 0..3
    Column1,
    Column2,
    Column3,
    TodayButton, // the "today" button of the month calendar
    Title        // window title of a pop-up (the month calendar)
};

struct TInterfaceText {
    const char *control;
    TextProperty property;
    QString bg;
    QString en;
    QString text(TSystemLanguage language) const { return language == slBG ? bg : en; }
};

// Every text that follows the interface language, except the lists below and the few
// captions that also depend on the document kind or an option (set by their owners).
const QList<TInterfaceText> &interfaceTexts();
// The entry of a control and property, or nullptr.
const TInterfaceText *findInterfaceText(const QString &control, TextProperty property);

// Lines of the kind box, index = document kind.
QStringList docKindItems(TSystemLanguage language);
// Lines of the payment-term box, index = term.
QStringList paymentTermItems(TSystemLanguage language);
// Lines of the payment-method box, index = payment-method code.
QStringList paymentMethodItems(TSystemLanguage language);

// Short day names (Sunday first) and long month names (January first).
QStringList shortDayNames(TSystemLanguage language);
QStringList longMonthNames(TSystemLanguage language);

// The day and month names of the interface language in SystemOptions, for date texts.
QStringList ShortDayNames();
QStringList LongMonthNames();

// The currency beside the totals and the rows' prices: its sign in Bulgarian ("лв.",
// "€"), its ISO code in English ("BGN", "EUR"); empty for no currency.
QString currencySuffix(TSystemLanguage language, int currencyIndex);
// The status bar's date: "Днес е 14.12.2026 (пн)" / "Today is 14.12.2026 (mon)".
QString todayText(TSystemLanguage language, const QDate &today);
// The warning panel's text when the settings file is missing or damaged.
QString settingsWarningText(TSystemLanguage language, bool damaged);

// The caption of the PDF button: one file for original and copy, or the original.
QString pdfButtonCaption(TSystemLanguage language, bool originalCopyPDF);
