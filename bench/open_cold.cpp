// Opening the properties dialog in a process started cold: a host calling the entry point against
// the smallest Qt program showing the same form, each started as a process, from the start of
// the process until its lists are painted.
#include "BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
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
// failed or reported nothing.
double startToPainted(const QString &program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = monotonicNs();
    process.start(program, QStringList());
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    const QByteArray out = process.readAllStandardOutput().trimmed();
    if (!out.startsWith("painted "))
        return -1;
    bool ok = false;
    const long long painted = out.mid(8).toLongLong(&ok);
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
    const auto run = [&painted](const QString &program) {
        // After a failure the figure is lost anyway: no more starts.
        if (!painted)
            return -1.0;
        const double ms = startToPainted(program);
        if (ms < 0) {
            std::fprintf(stderr, "%s did not report its lists painted\n", qPrintable(program));
            painted = false;
        }
        return ms;
    };
    runInterleaved(f, Repeats, [&] { return run(host); }, [&] { return run(bare); });
    if (!painted)
        return 1;
    return reportBench(f) ? 0 : 1;
}
