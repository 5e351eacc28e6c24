#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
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

void poll();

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

// Polls for a modal widget that was not handled yet and hands it to the next action.
void poll()
{
    if (queue().isEmpty())
        return;
    static QElapsedTimer waited;
    if (!waited.isValid())
        waited.start();
    QWidget *modal = QApplication::activeModalWidget();
    const QString &wanted = queue().head().objectName;
    if (modal && modal != lastHandled() && modal->isVisible() && (wanted.isEmpty() || modal->objectName() == wanted)) {
        waited.invalidate();
        Pending next = queue().dequeue();
        lastHandled() = modal;
        next.action(modal);
        schedule();
        return;
    }
    if (waited.elapsed() > queue().head().timeoutMs) {
        waited.invalidate();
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
    schedule();
}

} // namespace

void whenModal(const Action &action, int timeoutMs)
{
    whenModal(QList<Action>{action}, timeoutMs);
}

void whenModal(const QList<Action> &actions, int timeoutMs)
{
    const bool idle = queue().isEmpty();
    for (const Action &a : actions)
        queue().enqueue({a, timeoutMs, QString()});
    lastHandled() = QApplication::activeModalWidget();
    if (idle)
        schedule();
}

void whenModalNamed(const QString &objectName, const Action &action, int timeoutMs)
{
    const bool idle = queue().isEmpty();
    queue().enqueue({action, timeoutMs, objectName});
    lastHandled() = QApplication::activeModalWidget();
    if (idle)
        schedule();
}

bool allActionsRun()
{
    return queue().isEmpty();
}

void clearActions()
{
    queue().clear();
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

} // namespace ModalDriver
