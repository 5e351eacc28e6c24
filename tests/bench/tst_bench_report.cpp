// The benches' common report: a ratio is judged only against a baseline measured in every
// repeat, above zero; a figure without a baseline is judged on its own.
#include "../../bench/BenchReport.h"

#include <QTest>

// Checks how reportBench judges a figure against a goal of 2. Each data row gives the measured
// values, the baseline and whether a baseline is required; the one test builds a BenchFigure from
// them and compares the returned verdict. A baseline with a zero or a lacking repeat has to count
// as a missed goal, even where it is not required.
class TestBenchReport : public QObject
{
    Q_OBJECT

private slots:
    void judgesTheBaseline_data();
    void judgesTheBaseline();
};

void TestBenchReport::judgesTheBaseline_data()
{
    QTest::addColumn<std::vector<double>>("ours");
    QTest::addColumn<std::vector<double>>("baseline");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("met"); // goal: ratio (or figure) <= 2

    QTest::newRow("a ratio within the goal") << std::vector<double>{3, 3} << std::vector<double>{2, 2} << true << true;
    // 5 / 2 is 2.5 in both repeats, above 2; the row before stays within it at 3 / 2 = 1.5.
    QTest::newRow("a ratio beyond it") << std::vector<double>{5, 5} << std::vector<double>{2, 2} << true << false;
    QTest::newRow("a zero baseline") << std::vector<double>{3, 3} << std::vector<double>{0, 0} << true << false;
    QTest::newRow("one zero repeat of the baseline") << std::vector<double>{3, 3} << std::vector<double>{2, 0} << false << false;
    QTest::newRow("a repeat without its baseline") << std::vector<double>{3, 3} << std::vector<double>{2} << false << false;
    QTest::newRow("a required baseline missing") << std::vector<double>{1, 1} << std::vector<double>{} << true << false;
    // Differs from the row above only in the flag: with no baseline required, the value 1 itself
    // is held against 2.
    QTest::newRow("a figure of its own") << std::vector<double>{1, 1} << std::vector<double>{} << false << true;
}

void TestBenchReport::judgesTheBaseline()
{
    QFETCH(std::vector<double>, ours);
    QFETCH(std::vector<double>, baseline);
    QFETCH(bool, required);
    QFETCH(bool, met);

    BenchFigure figure{"figure", "ms", ours, baseline, 2.0};
    figure.baselineRequired = required;
    QCOMPARE(reportBench(figure), met);
}

QTEST_MAIN(TestBenchReport)
#include "tst_bench_report.moc"
