/*
 * Reads the configuration from the JSON settings document or from the legacy INI file into the
 * options, the window settings and the numbering, walking the shared key table. Both readers hand
 * each raw text to applySetting, which converts it by the key's kind, stores it through the key's
 * target and runs the key's after hook. The document reader is strict: it throws SettingsFailure
 * for a bad value or a missing required key, and the public functions turn any exception into
 * false plus a message. LegacySettingsInEffect goes the other way and turns the values in effect
 * back into the text that the legacy file would hold.
 */
#include "document/settingsloader.h"
#include "document/issuing.h"
#include "document/numbering.h"

#include "foundation/inifile.h"
#include "foundation/jsondoc.h"
#include "foundation/options.h"
#include "foundation/settingswriter.h"
#include "foundation/textfile.h"
#include "foundation/texthelpers.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

const QString LongNumberWarning = QStringLiteral("Внимание! Номерът на документа е с повече от 10 цифри!");

// The reading stops here; the text names the key.
struct SettingsFailure : std::runtime_error {
    explicit SettingsFailure(const QString &why) : std::runtime_error(why.toStdString()) {}
};

// The text or flag a key is bound to, in its record; nullptr when it has none.
QString *textOption(const SettingTarget &target)
{
    // Plain options are pointed to directly; fields of the fiscal connection and endpoint records
    // are resolved against the global FiscalConnection and OnlineEndpoints.
    if (auto *option = std::get_if<QString *>(&target))
        return *option;
    if (auto *field = std::get_if<QString TFiscalConnection::*>(&target))
        return &(FiscalConnection.**field);
    if (auto *field = std::get_if<QString TOnlineEndpoints::*>(&target))
        return &(OnlineEndpoints.**field);
    return nullptr;
}

bool *flagOption(const SettingTarget &target)
{
    // A flag without an option-flag target gives nullptr and is kept only in the menu ticks.
    if (auto *field = std::get_if<bool TOptionFlags::*>(&target))
        return &(OptionFlags.**field);
    return nullptr;
}

QString keyPath(const SettingKey &k)
{
    return settingSectionName(k.section) + QLatin1Char('.') + k.key;
}

// Entry := last issued number + 1, as decimal text; a number of more than 10 characters
// is reported to the window.
void setNextNumber(const SettingKey &k, const QString &lastIssued, TWindowSettings &window, TNumbering &numbering)
{
    qint64 value = 0;
    // The maximum is refused because adding one to it would overflow. This throws whether or not
    // the reading is strict, so text that is not a whole number fails the legacy reading as well.
    if (!ParseWholeNumber(lastIssued, value) || value == std::numeric_limits<qint64>::max())
        throw SettingsFailure(QStringLiteral("%1 is not a whole number").arg(k.key));
    // "41" gives "42". "9999999999" gives "10000000000", which has 11 characters, so the warning
    // is added.
    const QString next = QString::number(value + 1);
    numbering.readCounter(k.counterSlot, next, lastIssued);
    if (next.size() > 10)
        window.warnings << LongNumberWarning;
}

void assignInteger(const SettingKey &k, int value, TWindowSettings &window)
{
    std::visit(
        [&](auto target) {
            using Target = decltype(target);
            // A text or flag target matches no branch, and the value is not stored.
            if constexpr (std::is_same_v<Target, int *>)
                *target = value;
            else if constexpr (std::is_same_v<Target, TSystemLanguage *>)
                *target = TSystemLanguage(value);
            else if constexpr (std::is_same_v<Target, int TOptionFlags::*>)
                OptionFlags.*target = value;
            else if constexpr (std::is_same_v<Target, TBrisolType TWindowSettings::*>)
                window.*target = TBrisolType(value);
            else if constexpr (std::is_same_v<Target, int TWindowSettings::*>)
                window.*target = value;
        },
        k.target);
}

// Puts one value, as the file holds it, into its option. `strict`: a value that is no
// integer where one belongs fails the reading (the settings document); otherwise it
// takes the default (the legacy file).
void applySetting(const SettingKey &k, const QString &text, bool strict, TWindowSettings &window,
                  TNumbering &numbering)
{
    switch (k.type) {
    case SettingType::Text:
        if (QString *option = textOption(k.target))
            *option = text;
        break;
    case SettingType::Flag: {
        // Only the exact text "1" turns the flag on; "true", "01" and " 1" all count as off.
        const bool on = text == QLatin1String("1");
        if (bool *option = flagOption(k.target))
            *option = on;
        // The menu ticks are set even when the flag also has an option target, so the two stay in
        // step.
        if (!k.menuItem.isEmpty())
            window.ticks.insert(k.menuItem, on);
        if (!k.menuItemOff.isEmpty())
            window.ticks.insert(k.menuItemOff, !on);
        break;
    }
    case SettingType::Integer: {
        int value = 0;
        // In the document, a value with surrounding blanks such as " 5" is refused even though it
        // parses; the legacy file accepts it.
        const bool parsed = ParseProfileInteger(text, value) && (!strict || text.trimmed() == text);
        if (!parsed) {
            if (strict)
                throw SettingsFailure(QStringLiteral("%1 is not an integer").arg(keyPath(k)));
            value = k.defaultValue.toInt();
        }
        if (k.mask)
            value &= k.mask;
        // KeepCurrent breaks out of the switch before the value is assigned, so the target is left
        // untouched, but the after hook below still runs.
        if (value < k.minimum || value > k.maximum) {
            if (k.outOfRange == OutOfRange::KeepCurrent)
                break;
            value = k.defaultValue.toInt();
        }
        assignInteger(k, value, window);
        break;
    }
    case SettingType::LastNumber:
        setNextNumber(k, text, window, numbering);
        break;
    }
    if (k.after)
        k.after(window, numbering);
}

// The object of one section of the settings document; a missing fiscal section is
// added, the other two are required.
JsonValue *documentSection(JsonValue &root, SettingSection section)
{
    const QString name = settingSectionName(section);
    JsonValue *found = root.find(name);
    // The company and settings sections must be objects or the reading fails. The fiscal section
    // is created when it is absent, so its Added keys are then written into it.
    switch (section) {
    case SettingSection::Company:
        if (!found || !found->isObject())
            throw SettingsFailure(QStringLiteral("the section company is missing"));
        break;
    case SettingSection::Settings:
        if (!found || !found->isObject()) {
            // Every exchange rate is emptied before this failure, so no rate from an earlier
            // reading stays in effect.
            for (QString &fixing : SystemOptions.Fixings)
                fixing.clear();
            throw SettingsFailure(QStringLiteral("the section settings is missing"));
        }
        break;
    case SettingSection::FiscalDevice:
        if (!found) {
            root.append(name, JsonValue::object());
            found = root.find(name);
        } else if (!found->isObject()) {
            *found = JsonValue::object(); // a section that is no object counts as missing
        }
        break;
    }
    return found;
}

void readDocumentKeys(JsonValue &root, const QList<SettingKey> &keys, TWindowSettings &window,
                      TNumbering &numbering)
{
    // Sections are read in this fixed order. Values applied before a failure stay in effect, and a
    // failure in company stops the reading before any settings key is applied.
    for (SettingSection section : {SettingSection::Company, SettingSection::Settings, SettingSection::FiscalDevice}) {
        JsonValue *object = documentSection(root, section);
        for (const SettingKey &k : keys) {
            if (k.section != section)
                continue;
            QString text;
            if (const JsonValue *v = object->find(k.key)) {
                text = SettingsValueText(*v);
            } else {
                // Keep skips the key entirely, including its hook. Added also writes the default
                // into the held tree.
                switch (k.json) {
                case JsonPresence::Required:
                    throw SettingsFailure(QStringLiteral("%1 is missing").arg(keyPath(k)));
                case JsonPresence::Keep:
                    continue;
                case JsonPresence::Default:
                    text = k.defaultValue;
                    break;
                case JsonPresence::Added:
                    object->append(k.key, JsonValue::string(k.defaultValue));
                    text = k.defaultValue;
                    break;
                }
            }
            applySetting(k, text, true, window, numbering);
        }
    }
    // Derived only after every key has been read, because it needs both the server and the port.
    FiscalConnection.ServerAddress = FiscalServerAddress(FiscalConnection.FiscalServer, FiscalConnection.FiscalPort);
}

} // namespace

QString SettingsValueText(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::String:
    case JsonValue::Bool:
    case JsonValue::Null:
        return value.text();
    case JsonValue::Array:
    case JsonValue::Object:
        return QString();
    case JsonValue::Number:
        break;
    }
    const QString written = value.text();
    // Whole numbers as plain digits, also beyond what a double holds exactly.
    static const QRegularExpression wholeDigits(QStringLiteral("^-?[0-9]+$"));
    // "-0" becomes "0"; a long run of digits stays as written, even beyond what a double holds
    // exactly.
    if (wholeDigits.match(written).hasMatch())
        return written == QLatin1String("-0") ? QStringLiteral("0") : written;
    bool ok = false;
    const double number = written.toDouble(&ok);
    if (!ok)
        return written;
    // A whole value in exponent form, such as 1e3, becomes "1000". The 1e18 bound keeps the cast
    // within qint64.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e18)
        return QString::number(qint64(number));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Any other number, such as 2.5, is written with up to 15 significant digits in the default
    // locale's format, without group separators.
    return locale.toString(number, 'g', 15);
}

bool ReadSettingsDocument(const QString &fileName, TWindowSettings &window, TNumbering &numbering,
                          QString *failure, const QList<SettingKey> &keys)
{
    // The tree is cleared here and again on failure, so SettingsStore holds a tree only after a
    // complete reading. Options applied before a failure stay set.
    SettingsStore.SettingsJSON.reset();
    try {
        QFile file(fileName);
        QString why;
        if (!openRegularFile(file, &why))
            throw SettingsFailure(QStringLiteral("the file cannot be read: ") + why);
        const QString text = TrimBlanks(decodeText(file.readAll()));
        QString error;
        std::optional<JsonValue> parsed = JsonValue::parse(text, &error);
        if (!parsed)
            throw SettingsFailure(text.isEmpty() ? QStringLiteral("the file is empty") : error);
        if (!parsed->isObject())
            throw SettingsFailure(QStringLiteral("the document is not a JSON object"));
        SettingsStore.SettingsJSON = std::make_unique<JsonValue>(std::move(*parsed));
        readDocumentKeys(*SettingsStore.SettingsJSON, keys, window, numbering);
        return true;
    } catch (const std::exception &e) {
        SettingsStore.SettingsJSON.reset();
        if (failure)
            *failure = QString::fromStdString(e.what());
        return false;
    }
}

namespace {
// The value in effect of one key, as the file would store it; nullopt when it has none
// to give (no target).
std::optional<QString> valueInEffect(const SettingKey &k, const TWindowSettings &window,
                                     const TNumbering &numbering)
{
    const auto flagText = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    switch (k.type) {
    case SettingType::Text:
        if (const QString *option = textOption(k.target))
            return *option;
        return std::nullopt;
    case SettingType::Flag:
        if (const bool *option = flagOption(k.target))
            return flagText(*option);
        if (!k.menuItem.isEmpty() && window.ticks.contains(k.menuItem))
            return flagText(window.ticks.value(k.menuItem));
        return std::nullopt;
    case SettingType::Integer:
        return std::visit(
            [&](auto target) -> std::optional<QString> {
                using Target = decltype(target);
                if constexpr (std::is_same_v<Target, int *> || std::is_same_v<Target, TSystemLanguage *>)
                    return QString::number(int(*target));
                else if constexpr (std::is_same_v<Target, int TOptionFlags::*>)
                    return QString::number(OptionFlags.*target);
                else if constexpr (std::is_same_v<Target, TBrisolType TWindowSettings::*>
                                   || std::is_same_v<Target, int TWindowSettings::*>)
                    return QString::number(int(window.*target));
                else
                    return std::nullopt;
            },
            k.target);
    case SettingType::LastNumber: {
        // The slot offers the next number; the file holds the last one issued.
        qint64 next = 0;
        // The slot offers the next number and the file holds the one before it, so a next number
        // of 42 is written as 41. A next number below 1, or one that does not parse, gives no
        // value.
        if (k.counterSlot < 0 || k.counterSlot >= DocKindCount
            || !ParseWholeNumber(numbering.LastNumbers[size_t(k.counterSlot)], next) || next < 1)
            return std::nullopt;
        return QString::number(next - 1);
    }
    }
    return std::nullopt;
}
} // namespace

QList<TSettingValue> LegacySettingsInEffect(const TWindowSettings &window, const TNumbering &numbering,
                                            const QList<SettingKey> &keys)
{
    QList<TSettingValue> values;
    for (const SettingKey &k : keys) {
        if (!k.readFromIni)
            continue;
        const std::optional<QString> value = valueInEffect(k, window, numbering);
        if (!value)
            continue;
        // What the reading takes for a missing key: the default (an integer's default is
        // taken as a number, so "02" and "2" are one value).
        bool same = *value == k.defaultValue;
        // Integers are compared by value. If either side fails to parse, the two count as
        // different and the value is listed.
        if (k.type == SettingType::Integer) {
            int inEffect = 0, fallback = 0;
            same = ParseProfileInteger(*value, inEffect) && ParseProfileInteger(k.defaultValue, fallback)
                && inEffect == fallback;
        }
        if (!same)
            values.append({settingSectionName(k.iniSection.value_or(k.section)), k.key, *value});
    }
    return values;
}

bool ReadLegacyDocument(const QString &fileName, TWindowSettings &window, TNumbering &numbering,
                        QString *failure, const QList<SettingKey> &keys)
{
    try {
        const IniFile ini(fileName);
        // A file that exists but cannot be loaded fails the reading; a file that does not exist is
        // not a failure here.
        if (!ini.exists() && QFile::exists(fileName))
            throw SettingsFailure(QStringLiteral("the file cannot be read"));
        for (const SettingKey &k : keys) {
            if (!k.readFromIni)
                continue;
            const QString section = settingSectionName(k.iniSection.value_or(k.section));
            // An integer that is missing takes its default like one that does not convert.
            const QString fallback = k.type == SettingType::Integer ? QString() : k.defaultValue;
            // Other kinds take their default text directly, so a missing counter reads as "0" and
            // offers 1. The reading is not strict, yet a counter that is not a whole number still
            // throws.
            applySetting(k, IniReadString(ini, section, k.key, fallback), false, window, numbering);
        }
        FiscalConnection.ServerAddress = FiscalServerAddress(FiscalConnection.FiscalServer, FiscalConnection.FiscalPort);
        return true;
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromStdString(e.what());
        return false;
    }
}
