// The device search's wall time against its ideal: per round the longest probe chain, summed over
// the rounds. A chain is timed alone (the routine run by itself, nothing else on the driver
// core); the longest chains of a round are those with the most probes, read from the driver
// core's trace of the search just run. Nothing of the dialog's own waiting is in the ideal.
// Measured at 8, 32 and 128 serial ports (plus the USB rows), search and ideal interleaved.
#include "BenchReport.h"
#include "QuietOffscreen.h"
#include "search_world.h"

#include "driver/ThreadPool.h"
#include "search/SearchModelItem.h"
#include "search/SearchPortModel.h"
#include "search/SearchRoutine.h"

#include <QApplication>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// A port that nothing answers waits for its reply time-out; 30 ms is short of a real one.
constexpr int ProbeMs = 30;
constexpr int Repeats = 3;
constexpr double Goal = 1.1;
// Chains timed alone per round: the two with the most probes (all probes wait alike).
constexpr int CandidatesPerRound = 2;

double soloMs(const QMap<QString, QString> &settings)
{
    SearchRoutine routine(0, settings, QString());
    routine.setAutoDelete(false);
    QElapsedTimer timer;
    timer.start();
    routine.run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Probes per channel ("ComFile" or "UsbDevicePath" value) in the trace of the search just run.
std::map<QString, int> probesPerChannel()
{
    static const QRegularExpression channelSet(
        QStringLiteral("^(\\d+) libzorv_set_single_setting\\(\"(?:ComFile|UsbDevicePath)\", \"([^\"]*)\"\\)"));
    static const QRegularExpression open(QStringLiteral("^(\\d+) libzorv_open\\("));
    std::map<int, QString> channelOf;
    std::map<int, int> opens;
    for (const QString &line : QString::fromUtf8(zorvsim_trace()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch set = channelSet.match(line);
        if (set.hasMatch())
            channelOf[set.captured(1).toInt()] = set.captured(2);
        const QRegularExpressionMatch o = open.match(line);
        if (o.hasMatch())
            ++opens[o.captured(1).toInt()];
    }
    std::map<QString, int> probes;
    for (const auto &handle : opens)
        probes[channelOf[handle.first]] += handle.second;
    return probes;
}

double idealMs(ZorvSearchDialog &dialog, int ports)
{
    const std::map<QString, int> probes = probesPerChannel();
    auto *model = qobject_cast<SearchPortModel *>(SearchBench::child<QTableView>(dialog, "twPorts")->model());
    std::map<int, std::vector<std::pair<int, QMap<QString, QString>>>> rounds;
    for (const SearchModelItem *item : model->items()) {
        if (!item->checked)
            continue;
        const QMap<QString, QString> settings = item->searchSettings();
        const QString channel = settings.value(QStringLiteral("ComFile"), settings.value(QStringLiteral("UsbDevicePath")));
        const auto found = probes.find(channel);
        rounds[item->stage()].push_back({found == probes.end() ? 0 : found->second, settings});
    }
    double sum = 0;
    for (auto &round : rounds) {
        auto &rows = round.second;
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        double longest = 0;
        for (size_t i = 0; i < rows.size() && i < size_t(CandidatesPerRound); ++i) {
            SearchBench::resetWorld(ports, ProbeMs);
            longest = std::max(longest, soloMs(rows[i].second));
        }
        sum += longest;
    }
    return sum;
}

// The same routines started round by round on a bare pool of as many threads, with no dialog:
// what running them together costs the driver core itself, beside the ideal.
double barePoolMs(ZorvSearchDialog &dialog, int ports)
{
    auto *model = qobject_cast<SearchPortModel *>(SearchBench::child<QTableView>(dialog, "twPorts")->model());
    std::map<int, std::vector<QMap<QString, QString>>> rounds;
    for (const SearchModelItem *item : model->items()) {
        if (item->checked)
            rounds[item->stage()].push_back(item->searchSettings());
    }
    SearchBench::resetWorld(ports, ProbeMs);
    QThreadPool pool;
    pool.setMaxThreadCount(kLibraryPoolThreads);
    QElapsedTimer timer;
    timer.start();
    for (const auto &round : rounds) {
        for (const auto &settings : round.second)
            pool.start(new SearchRoutine(0, settings, QString()));
        pool.waitForDone();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

bool measure(int ports)
{
    SearchBench::resetWorld(ports, ProbeMs);
    ZorvSearchDialog dialog(QString(), nullptr);
    SearchBench::uncheckTcp(dialog);
    SearchBench::runSearch(dialog); // warm-up: the pool's threads are made
    BenchFigure figure;
    figure.name = "search, " + std::to_string(ports) + " serial ports: wall time / longest probe chains";
    figure.unit = "ms";
    figure.goal = Goal;
    for (int i = 0; i < Repeats; ++i) {
        SearchBench::resetWorld(ports, ProbeMs);
        figure.ours.push_back(SearchBench::runSearch(dialog));
        figure.baseline.push_back(idealMs(dialog, ports));
    }
    std::printf("  (the same routines on a bare pool of %d threads, round by round, no dialog: %.0f ms)\n",
                kLibraryPoolThreads, barePoolMs(dialog, ports));
    return reportBench(figure);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreen();
    std::printf("library pool: %d threads, %d cores; every probe %d ms\n", libraryThreadPool().maxThreadCount(),
                QThread::idealThreadCount(), ProbeMs);
    bool met = true;
    for (const int ports : {8, 32, 128})
        met = measure(ports) && met;
    libraryThreadPool().waitForDone();
    zorvsim_reset();
    return met ? 0 : 1;
}
