// The texts of the export files, made from the values read: the snapshot taken of the tree, then
// the JSON and CSV bytes written from it alone.
#include "ParamsFiles.h"

#include "driver/DriverCalls.h"
#include "params/CsvWriter.h"
#include "params/ParamsModelItem.h"
#include "params/StyledJsonWriter.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <cstdint>

namespace {

bool isText(int type)
{
    return type == static_cast<int>(ParamType::String) || type == static_cast<int>(ParamType::Cliche);
}

// Colours and list keys are held unsigned; the files carry every number as a signed 32-bit one.
qint32 signed32(const QVariant &value)
{
    return static_cast<qint32>(static_cast<quint32>(value.toLongLong()));
}

// The value of a parameter that is not a text: list key, 1 or 0 for a check box, or the number.
qint32 exportedNumber(const ParamsModelItem *item)
{
    switch (static_cast<ParamType>(item->type())) {
    case ParamType::List:
        return signed32(item->data(ListKeyRole));
    case ParamType::Bool:
        return item->data(ValueRole).toInt() == Qt::Checked ? 1 : 0;
    default:
        return signed32(item->data(ValueRole));
    }
}

std::string_view utf8(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A number in decimal, the name of its "params" member.
struct Decimal {
    char digits[12];
    std::size_t length;

    explicit Decimal(int number) : length(static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)) {}
    std::string_view text() const { return std::string_view(digits, length); }
};

// The member order as one number: the name's eleven characters at most ("-2147483648") as
// digits of base 12 in the order of their bytes, "-" before the digits and the end of a shorter
// name before any character (12^11 < 2^40), above the parameter's place in kIndexBits.
constexpr int kIndexBits = 24; // a mapping within the driver texts' bound has fewer parameters
constexpr std::uint64_t kIndexMask = (std::uint64_t(1) << kIndexBits) - 1;

std::uint64_t memberKey(int number, std::size_t index)
{
    static constexpr auto powers = [] {
        std::array<std::uint64_t, 12> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 12;
        return p;
    }();
    // The digits from the last, each at the place its character has in the name.
    const bool negative = number < 0;
    auto rest = negative ? std::uint32_t(0) - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>(rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::size_t place = 10; // of the first character
    std::uint64_t key = 0;
    if (negative)
        key += 1 * powers[place--];
    for (std::size_t i = count; i-- > 0;)
        key += static_cast<std::uint64_t>(digits[i] + 2) * powers[place--];
    return key << kIndexBits | index;
}

// Stable in four passes of ten bits over the name's part: a sort by comparison of the names
// would cost more than writing them.
void sortByName(std::vector<std::uint64_t> &keys)
{
    constexpr int kBits = 10;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    std::vector<std::uint64_t> other(keys.size());
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = kIndexBits + pass * kBits;
        std::array<std::size_t, kBuckets> start{};
        for (const std::uint64_t key : keys)
            ++start[(key >> shift) & (kBuckets - 1)];
        // Digits all names share (the places short names leave empty) order nothing.
        if (keys.empty() || start[(keys.front() >> shift) & (kBuckets - 1)] == keys.size())
            continue;
        std::size_t at = 0;
        for (std::size_t &bucket : start) {
            const std::size_t count = bucket;
            bucket = at;
            at += count;
        }
        for (const std::uint64_t key : keys)
            other[start[(key >> shift) & (kBuckets - 1)]++] = key;
        keys.swap(other);
    }
}

// The places of the values read in the order of their members (take them with kIndexMask):
// the byte order of their names; of two parameters with one number, the later in the tree is
// the one the file keeps.
std::vector<std::uint64_t> memberOrder(const std::vector<ExportedValue> &values)
{
    if (values.size() > kIndexMask)
        throw DriverException(kLibraryErrorCode, QCoreApplication::translate("ParamsFiles", "Слишком много параметров для файла: %1")
                                                     .arg(qulonglong(values.size())));
    std::vector<std::uint64_t> keys;
    keys.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].loaded)
            keys.push_back(memberKey(values[i].number, i));
    }
    sortByName(keys);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 == keys.size() || (keys[i + 1] >> kIndexBits) != (keys[i] >> kIndexBits))
            keys[kept++] = keys[i];
    }
    keys.resize(kept);
    return keys;
}

void writeInfo(StyledJsonWriter &writer, const DeviceIdentity &device)
{
    // In ascending byte order of the names.
    writer.beginObject();
    writer.name("Configuration");
    writer.value(utf8(device.configuration.toUtf8()));
    writer.name("Model");
    writer.value(device.model);
    writer.name("Name");
    writer.value(utf8(fileDeviceName(device).toUtf8()));
    writer.name("Serial");
    writer.value(utf8(device.serial.toUtf8()));
    writer.name("Version");
    writer.value(utf8(device.version.toUtf8()));
    writer.endObject();
}

QList<const ParamsModelItem *> unreadItems(const ExportedValues &values)
{
    QList<const ParamsModelItem *> unread;
    for (const ExportedValue &value : values.values) {
        if (value.unread)
            unread.append(value.item);
    }
    return unread;
}

} // namespace

ExportedValues exportedValues(const ParamsModelItem *root)
{
    ExportedValues values;
    const auto keep = [&values](const QString &text, std::size_t *at, std::size_t *length) {
        *at = values.units.size();
        *length = static_cast<std::size_t>(text.size());
        values.units.append(reinterpret_cast<const char16_t *>(text.utf16()), *length);
    };
    walkParameters(root, [&](ParamsModelItem *item) {
        const int type = item->type();
        if (!isFileType(type))
            return;
        ExportedValue value{item, item->number(), type, item->loaded(), item->readFailed(), 0, 0, 0, 0, 0};
        keep(item->name(), &value.name, &value.nameLength);
        if (value.loaded && isText(type))
            keep(item->data(ValueRole).toString(), &value.text, &value.textLength);
        else if (value.loaded)
            value.value = exportedNumber(item);
        values.values.push_back(value);
    });
    return values;
}

ExportBytes jsonExportBytes(const ExportedValues &values, const DeviceIdentity &device)
{
    const std::vector<std::uint64_t> order = memberOrder(values.values);
    // The most the members take, so that the text is never copied while it grows.
    const std::size_t bound = 1024 + 48 * order.size() + 6 * values.units.size();
    StyledJsonWriter writer;
    writer.reserve(bound);
    writer.beginObject();
    writer.name("info");
    writeInfo(writer, device);
    if (!order.empty()) {
        writer.name("params");
        writer.beginObject();
        for (const std::uint64_t key : order) {
            const ExportedValue &value = values.values[key & kIndexMask];
            const Decimal name(value.number);
            if (isText(value.type))
                writer.plainMember(name.text(), values.text(value));
            else
                writer.plainMember(name.text(), value.value);
        }
        writer.endObject();
    }
    writer.endObject();
    return ExportBytes{writer.takeBytes(), unreadItems(values)};
}

ExportBytes csvExportBytes(const ExportedValues &values)
{
    const std::size_t bound = 64 * values.values.size() + 3 * values.units.size();
    CsvText csv;
    csv.reserve(bound);
    for (const ExportedValue &value : values.values) {
        csv.addField(qint64(value.number));
        csv.addField(values.name(value));
        // A parameter the device would not give has no value to write, whatever its type.
        if (!value.loaded)
            csv.addField(std::u16string_view());
        else if (isText(value.type))
            csv.addField(values.text(value));
        else
            csv.addField(qint64(value.value));
        csv.endRow();
    }
    return ExportBytes{csv.take(), unreadItems(values)};
}

JsonExport exportJson(const ParamsModelItem *root, const DeviceIdentity &device)
{
    ExportBytes bytes = jsonExportBytes(exportedValues(root), device);
    return JsonExport{bytes.bytes.toStdString(), std::move(bytes.unread)};
}

CsvExport exportCsv(const ParamsModelItem *root)
{
    ExportBytes bytes = csvExportBytes(exportedValues(root));
    return CsvExport{std::move(bytes.bytes), std::move(bytes.unread)};
}
