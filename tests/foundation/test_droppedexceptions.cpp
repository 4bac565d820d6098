// The application's last net for exceptions: a handler that throws is stopped at the
// event that ran it, logged, and the window goes on working.
//
// The throws here cross Qt's own frames, which are built without exception support: their
// temporaries are not destroyed on the way out, so this program alone runs with the
// suppressions of tests/sanitizers/qt-unwind.supp under LeakSanitizer.
#include "app/application.h"
#include "foundation/logfile.h"
#include "support/tempdatafolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

namespace {
class ThrowingEdit : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_F10)
            throw std::invalid_argument("bad price");
        QLineEdit::keyPressEvent(e);
    }
};

TApplication *app() { return static_cast<TApplication *>(QCoreApplication::instance()); }
} // namespace

class TestDroppedExceptions : public QObject {
    Q_OBJECT
private slots:
    void exceptionInAHandlerLeavesTheWindowWorking();
};

void TestDroppedExceptions::exceptionInAHandlerLeavesTheWindowWorking()
{
    TempDataFolder folder;
    TLogFile log;
    log.TimeStamp = true;
    AppLog = &log;
    QStringList dropped;
    app()->onDroppedException = [&](const QString &what) { dropped << what; };
    const int before = app()->droppedExceptions();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *failing = new QPushButton(QStringLiteral("fails"));
    auto *working = new QPushButton(QStringLiteral("works"));
    auto *edit = new ThrowingEdit;
    layout->addWidget(failing);
    layout->addWidget(working);
    layout->addWidget(edit);
    int clicks = 0;
    connect(failing, &QPushButton::clicked, this, [] { throw std::runtime_error("menu failed"); });
    connect(working, &QPushButton::clicked, this, [&] { ++clicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A button handler.
    QTest::mouseClick(failing, Qt::LeftButton);
    // A key handler: the key does nothing visible, typing goes on.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F10);
    QTest::keyClicks(edit, QStringLiteral("12"));
    // A queued call (timers, deferred slots).
    QTimer::singleShot(0, this, [] { throw 42; });
    QTRY_COMPARE(app()->droppedExceptions(), before + 3);

    QCOMPARE(dropped, (QStringList{QStringLiteral("menu failed"), QStringLiteral("bad price"),
                                   QStringLiteral("unknown exception")}));
    QTest::mouseClick(working, Qt::LeftButton);
    QTest::mouseClick(failing, Qt::LeftButton);
    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QVERIFY(window.isVisible());
    app()->onDroppedException = nullptr;

    // Nothing is dropped unseen: each exception is in the log with its event and receiver.
    AppLog = nullptr;
    QCOMPARE(log.FileName(), folder.filePath(QStringLiteral("zentavor.log")));
    const QStringList lines = QString::fromUtf8(folder.read(QStringLiteral("zentavor.log"))).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[0].endsWith(QStringLiteral(": Exception stopped: menu failed (event MouseButtonRelease to QPushButton)")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(": Exception stopped: bad price (event KeyPress to QLineEdit)")),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QStringLiteral("Exception stopped: unknown exception (event ")), qPrintable(lines[2]));
}

int main(int argc, char **argv)
{
    TApplication a(argc, argv);
    TestDroppedExceptions t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_droppedexceptions.moc"
