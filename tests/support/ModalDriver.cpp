#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QQueue>
#include <QTest>
#include <QTimer>

namespace ModalDriver {

namespace {

struct Pending {
    Action action;
    int timeoutMs;
    QString objectName; // empty: any modal widget
};

QQueue<Pending> &queue()
{
    static QQueue<Pending> q;
    return q;
}

QPointer<QWidget> &lastHandled()
{
    static QPointer<QWidget> w;
    return w;
}

// How long the head of the queue has waited; restarted whenever the queue starts anew, so
// that an action left over from an earlier test cannot time out the next test's first one.
QElapsedTimer &waited()
{
    static QElapsedTimer timer;
    return timer;
}

void poll(int depth = 0);

// How many actions are running, one inside another: an action that opens a modal widget of its
// own waits in that widget's event loop until it is answered.
int &actionsRunning()
{
    static int running = 0;
    return running;
}

// One poll pending at a time: a second chain of polls could hand the widget under a modal
// widget that has just been answered to the next action, before the next modal widget opens.
void schedule()
{
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(20, qApp, [] {
        pending = false;
        poll();
    });
}

// The polls of an action's own modal widgets run only while that action does: once it has
// returned, the widget under the one it answered is never taken for a new one.
void scheduleInsideAction(int depth)
{
    QTimer::singleShot(20, qApp, [depth] {
        if (actionsRunning() == depth)
            poll(depth);
        else if (actionsRunning() > depth)
            scheduleInsideAction(depth); // an action of a modal widget opened meanwhile runs
    });
}

void scheduleAt(int depth)
{
    if (depth == 0)
        schedule();
    else
        scheduleInsideAction(depth);
}

// Polls for a modal widget that was not handled yet and hands it to the next action.
void poll(int depth)
{
    if (queue().isEmpty())
        return;
    if (!waited().isValid())
        waited().start();
    QWidget *modal = QApplication::activeModalWidget();
    const QString &wanted = queue().head().objectName;
    if (modal && modal != lastHandled() && modal->isVisible() && (wanted.isEmpty() || modal->objectName() == wanted)) {
        waited().invalidate();
        Pending next = queue().dequeue();
        lastHandled() = modal;
        const int inside = ++actionsRunning();
        scheduleAt(inside);
        next.action(modal);
        --actionsRunning();
        scheduleAt(depth);
        return;
    }
    if (waited().elapsed() > queue().head().timeoutMs) {
        waited().invalidate();
        queue().clear();
        if (modal) {
            qWarning("ModalDriver: no answer came for %s, rejecting it", qPrintable(modal->objectName()));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        return;
    }
    scheduleAt(depth);
}

} // namespace

void whenModal(const Action &action, int timeoutMs)
{
    whenModal(QList<Action>{action}, timeoutMs);
}

namespace {

void enqueue(const QList<Pending> &pending)
{
    const bool idle = queue().isEmpty();
    for (const Pending &p : pending)
        queue().enqueue(p);
    lastHandled() = QApplication::activeModalWidget();
    if (idle) {
        waited().invalidate();
        schedule();
    }
}

} // namespace

void whenModal(const QList<Action> &actions, int timeoutMs)
{
    QList<Pending> pending;
    for (const Action &a : actions)
        pending.append({a, timeoutMs, QString()});
    enqueue(pending);
}

void whenModalNamed(const QString &objectName, const Action &action, int timeoutMs)
{
    enqueue({{action, timeoutMs, objectName}});
}

bool allActionsRun()
{
    return queue().isEmpty();
}

void clearActions()
{
    queue().clear();
    waited().invalidate();
}

QAbstractButton *findButton(QWidget *root, const QString &objectNameOrText)
{
    const auto buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (b->objectName() == objectNameOrText)
            return b;
    }
    for (QAbstractButton *b : buttons) {
        if (b->text().remove(QLatin1Char('&')) == objectNameOrText)
            return b;
    }
    return nullptr;
}

Action clickButton(const QString &objectName)
{
    return [objectName](QWidget *modal) {
        QAbstractButton *b = findButton(modal, objectName);
        if (!b) {
            qWarning("ModalDriver: no button %s in %s", qPrintable(objectName), qPrintable(modal->objectName()));
            return;
        }
        b->click();
    };
}

Action clickButtonText(const QString &text)
{
    return clickButton(text);
}

Action pressEscape()
{
    return [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); };
}

Action reject()
{
    return [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
}

Action recordAndClick(SeenBox *seen, const QString &buttonText)
{
    return [seen, buttonText](QWidget *modal) {
        seen->title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen->text = box->text();
            for (QAbstractButton *b : box->buttons())
                seen->buttons << b->text();
        }
        clickButton(buttonText)(modal);
    };
}

Action answerFileDialog(const QString &path, SeenFileDialog *seen)
{
    return [path, seen](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            qWarning("ModalDriver: %s is not a file dialog, rejecting it", modal->metaObject()->className());
            reject()(modal);
            return;
        }
        if (seen) {
            seen->shown = true;
            seen->caption = dialog->windowTitle();
            seen->proposedName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            seen->nameFilters = dialog->nameFilters();
            seen->acceptMode = dialog->acceptMode();
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // selectFile() leaves the name alone while its line edit has the focus: type it there.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).absoluteFilePath());
        else
            dialog->selectFile(QFileInfo(path).absoluteFilePath());
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own override is protected
    };
}

QStringList visibleTopLevels()
{
    QStringList shown;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible())
            shown << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    return shown;
}

} // namespace ModalDriver
