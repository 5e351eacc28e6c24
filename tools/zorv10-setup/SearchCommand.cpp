// search: the search window's routines on the channels named (all kinds when none is), round by
// round as the window runs them, with their progress on standard error and each device found on
// standard output; Ctrl+C stops the search as the window's stop button does.
#include "Commands.h"
#include "CommandLine.h"
#include "SetupCommon.h"

#include "driver/SettingsKeys.h"
#include "search/PortKeys.h"
#include "search/SearchChannels.h"
#include "search/SearchModelItem.h"
#include "search/SearchPortModel.h"
#include "search/SearchRoutine.h"
#include "search/SearchThreads.h"

#include <json/value.h>
#include <json/writer.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

QString searchHelp()
{
    return tr("Использование: zorv10-setup search [--serial ПОРТ]... [--usb] [--network] [--json]\n"
              "Ищет ККТ, как окно поиска: на названных последовательных портах, по USB и в локальной сети\n"
              "(везде, если ничего не названо). Ход поиска - в стандартный поток ошибок; каждая найденная ККТ -\n"
              "строка в стандартный вывод: её данные и настройки для подключения к ней. Ctrl+C прекращает поиск.\n"
              "  --serial ПОРТ       искать на этом последовательном порту (можно повторять)\n"
              "  --usb               искать по USB\n"
              "  --network           искать в локальной сети\n"
              "  --json              печатать каждую ККТ одним объектом JSON в строке\n");
}

// The handler and the main loop share only this flag. Nothing resets it, which suits a process
// that runs one search.
volatile std::sig_atomic_t g_interrupted = 0;

// A signal can arrive in the middle of any call, so the handler does no more than set the flag;
// the timer in Search acts on it later.
void onInterrupt(int)
{
    g_interrupted = 1;
}

struct Wanted {
    QStringList serial;
    bool usb = false;
    bool network = false;
    // No kind named means all kinds. Naming one, such as --usb alone, leaves the others out.
    bool all() const { return serial.isEmpty() && !usb && !network; }
};

// The rows the window would offer, of the kinds wanted; throws CommandFailure for a serial
// port the driver does not know.
QList<SearchModelItem *> rowsFor(const SearchChannels &channels, const Wanted &wanted)
{
    QList<SearchModelItem *> rows;
    const QMap<QString, QString> &bauds = channels.baudRates;
    // USB and network rows are left out without a message when the driver does not offer that
    // kind. A serial port named by the user throws instead.
    if ((wanted.all() || wanted.usb) && channels.ports.contains(PortKey::Usb)) {
        for (const QString &key : usbKeyOrder(channels.usbDevices.keys()))
            rows << new UsbSearchModelItem(key, channels.usbDevices.value(key), bauds);
    }
    if (channels.ports.contains(PortKey::Serial)) {
        for (const QString &port : wanted.serial) {
            if (!channels.comFiles.contains(port)) {
                // The rows made so far have no other owner at this point, so they are freed before
                // the throw.
                qDeleteAll(rows);
                throw CommandFailure{Exit::Failed, tr("последовательный порт %1 не найден; есть: %2")
                                                       .arg(port, QStringList(channels.comFiles.keys()).join(QStringLiteral(", ")))};
            }
            rows << new ComSearchModelItem(port, channels.comFiles.value(port), bauds);
        }
        if (wanted.all()) {
            for (auto it = channels.comFiles.cbegin(); it != channels.comFiles.cend(); ++it)
                rows << new ComSearchModelItem(it.key(), it.value(), bauds);
        }
    } else if (!wanted.serial.isEmpty()) {
        throw CommandFailure{Exit::Failed, tr("драйвер не предлагает поиск на последовательных портах")};
    }
    if ((wanted.all() || wanted.network) && channels.ports.contains(PortKey::Tcp))
        rows << new TcpSearchModelItem;
    return rows;
}

// "name, №serial, версия: version, mode", as the search's device text has it.
void splitInfo(const QString &info, QString *name, QString *serial)
{
    // In "Касса, №123, версия: 4.5, ФИСК." number is 5 and version is 11, so the serial is the 3
    // characters from index 8, "123". The last ", №" is taken, so a name that contains the same
    // characters stays whole. Without either mark the serial is empty, and without ", №" the whole
    // text becomes the name.
    const int number = info.lastIndexOf(QStringLiteral(", №"));
    const int version = info.indexOf(QStringLiteral(", версия: "), number);
    *name = number < 0 ? info : info.left(number);
    *serial = number < 0 || version < 0 ? QString() : info.mid(number + 3, version - number - 3);
}

// Runs the model's rows through pool threads and handles their signals on the thread that made
// this object. It declares no signals or slots of its own; being a QObject gives the connected
// lambdas a context, so they run on this thread and can use the counters and sets without a lock.
class Search : public QObject
{
public:
    Search(SearchPortModel *model, bool json, bool terminal) : m_model(model), m_json(json), m_terminal(terminal)
    {
        m_poll.setInterval(50);
        // Fires only while an event loop runs, which here is the loop in runRound. A stop is
        // therefore noticed within about 50 ms, raises the round's cancel flag for its routines,
        // and keeps run() from starting another round.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (g_interrupted && !m_stopped) {
                m_stopped = true;
                if (m_cancel)
                    *m_cancel = true;
            }
        });
    }

    // Round after round until the last or a stop; true when it was stopped.
    bool run()
    {
        // The highest stage among the rows is the number of the last round. With no rows it stays
        // 0, and that single round finds nothing to do.
        int lastRound = 0;
        for (const SearchModelItem *item : m_model->items())
            lastRound = std::max(lastRound, item->stage());
        m_poll.start();
        for (int round = 0; round <= lastRound && !m_stopped; ++round)
            runRound(round);
        m_poll.stop();
        // Ends the bar's line, so that a message printed after the search starts on a line of its
        // own.
        if (m_terminal)
            sayProgress(QString());
        return m_stopped;
    }

    int found() const { return m_found; }

private:
    void runRound(int round)
    {
        const QList<int> rows = m_model->roundRows(round);
        if (rows.isEmpty())
            return;
        // Each round has its own flag, shared with its routines, so it lives as long as the last
        // of them that holds it.
        m_cancel = std::make_shared<std::atomic_bool>(false);
        QThreadPool &pool = searchThreadPool();
        // One thread for each row of the round, up to kSearchMaxThreads.
        pool.setMaxThreadCount(std::clamp(int(rows.size()), 1, kSearchMaxThreads));
        QEventLoop loop;
        for (const int row : rows) {
            auto *routine = new SearchRoutine(row, m_model->item(row)->searchSettings(), QString(), m_cancel);
            connect(routine, &SearchRoutine::started, this, [this](int i) { m_model->rowStarted(i); });
            connect(routine, &SearchRoutine::updated, this, [this](int i, QString c) { m_model->setRowComment(i, c); });
            connect(routine, &SearchRoutine::iteration, this,
                    [this](int i, QMap<QString, QString> s) { m_model->setRowSettings(i, s); });
            connect(routine, &SearchRoutine::failed, this, [this](int i, QString r) { m_model->setRowFailed(i, r); });
            // The routine waits until the device is printed before it closes the connection.
            connect(routine, &SearchRoutine::found, this, [this](int i, QString info) { onFound(i, info); },
                    Qt::BlockingQueuedConnection);
            // The loop is captured by reference, which works because runRound does not leave
            // before this slot has run for the last row.
            connect(routine, &SearchRoutine::finished, this, [this, &loop](int i) {
                m_model->setRowFinished(i);
                m_running.remove(i);
                ++m_done;
                tellFinished(i);
                if (m_running.isEmpty())
                    loop.quit();
            });
            // The row is entered before its routine starts. The finished slots run only inside
            // loop.exec(), when all rows of the round are already in the set, so the set cannot
            // become empty early and end the loop.
            m_running.insert(row);
            startSearchRoutine(pool, routine);
        }
        // The loop has to run before the wait below. A routine that reports a device blocks until
        // onFound returns, and onFound needs this loop; waiting for the threads first would
        // deadlock.
        loop.exec();
        waitForSearchThreads();
    }

    // Runs on the main thread while the routine that found the device is blocked, so the
    // connection stays open until the line is out.
    void onFound(int row, const QString &info)
    {
        const SearchModelItem *item = m_model->item(row);
        if (!item)
            return;
        const QMap<QString, QString> settings = item->settings;
        if (settings.value(Key::Port) == PortKey::Tcp) {
            // A device answers the broadcast of its network and the limited broadcast alike.
            const QString key = settings.value(Key::IPAddress) + QLatin1Char(':') + settings.value(Key::IPPort);
            // A repeated answer from the same address and port is neither printed nor counted, and
            // its row is not marked as found. The set is kept across rounds.
            if (m_tcpFound.contains(key))
                return;
            m_tcpFound.insert(key);
        }
        m_model->setRowFound(row);
        ++m_found;
        QString name;
        QString serial;
        splitInfo(info, &name, &serial);
        // Plain output is the device text, a tab, then key=value pairs separated by spaces, in key
        // order because QMap iterates sorted.
        if (!m_json) {
            QStringList keys;
            for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                keys << it.key() + QLatin1Char('=') + it.value();
            printLine(info + QLatin1Char('\t') + keys.join(QLatin1Char(' ')));
            return;
        }
        Json::Value object(Json::objectValue);
        object["model"] = settings.value(Key::Model).toStdString();
        object["name"] = name.toStdString();
        object["serial"] = serial.toStdString();
        object["info"] = info.toStdString();
        Json::Value keys(Json::objectValue);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            keys[it.key().toStdString()] = it.value().toStdString();
        object["settings"] = keys;
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        printLine(QString::fromStdString(Json::writeString(builder, object)));
    }

    // A bar on a terminal; a line per channel otherwise, for a log.
    void tellFinished(int row)
    {
        const SearchModelItem *item = m_model->item(row);
        const int total = m_model->rowCount();
        if (!m_terminal) {
            // Name and status go in through one arg call, so a "%1" inside the name is not taken
            // for a place to fill.
            sayLine(tr("[%1/%2] %3: %4").arg(m_done).arg(total).arg(item->name(), item->statusText()));
            return;
        }
        constexpr int width = 30;
        // With 3 of 8 rows done, 3 * 30 / 8 gives 11 marks and 19 spaces. Multiplying first keeps
        // the integer division from giving 0 until the end, and a total of 0 draws a full bar.
        const int filled = total ? m_done * width / total : width;
        sayProgress(QStringLiteral("[%1%2] %3/%4")
                        .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char(' ')))
                        .arg(m_done).arg(total));
    }

    static void sayLine(const QString &line)
    {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    }

    // The bar drawn over itself; an empty text ends it with a line break.
    static void sayProgress(const QString &bar)
    {
        // The carriage return moves back to the start of the line without a new one. The bar has a
        // fixed width and the counts do not shrink, so each drawing covers the one before.
        const QByteArray bytes = bar.isEmpty() ? QByteArray("\n") : ("\r" + bar).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }

    // Not owned; the model has to outlive the search, as it does in runSearch.
    SearchPortModel *m_model;
    const bool m_json;
    const bool m_terminal;
    std::shared_ptr<std::atomic_bool> m_cancel;
    // Rows of the current round whose finished signal has not been handled yet.
    QSet<int> m_running;
    QSet<QString> m_tcpFound;
    QTimer m_poll;
    bool m_stopped = false;
    // Counts over all rounds, since the progress total is the row count of the whole model.
    int m_done = 0;
    int m_found = 0;
};

} // namespace

int runSearch(const QStringList &arguments)
{
    CommandLine line(searchHelp());
    line.addValue(QStringLiteral("serial"), QStringLiteral("port"));
    line.addFlag(QStringLiteral("usb"));
    line.addFlag(QStringLiteral("network"));
    line.addFlag(QStringLiteral("json"));
    if (!line.parse(arguments))
        return Exit::Done;
    Wanted wanted;
    wanted.serial = line.values(QStringLiteral("serial"));
    wanted.usb = line.isSet(QStringLiteral("usb"));
    wanted.network = line.isSet(QStringLiteral("network"));

    SearchChannels channels;
    try {
        channels = SearchChannels::read(QString());
    } catch (const std::exception &e) {
        throw CommandFailure{Exit::Failed, QString::fromUtf8(e.what())};
    }
    SearchPortModel model(rowsFor(channels, wanted));
    // The iteration signal carries a settings map from a pool thread, and Qt must know a type to
    // queue it, so this comes before the first round.
    registerSettingsMapType();

    // Set only now, so Ctrl+C during the channel reading above still ends the process at once.
    // With no flags given the handler stays in place, and a second Ctrl+C just sets the flag
    // again.
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Only standard error decides between bar and lines; redirecting standard output does not
    // change the progress.
    Search search(&model, line.isSet(QStringLiteral("json")), isatty(STDERR_FILENO) == 1);
    const bool stopped = search.run();
    // Devices printed before the stop remain in the output; only the exit code tells that the
    // search was cut short.
    if (stopped) {
        sayError(tr("поиск остановлен"));
        return Exit::Stopped;
    }
    // Finding nothing is a completed search: there is a message on standard error, but the exit
    // code is still Done.
    if (search.found() == 0)
        sayError(tr("ККТ не найдена"));
    return Exit::Done;
}
