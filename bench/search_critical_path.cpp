// The device search's wall time against its critical path: 8 serial ports and 2 USB devices,
// every probe 30 ms. The critical path is, per round, the time its routines need on the pool's
// threads (measured one by one in this run), plus one polling interval.
#include "search/SearchTestSupport.h"

#include "search/SearchModelItem.h"
#include "search/SearchPortModel.h"
#include "search/SearchRoutine.h"
#include "search/ZorvSearchDialog.h"

#include <zorv10_sim.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int ProbeMs = 30;
constexpr int PollMs = 200;
constexpr double Goal = 1.2;
constexpr int Searches = 3;

QJsonObject choice(const QString &key, const QString &description)
{
    return QJsonObject{{"key", key}, {"description", description}};
}

QByteArray world()
{
    QJsonArray coms;
    QJsonArray serialPorts;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("/dev/ttyS%1").arg(i);
        coms.append(choice(name, QStringLiteral("ttyS%1").arg(i)));
        serialPorts.append(QJsonObject{{"name", name}, {"state", "free"}});
    }
    const auto device = [](int model, const QJsonObject &channel) {
        return QJsonObject{{"model", model}, {"name", "ЗОРВ-Ф"}, {"serial", "1"}, {"version", "1"}, {"channel", channel}};
    };
    // Devices found at different points make routines of different lengths.
    const QJsonArray devices{
        device(62, QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS2"}, {"baudRate", 57600}}),
        device(63, QJsonObject{{"port", 0}, {"comFile", "/dev/ttyS5"}, {"baudRate", 38400}}),
        device(61, QJsonObject{{"port", 1}, {"usbDevicePath", "/dev/bus/usb/001/004"}}),
    };
    const QJsonObject w{
        {"lists", QJsonObject{{"Port", QJsonArray{choice("0", "COM"), choice("1", "USB"), choice("2", "TCP/IP")}},
                              {"UsbDevicePath", QJsonArray{choice("auto", "USB"), choice("/dev/bus/usb/001/004", "USB 1-4")}},
                              {"ExistedComFiles", coms}}},
        {"serialPorts", serialPorts},
        {"devices", devices}};
    return QJsonDocument(w).toJson(QJsonDocument::Compact);
}

void resetWorld()
{
    zorvsim_reset();
    zorvsim_load_world(world().constData());
    zorvsim_set_delay("libzorv_open", ProbeMs);
}

// The shortest time n routines of these lengths need on `threads` threads, each taken by the
// first thread free, longest first.
qint64 roundTime(std::vector<qint64> lengths, int threads)
{
    std::sort(lengths.rbegin(), lengths.rend());
    std::vector<qint64> busy(static_cast<size_t>(std::max(threads, 1)), 0);
    for (const qint64 length : lengths)
        *std::min_element(busy.begin(), busy.end()) += length;
    return *std::max_element(busy.begin(), busy.end());
}

qint64 soloTime(const QMap<QString, QString> &settings)
{
    resetWorld();
    SearchRoutine routine(0, settings, QString());
    routine.setAutoDelete(false);
    QElapsedTimer timer;
    timer.start();
    routine.run();
    return timer.elapsed();
}

template <typename T> T *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

qint64 searchTime(const SearchTest::SilentPort &silent)
{
    resetWorld();
    ZorvSearchDialog dialog(QString(), nullptr);
    dialog.setScanTargets(silent.source());
    QAbstractItemModel *model = child<QTableView>(dialog, "twPorts")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == QLatin1String("TCP/IP"))
            model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    }
    QPushButton *search = child<QPushButton>(dialog, "pbtnSearch");
    QElapsedTimer timer;
    timer.start();
    search->click();
    while (!search->isEnabled() && timer.elapsed() < 60000)
        QTest::qWait(1);
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const SearchTest::SilentPort silent;
    resetWorld();
    std::map<int, std::vector<qint64>> rounds;
    int threads = 0;
    {
        // The rows exactly as the dialog builds them, each routine timed alone.
        ZorvSearchDialog dialog(QString(), nullptr);
        auto *model = qobject_cast<SearchPortModel *>(child<QTableView>(dialog, "twPorts")->model());
        for (const SearchModelItem *item : model->items()) {
            if (item->kind() == SearchModelItem::Tcp)
                continue;
            const qint64 ms = soloTime(item->searchSettings());
            std::printf("routine %-28s round %d  alone %5lld ms\n", qPrintable(item->name()), item->stage(),
                        static_cast<long long>(ms));
            rounds[item->stage()].push_back(ms);
        }
        threads = std::max(QThreadPool::globalInstance()->maxThreadCount(), 5);
    }
    qint64 critical = 0;
    for (const auto &round : rounds)
        critical += roundTime(round.second, threads) + PollMs;
    std::printf("pool threads %d, critical path %lld ms (%zu rounds with routines)\n", threads,
                static_cast<long long>(critical), rounds.size());

    std::vector<double> ratios;
    for (int i = 0; i < Searches; ++i) {
        const qint64 wall = searchTime(silent);
        ratios.push_back(double(wall) / double(critical));
        std::printf("search %d: wall %lld ms, ratio %.3f\n", i + 1, static_cast<long long>(wall), ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("search_critical_path: median ratio %.3f (goal <= %.2f): %s\n", median, Goal,
                median <= Goal ? "met" : "NOT met");
    QThreadPool::globalInstance()->waitForDone();
    zorvsim_reset();
    return median <= Goal ? 0 : 1;
}
