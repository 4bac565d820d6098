#pragma once
// Reaching a window's controls as the program is driven from outside: by their object
// names. A control that is missing, or whose name is found more than once under the
// root, ends the test with a message naming it; the row frames repeat their controls'
// names, so a row's control is looked up within its frame.
#include "foundation/controls.h"
#include "workspace/frmarticlerow.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtGlobal>

#include <algorithm>

template <class T>
T *control(const QObject *root, const QString &name)
{
    const QList<T *> found = root->findChildren<T *>(name);
    if (found.size() != 1)
        qFatal("control \"%s\" of type %s: %s under %s", qPrintable(name), T::staticMetaObject.className(),
               found.isEmpty() ? "not found" : "found more than once", qPrintable(root->objectName()));
    return found.first();
}

template <class T>
T *control(const QObject *root, const char *name)
{
    return control<T>(root, QString::fromLatin1(name));
}

// The shown or hidden top-level window of that name (a window of its own, such as a
// modeless tool window); nullptr when there is none.
template <class T>
T *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return qobject_cast<T *>(w);
    return nullptr;
}

// The row frames of a main window in their order on the screen.
inline QList<TfrmArticleRowBrisol *> rowFrames(const QObject *window)
{
    QList<TfrmArticleRowBrisol *> rows =
        control<QScrollArea>(window, "sbArticles")
            ->widget()
            ->findChildren<TfrmArticleRowBrisol *>(QStringLiteral("frmArticleRowBrisol"), Qt::FindDirectChildrenOnly);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TfrmArticleRowBrisol *a, const TfrmArticleRowBrisol *b) { return a->y() < b->y(); });
    return rows;
}
