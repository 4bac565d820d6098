#pragma once
// A fresh, empty data folder for one test; the program's globals point at it and are
// reset to their initial values. The folder is removed afterwards.
#include "foundation/options.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TempDataFolder {
public:
    TempDataFolder()
    {
        ResetGlobals();
        SetDataFolder(m_dir.path());
    }
    ~TempDataFolder() { ResetGlobals(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QByteArray read(const QString &name) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Copies a fixture from tests/data into the folder.
    bool copyFixture(const QString &fixture, const QString &asName = QString()) const
    {
        const QString target = filePath(asName.isEmpty() ? QFileInfo(fixture).fileName() : asName);
        QFile::remove(target);
        return QFile::copy(QStringLiteral(ZENTAVOR_TEST_DATA "/") + fixture, target);
    }

private:
    QTemporaryDir m_dir;
};
