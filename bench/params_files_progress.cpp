// Exports and imports a large parameter tree with the progress window shown from the first
// parameter, side by side (interleaved) with the same work without a window.
#include "BenchReport.h"

#include "driver/JsonText.h"
#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsModel.h"
#include "params/ProgressGuard.h"
#include "params/ZorvParamsModelDelegate.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kParameters = 40000;
constexpr int kSections = 100;
constexpr int kRepeats = 7;

// A device whose parameters are of every kind, in sections of equal size; the world is loaded.
bool loadWorld()
{
    const QJsonArray choices{QJsonObject{{"key", 0}, {"description", "Ноль"}},
        QJsonObject{{"key", 1}, {"description", "Один"}}, QJsonObject{{"key", 2}, {"description", "Два"}}};
    QJsonArray mapping;
    QJsonObject settings;
    int number = 1;
    for (int s = 0; s < kSections; ++s) {
        QJsonArray parameters;
        for (int p = 0; p < kParameters / kSections; ++p, ++number) {
            QJsonObject parameter{{"number", number}, {"name", QStringLiteral("Параметр %1").arg(number)}};
            QJsonObject setting;
            switch (number % 5) {
            case 0:
                parameter["type"] = "int";
                parameter["max"] = 100000;
                setting = QJsonObject{{"type", "int"}, {"value", number}};
                break;
            case 1:
                parameter["type"] = "string";
                parameter["max_length"] = 64;
                setting = QJsonObject{{"type", "string"}, {"value", QStringLiteral("Значение %1").arg(number)}};
                break;
            case 2:
                parameter["type"] = "list";
                parameter["values"] = choices;
                setting = QJsonObject{{"type", "int"}, {"value", number % 3}};
                break;
            case 3:
                parameter["type"] = "bool";
                setting = QJsonObject{{"type", "bool"}, {"value", number % 2 == 0}};
                break;
            default:
                parameter["type"] = "color";
                setting = QJsonObject{{"type", "color"}, {"value", number * 97 % 0xFFFFFF}};
                break;
            }
            parameters.append(parameter);
            settings[QString::number(number)] = setting;
        }
        mapping.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(s + 1)}, {"parameters", parameters}});
    }
    const QJsonObject device{{"model", 61}, {"name", "ЗОРВ 01"}, {"serial", "1"}, {"version", "1"},
        {"configuration", "1.0"}, {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", ""}}}, {"settings", settings}};
    const QJsonObject world{{"mapping", mapping}, {"devices", QJsonArray{device}}};
    zorvsim_reset();
    return zorvsim_load_world(QJsonDocument(world).toJson(QJsonDocument::Compact).constData()) == 0;
}

// What the dialog holds while a file is written or read: the tree shown, every value unread.
struct Tree {
    Tree(libzorv_handle handle, const QString &mapping)
    {
        view.setItemDelegate(new ZorvParamsModelDelegate(&view));
        model = new ParamsModel(mapping, handle, &view);
        view.setModel(model);
        view.resize(600, 556);
        view.show();
        QApplication::processEvents();
    }
    QTreeView view;
    ParamsModel *model = nullptr;
};

using Job = std::function<bool(Tree &tree, const ProgressReport &progress)>;

// Milliseconds of one job on a fresh tree, with the window shown from the start or without it.
double timeJob(libzorv_handle handle, const QString &mapping, const Job &job, bool window)
{
    Tree tree(handle, mapping);
    zorvsim_clear_trace();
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
    if (!done)
        std::fprintf(stderr, "a job did not finish\n");
    return ms;
}

bool measure(const char *name, libzorv_handle handle, const QString &mapping, const Job &job)
{
    BenchFigure figure;
    figure.name = name;
    figure.unit = "ms";
    figure.goal = 1.1;
    timeJob(handle, mapping, job, true); // warm-up
    timeJob(handle, mapping, job, false);
    for (int i = 0; i < kRepeats; ++i) {
        // Alternating which goes first, so that neither gains from the other's warm caches.
        if (i % 2 == 0) {
            figure.ours.push_back(timeJob(handle, mapping, job, true));
            figure.baseline.push_back(timeJob(handle, mapping, job, false));
        } else {
            figure.baseline.push_back(timeJob(handle, mapping, job, false));
            figure.ours.push_back(timeJob(handle, mapping, job, true));
        }
    }
    return reportBench(figure);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!loadWorld()) {
        std::fprintf(stderr, "the simulated world does not load\n");
        return 1;
    }
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    if (libzorv_open(handle) != 0) {
        std::fprintf(stderr, "the simulated device does not answer\n");
        return 1;
    }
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
