// The parameter files on a tree of 40,000 parameters, each side by side (interleaved) with the
// plain way: the same driver calls in a loop writing the same bytes with fprintf, or jsoncpp
// parsing the same file; none of the library's code in the baselines. Each export's bytes are
// checked equal to its baseline's before anything is timed.
#include "BenchReport.h"
#include "BenchApplication.h"
#include "SampleDevice.h"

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
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

constexpr int kParameters = 40000;
constexpr int kSections = 100;
constexpr int kRepeats = 11;
constexpr int kDeviceSettingNumber = 65650;
constexpr int kDeviceSettingValue = 65651;

// ---- the plain way: no code of the library ----

enum Kind { Int = 0, String = 1, List = 2, Bool = 3, Color = 5 };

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
    static const int kinds[5] = {Int, String, List, Bool, Color};
    std::vector<PlainParameter> parameters;
    for (int number = 1; number <= kParameters; ++number)
        parameters.push_back({number, kinds[number % 5], false, 0, std::string()});
    return parameters;
}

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

void plainRead(libzorv_handle handle, std::vector<PlainParameter> &parameters)
{
    for (PlainParameter &p : parameters) {
        libzorv_set_param_int(handle, kDeviceSettingNumber, static_cast<unsigned>(p.number));
        if (libzorv_read_device_setting(handle) < 0)
            continue;
        p.read = true;
        switch (p.kind) {
        case Int:
            p.number_value = static_cast<long long>(libzorv_get_param_double(handle, kDeviceSettingValue));
            break;
        case List:
        case Color:
            p.number_value = static_cast<int>(libzorv_get_param_int(handle, kDeviceSettingValue));
            break;
        case Bool:
            p.number_value = libzorv_get_param_bool(handle, kDeviceSettingValue) == 1 ? 1 : 0;
            break;
        default: {
            std::vector<wchar_t> buffer(64, L'\0');
            const int size = libzorv_get_param_str(handle, kDeviceSettingValue, buffer.data(), 64);
            if (size > 64) {
                buffer.assign(static_cast<std::size_t>(size), L'\0');
                libzorv_get_param_str(handle, kDeviceSettingValue, buffer.data(), size);
            }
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
    std::vector<std::pair<std::string, const PlainParameter *>> members;
    for (const PlainParameter &p : parameters) {
        if (p.read)
            members.emplace_back(std::to_string(p.number), &p);
    }
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    std::FILE *out = std::fopen(path, "w");
    std::fprintf(out, "{\n   \"info\" : {\n      \"Configuration\" : \"1.0\",\n      \"Model\" : 61,\n      \"Name\" : ");
    plainQuoted(out, "ЗОРВ_01");
    std::fprintf(out, ",\n      \"Serial\" : \"1\",\n      \"Version\" : \"1\"\n   },\n   \"params\" : {");
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::fprintf(out, "%s\n      \"%s\" : ", i ? "," : "", members[i].first.c_str());
        if (members[i].second->kind == String)
            plainQuoted(out, members[i].second->text);
        else
            std::fprintf(out, "%lld", members[i].second->number_value);
    }
    std::fprintf(out, "\n   }\n}\n");
    std::fclose(out);
}

void plainCsv(const char *path, const std::vector<PlainParameter> &parameters)
{
    std::FILE *out = std::fopen(path, "w");
    for (const PlainParameter &p : parameters) {
        if (p.kind == String)
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"%s\"\n", p.number, p.number, p.text.c_str());
        else if (p.read)
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"%lld\"\n", p.number, p.number, p.number_value);
        else
            std::fprintf(out, "\"%d\",\"Параметр %d\",\"\"\n", p.number, p.number);
    }
    std::fclose(out);
}

// ---- ours, as the dialog runs it ----

struct Tree {
    Tree(HandleExecutor &executor, const QString &mapping) : model(mapping, executor, nullptr) {}
    ParamsModel model;
};

bool oursRead(Tree &tree, HandleExecutor &executor)
{
    ProgressGuard progress(nullptr, QStringLiteral("Экспорт настроек"), QStringLiteral("Прочитано параметров: %1 из %2"),
                           ProgressGuard::kDefaultDelayMs, ProgressGuard::Cancel::Offered);
    return readUnreadParameters(&tree.model, executor, progress.report());
}

bool oursWrite(const QString &path, const QByteArray &bytes)
{
    ExportFile file(path);
    return file.open() && file.write(bytes);
}


QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Milliseconds of one job. Each starts from the same heap: what the tree before it freed would
// otherwise be consolidated inside whichever job comes next.
double timed(const std::function<void()> &job)
{
    zorvsim_clear_trace();
    malloc_trim(0);
    QElapsedTimer clock;
    clock.start();
    job();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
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
    const QString dir = QDir::tempPath() + QStringLiteral("/zorv-bench-files-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString oursPath = dir + QStringLiteral("/ours");
    const QByteArray basePath = (dir + QStringLiteral("/plain")).toLocal8Bit();

    // The same bytes both ways, or no figure.
    std::vector<PlainParameter> plain = plainParameters();
    plainRead(handle, plain);
    Tree loaded(executor, mapping);
    oursRead(loaded, executor);
    const QByteArray jsonBytes = QByteArray::fromStdString(exportJson(&loaded.model, device).text);
    const QByteArray csvBytes = exportCsv(&loaded.model).text;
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
    const auto report = [&](BenchFigure &figure) {
        figure.baselineRequired = true;
        met &= reportBench(figure);
    };

    {
        BenchFigure f{"export JSON, 40000 parameters: reads and file, ours / plain loop + fprintf", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            Tree tree(executor, mapping);
            return timed([&] {
                complete &= oursRead(tree, executor) && oursWrite(oursPath, QByteArray::fromStdString(exportJson(&tree.model, device).text));
            });
        }, [&] {
            std::vector<PlainParameter> parameters = plainParameters();
            return timed([&] {
                plainRead(handle, parameters);
                plainJson(basePath.constData(), parameters);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"export CSV, 40000 parameters: reads and file, ours / plain loop + fprintf", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            Tree tree(executor, mapping);
            return timed([&] {
                complete &= oursRead(tree, executor) && oursWrite(oursPath, exportCsv(&tree.model).text);
            });
        }, [&] {
            std::vector<PlainParameter> parameters = plainParameters();
            return timed([&] {
                plainRead(handle, parameters);
                plainCsv(basePath.constData(), parameters);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"export JSON, 40000 values read: text and file, ours / fprintf of the same bytes", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            return timed([&] {
                complete &= oursWrite(oursPath, QByteArray::fromStdString(exportJson(&loaded.model, device).text));
            });
        }, [&] {
            return timed([&] {
                plainJson(basePath.constData(), plain);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"export CSV, 40000 values read: text and file, ours / fprintf of the same bytes", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            return timed([&] {
                complete &= oursWrite(oursPath, exportCsv(&loaded.model).text);
            });
        }, [&] {
            return timed([&] {
                plainCsv(basePath.constData(), plain);
            });
        });
        report(f);
    }
    {
        BenchFigure f{"import, 40000 parameters: parse, ours / jsoncpp's parse of the same file", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            return timed([&] {
                ParamsFile file;
                QString reason;
                complete &= readParamsFile(jsonBytes, &file, &reason);
            });
        }, [&] {
            return timed([&] {
                Json::Value root;
                Json::Reader reader;
                complete &= reader.parse(jsonBytes.constData(), jsonBytes.constData() + jsonBytes.size(), root, false);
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
            Json::Value &value = root["params"][key];
            if (std::stoi(key) % 5 == 0) {
                value = value.asInt() + 1;
                ++changed;
            }
        }
        const std::string changedText = Json::StyledWriter().write(root);
        const QByteArray changedBytes = QByteArray::fromStdString(changedText);
        BenchFigure f{"import, 40000 parameters: file, reads and check, ours / jsoncpp + plain loop", "ms", {}, {}, 2.0};
        runInterleaved(f, kRepeats, [&] {
            Tree tree(executor, mapping);
            return timed([&] {
                ParamsFile file;
                QString reason;
                complete &= readParamsFile(changedBytes, &file, &reason) && oursRead(tree, executor);
                const ImportPlan plan = planImport(&tree.model, file);
                applyImport(plan.changes);
                complete &= plan.changes.size() == changed;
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
                    const Json::Value *member = params.find(key.data(), key.data() + key.size());
                    if (!member || !p.read)
                        continue;
                    if (p.kind == String ? member->asString() != p.text : member->asInt64() != p.number_value) {
                        p.number_value = member->asInt64();
                        ++differing;
                    }
                }
                complete &= differing == changed;
            });
        });
        report(f);
    }
    QDir(dir).removeRecursively();
    libzorv_close(handle);
    libzorv_destroy(&handle);
    if (!complete) {
        std::fprintf(stderr, "a job did not do all of its work\n");
        return 1;
    }
    return met ? 0 : 1;
}
