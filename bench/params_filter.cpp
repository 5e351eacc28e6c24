// The parameters window's filter on a device of 200,000 parameters: a text typed at a typist's
// pace, the longest stall of the GUI thread's event loop meanwhile, and the time from the last
// key to its result on the screen beside the matching alone (the same matching as a plain loop
// over the names, which no window can beat).
#include "BenchApplication.h"
#include "BenchReport.h"
#include "GapMeter.h"

#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/ParamsTreeView.h"
#include "params/ZorvParamsDialog.h"

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRepeats = 3;
constexpr int kSections = 200;
constexpr int kPerSection = 1000;
constexpr int kKeyIntervalMs = 120;
// Most of the tree matches the first letter, a few thousand the word, one section the number.
const QString kTyped = QStringLiteral("клише 17");

// Names like a device's own, numbered so that each is unique.
QString nameOf(int n)
{
    static const QStringList stems{QStringLiteral("Номер ККТ в магазине"), QStringLiteral("Строка клише"),
                                   QStringLiteral("Адрес сервера ОФД"), QStringLiteral("Яркость печати"),
                                   QStringLiteral("Таймаут соединения с ОФД, мс"), QStringLiteral("Цвет текста дисплея покупателя"),
                                   QStringLiteral("Система налогообложения по умолчанию")};
    return stems.at(n % stems.size()) + QLatin1Char(' ') + QString::number(n);
}

QByteArray world()
{
    QJsonArray sections;
    QJsonObject settings;
    for (int s = 0; s < kSections; ++s) {
        QJsonArray parameters;
        for (int p = 1; p <= kPerSection; ++p) {
            const int n = s * kPerSection + p;
            parameters.append(QJsonObject{{QStringLiteral("number"), n}, {QStringLiteral("name"), nameOf(n)},
                                          {QStringLiteral("type"), QStringLiteral("int")}});
            settings.insert(QString::number(n), n);
        }
        sections.append(QJsonObject{{QStringLiteral("section"), QStringLiteral("Раздел %1").arg(s + 1)},
                                    {QStringLiteral("parameters"), parameters}});
    }
    const QJsonObject device{{QStringLiteral("model"), 61}, {QStringLiteral("name"), QStringLiteral("T")},
                             {QStringLiteral("serial"), QStringLiteral("1")}, {QStringLiteral("version"), QStringLiteral("1")},
                             {QStringLiteral("configuration"), QStringLiteral("1")},
                             {QStringLiteral("channel"), QJsonObject{{QStringLiteral("port"), 0},
                                                                     {QStringLiteral("comFile"), QStringLiteral("/dev/ttyS0")}}},
                             {QStringLiteral("settings"), settings}};
    const QJsonObject root{{QStringLiteral("mapping"), sections}, {QStringLiteral("devices"), QJsonArray{device}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

struct Typing {
    double longestGapMs = 0;
    double lastKeyToShownMs = 0;
    double matchingMs = 0; // the plain loop over the same tree's names
};

void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The same matching as the filter's, as one plain loop over the names, nothing shown.
double matchingAlone(const ParamsModel &model, const QString &wanted)
{
    QElapsedTimer clock;
    clock.start();
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    const ParamsModelItem *root = model.itemFor(QModelIndex());
    int shown = 0;
    for (int s = 0; s < root->childCount(); ++s) {
        const ParamsModelItem *section = root->child(s);
        for (int p = 0; p < section->childCount(); ++p) {
            const ParamsModelItem *item = section->child(p);
            if (item->name().contains(wanted, Qt::CaseInsensitive) || (isNumber && item->number() == number))
                ++shown;
        }
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return shown > 0 ? ms : 0;
}

// 0s when the device did not answer or the tree did not come whole.
Typing typeFilter(const QByteArray &worldText)
{
    Typing typing;
    zorvsim_reset();
    zorvsim_load_world(worldText.constData());
    libzorv_handle handle = nullptr;
    libzorv_create(&handle);
    libzorv_set_settings(handle, L"{\"Model\": 61, \"Port\": 0, \"ComFile\": \"/dev/ttyS0\", \"BaudRate\": 57600}");
    if (libzorv_open(handle) == 0) {
        ZorvParamsDialog::forgetRememberedLayout();
        HandleExecutor executor(handle);
        {
            ZorvParamsDialog dialog(executor);
            dialog.show();
            auto *view = dialog.findChild<ParamsTreeView *>(QStringLiteral("treeParams"));
            auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("leFilter"));
            waitFor([&] { return view->isVisible() && view->model()->rowCount() == kSections && !view->isApplying(); });
            QTest::qWait(50);
            filter->setFocus();
            GapMeter meter;
            meter.start();
            QElapsedTimer sinceLastKey;
            for (int i = 0; i < kTyped.size(); ++i) {
                if (i > 0)
                    QTest::qWait(kKeyIntervalMs);
                QTest::sendKeyEvent(QTest::Click, filter, Qt::Key_unknown, QString(kTyped.at(i)), Qt::NoModifier);
                sinceLastKey.start();
            }
            waitFor([&] { return !view->isApplying(); });
            // The result painted.
            QCoreApplication::processEvents();
            typing.lastKeyToShownMs = double(sinceLastKey.nsecsElapsed()) / 1e6;
            typing.longestGapMs = meter.stop();
            const auto *model = qobject_cast<const ParamsModel *>(view->model());
            typing.matchingMs = matchingAlone(*model, kTyped);
            dialog.reject();
        }
        executor.waitUntilIdle();
    }
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return typing;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    const QByteArray worldText = world();

    BenchFigure gap{"params filter, 200,000 parameters: longest GUI gap typing 8 keys", "ms", {}, {}, 16, false};
    BenchFigure shown{"params filter, 200,000 parameters: last key to result shown, against the matching alone", "ms",
                      {}, {}, 0, false, true};
    for (int i = 0; i < kRepeats; ++i) {
        const Typing typing = typeFilter(worldText);
        if (typing.longestGapMs <= 0 || typing.matchingMs <= 0) {
            std::fprintf(stderr, "the simulated device did not answer, or the tree did not come\n");
            return 2;
        }
        gap.ours.push_back(typing.longestGapMs);
        shown.ours.push_back(typing.lastKeyToShownMs);
        shown.baseline.push_back(typing.matchingMs);
    }
    // Shown within 50 ms of the matching alone.
    const double matching = benchMedian(shown.baseline);
    shown.goal = (matching + 50) / matching;
    const bool met = reportBench(gap) & reportBench(shown);
    return met ? 0 : 1;
}
