/*
 * Small widgets whose limits apply only to user input. LineEdit records its text before every
 * change through textChanged and cursor moves; when textEdited reports an overlong result, it
 * rebuilds the text from that record, keeping only what fits of the inserted part. MemoEdit checks
 * each key and each paste against the room left. ImageButton and ClickableLabel take the press and
 * emit clicked on a release inside them. FittingLabel shrinks its font to fit, and CalendarPopup
 * adds a caption and a today button to Qt's calendar.
 */
#include "foundation/controls.h"
#include "foundation/texthelpers.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent)
{
    // The platform limit stays off; ours applies to typing only.
    QLineEdit::setMaxLength(32767);
    connect(this, &QLineEdit::textEdited, this, &LineEdit::onTextEdited);
    // onTextEdited silences these signals while it sets its own text, so it updates m_lastText and
    // m_lastCursor by hand.
    connect(this, &QLineEdit::textChanged, this, [this] { rememberText(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { rememberText(); });
}

QString TextAfterTyping(const QLineEdit *edit, const QString &typed)
{
    QString text = edit->text();
    // With text "abcd" and "bc" selected (start 1, length 2), typing "x" gives "axd"; with no
    // selection and the cursor at 2, it gives "abxcd".
    if (edit->hasSelectedText())
        return text.replace(edit->selectionStart(), edit->selectionLength(), typed);
    return text.insert(edit->cursorPosition(), typed);
}

void LineEdit::rememberText()
{
    // textEdited comes before textChanged, so this is the text before a user edit
    // while onTextEdited runs.
    m_lastText = text();
    m_lastCursor = cursorPosition();
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_maxLength > 0) {
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Only a printable key without Ctrl or Alt, and with no selection, is refused when the
        // text is full. A selection lets the key replace it, deletions and moves always pass, and
        // a longer insertion is trimmed by onTextEdited.
        if (printable && !hasSelectedText() && text().size() >= m_maxLength) {
            event->accept();
            return; // full: the key is swallowed, as a limited edit does
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Qt selects the whole text when the focus comes by Tab or Shift+Tab.
    if (!m_selectAllOnEntry && hasSelectedText())
        deselect();
}

void LineEdit::onTextEdited(const QString &newText)
{
    // Text within the limit, or no limit at all, is left as the edit made it.
    if (m_maxLength <= 0 || newText.size() <= m_maxLength)
        return;
    // A paste or drop made the text too long: keep what fits of the inserted part.
    const QString before = m_lastText;
    // The kept parts end and begin on whole characters: two emoji that share their first
    // half differ only in the second, which belongs to the inserted part.
    int prefix = 0;
    while (prefix < before.size() && prefix < newText.size() && before[prefix] == newText[prefix])
        ++prefix;
    // The common prefix is found by comparing code units, then moved back to a whole-character
    // boundary.
    prefix = int(WholeCharacterCut(newText, prefix));
    int suffix = 0;
    while (suffix < before.size() - prefix && suffix < newText.size() - prefix
           && before[before.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    // A suffix that would start on the second half of a surrogate pair gives that unit back to the
    // inserted part.
    if (suffix > 0 && newText[newText.size() - suffix].isLowSurrogate())
        --suffix;
    // Example: limit 5, before "abcd", and "XYZ" pasted after "ab" gives "abXYZcd". Prefix is 2
    // and suffix is 2 ("cd"), so the inserted part is "XYZ", the room is 5 - 4 = 1, the result is
    // "abXcd" and the cursor lands at 3.
    const QString inserted = newText.mid(prefix, newText.size() - prefix - suffix);
    const QString kept = before.left(prefix) + before.right(suffix);
    const int room = qMax(0, m_maxLength - int(kept.size()));
    const QString fitting = LeftWhole(inserted, room);
    const QString result = before.left(prefix) + fitting + before.right(suffix);
    // The blocker keeps rememberText from running during the correction.
    const QSignalBlocker blocker(this);
    setText(result);
    setCursorPosition(prefix + int(fitting.size()));
    m_lastText = result;
    m_lastCursor = cursorPosition();
}

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

int MemoEdit::room() const
{
    const QTextCursor cursor = textCursor();
    // The selection counts as room because typing replaces it. Example: limit 10, 8 characters
    // with 3 selected gives 5. The value can be negative when the program set a longer text.
    return m_maxLength - int(toPlainText().size())
        + (cursor.selectionEnd() - cursor.selectionStart());
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_maxLength > 0) {
        const QString typed = event->text();
        // Return and Enter insert a line break, which counts as one character even though it is
        // not printable.
        const bool inserting = !typed.isEmpty()
            && (typed.at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (inserting && room() < typed.size()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_maxLength <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Pasted text is cut to the room, never below zero, so an already overlong text accepts
    // nothing.
    const QString text = LeftWhole(source->text(), qMax(0, room()));
    // Non-text data and unlimited edits take Qt's own paste instead.
    textCursor().insertText(text);
}

ImageButton::ImageButton(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    // A plain label ignores the press, and an ignored press goes on to the parent.
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label cancels the click, so pressing and then dragging away does
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers a double click as press, release, double-click, release, so listeners of clicked
    // hear two clicks as well.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // As in ImageButton, the press is accepted so it does not travel on to the parent.
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

FittingLabel::FittingLabel(QWidget *parent) : QLabel(parent) {}

QFont FittingLabel::shownFont() const
{
    QFont shown = font();
    const int room = contentsRect().width();
    // A font set in pixels shrinks in pixels and one set in points shrinks in points, one step at
    // a time.
    const bool pixels = shown.pixelSize() > 0;
    int size = pixels ? shown.pixelSize() : qRound(shown.pointSizeF());
    // Shrinking stops at the first size whose text width fits the contents width, or at 6, where
    // the text may still overflow.
    while (size > 6 && QFontMetrics(shown).horizontalAdvance(text()) > room) {
        --size;
        if (pixels)
            shown.setPixelSize(size);
        else
            shown.setPointSize(size);
    }
    return shown;
}

void FittingLabel::paintEvent(QPaintEvent *event)
{
    const QFont shown = shownFont();
    // When no shrinking was needed, QLabel paints as usual. The shrunk path draws only text(), in
    // the palette colour matching the enabled state.
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(shown);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), text());
}

CalendarPopup::CalendarPopup(QWidget *parent) : QCalendarWidget(parent)
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblCalendarCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_today = new QPushButton(this);
    m_today->setObjectName(QStringLiteral("btnToday"));
    // Without focus, the button does not take keyboard focus from the month grid.
    m_today->setFocusPolicy(Qt::NoFocus);
    m_today->setCursor(Qt::PointingHandCursor);
    // Qt's calendar lays out its navigation bar and its month in a vertical box; the
    // caption goes above them and the button below.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(0, m_caption);
        box->addWidget(m_today);
    }
    connect(m_today, &QPushButton::clicked, this, [this] {
        const QDate today = QDate::currentDate();
        setSelectedDate(today);
        // Emitting clicked makes the today button act like a click on today's date for every
        // listener.
        emit clicked(today);
    });
}

bool CalendarPopup::event(QEvent *event)
{
    // setWindowTitle drives the visible caption through this event.
    if (event->type() == QEvent::WindowTitleChange)
        m_caption->setText(windowTitle());
    return QCalendarWidget::event(event);
}
