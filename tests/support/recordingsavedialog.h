#pragma once
// Save dialog for tests: records what it was asked and answers from a script.
#include "foundation/savedialog.h"
#include <QStringList>

class RecordingSaveDialog : public SaveFileDialog {
public:
    RecordingSaveDialog() { setSaveFileDialog(this); }
    ~RecordingSaveDialog() override { setSaveFileDialog(nullptr); }
    QString getSaveFileName(QWidget *, const QString &fileName, const QString &filters,
                            const QString &selectedFilter) override
    {
        proposed << fileName;
        lastFilters = filters;
        lastSelectedFilter = selectedFilter;
        return answer; // empty: cancelled
    }
    QString answer;         // the path to give back; empty cancels
    QStringList proposed;   // the proposed file names, in order
    QString lastFilters;
    QString lastSelectedFilter;
};
