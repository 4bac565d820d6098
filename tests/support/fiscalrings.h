#pragma once
// What a fiscal device rings for what the program sends it: the fiscal server's receipt
// body and the command-file driver's lines. Tests hold the program's totals against them.
#include <QByteArray>
#include <QString>
#include <QStringList>

// What a device does with an amount on the sub-total: takes it; checks it and leaves it out
// of the receipt; takes it only with its tax group; or refuses it.
enum class SubTotalAmounts { Takes, Drops, NeedsTaxGroup, Refused };

struct ServerRing {
    bool ok = false;
    qint64 rung = 0;     // what the items add up to, which the payments must equal
    qint64 printed = 0;  // the receipt's printed total: `rung` less what the device leaves out
    QByteArray code;     // when refused, the server's error code (E403, E411) ...
    QByteArray text;     // ... and its message
};

// A receipt body as the fiscal server checks it, in cents. Each sale item is its quantity
// (three decimals kept, 0 or none counted as 1) times its unit price, rounded half up,
// changed by its own price modifier; a price of 0 or less, a quantity below 0, a line at
// 0 or less and a modifier it does not know are refused. Then the amounts on the sub-total,
// which need a sale to stand on, as `device` takes them. The payments must equal what the
// items add up to.
ServerRing rungByServer(const QByteArray &json, SubTotalAmounts device);

// What the command-file driver rings for the lines of a command file, in cents: each sale
// line its quantity (three decimals kept) times its price, rounded half up, less what a
// discount line after it takes off in percent of that line, rounded the same way. A sale or
// discount line without the driver's header, a sale at a price or quantity of 0 or less, a
// line that its discount takes to 0 or less, and a file with no sale are refused: -1, and
// `refusal` says which.
qint64 rungByCommandFile(const QStringList &lines, QString *refusal);
// The same for the file as written (CR LF lines; their text read byte for byte).
qint64 rungByCommandFile(const QByteArray &file, QString *refusal);
