#pragma once
// The rules of issuing a document, apart from the window: which check fails first and
// where the focus goes, which counter a kind advances and under which settings key, the
// number a new document is offered, and the language a command prints in.
#include "foundation/options.h"
#include "document/document.h"
#include "document/dockinds.h"

#include <QString>
#include <QStringList>
#include <optional>

// The first failed check of a document about to be issued: the message to show and the
// object name of the control that takes the focus.
struct ValidationFailure {
    QString message;
    QString focus;
    bool operator==(const ValidationFailure &) const = default;
};

// The checks in their order: client identifier (Bulgarian interface only), client name
// and address (while client data is required), for credit and debit notes the corrected
// invoice's number and date, and for the invoice kinds the document's own number.
// nullopt when the document may be issued.
std::optional<ValidationFailure> ValidateDocumentRules(const Document &doc, TSystemLanguage language,
                                                       bool checkClient, bool checkClientNumber);

// A document number that is a whole number: optional sign and decimal digits that fit
// a signed 64-bit integer (leading zeros allowed).
bool ParseWholeNumber(const QString &text, qint64 &value);
bool IsWholeNumber(const QString &text);

// The settings key ("settings" section) that keeps the last issued number of the kind in
// the kind box; empty for kinds without a counter.
QString CounterKey(int kindIndex);

// The number a new document offers after `issued` was issued with the automatic
// counter: one more, without leading zeros; nullopt when `issued` is no whole number
// (or the largest one).
std::optional<QString> NextDocumentNumber(const QString &issued);

// What a counter write must store when another running copy may have moved the counter:
// the shown number when the stored one is below it (or none is stored or it is no
// number), else the stored number plus one. `taken` tells that the shown number had
// already been issued by another copy.
QString FreeDocumentNumber(const QString &shown, const std::optional<QString> &stored, bool *taken);

// How a number about to be issued stands against the stored counter.
struct NumberCheck {
    enum Status {
        Free,               // above the stored counter (or either is no number): issue it
        TakenByAnotherCopy, // the counter moved past it since this copy last saw it
        AlreadyIssued       // at or below the counter as this copy knew it: ask the user
    };
    Status status = Free;
    QString next; // the next free number, for the two other cases
};
// `stored` is the counter in the settings now, `seen` the counter as this copy last read
// or wrote it (empty when it read none).
NumberCheck CheckDocumentNumber(const QString &shown, const std::optional<QString> &stored, const QString &seen);

// The next free number for a document whose number `shown` is already issued: one above
// both `shown` and the stored counter `stored` (whichever are whole numbers), skipping
// the numbers the archive index holds (`archived`).
QString NextFreeNumber(const QString &shown, const QString &stored, const QStringList &archived);

// The number a kind's series offers: `offered` (the slot), unless it is no longer above
// the last issued number, then the one after that. A change of kind thus never offers
// a number its series has already issued.
QString NumberToOffer(const QString &offered, const QString &lastIssued);

// The message that stops issuing while the settings name no supplier (company name or
// number): the document would go out with an empty supplier block. nullopt when both
// are there.
// `settingsFile` is the name of the configuration file the program reads ("settings.json",
// "zentavor.cnf"): the one the user is asked to fill in.
std::optional<QString> MissingSupplierMessage(const QString &companyName, const QString &companyNumber,
                                              TSystemLanguage language, const QString &settingsFile);

// The print language of an issue command: English when the print currency is not the
// lev and the print mode is "English", else the primary language.
TPrintLanguage IssueLanguage(int printCurrencyIndex, int printMode);
