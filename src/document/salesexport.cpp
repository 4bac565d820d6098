/*
 * Reads one month's archive, turns its records into "|"-separated accounting lines and writes them
 * to a file the user picks. ExportSalesOfMonth maps the menu tag to a year and month and reads
 * that month's archive. SalesExportRecords splits the archive into whole records and notes damaged
 * ones; SalesExportRecordsOfMonth then drops the records the archive does not count as documents.
 * ExportToAccounting converts the records and asks for a target. It refuses a target that is one
 * of the program's data files, by name or by device and inode, and writes the rest as Windows-1251
 * text.
 */
#include "document/salesexport.h"

#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/savedialog.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"
#include "document/archive.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Records are padded with single blanks up to this many fields, so the fixed indexes up to f[24]
// below never go past the end of a short record.
constexpr int MinFields = 32;

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A value cannot carry the field separator of the line.
QString clean(QString value)
{
    // A '|' inside a value would split it into two columns of the exported line, so it becomes a
    // blank.
    value.replace(QLatin1Char('|'), QLatin1Char(' '));
    return value;
}

// The same file by its device and inode: a link or a second name of it counts.
bool sameFile(const QString &a, const QString &b)
{
    // If either path cannot be stat'ed, for example because it does not exist, they do not count
    // as the same file.
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when writing `target` would replace one of the program's own data files in
// `folder`: by its name there (also a month archive not yet written), or as another
// name of one of them.
bool isProgramDataFile(const QString &target, const QString &folder)
{
    // The month archives are not listed here; they are matched by their "YYYY-MM.txt" name below.
    static const char *const names[] = {"settings.json", "zentavor.cnf", "my_clients.txt", "brisol.dat",
                                        "catalog.cnf", DocNumbersFileName};
    const auto isMonthName = [](const QString &name) {
        return name.endsWith(QLatin1String(".txt")) && IsArchiveMonth(name.chopped(4));
    };
    const QFileInfo info(target);
    const QString dataFolder = QFileInfo(folder).canonicalFilePath();
    // Checked by name even when the target does not exist yet, so a month archive not yet written
    // is refused too. canonicalFilePath is empty for a missing folder, and then this name check is
    // skipped.
    if (!dataFolder.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == dataFolder) {
        for (const char *name : names)
            if (info.fileName() == QLatin1String(name))
                return true;
        if (isMonthName(info.fileName()))
            return true;
    }
    // A file that does not exist cannot be a second name of an existing data file, so the inode
    // comparison is only needed for existing targets.
    if (!QFileInfo::exists(target))
        return false;
    const QDir dir(folder);
    for (const char *name : names)
        if (sameFile(target, dir.filePath(QLatin1String(name))))
            return true;
    const QStringList months = dir.entryList({QStringLiteral("?\?\?\?-?\?.txt")}, QDir::Files);
    for (const QString &month : months)
        if (isMonthName(month) && sameFile(target, dir.filePath(month)))
            return true;
    return false;
}

} // namespace

SalesExportMonth SalesExportMonthOfTag(int tag, const QDate &today)
{
    // Only the low byte counts. In 2024, tag 5 gives {2024, 5}, tag 14 gives {2023, 2}, and tag
    // 0x10D (low byte 13) gives {2023, 1}.
    const int t = tag & 0xFF;
    if (t >= 13)
        return {today.year() - 1, t - 12};
    return {today.year(), t};
}

QString SalesExportSourceName(const SalesExportMonth &month)
{
    // The month is zero-padded to two digits, so {2024, 1} gives "2024-01.txt", which matches the
    // archive names.
    return QString::number(month.year) + QLatin1Char('-')
        + QStringLiteral("%1").arg(month.month, 2, 10, QLatin1Char('0')) + QStringLiteral(".txt");
}

QStringList SalesExportRecords(const QStringList &archiveLines, QStringList *damaged)
{
    QStringList records;
    for (int i = 0; i < archiveLines.size();) {
        const int count = ArchiveRecordLineCount(archiveLines, i);
        // A line ending with a blank goes on after that blank; other lines of one record
        // are joined by one.
        QString record = archiveLines.at(i);
        for (int j = i + 1; j < i + count; ++j) {
            if (!record.endsWith(QLatin1Char(' ')))
                record += QLatin1Char(' ');
            record += archiveLines.at(j);
        }
        if (IsWholeArchiveRecord(record)) {
            records << record;
        } else if (damaged && !TrimBlanks(record).isEmpty()) {
            // The number is named only when the first field is a single character, so a line that
            // is not laid out as a record does not show some random text as its number.
            const QString number = record.section(QLatin1Char('^'), 1, 1);
            QString where = InterfaceText("ред %1", "line %1").arg(i + 1);
            if (record.indexOf(QLatin1Char('^')) == 1 && !TrimBlanks(number).isEmpty())
                where += InterfaceText(" (№ %1)", " (No. %1)").arg(number.left(20));
            *damaged << where;
        }
        i += count;
    }
    return records;
}

QStringList SalesExportRecordsOfMonth(const ArchiveMonthRead &month, QStringList *damaged)
{
    // Only documents are sold: not the copy a move to another month left behind (the
    // document is sold once, where reopening finds it).
    QStringList records;
    for (const QString &record : SalesExportRecords(month.lines, damaged))
        if (!month.notCounted.contains(record.section(QLatin1Char('^'), 0, 1) + QLatin1Char('^')))
            records << record;
    return records;
}

QStringList SalesExportLinesOfRecord(const QString &record)
{
    QStringList f = record.split(QLatin1Char('^'), Qt::KeepEmptyParts);
    while (f.size() < MinFields)
        f.append(QStringLiteral(" "));
    for (QString &value : f)
        value = clean(value);

    const QString blank = QStringLiteral(" ");
    // Field 0 picks the document label: "0" and "1" have their own labels, and any other value
    // gets the third.
    const QString type = f[0] == QLatin1String("0") ? fromUtf8("Ф-ра")
        : f[0] == QLatin1String("1")                ? fromUtf8("КИ")
                                                    : fromUtf8("ДИ");
    // Field 10 picks the code: "0" gives 21, "9" gives 20, and anything else gives 16.
    const QString vatCode = f[10] == QLatin1String("0") ? QStringLiteral("21")
        : f[10] == QLatin1String("9")                   ? QStringLiteral("20")
                                                        : QStringLiteral("16");
    const QString issued = fromUtf8("Издадена фактура");

    QStringList out;
    // The first column "2" marks a sales line. Field 2 comes before field 1 (the number), and
    // blanks fill the columns this export leaves empty.
    out << QStringList{QStringLiteral("2"), f[2], f[1], type, f[14], vatCode, f[22], f[24], blank,
                       f[23], f[21], f[20], blank, issued, blank, f[13]}
               .join(QLatin1Char('|'));
    // Only payment method "1" adds a second line. That line puts a fixed "8" where the sales line
    // has its code and "-1" where it has field 13, and its label depends on whether field 0 is
    // "1".
    if (f[15] == QLatin1String("1")) {
        const QString voucher = f[0] == QLatin1String("1") ? fromUtf8("РКО") : fromUtf8("ПКО");
        out << QStringList{QStringLiteral("10"), f[2], f[1], voucher, f[14], QStringLiteral("8"),
                           f[22], f[24], blank, f[23], f[21], f[20], blank, issued, blank,
                           QStringLiteral("-1")}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QStringList SalesExportLines(const QStringList &records)
{
    QStringList out;
    for (const QString &record : records)
        out << SalesExportLinesOfRecord(record);
    return out;
}

QString SalesExportFilters()
{
    // Whatever filter the user picks, the content is always written as the same plain text lines.
    return fromUtf8("Microsoft Excel (*.xls);;Microsoft Excel (*.xlsx);;XML формат (*.xml);;"
                    "Text Documents (*.txt)");
}

QString SalesExportSelectedFilter()
{
    return QStringLiteral("Text Documents (*.txt)");
}

bool ExportToAccounting(const QStringList &lines, const QString &fileName,
                        SalesExportOutcome *outcome, QWidget *dialogParent)
{
    // Converted before the dialog opens, so what gets written does not depend on anything the
    // dialog does.
    const QStringList exported = SalesExportLines(lines);
    const QString target = saveFileDialog().getSaveFileName(dialogParent, fileName, SalesExportFilters(),
                                                            SalesExportSelectedFilter());
    if (target.isEmpty()) {
        if (outcome)
            *outcome = SalesExportOutcome::Cancelled;
        return false;
    }
    // The guard uses DataFiles.DataFolder, not the folder the archive was read from, so the
    // program's own data files are protected even when the two differ.
    if (isProgramDataFile(target, DataFiles.DataFolder)) {
        ShowSysMessage(InterfaceText("Файлът \"%1\" е файл с данни на програмата и експортът не може да го замени. "
                                     "Моля, изберете друго име.",
                                     "The file \"%1\" is one of the program's data files and the export cannot replace "
                                     "it. Please choose another name.")
                           .arg(QDir::toNativeSeparators(target)));
        if (outcome)
            *outcome = SalesExportOutcome::Refused;
        return false;
    }
    QString why;
    if (!writeTextFile(target, exported, TextEncoding::Windows1251, &why)) {
        ShowSysMessage(InterfaceText("Файлът \"%1\" не може да бъде записан: %2", "The file \"%1\" could not be written: %2")
                           .arg(QDir::toNativeSeparators(target), why));
        if (outcome)
            *outcome = SalesExportOutcome::Failed;
        return false;
    }
    ShowSysMessage(fromUtf8("Експортът завърши!"));
    if (outcome)
        *outcome = SalesExportOutcome::Written;
    return true;
}

SalesExportOutcome ExportSalesOfMonth(int tag, const QDate &today, const QString &folder,
                                      QWidget *dialogParent)
{
    const SalesExportMonth month = SalesExportMonthOfTag(tag, today);
    const QString name = SalesExportSourceName(month);
    const ArchiveMonthRead archive = ReadArchiveMonth(folder, name.chopped(4));
    if (archive.status == ArchiveMonthRead::NoFile) {
        ShowSysMessage(fromUtf8("Няма данни за този месец."));
        return SalesExportOutcome::NoData;
    }
    if (archive.status == ArchiveMonthRead::Failed) {
        ShowSysMessage(archive.error);
        return SalesExportOutcome::Failed;
    }
    QStringList damaged;
    const QStringList records = SalesExportRecordsOfMonth(archive, &damaged);
    if (!damaged.isEmpty()) {
        // At most ten damaged lines are named: with 13 damaged, ten are listed, followed by "and 3
        // more".
        constexpr qsizetype named = 10;
        QString list = damaged.mid(0, named).join(QStringLiteral(", "));
        if (damaged.size() > named)
            list += InterfaceText(" и още %1", " and %1 more").arg(damaged.size() - named);
        ShowSysMessage(InterfaceText("Файлът \"%1\" съдържа повредени записи, които не са включени в експорта: %2.",
                                     "The file \"%1\" holds damaged records that are left out of the export: %2.")
                           .arg(name, list));
    }
    SalesExportOutcome outcome = SalesExportOutcome::Failed;
    // The folder and the file name are joined without a separator, so `folder` must end with one
    // for the proposed file to land inside it. Every return path of ExportToAccounting sets
    // `outcome`.
    ExportToAccounting(records, folder + QStringLiteral("sales-") + name, &outcome, dialogParent);
    return outcome;
}
