/*
 * Builds the program's one-button message window in code and shows it modally. The constructor
 * lays out a fixed-size form with a word-wrapped plain-text label, a sunken divider line and a
 * default OK button wired to accept. showSysMessageDialog picks an owner window, sets the text,
 * centres the dialog and runs it until OK, Enter or Esc closes it.
 */
#include "foundation/sysmessage.h"
#include "foundation/messages.h"
#include "foundation/product.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TfrmSysMessage::TfrmSysMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSysMessage"));
    const QString title = QGuiApplication::applicationDisplayName();
    // An empty application display name falls back to the built-in ApplicationTitle, so the title
    // bar is never blank.
    setWindowTitle(title.isEmpty() ? QString::fromUtf8(ApplicationTitle) : title);
    setWindowIcon(QApplication::windowIcon());
    // The children below use absolute pixel geometry inside this 479×165 size, so changing it
    // means moving the label, line and button by hand.
    setFixedSize(479, 165);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(12);
    setFont(formFont);

    m_lblMessage = new QLabel(this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setGeometry(16, 20, 433, 100);
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(13);
    m_lblMessage->setFont(labelFont);
    m_lblMessage->setAlignment(Qt::AlignCenter);
    m_lblMessage->setWordWrap(true);
    // Plain text makes characters that look like markup in a message show as written instead of
    // being rendered as rich text.
    m_lblMessage->setTextFormat(Qt::PlainText);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("spSkinBevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(22, 118, 426, 2);

    m_btnOk = new QPushButton(QStringLiteral("ОК"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setGeometry(200, 128, 75, 25);
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSysMessage::setText(const QString &text)
{
    m_lblMessage->setText(text);
}

void TfrmSysMessage::reject()
{
    // Esc and the window's close path both go through reject, so the dialog always ends with the
    // Accepted result.
    accept();
}

void showSysMessageDialog(const QString &text)
{
    // Centred over the main window when there is one, else on the screen.
    QWidget *owner = QApplication::activeWindow();
    // With no active window, for example while the program is not focused, the visible top-level
    // window named frmDocument becomes the owner.
    if (!owner) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            if (w->isVisible() && w->objectName() == QLatin1String("frmDocument")) {
                owner = w;
                break;
            }
    }
    TfrmSysMessage dlg;
    dlg.setText(text);
    if (owner) {
        // move() sets the top-left corner, so the dialog's own centre is subtracted. For example,
        // an owner frame centred at (640,400) and a 479×165 dialog (rect centre (239,82)) give a
        // top-left of (401,318).
        dlg.move(owner->frameGeometry().center() - dlg.rect().center());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    }
    // Blocks in a local event loop until the dialog closes; the dialog lives on the stack and is
    // destroyed on return.
    dlg.exec();
}
