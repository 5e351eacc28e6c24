// Exports and imports a large parameter tree with the progress window shown from the first
// parameter, side by side (interleaved) with the same work without a window.
#include "BenchReport.h"
#include "QuietOffscreen.h"
#include "SampleDevice.h"

#include "driver/JsonText.h"
#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ProgressGuard.h"
#include "params/ZorvParamsModelDelegate.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>
#include <malloc.h>
#include <functional>

namespace {

constexpr int kParameters = 40000;
constexpr int kSections = 100;
constexpr int kRepeats = 15;

// What the dialog holds while a file is written or read: the tree shown, every value unread.
struct Tree {
    Tree(libzorv_handle handle, const QString &mapping) : executor(handle)
    {
        view.setItemDelegate(new ZorvParamsModelDelegate(&view));
        model = new ParamsModel(mapping, executor, &view);
        view.setModel(model);
        view.resize(600, 556);
        view.show();
        QApplication::processEvents();
    }
    HandleExecutor executor;
    QTreeView view;
    ParamsModel *model = nullptr;
};

using Job = std::function<bool(Tree &tree, const ProgressReport &progress)>;

// Milliseconds of one job on a fresh tree, with the window shown from the start or without it.
double timeJob(libzorv_handle handle, const QString &mapping, const Job &job, bool window)
{
    Tree tree(handle, mapping);
    zorvsim_clear_trace();
    // Each job starts from the same heap: what the tree before it freed would otherwise be
    // consolidated inside whichever job comes next.
    malloc_trim(0);
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    if (window) {
        ProgressGuard progress(&tree.view, QStringLiteral("Экспорт настроек"), QStringLiteral("Прочитано параметров: %1 из %2"), 0,
                               ProgressGuard::Cancel::Offered);
        done = job(tree, progress.reporter());
    } else {
        done = job(tree, ProgressReport());
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // A job cut short did less work than its pair: no figure from it.
    return done ? ms : -1;
}

bool measure(const char *name, libzorv_handle handle, const QString &mapping, const Job &job)
{
    BenchFigure figure;
    figure.name = name;
    figure.unit = "ms";
    figure.goal = 1.1;
    bool complete = true;
    const auto checked = [&complete](double ms) {
        complete = complete && ms >= 0;
        return ms;
    };
    runInterleaved(figure, kRepeats, [&] { return checked(timeJob(handle, mapping, job, true)); },
                   [&] { return checked(timeJob(handle, mapping, job, false)); });
    if (!complete) {
        std::fprintf(stderr, "%s: a job did not finish\n", name);
        return false;
    }
    return reportBench(figure);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    quietOffscreen();
    libzorv_handle handle = SampleDevice::openDevice(kParameters, kSections);
    if (!handle)
        return 1;
    const QString mapping = readParametersMapping(handle);
    const DeviceIdentity device = readDeviceIdentity(handle, IdentityPart::Model | IdentityPart::Configuration);

    // The file imported: the device's own export with every number one higher where allowed.
    std::string fileText;
    {
        Tree tree(handle, mapping);
        fileText = exportJson(tree.model, handle, device, ProgressReport()).text;
    }
    Json::Value root;
    parseJsonText(fileText, root);
    for (const std::string &key : root["params"].getMemberNames()) {
        Json::Value &value = root["params"][key];
        if (value.isInt() && std::stoi(key) % 5 == 0)
            value = value.asInt() + 1;
    }
    const QByteArray fileBytes = QByteArray::fromStdString(Json::StyledWriter().write(root));

    std::printf("%d parameters in %d sections, %d repeats\n", kParameters, kSections, kRepeats);
    bool met = true;
    met &= measure("export JSON, progress window shown / none", handle, mapping, [&](Tree &tree, const ProgressReport &progress) {
        return exportJson(tree.model, handle, device, progress).outcome.complete;
    });
    met &= measure("export CSV, progress window shown / none", handle, mapping, [&](Tree &tree, const ProgressReport &progress) {
        const CsvExport csv = exportCsv(tree.model, handle, progress);
        return csv.outcome.complete && !CsvWriter::toCsv(csv.data).isEmpty();
    });
    met &= measure("import, progress window shown / none", handle, mapping, [&](Tree &tree, const ProgressReport &progress) {
        ParamsFile file;
        QString reason;
        if (!readParamsFile(fileBytes, &file, &reason))
            return false;
        const ImportPlan plan = planImport(tree.model, handle, file, progress);
        applyImport(plan.changes);
        return plan.complete && plan.changes.size() == kParameters / 5;
    });
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return met ? 0 : 1;
}
