/*
 * Implements the shared text helpers: transliteration against two parallel tables, fixed-phrase
 * and IBAN formatting, trimming and cutting that keeps surrogate pairs whole, PNG loading from
 * compiled-in resources, and desktop actions sent through a replaceable ShellLauncher. The
 * launcher is a process-wide pointer. When none is installed, calls go to a file-local desktop
 * implementation, so OpenURL and RunCommand reach whichever launcher is current when they are
 * called. ShowPopupNear keeps its only state in the caller's CurrentCaller reference, which is
 * what lets a second click on the same field hide the pop-up.
 */
#include "foundation/texthelpers.h"
#include "foundation/formatting.h"
#include "foundation/inifile.h"
#include "foundation/tables.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

// Each UTF-16 unit is looked up on its own in the Cyrillic table and replaced by the entry at the
// same index of the Latin table, so the two lists must stay parallel. A unit that is not found, a
// surrogate half included, is copied unchanged.
QString TransliterateToLatin(const QString &Text)
{
    const QStringList &cyr = TranslitCyrillic();
    const QStringList &lat = TranslitLatin();
    QString out;
    // Twice the input length is reserved because one letter can become several Latin letters; this
    // is only a capacity hint.
    out.reserve(Text.size() * 2);
    for (QChar c : Text) {
        const qsizetype i = cyr.indexOf(QString(c));
        if (i >= 0)
            out += lat.at(i);
        else
            out += c;
    }
    return out;
}

QString PaymentTermToEnglish(const QString &Text)
{
    static const QList<std::pair<QString, QString>> terms = {
        {QStringLiteral("1 ден"), QStringLiteral("1 day")},
        {QStringLiteral("2 дни"), QStringLiteral("2 days")},
        {QStringLiteral("3 дни"), QStringLiteral("3 days")},
        {QStringLiteral("1 седмица"), QStringLiteral("1 week")},
        {QStringLiteral("2 седмици"), QStringLiteral("2 weeks")},
        {QStringLiteral("1 месец"), QStringLiteral("1 month")}};
    // Only an exact match of the whole text is translated; the same term with a trailing blank or
    // in other letter case comes back unchanged.
    for (const auto &[bg, en] : terms)
        if (Text == bg)
            return en;
    return Text;
}

QString FormatIBAN(const QString &Text)
{
    // The text is not cleaned first, so blanks already in it count towards the 22.
    if (Text.size() != 22)
        return Text;
    QString out;
    // The loop emits five groups of four (indices 0 to 19), each followed by a blank, and the last
    // two characters follow. A 22-character input therefore gives 4+4+4+4+4+2 characters with five
    // blanks, 27 in all.
    for (int i = 0; i < 20; i += 4)
        out += Text.mid(i, 4) + QLatin1Char(' ');
    return out + Text.mid(20);
}

void KeepBeforeChar(QString &S, QChar C)
{
    // Only the first occurrence counts: for "a:b:c" and ':', KeepBeforeChar leaves "a" and
    // KeepAfterChar leaves "b:c".
    const qsizetype at = S.indexOf(C);
    if (at >= 0)
        S = S.left(at);
}

void KeepAfterChar(QString &S, QChar C)
{
    const qsizetype at = S.indexOf(C);
    if (at >= 0)
        S = S.mid(at + 1);
}

QString NormalizeCode(const QString &Text)
{
    QString s = Text.toUpper();
    // Only the plain blank, hyphen and tab are removed; other whitespace, such as a no-break
    // space, stays.
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('-'));
    s.remove(QLatin1Char('\t'));
    return s;
}

QString TrimBlanks(const QString &Text)
{
    qsizetype from = 0, to = Text.size();
    // Every unit at or below U+0020 counts as blank, so control characters are trimmed too, while
    // a no-break space (U+00A0) is kept. An all-blank text gives an empty string.
    while (from < to && Text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && Text.at(to - 1).unicode() <= 0x20)
        --to;
    return Text.mid(from, to - from);
}

QString CleanRecordField(QString Text)
{
    // CR LF is replaced first, so a Windows line break becomes one blank rather than two. The loop
    // then maps the separator, a lone CR or LF and the Unicode line and paragraph separators each
    // to one blank.
    Text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : Text)
        if (c == QLatin1Char('^') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    return Text;
}

qsizetype WholeCharacterCut(QStringView Text, qsizetype Position)
{
    // Position is clamped to 0..size first. A cut moves back only when a high surrogate sits just
    // before it and its low surrogate just after: for "ab" followed by an emoji at units 2 and 3,
    // a cut at 3 becomes 2, while cuts at 2 and 4 stay.
    Position = qBound<qsizetype>(0, Position, Text.size());
    if (Position > 0 && Position < Text.size() && Text.at(Position - 1).isHighSurrogate()
        && Text.at(Position).isLowSurrogate())
        --Position;
    return Position;
}

QString LeftWhole(const QString &Text, qsizetype Length)
{
    return Text.left(WholeCharacterCut(Text, Length));
}

// The images live in a static library; naming the resource here keeps the linker from
// dropping it.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

void LoadPngResource(QPixmap &Picture, const QString &Name, int Width, int Height)
{
    Q_UNUSED(Width);
    Q_UNUSED(Height);
    // The static initializer runs initIconResources once, on the first call, so later calls skip
    // the registration.
    static const bool resourcesReady = (initIconResources(), true);
    Q_UNUSED(resourcesReady);
    const QString path = QStringLiteral(":/png/") + Name;
    QPixmap pm;
    // A missing resource and a failed load both throw with the name, so a caller never receives an
    // empty pixmap; Picture is assigned only on success.
    if (!QFile::exists(path) || !pm.load(path, "PNG"))
        throw std::runtime_error("missing image resource " + Name.toStdString());
    Picture = pm;
}

QPixmap PngResource(const QString &Name)
{
    QPixmap pm;
    LoadPngResource(pm, Name);
    return pm;
}

namespace {
class DesktopLauncher final : public ShellLauncher {
public:
    void openUrl(const QString &url) override
    {
        // fromUserInput resolves a relative file path against the current working directory; the
        // boolean result of openUrl is dropped.
        QDesktopServices::openUrl(QUrl::fromUserInput(url, QDir::currentPath()));
    }
    bool runCommand(const QString &fileName, const QString &params) override
    {
        // splitCommand honours quotes in params, so an argument that contains blanks must be
        // quoted. The program is started detached, and false means it could not be started.
        return QProcess::startDetached(fileName, QProcess::splitCommand(params));
    }
};
DesktopLauncher g_desktopLauncher;
ShellLauncher *g_launcher = nullptr;
} // namespace

// An installed launcher wins; nullptr, the initial value, falls back to the desktop launcher.
ShellLauncher &shellLauncher() { return g_launcher ? *g_launcher : g_desktopLauncher; }
void setShellLauncher(ShellLauncher *launcher) { g_launcher = launcher; }

void OpenURL(const QString &URL) { shellLauncher().openUrl(URL); }

void RunCommand(const QString &FileName, const QString &Params)
{
    shellLauncher().runCommand(FileName, Params);
}

QString GetDesktopFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty())
        path = QDir::homePath();
    // Trailing slashes are chopped, but a lone '/' is kept so the root folder stays a valid path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString ReadIniString(const IniFile &Ini, const QString &Section, const QString &Key,
                      const QString &Default)
{
    return Ini.readString(Section, Key, Default);
}

QDate ShowPopupNear(QWidget *Popup, QWidget *Anchor, QWidget *Caller, QWidget *&CurrentCaller,
                    const QString &DateText, bool Below, bool Centered)
{
    // Missing widgets are not treated as an error here: today's date is returned and nothing is
    // shown.
    if (!Popup || !Anchor || !Caller)
        return QDate::currentDate();
    // A second request from the same field while the pop-up is visible turns it off; a request
    // from another field moves the pop-up instead.
    if (Caller == CurrentCaller && Popup->isVisible()) {
        Popup->hide();
        return QDate::currentDate();
    }
    CurrentCaller = Caller;

    // Positions are taken in the pop-up's own coordinate space (its parent, or the
    // screen for a top-level pop-up), whatever the fields' parents are.
    QWidget *space = Popup->parentWidget();
    auto topLeftOf = [space](QWidget *w) {
        const QPoint global = w->mapToGlobal(QPoint(0, 0));
        return space ? space->mapFromGlobal(global) : global;
    };
    const QPoint callerPos = topLeftOf(Caller);
    const QPoint anchorPos = topLeftOf(Anchor);
    // Below puts the pop-up's top at the caller's bottom edge; otherwise its bottom sits at the
    // caller's top edge. Centered centres it on the anchor's left edge; otherwise its right edge
    // lines up with the anchor's. Example: anchor x=100, width 80, pop-up width 200 gives 0 when
    // centred and -20 when aligned.
    const int top = Below ? callerPos.y() + Caller->height() : callerPos.y() - Popup->height();
    const int left = Centered ? anchorPos.x() - Popup->width() / 2
                              : anchorPos.x() + Anchor->width() - Popup->width();
    Popup->move(left, top);

    QDate d;
    // A text that TryParseDate rejects falls back to today. The pop-up is shown and raised only
    // after it has been moved, so it appears at its new place.
    if (!TryParseDate(DateText, d))
        d = QDate::currentDate();
    Popup->show();
    Popup->raise();
    return d;
}
