/*
 * Tests the configuration analysis that reports on a data folder, and the menu and status bar
 * commands that open web pages. AnalyzeConfiguration takes the folder, the interface language and
 * whether TLS is available; it returns the report text and sets a problem flag through its
 * pointer. The data-driven rows build a temporary folder from a file list, then check the report,
 * the flag, and that the folder is left unchanged. The window tests observe messages and opened
 * URLs through recording doubles, and run under the program's own TApplication.
 */
#include "app/application.h"
#include "foundation/options.h"
#include "online/configanalysis.h"
#include "support/recordinglauncher.h"
#include "support/recordingsink.h"
#include "support/controls.h"
#include "support/tempdatafolder.h"
#include "workspace/frmdocument.h"

#include <QDir>
#include <QSslSocket>
#include <QStatusBar>
#include <QtTest>

namespace {
// The register line exists only in Bulgarian and is expected in both interface languages.
const QString RegisterMissing = QStringLiteral("Липсва файла на фирмения регистър brisol.dat. Можете да го изтеглите "
                                               "от контекстното меню или от www.zentavor.bg.");
const QString TlsMissingBG = QStringLiteral("Липсва поддръжка на TLS (библиотеката OpenSSL на системата)! "
                                            "Инсталирайте OpenSSL, за да работят онлайн услугите.");
const QString TlsMissingEN = QStringLiteral("TLS support (the system's OpenSSL library) is missing! "
                                            "Install OpenSSL so that the online services can work.");
} // namespace

class TestConfigAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The report for a folder (files listed; a name ending in "/" is a folder), in each
    // interface language, with the system's TLS present or not.
    void reportForAFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("problem");

        const int bg = int(slBG), en = int(slEN);
        QTest::addRow("all there, BG") << QStringList{"settings.json", "brisol.dat"} << bg << true
                                       << "Софтуерът е конфигуриран правилно!" << false;
        QTest::addRow("all there, EN") << QStringList{"settings.json", "brisol.dat"} << en << true
                                       << "The software is configured correctly!" << false;
        QTest::addRow("register missing, EN gets the Bulgarian line")
            << QStringList{"settings.json"} << en << true << RegisterMissing << true;
        // Several problems are joined with CRLF, the register line first.
        QTest::addRow("register and TLS missing, BG")
            << QStringList{"settings.json"} << bg << false << RegisterMissing + "\r\n" + TlsMissingBG << true;
        QTest::addRow("TLS missing, EN") << QStringList{"settings.json", "brisol.dat"} << en << false << TlsMissingEN
                                         << true;
        // A missing settings file replaces every other message, even with the register and TLS
        // also missing.
        QTest::addRow("no settings: only that message, BG")
            << QStringList{} << bg << false
            << "Липсва конфигурационен файл settings.json! Генерирайте го от https://www.zentavor.bg/ и го поставете "
               "в папката."
            << true;
        QTest::addRow("no settings, EN")
            << QStringList{"brisol.dat"} << en << true
            << "Missing configuration file settings.json! Generate it from https://www.zentavor.bg/ and place it "
               "in the folder."
            << true;
        // A settings file saved with an extra .txt extension takes precedence over other JSON
        // files in the folder.
        QTest::addRow("settings saved as .txt wins over other json files, BG")
            << QStringList{"settings.json.txt", "zentavor-old.json"} << bg << true
            << "Моля преименувайте файла settings.json.txt на settings.json." << true;
        QTest::addRow("settings saved as .txt, EN") << QStringList{"settings.json.txt"} << en << true
                                                    << "Please rename settings.json.txt to settings.json." << true;
        // Another JSON file is suggested for renaming. The extension matches in any case, while
        // other.json, which lacks the word the renamed files share, is not picked.
        QTest::addRow("renamed settings, upper-case extension, BG")
            << QStringList{"zentavor-backup.JSON", "other.json"} << bg << true
            << "Моля, преименувайте файла zentavor-backup.JSON на settings.json и рестартирайте софтуера!" << true;
        QTest::addRow("renamed settings, EN")
            << QStringList{"my zentavor.json"} << en << true
            << "Please, rename file my zentavor.json at settings.json and restart software!" << true;
        // That word must be lower case: a capitalised name is not offered for renaming.
        QTest::addRow("Zentavor.json does not count")
            << QStringList{"Zentavor.json"} << en << true
            << "Missing configuration file settings.json! Generate it from https://www.zentavor.bg/ and place it "
               "in the folder."
            << true;
        // Directories never count, even when they carry the expected names.
        QTest::addRow("folders do not count")
            << QStringList{"settings.json/", "zentavor.json/"} << en << true
            << "Missing configuration file settings.json! Generate it from https://www.zentavor.bg/ and place it "
               "in the folder."
            << true;
    }
    void reportForAFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(int, language);
        QFETCH(bool, tls);
        QFETCH(QString, report);
        QFETCH(bool, problem);
        TempDataFolder folder;
        // Names ending in "/" become empty folders; every other name becomes a file holding "{}".
        for (const QString &name : files) {
            if (name.endsWith('/'))
                QVERIFY(QDir(folder.path()).mkdir(name.chopped(1)));
            else
                QVERIFY(folder.write(name, "{}"));
        }
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Starts as the opposite of the expected value, so the check fails unless the function
        // writes the flag.
        bool flagged = !problem;
        QCOMPARE(AnalyzeConfiguration(folder.path(), TSystemLanguage(language), tls, &flagged), report);
        QCOMPARE(flagged, problem);
        // The listing taken before the call is compared afterwards, so the analysis must not
        // create, rename or delete anything.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The menu command reports on the data folder with what the system's TLS says.
    void menuCommandShowsTheReport()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument window;
        folder.write("settings.json", "{}");
        // The window exists before settings.json is written, and earlier recorded messages are
        // cleared, so only the menu command's output is compared.
        sink.messages.clear();
        control<QAction>(&window, QStringLiteral("miAnalyze"))->trigger();
        // The folder has settings.json but no register file. Whether the TLS line is added follows
        // what the running system reports.
        QCOMPARE(sink.messages, QStringList{QSslSocket::supportsSsl() ? RegisterMissing
                                                                      : RegisterMissing + "\r\n" + TlsMissingBG});
    }

    // The product site from the status bar's left part, the register page from the menu.
    void webPages()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        RecordingLauncher launcher;
        TfrmDocument window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStatusBar *bar = window.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QVERIFY(bar);
        // Targets are chosen in window x coordinates and converted to the bar's own. Window x 230
        // opens the site, while 231 does not: the list still holds one URL until the panel click
        // adds the second.
        const int barLeft = bar->mapTo(&window, QPoint(0, 0)).x();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(230 - barLeft, bar->height() / 2));
        QCOMPARE(launcher.urls, QStringList{"https://www.zentavor.bg/"});
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(231 - barLeft, bar->height() / 2));
        // Clicking the first panel label opens the same site a second time.
        QLabel *firstPanel = window.findChild<QLabel *>(QStringLiteral("StatusBar1Panel0"));
        QTest::mouseClick(firstPanel, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(launcher.urls, (QStringList{"https://www.zentavor.bg/", "https://www.zentavor.bg/"}));
        launcher.urls.clear();
        QAction *takePart = control<QAction>(&window, QStringLiteral("miSentToCompanyRegister"));
        QCOMPARE(takePart->text(), QStringLiteral("Участие във фирмен регистър"));
        takePart->trigger();
        QCOMPARE(launcher.urls, QStringList{"https://www.zentavor.bg/?page=register"});
    }
};

// Runs the tests under TApplication instead of QTEST_MAIN's default application object.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestConfigAnalysis t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_configanalysis.moc"
