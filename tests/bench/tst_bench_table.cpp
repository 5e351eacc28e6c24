// scripts/bench judges the figures its programs report: the table and its exit status must say a
// goal is missed whenever one is, over several runs as over one.
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

namespace {

// One figure line as a program reports it, without the leading "BENCH".
QString figure(const QString &name, const QString &ours, const QString &baseline, const QString &min,
               const QString &median, const QString &goal, const QString &met)
{
    // The order of the fields is the order of the table's columns, so a row's expected text can be
    // read straight off its figure() arguments.
    return QStringList{name, ours, baseline, min, median, goal, met}.join(QLatin1Char('\t'));
}

} // namespace

// Runs the real script under bash on a temporary file of figure lines, then compares the printed
// rows and the exit status. A row expects 0 only when no figure in its table ends as NO.
class TestBenchTable : public QObject
{
    Q_OBJECT

private slots:
    void judgesTheFigures_data();
    void judgesTheFigures();
};

void TestBenchTable::judgesTheFigures_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows"); // figure|ours|baseline|ratio min|ratio median|goal|met
    QTest::addColumn<int>("exitCode");

    QTest::newRow("every goal met")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.010", "1.110", "<= 1.30", "yes"),
                       figure("b", "5.00 x", "-", "4.000", "5.000", "<= 6.00", "yes")}
        << QStringList{"a|10.00 ms|9.00 ms|1.010|1.110|<= 1.30|yes", "b|5.00 x|-|4.000|5.000|<= 6.00|yes"} << 0;
    QTest::newRow("one goal missed")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.010", "1.110", "<= 1.30", "yes"),
                       figure("b", "20.00 ms", "10.00 ms", "1.900", "2.000", "<= 1.30", "NO")}
        << QStringList{"a|10.00 ms|9.00 ms|1.010|1.110|<= 1.30|yes", "b|20.00 ms|10.00 ms|1.900|2.000|<= 1.30|NO"}
        << 1;
    // The runs' medians 1.100, 1.500 and 1.200 have the median 1.200, within 1.30, so one NO is
    // outvoted and only noted. The first ratio column takes the lowest minimum, 0.900. Ours and
    // baseline are medians on their own (20 and 16), so the shown ratio is not their quotient,
    // 1.25.
    QTest::newRow("the median of three runs meets the goal")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.000", "1.100", "<= 1.30", "yes"),
                       figure("a", "30.00 ms", "20.00 ms", "1.400", "1.500", "<= 1.30", "NO"),
                       figure("a", "20.00 ms", "16.00 ms", "0.900", "1.200", "<= 1.30", "yes")}
        << QStringList{"a|20.00 ms|16.00 ms|0.900|1.200|<= 1.30|yes (missed in 1 of 3 runs)"} << 0;
    // Here the median of 1.400, 1.500 and 1.200 is 1.400, beyond 1.30; the single good run does
    // not save the goal.
    QTest::newRow("the median of three runs misses the goal")
        << QStringList{figure("a", "14.00 ms", "10.00 ms", "1.300", "1.400", "<= 1.30", "NO"),
                       figure("a", "15.00 ms", "10.00 ms", "1.400", "1.500", "<= 1.30", "NO"),
                       figure("a", "12.00 ms", "10.00 ms", "1.100", "1.200", "<= 1.30", "yes")}
        << QStringList{"a|14.00 ms|10.00 ms|1.100|1.400|<= 1.30|NO (missed in 2 of 3 runs)"} << 1;
    // With ">=" the comparison turns round: 3.000 passes and 1.500 fails against 2.00.
    QTest::newRow("a higher-is-better goal")
        << QStringList{figure("a", "30.00 /s", "10.00 /s", "2.500", "3.000", ">= 2.00", "yes"),
                       figure("b", "15.00 /s", "10.00 /s", "1.400", "1.500", ">= 2.00", "NO")}
        << QStringList{"a|30.00 /s|10.00 /s|2.500|3.000|>= 2.00|yes", "b|15.00 /s|10.00 /s|1.400|1.500|>= 2.00|NO"}
        << 1;
    // The message stands in the name field and every other value is "-", yet the NO must still
    // reach the exit status.
    QTest::newRow("a program that reported no figure")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.010", "1.110", "<= 1.30", "yes"),
                       figure("bench_x: no figure reported (exit 3)", "-", "-", "-", "-", "-", "NO")}
        << QStringList{"a|10.00 ms|9.00 ms|1.010|1.110|<= 1.30|yes",
                       "bench_x: no figure reported (exit 3)|-|-|-|-|-|NO"}
        << 1;
    // The program's own "yes" is overruled: a ratio of 0.000 would pass "<= 1.30" although nothing
    // was measured to compare with.
    QTest::newRow("a zero baseline measured nothing")
        << QStringList{figure("a", "10.00 ms", "0.00 ms", "0.000", "0.000", "<= 1.30", "yes")}
        << QStringList{"a|10.00 ms|0.00 ms|0.000|0.000|<= 1.30|NO (baseline missing or zero)"} << 1;
    QTest::newRow("a baseline the program could not measure")
        << QStringList{figure("a", "10.00 ms", "missing", "1.000", "1.000", "<= 1.30", "NO")}
        << QStringList{"a|10.00 ms|missing|1.000|1.000|<= 1.30|NO (baseline missing or zero)"} << 1;
    // Both runs say "yes" and the median, (1.110 + 1.000) / 2 = 1.055, is within the goal. The
    // figure still fails, because "-" is accepted only when no run of that figure has a baseline.
    QTest::newRow("a baseline missing from one of two runs")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.100", "1.110", "<= 1.30", "yes"),
                       figure("a", "10.00 ms", "-", "1.000", "1.000", "<= 1.30", "yes")}
        << QStringList{"a|10.00 ms|9.00 ms|1.000|1.055|<= 1.30|NO (baseline missing or zero)"} << 1;
    // 1.110 is within 1.30, but the NO is kept and not recalculated into a yes.
    QTest::newRow("a program's own verdict of a missed goal stands")
        << QStringList{figure("a", "10.00 ms", "9.00 ms", "1.010", "1.110", "<= 1.30", "NO")}
        << QStringList{"a|10.00 ms|9.00 ms|1.010|1.110|<= 1.30|NO"} << 1;
}

void TestBenchTable::judgesTheFigures()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    QFETCH(int, exitCode);

    const QString script = QFINDTESTDATA("../../scripts/bench");
    QVERIFY2(!script.isEmpty(), "scripts/bench not found beside the tests' sources");
    QTemporaryFile input;
    QVERIFY(input.open());
    input.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // The script reads the file by name from another process, so buffered text has to be written
    // out before it starts.
    input.flush();

    QProcess bench;
    bench.start(QStringLiteral("bash"), {script, QStringLiteral("--markdown"), QStringLiteral("--table"), input.fileName()});
    // Also false when bash could not be started at all.
    QVERIFY(bench.waitForFinished(30000));
    QCOMPARE(bench.exitStatus(), QProcess::NormalExit);

    // The table's rows after its header and separator, cells joined by "|".
    QStringList shown;
    const QStringList out = QString::fromUtf8(bench.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : out) {
        if (!line.startsWith(QLatin1String("| ")))
            continue;
        // Cuts the leading "| " and the closing " |", four characters in all: "| a | yes |"
        // becomes "a | yes", then the cells a and yes.
        QStringList cells = line.mid(2, line.size() - 4).split(QStringLiteral(" | "));
        shown << cells.join(QLatin1Char('|'));
    }
    QVERIFY2(shown.size() >= 1 && shown.first().startsWith(QLatin1String("figure|")), qPrintable(out.join('\n')));
    // Only the header is dropped here, so the separator line must already have failed the "| "
    // test above. Order and number of rows count too.
    QCOMPARE(shown.mid(1), rows);
    QCOMPARE(bench.exitCode(), exitCode);
}

QTEST_MAIN(TestBenchTable)
#include "tst_bench_table.moc"
