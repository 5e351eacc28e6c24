// How long the GUI thread's event loop stalls while the parameters dialog exports, imports and
// saves 8 parameters whose every read (and write) takes 150 ms, and while it exports a tree of
// 150,000 parameters read at once, where every step over the whole tree shows: the work runs off
// the GUI thread, so no turn of the loop may wait longer than the 100 ms a user notices. Timed
// from the file dialog's answer (or the save's press) until the handler has returned.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "GapMeter.h"
#include "SampleDevice.h"
#include "SlowSection.h"

#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

namespace {

constexpr int kParameters = SlowSection::kParameters;
constexpr int kDelayMs = 150;
constexpr int kRepeats = 3;

// Answers the file dialog with `path` (starting the meter then) and every message box with its
// first button, as a user who reads and goes on.
class Answerer : public QObject
{
public:
    Answerer(const QString &path, GapMeter *meter) : m_path(path), m_meter(meter)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                files->setOption(QFileDialog::DontConfirmOverwrite);
                // selectFile() leaves the name alone while its line edit has the focus.
                if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(m_path);
                else
                    files->selectFile(m_path);
                m_meter->start();
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                box->buttons().first()->click();
            }
        });
        m_poll.start(20);
    }

private:
    QString m_path;
    GapMeter *m_meter;
    QTimer m_poll;
};

enum class Flow { Export, Import, Save };

double longestGap(Flow flow, const QString &dir)
{
    SlowSection::Connection connection;
    if (!connection.ok)
        return -1;
    ZorvParamsDialog::forgetRememberedLayout();
    HandleExecutor executor(connection.handle);
    ZorvParamsDialog dialog(executor);
    dialog.show();
    QCoreApplication::processEvents();
    const QString file = dir + QStringLiteral("/params.json");
    if (flow == Flow::Import) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("{\"info\": {\"Model\": 61}, \"params\": {\"1\": 11, \"2\": 22, \"8\": 88}}");
    }
    auto *model = qobject_cast<ParamsModel *>(dialog.findChild<QTreeView *>()->model());
    if (flow == Flow::Save) {
        // Every value read and changed first, as a user edits them.
        auto *view = dialog.findChild<QTreeView *>();
        view->expandAll();
        const QModelIndex section = model->index(0, 0);
        for (int p = 0; p < kParameters; ++p)
            model->index(p, 1, section).data();
        while (model->isBusy() || model->itemFor(model->index(kParameters - 1, 0, section))->needsRead())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (int p = 0; p < kParameters; ++p)
            model->setData(model->index(p, 1, section), p + 1, Qt::EditRole);
    }
    zorvsim_set_delay("libzorv_read_device_setting", kDelayMs);
    zorvsim_set_delay("libzorv_write_device_setting", kDelayMs);
    GapMeter meter;
    Answerer answerer(file, &meter);
    switch (flow) {
    case Flow::Export:
        dialog.findChild<QPushButton *>(QStringLiteral("pbtnExport"))->menu()->actions().at(0)->trigger();
        break;
    case Flow::Import:
        dialog.findChild<QPushButton *>(QStringLiteral("pbtnImport"))->click();
        break;
    case Flow::Save:
        meter.start();
        dialog.findChild<QPushButton *>(QStringLiteral("pbtnApply"))->click();
        break;
    }
    const double tookMs = meter.elapsedMs();
    const double gap = meter.stop();
    zorvsim_set_delay("libzorv_read_device_setting", 0);
    zorvsim_set_delay("libzorv_write_device_setting", 0);
    // A flow that did not wait for its 8 slow calls measured nothing.
    if (tookMs < kParameters * kDelayMs) {
        std::fprintf(stderr, "a flow took %.0f ms, less than its calls take\n", tookMs);
        return -1;
    }
    return gap;
}

constexpr int kLargeTree = 150000;

// The export of a large tree whose values are all still to be read, the device answering at once.
double longestGapLarge(int entry, const QString &dir)
{
    libzorv_handle handle = SampleDevice::openDevice(kLargeTree, 150);
    if (!handle)
        return -1;
    double gap = -1;
    {
        ZorvParamsDialog::forgetRememberedLayout();
        HandleExecutor executor(handle);
        ZorvParamsDialog dialog(executor);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>();
        while (view->model()->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const QString file = dir + (entry == 0 ? QStringLiteral("/large.json") : QStringLiteral("/large.csv"));
        GapMeter meter;
        Answerer answerer(file, &meter);
        dialog.findChild<QPushButton *>(QStringLiteral("pbtnExport"))->menu()->actions().at(entry)->trigger();
        gap = meter.stop();
        // An export that wrote nothing measured nothing.
        if (QFileInfo(file).size() < kLargeTree * 10) {
            std::fprintf(stderr, "the export of %d parameters did not write its file\n", kLargeTree);
            gap = -1;
        }
    }
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return gap;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QString dir = QDir::tempPath() + QStringLiteral("/zorv-bench-gap-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    // Each flow's gap, kRepeats times; a run that measured nothing gives -1.
    const struct {
        const char *name;
        std::function<double()> once;
    } flows[] = {{"params: longest GUI gap exporting 8 reads of 150 ms", [&] { return longestGap(Flow::Export, dir); }},
                 {"params: longest GUI gap importing over 8 reads of 150 ms", [&] { return longestGap(Flow::Import, dir); }},
                 {"params: longest GUI gap saving 8 writes of 150 ms", [&] { return longestGap(Flow::Save, dir); }},
                 {"params: longest GUI gap exporting JSON, 150000 parameters read at once",
                  [&] { return longestGapLarge(0, dir); }},
                 {"params: longest GUI gap exporting CSV, 150000 parameters read at once",
                  [&] { return longestGapLarge(1, dir); }}};
    bool met = true;
    for (const auto &flow : flows) {
        BenchFigure gap{flow.name, "ms", {}, {}, 100, false};
        for (int i = 0; i < kRepeats; ++i) {
            const double ms = flow.once();
            if (ms < 0)
                return 1;
            gap.ours.push_back(ms);
        }
        met &= reportBench(gap);
    }
    QDir(dir).removeRecursively();
    return met ? 0 : 1;
}
