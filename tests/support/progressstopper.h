#pragma once
// Stops a long online command from its progress window, as a user would: while the
// command runs, it waits for the window "frmProgress" to show with a stage whose text
// starts with `stage`, and clicks "btnStop".
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

class ProgressStopper : public QObject {
public:
    explicit ProgressStopper(const QString &stage = QString()) : m_stage(stage)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(20);
        m_clock.start();
    }
    bool clicked() const { return m_clickedAt >= 0; }
    // Milliseconds from this object's making to the click; -1 before it.
    qint64 clickedAt() const { return m_clickedAt; }

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmProgress") || !w->isVisible())
                continue;
            auto *stage = w->findChild<QLabel *>(QStringLiteral("lblStage"));
            auto *stop = w->findChild<QPushButton *>(QStringLiteral("btnStop"));
            if (!stage || !stop || !stage->text().startsWith(m_stage) || !stop->isEnabled())
                continue;
            QTest::mouseClick(stop, Qt::LeftButton);
            m_clickedAt = m_clock.elapsed();
            m_poll.stop();
            return;
        }
    }
    QString m_stage;
    QTimer m_poll;
    QElapsedTimer m_clock;
    qint64 m_clickedAt = -1;
};
