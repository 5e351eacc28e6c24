// zorv10-setup params export of 40,000 parameters, the program's own code from the open
// connection to the file on disk, against its physical limit: a plain loop of the same driver
// core calls (identity, mapping, one read per parameter) and a write of the same bytes that
// keeps the old file as the program's does (beside it, synced, renamed over it).
#include "BenchReport.h"
#include "SampleDevice.h"
#include "TimedJob.h"

#include "ParamsDevice.h"
#include "SetupCommon.h"

#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"

#include <zorv10_sim.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One count serves the opened device, the plain loop's upper bound and the check on the exported
// text, so the three stay in step when it changes.
constexpr int kParameters = 40000;
constexpr int kSections = 40;
constexpr int kRepeats = 11;

// ---- the plain way: no code of the library ----

void readText(libzorv_handle handle, int number, int firstSize)
{
    std::vector<wchar_t> buffer(static_cast<std::size_t>(firstSize), L'\0');
    // A result above firstSize is taken as the room the text needs: with firstSize 128 and a
    // result of 300, the call is made again with 300 elements. The text itself is dropped, as only
    // the calls are being timed.
    const int size = libzorv_get_param_str(handle, number, buffer.data(), firstSize);
    if (size > firstSize) {
        buffer.assign(static_cast<std::size_t>(size), L'\0');
        libzorv_get_param_str(handle, number, buffer.data(), size);
    }
}

void plainCalls(libzorv_handle handle)
{
    libzorv_set_param_int(handle, 65587, 0);
    libzorv_query_data(handle);
    for (int number : {65603, 65559, 65604})
        readText(handle, number, 128);
    libzorv_get_param_int(handle, 65544);
    libzorv_set_param_int(handle, 65609, 1);
    libzorv_set_param_int(handle, 65587, 2);
    libzorv_query_data(handle);
    readText(handle, 65604, 128);
    libzorv_set_param_str(handle, 65652, L"GuiParametersMapping");
    libzorv_util_mapping(handle);
    readText(handle, 65653, 1024);
    // Number 5 gives index 0 and is read as a double, 1 as text, 3 as a bool; 2 and 4 give kinds 2
    // and 5, which both fall to the int read.
    static const int kinds[5] = {0, 1, 2, 3, 5}; // the sample's kind by the number modulo 5
    for (int number = 1; number <= kParameters; ++number) {
        // The number has to be set before the read, which takes only the handle. A negative result
        // skips the value fetch, and the loop goes on with the next number.
        libzorv_set_param_int(handle, 65650, static_cast<unsigned>(number));
        if (libzorv_read_device_setting(handle) < 0)
            continue;
        switch (kinds[number % 5]) {
        case 0: libzorv_get_param_double(handle, 65651); break;
        case 1: readText(handle, 65651, 64); break;
        case 3: libzorv_get_param_bool(handle, 65651); break;
        default: libzorv_get_param_int(handle, 65651); break;
        }
    }
}

bool plainWrite(const std::string &path, const QByteArray &bytes)
{
    const std::string beside = path + ".new";
    std::FILE *out = std::fopen(beside.c_str(), "wb");
    if (!out)
        return false;
    // The order matters: fflush hands stdio's buffer to the kernel, and fsync can only put on disk
    // what the kernel already has. A short write or a failed flush stops the chain, and the rename
    // below is then not tried, so the old file stays.
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) == size_t(bytes.size())
        && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    std::fclose(out);
    return written && std::rename(beside.c_str(), path.c_str()) == 0;
}

double timed(const std::function<void()> &job)
{
    return timedFromTrimmedHeap(job);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    libzorv_handle handle = SampleDevice::openDevice(kParameters, kSections);
    if (!handle)
        return 1;
    // The process id keeps runs at the same time out of each other's files.
    const QString dir = QDir::tempPath() + QStringLiteral("/zorv-bench-setup-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString oursPath = dir + QStringLiteral("/ours.json");
    const std::string plainPath = (dir + QStringLiteral("/plain.json")).toStdString();

    QByteArray bytes;
    const auto ours = [&] {
        const DeviceIdentity identity = readDeviceIdentity(handle, IdentityPart::Model | IdentityPart::Configuration);
        const std::unique_ptr<ParamsModelItem> root = readParameterTree(handle);
        bytes = QByteArray::fromStdString(exportJson(root.get(), identity).text);
        writeOutputFile(oursPath, bytes);
    };
    // This untimed run fills the reference bytes and warms up the export before the repeats.
    ours();
    // The same bytes both ways: the baseline writes what the program wrote.
    const QByteArray expected = bytes;
    // Each key of the text is followed by this separator, so fewer than 40000 of them means
    // parameters are missing and the timing would be of a smaller job.
    if (expected.count("\" : ") < kParameters) {
        std::fprintf(stderr, "the export holds fewer than %d parameters\n", kParameters);
        return 1;
    }
    std::printf("%d parameters in %d sections, %d repeats, JSON %d bytes\n", kParameters, kSections, kRepeats,
                int(expected.size()));

    BenchFigure figure{"zorv10-setup params export, 40000 parameters: ours / plain calls + write of the same bytes",
                       "ms", {}, {}, 1.2};
    figure.baselineRequired = true;
    bool complete = true;
    runInterleaved(figure, kRepeats, [&] { return timed(ours); }, [&] {
        return timed([&] {
            plainCalls(handle);
            // Unlike &&, &= still evaluates its right side once complete is false, so every repeat
            // does the full write, and one failure is remembered to the end.
            complete &= plainWrite(plainPath, expected);
        });
    });
    // The report comes first so that the figure is handed over even when a write failed. The bytes
    // compared are those of the last timed export.
    const bool met = reportBench(figure) && complete && bytes == expected;
    QDir(dir).removeRecursively();
    libzorv_close(handle);
    libzorv_destroy(&handle);
    return met ? 0 : 1;
}
