// Preloaded (LD_PRELOAD) into an example host by the examples test, so that a host that knows
// nothing of tests is driven as a user would drive it. Once Qt's application object exists it
// does the steps of ZORV_HOST_STEPS in order, each on a widget or action found by object name
// in the active modal window, or in the shown top-level windows when none is modal:
//   "name"        presses that button or triggers that action
//   "name=text"   types the text into that line edit
// A step waits until its target is shown and enabled, and until the window's model list is
// filled (the properties dialog loads its lists after it appears). So that no test hangs, a
// host that is still up half a minute (ZORV_HOST_QUIET_SECONDS) after the last thing done (a step that finds nothing to
// act on, or a last step after which the host does not end) is ended with exit code 3 and a
// line on stderr naming the step and the windows still up; a watchdog thread of its own does
// it also when the host's GUI thread is blocked.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int pollMs = 50;
// ZORV_HOST_QUIET_SECONDS sets another, for a test of the driver itself.
const std::chrono::seconds quietLimit = [] {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZORV_HOST_QUIET_SECONDS", &ok);
    return std::chrono::seconds(ok && seconds > 0 ? seconds : 30);
}();
// How long the GUI thread has to answer the watchdog before the watchdog ends the host itself.
constexpr auto answerLimit = std::chrono::seconds(5);

struct Step {
    QString name;
    QString text;
    bool types = false;
};

QList<Step> readSteps()
{
    QList<Step> steps;
    const QStringList pieces = QString::fromUtf8(qgetenv("ZORV_HOST_STEPS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const int equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            steps.append({piece, {}, false});
        else
            steps.append({piece.left(equals), piece.mid(equals + 1), true});
    }
    return steps;
}

bool stillLoading(QWidget *window)
{
    const auto *models = window->findChild<QComboBox *>(QStringLiteral("cmbModel"));
    return models && models->count() == 0;
}

QList<QWidget *> windowsToSearch()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return {modal};
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.append(w);
    }
    return shown;
}

// Does the step when its target is ready; the action runs from the event loop, so that a
// dialog it opens does not run inside this poll.
bool tryStep(const Step &step)
{
    for (QWidget *window : windowsToSearch()) {
        if (stillLoading(window))
            continue;
        if (step.types) {
            auto *edit = window->findChild<QLineEdit *>(step.name);
            if (edit && edit->isVisible()) {
                edit->setText(step.text);
                return true;
            }
            continue;
        }
        if (auto *button = window->findChild<QAbstractButton *>(step.name)) {
            if (button->isVisible() && button->isEnabled()) {
                QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
                return true;
            }
        }
        if (auto *action = window->findChild<QAction *>(step.name)) {
            if (action->isEnabled()) {
                QMetaObject::invokeMethod(action, [action] { action->trigger(); }, Qt::QueuedConnection);
                return true;
            }
        }
    }
    return false;
}

// The steps not done yet and the last one done: GUI thread only.
QList<Step> pending;
QString lastDone;
// When the last step was done (or the driving started), read by the watchdog.
std::atomic<Clock::rep> lastProgress{0};

void noteProgress()
{
    lastProgress = Clock::now().time_since_epoch().count();
}

QString windowsUp()
{
    QStringList windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    }
    return windows.isEmpty() ? QStringLiteral("none") : windows.join(QStringLiteral(", "));
}

[[noreturn]] void endHost(const QString &why)
{
    std::fprintf(stderr, "host driver: %s\n", why.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(3);
}

// On the GUI thread, once nothing has happened for the quiet limit.
void endStuckHost()
{
    const auto seconds = static_cast<int>(quietLimit.count());
    if (!pending.isEmpty()) {
        endHost(QStringLiteral("nothing to act on for the step \"%1\" in %2 s; windows up: %3")
                    .arg(pending.first().name)
                    .arg(seconds)
                    .arg(windowsUp()));
    }
    endHost(QStringLiteral("the host is still up %1 s after the last step \"%2\"; windows up: %3")
                .arg(seconds)
                .arg(lastDone, windowsUp()));
}

void watch()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (Clock::now() - Clock::time_point(Clock::duration(lastProgress.load())) < quietLimit)
            continue;
        QMetaObject::invokeMethod(QCoreApplication::instance(), endStuckHost, Qt::QueuedConnection);
        std::this_thread::sleep_for(answerLimit);
        endHost(QStringLiteral("the host's GUI thread does not answer, %1 s after the last step")
                    .arg((quietLimit + answerLimit).count()));
    }
}

void startDriving()
{
    // Widgets need a QApplication; a host with a bare QCoreApplication has nothing to drive.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    pending = readSteps();
    if (pending.isEmpty())
        return;
    noteProgress();
    std::thread(watch).detach();
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (!tryStep(pending.first()))
            return;
        lastDone = pending.takeFirst().name;
        noteProgress();
        if (pending.isEmpty())
            timer->stop();
    });
    timer->start(pollMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
