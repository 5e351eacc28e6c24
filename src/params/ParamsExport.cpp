// The texts of the export files, made from the values read: the snapshot taken of the tree, then
// the JSON and CSV bytes written from it alone.
#include "ParamsFiles.h"

#include "params/CsvWriter.h"
#include "params/ParamsModel.h"
#include "params/ParamsModelItem.h"
#include "params/StyledJsonWriter.h"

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

std::u16string_view utf16(const QString &text)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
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

// Eleven characters at most ("-2147483648"), four bits each in the order of their bytes: "-"
// before the digits, and the end of a shorter name before any character.
std::uint64_t byteOrderKey(int number)
{
    const Decimal name(number);
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        key <<= 4;
        if (i < name.length)
            key |= name.digits[i] == '-' ? 1u : static_cast<unsigned>(name.digits[i] - '0') + 2u;
    }
    return key;
}

struct Ordered {
    std::uint64_t key;
    std::uint32_t index;
};

// Stable in four passes of eleven bits: a sort by comparison of the names would cost more
// than writing them.
void sortByKey(std::vector<Ordered> &items)
{
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    std::vector<Ordered> other(items.size());
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = pass * kBits;
        std::array<std::size_t, kBuckets> start{};
        for (const Ordered &item : items)
            ++start[(item.key >> shift) & (kBuckets - 1)];
        std::size_t at = 0;
        for (std::size_t &bucket : start) {
            const std::size_t count = bucket;
            bucket = at;
            at += count;
        }
        for (const Ordered &item : items)
            other[start[(item.key >> shift) & (kBuckets - 1)]++] = item;
        items.swap(other);
    }
}

// The values read in the order of their members: the byte order of their names; of two
// parameters with one number, the later in the tree is the one the file keeps.
std::vector<std::uint32_t> memberOrder(const ExportedValues &values)
{
    std::vector<Ordered> ordered;
    ordered.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].loaded)
            ordered.push_back({byteOrderKey(values[i].number), static_cast<std::uint32_t>(i)});
    }
    sortByKey(ordered);
    std::vector<std::uint32_t> order;
    order.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i + 1 == ordered.size() || ordered[i + 1].key != ordered[i].key)
            order.push_back(ordered[i].index);
    }
    return order;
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
    for (const ExportedValue &value : values) {
        if (value.unread)
            unread.append(value.item);
    }
    return unread;
}

} // namespace

ExportedValues exportedValues(const ParamsModel *model)
{
    ExportedValues values;
    walkParameters(model, [&](ParamsModelItem *item) {
        const int type = item->type();
        if (!isFileType(type))
            return;
        ExportedValue value{item, item->number(), type, item->loaded(), item->readFailed(), 0, item->name(), QString()};
        if (value.loaded) {
            if (isText(type))
                value.text = item->data(ValueRole).toString();
            else
                value.value = exportedNumber(item);
        }
        values.push_back(std::move(value));
    });
    return values;
}

ExportBytes jsonExportBytes(const ExportedValues &values, const DeviceIdentity &device)
{
    const std::vector<std::uint32_t> order = memberOrder(values);
    // The most the members take, so that the text is never copied while it grows.
    std::size_t bound = 1024;
    for (const std::uint32_t i : order)
        bound += 32 + 6 * static_cast<std::size_t>(values[i].text.size());
    StyledJsonWriter writer;
    writer.reserve(bound);
    writer.beginObject();
    writer.name("info");
    writeInfo(writer, device);
    if (!order.empty()) {
        writer.name("params");
        writer.beginObject();
        for (const std::uint32_t i : order) {
            const ExportedValue &value = values[i];
            const Decimal name(value.number);
            if (isText(value.type))
                writer.plainMember(name.text(), utf16(value.text));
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
    std::size_t bound = 0;
    for (const ExportedValue &value : values)
        bound += 64 + 3 * static_cast<std::size_t>(value.name.size() + value.text.size());
    CsvText csv;
    csv.reserve(static_cast<int>(qMin<std::size_t>(bound, 0x7FFFFF00)));
    for (const ExportedValue &value : values) {
        csv.addField(qint64(value.number));
        csv.addField(utf16(value.name));
        // A parameter the device would not give has no value to write, whatever its type.
        if (!value.loaded)
            csv.addField(std::u16string_view());
        else if (isText(value.type))
            csv.addField(utf16(value.text));
        else
            csv.addField(qint64(value.value));
        csv.endRow();
    }
    return ExportBytes{csv.bytes(), unreadItems(values)};
}

JsonExport exportJson(const ParamsModel *model, const DeviceIdentity &device)
{
    ExportBytes bytes = jsonExportBytes(exportedValues(model), device);
    return JsonExport{bytes.bytes.toStdString(), std::move(bytes.unread)};
}

CsvExport exportCsv(const ParamsModel *model)
{
    ExportBytes bytes = csvExportBytes(exportedValues(model));
    return CsvExport{std::move(bytes.bytes), std::move(bytes.unread)};
}
