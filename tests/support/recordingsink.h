#pragma once
// Message sink for tests: records every message and answers questions from a script.
#include "foundation/messages.h"
#include <QList>
#include <QStringList>

class RecordingMessageSink : public MessageSink {
public:
    RecordingMessageSink() { setMessageSink(this); }
    ~RecordingMessageSink() override { setMessageSink(nullptr); }
    void showMessage(const QString &text) override { messages << text; }
    int confirm(const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QStringList messages;
    QStringList questions;
    QList<int> answers;      // answers to give, in order
    int defaultAnswer = mrYes; // once the script is used up
};
