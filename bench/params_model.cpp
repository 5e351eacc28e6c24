// Builds, expands and reads the parameter tree at three sizes, side by side with a standard item model.
#include "params/ParamsModel.h"
#include "params/ZorvParamsModelDelegate.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shape {
    int parameters;
    int sections;
};

struct Sample {
    QJsonArray mapping;
    QJsonObject settings;
};

Sample makeSample(const Shape &shape)
{
    Sample sample;
    const QJsonArray choices{QJsonObject{{"key", 0}, {"description", "Ноль"}},
        QJsonObject{{"key", 1}, {"description", "Один"}}, QJsonObject{{"key", 2}, {"description", "Два"}}};
    const int perSection = shape.parameters / shape.sections;
    int number = 1;
    for (int s = 0; s < shape.sections; ++s) {
        QJsonArray parameters;
        for (int p = 0; p < perSection; ++p, ++number) {
            QJsonObject parameter{{"number", number}, {"name", QStringLiteral("Параметр %1").arg(number)}};
            QJsonObject setting;
            switch (number % 5) {
            case 0:
                parameter["type"] = "int";
                parameter["min"] = 0;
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
            sample.settings[QString::number(number)] = setting;
        }
        sample.mapping.append(QJsonObject{{"section", QStringLiteral("Раздел %1").arg(s + 1)}, {"parameters", parameters}});
    }
    return sample;
}

// A device on the channel that a new handle opens, answering at once.
bool loadWorld(const Sample &sample)
{
    const QJsonObject device{{"model", 61}, {"name", "T"}, {"serial", "1"}, {"version", "1"},
        {"configuration", "1"}, {"channel", QJsonObject{{"port", 1}, {"usbDevicePath", ""}}},
        {"settings", sample.settings}};
    const QJsonObject world{{"mapping", sample.mapping}, {"devices", QJsonArray{device}}};
    zorvsim_reset();
    return zorvsim_load_world(QJsonDocument(world).toJson(QJsonDocument::Compact).constData()) == 0;
}

// Asks every value cell of every section for its display text.
int readAllValues(const QAbstractItemModel &model)
{
    int texts = 0;
    for (int s = 0; s < model.rowCount(); ++s) {
        const QModelIndex section = model.index(s, 0);
        for (int r = 0; r < model.rowCount(section); ++r)
            texts += model.index(r, 1, section).data(Qt::DisplayRole).isValid() ? 1 : 0;
    }
    return texts;
}

void expandInView(QTreeView &view, QAbstractItemModel *model)
{
    view.setModel(model);
    view.expandAll();
    view.doItemsLayout();
}

QStandardItemModel *buildStandard(const QString &mappingText, const QString &settingsText)
{
    auto *model = new QStandardItemModel;
    model->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    const QJsonArray sections = QJsonDocument::fromJson(mappingText.toUtf8()).array();
    const QJsonObject settings = QJsonDocument::fromJson(settingsText.toUtf8()).object();
    for (const QJsonValue &sectionValue : sections) {
        const QJsonObject section = sectionValue.toObject();
        const QJsonArray parameters = section.value(QStringLiteral("parameters")).toArray();
        if (parameters.isEmpty())
            continue;
        auto *sectionItem = new QStandardItem(section.value(QStringLiteral("section")).toString());
        for (const QJsonValue &parameterValue : parameters) {
            const QJsonObject parameter = parameterValue.toObject();
            const QString number = QString::number(parameter.value(QStringLiteral("number")).toInt());
            const QJsonValue value = settings.value(number).toObject().value(QStringLiteral("value"));
            sectionItem->appendRow({new QStandardItem(parameter.value(QStringLiteral("name")).toString()),
                new QStandardItem(value.toVariant().toString())});
        }
        model->appendRow({sectionItem, new QStandardItem});
    }
    return model;
}

struct Times {
    double build = 0;
    double expand = 0;
    double read = 0;
    double total() const { return build + expand + read; }
};

using Run = std::function<Times()>;

// The quickest of a few runs, so that a stray pause does not decide the ratio.
Times best(const Run &run, int repetitions)
{
    Times result;
    for (int i = 0; i < repetitions; ++i) {
        const Times t = run();
        if (i == 0 || t.total() < result.total())
            result = t;
    }
    return result;
}

double msSince(QElapsedTimer &timer)
{
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

Times runOurs(libzorv_handle handle, const QString &mappingText, int expected)
{
    Times t;
    QWidget parent;
    QTreeView view(&parent);
    view.setItemDelegate(new ZorvParamsModelDelegate(&view));
    zorvsim_clear_trace();
    QElapsedTimer timer;
    timer.start();
    auto *model = new ParamsModel(mappingText, handle, &parent);
    t.build = msSince(timer);
    expandInView(view, model);
    t.expand = msSince(timer);
    const int texts = readAllValues(*model);
    t.read = msSince(timer);
    // Bool cells have no display text: one in five.
    if (texts != expected - expected / 5)
        std::fprintf(stderr, "our model showed %d texts of %d\n", texts, expected);
    return t;
}

Times runStandard(const QString &mappingText, const QString &settingsText, int expected)
{
    Times t;
    QTreeView view;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QStandardItemModel> model(buildStandard(mappingText, settingsText));
    t.build = msSince(timer);
    expandInView(view, model.get());
    t.expand = msSince(timer);
    const int texts = readAllValues(*model);
    t.read = msSince(timer);
    if (texts != expected)
        std::fprintf(stderr, "the standard model showed %d texts of %d\n", texts, expected);
    view.setModel(nullptr);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const Shape shapes[] = {{1000, 10}, {10000, 40}, {50000, 100}};
    const int repetitions = 3;

    std::printf("%8s %8s | %9s %9s %9s %9s | %9s %9s %9s %9s | %6s\n", "params", "sections", "ours ms", "build",
        "expand", "read", "std ms", "build", "expand", "read", "ratio");
    double oursTotal[3] = {};
    double ratios[3] = {};
    int i = 0;
    for (const Shape &shape : shapes) {
        const Sample sample = makeSample(shape);
        if (!loadWorld(sample)) {
            std::fprintf(stderr, "the simulated world does not load\n");
            return 1;
        }
        libzorv_handle handle = nullptr;
        libzorv_create(&handle);
        if (libzorv_open(handle) != 0) {
            std::fprintf(stderr, "the simulated device does not answer\n");
            return 1;
        }
        const QString mappingText = readParametersMapping(handle);
        const QString settingsText = QString::fromUtf8(QJsonDocument(sample.settings).toJson(QJsonDocument::Compact));

        const Times ours = best([&] { return runOurs(handle, mappingText, shape.parameters); }, repetitions);
        const Times standard = best([&] { return runStandard(mappingText, settingsText, shape.parameters); }, repetitions);
        libzorv_close(handle);
        libzorv_destroy(&handle);

        oursTotal[i] = ours.total();
        ratios[i] = ours.total() / standard.total();
        std::printf("%8d %8d | %9.1f %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f %9.1f | %6.2f\n", shape.parameters,
            shape.sections, ours.total(), ours.build, ours.expand, ours.read, standard.total(), standard.build,
            standard.expand, standard.read, ratios[i]);
        ++i;
    }
    const double growth = oursTotal[2] / oursTotal[1];
    const double worst = *std::max_element(ratios, ratios + 3);
    std::printf("growth 50000/10000: %.2f (goal: within 6)\n", growth);
    std::printf("worst ratio to the standard model: %.2f (goal: within 2)\n", worst);
    std::printf("%s\n", growth <= 6 && worst <= 2 ? "goals met" : "goals missed");
    return 0;
}
