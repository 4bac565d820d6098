#pragma once
// Small text and shell routines shared by the whole program.
#include <QDate>
#include <QString>

class IniFile;
class QPixmap;
class QWidget;

// Bulgarian letters replaced by their Latin spelling; everything else kept.
QString TransliterateToLatin(const QString &Text);
// "1 ден" → "1 day", "2 седмици" → "2 weeks"…; other texts unchanged.
QString PaymentTermToEnglish(const QString &Text);
// A 22-character IBAN in groups of four ("BG80 BNBG 9661 1020 3456 78"); other
// lengths unchanged.
QString FormatIBAN(const QString &Text);
// S cut to the part before / after the first C; unchanged when C is absent.
void KeepBeforeChar(QString &S, QChar C);
void KeepAfterChar(QString &S, QChar C);
// Upper case without blanks, hyphens and tabs (EIK, VAT number, IBAN edits).
QString NormalizeCode(const QString &Text);
// Text without the blanks, tabs, line breaks and other control characters (everything up
// to the blank) at either end.
QString TrimBlanks(const QString &Text);
// A field of a "^"-separated record file (client list, archive): the files have no
// escaping, so the separator and every line break become blanks.
QString CleanRecordField(QString Text);

// The first Length characters of Text (UTF-16 units, as every length limit of the program
// counts them), one fewer when the cut would fall inside a surrogate pair: a length limit
// drops a pasted emoji whole instead of keeping half of it.
QString LeftWhole(const QString &Text, qsizetype Length);
// Where a cut at Position falls, moved back by one when it would split a surrogate pair.
qsizetype WholeCharacterCut(QStringView Text, qsizetype Position);

// The PNG stored under Name among the program's resources (":/png/<Name>").
// Width and Height are not used. Throws std::runtime_error when there is no such image.
void LoadPngResource(QPixmap &Picture, const QString &Name, int Width = 0, int Height = 0);
QPixmap PngResource(const QString &Name);

// What the program asks of the desktop: opening a URL or file with its default program
// and starting another program. Tests install their own so nothing is opened.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    virtual void openUrl(const QString &url) = 0;
    // Starts FileName with the parameters (split like a command line, never through a
    // shell). False when it could not be started.
    virtual bool runCommand(const QString &fileName, const QString &params) = 0;
};
ShellLauncher &shellLauncher();
// Installs a launcher (not owned); nullptr puts the desktop's back.
void setShellLauncher(ShellLauncher *launcher);

// Opens a web address or a file with its default program; the result is ignored.
void OpenURL(const QString &URL);
// Starts a program with a parameter text; the result is ignored.
void RunCommand(const QString &FileName, const QString &Params);
// The user's desktop folder, without a trailing separator.
QString GetDesktopFolder();

// One value of a legacy configuration file; Default when the key is absent.
QString ReadIniString(const IniFile &Ini, const QString &Section, const QString &Key,
                      const QString &Default);

// Places the pop-up calendar beside a date field, or hides it on a second request from
// the same field. CurrentCaller remembers the field it was last shown for. Returns the
// date to show: DateText read as dd.mm.yyyy, today when it does not parse (and today
// when the calendar was hidden). Popup, Anchor and Caller must be non-null.
QDate ShowPopupNear(QWidget *Popup, QWidget *Anchor, QWidget *Caller, QWidget *&CurrentCaller,
                    const QString &DateText, bool Below, bool Centered);
