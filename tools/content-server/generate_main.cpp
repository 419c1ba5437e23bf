// lumivista-content-generate: writes the sample content tree for the sample content server.
#include "ContentGenerator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // A command-line tool: it paints offscreen, wherever it runs.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created only after QT_QPA_PLATFORM is settled, because QGuiApplication
    // chooses its platform plugin when it is constructed; offscreen lets images be painted with no
    // display attached.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumivista-content-generate"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the sample content tree that lumivista-content-server publishes."));
    parser.addHelpOption();
    const QCommandLineOption baseOption(
        QStringLiteral("base"),
        QStringLiteral("Server address written into the answers (default %1).")
            .arg(QStringLiteral("http://127.0.0.1:8642")),
        QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8642"));
    const QCommandLineOption albumsOption(QStringLiteral("albums"),
                                          QStringLiteral("Number of albums, 1 to %1 (default %2).")
                                              .arg(SampleCatalog::maxAlbums)
                                              .arg(ContentGenerator::defaultAlbums),
                                          QStringLiteral("n"),
                                          QString::number(ContentGenerator::defaultAlbums));
    const QCommandLineOption smallOption(
        QStringLiteral("no-large-albums"),
        QStringLiteral("Leave out the album of %1 web pages and the album of %2 pictures.")
            .arg(SampleCatalog::webAlbumPages)
            .arg(SampleCatalog::longAlbumPictures));
    parser.addOption(baseOption);
    parser.addOption(albumsOption);
    parser.addOption(smallOption);
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder that receives the tree."));
    // process() prints help and exits for --help, and it reports and exits on unknown options or
    // on options missing their values, so the code after it sees only parsed input.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // Exactly one OUTDIR is required; exit code 2 marks usage errors, while 1 is kept for a failed
    // generation.
    if (positional.size() != 1) {
        std::fprintf(
            stderr,
            "usage: lumivista-content-generate [--base URL] [--albums N] [--no-large-albums] OUTDIR\n");
        return 2;
    }
    QString base = parser.value(baseOption);
    while (base.endsWith(u'/'))
        base.chop(1);
    if (!ContentGenerator::isValidBase(base)) {
        std::fprintf(stderr, "lumivista-content-generate: not a usable base address: %s\n", qPrintable(base));
        return 2;
    }
    bool ok = false;
    // toInt leaves ok false for text that is not a number; values such as "0" or "141" parse but
    // still fail the 1 to maxAlbums (140) range check.
    const int albums = parser.value(albumsOption).toInt(&ok);
    if (!ok || albums < 1 || albums > SampleCatalog::maxAlbums) {
        std::fprintf(stderr, "lumivista-content-generate: --albums takes a number from 1 to %d\n",
                     SampleCatalog::maxAlbums);
        return 2;
    }

    QElapsedTimer timer;
    // Timing starts before the generator is constructed, so the reported seconds cover
    // construction as well as writing.
    timer.start();
    // The large albums are included unless --no-large-albums is given.
    ContentGenerator generator(base, albums, !parser.isSet(smallOption));
    // UpToDate and Written both exit with 0, while Failed breaks out to the error report below.
    switch (generator.generate(positional.first())) {
    case ContentGenerator::Outcome::UpToDate:
        std::printf("sample content in %s is up to date\n", qPrintable(positional.first()));
        return 0;
    case ContentGenerator::Outcome::Written:
        std::printf("sample content written to %s in %.1f s\n", qPrintable(positional.first()),
                    timer.elapsed() / 1000.0);
        return 0;
    case ContentGenerator::Outcome::Failed:
        break;
    }
    std::fprintf(stderr, "lumivista-content-generate: %s\n", qPrintable(generator.errorString()));
    return 1;
}
