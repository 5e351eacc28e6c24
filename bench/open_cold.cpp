// Opening the properties dialog in a process started cold: a host calling the entry point against
// the smallest Qt program showing the same form, each started as a process, from the start of
// the process until its lists are painted.
#include "BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSize>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Repeats = 20;

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// From just before the start to the moment the program reports its lists painted; -1 when it
// failed or reported nothing. The size its dialog had goes to *size.
double startToPainted(const QString &program, const QStringList &arguments, QSize *size = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    const QList<QByteArray> out = process.readAllStandardOutput().trimmed().split(' ');
    if (out.size() != 4 || out.at(0) != "painted")
        return -1;
    bool ok = false;
    const long long painted = out.at(1).toLongLong(&ok);
    if (size)
        *size = QSize(out.at(2).toInt(), out.at(3).toInt());
    return ok && painted > started ? static_cast<double>(painted - started) / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    const QString host = here.filePath(QStringLiteral("open_cold_host"));
    const QString bare = here.filePath(QStringLiteral("open_cold_bare"));

    BenchFigure f{"opening: cold process start to lists painted", "ms", {}, {}, 1.3};
    bool painted = true;
    const auto run = [&painted](const QString &program, const QStringList &arguments) {
        // After a failure the figure is lost anyway: no more starts.
        if (!painted)
            return -1.0;
        const double ms = startToPainted(program, arguments);
        if (ms < 0) {
            std::fprintf(stderr, "%s did not report its lists painted\n", qPrintable(program));
            painted = false;
        }
        return ms;
    };
    // The bare form is shown as large as our dialog makes itself, so that both paint the same.
    QSize oursSize;
    if (startToPainted(host, {}, &oursSize) < 0) {
        std::fprintf(stderr, "%s did not report its lists painted\n", qPrintable(host));
        return 1;
    }
    const QStringList bareSize{QString::number(oursSize.width()), QString::number(oursSize.height())};
    runInterleaved(f, Repeats, [&] { return run(host, {}); }, [&] { return run(bare, bareSize); });
    if (!painted)
        return 1;
    return reportBench(f) ? 0 : 1;
}
