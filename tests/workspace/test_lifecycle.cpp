// One invoice's life in the main window, as a user drives it: the client chosen by its
// identifier from the client list, rows typed, the document issued to a PDF file, then
// found again in the counter, the client list, the month archive, its index and the
// sales export; reopened by its number; and corrected by a credit note.
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "foundation/textfile.h"
#include "document/archive.h"
#include "document/salesexport.h"
#include "printing/docprint.h"
#include "printing/printcommands.h"
#include "printing/report/report.h"
#include "support/golden.h"
#include "support/recordingsavedialog.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/typing.h"
#include "support/controls.h"

#include <QApplication>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace typing;

namespace {

// PDF files go where the test says; the pages prepared for them stay in DocReport.
class PdfOutput : public ReportOutput {
public:
    PdfOutput() { setReportOutput(this); }
    ~PdfOutput() override { setReportOutput(nullptr); }
    void preview(report::Report &, const report::PdfSettings *) override { ++previews; }
    bool print(report::Report &, QString *) override { return false; }
    QString askPdfFileName(const QString &proposed, const QString &) override
    {
        asked << QFileInfo(proposed).fileName();
        return answerFor ? answerFor(QFileInfo(proposed).fileName()) : answer;
    }
    int previews = 0;
    QStringList asked;
    QString answer;
    // When set, the answer to the proposed file name (while the dialog is open).
    std::function<QString(const QString &proposed)> answerFor;
};

// The small settings fixture with archiving, both client checks and the euro rate.
QByteArray settings()
{
    QJsonObject root = QJsonDocument::fromJson(readFixture(QStringLiteral("settings/minimal.json"))).object();
    QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    settings.insert(QStringLiteral("save_to_txt_file"), QStringLiteral("1"));
    settings.insert(QStringLiteral("check_client"), QStringLiteral("1"));
    settings.insert(QStringLiteral("check_client_number"), QStringLiteral("1"));
    settings.insert(QStringLiteral("fixing_1"), QStringLiteral("1.95583"));
    root.insert(QStringLiteral("settings"), settings);
    return QJsonDocument(root).toJson();
}

// The client list as the program has always kept it: Windows-1251, CR LF.
const QString ClientLine = U("175074752^BG175074752^Бета ООД^Варна, ул. Морска 7^Петър Иванов^");

QByteArray cp1251(const QString &text)
{
    return encodeText(text, TextEncoding::Windows1251);
}

QString fromCp1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}

template <class T>
T *named(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

// The fields in which two documents differ, "name: a | b", for a readable failure. The
// VAT tick of the client is left out: the archive keeps the VAT number, not the tick.
QStringList differences(const Document &a, Document b)
{
    b.client.fillVat = a.client.fillVat;
    QStringList out;
    const auto check = [&out](const char *name, const auto &x, const auto &y) {
        if (x != y)
            out << QStringLiteral("%1: %2 | %3").arg(QLatin1String(name)).arg(QVariant::fromValue(x).toString(),
                                                                             QVariant::fromValue(y).toString());
    };
    check("kind", int(a.kind), int(b.kind));
    check("number", a.number, b.number);
    check("date", a.date, b.date);
    check("eventDate", a.eventDate, b.eventDate);
    check("place", a.place, b.place);
    check("paymentNote", a.paymentNote, b.paymentNote);
    check("attachedDoc", a.attachedDoc, b.attachedDoc);
    check("attachedDocDate", a.attachedDocDate, b.attachedDocDate);
    check("reason", a.reason, b.reason);
    check("nullVatNote", a.nullVatNote, b.nullVatNote);
    check("client", a.client == b.client, true);
    check("rows", a.rows == b.rows, true);
    check("vatRate", a.vatRate, b.vatRate);
    check("pricesWithVAT", a.pricesWithVAT, b.pricesWithVAT);
    check("vatCorrectionCents", a.vatCorrectionCents, b.vatCorrectionCents);
    check("paymentMethod", a.paymentMethod, b.paymentMethod);
    check("paymentTerm", a.paymentTerm, b.paymentTerm);
    check("paymentUntil", a.paymentUntil, b.paymentUntil);
    check("iban", a.iban, b.iban);
    check("bank", a.bank, b.bank);
    check("bic", a.bic, b.bic);
    check("printCurrency", a.printCurrency, b.printCurrency);
    check("fixing", a.fixing, b.fixing);
    check("language", int(a.language), int(b.language));
    check("tradeDocument", a.tradeDocument, b.tradeDocument);
    check("cancelled", a.cancelled, b.cancelled);
    return out;
}

// The printed text of a template object, all its instances joined.
QString printed(const QString &name)
{
    QStringList texts;
    for (const auto *item : DocReport->prepared.itemsNamed(name))
        texts << item->text;
    return texts.join(QLatin1Char('|'));
}

// Two copies of the program on one folder: the second copy is this test program started
// again with these variables, running its steps on a window of its own.
constexpr char CopyStepsVariable[] = "ZENTAVOR_TEST_COPY_STEPS";
constexpr char CopyFolderVariable[] = "ZENTAVOR_TEST_COPY_FOLDER";

// A user's issuing session on one data folder, driven by a line of steps separated by
// "; " (the steps of a second copy inside "copy{...}" separated by ", "):
//   A, B            fill the document for client A (from the client list) or B (typed)
//   print, new      click "Печат" or "Нов документ"
//   open N          type N into the number field and leave it
//   number N        put N into the number field without leaving it ("-": empty)
//   date D          the document date: dd.mm.yyyy, "today" or "prev" (the 15th of last month)
//   kind K          choose the kind of index K
//   counter, anul, prices   click "Автоматичен брояч", "Анулиране", "Работа с цени с ДДС"
//   yes, no         the answer to the next question
//   restart         close the window and start the program again on the same folder
//   damage, mend    make settings.json unreadable, and put it back
//   setting K=V     put V under key K of settings.json, as a settings file copied in does
//   reload          read the settings again: a click on the warning panel's text while it
//                   shows, else what that click does
//   blockmonth      make this month's archive file unwritable
//   refusemonth, allowmonth  refuse every write of this month's archive file (a full
//                   disk), and stop refusing
//   refuse F, allow refuse every write of the data file F, and stop refusing
//   refuseplace [F] let a PDF file be written beside its place and refuse putting it in
//                   place (a disk that refuses the rename); with F, let the data file F be
//                   written once and refuse it after that
//   keep, kept      remember the files in "pdf" byte for byte, and check they are unchanged
//   A Q P           client A with a row of quantity Q and price P
//   pdf [nowhere|copy{...}|to F]  click "Оригинал"; the save dialog answers the proposed
//                   name in the folder "pdf" (or in a folder that does not exist; or after
//                   the second copy ran its steps while the dialog was open; or the name F)
//   digits q|p N    choose N quantity or price digits from "Форматиране на числа"
//   =N, total=T     check the number field, the amount payable
//   withvat=0|1     check the tick of "Работа с цени с ДДС"
//   row=Q P T       check the first row's quantity, price and line total
//   digits=Q,P      check the quantity and price digits in effect
//   files=F ...     check the PDF files in "pdf" ("43-original": invoice 43's original)
//   printed=N       check the number printed in the last pages prepared
//   record M K N P C  an older program's record in the month file of M ("M": this month):
//                   kind K, number N, one row at price P (without VAT), client C
//   index N M       the index line of N names month M
//   sales=S         check the sales export of every month, as the column "sales" gives it
//   paid=T          check the amount due printed in the last pages prepared
//   currency=C      check the print currency shown
//   panel=T         check the warning panel's text ("": the panel is hidden)
class IssuingSession {
public:
    IssuingSession(const QString &folder, RecordingMessageSink &sink) : m_folder(folder), m_sink(sink) { open(); }

    // Empty when every step could be taken and every check held, else what failed.
    QString run(const QString &steps, const QString &separator = QStringLiteral("; "));
    TfrmDocument *window() const { return m_window.get(); }
    QString numberShown() const { return control<QLineEdit>(m_window.get(), "edtDocNumber")->text(); }
    // The sales lines of every month's export, "number:total/VAT" in month order: a month
    // of this or last year through its item of the window's export menu, an older one
    // through the same command on a day of its year.
    QString sales();

private:
    void open()
    {
        m_window.reset();
        m_window = std::make_unique<TfrmDocument>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("the window did not become active");
    }
    QString step(const QString &step);
    QString click(const char *name);
    QString trigger(const char *name);
    void typeInto(const char *name, const QString &text);
    void typeRow(const QString &name, const QString &quantity, const QString &price);

    QString m_folder;
    RecordingMessageSink &m_sink;
    std::unique_ptr<TfrmDocument> m_window;
    QByteArray m_settings; // settings.json before "damage"
    QMap<QString, QByteArray> m_kept; // the PDF files at "keep"
};

QString IssuingSession::run(const QString &steps, const QString &separator)
{
    for (const QString &s : steps.split(separator, Qt::SkipEmptyParts)) {
        const QString failed = step(s.trimmed());
        if (!failed.isEmpty())
            return s + QStringLiteral(": ") + failed;
    }
    return QString();
}

QString IssuingSession::sales()
{
    QStringList out;
    const QDate today = QDate::currentDate();
    const QStringList months =
        QDir(m_folder).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")}, QDir::Files, QDir::Name);
    for (const QString &file : months) {
        const int year = file.left(4).toInt(), month = file.mid(5, 2).toInt();
        QTemporaryDir elsewhere;
        RecordingSaveDialog dialog;
        dialog.answer = elsewhere.filePath(QStringLiteral("sales.txt"));
        const qsizetype shown = m_sink.messages.size();
        if (year == today.year() || year == today.year() - 1) {
            const int tag = year == today.year() ? month : month + 12;
            QAction *item = nullptr;
            for (QAction *a : control<QMenu>(m_window.get(), "miExportYearNow")->actions()
                     + control<QMenu>(m_window.get(), "miExportYearPrev")->actions())
                if (a->data().toInt() == tag)
                    item = a;
            if (!item)
                return QStringLiteral("no export item for ") + file;
            item->trigger();
        } else {
            ExportSalesOfMonth(month, QDate(year, 6, 1), DataFiles.DataFolder, m_window.get());
        }
        if (m_sink.messages.mid(shown) != QStringList{QStringLiteral("Експортът завърши!")})
            return file + QStringLiteral(": ") + m_sink.messages.mid(shown).join(u' ');
        m_sink.messages.resize(shown);
        QFile written(dialog.answer);
        if (!written.open(QIODevice::ReadOnly))
            return file + QStringLiteral(": nothing written");
        for (const QString &line : fromCp1251(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.value(0) == QLatin1String("2")) // a sale; "10" is its payment
                out << f.value(2) + QLatin1Char(':') + f.value(4) + QLatin1Char('/') + f.value(15);
        }
    }
    return out.join(QLatin1Char(' '));
}

QString IssuingSession::click(const char *name)
{
    auto *button = control<QPushButton>(m_window.get(), name);
    if (!button || !button->isVisible() || !button->isEnabled())
        return QStringLiteral("%1 cannot be clicked").arg(QLatin1String(name));
    QTest::mouseClick(button, Qt::LeftButton);
    return QString();
}

QString IssuingSession::trigger(const char *name)
{
    auto *action = control<QAction>(m_window.get(), QLatin1String(name));
    if (!action)
        return QStringLiteral("no %1").arg(QLatin1String(name));
    action->trigger();
    return QString();
}

void IssuingSession::typeInto(const char *name, const QString &text)
{
    QWidget *field = control<QWidget>(m_window.get(), name);
    field->setFocus(Qt::MouseFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        type(edit, text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        type(memo, text);
}

void IssuingSession::typeRow(const QString &name, const QString &quantity, const QString &price)
{
    TfrmArticleRowBrisol *row = rowFrames(m_window.get()).at(0);
    row->memName->setFocus(Qt::MouseFocusReason);
    type(row->memName, name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // no catalogue list
    for (auto [edit, text] : {std::pair{row->edtQuantity, quantity}, std::pair{row->edtPrice, price}}) {
        edit->setFocus(Qt::MouseFocusReason);
        type(edit, text);
    }
}

QString IssuingSession::step(const QString &s)
{
    const QString arg = s.section(QLatin1Char(' '), 1);
    if (s == QLatin1String("A")) {
        typeInto("edtClientEIK", QStringLiteral("175074752"));
        typeRow(U("Услуга"), QStringLiteral("1"), QStringLiteral("120"));
    } else if (s.startsWith(QLatin1String("A "))) {
        typeInto("edtClientEIK", QStringLiteral("175074752"));
        typeRow(U("Услуга"), arg.section(QLatin1Char(' '), 0, 0), arg.section(QLatin1Char(' '), 1, 1));
    } else if (s == QLatin1String("pdf") || s.startsWith(QLatin1String("pdf "))) {
        auto *output = dynamic_cast<PdfOutput *>(&reportOutput());
        if (!output)
            return QStringLiteral("no PDF output");
        const QDir pdfs(QDir(m_folder).filePath(QStringLiteral("pdf")));
        if (!pdfs.exists() && !QDir().mkpath(pdfs.path()))
            return QStringLiteral("no pdf folder");
        QString failed;
        output->answerFor = [&](const QString &proposed) {
            if (arg == QLatin1String("nowhere"))
                return QDir(m_folder).filePath(QStringLiteral("missing/") + proposed);
            if (arg.startsWith(QLatin1String("to ")))
                return pdfs.filePath(arg.mid(3));
            if (!arg.isEmpty())
                failed = step(arg);
            return pdfs.filePath(proposed);
        };
        const QString clicked = click("btnPDF");
        output->answerFor = nullptr;
        return clicked.isEmpty() ? failed : clicked;
    } else if (s.startsWith(QLatin1String("digits ")) && arg.size() >= 3) {
        return trigger(qPrintable((arg.at(0) == QLatin1Char('q') ? QStringLiteral("miFormatQuantities")
                                                                  : QStringLiteral("miFormatPrices"))
                                  + arg.mid(2)));
    } else if (s.startsWith(QLatin1String("digits="))) {
        const QString digits = QStringLiteral("%1,%2").arg(SystemOptions.QuantityDecimals).arg(AppFormatSettings.CurrencyDecimals);
        if (digits != s.mid(7))
            return QStringLiteral("the digits are %1").arg(digits);
    } else if (s.startsWith(QLatin1String("row="))) {
        TfrmArticleRowBrisol *row = rowFrames(m_window.get()).at(0);
        const QString shown = QStringList{row->edtQuantity->text(), row->edtPrice->text(), row->lblSum->text()}.join(u' ');
        if (shown != s.mid(4))
            return QStringLiteral("the row shows %1").arg(shown);
    } else if (s.startsWith(QLatin1String("files="))) {
        static const QRegularExpression name(QStringLiteral("^[a-z]+-0*(\\d+)-.*?(-original|-copy)?\\.pdf$"));
        QStringList files;
        for (const QString &file : QDir(QDir(m_folder).filePath(QStringLiteral("pdf")))
                                       .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QRegularExpressionMatch m = name.match(file);
            files << (m.hasMatch() ? m.captured(1) + m.captured(2) : file);
        }
        if (files.join(u' ') != s.mid(6))
            return QStringLiteral("the PDF files are %1").arg(files.join(u' '));
    } else if (s.startsWith(QLatin1String("printed="))) {
        const QString number = printed(QStringLiteral("memInvoiceNumber"));
        if (!number.contains(DocumentNumber10(s.mid(8))))
            return QStringLiteral("the number printed is %1").arg(number);
    } else if (s.startsWith(QLatin1String("record "))) {
        const QStringList a = arg.split(QLatin1Char(' '));
        if (a.size() < 5)
            return QStringLiteral("a record needs month, kind, number, price and client");
        const QString month = a.at(0) == QLatin1String("M") ? QDate::currentDate().toString(QStringLiteral("yyyy-MM"))
                                                             : a.at(0);
        Document doc;
        doc.kind = TBrisolType(a.at(1).toInt());
        doc.number = a.at(2);
        doc.date = QStringLiteral("15.") + month.mid(5) + QLatin1Char('.') + month.left(4);
        doc.vatRate = QStringLiteral("20");
        doc.client.eik = QStringLiteral("200000002");
        doc.client.name = a.mid(4).join(u' ');
        doc.client.address = U("Русе");
        DocumentRow row;
        row.name = U("Стока");
        row.quantity = QStringLiteral("1");
        row.measureID = 70;
        row.price = row.lineTotal = a.at(3) + QStringLiteral(",00");
        row.discount = QStringLiteral("0");
        doc.rows << row;
        const QString path = DataFiles.DataFolder + month + QStringLiteral(".txt");
        TextFile file;
        if (QFile::exists(path) && !readTextFile(path, file))
            return QStringLiteral("the month file cannot be read");
        if (!writeTextFile(path, file.lines << ArchiveRecordLine(doc)))
            return QStringLiteral("the month file cannot be written");
    } else if (s.startsWith(QLatin1String("index "))) {
        const QString path = DataFiles.DataFolder + QLatin1String(DocNumbersFileName);
        TextFile file;
        if (QFile::exists(path) && !readTextFile(path, file))
            return QStringLiteral("the index cannot be read");
        const QString key = arg.section(QLatin1Char(' '), 0, 0) + QLatin1Char('^');
        file.lines.removeIf([&](const QString &line) { return line.startsWith(key); });
        if (!writeTextFile(path, file.lines << key + arg.section(QLatin1Char(' '), 1)))
            return QStringLiteral("the index cannot be written");
    } else if (s.startsWith(QLatin1String("sales="))) {
        const QString exported = sales();
        if (exported != s.mid(6))
            return QStringLiteral("the export sells %1").arg(exported);
    } else if (s == QLatin1String("B")) {
        typeInto("edtClientEIK", QStringLiteral("200000002"));
        typeInto("edtClientName", U("Гама ЕООД"));
        typeInto("memClientAddress", U("Русе"));
        typeRow(U("Стока"), QStringLiteral("2"), QStringLiteral("25"));
    } else if (s == QLatin1String("print")) {
        return click("btnPrint");
    } else if (s == QLatin1String("new")) {
        return click("btnNewDocument");
    } else if (s.startsWith(QLatin1String("open "))) {
        auto *edit = control<QLineEdit>(m_window.get(), "edtDocNumber");
        edit->setFocus(Qt::MouseFocusReason);
        type(edit, arg);
        QTest::keyClick(edit, Qt::Key_Tab);
    } else if (s.startsWith(QLatin1String("number "))) {
        control<QLineEdit>(m_window.get(), "edtDocNumber")->setText(arg == QLatin1String("-") ? QString() : arg);
    } else if (s.startsWith(QLatin1String("date "))) {
        const QString date = arg == QLatin1String("prev")
            ? QDate::currentDate().addMonths(-1).toString(QStringLiteral("15.MM.yyyy"))
            : arg == QLatin1String("today") ? QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
                                            : arg;
        control<QLineEdit>(m_window.get(), "edtDate")->setText(date);
    } else if (s.startsWith(QLatin1String("kind "))) {
        choose(control<QComboBox>(m_window.get(), "cbDocKind"), arg.toInt());
    } else if (s == QLatin1String("counter")) {
        return trigger("miAutoInc");
    } else if (s == QLatin1String("anul")) {
        return trigger("miAnul");
    } else if (s == QLatin1String("prices")) {
        return trigger("miPricesWithVAT");
    } else if (s == QLatin1String("yes") || s == QLatin1String("no")) {
        m_sink.answers << (s == QLatin1String("yes") ? mrYes : mrNo);
    } else if (s == QLatin1String("restart")) {
        open();
    } else if (s == QLatin1String("damage") || s == QLatin1String("mend")) {
        QFile file(QDir(m_folder).filePath(QStringLiteral("settings.json")));
        if (s == QLatin1String("damage") && file.open(QIODevice::ReadOnly))
            m_settings = file.readAll();
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("settings.json cannot be written");
        file.write(s == QLatin1String("damage") ? QByteArray("{ damaged") : m_settings);
    } else if (s.startsWith(QLatin1String("setting "))) {
        const QString path = QDir(m_folder).filePath(QStringLiteral("settings.json"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("settings.json cannot be read");
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject values = root.value(QStringLiteral("settings")).toObject();
        values.insert(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1));
        root.insert(QStringLiteral("settings"), values);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(root).toJson()) < 0)
            return QStringLiteral("settings.json cannot be written");
    } else if (s == QLatin1String("reload")) {
        auto *label = control<QLabel>(m_window.get(), "Label1");
        if (label->isVisible())
            QTest::mouseClick(label, Qt::LeftButton);
        else
            m_window->Label1Click();
    } else if (s.startsWith(QLatin1String("paid="))) {
        const QString paid = printed(QStringLiteral("memAll"));
        if (paid != s.mid(5))
            return QStringLiteral("the amount due printed is \"%1\"").arg(paid);
    } else if (s.startsWith(QLatin1String("currency="))) {
        const QString currency = control<QComboBox>(m_window.get(), "cbPrintCurrency")->currentText();
        if (currency != s.mid(9))
            return QStringLiteral("the print currency is %1").arg(currency);
    } else if (s.startsWith(QLatin1String("panel="))) {
        const QLabel *label = control<QLabel>(m_window.get(), "Label1");
        const QString text = control<QWidget>(m_window.get(), "pnlWarning")->isVisible() ? label->text() : QString();
        if (text != s.mid(6))
            return QStringLiteral("the warning panel shows \"%1\"").arg(text);
    } else if (s == QLatin1String("refusemonth")) {
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".txt");
        setFileWriteGate([month](const QString &path) { return QFileInfo(path).fileName() != month; });
    } else if (s == QLatin1String("allowmonth") || s == QLatin1String("allow")) {
        setFileWriteGate({});
    } else if (s == QLatin1String("refuseplace") || s.startsWith(QLatin1String("refuseplace "))) {
        const QString pdfs = QDir(QDir(m_folder).filePath(QStringLiteral("pdf"))).absolutePath();
        const QString name = arg;
        auto asked = std::make_shared<QSet<QString>>();
        setFileWriteGate([pdfs, name, asked](const QString &path) {
            const QFileInfo file(path);
            if (file.absolutePath() != pdfs && (name.isEmpty() || file.fileName() != name))
                return true;
            if (asked->contains(path))
                return false;
            asked->insert(path);
            return true;
        });
    } else if (s.startsWith(QLatin1String("refuse "))) {
        const QString name = s.mid(7);
        setFileWriteGate([name](const QString &path) { return QFileInfo(path).fileName() != name; });
    } else if (s == QLatin1String("keep") || s == QLatin1String("kept")) {
        const QDir pdfs(QDir(m_folder).filePath(QStringLiteral("pdf")));
        QMap<QString, QByteArray> files;
        for (const QString &name : pdfs.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile file(pdfs.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("%1 cannot be read").arg(name);
            files.insert(name, file.readAll());
        }
        if (s == QLatin1String("keep"))
            m_kept = files;
        else if (files != m_kept)
            return QStringLiteral("the PDF files changed: %1").arg(files.keys().join(u' '));
    } else if (s == QLatin1String("blockmonth")) {
        if (!QDir(m_folder).mkdir(QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".txt")))
            return QStringLiteral("the month file is there already");
    } else if (s.startsWith(QLatin1Char('='))) {
        if (numberShown() != s.mid(1))
            return QStringLiteral("the number field shows \"%1\"").arg(numberShown());
    } else if (s.startsWith(QLatin1String("withvat="))) {
        const bool ticked = control<QAction>(m_window.get(), QLatin1String("miPricesWithVAT"))->isChecked();
        if (ticked != (s.mid(8) == QLatin1String("1")))
            return QStringLiteral("prices with VAT are %1").arg(ticked ? u"on" : u"off");
    } else if (s.startsWith(QLatin1String("total="))) {
        const QString total = control<QLabel>(m_window.get(), "lblAllValue")->text();
        if (total != s.mid(6))
            return QStringLiteral("the total is %1").arg(total);
    } else if (s.startsWith(QLatin1String("copy{")) && s.endsWith(QLatin1Char('}'))) {
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(CopyStepsVariable), s.mid(5).chopped(1));
        env.insert(QLatin1String(CopyFolderVariable), m_folder);
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::ForwardedChannels);
        copy.start(QCoreApplication::applicationFilePath(), {});
        if (!copy.waitForFinished(60000) || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
            return QStringLiteral("the second copy failed");
    } else {
        return QStringLiteral("no such step");
    }
    return QString();
}

// The second copy: the steps of its variable on a window of its own. Exit code 0 when
// every step could be taken and every check held.
int runCopy()
{
    pinBulgarianLocale();
    CreateDocReport();
    ResetGlobals();
    SetDataFolder(qEnvironmentVariable(CopyFolderVariable));
    int code = 0;
    {
        RecordingMessageSink sink;
        PdfOutput output;
        IssuingSession session(DataFiles.DataFolder, sink);
        const QString failed = session.run(qEnvironmentVariable(CopyStepsVariable), QStringLiteral(", "));
        if (!failed.isEmpty()) {
            qWarning("second copy: %s", qPrintable(failed));
            code = 1;
        }
    }
    FreeDocReport();
    return code;
}

} // namespace

class TestLifecycle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }
    void init();
    void cleanup();

    void invoiceTravelsThroughEveryFile();
    void creditNoteCorrectsTheInvoice();
    void pricesWithVatInEurosComeBackAsIssued();
    void newClientIsFoundForTheNextDocument();
    void correctedVatIsPrintedArchivedAndExported();
    void proformaThenItsInvoice();
    void creditNoteFromTheReopenedInvoice();
    void unitAndRateComeBackInTheOtherLanguage();
    void invoiceThenCreditNoteThenReprints();
    void recordOfAnotherDocumentStaysInItsMonth();
    void twoCurrencyModesFixTheCurrency_data();
    void twoCurrencyModesFixTheCurrency();
    void priceWithoutAnEuroRateStaysAsTyped();
    void issuingSequences_data();
    void issuingSequences();

private:
    QWidget *w() const { return m_window.get(); }
    // Closes the window and starts the program again on the same folder.
    void restart();
    // The user types into a control found by its name.
    void typeInto(const char *name, const QString &text);
    // Row i's control found by its name inside the row frame.
    template <class T>
    T *rowControl(int i, const char *name);
    void typeRow(int i, const QString &name, const QString &quantity, const QString &price,
                 const QString &discount);
    void click(const char *button);
    // Clicks into the number field, types a number and tabs out.
    void enterNumber(const QString &number);
    QString setting(const QString &key) const;
    QString labelText(const char *name) const { return named<QLabel>(w(), name)->text(); }
    // Invoice 42 to the listed client: two rows, one with a discount, by bank transfer.
    void fillInvoice();
    // The sales export of this month through the menu, as its text.
    QString exportThisMonth();

    std::optional<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<PdfOutput> m_output;
    std::unique_ptr<TfrmDocument> m_window;
    QString m_today; // the date of a new document, dd.MM.yyyy
    QString m_month; // its archive month, yyyy-MM
};

void TestLifecycle::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->write(QStringLiteral("settings.json"), settings()));
    QVERIFY(m_folder->write(QStringLiteral("my_clients.txt"), cp1251(ClientLine) + "\r\n"));
    m_sink = std::make_unique<RecordingMessageSink>();
    m_output = std::make_unique<PdfOutput>();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_today = control<LineEdit>(m_window.get(), "edtDate")->text();
    m_month = QDate::fromString(m_today, QStringLiteral("dd.MM.yyyy")).toString(QStringLiteral("yyyy-MM"));
    QVERIFY(!m_month.isEmpty());
    QCOMPARE(m_sink->messages, QStringList());
}

void TestLifecycle::restart()
{
    m_window.reset();
    m_window = std::make_unique<TfrmDocument>();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestLifecycle::cleanup()
{
    m_window.reset();
    m_output.reset();
    m_sink.reset();
    m_folder.reset();
}

void TestLifecycle::typeInto(const char *name, const QString &text)
{
    QWidget *field = named<QWidget>(w(), name);
    QVERIFY(field);
    field->setFocus(Qt::MouseFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        type(edit, text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        type(memo, text);
    else
        QFAIL(name);
}

template <class T>
T *TestLifecycle::rowControl(int i, const char *name)
{
    if (i >= rowFrames(m_window.get()).size())
        return nullptr;
    return named<T>(rowFrames(m_window.get()).at(i), name);
}

void TestLifecycle::typeRow(int i, const QString &name, const QString &quantity, const QString &price,
                            const QString &discount)
{
    auto *memName = rowControl<QPlainTextEdit>(i, "memName");
    QVERIFY(memName);
    memName->setFocus(Qt::MouseFocusReason);
    type(memName, name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // no catalogue list
    for (auto [field, text] : {std::pair{"edtQuantity", quantity}, std::pair{"edtPrice", price},
                               std::pair{"edtDiscount", discount}}) {
        auto *edit = rowControl<QLineEdit>(i, field);
        QVERIFY(edit);
        edit->setFocus(Qt::MouseFocusReason);
        type(edit, text);
    }
}

void TestLifecycle::click(const char *button)
{
    auto *b = named<QPushButton>(w(), button);
    QVERIFY(b);
    QVERIFY2(b->isVisible() && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestLifecycle::enterNumber(const QString &number)
{
    auto *edit = named<QLineEdit>(w(), "edtDocNumber");
    edit->setFocus(Qt::MouseFocusReason);
    QVERIFY(edit->hasFocus());
    type(edit, number);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
}

QString TestLifecycle::setting(const QString &key) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(m_folder->read(QStringLiteral("settings.json")));
    return doc.object().value(QStringLiteral("settings")).toObject().value(key).toString();
}

void TestLifecycle::fillInvoice()
{
    // The client by its identifier, the rows typed, the payment by bank transfer.
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    QCOMPARE(named<QLineEdit>(w(), "edtClientName")->text(), U("Бета ООД"));
    QCOMPARE(named<QLineEdit>(w(), "edtClientDDS")->text(), QStringLiteral("BG175074752"));
    typeRow(0, U("Консултантски услуги"), QStringLiteral("2"), QStringLiteral("12,50"), QString());
    QTest::mouseClick(named<QLabel>(w(), "imgDocRowAdd"), Qt::LeftButton);
    QCOMPARE(rowFrames(m_window.get()).size(), 2);
    typeRow(1, U("Кабел UTP"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("10"));
    choose(named<QComboBox>(w(), "cbPaymentMethod"), 1);
}

QString TestLifecycle::exportThisMonth()
{
    RecordingSaveDialog dialog;
    dialog.answer = m_folder->filePath(QStringLiteral("sales.txt"));
    QFile::remove(dialog.answer);
    for (QAction *item : control<QMenu>(m_window.get(), "miExportYearNow")->actions() + control<QMenu>(m_window.get(), "miExportYearPrev")->actions())
        if (item->data().toInt() == m_month.right(2).toInt())
            item->trigger();
    const QByteArray bytes = m_folder->read(QStringLiteral("sales.txt"));
    const QString text = fromCp1251(bytes);
    if (cp1251(text) != bytes)
        qWarning("the sales export is not plain Windows-1251");
    return text;
}

void TestLifecycle::invoiceTravelsThroughEveryFile()
{
    const QString month = m_month;
    const QString monthFile = month + QStringLiteral(".txt");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("42"));
    QCOMPARE(m_today, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    fillInvoice();
    QCOMPARE(rowControl<QLabel>(0, "lblSum")->text(), QStringLiteral("25,00"));
    QCOMPARE(rowControl<QLabel>(1, "lblSum")->text(), QStringLiteral("27,00"));
    QCOMPARE(labelText("lblSumValue"), QStringLiteral("52,00"));
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("10,40"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,40"));
    const Document issued = m_window->document();

    // Issued as a PDF original.
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_output->asked,
             QStringList{QStringLiteral("invoice-0000000042-%1-175074752-original.pdf").arg(m_today)});
    QVERIFY(m_folder->read(QStringLiteral("invoice.pdf")).startsWith("%PDF"));
    QVERIFY(printed(QStringLiteral("memInvoiceNumber")).contains(QStringLiteral("0000000042")));
    QVERIFY(printed(QStringLiteral("memInvoiceDate")).contains(m_today));
    QVERIFY(printed(QStringLiteral("memClientName")).contains(U("Бета ООД")));
    QVERIFY(printed(QStringLiteral("memClientEIK")).contains(QStringLiteral("175074752")));
    QVERIFY2(printed(QStringLiteral("memSum")).startsWith(QStringLiteral("52,00")), qPrintable(printed("memSum")));
    QVERIFY(printed(QStringLiteral("memDDS")).startsWith(QStringLiteral("10,40")));
    QVERIFY(printed(QStringLiteral("memAll")).startsWith(QStringLiteral("62,40")));

    // The counter, the client list, the archive and its index.
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")),
             cp1251(ClientLine.chopped(1) + U("^Петър Иванов")) + "\r\n");
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), "42^" + month.toLatin1() + "\r\n");
    const QString record = QStringList{
        "0", "42", m_today, m_today, U("София"), "", "", "", "", "0", "20", "", "52,00", "10,40", "62,40", "1",
        "", "BG80BNBG96611020345678", U("БНБ"), "BNBGBGSD", "175074752", "BG175074752", U("Бета ООД"),
        U("Варна, ул. Морска 7"), U("Петър Иванов"), U("Петър Иванов"), "2",
        U("Консултантски услуги"), "2", "0", "12,50", "", "25,00",
        U("Кабел UTP"), "3", "0", "10", "10", "27,00", ""}.join(QLatin1Char('^'));
    QCOMPARE(fromCp1251(m_folder->read(monthFile)), record + QStringLiteral("\r\n"));
    QCOMPARE(m_folder->read(monthFile), cp1251(record) + "\r\n");

    // The sales export of this month.
    const QString client = U("Бета ООД|Петър Иванов| |Варна, ул. Морска 7|BG175074752|175074752| |Издадена фактура| |");
    const QString sales = U("2|%1|42|Ф-ра|62,40|16|").arg(m_today) + client + QStringLiteral("10,40\r\n")
        + U("10|%1|42|ПКО|62,40|8|").arg(m_today) + client + QStringLiteral("-1\r\n");
    QCOMPARE(exportThisMonth(), sales);
    QCOMPARE(m_sink->messages, QStringList{U("Експортът завърши!")});
    m_sink->messages.clear();

    // A new document offers 43; typing 42 brings the invoice back, every field of it.
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(named<QLineEdit>(w(), "edtClientName")->text(), QString());
    enterNumber(QStringLiteral("42"));
    QCOMPARE(m_sink->messages, QStringList());
    Document reopened = m_window->document();
    QVERIFY(!reopened.client.fillVat); // the tick is no part of the record; the VAT number is
    reopened.client.fillVat = true;
    QCOMPARE(reopened.client, issued.client);
    QCOMPARE(reopened.rows, issued.rows);
    QCOMPARE(differences(reopened, issued).join(u'\n'), QString());
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,40"));
    QVERIFY(named<QPushButton>(w(), "btnNewDocument")->isEnabled());

    // Issuing it again changes nothing in the files; the next document is still 43.
    const QByteArray archived = m_folder->read(monthFile);
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(m_folder->read(monthFile), archived);
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), "42^" + month.toLatin1() + "\r\n");
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
}

void TestLifecycle::creditNoteCorrectsTheInvoice()
{
    const QString monthFile = m_month + QStringLiteral(".txt");
    fillInvoice();
    click("btnPDF"); // cancelled in the save dialog: nothing issued, nothing archived
    QCOMPARE(m_output->asked.size(), 1);
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(!QFile::exists(m_folder->filePath(monthFile)));
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")), cp1251(ClientLine) + "\r\n");
    QVERIFY(!named<QPushButton>(w(), "btnNewDocument")->isEnabled());
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    click("btnPDF"); // the second time saved: number 42, as the first would have had
    QCOMPARE(m_output->asked.last(), QStringLiteral("invoice-0000000042-%1-175074752-original.pdf").arg(m_today));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));
    const QByteArray invoiceRecord = m_folder->read(monthFile);
    QVERIFY(invoiceRecord.startsWith("0^42^"));
    click("btnNewDocument");

    // A credit note takes the invoice series' next number and must name the invoice.
    choose(named<QComboBox>(w(), "cbDocKind"), btCredit);
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    QVERIFY(named<QLineEdit>(w(), "edtAttachedDoc")->isVisible());
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Кабел UTP"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"));
    typeInto("memReason", U("Върната стока"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList{U("Не е въведен номер на документ!")});
    QCOMPARE(QApplication::focusWidget(), named<QWidget>(w(), "edtAttachedDoc"));
    m_sink->messages.clear();
    typeInto("edtAttachedDoc", QStringLiteral("42"));
    typeInto("edtAttachedDocDate", m_today);
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("10,80"));

    m_output->answer = m_folder->filePath(QStringLiteral("credit.pdf"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QVERIFY(m_folder->read(QStringLiteral("credit.pdf")).startsWith("%PDF"));
    QVERIFY(printed(QStringLiteral("memInvoiceNumber")).contains(QStringLiteral("0000000043")));
    QCOMPARE(printed(QStringLiteral("memProinvoice")), U("към факт.№ 0000000042 от %1 г.").arg(m_today));
    QVERIFY(printed(QStringLiteral("memReason")).contains(U("Върната стока")));

    // The counter moved on; the invoice's record is kept and the note's follows it.
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    const QByteArray archive = m_folder->read(monthFile);
    QVERIFY(archive.startsWith(invoiceRecord));
    const QStringList note = fromCp1251(archive.mid(invoiceRecord.size())).split(QLatin1Char('^'));
    QCOMPARE(note.mid(0, 3), (QStringList{"1", "43", m_today}));
    QCOMPARE(note.mid(6, 3), (QStringList{U("Върната стока"), "42", m_today}));
    QCOMPARE(note.mid(12, 4), (QStringList{"9,00", "1,80", "10,80", "1"}));
    QCOMPARE(note.size(), 27 + 6 + 1);
    QVERIFY(archive.endsWith("^\r\n"));
    const QString month = monthFile.chopped(4);
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QStringLiteral("42^%1\r\n43^%1\r\n").arg(month).toLatin1());

    // Both in the sales export, the note as "КИ" with a cash-out voucher.
    const QStringList lines = exportThisMonth().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith(U("2|%1|42|Ф-ра|62,40|16|").arg(m_today)));
    QCOMPARE(lines.at(2), U("2|%1|43|КИ|10,80|16|Бета ООД|Петър Иванов| |Варна, ул. Морска 7|BG175074752|175074752| "
                             "|Издадена фактура| |1,80").arg(m_today));
    QVERIFY(lines.at(3).startsWith(U("10|%1|43|РКО|10,80|8|").arg(m_today)));
    QCOMPARE(lines.at(4), QString());
    QCOMPARE(m_sink->messages, QStringList{U("Експортът завърши!")});
    m_sink->messages.clear();

    // Reopened by its number while the kind shows a credit note.
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
    choose(named<QComboBox>(w(), "cbDocKind"), btCredit);
    enterNumber(QStringLiteral("43"));
    QCOMPARE(named<QLineEdit>(w(), "edtAttachedDoc")->text(), QStringLiteral("42"));
    QCOMPARE(named<QLineEdit>(w(), "edtAttachedDocDate")->text(), m_today);
    QCOMPARE(named<QPlainTextEdit>(w(), "memReason")->toPlainText(), U("Върната стока"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("10,80"));

    // The invoice reopened and issued again keeps its number; the series goes on after
    // the credit note, not after the invoice.
    click("btnNewDocument");
    choose(named<QComboBox>(w(), "cbDocKind"), btInvoice);
    enterNumber(QStringLiteral("42"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,40"));
    click("btnPDF");
    QCOMPARE(m_sink->messages.join(u'\n'), QString());
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QStringLiteral("42^%1\r\n43^%1\r\n").arg(month).toLatin1());
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
}

void TestLifecycle::pricesWithVatInEurosComeBackAsIssued()
{
    // Prices typed with VAT, the document in euros.
    QAction *withVat = control<QAction>(m_window.get(), QStringLiteral("miPricesWithVAT"));
    QVERIFY(withVat);
    withVat->trigger();
    QVERIFY(withVat->isChecked());
    choose(named<QComboBox>(w(), "cbPrintCurrency"), 1);
    QCOMPARE(named<QLineEdit>(w(), "edtFixing")->text(), QStringLiteral("1.95583"));
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Абонамент"), QStringLiteral("1"), QStringLiteral("100"), QString());
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("100,00"));
    QCOMPARE(labelText("lblSumValue"), QStringLiteral("83,33"));
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("16,67"));
    const Document issued = m_window->document();

    click("btnPrint");
    QCOMPARE(m_sink->messages.join(u'\n'), QString());
    QCOMPARE(m_output->previews, 1);
    QVERIFY(printed(QStringLiteral("memAll")).startsWith(QStringLiteral("100,00")));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));
    const QString monthFile = m_month + QStringLiteral(".txt");
    const QStringList record = fromCp1251(m_folder->read(monthFile)).split(QLatin1Char('^'));
    QCOMPARE(record.value(9), QStringLiteral("1"));
    QCOMPARE(record.mid(12, 3), (QStringList{"83,33", "16,67", "100,00"}));
    QCOMPARE(record.value(30), QStringLiteral("100"));

    // Reopened from a new document in leva: the euro invoice with the euro rate beside it,
    // and passing through the rate field stores nothing new.
    click("btnNewDocument");
    QCOMPARE(named<QComboBox>(w(), "cbPrintCurrency")->currentIndex(), 0);
    enterNumber(QStringLiteral("42"));
    QCOMPARE(differences(m_window->document(), issued).join(u'\n'), QString());
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("100,00"));
    QCOMPARE(labelText("lblAllValueCurrency"), issued.printCurrency == 1 ? QStringLiteral("EUR") : QString());
    const auto passRate = [this] {
        auto *rate = named<QLineEdit>(w(), "edtFixing");
        QVERIFY(rate->isVisible());
        rate->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(rate, Qt::Key_Tab);
        QCOMPARE(setting(QStringLiteral("fixing_1")), QStringLiteral("1.95583"));
        QCOMPARE(SystemOptions.Fixings[1], QStringLiteral("1.95583"));
    };
    passRate();

    // The euro made the default currency: a new document opens in euros with the rate.
    QAction *euro = control<QAction>(m_window.get(), QStringLiteral("EUR1"));
    QVERIFY(euro);
    euro->trigger();
    QCOMPARE(setting(QStringLiteral("currency")), QStringLiteral("1"));
    click("btnNewDocument");
    QCOMPARE(named<QComboBox>(w(), "cbPrintCurrency")->currentIndex(), 1);
    QCOMPARE(named<QLineEdit>(w(), "edtFixing")->text(), QStringLiteral("1.95583"));
    passRate();
    QCOMPARE(m_sink->messages, QStringList());
}

void TestLifecycle::newClientIsFoundForTheNextDocument()
{
    typeInto("edtClientEIK", QStringLiteral("831826092"));
    QCOMPARE(named<QLineEdit>(w(), "edtClientName")->text(), QString());
    typeInto("edtClientDDS", QStringLiteral("BG831826092"));
    typeInto("edtClientName", U("Клиент ООД"));
    typeInto("memClientAddress", U("Пловдив, ул. Родопи 5"));
    typeInto("edtClientFace", U("Иван Стоянов"));
    typeRow(0, U("Услуга"), QStringLiteral("1"), QStringLiteral("50"), QString());
    const DocumentClient typed = m_window->document().client;
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_output->previews, 1);
    // Both clients in the list, in name order, in the list's own encoding.
    QCOMPARE(control<LineEdit>(m_window.get(), "edtReceiver")->text(), U("Иван Стоянов")); // the person's name, as typed
    const QString added = U("831826092^BG831826092^Клиент ООД^Пловдив, ул. Родопи 5^Иван Стоянов^Иван Стоянов");
    QCOMPARE(fromCp1251(m_folder->read(QStringLiteral("my_clients.txt"))), ClientLine + U("\r\n") + added + U("\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("my_clients.txt")), cp1251(ClientLine + U("\r\n") + added) + "\r\n");

    click("btnNewDocument");
    typeInto("edtClientEIK", QStringLiteral("831826092"));
    DocumentClient found = m_window->document().client;
    QVERIFY(found.fillVat); // a stored VAT number ticks the box
    found.fillVat = typed.fillVat;
    QCOMPARE(found, typed);
}

void TestLifecycle::unitAndRateComeBackInTheOtherLanguage()
{
    choose(named<QComboBox>(w(), "cbDDSPercent"), 2);
    QCOMPARE(m_window->document().vatRate, QStringLiteral("9"));
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Монтаж"), QStringLiteral("1,5"), QStringLiteral("40"), QString());
    auto *unit = rowControl<QComboBox>(0, "cbMeasures");
    QVERIFY(unit);
    const int hour = unit->findData(690);
    QVERIFY(hour > 0);
    choose(unit, hour);
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("65,40"));
    const Document issued = m_window->document();
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    const QString monthFile = m_month + QStringLiteral(".txt");
    const QStringList record = fromCp1251(m_folder->read(monthFile)).split(QLatin1Char('^'));
    QCOMPARE(record.value(10), QStringLiteral("9"));
    QCOMPARE(record.mid(27, 6), (QStringList{U("Монтаж"), "1.5", QString::number(hour), "40", "0", "60,00"}));

    // The interface switched to English, a new document, the invoice reopened.
    control<QAction>(m_window.get(), QStringLiteral("miLanguageEN"))->trigger();
    QCOMPARE(SystemOptions.SystemLanguage, slEN);
    click("btnNewDocument");
    enterNumber(QStringLiteral("42"));
    const Document reopened = m_window->document();
    QCOMPARE(reopened.vatRate, QStringLiteral("9"));
    QCOMPARE(reopened.rows.size(), 1);
    QCOMPARE(reopened.rows[0].measureID, 690);
    QCOMPARE(rowControl<QComboBox>(0, "cbMeasures")->currentData().toInt(), 690);
    QCOMPARE(reopened.rows[0].quantity, issued.rows[0].quantity);
    QCOMPARE(reopened.rows[0].lineTotal, QStringLiteral("60,00"));
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("5,40"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("65,40"));
    QCOMPARE(m_sink->messages, QStringList());
}

void TestLifecycle::correctedVatIsPrintedArchivedAndExported()
{
    fillInvoice();
    QAction *up = control<QAction>(m_window.get(), QStringLiteral("miCorrectPriceUp"));
    QVERIFY(up);
    up->trigger();
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("10,41"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,41"));
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    QVERIFY2(printed(QStringLiteral("memDDS")).startsWith(QStringLiteral("10,41")), qPrintable(printed("memDDS")));
    QVERIFY2(printed(QStringLiteral("memAll")).startsWith(QStringLiteral("62,41")), qPrintable(printed("memAll")));
    const QString monthFile = m_month + QStringLiteral(".txt");
    const QStringList record = fromCp1251(m_folder->read(monthFile)).split(QLatin1Char('^'));
    QCOMPARE(record.mid(12, 3), (QStringList{"52,00", "10,41", "62,41"}));
    QVERIFY(exportThisMonth().startsWith(U("2|%1|42|Ф-ра|62,41|16|").arg(m_today)));

    // Reopened, the invoice shows the amounts it was issued with, and issuing it again
    // leaves its record as it was.
    const QByteArray archived = m_folder->read(monthFile);
    click("btnNewDocument");
    enterNumber(QStringLiteral("42"));
    QCOMPARE(labelText("lblSumValue"), QStringLiteral("52,00"));
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("10,41"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,41"));
    m_sink->messages.clear();
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_folder->read(monthFile), archived);
    // The next change of a row computes the VAT afresh.
    typeRow(1, U("Кабел UTP"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("0"));
    QCOMPARE(labelText("lblDDSValue"), QStringLiteral("11,00"));
}

void TestLifecycle::proformaThenItsInvoice()
{
    // A proforma has a series of its own and is not archived.
    choose(named<QComboBox>(w(), "cbDocKind"), btProinvoice);
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("1"));
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Консултантски услуги"), QStringLiteral("2"), QStringLiteral("12,50"), QString());
    m_output->answer = m_folder->filePath(QStringLiteral("proforma.pdf"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QVERIFY(m_folder->read(QStringLiteral("proforma.pdf")).startsWith("%PDF"));
    QCOMPARE(setting(QStringLiteral("last_number_proinvoice")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("0000000041"));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))));
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("2"));

    // The invoice for it continues the invoice series and names the proforma.
    choose(named<QComboBox>(w(), "cbDocKind"), btInvoice);
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("42"));
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Консултантски услуги"), QStringLiteral("2"), QStringLiteral("12,50"), QString());
    QVERIFY(named<QLineEdit>(w(), "edtAttachedDoc")->isVisible());
    typeInto("edtAttachedDoc", QStringLiteral("1"));
    typeInto("edtAttachedDocDate", m_today);
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(printed(QStringLiteral("memProinvoice")), U("към пр. № 0000000001 от %1 г.").arg(m_today));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));
    QCOMPARE(setting(QStringLiteral("last_number_proinvoice")), QStringLiteral("1"));
    const QString monthFile = m_month + QStringLiteral(".txt");
    const QStringList record = fromCp1251(m_folder->read(monthFile)).split(QLatin1Char('^'));
    QCOMPARE(record.mid(0, 2), (QStringList{"0", "42"}));
    QCOMPARE(record.mid(7, 2), (QStringList{"1", m_today}));
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
}

void TestLifecycle::creditNoteFromTheReopenedInvoice()
{
    const QString monthFile = m_month + QStringLiteral(".txt");
    fillInvoice();
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    click("btnPDF");
    const QByteArray invoiceRecord = m_folder->read(monthFile);
    click("btnNewDocument");
    enterNumber(QStringLiteral("42"));
    const Document invoice = m_window->document();

    // The kind changed on the reopened invoice: the next number, the same client and rows.
    choose(named<QComboBox>(w(), "cbDocKind"), btCredit);
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    Document note = m_window->document();
    QCOMPARE(note.client.name, invoice.client.name);
    QCOMPARE(note.rows, invoice.rows);
    typeInto("edtAttachedDoc", QStringLiteral("42"));
    typeInto("edtAttachedDocDate", m_today);
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    const QByteArray archive = m_folder->read(monthFile);
    QVERIFY(archive.startsWith(invoiceRecord));
    QVERIFY(archive.mid(invoiceRecord.size()).startsWith("1^43^"));
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
}

void TestLifecycle::invoiceThenCreditNoteThenReprints()
{
    const QString monthFile = m_month + QStringLiteral(".txt");
    fillInvoice();
    m_output->answer = m_folder->filePath(QStringLiteral("invoice.pdf"));
    click("btnPDF");
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("42"));

    // Straight from the issued invoice to its credit note: the series goes on at 43.
    choose(named<QComboBox>(w(), "cbDocKind"), btCredit);
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    typeInto("edtAttachedDoc", QStringLiteral("42"));
    typeInto("edtAttachedDocDate", m_today);
    m_output->answer = m_folder->filePath(QStringLiteral("credit.pdf"));
    click("btnPDF");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_sink->questions, QStringList());
    QVERIFY(printed(QStringLiteral("memInvoiceNumber")).contains(QStringLiteral("0000000043")));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    const QStringList archive = fromCp1251(m_folder->read(monthFile)).split(QStringLiteral("\r\n"));
    QCOMPARE(archive.size(), 3);
    QVERIFY(archive.at(0).startsWith(QStringLiteral("0^42^")));
    QVERIFY(archive.at(1).startsWith(QStringLiteral("1^43^")));
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), QStringLiteral("42^%1\r\n43^%1\r\n").arg(m_month).toLatin1());

    // After a restart the last issued number typed for an invoice: nothing of it is
    // archived as an invoice, so the client and rows typed stay; issuing it is asked
    // about, and stopping commits nothing.
    restart();
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Услуга"), QStringLiteral("1"), QStringLiteral("5"), QString());
    enterNumber(QStringLiteral("43"));
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(named<QLineEdit>(w(), "edtClientName")->text(), U("Бета ООД"));
    QCOMPARE(rowFrames(m_window.get()).size(), 1);
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("6,00"));
    m_sink->answers = {mrNo};
    const int previews = m_output->previews;
    click("btnPrint");
    QCOMPARE(m_sink->questions.size(), 1);
    QVERIFY(m_sink->questions.first().contains(QStringLiteral("44")));
    QCOMPARE(m_output->previews, previews);
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));

    // Invoice 42 printed again with the counter off: its own number, the counter and
    // its record as they were.
    const QByteArray archived = m_folder->read(monthFile);
    enterNumber(QStringLiteral("42"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,40"));
    QAction *counter = control<QAction>(m_window.get(), QStringLiteral("miAutoInc"));
    QVERIFY(counter);
    counter->trigger();
    QVERIFY(!counter->isChecked());
    click("btnPrint");
    QCOMPARE(m_sink->questions.size(), 1);
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_output->previews, previews + 1);
    QVERIFY(printed(QStringLiteral("memInvoiceNumber")).contains(QStringLiteral("0000000042")));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    QCOMPARE(m_folder->read(monthFile), archived);
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
}

void TestLifecycle::recordOfAnotherDocumentStaysInItsMonth()
{
    // Invoice 42 of an earlier year, archived by this program then.
    const QString oldRecord = QStringLiteral("0^42^05.03.2024^05.03.2024^^^^^^0^20^^10,00^2,00^12,00^0^^^^^1^^Стар^^^^1^"
                                             "Стока^1^0^10^^10,00^");
    QVERIFY(m_folder->write(QStringLiteral("2024-03.txt"), cp1251(oldRecord) + "\r\n"));
    QVERIFY(m_folder->write(QStringLiteral("doc_numbers.txt"), "42^2024-03\r\n"));

    // The counter offers 42, which the index holds for that invoice: issuing this one as
    // 42 would take its place in the index and the export, so the user is asked, and it
    // goes out as 43; the old record stays.
    fillInvoice();
    m_sink->answers = {mrYes};
    click("btnPrint");
    QCOMPARE(m_sink->questions.size(), 1);
    QVERIFY(m_sink->questions.first().contains(QStringLiteral("43")));
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("43"));
    QCOMPARE(setting(QStringLiteral("last_number")), QStringLiteral("43"));
    const QString monthFile = m_month + QStringLiteral(".txt");
    QVERIFY(m_folder->read(monthFile).startsWith("0^43^"));
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), cp1251(oldRecord) + "\r\n");
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), "42^2024-03\r\n43^" + m_month.toLatin1() + "\r\n");

    // Reopened and moved to another month, this invoice does leave its own month.
    click("btnNewDocument");
    QCOMPARE(named<QLineEdit>(w(), "edtDocNumber")->text(), QStringLiteral("44"));
    enterNumber(QStringLiteral("43"));
    QCOMPARE(labelText("lblAllValue"), QStringLiteral("62,40"));
    const QString otherDate = QDate::currentDate().addMonths(-1).toString(QStringLiteral("dd.MM.yyyy"));
    const QString otherMonth = otherDate.mid(6, 4) + QLatin1Char('-') + otherDate.mid(3, 2);
    named<QLineEdit>(w(), "edtDate")->setText(otherDate);
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    QCOMPARE(m_sink->questions.size(), 1);
    QCOMPARE(m_folder->read(monthFile), QByteArray());
    QVERIFY(m_folder->read(otherMonth + QStringLiteral(".txt")).startsWith("0^43^" + otherDate.toLatin1()));
    QCOMPARE(m_folder->read(QStringLiteral("2024-03.txt")), cp1251(oldRecord) + "\r\n");
    QCOMPARE(m_folder->read(QStringLiteral("doc_numbers.txt")), "42^2024-03\r\n43^" + otherMonth.toLatin1() + "\r\n");
}

void TestLifecycle::twoCurrencyModesFixTheCurrency_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("currency"); // the primary currency in the settings
    QTest::addColumn<int>("documentCurrency");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("second");
    QTest::addRow("euro and leva") << 2 << 0 << 1 << U("120,00 €  ") << U("234,70 лв.");
    QTest::addRow("leva and euro") << 1 << 1 << 0 << U("120,00 лв.") << U("61,36 €  ");
}

void TestLifecycle::twoCurrencyModesFixTheCurrency()
{
    QFETCH(int, mode);
    QFETCH(int, currency);
    QFETCH(int, documentCurrency);
    QJsonObject root = QJsonDocument::fromJson(settings()).object();
    QJsonObject values = root.value(QStringLiteral("settings")).toObject();
    values.insert(QStringLiteral("print_mode"), QString::number(mode));
    values.insert(QStringLiteral("currency"), QString::number(currency));
    root.insert(QStringLiteral("settings"), values);
    QVERIFY(m_folder->write(QStringLiteral("settings.json"), QJsonDocument(root).toJson()));
    restart();
    auto *box = named<QComboBox>(w(), "cbPrintCurrency");

    // At start, after a new document and after a change of kind: the mode's currency.
    QCOMPARE(box->currentIndex(), documentCurrency);
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Услуга"), QStringLiteral("1"), QStringLiteral("100"), QString());
    click("btnPrint");
    QCOMPARE(m_sink->messages, QStringList());
    QTEST(printed(QStringLiteral("memAll")), "total");
    QTEST(printed(QStringLiteral("memAll2")), "second");
    choose(box, currency);
    click("btnNewDocument");
    QCOMPARE(box->currentIndex(), documentCurrency);
    choose(box, currency);
    choose(named<QComboBox>(w(), "cbDocKind"), btProinvoice);
    QCOMPARE(box->currentIndex(), documentCurrency);
    QCOMPARE(m_sink->messages, QStringList());

    // A document in another currency prints in that currency alone.
    choose(box, 2);
    typeInto("edtClientEIK", QStringLiteral("175074752"));
    typeRow(0, U("Услуга"), QStringLiteral("1"), QStringLiteral("100"), QString());
    click("btnPrint");
    QVERIFY2(printed(QStringLiteral("memAll")).endsWith(QStringLiteral("USD")), qPrintable(printed(QStringLiteral("memAll"))));
    QCOMPARE(printed(QStringLiteral("memAll2")), QString());
}

void TestLifecycle::priceWithoutAnEuroRateStaysAsTyped()
{
    // "€/лв." without a euro rate: every move between leva and euro, by hand or by a
    // change of kind, says that nothing was converted, and the price stays as typed.
    QJsonObject root = QJsonDocument::fromJson(settings()).object();
    QJsonObject values = root.value(QStringLiteral("settings")).toObject();
    values.insert(QStringLiteral("print_mode"), QStringLiteral("2"));
    values.remove(QStringLiteral("fixing_1"));
    root.insert(QStringLiteral("settings"), values);
    QVERIFY(m_folder->write(QStringLiteral("settings.json"), QJsonDocument(root).toJson()));
    restart();
    auto *box = named<QComboBox>(w(), "cbPrintCurrency");
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(m_sink->messages, QStringList());
    typeRow(0, U("Услуга"), QStringLiteral("1"), QStringLiteral("100"), QString());
    const auto chooseCurrency = [box](int index) {
        box->setFocus(Qt::MouseFocusReason); // the user clicks into the box first
        choose(box, index);
    };
    chooseCurrency(0);
    QCOMPARE(m_sink->messages.size(), 1);
    choose(named<QComboBox>(w(), "cbDocKind"), btProinvoice);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(m_sink->messages.size(), 2);
    chooseCurrency(0);
    QCOMPARE(m_sink->messages.size(), 3);
    QVERIFY(m_sink->messages.first().contains(U("Цените не са превалутирани")));
    QCOMPARE(rowControl<QLineEdit>(0, "edtPrice")->text(), QStringLiteral("100"));
}

void TestLifecycle::issuingSequences_data()
{
    // The steps of IssuingSession; then the number offered, the counter stored, the month
    // records "month:kind^number^client^total" (M this month, P the last one), the index
    // lines, the client list's names, the questions asked and a text the last message
    // holds ("" for no message), and the sales lines of every month's export,
    // "number:total/VAT". The settings hold last_number 0000000041; A's invoice is 144,00
    // (120 without VAT), B's 60,00.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("clients");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sales");

    const QString a42 = U("M:0^42^Бета ООД^144,00"), b43 = U("M:0^43^Гама ЕООД^60,00");
    const QString onlyA = U("Бета ООД"), both = U("Бета ООД,Гама ЕООД");
    const QString s42 = U("42:144,00/24,00"), s43 = U("43:60,00/10,00");
    const QString b42 = U("M:0^42^Гама ЕООД^60,00"), s42b = U("42:60,00/10,00");
    QTest::addRow("reopen, then new")
        << "A; print; =42; new; =43; open 42; total=144,00; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    QTest::addRow("restart, reopen, then new")
        << "A; print; restart; =43; open 42; total=144,00; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    QTest::addRow("an older document reopened, then new")
        << "A; print; new; B; print; new; =44; open 42; new" << "44" << "43" << a42 + " " + b43 << "42^M 43^M"
        << both << 0 << "" << s42 + " " + s43;
    // The message names the damaged settings file, as the panel and the settings menus do.
    QTest::addRow("a failed counter write, then new")
        << "A; damage; print; new; =42; mend; A; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0
        << U("Грешка при запис на номер. Файлът с настройки е повреден.") << s42;
    QTest::addRow("started with damaged settings, then issued")
        << U("setting barcode_type=x; restart; panel=Файлът с настройки е повреден.; =42; A; print; new; =42")
        << "42" << "0000000041" << "" << "" << onlyA << 0
        << U("Грешка при запис на номер. Файлът с настройки е повреден.") << "";
    QTest::addRow("counter off, then on")
        << "counter; A; print; new; =42; B; print; =43; new" << "44" << "43" << a42 + " " + b43 << "42^M 43^M"
        << both << 1 << "" << s42 + " " + s43;
    QTest::addRow("cancelled on and off, the number held is not issued again")
        << "anul; anul; A; print; new; =42; B; no; print" << "42" << "0000000041" << a42 << "42^M" << onlyA << 1
        << "" << s42;
    QTest::addRow("a refused date")
        << "A; date 31.11.2026; print; =42" << "42" << "0000000041" << "" << "" << onlyA << 0 << "31.11.2026" << "";
    QTest::addRow("a short date is refused, then mended")
        << "A; date 1.12.2026; print; date prev; print; new" << "43" << "42" << U("P:0^42^Бета ООД^144,00")
        << "42^P" << onlyA << 0 << "1.12.2026" << s42;
    QTest::addRow("an unwritable month file")
        << "A; blockmonth; print; new" << "42" << "0000000041" << "" << "" << onlyA << 0 << ".txt" << "";
    QTest::addRow("a typed number the index holds, yes")
        << "A; print; new; B; counter; number 42; yes; print; =43" << "43" << "42" << a42 + " " + b43
        << "42^M 43^M" << both << 1 << "" << s42 + " " + s43;
    QTest::addRow("a typed number the index holds, no")
        << "A; print; new; B; counter; number 42; no; print" << "42" << "42" << a42 << "42^M" << onlyA << 1 << "" << s42;
    QTest::addRow("re-dated and issued again, counter off")
        << "counter; number 100; A; date prev; print; date today; print" << "100" << "0000000041"
        << U("M:0^100^Бета ООД^144,00") << "100^M" << onlyA << 0 << "" << U("100:144,00/24,00");
    QTest::addRow("re-dated and issued again, counter on")
        << "A; date prev; print; date today; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    // Another copy issued it again since this window issued or reopened it: its version
    // is replaced only when the user says so, and declined, nothing is stored or written.
    QTest::addRow("another copy moves it, this one issues it again, yes")
        << "A; print; copy{open 42, date prev, print}; yes; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 1
        << "" << s42;
    QTest::addRow("another copy moves it, this one issues it again, no")
        << "A; print; copy{open 42, date prev, print}; no; print" << "42" << "42" << U("P:0^42^Бета ООД^144,00")
        << "42^P" << onlyA << 1 << U("не е издаден") << s42;
    // Both reopen 42; the other copy re-dates it into last month at 300 and saves a42.pdf,
    // then this one, at 200, saves b42.pdf.
    const QString bothOpen = QStringLiteral("A; print; new; open 42; A 1 200; copy{open 42, date prev, A 1 300, pdf to a42.pdf}; ");
    QTest::addRow("both reopen it, the other re-dates it, no")
        << bothOpen + "no; pdf to b42.pdf; files=a42.pdf; =42; total=240,00" << "42" << "42"
        << U("P:0^42^Бета ООД^360,00") << "42^P" << onlyA << 1 << U("не е издаден") << U("42:360,00/60,00");
    QTest::addRow("both reopen it, the other re-dates it, yes")
        << bothOpen + "yes; pdf to b42.pdf; files=a42.pdf b42.pdf; new" << "43" << "42" << U("M:0^42^Бета ООД^240,00")
        << "42^M" << onlyA << 1 << "" << U("42:240,00/40,00");
    QTest::addRow("both reopen it, yes, then the other issues it once more")
        << bothOpen + "yes; pdf copy{open 42, A 1 400, print}; files=a42.pdf; =42" << "42" << "42"
        << U("P:0^42^Бета ООД^480,00") << "42^P" << onlyA << 1 << U("издаден отново от друго копие")
        << U("42:480,00/80,00");
    QTest::addRow("both reopen it, the other issues nothing")
        << "A; print; new; open 42; A 1 200; copy{open 42, A 1 300}; pdf to b42.pdf; files=b42.pdf; new" << "43"
        << "42" << U("M:0^42^Бета ООД^240,00") << "42^M" << onlyA << 0 << "" << U("42:240,00/40,00");
    QTest::addRow("another copy takes the offered number")
        << "A; print; new; copy{B, print}; A; print; =44; new" << "45" << "44"
        << a42 + " " + b43 + U(" M:0^44^Бета ООД^144,00") << "42^M 43^M 44^M" << both << 0 << U("друго копие") << s42 + " " + s43 + U(" 44:144,00/24,00");
    QTest::addRow("an empty number")
        << "A; number -; print" << "" << "0000000041" << "" << "" << onlyA << 0 << U("Не е въведен номер на документа!") << "";
    // The number field takes digits only: a proforma without a number is what is left of
    // a number that is no whole number. It is issued, but stores no counter and no client.
    QTest::addRow("a proforma without a number")
        << "kind 3; B; number -; print; new" << "1" << "0000000041" << "" << "" << onlyA << 0 << "" << "";
    QTest::addRow("the price option switched before reopening")
        << "prices; A; total=120,00; print; new; prices; open 42; total=120,00; withvat=1; print; new; withvat=0"
        << "43" << "42"
        << U("M:0^42^Бета ООД^120,00") << "42^M" << onlyA << 0 << "" << U("42:120,00/20,00");
    // A cancelled invoice goes out and stores nothing: the next document of the series
    // takes its number without a question, in the same run and after a restart.
    QTest::addRow("cancelled, then new")
        << "anul; A; print; new; =42; A; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    QTest::addRow("cancelled, restart, then issued")
        << "anul; A; print; restart; =42; A; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    QTest::addRow("cancelled, then issued with the counter off")
        << "anul; A; print; new; =42; counter; A; print" << "42" << "0000000041" << a42 << "42^M" << onlyA << 0 << ""
        << s42;
    QTest::addRow("a reopened invoice reprinted cancelled")
        << "A; print; new; open 42; anul; date prev; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << ""
        << s42;
    // A file that was not written uses no number; the next one carries it.
    QTest::addRow("a PDF into a missing folder, then a good one")
        << "A; pdf nowhere; files=; new; =42; A; pdf; files=42-original; printed=42; new" << "43" << "42" << a42 << "42^M"
        << onlyA << 0 << U("Файлът не беше записан") << s42;
    // Written, then refused its place: the issue is taken back as a stop at that point
    // would be (the record, the index line, the counter and the new client), the user is
    // told it was not issued, and the next try issues it with the same number.
    const QString notIssued = U("Документ № 42 не беше издаден и нищо не е записано за него");
    QTest::addRow("a PDF refused its place")
        << "B; refuseplace; pdf; files=; allow; sales=" << "42" << "0000000041" << "" << "" << onlyA << 0
        << notIssued << "";
    QTest::addRow("a PDF refused its place, then issued")
        << "B; refuseplace; pdf; files=; allow; =42; pdf; files=42-original; new" << "43" << "42" << b42 << "42^M"
        << both << 0 << notIssued << s42b;
    QTest::addRow("a PDF refused its place, then a new document")
        << "B; refuseplace; pdf; allow; new; =42; A; pdf; files=42-original; new" << "43" << "42" << a42 << "42^M"
        << onlyA << 0 << notIssued << s42;
    // Issued again: its record, its index line and its earlier file stay as they were.
    QTest::addRow("a PDF issued again refused its place")
        << "A; pdf; files=42-original; keep; new; open 42; date prev; refuseplace; pdf; kept; allow; "
           "sales=42:144,00/24,00; =42"
        << "42" << "42" << a42 << "42^M" << onlyA << 0 << notIssued << s42;
    // What cannot be taken back at once (the client list, the counter, the journal refused
    // after their first write) is taken back by the next start, and the user is told so.
    const QString later = U("ще бъде отменено при следващото издаване или стартиране");
    for (const char *refused : {"my_clients.txt", "settings.json", "doc_issue.journal"})
        QTest::addRow("a PDF refused its place, %s refused when taken back", refused)
            << QStringLiteral("B; refuseplace %1; pdf; files=; allow; restart; =42").arg(QLatin1String(refused))
            << "42" << "0000000041" << "" << "" << onlyA << 0 << later << "";
    // Another copy issues the number while the save dialog is open: the file is named
    // for the number printed in it.
    // Reopened and issued again to the file it went to before, while the month cannot be
    // written: nothing is stored, and the earlier file stays as it was, with no other file
    // beside it. Once the month can be written, the same command issues it.
    QTest::addRow("a refused month write over an existing PDF")
        << "A; pdf; files=42-original; keep; new; open 42; refusemonth; pdf; files=42-original; kept; allowmonth; "
           "=42; pdf; files=42-original; printed=42; new"
        << "43" << "42" << a42 << "42^M" << onlyA << 0 << U("Документът не може да бъде записан в архива") << s42;
    // The counter cannot be stored: the issue leaves no PDF, no record and no index line,
    // and issued again once it can be, it goes out with the same number.
    QTest::addRow("a PDF whose counter is refused, then issued")
        << "A; refuse settings.json; pdf; files=; sales=; allow; =42; pdf; files=42-original; new" << "43" << "42"
        << a42 << "42^M" << onlyA << 0 << U("Грешка при запис на номер") << s42;
    // Re-dated into last month and issued again while this month's file cannot be
    // replaced: refused, the document stays in this month, in the index and the export,
    // and its PDF as it was.
    QTest::addRow("a re-dated re-issue whose old month is refused")
        << "A; pdf; files=42-original; keep; new; open 42; date prev; refusemonth; pdf; kept; allowmonth; "
           "sales=42:144,00/24,00"
        << "42" << "42" << a42 << "42^M" << onlyA << 0 << U("Документът не може да бъде записан в архива") << s42;
    QTest::addRow("a new PDF while the month cannot be written")
        << "A; refusemonth; pdf; files=; allowmonth; new; =42" << "42" << "0000000041" << "" << "" << onlyA << 0
        << U("Документът не може да бъде записан в архива") << "";
    QTest::addRow("another copy issues the number while the save dialog is open")
        << "A; pdf copy{A, print}; =43; files=43-original; printed=43; new" << "44" << "43"
        << a42 + U(" M:0^43^Бета ООД^144,00") << "42^M 43^M" << onlyA << 0 << U("друго копие")
        << s42 + U(" 43:144,00/24,00");
    QTest::addRow("a typed number moved on, then taken while the save dialog is open")
        << "A; print; new; B; number 42; yes; pdf copy{A, print}; =44; files=44-original; printed=44; new" << "45"
        << "44" << a42 + U(" M:0^43^Бета ООД^144,00 M:0^44^Гама ЕООД^60,00") << "42^M 43^M 44^M" << both << 1
        << U("друго копие") << s42 + U(" 43:144,00/24,00 44:60,00/10,00");
    // Reopened, an invoice shows its rows in the digits it was issued with, and issued
    // again unchanged it keeps its amounts; a new document goes back to the digits before.
    QTest::addRow("three digits, lowered, restart, reopen, issue again")
        << "digits q 3; digits p 3; A 12,345 2,345; total=34,74; print; new; digits q 2; digits p 2; restart; "
           "open 42; row=12,345 2,345 28,95; total=34,74; print; new; digits=2,2"
        << "43" << "42" << U("M:0^42^Бета ООД^34,74") << "42^M" << onlyA << 0 << "" << U("42:34,74/5,79");
    QTest::addRow("six price digits of prices with VAT, restart, reopen, issue again")
        << "prices; A 1 2,345678; total=2,35; print; new; restart; open 42; row=1 2,345678 2,35; total=2,35; print; "
           "new; digits=2,2"
        << "43" << "42" << U("M:0^42^Бета ООД^2,35") << "42^M" << onlyA << 0 << "" << U("42:2,35/0,39");
    // Reading the settings again over a reopened invoice leaves it in its digits and its
    // price mode, so issued again unchanged it keeps its amounts; what was read is what a
    // new document goes back to.
    QTest::addRow("three digits, reopen, settings read with two digits, issue again")
        << "digits q 3; digits p 3; A 12,345 2,345; total=34,74; print; new; open 42; setting quantity_digits=2; "
           "setting price_digits=2; reload; =42; row=12,345 2,345 28,95; total=34,74; print; new; digits=2,2"
        << "43" << "42" << U("M:0^42^Бета ООД^34,74") << "42^M" << onlyA << 0 << "" << U("42:34,74/5,79");
    QTest::addRow("prices with VAT reopened, settings read without, issue again")
        << "prices; A 1 2,345678; total=2,35; print; new; prices; open 42; withvat=1; setting price_digits=3; reload; "
           "=42; withvat=1; row=1 2,345678 2,35; total=2,35; print; new; withvat=0; digits=2,3"
        << "43" << "42" << U("M:0^42^Бета ООД^2,35") << "42^M" << onlyA << 0 << "" << U("42:2,35/0,39");
    QTest::addRow("digits chosen after reopening stand when the settings are read again")
        << "digits q 3; digits p 3; A 12,345 2,345; print; new; digits q 2; digits p 2; restart; open 42; digits q 2; "
           "reload; =42; digits=2,3; row=12,35 2,345 28,96; new; digits=2,2"
        << "43" << "42" << U("M:0^42^Бета ООД^34,74") << "42^M" << onlyA << 0 << "" << U("42:34,74/5,79");
    // Started with damaged settings, invoice 42 reopened, the settings put right with the
    // euro and read again from the warning panel: 42 stays in leva, as after a restart,
    // and issued again its record keeps its amounts; the euro is the new document's.
    QTest::addRow("lev invoice reopened under damaged settings, euro read, issued again")
        << U("A; print; paid=144,00 лв.; new; setting barcode_type=x; restart; panel=Файлът с настройки е повреден.; "
             "open 42; total=144,00; currency=лв.; setting barcode_type=5; setting currency=1; reload; panel=; "
             "=42; total=144,00; currency=лв.; print; paid=144,00 лв.; new; =43; currency=EUR")
        << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    QTest::addRow("lev invoice issued, euro read, issued again")
        << U("A; print; setting currency=1; reload; =42; total=144,00; currency=лв.; print; new; currency=EUR")
        << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    // The document issued is still the one shown: issued again it is not a new one.
    QTest::addRow("issued, settings read again, issued again")
        << "A; print; reload; =42; print; new" << "43" << "42" << a42 << "42^M" << onlyA << 0 << "" << s42;
    // A digits choice made after reopening stands; only the reopened mode is undone.
    // Older archives with two documents of one number: each counts where it is, reopening
    // finds the invoice, and issuing it again, also re-dated, leaves the other one.
    QTest::addRow("an older archive: an invoice and a credit note of one number, the invoice issued again")
        << "record 2024-03 0 42 100 Стар; record 2024-04 1 42 50 Известие; index 42 2024-04; "
           "sales=42:120,00/20,00 42:60,00/10,00; open 42; total=120,00; print; sales=42:120,00/20,00 42:60,00/10,00; "
           "new"
        << "43" << "42" << U("2024-03:0^42^Стар^120,00 2024-04:1^42^Известие^60,00") << "42^2024-03"
        << U("Бета ООД,Стар") << 0 << "" << U("42:120,00/20,00 42:60,00/10,00");
    QTest::addRow("an older archive: one number a year apart, the newer issued again and re-dated")
        << "record 2023-03 0 7 50 Стара ООД; record 2024-03 0 7 100 Нова ООД; index 7 2024-03; "
           "sales=7:60,00/10,00 7:120,00/20,00; open 7; total=120,00; print; sales=7:60,00/10,00 7:120,00/20,00; "
           "date 15.04.2024; print; new"
        << "42" << "0000000041" << U("2023-03:0^7^Стара ООД^60,00 2024-04:0^7^Нова ООД^120,00") << "7^2024-04"
        << U("Бета ООД,Нова ООД") << 0 << "" << U("7:60,00/10,00 7:120,00/20,00");
    // An older archive: a record without an index line, its number above the counter. It is
    // a document of its own: the export sells it, and a new document of its number in its
    // month is refused rather than replacing it.
    QTest::addRow("a record without an index line, an export, then a new document of its number")
        << "record M 0 42 100 Спрян; sales=42:120,00/20,00; open 42; =42; A; print" << "42" << "0000000041"
        << U("M:0^42^Спрян^120,00") << "" << onlyA << 0 << U("вече е записан в архива за друг документ")
        << U("42:120,00/20,00");
    QTest::addRow("digits chosen after reopening stand")
        << "prices; A; print; new; prices; restart; open 42; withvat=1; digits p 3; new; digits=2,3; withvat=0"
        << "43" << "42" << U("M:0^42^Бета ООД^120,00") << "42^M" << onlyA << 0 << "" << U("42:120,00/20,00");
}

void TestLifecycle::issuingSequences()
{
    QFETCH(QString, steps);
    m_window.reset(); // the session starts the program itself
    IssuingSession session(m_folder->path(), *m_sink);
    const QString failed = session.run(steps);
    setFileWriteGate({});
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral("\n") + m_sink->messages.join(u'\n')));

    const QString thisMonth = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    const auto monthToken = [&](const QString &month) {
        return month == thisMonth ? QStringLiteral("M") : month == lastMonth ? QStringLiteral("P") : month;
    };
    QStringList records;
    const QStringList months =
        QDir(m_folder->path()).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9].txt")}, QDir::Files, QDir::Name);
    for (const QString &file : months) {
        TextFile text;
        QVERIFY(readTextFile(m_folder->filePath(file), text));
        for (const QString &line : std::as_const(text.lines)) {
            const QStringList f = line.split(QLatin1Char('^'));
            records << monthToken(file.chopped(4)) + QLatin1Char(':') + QStringList{f.value(0), f.value(1), f.value(22), f.value(14)}.join(QLatin1Char('^'));
        }
    }
    QStringList index;
    TextFile indexFile;
    if (QFile::exists(m_folder->filePath(QStringLiteral("doc_numbers.txt"))))
        QVERIFY(readTextFile(m_folder->filePath(QStringLiteral("doc_numbers.txt")), indexFile));
    for (const QString &line : std::as_const(indexFile.lines))
        index << line.section(QLatin1Char('^'), 0, 0) + QLatin1Char('^') + monthToken(line.section(QLatin1Char('^'), 1));
    QStringList clients;
    for (const QString &line : fromCp1251(m_folder->read(QStringLiteral("my_clients.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        clients << line.section(QLatin1Char('^'), 2, 2);
    clients.sort();

    QTEST(session.numberShown(), "offered");
    QTEST(setting(QStringLiteral("last_number")), "counter");
    QTEST(records.join(QLatin1Char(' ')), "records");
    QTEST(index.join(QLatin1Char(' ')), "index");
    QTEST(clients.join(QLatin1Char(',')), "clients");
    QTEST(int(m_sink->questions.size()), "questions");
    QFETCH(QString, message);
    if (message.isEmpty())
        QCOMPARE(m_sink->messages.join(u'\n'), QString());
    else
        QVERIFY2(!m_sink->messages.isEmpty() && m_sink->messages.last().contains(message),
                 qPrintable(m_sink->messages.join(u'\n')));
    QTEST(session.sales(), "sales");
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(CopyStepsVariable))
        return runCopy();
    TestLifecycle test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lifecycle.moc"
