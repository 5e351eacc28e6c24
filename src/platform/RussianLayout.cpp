#include "RussianLayout.h"

#include <Qt>
#include <iterator>

namespace keyboard {

namespace {

struct LetterKey
{
    quint32 scanCode; // XKB key code (evdev code + 8), the same under X11 and Wayland
    int latin;        // Qt's key in the US layout
    char16_t russian; // the capital letter, which is Qt's key in the Russian layout
};

// ЙЦУКЕН over QWERTY, row by row.
constexpr LetterKey letterKeys[] = {
    {49, Qt::Key_QuoteLeft, u'Ё'},
    {24, Qt::Key_Q, u'Й'}, {25, Qt::Key_W, u'Ц'}, {26, Qt::Key_E, u'У'}, {27, Qt::Key_R, u'К'},
    {28, Qt::Key_T, u'Е'}, {29, Qt::Key_Y, u'Н'}, {30, Qt::Key_U, u'Г'}, {31, Qt::Key_I, u'Ш'},
    {32, Qt::Key_O, u'Щ'}, {33, Qt::Key_P, u'З'}, {34, Qt::Key_BracketLeft, u'Х'},
    {35, Qt::Key_BracketRight, u'Ъ'},
    {38, Qt::Key_A, u'Ф'}, {39, Qt::Key_S, u'Ы'}, {40, Qt::Key_D, u'В'}, {41, Qt::Key_F, u'А'},
    {42, Qt::Key_G, u'П'}, {43, Qt::Key_H, u'Р'}, {44, Qt::Key_J, u'О'}, {45, Qt::Key_K, u'Л'},
    {46, Qt::Key_L, u'Д'}, {47, Qt::Key_Semicolon, u'Ж'}, {48, Qt::Key_Apostrophe, u'Э'},
    {52, Qt::Key_Z, u'Я'}, {53, Qt::Key_X, u'Ч'}, {54, Qt::Key_C, u'С'}, {55, Qt::Key_V, u'М'},
    {56, Qt::Key_B, u'И'}, {57, Qt::Key_N, u'Т'}, {58, Qt::Key_M, u'Ь'}, {59, Qt::Key_Comma, u'Б'},
    {60, Qt::Key_Period, u'Ю'},
};

const LetterKey *findKey(int key, quint32 nativeScanCode)
{
    for (const LetterKey &letter : letterKeys) {
        if (nativeScanCode != 0 && letter.scanCode == nativeScanCode)
            return &letter;
    }
    for (const LetterKey &letter : letterKeys) {
        if (letter.latin == key || letter.russian == key)
            return &letter;
    }
    return nullptr;
}

bool isCyrillic(int key)
{
    return key >= 0x400 && key <= 0x4ff;
}

} // namespace

KeyInOtherLayout keyInOtherLayout(int key, quint32 nativeScanCode)
{
    const LetterKey *letter = findKey(key, nativeScanCode);
    if (!letter)
        return {};
    const int other = isCyrillic(key) ? letter->latin : int(letter->russian);
    return {other, QString(QChar(char16_t(other))).toLower()};
}

} // namespace keyboard
