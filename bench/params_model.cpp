// The parameters dialog at three sizes, from the properties dialog's Parameters button to the
// first screen of values painted, side by side with a plain standard item model in a tree view
// filled through the same driver core calls after the same opening calls; and the batched reads
// of 10,000 values against the driver calls alone.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "SampleDevice.h"

#include "driver/DriverCalls.h"
#include "driver/ParamNumbers.h"
#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsDialog.h"
#include "params/ZorvParamsModelDelegate.h"
#include "settings/ZorvSettingsDialog.h"
#include "ui_ZorvParamsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

// Where valgrind's headers are installed, the profile counts the measured run only.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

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

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The value cells on the view's screen: from the first row shown down to the viewport's end.
QModelIndexList screenValues(const QTreeView &view)
{
    QModelIndexList cells;
    const int bottom = view.viewport()->height();
    for (QModelIndex row = view.indexAt(QPoint(1, 1)); row.isValid() && view.visualRect(row).top() < bottom;
         row = view.indexBelow(row)) {
        if (row.parent().isValid())
            cells.append(row.siblingAtColumn(1));
    }
    return cells;
}

bool screenShown(const QTreeView &view)
{
    const QModelIndexList cells = screenValues(view);
    if (cells.isEmpty())
        return false;
    for (const QModelIndex &cell : cells) {
        if (!cell.data(Qt::DisplayRole).isValid() && !cell.data(Qt::CheckStateRole).isValid())
            return false;
    }
    return true;
}

// What the screen's value cells show: a text, or a check state.
QStringList screenTexts(const QTreeView &view)
{
    QStringList texts;
    for (const QModelIndex &cell : screenValues(view)) {
        const QVariant check = cell.data(Qt::CheckStateRole);
        texts.append(check.isValid() ? QStringLiteral("check %1").arg(check.toInt()) : cell.data().toString());
    }
    return texts;
}

// Runs the event loop until a paint of the view's viewport shows a full screen of values.
class FirstScreen : public QObject
{
public:
    explicit FirstScreen(QTreeView *view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool wait()
    {
        QElapsedTimer deadline;
        deadline.start();
        while (!m_shown) {
            if (deadline.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // This paint is the one that shows them: it runs before processEvents returns.
        if (event->type() == QEvent::Paint && watched == m_view->viewport() && !m_shown)
            m_shown = screenShown(*m_view);
        return false;
    }

private:
    QTreeView *m_view;
    bool m_shown = false;
};


struct Run {
    double ms = -1;
};

// The settings the properties dialog shows and writes: the sample device's channel.
const wchar_t kSettings[] = LR"({"Model": 61, "Port": 1, "UsbDevicePath": ""})";

// Watches every paint: once the parameters dialog's viewport has painted a full screen of values,
// notes the time and closes that dialog, as the properties dialog's button then goes on.
class ButtonToFirstScreen : public QObject
{
public:
    ButtonToFirstScreen() { qApp->installEventFilter(this); }
    ~ButtonToFirstScreen() override { qApp->removeEventFilter(this); }
    void start() { m_timer.start(); }
    Run run() const { return m_run; }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_run.ms >= 0)
            return false;
        auto *view = qobject_cast<QTreeView *>(watched->parent());
        if (!view || view->viewport() != watched || !qobject_cast<ZorvParamsDialog *>(view->window()))
            return false;
        // This paint is the one that shows them: the dialog closes after it.
        if (screenShown(*view)) {
            m_run = Run{msSince(m_timer)};
            m_texts = screenTexts(*view);
            QMetaObject::invokeMethod(view->window(), "reject", Qt::QueuedConnection);
        }
        return false;
    }

private:
    QElapsedTimer m_timer;
    Run m_run;
    QStringList m_texts;
};

// From the properties dialog's Parameters button, the device closed as it is before: the
// settings written, the connection opened and its state asked, the parameters dialog made and
// shown, its mapping read, the sections the last one was closed with expanded, the first screen
// of values read and painted.
Run runDialog(libzorv_handle handle, QStringList *texts = nullptr)
{
    libzorv_set_settings(handle, kSettings);
    HandleExecutor executor(handle);
    ZorvSettingsDialog properties(executor);
    properties.show();
    auto *models = properties.findChild<QComboBox *>(QStringLiteral("cmbModel"));
    while (models->count() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *button = properties.findChild<QPushButton *>(QStringLiteral("pbtnEcrParams"));
    // Each side starts with the memory freed before given back.
    malloc_trim(0);
    ButtonToFirstScreen screen;
    screen.start();
    // Returns once the parameters dialog is closed again.
    button->click();
    if (texts)
        *texts = screen.texts();
    properties.reject();
    return screen.run();
}
// Rows as tall as the dialog's delegate makes them, so that both screens hold as many rows.
class TallRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 6);
    }
};

// The plain way: the same form, the mapping read through the same calls, a standard model
// filled with every name, the same sections expanded one by one, and the values of the first
// screen read in place, the same calls per parameter, before the view paints them.
Run runStandard(libzorv_handle handle, QStringList *texts = nullptr)
{
    // Each side starts with the memory freed before given back.
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    // What the button asks of the device first: the settings written, the connection opened, its
    // state asked.
    libzorv_set_settings(handle, kSettings);
    if (libzorv_open(handle) < 0)
        return {};
    libzorv_set_param_int(handle, Param::QueryKind, QueryKind::State);
    if (libzorv_query_data(handle) < 0 || libzorv_get_param_int(handle, Param::ModelNumber) != 61
        || libzorv_get_param_bool(handle, Param::Blocked) == 1) {
        libzorv_close(handle);
        return {};
    }
    QDialog window;
    Ui::ZorvParamsDialog form;
    form.setupUi(&window);
    QTreeView *view = form.treeParams;
    view->setItemDelegate(new TallRows(view));
    const QString mappingText = readParametersMapping(handle);
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    QHash<QStandardItem *, QJsonObject> parameters;
    const QJsonArray sections = QJsonDocument::fromJson(mappingText.toUtf8()).array();
    for (const QJsonValue &sectionValue : sections) {
        const QJsonObject section = sectionValue.toObject();
        const QJsonArray list = section.value(QStringLiteral("parameters")).toArray();
        if (list.isEmpty())
            continue;
        auto *sectionItem = new QStandardItem(section.value(QStringLiteral("section")).toString());
        for (const QJsonValue &parameterValue : list) {
            const QJsonObject parameter = parameterValue.toObject();
            auto *value = new QStandardItem;
            parameters.insert(value, parameter);
            sectionItem->appendRow({new QStandardItem(parameter.value(QStringLiteral("name")).toString()), value});
        }
        model.appendRow({sectionItem, new QStandardItem});
    }
    view->setModel(&model);
    view->setColumnWidth(0, 300);
    for (int s = 0; s < model.rowCount(); ++s)
        view->expand(model.index(s, 0));
    window.show();
    view->doItemsLayout();
    for (const QModelIndex &cell : screenValues(*view)) {
        QStandardItem *item = model.itemFromIndex(cell);
        std::unique_ptr<QStandardItem> read(readStandardValue(handle, parameters.value(item)));
        if (read->isCheckable()) {
            item->setCheckable(true);
            item->setCheckState(read->checkState());
        } else {
            item->setText(read->text());
        }
    }
    FirstScreen screen(view);
    view->viewport()->update();
    if (!screen.wait())
        return {};
    const Run run{msSince(timer)};
    if (texts)
        *texts = screenTexts(*view);
    view->setModel(nullptr);
    libzorv_close(handle);
    return run;
}

// Every value of a built tree asked for at once, as painting asks, until all have come.
double runBatchedReads(libzorv_handle handle, const QString &mappingText, int expected)
{
    HandleExecutor executor(handle);
    QWidget parent;
    ParamsModel model(mappingText, executor, &parent);
    QModelIndexList cells;
    for (int s = 0; s < model.rowCount(); ++s) {
        const QModelIndex section = model.index(s, 0);
        for (int r = 0; r < model.rowCount(section); ++r)
            cells.append(model.index(r, 1, section));
    }
    QElapsedTimer timer;
    timer.start();
    for (const QModelIndex &cell : cells)
        cell.data();
    int arrived = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&arrived](const QModelIndex &from, const QModelIndex &to) { arrived += to.row() - from.row() + 1; });
    while (arrived < expected) {
        if (timer.elapsed() > 30000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return msSince(timer);
}

// The same reads as nothing but the driver calls: per parameter the calls our items make, the
// value kept as the call gives it; the types taken from the mapping before the clock starts.
double runPlainReads(libzorv_handle handle, const QString &mappingText)
{
    enum class Kind { Number, Key, Text, Bool };
    struct Plain {
        unsigned number;
        Kind kind;
    };
    std::vector<Plain> parameters;
    for (const QJsonValue &section : QJsonDocument::fromJson(mappingText.toUtf8()).array()) {
        for (const QJsonValue &parameter : section.toObject().value(QStringLiteral("parameters")).toArray()) {
            const QString type = parameter[QStringLiteral("type")].toString();
            parameters.push_back({static_cast<unsigned>(parameter[QStringLiteral("number")].toInt()),
                                  type == QLatin1String("string")  ? Kind::Text
                                      : type == QLatin1String("bool") ? Kind::Bool
                                      : type == QLatin1String("int")  ? Kind::Number
                                                                      : Kind::Key});
        }
    }
    std::vector<wchar_t> text(64);
    double sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (const Plain &parameter : parameters) {
        libzorv_set_param_int(handle, Param::DeviceSettingNumber, parameter.number);
        if (libzorv_read_device_setting(handle) < 0)
            continue;
        switch (parameter.kind) {
        case Kind::Number:
            sum += libzorv_get_param_double(handle, Param::DeviceSettingValue);
            break;
        case Kind::Key:
            sum += libzorv_get_param_int(handle, Param::DeviceSettingValue);
            break;
        case Kind::Bool:
            sum += libzorv_get_param_bool(handle, Param::DeviceSettingValue);
            break;
        case Kind::Text: {
            const int needed = libzorv_get_param_str(handle, Param::DeviceSettingValue, text.data(), 64);
            if (needed > 64) {
                text.resize(static_cast<std::size_t>(needed));
                libzorv_get_param_str(handle, Param::DeviceSettingValue, text.data(), needed);
            }
            sum += text[0];
        }
        }
    }
    const double ms = msSince(timer);
    // Values that never came would make the loop measure nothing.
    return sum > 0 ? ms : -1;
}

// The sample device open, and one dialog closed with every section expanded: the dialogs
// measured open as the last one was left. Null when the device does not open.
libzorv_handle openExpanded(int parameters, int sections)
{
    libzorv_handle handle = SampleDevice::openDevice(parameters, sections);
    if (!handle)
        return nullptr;
    HandleExecutor executor(handle);
    ZorvParamsDialog first(executor);
    auto *view = first.findChild<QTreeView *>(QStringLiteral("treeParams"));
    first.show();
    while (view->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view->expandAll();
    first.reject();
    // Closed, as the properties dialog leaves it before its button opens it again.
    libzorv_close(handle);
    return handle;
}

int profileOne(bool ours, int parameters, int sections)
{
    libzorv_handle handle = openExpanded(parameters, sections);
    if (!handle)
        return 1;
    const auto run = [&] { return ours ? runDialog(handle) : runStandard(handle); };
    run();
    // Every thread's instructions, the executor's among them, from here to the end of the run.
    CALLGRIND_START_INSTRUMENTATION;
    const Run measured = run();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%s, %d parameters: %.2f ms\n", ours ? "ours" : "standard", parameters, measured.ms);
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return measured.ms >= 0 ? 0 : 1;
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// In a process of its own: how far its resident memory rose above where it stood while one side
// opened, in MiB. Both sides start from the same state: the device loaded, one dialog opened
// and closed, freed memory given back.
int peakOne(bool ours, int parameters, int sections)
{
    libzorv_handle handle = openExpanded(parameters, sections);
    if (!handle)
        return 1;
    malloc_trim(0);
    const long before = statusKiB("VmRSS:");
    // Resets the peak to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const Run run = ours ? runDialog(handle) : runStandard(handle);
    const long peak = statusKiB("VmHWM:");
    libzorv_close(handle);
    libzorv_destroy(&handle);
    if (run.ms < 0 || before < 0 || peak < 0)
        return 1;
    std::printf("PEAK %f\n", double(peak - before) / 1024.0);
    return 0;
}

// One side's peak, measured by this program run again with --peak; -1 when it failed.
double childPeak(const char *program, bool ours, int parameters)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(program),
                {QStringLiteral("--peak"), ours ? QStringLiteral("ours") : QStringLiteral("standard"),
                 QString::number(parameters)});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return -1;
    }
    const QByteArray output = child.readAllStandardOutput();
    const int at = output.indexOf("PEAK ");
    return at < 0 ? -1 : output.mid(at + 5).trimmed().toDouble();
}

struct Shape {
    int parameters;
    int sections;
    int repeats;
};

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const Shape shapes[] = {{1000, 10, 9}, {10000, 40, 7}, {50000, 100, 5}};
    // "--profile ours|standard N": one side at one size, warmed up once, then one run counted
    // (valgrind --tool=callgrind --instr-atstart=no).
    // "--peak ours|standard N": the peak of one side, for the run that started this one.
    if (argc == 4 && (std::strcmp(argv[1], "--profile") == 0 || std::strcmp(argv[1], "--peak") == 0)) {
        for (const Shape &shape : shapes) {
            if (shape.parameters != std::atoi(argv[3]))
                continue;
            const bool ours = std::strcmp(argv[2], "ours") == 0;
            return std::strcmp(argv[1], "--peak") == 0 ? peakOne(ours, shape.parameters, shape.sections)
                                                      : profileOne(ours, shape.parameters, shape.sections);
        }
        return 2;
    }

    bool met = true;
    for (const Shape &shape : shapes) {
        libzorv_handle handle = openExpanded(shape.parameters, shape.sections);
        if (!handle)
            return 1;
        // Both must show the same first screen, or the comparison is not of the same work.
        QStringList oursTexts, standardTexts;
        const bool bothShown = runDialog(handle, &oursTexts).ms >= 0 && runStandard(handle, &standardTexts).ms >= 0;
        if (!bothShown || oursTexts.isEmpty() || oursTexts != standardTexts) {
            std::fprintf(stderr, "%d / %d: %s | %s\n", int(oursTexts.size()), int(standardTexts.size()),
                         qPrintable(oursTexts.mid(0, 3).join(',')), qPrintable(standardTexts.mid(0, 3).join(',')));
            std::fprintf(stderr, "%d parameters: the dialog and the standard view do not show the same first screen\n",
                         shape.parameters);
            return 1;
        }
        const std::string n = std::to_string(shape.parameters);
        BenchFigure f{"parameters dialog, " + n + " parameters: button to first screen of values painted", "ms", {}, {}, 1.0};
        bool complete = true;
        runInterleaved(f, shape.repeats,
            [&] {
                const Run run = runDialog(handle);
                complete = complete && run.ms >= 0;
                return run.ms;
            },
            [&] {
                const Run run = runStandard(handle);
                complete = complete && run.ms >= 0;
                return run.ms;
            });
        if (!complete) {
            std::fprintf(stderr, "%d parameters: the first screen was not shown\n", shape.parameters);
            libzorv_close(handle);
            libzorv_destroy(&handle);
            return 1;
        }
        met = reportBench(f) && met;
        if (shape.parameters >= 10000) {
            BenchFigure peak{"parameters dialog, " + n + " parameters: peak memory from the button to the first screen",
                             "MiB", {}, {}, 1.1};
            runInterleaved(peak, 3, [&] { return childPeak(argv[0], true, shape.parameters); },
                           [&] { return childPeak(argv[0], false, shape.parameters); });
            const auto failed = [](double v) { return v < 0; };
            if (std::any_of(peak.ours.begin(), peak.ours.end(), failed)
                || std::any_of(peak.baseline.begin(), peak.baseline.end(), failed)) {
                std::fprintf(stderr, "%d parameters: a peak was not measured\n", shape.parameters);
                return 1;
            }
            met = reportBench(peak) && met;
        }

        if (shape.parameters == 10000) {
            // The values are read on the open connection the dialog works on.
            if (libzorv_open(handle) < 0)
                return 1;
            const QString mappingText = readParametersMapping(handle);
            BenchFigure reads{"parameters model: 10000 values shown, batched reads / the driver calls alone", "ms", {}, {}, 1.5};
            bool allCame = true;
            runInterleaved(reads, shape.repeats,
                [&] {
                    const double ms = runBatchedReads(handle, mappingText, shape.parameters);
                    allCame = allCame && ms >= 0;
                    return ms;
                },
                [&] {
                    const double ms = runPlainReads(handle, mappingText);
                    allCame = allCame && ms >= 0;
                    return ms;
                });
            if (!allCame) {
                std::fprintf(stderr, "not every value came\n");
                return 1;
            }
            met = reportBench(reads) && met;
        }
        libzorv_close(handle);
        libzorv_destroy(&handle);
    }
    return met ? 0 : 1;
}
