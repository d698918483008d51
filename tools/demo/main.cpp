#include "tools/demo/demo_account.h"

#include "common/store/paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// zelquor-demo --root DIR --account NAME --password PW [--sales N] [--purchases N] [--seed S]
//              [--large-figures]
// Writes a demo account under DIR/Zelquor软件/Zelquor进销存/NAME.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo account for Zelquor进销存."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Drive root that holds Zelquor软件."), QStringLiteral("DIR"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Account name."), QStringLiteral("NAME"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Account password."), QStringLiteral("PW"));
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("Sales records."), QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption purchases(QStringLiteral("purchases"), QStringLiteral("Purchase records."), QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption largeFigures(QStringLiteral("large-figures"),
                                          QStringLiteral("Add parties with long names and 15-digit figures."));
    parser.addOptions({root, account, password, sales, purchases, seed, largeFigures});
    parser.process(app);

    if (!parser.isSet(root) || !parser.isSet(account) || !parser.isSet(password)) {
        std::fprintf(stderr, "zelquor-demo: --root, --account and --password are required\n");
        return 2;
    }
    DemoAccountOptions options;
    options.dataRoot = Paths(parser.value(root)).dataRoot();
    options.accountName = parser.value(account);
    options.password = parser.value(password);
    options.salesRecords = parser.value(sales).toInt();
    options.purchaseRecords = parser.value(purchases).toInt();
    options.seed = parser.value(seed).toUInt();
    options.largeFigures = parser.isSet(largeFigures);
    if (!QDir().mkpath(options.dataRoot)) {
        std::fprintf(stderr, "zelquor-demo: cannot create %s\n", qPrintable(options.dataRoot));
        return 1;
    }
    const QString error = writeDemoAccount(options);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zelquor-demo: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(options.dataRoot + options.accountName));
    return 0;
}
