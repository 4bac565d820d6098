#pragma once
// Every message the program shows on its own initiative and every yes/no question goes
// through one sink. The program uses the real dialogs; a test installs a recorder.
#include <QString>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows Text with one OK button and returns when it is closed.
    virtual void showMessage(const QString &text) = 0;
    // Asks a yes/no question; returns 6 (yes) or 7 (no).
    virtual int confirm(const QString &text) = 0;
};

constexpr int mrYes = 6;
constexpr int mrNo = 7;

// A sink for runs without a user: it shows nothing and answers every question no.
class SilentMessageSink final : public MessageSink {
public:
    void showMessage(const QString &) override {}
    int confirm(const QString &) override { return mrNo; }
};

// The sink in use; the dialogs when none was installed.
MessageSink &messageSink();
// Installs a sink (not owned); nullptr puts the dialogs back.
void setMessageSink(MessageSink *sink);

// The program's modal message dialog.
void ShowSysMessage(const QString &text);
