#pragma once
// Small widgets the main window, its rows and the fiscal dialogs are built from. Their length limits apply
// to what the user types or pastes only: text the program sets (a next number of 11
// digits) is never cut silently here. What an outside service answers (VIES, the company
// register) is cut to the field's limit by the window before it goes in.
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// The text of an edit as it reads once `typed` goes in where the user types: in place of
// the selection, else at the cursor. Key filters judge a key by this text, not by what
// the selection is about to lose.
QString TextAfterTyping(const QLineEdit *edit, const QString &typed = QString());

// A one-line edit with a typing limit.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);
    // 0 means no limit.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }
    // Off: entering the field (Tab included) leaves its text unselected, so typing
    // cannot replace an identifier by accident.
    void setSelectAllOnEntry(bool on) { m_selectAllOnEntry = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void rememberText();
    int m_maxLength = 0;
    bool m_selectAllOnEntry = true;
    QString m_lastText;
    int m_lastCursor = 0;
};

// A multi-line edit with a typing limit (counted in characters, line breaks included).
// Tab moves on to the next control instead of typing a tab character.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }
    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int room() const;
    int m_maxLength = 0;
};

// A picture that reacts to a click (the calendar, search and clear buttons).
class ImageButton : public QLabel {
    Q_OBJECT
public:
    explicit ImageButton(QWidget *parent = nullptr);

signals:
    void clicked();
    void doubleClicked();

protected:
    // The press is taken here, so it never reaches the window as a click on its
    // background (which would close the calendar this button is about to open).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A label that reacts to a click (the warning text).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A one-line label that draws its text in a smaller font when the text is wider than the
// label, so a large amount is shown whole instead of losing its leading digits.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(QWidget *parent = nullptr);
    // The font the text is drawn in: the label's own font, or a smaller one that fits.
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The pop-up month calendar: Qt's calendar with a visible caption above it (the widget's
// window title, "lblCalendarCaption") and a button under it that picks today
// ("btnToday"). Picking today is a click on today's date.
class CalendarPopup : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarPopup(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    QLabel *m_caption = nullptr;
    class QPushButton *m_today = nullptr;
};
