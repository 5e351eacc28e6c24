// Preloaded (LD_PRELOAD) into an example host by the examples test, so that a host that knows
// nothing of tests is driven as a user would drive it. Once Qt's application object exists it
// does the steps of ZORV_HOST_STEPS in order, each on a widget or action found by object name
// in the active modal window, or in the shown top-level windows when none is modal:
//   "name"        presses that button or triggers that action
//   "name=text"   types the text into that line edit
// A step waits until its target is shown and enabled, and until the window's model list is
// filled (the properties dialog loads its lists after it appears). A step that finds nothing
// to act on within half a minute ends the host with exit code 3, so that no test hangs.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int pollMs = 50;
constexpr qint64 stepTimeoutMs = 30000;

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

void startDriving()
{
    // Widgets need a QApplication; a host with a bare QCoreApplication has nothing to drive.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto steps = std::make_shared<QList<Step>>(readSteps());
    if (steps->isEmpty())
        return;
    auto *timer = new QTimer(QCoreApplication::instance());
    auto sinceLastStep = std::make_shared<QElapsedTimer>();
    sinceLastStep->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, sinceLastStep] {
        if (tryStep(steps->first())) {
            steps->removeFirst();
            sinceLastStep->restart();
            if (steps->isEmpty())
                timer->stop();
        } else if (sinceLastStep->elapsed() > stepTimeoutMs) {
            std::fprintf(stderr, "host driver: nothing to act on for the step \"%s\"\n",
                         qPrintable(steps->first().name));
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
    timer->start(pollMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
