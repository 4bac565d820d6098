/*
 * Routes messages and questions to the installed sink, or to a built-in sink that opens the system
 * dialogs when no sink is installed or after nullptr has reset it.
 */
#include "foundation/messages.h"
#include "foundation/sysmessage.h"

namespace {
class DialogSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { showSysMessageDialog(text); }
    int confirm(const QString &text) override { return showConfirmDialog(text); }
};
DialogSink g_dialogSink;
MessageSink *g_sink = nullptr;
} // namespace

MessageSink &messageSink() { return g_sink ? *g_sink : g_dialogSink; }
void setMessageSink(MessageSink *sink) { g_sink = sink; }
void ShowSysMessage(const QString &text) { messageSink().showMessage(text); }
