#include "document/archive.h"

#include "foundation/filelock.h"
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "document/issuejournal.h"
#include "document/issueview.h"
#include "document/issuing.h"
#include "document/language.h"
#include "document/measures.h"
#include "document/settingskeys.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

constexpr int RowsAt = 27;    // the first row value
constexpr int RowWidth = 6;   // values per row
constexpr int CountAt = 26;   // the row count
constexpr int MinFields = 32; // readers pad a record to this many values
constexpr int MaxRows = 100000; // a row count above this is damage, not rows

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
    return InterfaceText("Документът не може да бъде записан в архива (%1: %2). Моля, проверете папката "
                         "на софтуера дали има забрана за запис.",
                         "The document could not be saved to the archive (%1: %2). Please check whether "
                         "the program's folder is write-protected.")
        .arg(QDir::toNativeSeparators(path), why);
}

QString anotherDocumentsNumber(const QString &number)
{
    return InterfaceText("Номер %1 вече е записан в архива за друг документ; документът не е издаден.",
                         "Number %1 is already in the archive for another document; the document was not issued.")
        .arg(number);
}

QString readError(const QString &path, const QString &why)
{
    return InterfaceText("Архивът не може да бъде прочетен (%1: %2).",
                         "The archive could not be read (%1: %2).")
        .arg(QDir::toNativeSeparators(path), why);
}


// A line that begins a record of one of the archived kinds numbered `number`; its kind
// in *kind.
bool isRecordOf(const QString &line, const QString &number, int *kind = nullptr)
{
    const qsizetype n = number.size();
    if (line.size() < n + 4 || line.at(1) != QLatin1Char('^') || line.at(n + 2) != QLatin1Char('^'))
        return false;
    const QChar k = line.at(0);
    if (k < QLatin1Char('0') || k > QLatin1Char('2') || QStringView(line).mid(2, n) != number)
        return false;
    if (kind)
        *kind = k.unicode() - '0';
    return true;
}

// The file holds a record numbered `number`, of `kind` or (-1) of any archived kind.
bool holdsNumber(const QStringList &lines, const QString &number, int kind = -1)
{
    int k = 0;
    for (int i = 0; i < lines.size(); i += ArchiveRecordLineCount(lines, i))
        if (isRecordOf(lines.at(i), number, &k) && (kind < 0 || k == kind))
            return true;
    return false;
}

// The first record of `lines` that begins with `key`, or -1: a line inside another record
// is not one.
int findRecord(const QStringList &lines, const QString &key)
{
    for (int i = 0; i < lines.size(); i += ArchiveRecordLineCount(lines, i))
        if (lines.at(i).startsWith(key))
            return i;
    return -1;
}

// Removes the records numbered `number` whose kind `kindMatches` accepts, each with the
// lines an older writer spread it over. How many were removed.
int removeRecords(QStringList &lines, const QString &number, const std::function<bool(int)> &kindMatches)
{
    int removed = 0;
    for (int i = 0; i < lines.size();) {
        const int count = ArchiveRecordLineCount(lines, i);
        int kind = 0;
        if (isRecordOf(lines.at(i), number, &kind) && kindMatches(kind)) {
            lines.remove(i, count);
            ++removed;
        } else {
            i += count;
        }
    }
    return removed;
}

// The month keys of the month files in `folder`, oldest first; with `view`, the months an
// open issue names are there or not as the reader takes them.
QStringList archiveMonths(const QString &folder, const IssueReadView *view = nullptr)
{
    QStringList names =
        QDir(folder).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")}, QDir::Files, QDir::Name);
    if (view) {
        for (const QString &name : view->archiveFiles()) {
            if (const std::optional<QByteArray> *bytes = view->archiveFile(name); bytes && !bytes->has_value())
                names.removeAll(name);
            else if (bytes && !names.contains(name))
                names << name;
        }
        names.sort();
    }
    QStringList months;
    for (const QString &name : std::as_const(names))
        if (name.endsWith(QLatin1String(".txt")) && IsArchiveMonth(name.chopped(4)))
            months << name.chopped(4);
    return months;
}

// readerLockNote: the readers never wait for the archive's lock. An issue notes itself in its
// journal before it writes the first file of the archive, and a reader takes what an open
// journal names as its view gives it (issueview.h), reading again when a journal opened or
// closed while it read. Free, the lock is taken all the same and keeps every writer out
// while the reader reads; held by another copy, or refused by a folder that takes no lock
// file, the writer's order still gives a state that reads right.

// An archive file as a reader takes it: with `view`, a file an open issue names as the
// view gives it. `exists` tells whether there is such a file; false when it cannot be read
// (*error says why).
bool readArchiveFile(const QString &folder, const QString &name, const IssueReadView *view, TextFile &file,
                     bool &exists, QString *error)
{
    file = TextFile{};
    if (const std::optional<QByteArray> *bytes = view ? view->archiveFile(name) : nullptr) {
        exists = bytes->has_value();
        if (exists)
            file.lines = splitTextLines(decodeText(**bytes, &file.encoding));
        return true;
    }
    const QString path = folder + name;
    exists = QFileInfo::exists(path);
    return !exists || readTextFile(path, file, error);
}

// The month files of one folder, each read once.
class MonthFiles {
public:
    // With `view`, the months an open issue names read as the view gives them.
    explicit MonthFiles(const QString &folder, const IssueReadView *view = nullptr) : m_folder(folder), m_view(view)
    {
    }
    // The file of `month`, or nullptr when there is none or it cannot be read (*error
    // then says why, and stays empty for a file that is not there).
    const TextFile *get(const QString &month, QString *error = nullptr)
    {
        auto it = m_files.find(month);
        if (it == m_files.end()) {
            const QString path = ArchiveMonthFile(m_folder, month);
            std::optional<TextFile> file;
            QString why;
            TextFile read;
            bool exists = false;
            if (!readArchiveFile(m_folder, month + QStringLiteral(".txt"), m_view, read, exists, &why))
                m_errors[month] = readError(path, why);
            else if (exists)
                file = std::move(read);
            it = m_files.emplace(month, std::move(file)).first;
        }
        if (error)
            *error = m_errors.value(month);
        return it->second ? &*it->second : nullptr;
    }
    // The latest month whose file holds a record numbered `number` (of `kind`, -1: of any
    // kind); empty when none does. Files that cannot be read are passed over.
    QString latestHolding(const QString &number, int kind = -1)
    {
        const QStringList months = archiveMonths(m_folder, m_view);
        for (auto m = months.crbegin(); m != months.crend(); ++m)
            if (const TextFile *file = get(*m); file && holdsNumber(file->lines, number, kind))
                return *m;
        return QString();
    }

private:
    QString m_folder;
    const IssueReadView *m_view;
    std::map<QString, std::optional<TextFile>> m_files;
    QHash<QString, QString> m_errors;
};

// The month that holds the record of an indexed number, as every reader follows the
// index: the month its index line names (`indexed`) while that month's file holds a
// record of the number; else, when an older writer cut short left the index pointing
// at a month without it, the latest month that holds one. Empty when none does.
QString monthOfIndexedNumber(MonthFiles &files, const QString &number, const QString &indexed)
{
    if (const TextFile *file = files.get(indexed); file && holdsNumber(file->lines, number))
        return indexed;
    return files.latestHolding(number);
}

// The kinds of the records numbered `number` in a month file's lines.
QList<int> kindsOf(const QStringList &lines, const QString &number)
{
    QList<int> kinds;
    int kind = 0;
    for (int i = 0; i < lines.size(); i += ArchiveRecordLineCount(lines, i))
        if (isRecordOf(lines.at(i), number, &kind) && !kinds.contains(kind))
            kinds << kind;
    return kinds;
}

// What the archive says of `number`: `indexed` is the month its index line names (nullopt
// when it has none).
ArchiveFiling filingOf(MonthFiles &files, const QString &number, const std::optional<QString> &indexed)
{
    ArchiveFiling filing;
    if (!indexed)
        return filing;
    filing.indexed = true;
    if (!IsArchiveMonth(*indexed))
        return filing; // a line that names no month names no record either
    filing.month = monthOfIndexedNumber(files, number, *indexed);
    if (const TextFile *file = filing.month.isEmpty() ? nullptr : files.get(filing.month))
        filing.kinds = kindsOf(file->lines, number);
    return filing;
}

// The month whose record of `kind` numbered `number` counts as the document: the month of
// the filing when it holds that kind, else the kind's latest month, noted in the filing
// for CountsAsDocument. Empty when the index files the number nowhere or no month holds
// the kind. Reopening takes this record and the export counts it, and no other within a
// year of it.
QString countedMonthOf(MonthFiles &files, const QString &number, int kind, ArchiveFiling &filing)
{
    if (filing.month.isEmpty())
        return QString();
    if (filing.kinds.contains(kind))
        return filing.month;
    auto it = filing.kindMonths.constFind(kind);
    if (it == filing.kindMonths.constEnd())
        it = filing.kindMonths.insert(kind, files.latestHolding(number, kind));
    return *it;
}

// The record of `kind` and `number` that counts as the document (CountsAsDocument), as
// reopening takes it: its lines joined by "\n", and its month in *month; null when none
// does.
QString countingRecord(MonthFiles &files, int kind, const QString &number, ArchiveFiling filing,
                       QString *month = nullptr)
{
    const QString found = countedMonthOf(files, number, kind, filing);
    if (found.isEmpty())
        return QString();
    const QStringList &lines = files.get(found)->lines;
    const int at = findRecord(lines, ArchiveRecordKey(kind, number));
    if (at < 0)
        return QString();
    if (month)
        *month = found;
    return lines.mid(at, ArchiveRecordLineCount(lines, at)).join(QLatin1Char('\n'));
}

} // namespace

bool CountsAsDocument(int kind, const QString &month, const ArchiveFiling &filing)
{
    const QString counted = filing.kinds.contains(kind) ? filing.month : filing.kindMonths.value(kind);
    if (counted.isEmpty() || month == counted || !IsArchiveMonth(month))
        return true;
    const auto ordinal = [](const QString &m) { return m.left(4).toInt() * 12 + m.mid(5).toInt(); };
    return std::abs(ordinal(month) - ordinal(counted)) >= 12;
}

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
                countValid = readIndex(text.section(QLatin1Char('^'), CountAt, CountAt), 0, MaxRows, n);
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

bool IsWholeArchiveRecord(const QString &record)
{
    const QStringList f = record.split(QLatin1Char('^'), Qt::KeepEmptyParts);
    int kind = 0, n = 0;
    return f.size() > RowsAt && f.at(0).size() == 1 && readIndex(f.at(0), 0, 2, kind)
        && !TrimBlanks(f.at(1)).isEmpty() && readIndex(f.at(CountAt), 0, MaxRows, n)
        && f.size() >= RowsAt + RowWidth * n + 1;
}

std::optional<QString> ArchiveDateMessage(const Document &doc)
{
    if (!IsArchivedKind(doc.kind) || !ArchiveMonthOfDate(doc.date).isEmpty())
        return std::nullopt;
    return InterfaceText("Датата на документа \"%1\" не е валидна. Моля, въведете я във вида дд.мм.гггг.",
                         "The document date \"%1\" is not a valid date. Please type it as dd.mm.yyyy.")
        .arg(doc.date);
}

QStringList ArchivedNumbers(const QString &folder)
{
    // A journal that cannot be read, or an archive that cannot, meets the issue, which
    // reports it.
    for (int attempt = 0; attempt < IssueReadAttempts; ++attempt) {
        const IssueReadView view = ViewIssueForReading(folder);
        if (view.status == IssueReadView::Damaged)
            return {};
        DataFileLock lock(ArchiveIndexPath(folder));
        if (view.status == IssueReadView::Clear)
            lock.acquire(nullptr, 0); // see readerLockNote
        TextFile index;
        bool exists = false;
        if (!readArchiveFile(folder, QLatin1String(DocNumbersFileName), &view, index, exists, nullptr))
            return {};
        if (!view.current(folder))
            continue;
        QStringList numbers;
        numbers.reserve(index.lines.size());
        for (const QString &line : std::as_const(index.lines)) {
            const qsizetype at = line.indexOf(QLatin1Char('^'));
            if (at > 0)
                numbers << line.left(at);
        }
        return numbers;
    }
    return {};
}

QString ArchiveWriteError(const QString &path, const QString &why) { return writeError(path, why); }

QString ArchiveIndexPath(const QString &folder)
{
    return folder + QLatin1String(DocNumbersFileName);
}

ArchivePlan PlanArchiveDocument(const Document &doc, const QString &folder, const QString &ownMonth,
                                ArchiveOwner owner, const std::optional<QStringList> &mayReplace)
{
    ArchivePlan plan;
    ArchiveResult &result = plan.result;
    if (!IsArchivedKind(doc.kind))
        return plan;
    // A date that names no month is refused aloud: skipped silently, the document would
    // go out unarchived and missing from its month's sales export.
    if (const auto message = ArchiveDateMessage(doc)) {
        result.ok = false;
        result.error = *message;
        return plan;
    }
    const QString month = ArchiveMonthOfDate(doc.date);
    const QString number = CleanRecordField(doc.number);
    const int kind = int(doc.kind);
    const QString key = ArchiveRecordKey(kind, number);
    const QString record = ArchiveRecordLine(doc);
    QString why;
    const auto failed = [&](const QString &error) {
        result.ok = false;
        result.error = error;
        plan.files.clear();
        return plan;
    };
    // Each file as read (its bytes, for taking the write back) and as it is to be written.
    const auto read = [&](const QString &name, TextFile &file, std::optional<QByteArray> &bytes) {
        file = TextFile{};
        bytes.reset();
        const QString path = folder + name;
        if (!QFileInfo::exists(path))
            return true;
        QFile f(path);
        if (!openRegularFile(f, &why))
            return false;
        bytes = f.readAll();
        file.lines = splitTextLines(decodeText(*bytes, &file.encoding));
        return true;
    };
    // The record's own month is written even when unchanged (the document issued again
    // as it was); another file only when it changes.
    const auto change = [&](const QString &name, const std::optional<QByteArray> &before, const TextFile &file,
                            bool always = false) {
        QString text;
        for (const QString &line : file.lines)
            text += line + QLatin1String("\r\n");
        QByteArray after = encodeText(text, file.encoding);
        if (always || !before || *before != after)
            plan.files.append(ArchiveFileChange{name, before, std::move(after)});
    };

    // The index first read, so that a document moving to another month can leave the old one.
    const QString indexName = QLatin1String(DocNumbersFileName);
    TextFile index;
    std::optional<QByteArray> indexBefore;
    if (!read(indexName, index, indexBefore))
        return failed(readError(folder + indexName, why));
    const QString indexKey = number + QLatin1Char('^');
    const int indexAt = findLine(index.lines, indexKey);
    if (owner == ArchiveOwner::Another && indexAt >= 0)
        return failed(anotherDocumentsNumber(number));
    // Only this document's own earlier record leaves its month: the same kind and number
    // in another month may be another document (another year's series, a typed number,
    // an older archive without index lines). The index names where the number's record is
    // now (another copy may have moved this document since this window wrote or reopened
    // it); the month this window knew it in still holds it when an earlier write here
    // stopped before removing it.
    QStringList oldMonths;
    const auto leaves = [&](const QString &m) {
        if (IsArchiveMonth(m) && m != month && !oldMonths.contains(m))
            oldMonths << m;
    };
    if (owner == ArchiveOwner::Own && indexAt >= 0)
        leaves(index.lines.at(indexAt).mid(indexKey.size()));
    leaves(ownMonth);

    // Issued again, the document replaces only a record of it the window knows: another
    // copy may have issued it again since this window reopened or issued it.
    if (owner == ArchiveOwner::Own && mayReplace) {
        MonthFiles files(folder);
        const ArchiveFiling filing = filingOf(
            files, number, indexAt >= 0 ? std::optional<QString>(index.lines.at(indexAt).mid(indexKey.size())) : std::nullopt);
        const QString now = countingRecord(files, kind, number, filing);
        if (!now.isNull() && !mayReplace->contains(now)) {
            result.changed = true;
            return failed(ArchiveRecordChangedMessage(number));
        }
    }

    // The order of the writes keeps every stop between them readable: the new month's
    // record, then the index naming it, then the old month without the record. Until
    // the index is written it names the old month, whose record stays the document's;
    // afterwards the record left in the old month is one the index disowns.
    const QString monthName = month + QStringLiteral(".txt");
    TextFile monthFile;
    std::optional<QByteArray> monthBefore;
    if (!read(monthName, monthFile, monthBefore))
        return failed(readError(folder + monthName, why));
    const int at = findLine(monthFile.lines, key);
    // A record of the kind and number that no index line names (an older archive) is
    // another document's as well: a new document never replaces it.
    if (owner == ArchiveOwner::Another && at >= 0)
        return failed(anotherDocumentsNumber(number));
    if (at >= 0) {
        const int count = ArchiveRecordLineCount(monthFile.lines, at);
        monthFile.lines.remove(at, count);
        monthFile.lines.insert(at, record);
    } else {
        monthFile.lines.append(record);
    }
    change(monthName, monthBefore, monthFile, true);
    result.written = true;
    result.record = textAsStored(record, monthFile.encoding);

    const QString indexLine = indexKey + month;
    if (indexAt >= 0)
        index.lines[indexAt] = indexLine;
    else
        index.lines.append(indexLine);
    change(indexName, indexBefore, index);

    for (const QString &m : std::as_const(oldMonths)) {
        const QString oldName = m + QStringLiteral(".txt");
        TextFile old;
        std::optional<QByteArray> oldBefore;
        if (!read(oldName, old, oldBefore))
            return failed(readError(folder + oldName, why));
        if (oldBefore && removeRecords(old.lines, number, [kind](int k) { return k == kind; }) > 0)
            change(oldName, oldBefore, old);
    }
    return plan;
}

bool WriteArchiveFiles(const QString &folder, const QList<ArchiveFileChange> &files, bool undo, QString *error)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ArchiveFileChange &file = files.at(undo ? files.size() - 1 - i : i);
        const QString path = folder + file.name;
        std::optional<QByteArray> now;
        QString why;
        if (QFileInfo::exists(path)) {
            QFile f(path);
            if (!openRegularFile(f, &why)) {
                if (error)
                    *error = readError(path, why);
                return false;
            }
            now = f.readAll();
        }
        const std::optional<QByteArray> target = undo ? file.before : std::optional<QByteArray>(file.after);
        const std::optional<QByteArray> other = undo ? std::optional<QByteArray>(file.after) : file.before;
        // Written whenever it holds what it held before (also a record written again
        // unchanged); left alone once it holds what it is to hold.
        if (now == target && (undo || now != file.before))
            continue;
        if (now != other) {
            if (error)
                *error = writeError(path, InterfaceText("файлът е променен от друго копие на програмата",
                                                        "the file was changed by another copy of the program"));
            return false;
        }
        const bool ok = target ? writeFileAtomically(path, *target, &why) : removeFileAtomically(path, &why);
        if (!ok) {
            if (error)
                *error = writeError(path, why);
            return false;
        }
    }
    return true;
}

ArchiveResult ArchiveDocument(const Document &doc, const QString &folder, const QString &ownMonth,
                              ArchiveOwner owner, const std::optional<QStringList> &mayReplace)
{
    if (!IsArchivedKind(doc.kind))
        return ArchiveResult{};
    // Month files and index change together under the index's lock: another copy of the
    // program archiving at the same moment waits, then reads what this one wrote.
    const QString indexPath = ArchiveIndexPath(folder);
    DataFileLock lock(indexPath);
    QString why;
    if (!lock.acquire(&why))
        return ArchiveResult{false, false, writeError(indexPath, why)};
    const ArchivePlan plan = PlanArchiveDocument(doc, folder, ownMonth, owner, mayReplace);
    if (!plan.result.ok)
        return plan.result;
    ArchiveResult result = plan.result;
    // Written one by one: a stop between two writes leaves a state every reader reads
    // right; the files written before a failure stay (the issue road takes them back).
    for (qsizetype i = 0; i < plan.files.size(); ++i) {
        const ArchiveFileChange &file = plan.files.at(i);
        if (!writeFileAtomically(folder + file.name, file.after, &why)) {
            result.ok = false;
            result.written = i > 0;
            result.error = writeError(folder + file.name, why);
            return result;
        }
    }
    return result;
}

QString ArchivedRecordNow(int kind, const QString &number, const QString &folder)
{
    // Reopening's own reading: the record it would take is the one an issue replaces.
    const ArchiveLookup lookup = FindArchivedDocument(kind, number, folder);
    return lookup.status == ArchiveLookup::Found ? lookup.record : QString();
}

QString ArchiveRecordChangedMessage(const QString &number)
{
    return InterfaceText("Документ № %1 беше издаден отново от друго копие на програмата, докато се издаваше тук. "
                         "Документът не е издаден и нищо не е записано; издайте го отново, за да изберете кой вариант да "
                         "остане в архива.",
                         "Document No. %1 was issued again by another copy of the program while it was being issued here. "
                         "The document was not issued and nothing was stored; issue it again to choose which version the "
                         "archive keeps.")
        .arg(number);
}

namespace {

// Reopening's lookup, with the files an open issue names as `view` gives them.
ArchiveLookup findArchivedDocument(int kind, const QString &number, const QString &folder, const IssueReadView &view)
{
    ArchiveLookup lookup;
    const QString indexPath = folder + QLatin1String(DocNumbersFileName);
    TextFile index;
    QString why;
    bool exists = false;
    if (!readArchiveFile(folder, QLatin1String(DocNumbersFileName), &view, index, exists, &why)) {
        lookup.status = ArchiveLookup::Damaged;
        lookup.error = readError(indexPath, why);
        return lookup;
    }
    if (!exists)
        return lookup;
    const QString indexKey = number + QLatin1Char('^');
    const int indexAt = findLine(index.lines, indexKey);
    if (indexAt < 0)
        return lookup;
    QString indexed = index.lines.at(indexAt);
    indexed.remove(indexKey);
    if (!IsArchiveMonth(indexed))
        return lookup; // an index line that names no month names no file either
    MonthFiles files(folder, &view);
    QString error;
    if (!files.get(indexed, &error) && !error.isEmpty()) {
        lookup.status = ArchiveLookup::Damaged;
        lookup.error = error;
        return lookup;
    }
    ArchiveFiling filing = filingOf(files, number, indexed);
    const QString &month = filing.month;
    if (month.isEmpty())
        return lookup;
    if (month != indexed && view.status == IssueReadView::Clear) {
        // The index still names the month an older writer, cut short, moved the record
        // out of: it is put right under the lock, unless another copy changed it since.
        // (Never while an issue is open: its index is not this reader's to change.)
        DataFileLock lock(indexPath);
        TextFile now;
        if (lock.acquire(&why) && readTextFile(indexPath, now, &why)) {
            const int at = findLine(now.lines, indexKey);
            if (at >= 0 && now.lines.at(at) == indexKey + indexed) {
                now.lines[at] = indexKey + month;
                writeTextFile(indexPath, now.lines, now.encoding, &why);
            }
        }
    }
    QString found;
    const QString text = countingRecord(files, kind, number, filing, &found);
    if (text.isNull())
        return lookup;
    lookup.status = ArchiveLookup::Found;
    lookup.month = found;
    lookup.record = text;
    lookup.fields = text.split(QLatin1Char('^'), Qt::KeepEmptyParts);
    while (lookup.fields.size() < MinFields)
        lookup.fields.append(QStringLiteral(" "));
    return lookup;
}

} // namespace

ArchiveLookup FindArchivedDocument(int kind, const QString &number, const QString &folder)
{
    if (number.isEmpty())
        return ArchiveLookup{};
    // An issue that stopped midway is finished or taken back first, as its journal says;
    // one under way, or one that cannot be settled now, is read as the view gives it.
    for (int attempt = 0; attempt < IssueReadAttempts; ++attempt) {
        const IssueReadView view = ViewIssueForReading(folder);
        if (view.status == IssueReadView::Damaged)
            return ArchiveLookup{ArchiveLookup::Damaged, {}, {}, view.error, {}};
        const ArchiveLookup lookup = findArchivedDocument(kind, number, folder, view);
        if (view.current(folder))
            return lookup;
    }
    return ArchiveLookup{ArchiveLookup::Damaged, {}, {}, ArchiveBusyMessage(), {}};
}

ArchiveMonthRead ReadArchiveMonth(const QString &folder, const QString &month)
{
    // An issue that stopped midway is finished or taken back first, as its journal says;
    // one under way, or one that cannot be settled now, is read as the view gives it.
    ArchiveMonthRead read;
    const auto readAll = [&](const IssueReadView &view) {
        read = ArchiveMonthRead{};
        const QString indexPath = folder + QLatin1String(DocNumbersFileName);
        DataFileLock lock(indexPath);
        QString why;
        if (view.status == IssueReadView::Clear)
            lock.acquire(nullptr, 0); // see readerLockNote
        MonthFiles files(folder, &view);
        const TextFile *file = files.get(month, &read.error);
        if (!file && read.error.isEmpty())
            return;
        TextFile index;
        bool indexExists = false;
        if (!file || !readArchiveFile(folder, QLatin1String(DocNumbersFileName), &view, index, indexExists, &why)) {
            if (file)
                read.error = readError(indexPath, why);
            read.status = ArchiveMonthRead::Failed;
            return;
        }
        read.status = ArchiveMonthRead::Read;
        read.lines = file->lines;
        QHash<QString, QString> indexed;
        for (const QString &line : std::as_const(index.lines)) {
            const qsizetype at = line.indexOf(QLatin1Char('^'));
            if (at > 0 && !indexed.contains(line.left(at)))
                indexed.insert(line.left(at), line.mid(at + 1));
        }
        QHash<QString, ArchiveFiling> filings;
        static const QRegularExpression recordStart(QStringLiteral("^([0-2])\\^([^^]*)\\^"));
        for (int i = 0; i < read.lines.size(); i += ArchiveRecordLineCount(read.lines, i)) {
            const QRegularExpressionMatch match = recordStart.match(read.lines.at(i));
            if (!match.hasMatch())
                continue;
            const int kind = match.captured(1).toInt();
            const QString number = match.captured(2);
            auto it = filings.find(number);
            if (it == filings.end()) {
                const auto indexLine = indexed.constFind(number);
                it = filings.insert(number, filingOf(files, number,
                                                     indexLine == indexed.constEnd()
                                                         ? std::nullopt
                                                         : std::optional<QString>(*indexLine)));
            }
            countedMonthOf(files, number, kind, *it);
            if (!CountsAsDocument(kind, month, *it))
                read.notCounted.insert(ArchiveRecordKey(kind, number));
        }
    };
    for (int attempt = 0; attempt < IssueReadAttempts; ++attempt) {
        const IssueReadView view = ViewIssueForReading(folder);
        if (view.status == IssueReadView::Damaged) {
            read = ArchiveMonthRead{};
            read.status = ArchiveMonthRead::Failed;
            read.error = view.error;
            return read;
        }
        readAll(view);
        if (view.current(folder))
            return read;
    }
    read = ArchiveMonthRead{};
    read.status = ArchiveMonthRead::Failed;
    read.error = ArchiveBusyMessage();
    return read;
}

bool DocumentFromArchiveFields(const QStringList &fields, Document &doc, int maxRows,
                               QString *error)
{
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = InterfaceText("Записът на документ № %1 в архива е повреден (%2) и не може да бъде отворен.",
                                   "The archived record of document No. %1 is damaged (%2) and cannot be "
                                   "opened.")
                         .arg(TrimBlanks(fields.value(1)), why);
        return false;
    };
    const auto field = [&](int i) { return fields.value(i); };

    int kind = 0, printCurrency = 0, paymentMethod = 0, n = 0;
    if (!readIndex(field(0), 0, 2, kind))
        return damaged(InterfaceText("вид", "kind"));
    if (!readIndex(field(9), 0, CurrencyCount - 1, printCurrency))
        return damaged(InterfaceText("валута", "currency"));
    if (!readIndex(field(15), 0, int(paymentMethodItems(slBG).size()) - 1, paymentMethod))
        return damaged(InterfaceText("начин на плащане", "payment method"));
    if (!readIndex(field(CountAt), 0, 1000000, n))
        return damaged(InterfaceText("брой редове", "row count"));
    if (n > maxRows)
        return damaged(InterfaceText("%1 реда", "%1 rows").arg(n));
    if (fields.size() < RowsAt + RowWidth * n)
        return damaged(InterfaceText("непълен запис", "incomplete record"));

    QList<DocumentRow> rows;
    rows.reserve(n);
    const QString separator = DecimalSeparator();
    for (int i = 0; i < n; ++i) {
        const int at = RowsAt + RowWidth * i;
        int unit = 0;
        if (!readIndex(field(at + 2), 0, int(MeasuresBG.size()) - 1, unit))
            return damaged(InterfaceText("мярка на ред %1", "unit of row %1").arg(i + 1));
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
