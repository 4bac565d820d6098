#pragma once
// The rules of issuing a document, apart from the window: which check fails first and
// where the focus goes, which counter a kind advances and under which settings key, the
// number a new document is offered, and the language a command prints in.
#include "foundation/options.h"
#include "document/document.h"
#include "document/dockinds.h"

#include <QString>
#include <optional>

// The first failed check of a document about to be issued: the message to show and the
// object name of the control that takes the focus.
struct ValidationFailure {
    QString message;
    QString focus;
    bool operator==(const ValidationFailure &) const = default;
};

// The checks in their order: client identifier (Bulgarian interface only), client name
// and address (while client data is required), and for credit and debit notes the
// corrected invoice's number and date. nullopt when the document may be issued.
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

// The print language of an issue command: English when the print currency is not the
// lev and the print mode is "English", else the primary language.
TPrintLanguage IssueLanguage(int printCurrencyIndex, int printMode);
