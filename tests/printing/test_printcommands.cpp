/*
 * Tests the print commands: how PrintDocument sorts originals and copies into one report, how
 * ExportDocumentPDF proposes, writes or abandons a file, and the two name helpers SafePdfFileName
 * and PdfPathForNumber. A recorder registered as the report output notes the titles that reach
 * preview or print, each with the page it starts on, and answers the save dialog. A message sink
 * collects what the user would be told. init builds a fresh temporary folder, sink and recorder
 * for each test and sets the company, and cleanup drops them in reverse order. Where qpdf, pdfinfo
 * or pdftotext are installed, the written PDF is also checked with them.
 */
#include "printing/printcommands.h"

#include "docfixture.h"
#include "printing/docprint.h"
#include "printing/report/report.h"
#include "support/externaltool.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QtTest>

#include <optional>

namespace {

// Registered as the report output from construction to destruction. Preview and print keep their
// results apart, in shown and printed, so a test can tell which path a command took.
class RecordingOutput : public ReportOutput {
public:
    RecordingOutput() { setReportOutput(this); }
    ~RecordingOutput() override { setReportOutput(nullptr); }
    // A later preview replaces shown and does not add to it.
    void preview(report::Report &rep, const report::PdfSettings *) override { shown = titles(rep); }
    // Print records the titles and whether the report asked for the print dialog, and always
    // reports success.
    bool print(report::Report &rep, QString *) override
    {
        printed = titles(rep);
        dialog = rep.options.showPrintDialog;
        return true;
    }
    // Keeps the whole proposed path and the dialog caption, and returns answer. An empty answer
    // stands for a cancelled dialog, as pdfCancelWritesNothing relies on.
    QString askPdfFileName(const QString &proposed, const QString &caption) override
    {
        asked = proposed;
        askedCaption = caption;
        return answer;
    }
    // The title of every document in the prepared pages, with the page it starts on.
    static QStringList titles(const report::Report &rep)
    {
        // Each entry reads "TITLE@page" with a 1-based page and the title trimmed. A copy whose
        // title is found on the second prepared page gives "ФАКТУРА - КОПИЕ@2".
        QStringList out;
        for (size_t p = 0; p < rep.prepared.pages.size(); ++p)
            for (const auto &item : rep.prepared.pages[p].items)
                if (item.name == QLatin1String("memInvoiceType"))
                    out << QStringLiteral("%1@%2").arg(item.text.trimmed()).arg(p + 1);
        return out;
    }
    QStringList shown, printed;
    bool dialog = false;
    QString asked, askedCaption, answer;
};

} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void init()
    {
        // emplace destroys any folder left from before and builds a new one in place.
        m_folder.emplace();
        m_sink = std::make_unique<RecordingMessageSink>();
        m_output = std::make_unique<RecordingOutput>();
        docfixture::setCompany();
    }
    void cleanup()
    {
        m_output.reset();
        m_sink.reset();
        m_folder.reset();
    }

    void copiesInOneReport_data();
    void copiesInOneReport();
    void copyFollowsOnTheSameSheetWhenThereIsRoom();
    void longOriginalPutsTheCopyOnANewSheet();
    void directPrintWithTheDialogWhenAsked();
    void pdfOfOriginalAndCopy();
    void pdfNameCannotLeaveItsFolder_data();
    void pdfNameCannotLeaveItsFolder();
    void pdfNameFollowsTheNumber_data();
    void pdfNameFollowsTheNumber();
    void pdfCancelWritesNothing();
    void pdfWriteFailureIsReported();

private:
    // Held in an optional so each test can build and drop its folder without a heap allocation.
    std::optional<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessageSink> m_sink;
    std::unique_ptr<RecordingOutput> m_output;
};

// The rows show the effect of the mode. Mode 1 gives the original alone whatever the count. Mode 3
// gives the original plus the counted copies. Mode 2 gives copies only, and a count of 0 still
// yields one copy.
void TestPrintCommands::copiesInOneReport_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("titles");
    const QString o = QStringLiteral("ФАКТУРА - ОРИГИНАЛ@"), c = QStringLiteral("ФАКТУРА - КОПИЕ@");
    QTest::addRow("original") << 1 << 3 << QStringList{o + "1"};
    QTest::addRow("original and three copies")
        << 3 << 3 << QStringList{o + "1", c + "2", c + "3", c + "4"};
    QTest::addRow("original and no copies") << 3 << 0 << QStringList{o + "1"};
    QTest::addRow("one copy") << 2 << 1 << QStringList{c + "1"};
    QTest::addRow("two copies, no original") << 2 << 2 << QStringList{c + "1", c + "2"};
    QTest::addRow("copy with a count of 0") << 2 << 0 << QStringList{c + "1"};
}

void TestPrintCommands::copiesInOneReport()
{
    QFETCH(int, mode);
    QFETCH(int, copies);
    QFETCH(QStringList, titles);
    // With PrintOriginalCopy off, each copy starts on a page of its own: three copies after the
    // original land on pages 2, 3 and 4.
    OptionFlags.PrintOriginalCopy = false;
    PrintChoice choice;
    choice.copies = copies;
    // With this choice the result goes to preview, so printed must stay empty.
    const PrintResult r = PrintDocument(docfixture::invoice(), btInvoice, mode, plPrimary, true, choice);
    QVERIFY(r.done);
    QCOMPARE(m_output->shown, titles);
    QVERIFY(m_output->printed.isEmpty());
}

void TestPrintCommands::copyFollowsOnTheSameSheetWhenThereIsRoom()
{
    // The fixture invoice is short, so with PrintOriginalCopy on, its copy starts on page 1 under
    // the original.
    OptionFlags.PrintOriginalCopy = true;
    PrintChoice choice;
    choice.copies = 1;
    PrintDocument(docfixture::invoice(), btInvoice, 3, plPrimary, true, choice);
    QCOMPARE(m_output->shown, (QStringList{"ФАКТУРА - ОРИГИНАЛ@1", "ФАКТУРА - КОПИЕ@1"}));
}

void TestPrintCommands::longOriginalPutsTheCopyOnANewSheet()
{
    OptionFlags.PrintOriginalCopy = true;
    Document doc = docfixture::invoice();
    // Twelve more rows make the original end too low for the copy to share its sheet.
    for (int i = 0; i < 12; ++i)
        doc.rows << docfixture::row(QStringLiteral("Артикул %1").arg(i), QStringLiteral("1"), QStringLiteral("1,00"));
    PrintChoice choice;
    choice.copies = 1;
    PrintDocument(doc, btInvoice, 3, plPrimary, true, choice);
    QCOMPARE(m_output->shown.size(), 2);
    // The copy must start on a page after the first; the page list is shown on failure.
    QVERIFY2(!m_output->shown.at(1).endsWith(QLatin1String("@1")), qPrintable(m_output->shown.join(' ')));
}

void TestPrintCommands::directPrintWithTheDialogWhenAsked()
{
    PrintChoice choice;
    // Direct printing skips the preview. dialogBeforePrint reaches the report as showPrintDialog.
    choice.direct = true;
    choice.dialogBeforePrint = true;
    PrintDocument(docfixture::invoice(), btInvoice, 1, plPrimary, true, choice);
    QVERIFY(m_output->shown.isEmpty());
    QCOMPARE(m_output->printed, QStringList{"ФАКТУРА - ОРИГИНАЛ@1"});
    QVERIFY(m_output->dialog);
}

void TestPrintCommands::pdfOfOriginalAndCopy()
{
    const QString path = m_folder->filePath(QStringLiteral("out.pdf"));
    m_output->answer = path;
    // Mode 3 in a PDF puts original and copy in one file. The proposed name then carries neither
    // suffix, and pdfPath returns the path the dialog gave.
    const PrintResult r = ExportDocumentPDF(docfixture::invoice(), btInvoice, 3, plPrimary);
    QVERIFY(r.done);
    QCOMPARE(r.pdfPath, path);
    QCOMPARE(m_output->askedCaption, QStringLiteral("Запис в PDF"));
    QCOMPARE(QFileInfo(m_output->asked).fileName(), QStringLiteral("invoice-0000000123-05.03.2026-123456789.pdf"));
    QVERIFY(QFileInfo::exists(path));

    // The external checks run only where the tool exists. qpdf --check must exit with 0, and the
    // pdfinfo output must contain the document title and the other metadata strings.
    if (externaltool::have("qpdf"))
        QCOMPARE(externaltool::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
    if (externaltool::have("pdfinfo")) {
        const QString info = externaltool::run(QStringLiteral("pdfinfo"), {path}).out;
        QVERIFY2(info.contains(QStringLiteral("Фактура № 0000000123 от Алфа Търговия ЕООД")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("PDF invoice за Бета Консулт ООД")), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("Норвел ЕООД")));
        QVERIFY(info.contains(QStringLiteral("фактура, фактуриране")));
    }
    // Skipping here still counts every check made above.
    if (!externaltool::have("pdftotext"))
        QSKIP("pdftotext is not installed");
    const QString text = externaltool::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).out;
    // ОРИГИНАЛ must come before КОПИЕ in the extracted text, and КОПИЕ must appear exactly once:
    // one copy follows the original.
    const qsizetype original = text.indexOf(QStringLiteral("ОРИГИНАЛ"));
    const qsizetype copy = text.indexOf(QStringLiteral("КОПИЕ"));
    QVERIFY2(original >= 0 && copy > original, qPrintable(text.left(400)));
    QCOMPARE(text.count(QStringLiteral("КОПИЕ")), 1);
}

// Each slash, backslash, colon, control character and reserved character becomes one underscore,
// while dots stay. "../" turns into ".._", which cannot climb out of the folder. An empty client
// identifier leaves its double hyphen as it is.
void TestPrintCommands::pdfNameCannotLeaveItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::addRow("ordinary") << "invoice-0000000042-15.03.2025-123456789-original.pdf"
                              << "invoice-0000000042-15.03.2025-123456789-original.pdf";
    QTest::addRow("empty identifier") << "invoice-0000000042-15.03.2025--original.pdf"
                                      << "invoice-0000000042-15.03.2025--original.pdf";
    QTest::addRow("slashes") << "invoice-../../etc/x.pdf" << "invoice-.._.._etc_x.pdf";
    QTest::addRow("backslash and colon") << "a\\b:c.pdf" << "a_b_c.pdf";
    QTest::addRow("control characters") << QStringLiteral("a\nb\tc.pdf") << "a_b_c.pdf";
    QTest::addRow("reserved") << "a*?\"<>|.pdf" << "a______.pdf";
}

void TestPrintCommands::pdfNameCannotLeaveItsFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(SafePdfFileName(name), safe);
}

// The number is replaced only in the file name, and only where the name holds the old number in
// its padded form. A name the user typed, or a folder that happens to hold the digits, is left
// alone.
void TestPrintCommands::pdfNameFollowsTheNumber_data()
{
    // The path chosen for one number, the number the document went out with, the file.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("file");
    const QString proposed = QStringLiteral("/f/invoice-0000000042-15.03.2025-123456789-original.pdf");
    QTest::addRow("renumbered") << proposed << "42" << "43"
                                << "/f/invoice-0000000043-15.03.2025-123456789-original.pdf";
    QTest::addRow("the same number") << proposed << "42" << "42" << proposed;
    QTest::addRow("a name of the user's own") << "/f/my invoice.pdf" << "42" << "43" << "/f/my invoice.pdf";
    QTest::addRow("the folder stays") << "/f/x-0000000042-y/invoice-0000000042-15.03.2025--copy.pdf" << "42" << "43"
                                      << "/f/x-0000000042-y/invoice-0000000043-15.03.2025--copy.pdf";
    // The padding is a minimum: 9999999999 renumbered to 10000000000 writes all eleven digits.
    QTest::addRow("eleven digits") << "/f/invoice-9999999999-15.03.2025-1.pdf" << "9999999999" << "10000000000"
                                   << "/f/invoice-10000000000-15.03.2025-1.pdf";
}

void TestPrintCommands::pdfNameFollowsTheNumber()
{
    QFETCH(QString, path);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // QTEST compares the result with the "file" column of the current row.
    QTEST(PdfPathForNumber(path, from, to), "file");
}

void TestPrintCommands::pdfCancelWritesNothing()
{
    Document doc = docfixture::invoice();
    // A client identifier with path parts must reach the proposal already sanitised, as ".._.._x".
    doc.client.eik = QStringLiteral("../../x");
    // An empty answer cancels the dialog: the result is not done, no PDF appears in the folder and
    // no message is shown.
    m_output->answer.clear();
    const PrintResult r = ExportDocumentPDF(doc, btInvoice, 1, plPrimary);
    QVERIFY(!r.done);
    QVERIFY(!m_output->asked.isEmpty());
    QCOMPARE(QFileInfo(m_output->asked).fileName(), QStringLiteral("invoice-0000000123-05.03.2026-.._.._x-original.pdf"));
    QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    QVERIFY(m_sink->messages.isEmpty());
}

void TestPrintCommands::pdfWriteFailureIsReported()
{
    // The chosen file lies in a folder that does not exist, so writing fails. The failure is
    // reported once through the sink.
    const QString path = m_folder->filePath(QStringLiteral("no-such-folder/out.pdf"));
    m_output->answer = path;
    const PrintResult r = ExportDocumentPDF(docfixture::invoice(), btInvoice, 2, plPrimary);
    QVERIFY(!r.done);
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY(m_sink->messages.first().startsWith(QStringLiteral("Файлът не беше записан")));

    // Asked for, the failure comes back instead of a message.
    QString error;
    // With an error string passed in, the failure text goes there and the sink count stays at 1.
    QVERIFY(!ExportDocumentPDF(docfixture::invoice(), btInvoice, 2, plPrimary, path, &error).done);
    QCOMPARE(m_sink->messages.size(), 1);
    QVERIFY(error.startsWith(QStringLiteral("Файлът не беше записан")));
}

QTEST_MAIN(TestPrintCommands)
#include "test_printcommands.moc"
