/*
 * Tests the lifetime of TProgram. Constructing it creates global objects such as AppLog and
 * DocReport, createWindows adds the data modules and the main window, and destroying it frees the
 * globals and empties VATRates. The first test does this twice in one process, and the second runs
 * the real document window until it closes. main creates a TApplication itself instead of using
 * QTEST_MAIN, so the tests run under that application type.
 */
#include "app/application.h"
#include "printing/docprint.h"
#include "app/datamodules.h"
#include "foundation/logfile.h"
#include "foundation/http.h"
#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "workspace/frmdocument.h"

#include <QMainWindow>
#include <QTimer>
#include <QtTest>

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void startupAndShutdownCreateAndFreeEachGlobalOnce();
    void startsAndClosesWithTheDocumentWindow();
};

void TestApplication::startupAndShutdownCreateAndFreeEachGlobalOnce()
{
    for (int round = 0; round < 2; ++round) {
        {
            // The factory hands TProgram a plain QMainWindow, so the first test runs without the
            // document window.
            TProgram program([] {
                auto w = std::make_unique<QMainWindow>();
                w->setObjectName(QStringLiteral("stand-in"));
                return w;
            });
            // Right after construction the log exists with timestamps on and no file name yet, and
            // the data modules wait for createWindows.
            QVERIFY(AppLog);
            QVERIFY(AppLog->TimeStamp);
            QVERIFY(!AppLog->DeleteOnChangeName);
            QVERIFY(AppLog->FileName().isEmpty());
            QVERIFY(!program.dmMain() && !program.dmImages());
            QVERIFY(DocReport);

            program.createWindows();
            QVERIFY(program.dmMain() && program.dmImages());
            QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Зентавор"));
            QWidget *main = program.mainWindow();
            QVERIFY(main);
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main));
            QVERIFY(main->windowTitle().contains(QStringLiteral("Зентавор")));
            // The test expects images at indices 0 and 44, a single size for 44, and none at 45.
            QVERIFY(!program.dmImages()->image(0).isNull());
            QVERIFY(program.dmImages()->image(44).availableSizes().size() == 1);
            QVERIFY(program.dmImages()->image(45).isNull());
            main->close();
        }
        // Leaving the scope destroyed the program, which must have freed each global so the second
        // round starts from nothing.
        QVERIFY(!AppLog);
        QVERIFY(!DocReport);
        QVERIFY(VATRates.isEmpty());
    }
}

void TestApplication::startsAndClosesWithTheDocumentWindow()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // The probe always reports no connection, and it is cleared at the end so other tests do not
    // inherit it.
    setInternetProbe([] { return false; });
    // QPointer goes null when the window is deleted, which shows that destroying the program also
    // deleted its main window.
    QPointer<TfrmDocument> window;
    {
        TProgram program;
        program.createWindows();
        auto *main = qobject_cast<TfrmDocument *>(program.mainWindow());
        QVERIFY(main);
        window = main;
        QCOMPARE(main->objectName(), QStringLiteral("frmDocument"));
        QVERIFY(main->windowTitle().contains(QStringLiteral("Зентавор")));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The close is queued so it runs in the event loop that QTRY_VERIFY keeps spinning.
        QTimer::singleShot(0, main, &QWidget::close);
        QTRY_VERIFY(!main->isVisible());
    }
    QVERIFY(!window);
    QVERIFY(!AppLog);
    setInternetProbe(nullptr);
}

int main(int argc, char **argv)
{
    TApplication a(argc, argv);
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_application.moc"
