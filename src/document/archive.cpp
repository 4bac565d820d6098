#include "document/archive.h"

#include "foundation/filelock.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "document/language.h"
#include "document/measures.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int RowsAt = 27;    // the first row value
constexpr int RowWidth = 6;   // values per row
constexpr int CountAt = 26;   // the row count
constexpr int MinFields = 32; // readers pad a record to this many values

QString tr2(const char *bg, const char *en)
{
    return SystemOptions.SystemLanguage == slBG ? QString::fromUtf8(bg) : QString::fromUtf8(en);
}

QStringList vatRateList()
{
    return VATRates.isEmpty() ? QString::fromLatin1(VATRatesText).split(QLatin1Char(','))
                              : VATRates;
}

// The position of a unit in the Bulgarian list, which is what the records have always
// held; the first unit for an unknown ID.
int bulgarianUnitPosition(int measureID)
{
    for (size_t i = 0; i < MeasuresBG.size(); ++i)
        if (MeasuresBG[i].ID == measureID)
            return int(i);
    return 0;
}

QString unitShortText(int measureID)
{
    for (const MeasureItem &item : MeasureItems(MeasuresTable(SystemOptions.SystemLanguage), 0))
        if (item.id == measureID)
            return item.text;
    return QString();
}

// A value that must be a whole number within [low, high].
bool readIndex(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    const int v = TrimBlanks(text).toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

// The beginning of a record: kind 0 to 2, a number, a 10-character date.
bool startsRecord(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("^[0-2]\\^[^^]*\\^[^^]{10}\\^"));
    return re.match(line).hasMatch();
}

// The manual VAT correction (in cents) the document was issued with in its price mode:
// what its archived VAT shows beyond the VAT of its rows. nullopt unless the mode, with
// that correction, gives back all three archived amounts exactly; a correction is a few
// cents, never more than a lev.
std::optional<int> archivedVatCorrection(Document doc, const QString &net, const QString &vat,
                                         const QString &total)
{
    doc.vatCorrectionCents = 0;
    const TotalsCaptions plain = doc.totals();
    if (plain.net == net && plain.vat == vat && plain.total == total)
        return 0;
    double shown = 0, computed = 0;
    if (!TryParseNumber(vat, shown) || !TryParseNumber(plain.vat, computed))
        return std::nullopt;
    const long cents = std::lround((shown - computed) * 100);
    if (cents == 0 || cents > 100 || cents < -100)
        return std::nullopt;
    doc.vatCorrectionCents = int(cents);
    const TotalsCaptions corrected = doc.totals();
    if (corrected.net == net && corrected.vat == vat && corrected.total == total)
        return int(cents);
    return std::nullopt;
}

bool readIfExists(const QString &path, TextFile &file, QString *error)
{
    file = TextFile{};
    if (!QFileInfo::exists(path))
        return true;
    return readTextFile(path, file, error);
}

// The first line starting with `key`, or -1.
int findLine(const QStringList &lines, const QString &key)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(key))
            return i;
    return -1;
}

QString writeError(const QString &path, const QString &why)
{
    return tr2("Документът не може да бъде записан в архива (%1: %2). Моля, проверете папката "
               "на софтуера дали има забрана за запис.",
               "The document could not be saved to the archive (%1: %2). Please check whether "
               "the program's folder is write-protected.")
        .arg(QDir::toNativeSeparators(path), why);
}

QString readError(const QString &path, const QString &why)
{
    return tr2("Архивът не може да бъде прочетен (%1: %2).",
               "The archive could not be read (%1: %2).")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

bool IsArchivedKind(TBrisolType kind)
{
    return kind == btInvoice || kind == btCredit || kind == btDebit;
}

QString ArchiveMonthOfDate(const QString &dateText)
{
    static const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    if (!re.match(dateText).hasMatch())
        return QString();
    if (!QDate::fromString(dateText, QStringLiteral("dd.MM.yyyy")).isValid())
        return QString();
    return dateText.mid(6, 4) + QLatin1Char('-') + dateText.mid(3, 2);
}

bool IsArchiveMonth(const QString &month)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    return re.match(month).hasMatch();
}

QString ArchiveMonthFile(const QString &folder, const QString &month)
{
    return folder + month + QStringLiteral(".txt");
}

QString ArchiveRecordKey(int kind, const QString &number)
{
    return QString::number(kind) + QLatin1Char('^') + number + QLatin1Char('^');
}

QStringList ArchiveRecordFields(const Document &doc)
{
    const TotalsCaptions totals = doc.totals();
    QStringList f;
    f.reserve(RowsAt + RowWidth * doc.rows.size());
    f << QString::number(int(doc.kind)) << doc.number << doc.date << doc.eventDate << doc.place
      << TrimBlanks(doc.paymentNote) << TrimBlanks(doc.reason) << doc.attachedDoc
      << doc.attachedDocDate << QString::number(doc.printCurrency) << doc.vatRate
      << TrimBlanks(doc.nullVatNote) << totals.net << totals.vat << totals.total
      << QString::number(doc.paymentMethod) << doc.paymentUntil << doc.iban << doc.bank
      << doc.bic << doc.client.eik << doc.client.vat << doc.client.name
      << TrimBlanks(doc.client.address) << doc.client.face << doc.client.receiver
      << QString::number(doc.rows.size());
    for (const DocumentRow &row : doc.rows) {
        QString quantity = row.quantity;
        quantity.replace(QLatin1Char(','), QLatin1Char('.'));
        f << row.name << quantity << QString::number(bulgarianUnitPosition(row.measureID))
          << row.price << row.discount << row.lineTotal;
    }
    for (QString &value : f)
        value = CleanRecordField(value);
    return f;
}

QString ArchiveRecordLine(const Document &doc)
{
    QString line;
    for (const QString &value : ArchiveRecordFields(doc))
        line += value + QLatin1Char('^');
    return line;
}

int ArchiveRecordLineCount(const QStringList &lines, int first)
{
    if (first < 0 || first >= lines.size())
        return 0;
    // The values seen so far, counted as each line is added: a long record is read once.
    qsizetype fields = lines.at(first).count(QLatin1Char('^')) + 1;
    bool countRead = false, countValid = false;
    int n = 0;
    int count = 1;
    while (first + count < lines.size()) {
        if (fields > CountAt + 1) {
            // The row count is known: the record is complete with its last "^".
            if (!countRead) {
                const QString text = lines.mid(first, count).join(QLatin1Char('\n'));
                countValid = readIndex(text.section(QLatin1Char('^'), CountAt, CountAt), 0, 100000, n);
                countRead = true;
            }
            if (!countValid || fields >= RowsAt + RowWidth * n + 1)
                break;
        }
        const QString &next = lines.at(first + count);
        if (startsRecord(next))
            break;
        fields += next.count(QLatin1Char('^'));
        ++count;
    }
    return count;
}

std::optional<QString> ArchiveDateMessage(const Document &doc)
{
    if (!IsArchivedKind(doc.kind) || !ArchiveMonthOfDate(doc.date).isEmpty())
        return std::nullopt;
    return tr2("Датата на документа \"%1\" не е валидна. Моля, въведете я във вида дд.мм.гггг.",
               "The document date \"%1\" is not a valid date. Please type it as dd.mm.yyyy.")
        .arg(doc.date);
}

QStringList ArchivedNumbers(const QString &folder)
{
    const QString indexPath = folder + QLatin1String(DocNumbersFileName);
    if (!QFileInfo::exists(indexPath))
        return {};
    DataFileLock lock(indexPath);
    QString why;
    TextFile index;
    if (!lock.acquire(&why) || !readTextFile(indexPath, index, &why))
        return {};
    QStringList numbers;
    numbers.reserve(index.lines.size());
    for (const QString &line : std::as_const(index.lines)) {
        const qsizetype at = line.indexOf(QLatin1Char('^'));
        if (at > 0)
            numbers << line.left(at);
    }
    return numbers;
}

ArchiveResult ArchiveDocument(const Document &doc, const QString &folder, const QString &ownMonth,
                              ArchiveOwner owner)
{
    ArchiveResult result;
    if (!IsArchivedKind(doc.kind))
        return result;
    // A date that names no month is refused aloud: skipped silently, the document would
    // go out unarchived and missing from its month's sales export.
    if (const auto message = ArchiveDateMessage(doc)) {
        result.ok = false;
        result.error = *message;
        return result;
    }
    const QString month = ArchiveMonthOfDate(doc.date);
    const QString number = CleanRecordField(doc.number);
    const QString key = ArchiveRecordKey(int(doc.kind), number);
    const QString record = ArchiveRecordLine(doc);
    QString why;

    // Month files and index change together under the index's lock: another copy of the
    // program archiving at the same moment waits, then reads what this one wrote.
    DataFileLock lock(folder + QLatin1String(DocNumbersFileName));
    if (!lock.acquire(&why)) {
        result.ok = false;
        result.error = writeError(folder + QLatin1String(DocNumbersFileName), why);
        return result;
    }

    // The index first read, so that a document moving to another month can leave the old one.
    const QString indexPath = folder + QLatin1String(DocNumbersFileName);
    TextFile index;
    if (!readIfExists(indexPath, index, &why)) {
        result.ok = false;
        result.error = readError(indexPath, why);
        return result;
    }
    const QString indexKey = number + QLatin1Char('^');
    const int indexAt = findLine(index.lines, indexKey);
    if (owner == ArchiveOwner::Another && indexAt >= 0) {
        result.ok = false;
        result.error = tr2("Номер %1 вече е записан в архива за друг документ; документът не е издаден.",
                           "Number %1 is already in the archive for another document; the document was "
                           "not issued.")
                           .arg(number);
        return result;
    }
    // Only this document's own earlier record leaves its month: the same kind and number
    // in another month may be another document (another year's series, a typed number).
    // The index names where the number's record is now: another copy may have moved this
    // document since this window wrote or reopened it.
    QString oldMonth = ownMonth;
    if (owner == ArchiveOwner::Own && indexAt >= 0) {
        const QString indexed = index.lines.at(indexAt).mid(indexKey.size());
        if (IsArchiveMonth(indexed))
            oldMonth = indexed;
    }

    const QString monthPath = ArchiveMonthFile(folder, month);
    TextFile monthFile;
    if (!readIfExists(monthPath, monthFile, &why)) {
        result.ok = false;
        result.error = readError(monthPath, why);
        return result;
    }
    const int at = findLine(monthFile.lines, key);
    if (at >= 0) {
        const int count = ArchiveRecordLineCount(monthFile.lines, at);
        monthFile.lines.remove(at, count);
        monthFile.lines.insert(at, record);
    } else {
        monthFile.lines.append(record);
    }
    if (!writeTextFile(monthPath, monthFile.lines, monthFile.encoding, &why)) {
        result.ok = false;
        result.error = writeError(monthPath, why);
        return result;
    }
    result.written = true;

    if (oldMonth != month && IsArchiveMonth(oldMonth)) {
        const QString oldPath = ArchiveMonthFile(folder, oldMonth);
        TextFile old;
        if (QFileInfo::exists(oldPath)) {
            if (!readTextFile(oldPath, old, &why)) {
                result.ok = false;
                result.error = readError(oldPath, why);
                return result;
            }
            const int oldAt = findLine(old.lines, key);
            if (oldAt >= 0) {
                old.lines.remove(oldAt, ArchiveRecordLineCount(old.lines, oldAt));
                if (!writeTextFile(oldPath, old.lines, old.encoding, &why)) {
                    result.ok = false;
                    result.error = writeError(oldPath, why);
                    return result;
                }
            }
        }
    }

    const QString indexLine = indexKey + month;
    if (indexAt >= 0)
        index.lines[indexAt] = indexLine;
    else
        index.lines.append(indexLine);
    if (!writeTextFile(indexPath, index.lines, index.encoding, &why)) {
        result.ok = false;
        result.error = writeError(indexPath, why);
    }
    return result;
}

ArchiveLookup FindArchivedDocument(int kind, const QString &number, const QString &folder)
{
    ArchiveLookup lookup;
    const QString indexPath = folder + QLatin1String(DocNumbersFileName);
    if (number.isEmpty() || !QFileInfo::exists(indexPath))
        return lookup;
    TextFile index;
    QString why;
    if (!readTextFile(indexPath, index, &why)) {
        lookup.status = ArchiveLookup::Damaged;
        lookup.error = readError(indexPath, why);
        return lookup;
    }
    const QString indexKey = number + QLatin1Char('^');
    const int indexAt = findLine(index.lines, indexKey);
    if (indexAt < 0)
        return lookup;
    QString month = index.lines.at(indexAt);
    month.remove(indexKey);
    if (!IsArchiveMonth(month))
        return lookup; // an index line that names no month names no file either
    const QString monthPath = ArchiveMonthFile(folder, month);
    if (!QFileInfo::exists(monthPath))
        return lookup;
    TextFile monthFile;
    if (!readTextFile(monthPath, monthFile, &why)) {
        lookup.status = ArchiveLookup::Damaged;
        lookup.error = readError(monthPath, why);
        return lookup;
    }
    const int at = findLine(monthFile.lines, ArchiveRecordKey(kind, number));
    if (at < 0)
        return lookup;
    const int count = ArchiveRecordLineCount(monthFile.lines, at);
    const QString text = monthFile.lines.mid(at, count).join(QLatin1Char('\n'));
    lookup.status = ArchiveLookup::Found;
    lookup.month = month;
    lookup.fields = text.split(QLatin1Char('^'), Qt::KeepEmptyParts);
    while (lookup.fields.size() < MinFields)
        lookup.fields.append(QStringLiteral(" "));
    return lookup;
}

bool DocumentFromArchiveFields(const QStringList &fields, Document &doc, int maxRows,
                               QString *error)
{
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = tr2("Записът на документ № %1 в архива е повреден (%2) и не може да бъде отворен.",
                         "The archived record of document No. %1 is damaged (%2) and cannot be "
                         "opened.")
                         .arg(TrimBlanks(fields.value(1)), why);
        return false;
    };
    const auto field = [&](int i) { return fields.value(i); };

    int kind = 0, printCurrency = 0, paymentMethod = 0, n = 0;
    if (!readIndex(field(0), 0, 2, kind))
        return damaged(tr2("вид", "kind"));
    if (!readIndex(field(9), 0, CurrencyCount - 1, printCurrency))
        return damaged(tr2("валута", "currency"));
    if (!readIndex(field(15), 0, int(paymentMethodItems(slBG).size()) - 1, paymentMethod))
        return damaged(tr2("начин на плащане", "payment method"));
    if (!readIndex(field(CountAt), 0, 1000000, n))
        return damaged(tr2("брой редове", "row count"));
    if (n > maxRows)
        return damaged(tr2("%1 реда", "%1 rows").arg(n));
    if (fields.size() < RowsAt + RowWidth * n)
        return damaged(tr2("непълен запис", "incomplete record"));

    QList<DocumentRow> rows;
    rows.reserve(n);
    const QString separator = DecimalSeparator();
    for (int i = 0; i < n; ++i) {
        const int at = RowsAt + RowWidth * i;
        int unit = 0;
        if (!readIndex(field(at + 2), 0, int(MeasuresBG.size()) - 1, unit))
            return damaged(tr2("мярка на ред %1", "unit of row %1").arg(i + 1));
        DocumentRow row;
        row.name = field(at);
        row.quantity = field(at + 1);
        row.quantity.replace(QLatin1Char('.'), separator);
        row.measureID = MeasuresBG[size_t(unit)].ID;
        row.measure = unitShortText(row.measureID);
        row.price = field(at + 3);
        row.discount = field(at + 4);
        row.lineTotal = field(at + 5);
        rows.append(row);
    }

    doc.kind = TBrisolType(kind);
    doc.date = field(2);
    doc.eventDate = field(3);
    doc.place = field(4);
    doc.paymentNote = field(5);
    doc.reason = field(6);
    doc.attachedDoc = field(7);
    doc.attachedDocDate = field(8);
    doc.printCurrency = printCurrency;
    const QStringList rates = vatRateList();
    doc.vatRate = rates.contains(field(10)) ? field(10) : rates.value(0);
    doc.nullVatNote = field(11);
    doc.paymentMethod = paymentMethod;
    doc.paymentUntil = field(16);
    const int term = paymentTermItems(SystemOptions.SystemLanguage).indexOf(doc.paymentUntil);
    doc.paymentTerm = term >= 0 ? term : int(ptNone);
    doc.iban = field(17);
    doc.bank = field(18);
    doc.bic = field(19);
    doc.client.eik = field(20);
    doc.client.vat = field(21);
    doc.client.name = field(22);
    doc.client.address = field(23);
    doc.client.face = field(24);
    doc.client.receiver = field(25);
    doc.rows = rows;
    // The record does not say whether its prices included VAT; the mode that gives back
    // its amounts does (the option may have been switched since it was issued), so the
    // document shows, prints and archives again what it was issued with. A record that
    // neither mode explains keeps the window's mode.
    doc.vatCorrectionCents = 0;
    if (const auto cents = archivedVatCorrection(doc, field(12), field(13), field(14))) {
        doc.vatCorrectionCents = *cents;
    } else {
        Document other = doc;
        other.pricesWithVAT = !doc.pricesWithVAT;
        if (const auto otherCents = archivedVatCorrection(other, field(12), field(13), field(14))) {
            doc.pricesWithVAT = other.pricesWithVAT;
            doc.vatCorrectionCents = *otherCents;
        }
    }
    return true;
}
