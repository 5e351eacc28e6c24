// How long the GUI thread's event loop stalls while the parameters dialog opens on a mapping
// whose one parameter has a name of 16 Mi characters (far more than any name needs), is
// scrolled through by keys, shows that name's tooltip and is closed. Beside it, as a note, what
// one measuring of the whole name costs, which is what laying it out would cost at every turn.
#include "BenchApplication.h"
#include "BenchReport.h"
#include "GapMeter.h"

#include "driver/DriverCalls.h"
#include "driver/HandleExecutor.h"
#include "params/ZorvParamsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTreeView>
#include <cstdio>

namespace {

constexpr int kRepeats = 3;

QString longName()
{
    const QString word = QStringLiteral("Длинное имя параметра ");
    QString name;
    constexpr int kNameLength = 16 * 1024 * 1024;
    name.reserve(kNameLength);
    while (name.size() + word.size() <= kNameLength - 4096)
        name += word;
    return name;
}

// One section: the long name first, then eight plain int parameters; the device on ttyS0.
QByteArray world(const QString &name)
{
    QJsonArray parameters{QJsonObject{{QStringLiteral("number"), 1}, {QStringLiteral("name"), name},
                                      {QStringLiteral("type"), QStringLiteral("int")}}};
    QJsonObject settings{{QStringLiteral("1"), 10}};
    for (int i = 2; i <= 9; ++i) {
        parameters.append(QJsonObject{{QStringLiteral("number"), i}, {QStringLiteral("name"), QStringLiteral("Параметр %1").arg(i)},
                                      {QStringLiteral("type"), QStringLiteral("int")}});
        settings.insert(QString::number(i), i * 10);
    }
    const QJsonObject device{{QStringLiteral("model"), 61}, {QStringLiteral("name"), QStringLiteral("T")},
                             {QStringLiteral("serial"), QStringLiteral("1")}, {QStringLiteral("version"), QStringLiteral("1")},
                             {QStringLiteral("configuration"), QStringLiteral("1")},
                             {QStringLiteral("channel"), QJsonObject{{QStringLiteral("port"), 0},
                                                                     {QStringLiteral("comFile"), QStringLiteral("/dev/ttyS0")}}},
                             {QStringLiteral("settings"), settings}};
    const QJsonObject root{
        {QStringLiteral("mapping"), QJsonArray{QJsonObject{{QStringLiteral("section"), QStringLiteral("Раздел")},
                                                           {QStringLiteral("parameters"), parameters}}}},
        {QStringLiteral("devices"), QJsonArray{device}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The longest gap of the whole flow, in ms; 0 when the device did not answer or the tree did not
// hold the name.
double ours(const QByteArray &worldText, int nameLength)
{
    zorvsim_reset();
    zorvsim_load_world(worldText.constData());
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    libzorv_set_settings(handle, L"{\"Model\": 61, \"Port\": 0, \"ComFile\": \"/dev/ttyS0\", \"BaudRate\": 57600}");
    double gap = 0;
    bool held = false;
    if (libzorv_open(handle) == 0) {
        ZorvParamsDialog::forgetRememberedLayout();
        GapMeter meter;
        meter.start();
        {
            HandleExecutor executor(handle);
            ZorvParamsDialog dialog(executor);
            dialog.show();
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeParams"));
            while (!view->isVisible() || view->model()->rowCount() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            view->setFocus();
            view->expandAll();
            view->setCurrentIndex(view->model()->index(0, 0));
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home}) {
                QTest::keyClick(view, key);
                QTest::qWait(20);
            }
            const QModelIndex name = view->model()->index(0, 0, view->model()->index(0, 0));
            const QPoint at = view->visualRect(name).center();
            QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &tip);
            QTest::qWait(50);
            // The flow measured nothing unless the tree held the whole name.
            held = name.data(Qt::EditRole).toString().size() == nameLength;
            dialog.reject();
            executor.waitUntilIdle();
        }
        QTest::qWait(20);
        gap = held ? meter.stop() : 0;
    }
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return gap;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const QString name = longName();
    const QByteArray worldText = world(name);

    QElapsedTimer clock;
    clock.start();
    QFontMetrics(QApplication::font()).horizontalAdvance(name);
    std::printf("(measuring the whole name of %d characters once: %.0f ms)\n", int(name.size()),
                double(clock.nsecsElapsed()) / 1e6);

    BenchFigure gap{"params: longest GUI gap, a name of 16 Mi characters opened, scrolled, its tooltip, closed", "ms",
                    {}, {}, 100, false};
    for (int i = 0; i < kRepeats; ++i) {
        const double sample = ours(worldText, name.size());
        if (sample <= 0) {
            std::fprintf(stderr, "the simulated device did not answer, or the tree lacked the long name\n");
            return 2;
        }
        gap.ours.push_back(sample);
    }
    return reportBench(gap) ? 0 : 1;
}
