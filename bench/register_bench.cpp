// Benchmark of the two ciphered data files: the company register (reading and indexing a
// register of a million companies, the first lookup and later lookups) and the article
// catalogue (reading 100,000 articles), side by side with `openssl enc -d` deciphering
// the same catalogue bytes.
//
//   register_bench [--lines N] [--articles M] [--dir folder] [--runs R]
//
// The files are generated into the folder (a temporary one by default) with a pass
// phrase of the benchmark's own. For timing one step from the shell (hyperfine), and
// for comparing two builds on the same file:
//
//   register_bench --prepare folder [--lines N]   writes folder/brisol.dat and ends
//   register_bench --first-lookup folder          reads and indexes it, looks up one company
//   register_bench --check folder                 checks it as a download is checked
#include "benchcatalogue.h"
#include "foundation/identifiers.h"
#include "foundation/textfile.h"
#include "support/testcipher.h"
#include "document/catalogue.h"
#include "document/cipher.h"
#include "document/companyregister.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

const QByteArray BenchPhrase = "zentavor benchmark pass phrase";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A nine-digit company identifier with its check digit (the lookup indexes only records
// whose identifier passes the check).
QByteArray eikOf(int i)
{
    const QByteArray digits = QByteArray::number(10000000 + qint64(i) * 7);
    return digits + char('0' + EIKCheckDigit(QString::fromLatin1(digits)));
}

QString companyRecord(int i)
{
    return QStringLiteral("ФИРМА %1 ЕООД^гр. София^ж.к. Младост %2, бл. %3, вх. Б^BG%4^Иван Петров Иванов^")
        .arg(i)
        .arg(i % 4 + 1)
        .arg(i % 500)
        .arg(QString::fromLatin1(eikOf(i)));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void generateRegister(const QString &path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk;
    for (int i = 0; i < lines; ++i) {
        chunk += eikOf(i);
        chunk += '^';
        chunk += EncryptDataForTest("0123456789abcdef" + companyRecord(i).toUtf8(), BenchPhrase).toBase64();
        chunk += "\r\n";
        if (chunk.size() > (1 << 22)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

QByteArray hex(const unsigned char *data, int n)
{
    return QByteArray(reinterpret_cast<const char *>(data), n).toHex();
}

// Median wall time of an external command in milliseconds, process start included.
double timeCommand(const QString &program, const QStringList &args, int runs)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("  %s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
            return -1;
        }
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

// The number of lines --prepare wrote, kept beside the register.
int lineCountOf(const QString &dir)
{
    QFile f(dir + "/lines.txt");
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no lines.txt in %s: prepare the folder with --prepare", qPrintable(dir));
    return f.readAll().trimmed().toInt();
}

int firstLookup(const QString &dir)
{
    const QString path = dir + "/brisol.dat";
    const int lines = lineCountOf(dir);
    CompanyRegister reg;
    if (!reg.load(path))
        qFatal("cannot read %s", qPrintable(path));
    if (DecodeCompanyRecord(reg.findLine(QString::fromLatin1(eikOf(lines / 2))), BenchPhrase).value(0).isEmpty())
        qFatal("register lookup failed");
    return 0;
}

int checkRegister(const QString &dir)
{
    QFile f(dir + "/brisol.dat");
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the register");
    CompanyRegisterCheck check(BenchPhrase);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (qint64 n; (n = f.read(piece.data(), piece.size())) > 0;)
        check.add(QByteArrayView(piece.constData(), n));
    if (!check.finish())
        qFatal("the register check refused the register");
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application object took the system's locale for the C library; the figures
    // below are printed with "." whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    int lines = 1000000, articles = 100000, runs = 5;
    QString dirPath, mode;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--lines")
            lines = args[i + 1].toInt();
        else if (args[i] == "--articles")
            articles = args[i + 1].toInt();
        else if (args[i] == "--dir")
            dirPath = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--prepare" || args[i] == "--first-lookup" || args[i] == "--check") {
            mode = args[i];
            dirPath = args[i + 1];
        }
    }
    if (mode == "--first-lookup")
        return firstLookup(dirPath);
    if (mode == "--check")
        return checkRegister(dirPath);
    if (mode == "--prepare") {
        QDir().mkpath(dirPath);
        generateRegister(dirPath + "/brisol.dat", lines);
        return writeFile(dirPath + "/lines.txt", QByteArray::number(lines) + "\n") ? 0 : 1;
    }
    QTemporaryDir tmp;
    if (dirPath.isEmpty())
        dirPath = tmp.path();
    QDir().mkpath(dirPath);
    const QString registerPath = dirPath + "/brisol.dat";
    const QString cataloguePath = dirPath + "/catalog.cnf";
    const QString cipherPath = dirPath + "/catalog.bin";
    const QString base64Path = dirPath + "/catalog.b64";

    std::printf("Generating %d register lines and %d articles in %s ...\n", lines, articles, qPrintable(dirPath));
    std::fflush(stdout);
    generateRegister(registerPath, lines);
    const QByteArray cipher = EncryptDataForTest(benchCataloguePlain(articles), BenchPhrase);
    const QByteArray base64 = cipher.toBase64();
    writeFile(cataloguePath, base64 + "\r\n");
    writeFile(base64Path, base64 + "\n");
    writeFile(cipherPath, cipher);
    std::printf("  brisol.dat %.1f MB, catalog.cnf %.1f MB (%.1f MB deciphered)\n\n",
                QFile(registerPath).size() / 1e6, QFile(cataloguePath).size() / 1e6, cipher.size() / 1e6);

    // Register: reading and indexing plus the first lookup, as the first typed identifier
    // does; then lookups in a loaded register.
    std::vector<double> firstLookup, load;
    for (int r = 0; r < runs; ++r) {
        CompanyRegister reg;
        QElapsedTimer t;
        t.start();
        reg.load(registerPath);
        const double loaded = t.nsecsElapsed() / 1e6;
        const QStringList fields = DecodeCompanyRecord(reg.findLine(QString::fromLatin1(eikOf(lines / 2))), BenchPhrase);
        firstLookup.push_back(t.nsecsElapsed() / 1e6);
        load.push_back(loaded);
        if (fields.value(0).isEmpty())
            qFatal("register lookup failed");
    }
    CompanyRegister reg;
    reg.load(registerPath);
    const int probes = 100000;
    std::vector<double> each;
    each.reserve(probes);
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < probes; ++i) {
        QElapsedTimer t;
        t.start();
        const int n = int(QRandomGenerator::global()->bounded(lines));
        const QStringList fields = DecodeCompanyRecord(reg.findLine(QString::fromLatin1(eikOf(n))), BenchPhrase);
        each.push_back(t.nsecsElapsed() / 1e6);
        if (fields.size() < CompanyRecordFields)
            qFatal("register lookup failed");
    }
    const double perLookup = all.nsecsElapsed() / 1e6 / probes;
    std::sort(each.begin(), each.end());
    const double p99 = each[size_t(probes * 0.99)], p999 = each[size_t(probes * 0.999)], worst = each.back();

    // The check a download passes before it replaces the register: every record
    // deciphered, the file read in the pieces the unpacking hands on.
    std::vector<double> checkTimes;
    for (int r = 0; r < runs; ++r) {
        QFile f(registerPath);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read the register");
        QElapsedTimer t;
        t.start();
        CompanyRegisterCheck check(BenchPhrase);
        QByteArray piece(64 * 1024, Qt::Uninitialized);
        for (qint64 n; (n = f.read(piece.data(), piece.size())) > 0;)
            check.add(QByteArrayView(piece.constData(), n));
        if (!check.finish() || check.records() != lines)
            qFatal("the register check refused the register");
        checkTimes.push_back(t.nsecsElapsed() / 1e6);
    }

    // Catalogue: the whole reading (Base64, deciphering, JSON, articles).
    std::vector<double> catalogueTimes;
    for (int r = 0; r < runs; ++r) {
        Catalogue c;
        QElapsedTimer t;
        t.start();
        c.load(cataloguePath, BenchPhrase);
        catalogueTimes.push_back(t.nsecsElapsed() / 1e6);
        if (c.articleCount() != articles)
            qFatal("catalogue read %d of %d articles", c.articleCount(), articles);
    }
    // For comparison: Qt's Base64 and a deciphered copy, as the catalogue was once read.
    std::vector<double> decipherTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QByteArray plain = DecryptData(QByteArray::fromBase64(base64), BenchPhrase);
        decipherTimes.push_back(t.nsecsElapsed() / 1e6);
        if (plain.size() != cipher.size())
            qFatal("decipher length");
    }

    // openssl on the same bytes: AES-256-CBC from the encrypted zero block, no padding.
    unsigned char key[32], iv[16] = {}, zero[16] = {};
    SHA256(reinterpret_cast<const unsigned char *>(BenchPhrase.constData()), size_t(BenchPhrase.size()), key);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, iv, &n, zero, 16);
    EVP_CIPHER_CTX_free(ctx);
    const QStringList common{"enc", "-d", "-aes-256-cbc", "-nopad", "-K", QString::fromLatin1(hex(key, 32)),
                             "-iv", QString::fromLatin1(hex(iv, 16))};
    const double opensslRaw = timeCommand("openssl", common + QStringList{"-in", cipherPath}, runs);
    const double opensslBase64 = timeCommand("openssl", common + QStringList{"-a", "-A", "-in", base64Path}, runs);
    const double trueCmd = timeCommand("true", {}, runs);

    std::printf("Company register, %d lines (median of %d runs)\n", lines, runs);
    std::printf("  read and index                 %9.1f ms\n", median(load));
    std::printf("  first lookup, reading included %9.1f ms   (target < 1000 ms)\n", median(firstLookup));
    std::printf("  later lookup, mean             %9.4f ms   (%d lookups)\n", perLookup, probes);
    std::printf("  later lookup, 99th / 99.9th percentile %7.4f / %.4f ms\n", p99, p999);
    std::printf("  later lookup, worst            %9.4f ms   (target < 5 ms)\n", worst);
    std::printf("  check of a download (every record deciphered) %9.1f ms\n\n", median(checkTimes));
    std::printf("Article catalogue, %d articles (median of %d runs)\n", articles, runs);
    std::printf("  whole reading (Base64, decipher, JSON, articles) %9.1f ms\n", median(catalogueTimes));
    std::printf("  Qt Base64 and deciphering a copy, for comparison %9.1f ms\n", median(decipherTimes));
    std::printf("  openssl enc -d, binary input (process)           %9.1f ms\n", opensslRaw);
    std::printf("  openssl enc -d -a -A, Base64 input (process)     %9.1f ms\n", opensslBase64);
    std::printf("  starting a process (true)                        %9.1f ms\n", trueCmd);
    if (opensslRaw > 0)
        std::printf("  whole reading / openssl binary: %.2fx, / openssl Base64: %.2fx   (target <= 3x)\n",
                    median(catalogueTimes) / opensslRaw, median(catalogueTimes) / opensslBase64);
    return 0;
}
