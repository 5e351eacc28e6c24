#include "MappingReader.h"
#include "MappingEscapes.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace mapping;

namespace {

struct FieldName {
    const char *name;
    MappingField field;
};

const FieldName kFieldNames[] = {
    {"number", MappingField::Number},
    {"name", MappingField::Name},
    {"on_change_warning", MappingField::OnChangeWarning},
    {"type", MappingField::Type},
    {"is_cliche", MappingField::IsCliche},
    {"min", MappingField::Min},
    {"max", MappingField::Max},
    {"values", MappingField::Values},
    {"max_length", MappingField::MaxLength},
    {"mask", MappingField::Mask},
    {"validator", MappingField::Validator},
    {"can_double_width", MappingField::CanDoubleWidth},
    {"can_picture", MappingField::CanPicture},
    {"can_line_feed", MappingField::CanLineFeed},
    {"can_alignment", MappingField::CanAlignment},
    {"can_font", MappingField::CanFont},
    {"is_local", MappingField::IsLocal},
};

bool sameName(const char *name, size_t length, const char *wanted)
{
    return std::strlen(wanted) == length && std::memcmp(name, wanted, length) == 0;
}

constexpr unsigned kReplacementCharacter = 0xFFFD;

// As the JSON library writes a code point.
void appendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Deeper than any mapping goes, far below the JSON library's own limit: what nests deeper is
// left to it.
constexpr int kMaxDepth = 64;

// A one-pass reader of strict JSON that builds the values it is asked to keep exactly as the
// JSON library's reader builds them, and fails on whatever that reader would read otherwise
// or not at all.
class PlainReader
{
public:
    PlainReader(const std::string &text, MappingVisitor &visitor)
        : m_at(text.data() + mappingTextStart(text)), m_end(text.data() + text.size()), m_visitor(visitor)
    {
    }

    bool readMapping()
    {
        skipSpaces();
        if (!take('['))
            return false;
        return readElements(']', [this] { return peek() == '{' ? readSection() : readValue(nullptr, 1); });
    }

private:
    char peek() const { return m_at < m_end ? *m_at : '\0'; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    void skipSpaces()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
    }

    // The elements of an array or the members of an object, after its opening bracket, up to
    // and with close; element reads one (spaces before it skipped).
    template <typename Element> bool readElements(char close, Element element)
    {
        skipSpaces();
        if (take(close))
            return true;
        for (;;) {
            skipSpaces();
            if (!element())
                return false;
            skipSpaces();
            if (take(close))
                return true;
            if (!take(','))
                return false;
        }
    }

    // member(name) reads the value of the member named name; name lasts until it reads it.
    template <typename Member> bool readMembers(Member member)
    {
        return readElements('}', [this, &member] {
            if (!readString(m_name))
                return false;
            skipSpaces();
            if (!take(':'))
                return false;
            skipSpaces();
            return member(m_name);
        });
    }

    bool readSection()
    {
        ++m_at; // '{'
        m_visitor.beginSection();
        Json::Value title;
        bool titled = false;
        bool parametersSeen = false;
        const bool read = readMembers([&](const std::string &name) {
            if (name == "section") {
                titled = true;
                return readValue(&title, 2);
            }
            if (name != "parameters")
                return readValue(nullptr, 2);
            // Which of two lists counts is the JSON library's business.
            if (parametersSeen)
                return false;
            parametersSeen = true;
            return peek() == '[' ? readParameters() : readValue(nullptr, 2);
        });
        if (read)
            m_visitor.endSection(titled ? &title : nullptr);
        return read;
    }

    bool readParameters()
    {
        ++m_at; // '['
        return readElements(']', [this] { return peek() == '{' ? readParameter() : readValue(nullptr, 3); });
    }

    bool readParameter()
    {
        ++m_at; // '{'
        m_fields.clear();
        const bool read = readMembers([this](const std::string &name) {
            MappingField field;
            const bool kept = MappingFields::fieldNamed(name.data(), name.size(), &field);
            return readValue(kept ? &m_fields.set(field) : nullptr, 4);
        });
        if (read)
            m_visitor.parameter(m_fields);
        return read;
    }

    // Any value; built into out unless out is null (then only checked).
    bool readValue(Json::Value *out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        skipSpaces();
        switch (peek()) {
        case '{':
            return readObject(out, depth);
        case '[':
            return readArray(out, depth);
        case '"': {
            if (!out)
                return skipString();
            if (!readString(m_text))
                return false;
            // The payload alone: a move would also swap the (absent) comments.
            Json::Value text(m_text.data(), m_text.data() + m_text.size());
            out->swapPayload(text);
            return true;
        }
        case 't':
            return readWord("true", out, Json::Value(true));
        case 'f':
            return readWord("false", out, Json::Value(false));
        case 'n':
            return readWord("null", out, Json::Value());
        default:
            return readNumber(out);
        }
    }

    bool readWord(const char *word, Json::Value *out, Json::Value value)
    {
        const size_t length = std::strlen(word);
        if (static_cast<size_t>(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        if (out)
            *out = std::move(value);
        return true;
    }

    bool readObject(Json::Value *out, int depth)
    {
        ++m_at; // '{'
        if (out)
            *out = Json::Value(Json::objectValue);
        return readMembers(
            [this, out, depth](const std::string &name) { return readValue(out ? &(*out)[name] : nullptr, depth + 1); });
    }

    bool readArray(Json::Value *out, int depth)
    {
        ++m_at; // '['
        if (out)
            *out = Json::Value(Json::arrayValue);
        Json::ArrayIndex index = 0;
        return readElements(']', [this, out, depth, &index] { return readValue(out ? &(*out)[index++] : nullptr, depth + 1); });
    }

    bool skipString()
    {
        ++m_at; // '"'
        while (m_at < m_end) {
            const char c = *m_at++;
            if (c == '"')
                return true;
            if (c == '\\') {
                if (m_at == m_end)
                    return false;
                if (*m_at == 'u') {
                    --m_at;
                    if (!readEscape(m_text))
                        return false;
                    continue;
                }
                if (!std::strchr("\"/\\bfnrt", *m_at) || *m_at == '\0')
                    return false;
                ++m_at;
            }
        }
        return false;
    }

    // A string's text, its escapes decoded; raw bytes (control characters, what is no UTF-8)
    // pass through as they stand, as the JSON library's reader leaves them.
    bool readString(std::string &out)
    {
        if (!take('"'))
            return false;
        out.clear();
        for (;;) {
            const char *runEnd = m_at;
            while (runEnd < m_end && *runEnd != '"' && *runEnd != '\\')
                ++runEnd;
            out.append(m_at, runEnd);
            m_at = runEnd;
            if (m_at == m_end)
                return false;
            if (*m_at++ == '"')
                return true;
            --m_at;
            if (!readEscape(out))
                return false;
        }
    }

    // One escape at m_at ('\\'). A surrogate pair is one character; a half of one on its own is
    // no character and reads as U+FFFD, as replaceLoneSurrogates has the JSON library read it.
    bool readEscape(std::string &out)
    {
        ++m_at; // '\\'
        if (m_at == m_end)
            return false;
        const char c = *m_at++;
        switch (c) {
        case '"': out += '"'; return true;
        case '/': out += '/'; return true;
        case '\\': out += '\\'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        unsigned code = 0;
        if (!hexCode(m_at, m_end, &code))
            return false;
        m_at += 4;
        unsigned low = 0;
        if (isHighSurrogate(code) && unicodeEscape(m_at, m_end, &low) && isLowSurrogate(low)) {
            m_at += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
            code = kReplacementCharacter;
        }
        appendUtf8(out, code);
        return true;
    }

    // False when there is no digit.
    bool skipDigits()
    {
        const char *const first = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at != first;
    }

    // The JSON library's number: its token (digits, a fraction, an exponent, in that order),
    // an integer of the kind it picks, or a double read as it reads one.
    bool readNumber(Json::Value *out)
    {
        const char *begin = m_at;
        if (peek() == '-')
            ++m_at;
        // Strict JSON only: at least one digit, then the fraction and exponent in full.
        if (!skipDigits())
            return false;
        bool integral = true;
        if (take('.')) {
            integral = false;
            if (!skipDigits())
                return false;
        }
        if (take('e') || take('E')) {
            integral = false;
            if (!take('+'))
                take('-');
            if (!skipDigits())
                return false;
        }
        // Decoded also when passed over: a number the library cannot read (out of a double's
        // range) makes its whole parse fail.
        Json::Value number;
        if (!integral || !decodeInteger(begin, m_at, &number)) {
            double value = 0;
            std::istringstream stream(std::string(begin, m_at));
            if (!(stream >> value))
                return false;
            number = value;
        }
        if (out)
            *out = std::move(number);
        return true;
    }

    // False when it does not fit, to be read as a double.
    static bool decodeInteger(const char *begin, const char *end, Json::Value *out)
    {
        const bool negative = *begin == '-';
        if (negative)
            ++begin;
        const Json::Value::LargestUInt maxValue = negative
            ? Json::Value::LargestUInt(Json::Value::maxLargestInt) + 1
            : Json::Value::maxLargestUInt;
        const Json::Value::LargestUInt threshold = maxValue / 10;
        Json::Value::LargestUInt value = 0;
        for (const char *at = begin; at < end; ++at) {
            const auto digit = static_cast<Json::Value::UInt>(*at - '0');
            if (value >= threshold && (value > threshold || at + 1 != end || digit > maxValue % 10))
                return false;
            value = value * 10 + digit;
        }
        if (negative && value == maxValue)
            *out = Json::Value::minLargestInt;
        else if (negative)
            *out = -Json::Value::LargestInt(value);
        else if (value <= Json::Value::LargestUInt(Json::Value::maxInt))
            *out = Json::Value::LargestInt(value);
        else
            *out = value;
        return true;
    }

    const char *m_at;
    const char *const m_end;
    MappingVisitor &m_visitor;
    MappingFields m_fields;
    std::string m_name;
    std::string m_text;
};

const Json::Value *memberOf(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::strlen(key));
}

} // namespace

const Json::Value *MappingFields::get(MappingField field) const
{
    const auto i = static_cast<size_t>(field);
    return m_present[i] ? &m_values[i] : nullptr;
}

Json::Value *MappingFields::get(MappingField field)
{
    return const_cast<Json::Value *>(static_cast<const MappingFields *>(this)->get(field));
}

Json::Value &MappingFields::set(MappingField field)
{
    const auto i = static_cast<size_t>(field);
    m_present[i] = true;
    return m_values[i];
}

void MappingFields::clear()
{
    m_present.reset();
}

bool MappingFields::fieldNamed(const char *name, size_t length, MappingField *field)
{
    for (const FieldName &entry : kFieldNames) {
        if (sameName(name, length, entry.name)) {
            *field = entry.field;
            return true;
        }
    }
    return false;
}

MappingFields MappingFields::of(const Json::Value &parameter)
{
    MappingFields fields;
    for (const FieldName &entry : kFieldNames) {
        if (const Json::Value *value = memberOf(parameter, entry.name))
            fields.set(entry.field) = *value;
    }
    return fields;
}

bool readPlainMapping(const std::string &text, MappingVisitor &visitor)
{
    return PlainReader(text, visitor).readMapping();
}

void visitParsedMapping(const Json::Value &sections, MappingVisitor &visitor)
{
    if (!sections.isArray())
        return;
    for (const Json::Value &section : sections) {
        visitor.beginSection();
        const Json::Value *parameters = memberOf(section, "parameters");
        if (parameters && parameters->isArray()) {
            for (const Json::Value &parameter : *parameters) {
                // Nothing to show of a parameter that is not an object.
                if (!parameter.isObject())
                    continue;
                MappingFields fields = MappingFields::of(parameter);
                visitor.parameter(fields);
            }
        }
        visitor.endSection(memberOf(section, "section"));
    }
}
