// One user flow through the properties dialog, driven to its end whatever the driver core does:
// every modal window that comes up is answered, and what the user was shown is kept.
#pragma once

#include "params/ParamsModelItem.h"
#include "params/ZorvParamsDialog.h"

#include <QLabel>
#include "search/SearchTestSupport.h"
#include "search/ZorvSearchDialog.h"
#include "settings/ZorvSettingsDialog.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

enum class Flow { Open, Ok, Cancel, Check, CheckEscape, ParamsSave, ParamsCancel, ExportJson, ExportCsv, Import, Search };

struct FlowInfo {
    Flow flow;
    const char *name;
    bool leavesWithoutOk; // the handle's settings must end as they were at opening
};

inline const QVector<FlowInfo> &allFlows()
{
    static const QVector<FlowInfo> flows{
        {Flow::Open, "open, close", true},
        {Flow::Ok, "ОК", false},
        {Flow::Cancel, "Отмена", true},
        {Flow::Check, "check, Отмена", true},
        {Flow::CheckEscape, "check, Escape", true},
        {Flow::ParamsSave, "parameters saved, Отмена", true},
        {Flow::ParamsCancel, "parameters left, Отмена", true},
        {Flow::ExportJson, "export JSON, Отмена", true},
        {Flow::ExportCsv, "export CSV, Отмена", true},
        {Flow::Import, "import saved, Отмена", true},
        {Flow::Search, "search, Отмена", true},
    };
    return flows;
}

// What one run left for the checks.
struct FlowOutcome {
    int result = -1;       // the dialog's exec() result
    bool hung = false;     // the watchdog had to end it
    QStringList results;   // texts leResult showed, in the order seen
    QStringList boxes;     // "title: text" of each message box answered
    int unreadableRows = 0; // parameter rows shown disabled because their read failed
    QStringList unexpected; // modal windows that no step expected
};

class FlowRun
{
public:
    FlowRun(Flow flow, libzorv_handle handle, const QString &exportDir, const QString &importFile,
            const ScanTargetsSource &scanTargets)
        : m_flow(flow), m_handle(handle), m_exportDir(exportDir), m_importFile(importFile), m_scanTargets(scanTargets)
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { poll(); });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, &m_context, [this] { m_outcome.hung = true; });
    }

    FlowOutcome run(int watchdogMs = 20000)
    {
        HandleExecutor executor(m_handle);
        ZorvSettingsDialog dialog(executor); // shows itself; the load starts on the executor
        m_dialog = &dialog;
        const auto loaded = [this] {
            if (!m_started) {
                m_started = true;
                QTimer::singleShot(0, &m_context, [this] { settingsSteps(); });
            }
        };
        QObject::connect(&dialog, &ZorvSettingsDialog::mappingLoaded, &m_context, loaded);
        QObject::connect(&dialog, &ZorvSettingsDialog::listsUnavailable, &m_context, loaded);
        m_poll.start(5);
        m_watchdog.start(watchdogMs);
        m_outcome.result = dialog.exec();
        sample();
        m_poll.stop();
        m_watchdog.stop();
        m_dialog = nullptr;
        return m_outcome;
    }

private:
    void sample()
    {
        if (!m_dialog)
            return;
        const QString text = m_dialog->findChild<QLineEdit *>(QStringLiteral("leResult"))->text();
        if (!text.isEmpty() && (m_outcome.results.isEmpty() || m_outcome.results.last() != text))
            m_outcome.results << text;
    }

    void click(QWidget *root, const char *name)
    {
        if (QAbstractButton *button = root->findChild<QAbstractButton *>(QLatin1String(name)))
            button->click();
        else
            m_outcome.unexpected << QStringLiteral("no button %1").arg(QLatin1String(name));
    }

    // The properties dialog once its load has ended: the flow's action, then the way out.
    void settingsSteps()
    {
        sample();
        switch (m_flow) {
        case Flow::Open:
            m_dialog->close();
            return;
        case Flow::Ok:
            click(m_dialog, "pbtnOk"); // a refused write keeps the window open: the user then gives up
            break;
        case Flow::Cancel:
            break;
        case Flow::Check:
        case Flow::CheckEscape:
            click(m_dialog, "pbtnCheckConnection");
            break;
        case Flow::Search:
            click(m_dialog, "pbtnPortsWithDvcSearch");
            break;
        default:
            click(m_dialog, "pbtnEcrParams");
            break;
        }
        leave();
    }

    // The flow's way out; a window that stays (a refused write) is then closed by the user.
    void leave()
    {
        sample();
        if (!m_dialog || !m_dialog->isVisible())
            return;
        if (m_flow == Flow::CheckEscape)
            QTest::keyClick(m_dialog, Qt::Key_Escape);
        else
            click(m_dialog, "pbtnCancel");
        sample();
        if (m_dialog && m_dialog->isVisible())
            m_dialog->close();
    }

    void poll()
    {
        sample();
        QWidget *modal = QApplication::activeModalWidget();
        if (m_outcome.hung) {
            // Unwinds every nested loop, the innermost first, past any reject() that refuses.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else if (modal)
                modal->close();
            return;
        }
        if (!modal || modal == m_dialog || !modal->isVisible() || qobject_cast<QProgressDialog *>(modal))
            return;
        for (const QPointer<QWidget> &handled : qAsConst(m_handled)) {
            if (handled == modal)
                return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal);
            box && (box->buttons().isEmpty() || box->objectName() == QLatin1String("msgLoading")))
            return; // a notice while work goes on
        m_handled << modal;
        QPointer<QWidget> guarded(modal);
        // Posted: an answer that opens a nested loop must not block the polling.
        QTimer::singleShot(0, &m_context, [this, guarded] {
            if (guarded)
                answer(guarded);
        });
    }

    void answer(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            return answerBox(box);
        if (qobject_cast<QFileDialog *>(modal))
            return ModalDriver::answerFileDialog(filePath())(modal);
        if (auto *params = qobject_cast<ZorvParamsDialog *>(modal))
            return paramsSteps(params);
        if (auto *search = qobject_cast<ZorvSearchDialog *>(modal))
            return searchSteps(search);
        m_outcome.unexpected << QString::fromLatin1(modal->metaObject()->className());
        ModalDriver::reject()(modal);
    }

    // Questions are answered the careful way: Нет, Отмена, "Не выгружать"; notices with their one button.
    void answerBox(QMessageBox *box)
    {
        m_outcome.boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
        QAbstractButton *button = box->escapeButton();
        if (!button)
            button = ModalDriver::findButton(box, QStringLiteral("Не выгружать"));
        if (!button)
            button = box->defaultButton();
        if (!button)
            button = box->buttons().value(0);
        button->click();
    }

    QString filePath() const
    {
        switch (m_flow) {
        case Flow::Import:
            return m_importFile;
        case Flow::ExportJson:
            return m_exportDir + QStringLiteral("/export.json");
        case Flow::ExportCsv:
            return m_exportDir + QStringLiteral("/export.csv");
        default:
            return QString(); // cancelled
        }
    }

    void paramsSteps(ZorvParamsDialog *params)
    {
        auto *tree = params->findChild<QTreeView *>(QStringLiteral("treeParams"));
        // The steps act on the tree, which fills in once the mapping has come (or never, when
        // the mapping cannot be read: the reason stands in its place).
        auto *notice = params->findChild<QLabel *>(QStringLiteral("lblMappingState"));
        (void)QTest::qWaitFor([&] { return tree->isVisibleTo(params) || !notice->text().endsWith(QLatin1String("...")); }, 10000);
        switch (m_flow) {
        case Flow::ParamsSave:
            changeFirstNumber(tree->model());
            click(params, "pbtnApply");
            break;
        case Flow::ExportJson:
            params->findChild<QAction *>(QStringLiteral("actionExportJson"))->trigger();
            break;
        case Flow::ExportCsv:
            params->findChild<QAction *>(QStringLiteral("actionExportCsv"))->trigger();
            break;
        case Flow::Import:
            click(params, "pbtnImport");
            click(params, "pbtnApply");
            break;
        default:
            break;
        }
        countUnreadable(tree->model());
        if (params->isVisible())
            click(params, "pbtnClose");
    }

    // The first number parameter that could be read gets one more, as typed in its editor.
    static void changeFirstNumber(QAbstractItemModel *model)
    {
        for (int s = 0; s < model->rowCount(); ++s) {
            const QModelIndex section = model->index(s, 0);
            for (int p = 0; p < model->rowCount(section); ++p) {
                const QModelIndex value = model->index(p, 1, section);
                if (value.data(TypeRole).toInt() == static_cast<int>(ParamType::Int) && value.flags() & Qt::ItemIsEnabled) {
                    if (model->setData(value, value.data(Qt::EditRole).toInt() + 1, Qt::EditRole))
                        return;
                }
            }
        }
    }

    void countUnreadable(QAbstractItemModel *model)
    {
        for (int s = 0; s < model->rowCount(); ++s) {
            const QModelIndex section = model->index(s, 0);
            for (int p = 0; p < model->rowCount(section); ++p)
                m_outcome.unreadableRows += model->index(p, 1, section).flags() & Qt::ItemIsEnabled ? 0 : 1;
        }
    }

    // The serial and USB rows only: the network discovery calls no driver core function.
    void searchSteps(ZorvSearchDialog *search)
    {
        search->setScanTargets(m_scanTargets);
        QAbstractItemModel *ports = search->findChild<QTableView *>(QStringLiteral("twPorts"))->model();
        for (int row = 0; row < ports->rowCount(); ++row) {
            if (ports->index(row, 0).data().toString() == QLatin1String("TCP/IP"))
                ports->setData(ports->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
        }
        click(search, "pbtnSearch");
        waitForSearchEnd(search);
    }

    void waitForSearchEnd(QPointer<ZorvSearchDialog> search)
    {
        QTimer::singleShot(5, &m_context, [this, search] {
            if (!search || !search->isVisible())
                return;
            if (!search->findChild<QPushButton *>(QStringLiteral("pbtnSearch"))->isEnabled())
                return waitForSearchEnd(search);
            click(search, "pbtnCancel");
        });
    }

    const Flow m_flow;
    const libzorv_handle m_handle;
    const QString m_exportDir;
    const QString m_importFile;
    const ScanTargetsSource m_scanTargets;
    QObject m_context;
    QTimer m_poll;
    QTimer m_watchdog;
    QPointer<ZorvSettingsDialog> m_dialog;
    QList<QPointer<QWidget>> m_handled;
    bool m_started = false;
    FlowOutcome m_outcome;
};
