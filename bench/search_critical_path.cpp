// The device search's wall time against its ideal: per round the longest probe chain, summed over
// the rounds. A chain is timed alone (the routine run by itself, nothing else on the driver
// core); the longest chains of a round are those with the most probes, read from the driver
// core's trace of a first search. Nothing of the dialog's own waiting is in the ideal.
// Measured on mixed ports (8, 32 and 128 serial ports plus the USB rows) and on silent ones
// (128 and 256, every chain as long as it can be), search and ideal interleaved.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "search_world.h"

#include "search/SearchModelItem.h"
#include "search/SearchPortModel.h"
#include "search/SearchRoutine.h"
#include "search/SearchThreads.h"

#include <QApplication>
#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sched.h>
#include <vector>

namespace {

// A port that nothing answers waits for its reply time-out; 30 ms is short of a real one.
constexpr int ProbeMs = 30;
constexpr int Repeats = 3;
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

using Chain = QMap<QString, QString>;

// Per round, the chains with the most probes in the trace of the search just run.
std::vector<std::vector<Chain>> longestChains(ZorvSearchDialog &dialog)
{
    const std::map<QString, int> probes = probesPerChannel();
    auto *model = qobject_cast<SearchPortModel *>(SearchBench::child<QTableView>(dialog, "twPorts")->model());
    std::map<int, std::vector<std::pair<int, Chain>>> rounds;
    for (const SearchModelItem *item : model->items()) {
        if (!item->checked)
            continue;
        const Chain settings = item->searchSettings();
        const QString channel = settings.value(QStringLiteral("ComFile"), settings.value(QStringLiteral("UsbDevicePath")));
        const auto found = probes.find(channel);
        rounds[item->stage()].push_back({found == probes.end() ? 0 : found->second, settings});
    }
    std::vector<std::vector<Chain>> chains;
    for (auto &round : rounds) {
        auto &rows = round.second;
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<Chain> longest;
        for (size_t i = 0; i < rows.size() && i < size_t(CandidatesPerRound); ++i)
            longest.push_back(rows[i].second);
        chains.push_back(longest);
    }
    return chains;
}

double idealMs(const std::vector<std::vector<Chain>> &chains, int ports, SearchBench::Ports kind)
{
    double sum = 0;
    for (const std::vector<Chain> &round : chains) {
        double longest = 0;
        for (const Chain &chain : round) {
            SearchBench::resetWorld(ports, kind, ProbeMs);
            longest = std::max(longest, soloMs(chain));
        }
        sum += longest;
    }
    return sum;
}

// The same routines started round by round on a bare pool of a thread each, with no dialog:
// what running them together costs the driver core itself, beside the ideal.
double barePoolMs(ZorvSearchDialog &dialog, int ports, SearchBench::Ports kind)
{
    auto *model = qobject_cast<SearchPortModel *>(SearchBench::child<QTableView>(dialog, "twPorts")->model());
    std::map<int, std::vector<Chain>> rounds;
    for (const SearchModelItem *item : model->items()) {
        if (item->checked)
            rounds[item->stage()].push_back(item->searchSettings());
    }
    SearchBench::resetWorld(ports, kind, ProbeMs);
    QThreadPool pool;
    QElapsedTimer timer;
    timer.start();
    for (const auto &round : rounds) {
        pool.setMaxThreadCount(std::min(int(round.second.size()), kSearchMaxThreads));
        for (const auto &settings : round.second)
            startSearchRoutine(pool, new SearchRoutine(0, settings, QString()));
        pool.waitForDone();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    waitForSearchThreads(); // the routines ended are deleted
    return ms;
}

bool measure(int ports, SearchBench::Ports kind, double goal)
{
    SearchBench::resetWorld(ports, kind, ProbeMs);
    ZorvSearchDialog dialog(SearchChannels::read(QString()), QString(), nullptr);
    SearchBench::uncheckTcp(dialog);
    SearchBench::runSearch(dialog); // its trace tells the longest chains
    const std::vector<std::vector<Chain>> chains = longestChains(dialog);
    BenchFigure figure;
    figure.name = "search, " + std::to_string(ports) + " " + SearchBench::portsName(kind)
                  + " serial ports: wall time / longest probe chains";
    figure.unit = "ms";
    figure.goal = goal;
    runInterleaved(
        figure, Repeats,
        [&] {
            SearchBench::resetWorld(ports, kind, ProbeMs);
            return SearchBench::runSearch(dialog);
        },
        [&] { return idealMs(chains, ports, kind); });
    std::printf("  (the same routines on a bare pool of a thread each, round by round, no dialog: %.0f ms)\n",
                barePoolMs(dialog, ports, kind));
    return reportBench(figure);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof cores, &cores);
    std::printf("search pool: a thread per routine of a round, up to %d; %d cores; every probe %d ms\n",
                kSearchMaxThreads, CPU_COUNT(&cores), ProbeMs);
    using SearchBench::Ports;
    bool met = true;
    for (const int ports : {8, 32, 128})
        met = measure(ports, Ports::Mixed, 1.10) && met;
    met = measure(128, Ports::Silent, 1.10) && met;
    met = measure(256, Ports::Silent, 1.20) && met;
    searchThreadPool().waitForDone();
    zorvsim_reset();
    return met ? 0 : 1;
}
