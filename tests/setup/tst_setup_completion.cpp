// The bash completion of zorv10-setup, run in bash with the completion library's two helpers
// reduced to what the completion needs of them: what it offers after each part of a command line.
#include <QProcess>
#include <QtTest>

// Each row of offers_data() holds a command line written as bash words and the words expected
// back. offers() puts that line into a small script, which sources the real completion file, calls
// its function directly and prints what it left in COMPREPLY. No interactive shell or key press is
// involved, so the script itself has to set the variables bash would normally set.
class TestSetupCompletion : public QObject
{
    Q_OBJECT

private slots:
    void offers_data();
    void offers();
};

void TestSetupCompletion::offers_data()
{
    QTest::addColumn<QString>("line"); // the words before the one being completed, and that one
    QTest::addColumn<QString>("offered");

    // The quoted '' is a real, empty last word: the cursor stands after a space. Without it the
    // last word, and so the one completed, would be zorv10-setup itself.
    QTest::newRow("a command") << QStringLiteral("zorv10-setup ''") << QStringLiteral("search check params --help --version");
    QTest::newRow("a command begun") << QStringLiteral("zorv10-setup s") << QStringLiteral("search");
    QTest::newRow("params, its action") << QStringLiteral("zorv10-setup params ''") << QStringLiteral("export import");
    QTest::newRow("check's options") << QStringLiteral("zorv10-setup check --") << QStringLiteral("--settings --drawer --help");
    QTest::newRow("search's options") << QStringLiteral("zorv10-setup search --serial /dev/ttyS0 --")
                                      << QStringLiteral("--serial --usb --network --json --help");
    QTest::newRow("export's options") << QStringLiteral("zorv10-setup params export --")
                                      << QStringLiteral("--settings --format --output --help");
    QTest::newRow("import's options") << QStringLiteral("zorv10-setup params import --settings a.json --")
                                      << QStringLiteral("--settings --input --dry-run --other-model --confirm-warnings --help");
    QTest::newRow("a format") << QStringLiteral("zorv10-setup params export --format ''") << QStringLiteral("json csv");
}

void TestSetupCompletion::offers()
{
    QFETCH(QString, line);
    QFETCH(QString, offered);

    const QString script = QStringLiteral(
        "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${COMP_WORDS[COMP_CWORD]}; "
        "prev=${COMP_WORDS[COMP_CWORD-1]}; }\n"
        "_filedir() { COMPREPLY=(); }\n"
        "complete() { :; }\n"
        "source '" ZORV_SOURCE_DIR "/packaging/zorv10-setup.bash-completion'\n"
        "COMP_WORDS=(%1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "_zorv10_setup\n"
        "echo \"${COMPREPLY[*]}\"\n").arg(line);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    QVERIFY(bash.waitForFinished());
    QCOMPARE(bash.exitCode(), 0);
    // The entries of COMPREPLY are printed on one line with spaces between, so their order is
    // compared too; trimmed() drops echo's newline.
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), offered);
}

QTEST_MAIN(TestSetupCompletion)
#include "tst_setup_completion.moc"
