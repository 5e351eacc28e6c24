// Builds, expands and reads the parameter tree at three sizes, side by side with a plain standard
// item model filled through the same driver core calls per parameter.
#include "BenchReport.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsModelDelegate.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct Sample {
    QJsonArray mapping;
    QJsonObject settings;
};

Sample makeSample(int parameterCount, int sectionCount)
{
    Sample sample;
    const QJsonArray choices{QJsonObject{{"key", 0}, {"description", "Ноль"}},
        QJsonObject{{"key", 1}, {"description", "Один"}}, QJsonObject{{"key", 2}, {"description", "Два"}}};
    const int perSection = parameterCount / sectionCount;
    int number = 1;
    for (int s = 0; s < sectionCount; ++s) {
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

// What every value cell shows: its text, or its check state for a check box.
QStringList valueTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int s = 0; s < model.rowCount(); ++s) {
        const QModelIndex section = model.index(s, 0);
        for (int r = 0; r < model.rowCount(section); ++r) {
            const QModelIndex value = model.index(r, 1, section);
            const QVariant check = value.data(Qt::CheckStateRole);
            texts.append(check.isValid() ? QStringLiteral("check %1").arg(check.toInt())
                                         : value.data(Qt::DisplayRole).toString());
        }
    }
    return texts;
}

// Cells that show a value: a text or a check state.
int valuesShown(const QAbstractItemModel &model)
{
    int shown = 0;
    for (int s = 0; s < model.rowCount(); ++s) {
        const QModelIndex section = model.index(s, 0);
        for (int r = 0; r < model.rowCount(section); ++r) {
            const QModelIndex value = model.index(r, 1, section);
            shown += value.data(Qt::DisplayRole).isValid() || value.data(Qt::CheckStateRole).isValid() ? 1 : 0;
        }
    }
    return shown;
}

// Asks for every value until all are shown: values read later than asked (off the GUI thread)
// count when they have arrived. False when they have not after half a minute.
bool waitForValues(const QAbstractItemModel &model, int expected)
{
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(30000);
    while (valuesShown(model) < expected) {
        if (late)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void expandInView(QTreeView &view, QAbstractItemModel *model)
{
    view.setModel(model);
    view.expandAll();
    view.doItemsLayout();
}

// The value of one parameter read the plain way, with the calls our items make: select the
// setting, read it, take the value in its type's form.
QStandardItem *readStandardValue(libzorv_handle handle, const QJsonObject &parameter)
{
    libzorv_set_param_int(handle, Param::DeviceSettingNumber,
                          static_cast<unsigned>(parameter.value(QStringLiteral("number")).toInt()));
    if (libzorv_read_device_setting(handle) < 0)
        return new QStandardItem;
    const QString type = parameter.value(QStringLiteral("type")).toString();
    auto *item = new QStandardItem;
    if (type == QLatin1String("int")) {
        item->setText(QString::number(static_cast<int>(libzorv_get_param_double(handle, Param::DeviceSettingValue))));
    } else if (type == QLatin1String("list")) {
        const int key = static_cast<int>(libzorv_get_param_int(handle, Param::DeviceSettingValue));
        QHash<int, QString> choices;
        for (const QJsonValue &choice : parameter.value(QStringLiteral("values")).toArray())
            choices.insert(choice[QStringLiteral("key")].toInt(), choice[QStringLiteral("description")].toString());
        item->setText(choices.value(key));
    } else if (type == QLatin1String("bool")) {
        item->setCheckable(true);
        item->setCheckState(libzorv_get_param_bool(handle, Param::DeviceSettingValue) == 1 ? Qt::Checked : Qt::Unchecked);
    } else if (type == QLatin1String("color")) {
        const QRgb rgb = libzorv_get_param_int(handle, Param::DeviceSettingValue);
        item->setText(QStringLiteral("R:%1 G:%2 B:%3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb)));
    } else {
        item->setText(readParamString(handle, Param::DeviceSettingValue, 64));
    }
    return item;
}

QStandardItemModel *buildStandard(libzorv_handle handle, const QString &mappingText)
{
    auto *model = new QStandardItemModel;
    model->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    const QJsonArray sections = QJsonDocument::fromJson(mappingText.toUtf8()).array();
    for (const QJsonValue &sectionValue : sections) {
        const QJsonObject section = sectionValue.toObject();
        const QJsonArray parameters = section.value(QStringLiteral("parameters")).toArray();
        if (parameters.isEmpty())
            continue;
        auto *sectionItem = new QStandardItem(section.value(QStringLiteral("section")).toString());
        for (const QJsonValue &parameterValue : parameters) {
            const QJsonObject parameter = parameterValue.toObject();
            sectionItem->appendRow({new QStandardItem(parameter.value(QStringLiteral("name")).toString()),
                                    readStandardValue(handle, parameter)});
        }
        model->appendRow({sectionItem, new QStandardItem});
    }
    return model;
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Our model in a view with our delegate: built, expanded, every value shown. Null when the
// values did not all arrive.
double runOurs(libzorv_handle handle, const QString &mappingText, int expected, QStringList *texts = nullptr)
{
    QWidget parent;
    QTreeView view(&parent);
    view.setItemDelegate(new ZorvParamsModelDelegate(&view));
    zorvsim_clear_trace();
    QElapsedTimer timer;
    timer.start();
    auto *model = new ParamsModel(mappingText, handle, &parent);
    expandInView(view, model);
    if (!waitForValues(*model, expected))
        return -1;
    const double ms = msSince(timer);
    if (texts)
        *texts = valueTexts(*model);
    return ms;
}

double runStandard(libzorv_handle handle, const QString &mappingText, int expected, QStringList *texts = nullptr)
{
    QTreeView view;
    zorvsim_clear_trace();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QStandardItemModel> model(buildStandard(handle, mappingText));
    expandInView(view, model.get());
    if (valuesShown(*model) != expected)
        return -1;
    const double ms = msSince(timer);
    if (texts)
        *texts = valueTexts(*model);
    view.setModel(nullptr);
    return ms;
}

struct Shape {
    int parameters;
    int sections;
    int repeats;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Shape shapes[] = {{1000, 10, 15}, {10000, 40, 9}, {50000, 100, 5}};

    bool met = true;
    // How the time grows from 10000 to 50000 parameters, against how the plain model's grows:
    // five times the work may take at most 1.2 times the plain model's growth.
    std::vector<double> oursAt10000, standardAt10000;
    BenchFigure growth{"parameters model: growth from 10000 to 50000 parameters", "x", {}, {}, 1.2};
    for (const Shape &shape : shapes) {
        const Sample sample = makeSample(shape.parameters, shape.sections);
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

        // Both must show the same values, or the comparison is not of the same work.
        QStringList oursTexts, standardTexts;
        if (runOurs(handle, mappingText, shape.parameters, &oursTexts) < 0
            || runStandard(handle, mappingText, shape.parameters, &standardTexts) < 0 || oursTexts != standardTexts) {
            std::fprintf(stderr, "%d parameters: our model and the standard one do not show the same values\n",
                         shape.parameters);
            return 1;
        }

        BenchFigure f{"parameters model, " + std::to_string(shape.parameters) + " parameters: build, expand, read all",
                      "ms", {}, {}, 2};
        bool complete = true;
        const auto checked = [&complete](double ms) {
            complete = complete && ms >= 0;
            return ms;
        };
        runInterleaved(f, shape.repeats, [&] { return checked(runOurs(handle, mappingText, shape.parameters)); },
                       [&] { return checked(runStandard(handle, mappingText, shape.parameters)); });
        libzorv_close(handle);
        libzorv_destroy(&handle);
        if (!complete) {
            std::fprintf(stderr, "%d parameters: not every value was shown\n", shape.parameters);
            return 1;
        }
        met = reportBench(f) && met;

        if (shape.parameters == 10000) {
            oursAt10000 = f.ours;
            standardAt10000 = f.baseline;
        }
        if (shape.parameters == 50000) {
            for (size_t i = 0; i < std::min(f.ours.size(), oursAt10000.size()); ++i) {
                growth.ours.push_back(f.ours[i] / oursAt10000[i]);
                growth.baseline.push_back(f.baseline[i] / standardAt10000[i]);
            }
        }
    }
    met = reportBench(growth) && met;
    return met ? 0 : 1;
}
