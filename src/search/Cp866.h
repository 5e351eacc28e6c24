// Code page 866, the encoding of the text in discovery replies.
#pragma once

#include <QByteArray>
#include <QString>

// Every byte becomes one character: ASCII as it is, the upper half by the code page's table.
QString decodeCp866(const QByteArray &bytes);
