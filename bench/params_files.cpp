// The parameter files on a tree of 200,000 parameters, each side by side (interleaved) with
// the physical limit of the same work: the texts against an fwrite of their bytes; the whole
// export against the same driver calls in a loop and the bytes written as safely (fwrite,
// fdatasync, rename); the import against jsoncpp parsing the same file. None of the library's
// code in the baselines. Each export's bytes are checked equal to the plain way's (fprintf,
// from values read by the plain loop) before anything is timed.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "SampleDevice.h"
#include "TimedJob.h"

#include "driver/HandleExecutor.h"
#include "params/DeviceIdentity.h"
#include "params/ParamsFiles.h"
#include "params/ParamsImport.h"
#include "params/ParamsModel.h"
#include "params/ProgressGuard.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <zorv10/libzorv10.h>
#include <zorv10_sim.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// The tree gives each section kParameters / kSections parameters, 200000 / 200 = 1000, so the
// count must divide evenly. With a remainder the tree would hold fewer parameters than
// plainParameters() lists, and the byte comparison in main would fail.
constexpr int kParameters = 200000;
constexpr int kSections = 200;
// Seven timed runs of each side follow one warm-up, so every job runs 8 times. An odd count makes
// the median a real sample; ours goes first in 4 repeats and the baseline in 3.
constexpr int kRepeats = 7;
// A setting is read in two steps: its number goes into this driver parameter, and after
// libzorv_read_device_setting its value is fetched from the one below.
constexpr int kDeviceSettingNumber = 65650;
constexpr int kDeviceSettingValue = 65651;

// ---- the plain way: no code of the library ----

enum Kind { Int = 0, String = 1, List = 2, Bool = 3, Color = 5 };

// One parameter as the plain loop holds it. Only a String uses text; the other kinds, a Bool as 0
// or 1, share number_value. A failed read leaves read false, and then the JSON omits the parameter
// while the CSV gives it an empty value.
struct PlainParameter {
    int number;
    int kind;
    bool read = false;
    long long number_value = 0;
    std::string text; // UTF-8
};

// The sample tree's parameters in tree order: numbered from 1, the kind by the number modulo 5.
std::vector<PlainParameter> plainParameters()
{
    // Indexed by the remainder, so the order must follow the switch in SampleDevice::makeTree:
    // number 5 gives Int, 6 String, 9 Color. Color sits at index 4 although its enumerator is 5.
    static const int kinds[5] = {Int, String, List, Bool, Color};
    std::vector<PlainParameter> parameters;
    for (int number = 1; number <= kParameters; ++number)
        parameters.push_back({number, kinds[number % 5], false, 0, std::string()});
    return parameters;
}

// Encodes a null-terminated wide text in one, two or three bytes per character, which covers codes
// up to 0xFFFF. For example П, 0x41F, gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x1F = 0x9F.
std::string utf8(const wchar_t *text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<unsigned>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Makes the bare driver calls for each parameter: select, read, fetch by kind. It uses the handle
// directly, without the executor, and so sets the lower bound that our reading is compared with.
void plainRead(libzorv_handle handle, std::vector<PlainParameter> &parameters)
{
    for (PlainParameter &p : parameters) {
        libzorv_set_param_int(handle, kDeviceSettingNumber, static_cast<unsigned>(p.number));
        if (libzorv_read_device_setting(handle) < 0)
            continue;
        p.read = true;
        switch (p.kind) {
        case Int:
            // A double holds whole numbers exactly up to 2^53, so the cast loses nothing of the
            // sample's values, which end at 200000.
            p.number_value = static_cast<long long>(libzorv_get_param_double(handle, kDeviceSettingValue));
            break;
        case List:
        case Color:
            p.number_value = static_cast<int>(libzorv_get_param_int(handle, kDeviceSettingValue));
            break;
        case Bool:
            // Only a result of exactly 1 counts as true; anything else is stored as 0.
            p.number_value = libzorv_get_param_bool(handle, kDeviceSettingValue) == 1 ? 1 : 0;
            break;
        default: {
            std::vector<wchar_t> buffer(64, L'\0');
            // The result is the size needed, so one above 64 means a second call with a buffer
            // that large. The sample's longest text, "Значение " with six digits, takes 15
            // characters and fits at once.
            const int size = libzorv_get_param_str(handle, kDeviceSettingValue, buffer.data(), 64);
            if (size > 64) {
                buffer.assign(static_cast<std::size_t>(size), L'\0');
                libzorv_get_param_str(handle, kDeviceSettingValue, buffer.data(), size);
            }
            // utf8() stops only at a null, so the last place is forced to hold one whatever the
            // driver wrote.
            buffer.back() = L'\0';
            p.text = utf8(buffer.data());
        }
        }
    }
}

// Quoted as JSON with every non-ASCII character escaped (the sample's texts hold no control
// characters, quotes or characters beyond the basic plane).
void plainQuoted(std::FILE *out, const std::string &text)
{
    std::fputc('"', out);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            std::fputc(c, out);
            continue;
        }
        unsigned code = 0;
        if (c < 0xE0) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            i += 1;
        } else {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            i += 2;
        }
        std::fprintf(out, "\\u%04x", code);
    }
    std::fputc('"', out);
}

void plainJson(const char *path, const std::vector<PlainParameter> &parameters)
{
    // The members point into the caller's vector, which must not change while they are in use.
    std::vector<std::pair<std::string, const PlainParameter *>> members;
    for (const PlainParameter &p : parameters) {
        if (p.read)
            members.emplace_back(std::to_string(p.number), &p);
    }
    // Keys are ordered as strings, not as numbers, so "10" comes before "2". The export has its
    // members in this order, and the comparison is byte for byte.
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::FILE *out = std::fopen(path, "w");
    // Spacing, member order and values have to match the export exactly. The values repeat the
    // device set up in SampleDevice::loadWorld, except that the name's space appears as an
    // underscore; a change there needs one here.
    std::fprintf(out, "{\n   \"info\" : {\n      \"Configuration\" : \"1.0\",\n      \"Model\" : 61,\n      \"Name\" : ");
    plainQuoted(out, "ЗОРВ_01");
    std::fprintf(out, ",\n      \"Serial\" : \"1\",\n      \"Version\" : \"1\"\n   },\n   \"params\" : {");
    for (std::size_t i = 0; i < members.size(); ++i) {
        // The comma goes before every member but the first, so none trails after the last.
        std::fprintf(out, "%s\n      \"%s\" : ", i ? "," : "", members[i].first.c_str());
        if (members[i].second->kind == String)
            plainQuoted(out, members[i].second->text);
        else
            std::fprintf(out, "%lld", members[i].second->number_value);
    }
    std::fprintf(out, "\n   }\n}\n");
    std::fclose(out);
}

// Writes one line for every parameter in tree order, read or not, with the name rebuilt from the
// number as makeTree builds it. Nothing is escaped, because the sample's texts hold no quotes.
void plainCsv(const char *path, const std::vector<PlainParameter> &parameters)
{
    std::FILE *out = std::fopen(path, "w");
    for (const PlainParameter &p : parameters) {
        // A String needs no check of read: unread, its text is empty and the line comes out the
        // same as in the last branch.
        if (p.kind == String)
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"%s\"\n", p.number, p.number, p.text.c_str());
        else if (p.read)
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"%lld\"\n", p.number, p.number, p.number_value);
        else
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"\"\n", p.number, p.number);
    }
    std::fclose(out);
}

// The physical limit of writing a text: its bytes handed to the system at once.
bool fwriteBytes(const char *path, const QByteArray &bytes)
{
    std::FILE *out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out)
        == static_cast<std::size_t>(bytes.size());
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // own result counts because it may still flush buffered bytes.
    return std::fclose(out) == 0 && written;
}

// The same, as safely as an export writes: beside the target, on the disk, then in its place.
bool fwriteSafely(const char *path, const QByteArray &bytes)
{
    // In the same directory, so that the rename stays within one file system and replaces the
    // target in a single step.
    const std::string beside = std::string(path) + ".new";
    std::FILE *out = std::fopen(beside.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out)
        == static_cast<std::size_t>(bytes.size());
    // fflush must come before fdatasync, which sees only what has already left the stdio buffer.
    // The earlier result stands last so that a short write does not skip either call.
    written = std::fflush(out) == 0 && fdatasync(fileno(out)) == 0 && written;
    // The rename runs only when everything before it succeeded; otherwise the target keeps its
    // former contents.
    return std::fclose(out) == 0 && written && std::rename(beside.c_str(), path) == 0;
}

// ---- ours, as the dialog runs it ----

struct Tree {
    Tree(HandleExecutor &executor, const QString &mapping) : model(mapping, executor, nullptr) {}
    ParamsModel model;
};

// The progress guard is created and destroyed inside the timed job, so its cost counts as part of
// our reading.
bool oursRead(Tree &tree, HandleExecutor &executor)
{
    ProgressGuard progress(nullptr, QStringLiteral("Экспорт настроек"), QStringLiteral("Прочитано параметров: %1 из %2"),
                           ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
    return readUnreadParameters(&tree.model, executor, progress.report());
}

// The file object ends with this function, so whatever its destructor does also falls inside the
// timed job.
bool oursWrite(const QString &path, const QByteArray &bytes)
{
    ExportFile file(path);
    return file.open() && file.write(bytes);
}


// A file that cannot be opened gives empty bytes, which then differ from the export's and stop the
// run.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Milliseconds of one job, with the simulated core's trace of the one before it gone.
double timed(const std::function<void()> &job)
{
    // Cleared before the heap is trimmed, so that the memory the trace frees is dealt with before
    // the clock starts.
    zorvsim_clear_trace();
    return timedFromTrimmedHeap(job);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    libzorv_handle handle = SampleDevice::openDevice(kParameters, kSections);
    if (!handle)
        return 1;
    HandleExecutor executor(handle);
    const QString mapping = readParametersMapping(handle);
    const DeviceIdentity device = readDeviceIdentity(handle, IdentityPart::Model | IdentityPart::Configuration);
    // The process number keeps two runs at the same time out of each other's files.
    const QString dir = QDir::tempPath() + QStringLiteral("/zorv-bench-files-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString oursPath = dir + QStringLiteral("/ours");
    const QByteArray basePath = (dir + QStringLiteral("/plain")).toLocal8Bit();

    // The same bytes both ways, or no figure.
    std::vector<PlainParameter> plain = plainParameters();
    plainRead(handle, plain);
    Tree loaded(executor, mapping);
    oursRead(loaded, executor);
    // These bytes serve throughout as the reference: the baselines write them, the text figures
    // check their size against them, and the imports start from the JSON.
    const QByteArray jsonBytes = jsonExportBytes(exportedValues(&loaded.model), device).bytes;
    const QByteArray csvBytes = csvExportBytes(exportedValues(&loaded.model)).bytes;
    plainJson(basePath.constData(), plain);
    if (fileBytes(QString::fromLocal8Bit(basePath)) != jsonBytes) {
        std::fprintf(stderr, "the plain JSON differs from the export's\n");
        return 1;
    }
    plainCsv(basePath.constData(), plain);
    if (fileBytes(QString::fromLocal8Bit(basePath)) != csvBytes) {
        std::fprintf(stderr, "the plain CSV differs from the export's\n");
        return 1;
    }
    std::printf("%d parameters in %d sections, %d repeats, JSON %d bytes, CSV %d bytes\n", kParameters, kSections,
                kRepeats, int(jsonBytes.size()), int(csvBytes.size()));

    bool met = true;
    bool complete = true;
    // Takes the outcome of one job. Only the first failure prints its line, but any failure leaves
    // complete false, and the program then exits with 1 whatever the figures say.
    const auto done = [&complete](bool ok, int line) {
        if (!ok && complete)
            std::fprintf(stderr, "the job at line %d did not do all of its work\n", line);
        complete &= ok;
    };
    const auto report = [&](BenchFigure &figure) {
        // With this set, a missing baseline or one with a zero sample misses the goal instead of
        // passing on ours alone.
        figure.baselineRequired = true;
        // Uses &= rather than stopping, so that the remaining figures are still measured and
        // printed after a miss.
        met &= reportBench(figure);
    };

    // The bytes as the dialog makes them: the values taken from the tree, the text from them.
    const auto jsonText = [&](const ParamsModel &model) { return jsonExportBytes(exportedValues(&model), device).bytes; };
    const auto csvText = [&](const ParamsModel &model) { return csvExportBytes(exportedValues(&model)).bytes; };
    // The values as the tree holds them once read: what the texts are made from, off the GUI thread.
    const ExportedValues values = exportedValues(&loaded.model);
    const std::string n = std::to_string(kParameters);
    {
        BenchFigure f{"export JSON, " + n + " parameters: reads, text and file, ours / driver calls + fwrite, fdatasync", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            // Built before the clock starts and destroyed after it stops, so neither counts; the
            // baseline's parameter list below is treated alike.
            Tree tree(executor, mapping);
            return timed([&] {
                done(oursRead(tree, executor) && oursWrite(oursPath, jsonText(tree.model)), __LINE__);
            });
        }, [&] {
            std::vector<PlainParameter> parameters = plainParameters();
            return timed([&] {
                plainRead(handle, parameters);
                // The baseline writes bytes made beforehand, so the cost of forming the text falls
                // on our side only. The goal of 2.0 lets ours take twice the baseline's time.
                done(fwriteSafely(basePath.constData(), jsonBytes), __LINE__);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"export CSV, " + n + " parameters: reads, text and file, ours / driver calls + fwrite, fdatasync", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            Tree tree(executor, mapping);
            return timed([&] {
                done(oursRead(tree, executor) && oursWrite(oursPath, csvText(tree.model)), __LINE__);
            });
        }, [&] {
            std::vector<PlainParameter> parameters = plainParameters();
            return timed([&] {
                plainRead(handle, parameters);
                done(fwriteSafely(basePath.constData(), csvBytes), __LINE__);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"export JSON, " + n + " values read: the text, ours / fwrite of the same bytes", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            // Comparing sizes costs next to nothing inside the clock; the content was already
            // compared in full above.
            return timed([&] { done(jsonExportBytes(values, device).bytes.size() == jsonBytes.size(), __LINE__); });
        }, [&] {
            return timed([&] { done(fwriteBytes(basePath.constData(), jsonBytes), __LINE__); });
        });
        report(f);
    }
    {
        BenchFigure f{"export CSV, " + n + " values read: the text, ours / fwrite of the same bytes", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            return timed([&] { done(csvExportBytes(values).bytes.size() == csvBytes.size(), __LINE__); });
        }, [&] {
            return timed([&] { done(fwriteBytes(basePath.constData(), csvBytes), __LINE__); });
        });
        report(f);
    }
    {
        BenchFigure f{"import, " + n + " parameters: parse, ours / jsoncpp's parse of the same file", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            return timed([&] {
                ParamsFile file;
                QString reason;
                // Both parsers take the bytes from memory, so no disk read enters this figure. The
                // parsed results are freed inside the job on both sides.
                done(readParamsFile(jsonBytes, &file, &reason), __LINE__);
            });
        }, [&] {
            return timed([&] {
                Json::Value root;
                Json::Reader reader;
                done(reader.parse(jsonBytes.constData(), jsonBytes.constData() + jsonBytes.size(), root, false), __LINE__);
            });
        });
        report(f);
    }
    {
        // The file changes every fifth parameter that is a number (a valid one): the import
        // reads, checks and takes them; the plain way reads, parses and compares.
        Json::Value root;
        Json::Reader().parse(jsonBytes.constData(), jsonBytes.constData() + jsonBytes.size(), root, false);
        int changed = 0;
        for (const std::string &key : root["params"].getMemberNames()) {
            // A reference into root, so the assignment below alters the document itself.
            Json::Value &value = root["params"][key];
            // Within the sample's bound of 100000, or the editor's rule refuses it.
            if (std::stoi(key) % 5 == 0 && value.asInt() < 100000) {
                value = value.asInt() + 1;
                // In the sample an int parameter's value equals its number, so 5 becomes 6 and the
                // last one changed is 99995, which makes 19999 changes.
                ++changed;
            }
        }
        const std::string changedText = Json::StyledWriter().write(root);
        const QByteArray changedBytes = QByteArray::fromStdString(changedText);
        BenchFigure f{"import, " + n + " parameters: file, reads and check, ours / jsoncpp + plain loop", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            Tree tree(executor, mapping);
            return timed([&] {
                ParamsFile file;
                QString reason;
                done(readParamsFile(changedBytes, &file, &reason) && oursRead(tree, executor), __LINE__);
                const ImportPlan plan = planImport(&tree.model, file);
                applyImport(plan.changes);
                // The plan must hold exactly the altered parameters: a lost change fails the job,
                // and so does an unaltered parameter taken for a change.
                done(plan.changes.size() == changed, __LINE__);
            });
        }, [&] {
            std::vector<PlainParameter> parameters = plainParameters();
            return timed([&] {
                Json::Value parsed;
                Json::Reader().parse(changedText, parsed, false);
                plainRead(handle, parameters);
                const Json::Value &params = parsed["params"];
                int differing = 0;
                for (PlainParameter &p : parameters) {
                    const std::string key = std::to_string(p.number);
                    // find returns null for an absent key and adds nothing to the document.
                    const Json::Value *member = params.find(key.data(), key.data() + key.size());
                    if (!member || !p.read)
                        continue;
                    if (p.kind == String ? member->asString() != p.text : member->asInt64() != p.number_value) {
                        // Reached only by numbers, since the file alters no strings; a differing
                        // text would make asInt64 fail.
                        p.number_value = member->asInt64();
                        ++differing;
                    }
                }
                // Both sides must arrive at the same count, which shows that they compared the
                // same data.
                done(differing == changed, __LINE__);
            });
        });
        report(f);
    }
    QDir(dir).removeRecursively();
    libzorv_close(handle);
    libzorv_destroy(&handle);
    // Checked before the goals, because a time taken from unfinished work means nothing.
    if (!complete) {
        std::fprintf(stderr, "a job did not do all of its work\n");
        return 1;
    }
    return met ? 0 : 1;
}
