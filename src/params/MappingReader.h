// The parameter mapping read section by section and parameter by parameter, straight from its
// text: a large mapping never exists as a whole JSON document in memory.
#pragma once

#include <json/json.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <string>

// The members of a parameter that the tree takes; the rest of a parameter is passed over.
enum class MappingField {
    Number,
    Name,
    OnChangeWarning,
    Type,
    IsCliche,
    Min,
    Max,
    Values,
    MaxLength,
    Mask,
    Validator,
    CanDoubleWidth,
    CanPicture,
    CanLineFeed,
    CanAlignment,
    CanFont,
    IsLocal,
    Count
};

// One parameter's members of interest, each as the JSON library would hold it.
class MappingFields
{
public:
    // Null when the parameter has no such member.
    const Json::Value *get(MappingField field) const;
    Json::Value *get(MappingField field);
    // The member given (a later one of the same name replaces an earlier one).
    Json::Value &set(MappingField field);
    void clear();
    // The field a member name stands for; false for a member the tree does not take.
    static bool fieldNamed(const char *name, size_t length, MappingField *field);
    // The fields of a parsed parameter object.
    static MappingFields of(const Json::Value &parameter);

private:
    static constexpr size_t kCount = static_cast<size_t>(MappingField::Count);
    std::array<Json::Value, kCount> m_values;
    std::bitset<kCount> m_present;
};

// What the reader finds, in document order.
class MappingVisitor
{
public:
    virtual ~MappingVisitor() = default;
    virtual void beginSection() = 0;
    virtual void parameter(MappingFields &fields) = 0;
    // title: the section's "section" member, null when it has none.
    virtual void endSection(const Json::Value *title) = 0;
};

// Where the mapping's own text starts: past a byte-order mark in front of it.
size_t mappingTextStart(const std::string &text);

// Rewrites each \\u escape in a string of text that is half of a surrogate pair on its own as
// \\ufffd (the same length, so places in the text stay where they were): the JSON library
// would stop at a lone high half, or combine it with whatever escape follows. True when it
// rewrote any.
bool replaceLoneSurrogates(std::string &text);

// Why the reading of a mapping stopped before the end of its text.
enum class MappingFault { None, CutOff, NumberOutOfRange, TooDeep, Syntax };

struct MappingStop {
    MappingFault fault = MappingFault::None;
    // Whether line and column (from 1; the column in characters) say where it stopped.
    bool placed = false;
    int line = 0;
    int column = 0;
    // NumberOutOfRange: the number as written.
    std::string token;
};

// The stop at the JSON library's fault, which took the bytes [start, limit) of text.
MappingStop mappingStopAt(const std::string &text, size_t start, size_t limit);

// Reads a mapping whose top level is an array, in one pass, telling visitor what it holds.
// A byte-order mark in front is skipped, and a lone surrogate half in a string reads as U+FFFD.
// Reads only plain, well-formed JSON; for anything else (comments, a syntax fault, another top
// level, a section with two "parameters", deep nesting) it returns false as soon as it sees it,
// and what it told the visitor up to then must be thrown away: the JSON library's own parse
// decides what such a text shows.
bool readPlainMapping(const std::string &text, MappingVisitor &visitor);

// The same visits over a mapping already parsed (any top level; only an array has sections).
void visitParsedMapping(const Json::Value &sections, MappingVisitor &visitor);
