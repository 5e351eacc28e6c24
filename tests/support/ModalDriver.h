// Acts on the modal widgets that a test's action opens, so that no test waits on a dialog.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QMessageBox;

namespace ModalDriver {

using Action = std::function<void(QWidget *modal)>;

// Queues actions, each run once a new modal widget is active (the first on the one that
// appears first, and so on). A modal widget that is still waiting when timeoutMs passes is
// rejected, so that a missing answer fails the test instead of hanging it. A modal widget that an
// action itself opens (a question its click brings up) is answered by the next action.
void whenModal(const Action &action, int timeoutMs = 10000);
void whenModal(const QList<Action> &actions, int timeoutMs = 10000);
// Queues an action for the next modal widget of that object name; modal widgets of other
// names that come first (a notice that shows while work goes on) are passed over.
void whenModalNamed(const QString &objectName, const Action &action, int timeoutMs = 10000);

// Actions are done once every queued one has run.
bool allActionsRun();
void clearActions();

// Common actions.
Action clickButton(const QString &objectName);          // a push/tool button found by object name
Action clickButtonText(const QString &text);            // a button (message box or button box) by its text
Action pressEscape();
Action reject();

// What a message box showed, for later checks.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};
Action recordAndClick(SeenBox *seen, const QString &buttonText);

// What a file dialog offered.
struct SeenFileDialog {
    bool shown = false;
    QString caption;
    QString proposedName; // the file name the dialog came up with, without its directory
    QStringList nameFilters;
    int acceptMode = -1; // QFileDialog::AcceptMode
};
// Answers a QFileDialog (the static QFileDialog functions show one on the offscreen platform):
// chooses `path` without asking about overwriting, or cancels for an empty path. Any other
// modal widget is rejected and leaves seen->shown false.
Action answerFileDialog(const QString &path, SeenFileDialog *seen = nullptr);

QAbstractButton *findButton(QWidget *root, const QString &objectNameOrText);

// The top-level windows still shown, as "<class> <object name>", for the check after each test
// that no window was left over.
QStringList visibleTopLevels();

} // namespace ModalDriver
